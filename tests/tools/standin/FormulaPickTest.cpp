// The formula-picking conditions on daily series made for each case: which
// conditions hold at the last bar.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/CaseName.h"
#include "tools/standin/market/FormulaPick.h"

namespace kiv::standin {
namespace {

struct Day {
  double open;
  double close;
  double volume;
};

// `flat` days at 100 on volume 1000, then the given days (high and low the
// day's open and close).
std::vector<MarketBar> Series(int flat, const std::vector<Day>& days) {
  std::vector<MarketBar> bars;
  const auto add = [&bars](double open, double close, double volume) {
    MarketBar bar;
    bar.open = static_cast<int32_t>(open * 10000);
    bar.close = static_cast<int32_t>(close * 10000);
    bar.high = std::max(bar.open, bar.close);
    bar.low = std::min(bar.open, bar.close);
    bar.volume = static_cast<int64_t>(volume);
    bars.push_back(bar);
  };
  for (int i = 0; i < flat; ++i) add(100, 100, 1000);
  for (const Day& day : days) add(day.open, day.close, day.volume);
  return bars;
}

// A steady move of `step` a day for n days from 100.
std::vector<MarketBar> Trend(int n, double step) {
  std::vector<Day> days;
  double price = 100;
  for (int i = 0; i < n; ++i) {
    days.push_back({price, price + step, 1000});
    price += step;
  }
  return Series(0, days);
}

struct PickCase {
  const char* name;
  std::vector<MarketBar> bars;
  uint32_t met;   // the conditions that hold
  uint32_t mask;  // of these bits
};

class FormulaConditionsTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(FormulaConditionsTest, HoldAtTheLastBar) {
  const PickCase& c = GetParam();
  EXPECT_EQ(FormulaConditionsMet(c.bars) & c.mask, c.met);
}

constexpr uint32_t kAll = (1u << kFormulaConditionBits) - 1;

const PickCase kPickCases[] = {
    {"aFlatSeriesMeetsNothing", Series(80, {}), 0, kAll},
    {"aSeriesTooShortMeetsNothing", Series(0, {{100, 110, 9000}, {110, 120, 9000}}), 0, kAll},
    {"aSteadyRiseIsABullAlignmentOnly", Trend(80, 0.5), 1u << 4, kAll},
    {"aSteadyFallIsABearAlignmentOnly", Trend(80, -0.5), 1u << 5, kAll},
    // From flat: K above D, DIF above DEA, MA5 above MA10, the close up
    // from the lower band; on three times the volume a surge as well.
    {"aWhiteDayOnVolumeAfterAFlatMonth", Series(40, {{100, 110, 3000}}), 0x1445, kAll},
    {"aWhiteDayOnItsUsualVolume", Series(40, {{100, 110, 1000}}), 0x445, kAll},
    {"aBlackDayAfterAFlatMonth", Series(40, {{100, 90, 3000}}), 0x88A, kAll},
    {"aMorningStar", Series(40, {{100, 95, 1000}, {94, 94.5, 1000}, {95, 99, 1000}}), 1u << 16, 3u << 15},
    {"anEveningStar", Series(40, {{100, 105, 1000}, {106, 105.5, 1000}, {105, 101, 1000}}), 1u << 15, 3u << 15},
    {"aStarWhoseMiddleBodyIsLargeIsNone", Series(40, {{100, 95, 1000}, {96, 94, 1000}, {95, 99, 1000}}), 0,
     3u << 15},
    {"theBiasRisingBackThroughMinusFive", Series(40, {{100, 85, 1000}, {85, 100, 1000}}), 1u << 13, 3u << 13},
    {"theBiasFallingBackThroughFive", Series(40, {{100, 115, 1000}, {115, 100, 1000}}), 1u << 14, 3u << 13},
};

INSTANTIATE_TEST_SUITE_P(Series, FormulaConditionsTest, ::testing::ValuesIn(kPickCases), test::CaseName());

TEST(FormulaPicked, AShareIsPickedWhenAnyChosenConditionHolds) {
  const std::vector<MarketBar> bars = Series(40, {{100, 110, 3000}});
  EXPECT_TRUE(FormulaPicked(bars, 1u << 12));
  EXPECT_TRUE(FormulaPicked(bars, (1u << 12) | (1u << 5)));
  EXPECT_FALSE(FormulaPicked(bars, 1u << 5));
  EXPECT_FALSE(FormulaPicked(bars, 0));
}

}  // namespace
}  // namespace kiv::standin
