// The market clock: a start instant runs on with the wall clock (the
// market's own hours stop the market, not the clock), a fixed one stands.
#include <gtest/gtest.h>

#include "platform/sys/Clock.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/serve/MarketSession.h"

namespace kiv::standin {
namespace {

class MarketClockTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTesting(&clock_); }
  void TearDown() override { SetClockForTesting(nullptr); }
  VirtualClock clock_{1000000, 1765000000000};  // a wall time far from the market's
};

TEST_F(MarketClockTest, AStartInstantRunsWithTheWallClock) {
  struct Case {
    int hour, minute;
    int advanceMinutes;
    int minutesBefore, minutesAfter;  // trading minutes passed, as the replies cut the day
  };
  const Case cases[] = {
      {10, 0, 7, 30, 37},      // the morning runs
      {11, 28, 10, 118, 120},  // the lunch break stops the market at 11:30
      {12, 50, 15, 120, 125},  // and 13:00 starts it again
      {14, 55, 30, 235, 240},  // the close stops it
  };
  for (const Case& c : cases) {
    const int64_t start = BeijingTime(2026, 3, 19, c.hour, c.minute, 0);
    MarketPortState state(kDefaultSeed, std::nullopt, std::chrono::milliseconds(8000), 0, start);
    EXPECT_EQ(state.NowUtc(), start);
    EXPECT_EQ(MarketInstantOf(state.NowUtc()).minutes, c.minutesBefore) << c.hour << ":" << c.minute;
    clock_.SetUnixTimeMs(clock_.UnixTimeMs() + c.advanceMinutes * 60000LL);
    EXPECT_EQ(state.NowUtc(), start + c.advanceMinutes * 60);
    EXPECT_EQ(MarketInstantOf(state.NowUtc()).minutes, c.minutesAfter) << c.hour << ":" << c.minute;
  }
}

TEST_F(MarketClockTest, AFixedInstantStandsAndWinsOverAStart) {
  const int64_t fixed = BeijingTime(2026, 3, 19, 10, 0, 0);
  MarketPortState state(kDefaultSeed, fixed, std::chrono::milliseconds(8000), 0, fixed - 3600);
  clock_.SetUnixTimeMs(clock_.UnixTimeMs() + 600000);
  EXPECT_EQ(state.NowUtc(), fixed);
  // Unfixing it leaves the running clock, which started an hour earlier.
  state.SetFixedNow(std::nullopt);
  EXPECT_EQ(state.NowUtc(), fixed - 3600 + 600);
}

TEST_F(MarketClockTest, WithoutEitherItIsTheWallClock) {
  MarketPortState state(kDefaultSeed, std::nullopt, std::chrono::milliseconds(8000), 0);
  EXPECT_EQ(state.NowUtc(), 1765000000);
}

}  // namespace
}  // namespace kiv::standin
