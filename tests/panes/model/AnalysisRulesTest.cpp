// The analysis panes' pure rules as tables: the finance quarter a crosshair
// time selects, the gradient's ends, the legend's hit test; the money-flow
// trading date, gauge bounds and angles, texts; the market quote block's
// row heights and texts in both layouts; the short-signal kinds.
#include "panes/model/AnalysisRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sys/BeijingTime.h"

namespace kiv {
namespace {

// Beijing noon of a date, seconds since 1970 (the suites that read dates run
// under other machine zones too: their names end in AnyZone).
int64_t NoonOf(int year, int month, int day) { return BeijingSeconds(year, month, day, 12); }

// Only date is set. QuarterRow reads no other field.
std::vector<FinanceQuarter> Quarters(std::initializer_list<int32_t> dates) {
  std::vector<FinanceQuarter> out;
  for (int32_t d : dates) {
    FinanceQuarter q;
    q.date = d;
    out.push_back(q);
  }
  return out;
}

struct QuarterCase {
  const char* name;
  int64_t time;
  int row;
};

// Time 0 selects the newest row. Otherwise the result is the last quarter whose date is on or
// before the crosshair's Beijing date, and row 0 when the time comes before every quarter. The 3
// a.m. case still counts as that Beijing day in zones behind Beijing. An empty list gives row 0
// for any time.
TEST(QuarterRowAnyZone, FollowsTheCrosshairDate) {
  const std::vector<FinanceQuarter> quarters = Quarters({20250331, 20250630, 20250930, 20251231});
  const QuarterCase cases[] = {
      {"time 0 is the latest", 0, 3},
      {"before the first quarter end is row 0", NoonOf(2024, 12, 1), 0},
      {"on a quarter end is that quarter", NoonOf(2025, 6, 30), 1},
      {"a quarter end's early Beijing hours are that day", BeijingSeconds(2025, 6, 30, 3), 1},
      {"the day after is still that quarter", NoonOf(2025, 7, 1), 1},
      {"after the last is the last", NoonOf(2026, 3, 19), 3},
  };
  for (const QuarterCase& c : cases) EXPECT_EQ(QuarterRow(quarters, c.time), c.row) << c.name;
  EXPECT_EQ(QuarterRow({}, NoonOf(2025, 6, 30)), 0);
  EXPECT_EQ(QuarterRow({}, 0), 0);
}

TEST(GradientColourTest, AFullBarEndsInTheSecondColour) {
  // For each style, a value of 0 gives the start colour and the full span gives the end colour
  // exactly. 199 of 200 must differ from the end, so the end is reached only at the full span.
  for (const FinanceScoreStyle& style : kFinanceScoreStyles) {
    EXPECT_EQ(GradientColour(style.colour, style.gradientEnd, 0, 200), style.colour) << style.caption;
    EXPECT_EQ(GradientColour(style.colour, style.gradientEnd, 200, 200), style.gradientEnd) << style.caption;
    EXPECT_NE(GradientColour(style.colour, style.gradientEnd, 199, 200), style.gradientEnd) << style.caption;
  }
  EXPECT_EQ(GradientColour(kSectorBarBottom, kSectorBarTop, 5, 0), kSectorBarBottom);  // no span: no division
}

// Entry 0 is the price entry, so entries 1 to 4 map to score indices 0 to 3. A point tests inside
// a rectangle that excludes its right edge.
TEST(LegendHitTest, PicksTheFirstScoreEntryHolding) {
  RECT legend[5];
  for (int j = 0; j < 5; ++j) legend[j] = RECT{100, 10 + 20 * j, 140, 26 + 20 * j};
  EXPECT_EQ(LegendHit(legend, POINT{110, 12}), -1);  // the price entry selects nothing
  EXPECT_EQ(LegendHit(legend, POINT{110, 32}), 0);
  // y = 95 lies in entry 4's rows 90 to 106, so the result is score index 3.
  EXPECT_EQ(LegendHit(legend, POINT{139, 95}), 3);
  EXPECT_EQ(LegendHit(legend, POINT{140, 95}), -1);  // right edge excluded
  EXPECT_EQ(LegendHit(legend, POINT{50, 95}), -1);
  legend[0].left = 0;
  EXPECT_EQ(LegendHit(legend, POINT{110, 32}), -1);  // unset until a trend paint
}

// Saturday and Sunday map back to the Friday before, as YYYYMMDD, even across a month end. The
// early-hour cases need Beijing's date whatever the machine zone.
TEST(TradingDateAnyZone, WeekendsGiveTheFriday) {
  const std::pair<int64_t, int32_t> cases[] = {
      {NoonOf(2026, 3, 20), 20260320},  // Friday
      {NoonOf(2026, 3, 21), 20260320},  // Saturday
      {NoonOf(2026, 3, 22), 20260320},  // Sunday
      {NoonOf(2026, 3, 23), 20260323},  // Monday
      {NoonOf(2026, 3, 1), 20260227},   // a Sunday across a month end
      // Beijing's early hours, still the day before in UTC and in New York.
      {BeijingSeconds(2026, 3, 21, 7), 20260320},  // Saturday in Beijing
      {BeijingSeconds(2026, 3, 23, 1), 20260323},  // Monday in Beijing
  };
  for (const auto& [time, date] : cases) EXPECT_EQ(TradingDateOf(static_cast<std::time_t>(time)), date) << date;
}

struct GaugeCase {
  const char* name;
  GaugeFigures figures;
  bool shown;
};

// A gauge is hidden when there is no flow, when inflow alone or inflow plus outflow reaches the
// turnover, and when the ratio sits at ±0.9999. -0.9998 still shows.
TEST(GaugeTest, ShownOnlyInsideItsBounds) {
  const GaugeCase cases[] = {
      {"ordinary day", {300, 200, 0.1, 1000}, true},
      {"no flow at all", {0, 0, 0, 1000}, false},
      {"inflow equal to the turnover", {1000, 0, 0.1, 1000}, false},
      {"both together equal to it", {600, 400, 0.1, 1000}, false},
      {"ratio at +0.9999", {300, 200, 0.9999, 1000}, false},
      {"ratio just inside", {300, 200, -0.9998, 1000}, true},
      {"ratio at -0.9999", {300, 200, -0.9999, 1000}, false},
  };
  for (const GaugeCase& c : cases) EXPECT_EQ(GaugeShown(c.figures), c.shown) << c.name;
}

TEST(GaugeTest, AnglesAreSharesOfTheHalfCircle) {
  // Angles are cumulative shares of π. 250/1000 of π gives π/4 for the inflow end, and (250 +
  // 500)/1000 gives 3π/4 for the outflow end, so the outflow arc starts where the inflow arc ends.
  const GaugeAngles angles = GaugeAnglesOf(GaugeFigures{250, 500, 0, 1000});
  EXPECT_NEAR(angles.inflowEnd, 3.1415925 / 4, 1e-9);
  EXPECT_NEAR(angles.outflowEnd, 3.1415925 * 3 / 4, 1e-9);
  // A turnover of zero gives both angles as zero instead of a division.
  const GaugeAngles none = GaugeAnglesOf(GaugeFigures{250, 500, 0, 0});
  EXPECT_EQ(none.inflowEnd, 0);
  EXPECT_EQ(none.outflowEnd, 0);
  // Angle 0 lies at the centre's left, π/2 at the top with y growing downward, and π at the right,
  // all at radius 40 from (100, 50).
  const POINT left = GaugePoint(100, 50, 40, 0), top = GaugePoint(100, 50, 40, 3.1415925 / 2),
              right = GaugePoint(100, 50, 40, 3.1415925);
  EXPECT_EQ(left.x, 60);
  EXPECT_EQ(left.y, 50);
  EXPECT_EQ(top.x, 100);
  EXPECT_EQ(top.y, 10);
  EXPECT_EQ(right.x, 140);
  EXPECT_EQ(right.y, 50);
}

TEST(FlowTextsTest, UnitsSwitchAtTheirThresholds) {
  const std::pair<double, const char*> turnover[] = {
      {999.4, "999 元"}, {1e6, "100.0 万元"}, {9.99e8, "99900.0 万元"}, {1e9, "10.0 亿元"}};
  for (const auto& [value, text] : turnover) EXPECT_EQ(TurnoverText(value), text);
  EXPECT_EQ(FlowText(5e5), "50.0 万元");
  EXPECT_EQ(FlowText(2.5e9), "25.0 亿元");
  // Magnitudes up to 100000 are plain yuan. Past that they are whole 万, so 100001 gives 10. Past
  // 1000000000 they are whole 亿, while exactly -1000000000 stays -100000 万.
  const std::pair<int64_t, const char*> net[] = {{0, "0 元"},           {-100000, "-100000 元"},
                                                 {100001, "10 万"},     {-1000000000, "-100000 万"},
                                                 {1000000001, "10 亿"}, {-2500000000LL, "-25 亿"}};
  for (const auto& [value, text] : net) EXPECT_EQ(NetFlowText(value), text);
  // The 64-bit bounds, the least of which has no positive twin.
  EXPECT_EQ(NetFlowText(INT64_MIN), "-92233720368 亿");
  EXPECT_EQ(NetFlowText(INT64_MAX), "92233720368 亿");
}

// The index contribution pane's points, from thousandths of a point: the
// falling list shows the magnitude after its "-", for every 32-bit value.
TEST(ContributionTextTest, ShowsThePointsOfAnyValue) {
  // The value is divided by 1000 and rounded to two decimals: 1234 gives 1.23, and INT32_MAX gives
  // 2147483.65. The falling text negates the value, and INT32_MIN still shows its positive
  // magnitude.
  struct Case {
    int32_t thousandths;
    const char* rising;
    const char* falling;
  };
  const Case cases[] = {
      {1234, "+ 1.23点", "- -1.23点"},
      {-1234, "+ -1.23点", "- 1.23点"},
      {0, "+ 0.00点", "- 0.00点"},
      {INT32_MAX, "+ 2147483.65点", "- -2147483.65点"},
      {INT32_MIN, "+ -2147483.65点", "- 2147483.65点"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thousandths);
    EXPECT_EQ(RisingContributionText(c.thousandths), c.rising);
    EXPECT_EQ(FallingContributionText(c.thousandths), c.falling);
  }
}

TEST(FlowTextsTest, TrendGradientsRunFromTheirColourToALightTop) {
  // The last argument is the height. A row equal to it is the bottom and gives the base colour;
  // row 0 is the top and gives the light tint. A height of 0 gives the base colour.
  EXPECT_EQ(TrendGradientColour(true, 100, 100), 0x0000E2u);  // bottom row: the rise colour
  EXPECT_EQ(TrendGradientColour(false, 100, 100), 0x2BA631u);
  EXPECT_EQ(TrendGradientColour(true, 0, 100), RGB(255, 200, 200));
  EXPECT_EQ(TrendGradientColour(false, 0, 100), RGB(200, 255, 200));
  EXPECT_EQ(TrendGradientColour(true, 0, 0), 0x0000E2u);
}

struct IndexCase {
  const char* name;
  StockId stock;
  bool major;
};

// Code 000300 counts as major only on the Shanghai market. 399300 does not count, while 399106
// does.
TEST(MarketLayoutTest, MajorIndicesGetNineRowsEveryOtherFourPointTwo) {
  const IndexCase cases[] = {
      {"000300 of market 1", MakeStockId(300, kMarketShanghai), true},
      {"000300 of market 2", MakeStockId(300, kMarketShenzhen), false},
      {"000001 of market 1", MakeStockId(1, kMarketShanghai), true},
      {"399106", MakeStockId(399106, kMarketShenzhen), true},
      {"a sector", MakeStockId(880001, kMarketFourthBoard), false},
      {"399300", MakeStockId(399300, kMarketShenzhen), false},
  };
  for (const IndexCase& c : cases) {
    EXPECT_EQ(IsMajorIndexQuote(c.stock), c.major) << c.name;
    EXPECT_EQ(FullLayoutRowHeight(40, 400, c.major), c.major ? 40 : 85) << c.name;  // 360 / 9, trunc(360 / 4.2)
  }
  EXPECT_EQ(BoardLayoutRowHeight(40, 400), 84);
  // Rows step by h = 40, from 60 at row 1 to 180 at row 4. From row 5 on they add 8 more: 180 + 40
  // + 8 = 228, then 228 + 3 × 40 = 348 at row 8.
  EXPECT_EQ(FullLayoutRowY(40, 40, 1), 60);
  EXPECT_EQ(FullLayoutRowY(40, 40, 4), 180);
  EXPECT_EQ(FullLayoutRowY(40, 40, 5), 228);  // h + 8 below row 4
  EXPECT_EQ(FullLayoutRowY(40, 40, 8), 348);
}

TEST(MarketLayoutTest, ValueTextsOfBothLayouts) {
  // The change is divided by the previous close: (3300000 - 3000000) / 3000000 gives 10.00%.
  EXPECT_EQ(ChangePercentText(3300000, 3000000), "10.00%");
  EXPECT_EQ(ChangePercentText(3300000, 0), "--");  // no previous close: nothing to divide by
  const std::pair<int32_t, const char*> prices[] = {
      {12345678, "1.23 万"}, {10000000, "10000.00"}, {-10000000, "-10000.00"}, {3267500, "3267.50"}};
  for (const auto& [price, text] : prices) EXPECT_EQ(BoardPriceText(price), text);
  // The second argument picks the layout. false gives two decimals with no space; true gives one
  // decimal and a space. So 123456 shows as 12.35万 or 12.3 万. 99999999 stays in 万 and rounds to
  // 10000.0.
  EXPECT_EQ(MarketVolumeText(0, false), "0");
  EXPECT_EQ(MarketVolumeText(0, true), "0");
  EXPECT_EQ(MarketVolumeText(123456, false), "12.35万");
  EXPECT_EQ(MarketVolumeText(123456, true), "12.3 万");
  EXPECT_EQ(MarketAmountText(99999999, false), "10000.0 万");
  EXPECT_EQ(MarketAmountText(100000000, false), "1.00亿");
  EXPECT_EQ(MarketAmountText(100000000, true), "1.0 亿");
}

TEST(ShortSignalKindTest, KnownKindsHaveCaptionsAndOthersNone) {
  // Kinds 0, 5, 11 and 17 have their own caption and colour. Kind 18 and kind -1 get an empty
  // caption and 0xCCCCCC.
  const std::pair<int32_t, ShortSignalKind> cases[] = {{0, {"火箭发射", 0x0000E3}},  {5, {"封跌停板", 0xE09F00}},
                                                       {11, {"有大买盘", 0x36AAFF}}, {17, {"打压指数", 0x8EC891}},
                                                       {18, {"", 0xCCCCCC}},         {-1, {"", 0xCCCCCC}}};
  for (const auto& [kind, expected] : cases) {
    const ShortSignalKind got = ShortSignalKindOf(kind);
    EXPECT_EQ(std::string(got.caption), expected.caption) << kind;
    EXPECT_EQ(got.colour, expected.colour) << kind;
  }
  // hhmm is split into zero-padded hours and minutes, so 931 gives 09:31.
  EXPECT_EQ(AlertTimeText(931), "09:31");
  EXPECT_EQ(AlertTimeText(1500), "15:00");
}

}  // namespace
}  // namespace kiv
