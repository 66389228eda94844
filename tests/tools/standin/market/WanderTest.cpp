// A wandering walked day by day gives the values of each day drawn alone,
// bit for bit, in any order, across knots and before 1970; and it stays
// within a few deviations of its knots.
#include "tools/standin/market/Wander.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kiv::standin {
namespace {

constexpr uint64_t kWanderSeed = 20050104;

TEST(WanderTest, AWalkGivesEachDaysOwnValueBitForBit) {
  struct Case {
    HashKind kind;
    uint64_t entity;
    double knotSd, stepSd;
  };
  const Case cases[] = {{HashKind::kIndustry, 7, 0.06, 0.005}, {HashKind::kDailyReturn, 600000, 0.10, 0.013}};
  for (const Case& c : cases) {
    // Ascending with the weekday before (as a history's walk asks), from
    // before 1970 across many knots.
    WanderWalk walk(kWanderSeed, c.kind, c.entity, c.knotSd, c.stepSd);
    for (int64_t day = -3 * kWanderSpan - 5; day < 5 * kWanderSpan + 3; ++day) {
      for (const int64_t on : {day, day - 3, day - 1}) {
        ASSERT_EQ(walk.At(on), BridgeWander(kWanderSeed, c.kind, c.entity, on, c.knotSd, c.stepSd)) << on;
      }
    }
    // Out of order: jumps back and forth between far spans.
    WanderWalk jumps(kWanderSeed, c.kind, c.entity, c.knotSd, c.stepSd);
    for (const int64_t on : std::vector<int64_t>{20000, 0, 20000 + kWanderSpan, -1, 12345, 0, kWanderSpan, 20000}) {
      ASSERT_EQ(jumps.At(on), BridgeWander(kWanderSeed, c.kind, c.entity, on, c.knotSd, c.stepSd)) << on;
    }
  }
}

TEST(WanderTest, StaysNearItsKnotsAndDiffersByEntity) {
  WanderWalk a(kWanderSeed, HashKind::kIndustry, 1, 0.06, 0.005);
  WanderWalk b(kWanderSeed, HashKind::kIndustry, 2, 0.06, 0.005);
  int same = 0;
  for (int64_t day = 12000; day < 21000; ++day) {
    const double va = a.At(day);
    EXPECT_LT(std::fabs(va), 0.6) << day;  // ten knot deviations
    same += va == b.At(day) ? 1 : 0;
  }
  EXPECT_EQ(same, 0);
}

}  // namespace
}  // namespace kiv::standin
