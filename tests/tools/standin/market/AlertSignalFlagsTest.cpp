// The watch list's signal bits: each rule raises its bit from the bars and
// the reports, and nothing else raises it; the insider bits are rare and
// follow the seed.
#include "tools/standin/market/AlertSignalFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv::standin::alert_flags_test {
namespace {

constexpr uint64_t kAlertSeed = 20050104;
const StockId kShare = MakeStockId(600000, kMarketShanghai);

// Twenty day bars at 10 yuan, no net flow, the newest in `state` closing at
// `lastClose` (yuan x 10000) with `netFlowShare` of the five days' amount.
std::vector<MarketBar> Bars(uint32_t state, int32_t lastClose, double netFlowShare) {
  std::vector<MarketBar> bars(20);
  for (size_t i = 0; i < bars.size(); ++i) {
    bars[i].time = 1773900000 + static_cast<int64_t>(i) * 86400;
    bars[i].close = 100000;
    bars[i].amount = 1000000;
    bars[i].signal = 2;
  }
  bars.back().close = lastClose;
  bars.back().signal = state | 0x100;  // a mid-term nibble does not count
  bars.back().flowIn = static_cast<int64_t>(netFlowShare * 5 * 1000000);
  return bars;
}

std::vector<QuarterReport> Reports(int32_t valuation, int32_t profitBefore, int32_t profitNow) {
  std::vector<QuarterReport> reports(2);
  reports[0].scores = {profitBefore, 500000, 500000, 500000};
  reports[1].scores = {profitNow, 500000, 500000, valuation};
  return reports;
}

// The bits of the rules the table checks (the hashed insider bits apart).
constexpr uint32_t kRuleBits = ~(kAlertInsiderBuy | kAlertInsiderSell);

struct FlagCase {
  std::string name;
  uint32_t state;
  int32_t lastClose;
  double netFlowShare;
  int32_t valuation, profitBefore, profitNow;
  uint32_t expected;
};

class AlertSignalFlagsCases : public ::testing::TestWithParam<FlagCase> {};

TEST_P(AlertSignalFlagsCases, RaisesTheBitsOfItsRules) {
  const FlagCase& c = GetParam();
  const uint32_t flags = AlertSignalFlagsOf(Bars(c.state, c.lastClose, c.netFlowShare),
                                            Reports(c.valuation, c.profitBefore, c.profitNow), kAlertSeed, kShare);
  EXPECT_EQ(flags & kRuleBits, c.expected) << std::hex << flags;
}

// At 10 yuan the band is 1.006 up and 0.994 down around the 18-bar average.
INSTANTIATE_TEST_SUITE_P(
    Rules, AlertSignalFlagsCases,
    ::testing::Values(FlagCase{"ShortFarBelowTheCrossingRaisesNothing", 2, 95000, 0, 500000, 500000, 500000, 0},
                      FlagCase{"ShortJustBelowTheCrossingIsNearALongOne", 2, 100000, 0, 500000, 500000, 500000,
                               kAlertNearLongCrossing},
                      FlagCase{"BuyPointRaisesBothBuyBits", 1, 95000, 0, 500000, 500000, 500000, kAlertBuyPoint},
                      FlagCase{"SellPoint", 3, 95000, 0, 500000, 500000, 500000, kAlertSellPoint},
                      FlagCase{"LongFarAboveTheCrossing", 4, 110000, 0, 500000, 500000, 500000, kAlertLongState},
                      FlagCase{"LongJustAboveTheCrossingIsNearAShortOne", 4, 100000, 0, 500000, 500000, 500000,
                               kAlertLongState | kAlertNearShortCrossing},
                      FlagCase{"FiveDayInflow", 2, 95000, 0.05, 500000, 500000, 500000, kAlertFlowIn},
                      FlagCase{"FiveDayOutflow", 2, 95000, -0.05, 500000, 500000, 500000, kAlertFlowOut},
                      FlagCase{"SmallFlowRaisesNothing", 2, 95000, 0.02, 500000, 500000, 500000, 0},
                      FlagCase{"HighValuationScore", 2, 95000, 0, 800000, 500000, 500000, kAlertValueHigh},
                      FlagCase{"LowValuationScore", 2, 95000, 0, 200000, 500000, 500000, kAlertValueLow},
                      FlagCase{"ProfitabilityUp", 2, 95000, 0, 500000, 400000, 450000, kAlertFinanceUp},
                      FlagCase{"ProfitabilityDown", 2, 95000, 0, 500000, 450000, 400000, kAlertFinanceDown},
                      FlagCase{"SmallProfitabilityChange", 2, 95000, 0, 500000, 450000, 460000, 0}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

TEST(AlertSignalFlags, NoBarsNoBits) {
  EXPECT_EQ(AlertSignalFlagsOf({}, Reports(900000, 0, 900000), kAlertSeed, kShare), 0u);
  EXPECT_EQ(ShortSignalStateOf({}), 0u);
}

TEST(AlertSignalFlags, WithoutReportsTheFinanceRulesRaiseNothing) {
  EXPECT_EQ(AlertSignalFlagsOf(Bars(2, 95000, 0), {}, kAlertSeed, kShare) & kRuleBits, 0u);
}

TEST(AlertSignalFlags, InsiderTradesAreRareAndHashedFromTheSeed) {
  // One window of five days per start day, over a thousand days.
  int buys = 0, sells = 0, differ = 0;
  for (int start = 0; start < 1000; ++start) {
    std::vector<MarketBar> bars = Bars(2, 95000, 0);
    for (MarketBar& bar : bars) bar.time += static_cast<int64_t>(start) * 86400;
    const uint32_t flags = AlertSignalFlagsOf(bars, {}, kAlertSeed, kShare);
    buys += (flags & kAlertInsiderBuy) != 0;
    sells += (flags & kAlertInsiderSell) != 0;
    differ += flags != AlertSignalFlagsOf(bars, {}, kAlertSeed + 1, kShare);
  }
  EXPECT_GT(buys, 0);
  EXPECT_GT(sells, 0);
  EXPECT_LT(buys, 150);
  EXPECT_LT(sells, 150);
  EXPECT_GT(differ, 0);
}

// An intraday alert raises its bit for kRecentAlertMinutes, from its own
// minute on: a rise or buying 行情潜力, a sharp fall 超跌, heavy buying and
// selling the flow bits too; other kinds none.
struct IntradayCase {
  const char* name;
  int32_t kind;
  int alertMinute, clockMinute;
  uint32_t bits;
};

class IntradayFlagCases : public ::testing::TestWithParam<IntradayCase> {};

TEST_P(IntradayFlagCases, RaiseTheirBitsWhileRecent) {
  const IntradayCase& c = GetParam();
  const std::vector<IntradayAlert> alerts = {{c.alertMinute, HhmmOfPathPoint(c.alertMinute), c.kind, "+1.60%", 0}};
  EXPECT_EQ(IntradayAlertFlagsOf(alerts, c.clockMinute), c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, IntradayFlagCases,
    ::testing::Values(IntradayCase{"RocketAtItsMinute", kAlertRocket, 150, 150, kAlertPotential},
                      IntradayCase{"ReboundNineMinutesOn", kAlertRebound, 150, 159, kAlertPotential},
                      IntradayCase{"BigBuyGoneAfterTen", kAlertBigBuy, 150, 160, 0},
                      IntradayCase{"NotBeforeItHappens", kAlertRocket, 150, 149, 0},
                      IntradayCase{"DiveIsOversold", kAlertDive, 150, 152, kAlertOversold},
                      IntradayCase{"LimitDownIsOversold", kAlertLimitDown, 150, 152, kAlertOversold},
                      IntradayCase{"HeavyBuying", kAlertHeavyBuying, 150, 151, kAlertPotential | kAlertFlowIn},
                      IntradayCase{"HeavySelling", kAlertHeavySelling, 150, 151, kAlertFlowOut},
                      IntradayCase{"RestingOrderRaisesNothing", kAlertBigAsk, 150, 151, 0},
                      IntradayCase{"LimitUpRaisesNothing", kAlertLimitUp, 150, 151, 0}),
    [](const ::testing::TestParamInfo<IntradayCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kiv::standin::alert_flags_test
