// The market's clock: instants read as Beijing wall times and back, at the
// edges of Beijing's day and around other zones' clock changes, and the
// layer's clock read through it. The suite's name ends in AnyZone: it runs
// under Beijing's zone, UTC and New York's, and must read the same in each.
#include "platform/sys/BeijingTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/sys/Clock.h"

namespace kiv {
namespace {

struct WallCase {
  const char* what;
  int64_t utc;  // seconds since 1970 UTC
  int year, month, day, hour, minute, second, weekday;
};

const WallCase kWallCases[] = {
    {"afternoon session", 1773900120, 2026, 3, 19, 14, 2, 0, 4},
    {"16:00 UTC is Beijing's midnight", 1773936000, 2026, 3, 20, 0, 0, 0, 5},
    {"the second before", 1773935999, 2026, 3, 19, 23, 59, 59, 4},
    {"the epoch", 0, 1970, 1, 1, 8, 0, 0, 4},
    {"before the epoch", -1, 1970, 1, 1, 7, 59, 59, 4},
    {"New York's clocks go forward", 1772953200, 2026, 3, 8, 15, 0, 0, 0},
    {"New York's clocks go back", 1793512800, 2026, 11, 1, 14, 0, 0, 0},
    {"a leap day", 1709136000, 2024, 2, 29, 0, 0, 0, 4},
};

TEST(BeijingTimeAnyZone, ReadsInstantsAsBeijingWallTimesAndBack) {
  for (const WallCase& c : kWallCases) {
    SCOPED_TRACE(c.what);
    std::tm wall;
    ASSERT_TRUE(BeijingTimeOf(c.utc, &wall));
    EXPECT_EQ(wall.tm_year + 1900, c.year);
    EXPECT_EQ(wall.tm_mon + 1, c.month);
    EXPECT_EQ(wall.tm_mday, c.day);
    EXPECT_EQ(wall.tm_hour, c.hour);
    EXPECT_EQ(wall.tm_min, c.minute);
    EXPECT_EQ(wall.tm_sec, c.second);
    EXPECT_EQ(wall.tm_wday, c.weekday);
    EXPECT_EQ(wall.tm_isdst, 0);
    EXPECT_EQ(BeijingTm(c.utc).tm_hour, c.hour);
    EXPECT_EQ(BeijingDateOf(c.utc), c.year * 10000 + c.month * 100 + c.day);
    EXPECT_EQ(BeijingHhmmOf(c.utc), c.hour * 100 + c.minute);
    EXPECT_EQ(BeijingSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second), c.utc);
    EXPECT_EQ(BeijingSecondsOf(wall), c.utc);
  }
}

TEST(BeijingTimeAnyZone, NormalisesFieldsOutsideTheirRange) {
  EXPECT_EQ(BeijingSeconds(2026, 3, 0), BeijingSeconds(2026, 2, 28));
  EXPECT_EQ(BeijingSeconds(2026, 3, 19, 24), BeijingSeconds(2026, 3, 20));
  EXPECT_EQ(BeijingSeconds(2026, 13, 1), BeijingSeconds(2027, 1, 1));
  std::tm wall{};
  wall.tm_year = 2026 - 1900;
  wall.tm_mon = 2;
  wall.tm_mday = 19;
  wall.tm_isdst = 1;  // ignored: Beijing keeps no daylight saving
  EXPECT_EQ(BeijingSecondsOf(wall), 1773849600);
}

TEST(BeijingTimeAnyZone, AnInstantWhoseYearDoesNotFitReadsAsNothing) {
  std::tm wall;
  wall.tm_year = 77;
  EXPECT_FALSE(BeijingTimeOf(INT64_MAX, &wall));
  EXPECT_EQ(wall.tm_year, 0);
  EXPECT_EQ(BeijingDateOf(INT64_MAX), 0);
  EXPECT_EQ(BeijingHhmmOf(INT64_MIN), 0);
}

TEST(BeijingTimeAnyZone, NowIsTheLayersClock) {
  VirtualClock clock;
  SetClockForTesting(&clock);
  clock.SetUnixTimeMs(int64_t{1773900120} * 1000 + 999);
  EXPECT_EQ(NowSeconds(), 1773900120);
  EXPECT_EQ(BeijingNow().tm_hour, 14);
  EXPECT_EQ(BeijingNow().tm_min, 2);
  clock.SetUnixTimeMs(-1);  // a moment before 1970 stays before it
  EXPECT_EQ(NowSeconds(), -1);
  SetClockForTesting(nullptr);
}

}  // namespace
}  // namespace kiv
