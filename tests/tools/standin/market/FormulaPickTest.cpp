// The formula-picking conditions on daily series made for each case: which
// conditions hold at the last bar.
#include "tools/standin/market/FormulaPick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/CaseName.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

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
    {"aStarWhoseMiddleBodyIsLargeIsNone", Series(40, {{100, 95, 1000}, {96, 94, 1000}, {95, 99, 1000}}), 0, 3u << 15},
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

// --- The block port's picks over the stand-in's market ---------------------

namespace kiv::standin {
namespace {

// One stand-in for the suite (its picks are read without its ports): its
// first scan evaluates the whole market.
class FormulaPicksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StandinOptions options;
    options.fixedNowUtc = kNow;
    server_ = std::make_unique<StandinServer>(options);
    prices_ = std::make_unique<PriceHistory>(server_->Service().GetUniverse());
  }
  static void TearDownTestSuite() {
    prices_.reset();
    server_.reset();
  }
  std::vector<uint32_t> Picked(uint8_t selector, uint32_t mask) {
    BlockRequestEntry request;
    request.kind = kFormulaScanKind;
    request.key = (uint32_t(selector) << 24) | mask;
    return server_->Block().PickedKeys(request);
  }
  // A share's conditions from its own day bars closed by the clock.
  uint32_t MetByItsBars(uint32_t id) {
    std::vector<MarketBar> bars = prices_->Bars(id, BarPeriod::kDay, kNow, AllShares::kDepth);
    while (!bars.empty() && bars.back().time > kNow) bars.pop_back();
    return FormulaConditionsMet(bars);
  }

  // Thursday 2026-03-19, 14:05 Beijing: today's bar is still forming.
  static constexpr int64_t kNow = 1773900300;
  static std::unique_ptr<StandinServer> server_;
  // The market's bars read on their own, not through the server's reader.
  static std::unique_ptr<PriceHistory> prices_;
};

std::unique_ptr<StandinServer> FormulaPicksTest::server_;
std::unique_ptr<PriceHistory> FormulaPicksTest::prices_;

TEST_F(FormulaPicksTest, ListsSharesMeetingTheMaskByTheirOwnBarsInCodeOrder) {
  ASSERT_EQ(kNow, BeijingTime(2026, 3, 19, 14, 5, 0));
  const uint32_t mask = 1u << 4 | 1u << 12;  // MA线多头排列, 放量上攻
  const std::vector<uint32_t> all = Picked(0, mask);
  ASSERT_FALSE(all.empty());
  ASSERT_LE(all.size(), kFormulaMaxPicks);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1] & 0xFFFFFF, all[i] & 0xFFFFFF) << i;
  // Every one listed meets a chosen condition; a few not listed meet none.
  for (size_t i = 0; i < all.size(); i += 7) EXPECT_NE(MetByItsBars(all[i]) & mask, 0u) << all[i];
  int checked = 0;
  for (const Security* share : server_->Service().Shares().Shares()) {
    if (checked == 12) break;
    if (std::find(all.begin(), all.end(), share->id) != all.end()) continue;
    if (all.size() == kFormulaMaxPicks && (share->id & 0xFFFFFF) > (all.back() & 0xFFFFFF)) continue;
    EXPECT_EQ(MetByItsBars(share->id) & mask, 0u) << share->id;
    ++checked;
  }
  // The selector keeps one market, in the same order.
  for (uint8_t market : {1, 2}) {
    std::vector<uint32_t> expected;
    for (uint32_t id : all) {
      if (id >> 24 == market) expected.push_back(id);
    }
    const std::vector<uint32_t> one = Picked(market, mask);
    if (all.size() < kFormulaMaxPicks) {
      EXPECT_EQ(one, expected) << int(market);
    }
    for (uint32_t id : one) EXPECT_EQ(id >> 24, market);
  }
}

TEST_F(FormulaPicksTest, AtMostTwoHundredAndNoneForAnEmptyMaskOrAnotherKind) {
  EXPECT_EQ(Picked(0, (1u << kFormulaConditionBits) - 1).size(), kFormulaMaxPicks);
  EXPECT_TRUE(Picked(0, 0).empty());
  BlockRequestEntry other;
  other.kind = 2;
  other.key = 0x13555;
  EXPECT_TRUE(server_->Block().PickedKeys(other).empty());
}

}  // namespace
}  // namespace kiv::standin
