// The robot page's window-free parts: its layouts, the filters and texts of
// its cells, the return chart's scale, the reply decoders (against the
// stand-in's replies and against damaged ones) and its cache files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "advisory/model/AvoidownFile.h"
#include "advisory/model/RobotCacheFiles.h"
#include "advisory/model/RobotCellText.h"
#include "advisory/model/RobotCurveScale.h"
#include "advisory/model/RobotLayout.h"
#include "advisory/model/RobotReplyDecode.h"
#include "data/CachePath.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/sys/ByteOrder.h"
#include "tests/support/CacheFileWriters.h"
#include "tests/support/PackRoundTrip.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::robots {
namespace {

// ---------------------------------------------------------------- layouts

struct LayoutCase {
  const char* name;
  RobotLayoutMode mode;
  // Page width, page height and tab height in pixels, handed unchanged to LayOutRobotPage.
  int width, height, tab;
  RobotPane pane;
  RobotRect rect;
  // Expected visibility, checked apart from the rectangle: a pane can be placed and still hidden,
  // as the captions are in the first layout.
  bool shown;
};

// The rectangles fit together. In the 900-wide overview, income ends at x 719, a 2-pixel gap
// follows, and position starts at 721 with width 179 (721 + 179 = 900). The tabs run from y 109 to
// 133, where the ranking starts. The ranking's bottom, 133 + 483 = 616, is the page height less
// one tab row (640 - 24). The wide page keeps the same rule: 149 + 521 = 670 = 700 - 30. In detail
// mode the three right panels stack with 2-pixel gaps (0–127, 129–383, 385–616). The three buttons
// sit side by side ending at x 719.
TEST(RobotLayoutTest, PlacesEachPaneOfEachLayout) {
  using M = RobotLayoutMode;
  using P = RobotPane;
  // A page of 900 x 640 (a 1024-pixel screen) with 24-pixel tabs, and one of
  // 1250 x 700 (1366 pixels) with 30-pixel tabs.
  const LayoutCase cases[] = {
      {"income", M::kOverview, 900, 640, 24, P::kIncome, {0, 0, 719, 109}, true},
      {"position", M::kOverview, 900, 640, 24, P::kPosition, {721, 0, 179, 133}, true},
      {"overview tabs", M::kOverview, 900, 640, 24, P::kOverviewTabs, {0, 109, 719, 24}, true},
      {"ranking below the position panel", M::kOverview, 900, 640, 24, P::kRanking, {721, 133, 179, 483}, true},
      {"ranking from the top at first", M::kFirst, 900, 640, 24, P::kRanking, {721, 0, 179, 616}, true},
      {"overview curve", M::kOverview, 900, 640, 24, P::kCurve, {1, 134, 718, 377}, true},
      {"rise caption", M::kOverview, 900, 640, 24, P::kRiseCaption, {0, 511, 359, 26}, true},
      {"fall caption", M::kOverview, 900, 640, 24, P::kFallCaption, {360, 511, 360, 26}, true},
      {"captions placed but hidden at first", M::kFirst, 900, 640, 24, P::kFallCaption, {360, 511, 360, 26}, false},
      {"account", M::kDetail, 900, 640, 24, P::kAccount, {721, 0, 179, 127}, true},
      {"catch-rise panel", M::kDetail, 900, 640, 24, P::kRisePanel, {721, 129, 179, 254}, true},
      {"avoid-fall panel", M::kDetail, 900, 640, 24, P::kFallPanel, {721, 385, 179, 231}, true},
      {"holdings", M::kDetail, 900, 640, 24, P::kHoldings, {0, 0, 719, 109}, true},
      {"detail tabs", M::kDetail, 900, 640, 24, P::kDetailTabs, {0, 109, 524, 25}, true},
      {"detail curve", M::kDetail, 900, 640, 24, P::kCurve, {1, 134, 718, 482}, true},
      {"rise button", M::kDetail, 900, 640, 24, P::kRiseButton, {654, 110, 65, 21}, true},
      {"fall button", M::kDetail, 900, 640, 24, P::kFallButton, {589, 110, 65, 21}, true},
      {"all-trades button", M::kDetail, 900, 640, 24, P::kAllButton, {524, 110, 65, 21}, true},
      {"wide income", M::kOverview, 1250, 700, 30, P::kIncome, {0, 0, 999, 119}, true},
      {"wide ranking", M::kOverview, 1250, 700, 30, P::kRanking, {1001, 149, 249, 521}, true},
      {"wide overview curve", M::kOverview, 1250, 700, 30, P::kCurve, {1, 146, 998, 413}, true},
      {"wide rise caption", M::kOverview, 1250, 700, 30, P::kRiseCaption, {0, 559, 499, 32}, true},
      {"wide catch-rise panel", M::kDetail, 1250, 700, 30, P::kRisePanel, {1001, 141, 249, 278}, true},
      {"wide avoid-fall panel", M::kDetail, 1250, 700, 30, P::kFallPanel, {1001, 421, 249, 249}, true},
      {"wide detail tabs", M::kDetail, 1250, 700, 30, P::kDetailTabs, {0, 120, 804, 31}, true},
      {"wide all-trades button", M::kDetail, 1250, 700, 30, P::kAllButton, {804, 120, 65, 27}, true},
  };
  // SCOPED_TRACE tags any failure with the case name, since many cases share one loop.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RobotLayout layout = LayOutRobotPage(c.mode, c.width, c.height, c.tab);
    const RobotPanePlace& place = PlaceOf(layout, c.pane);
    // Every pane a case checks must be flagged as moved by the layout, whether or not it is shown.
    EXPECT_TRUE(place.moved);
    EXPECT_EQ(place.shown, c.shown);
    // The rectangle's four numbers are printed on failure, so a mismatch shows its actual values.
    EXPECT_EQ(place.rect, c.rect) << place.rect.x << "," << place.rect.y << "," << place.rect.width << ","
                                  << place.rect.height;
  }
}

// Six panes belong only to the overview and six only to the detail layout; each layout must show
// its own and hide the other's.
TEST(RobotLayoutTest, EachLayoutHidesThePanesOfTheOther) {
  const RobotPane overviewOnly[] = {RobotPane::kIncome,  RobotPane::kPosition,     RobotPane::kOverviewTabs,
                                    RobotPane::kRanking, RobotPane::kRiseShowcase, RobotPane::kFallShowcase};
  const RobotPane detailOnly[] = {RobotPane::kAccount,  RobotPane::kRisePanel,  RobotPane::kFallPanel,
                                  RobotPane::kHoldings, RobotPane::kDetailTabs, RobotPane::kAllButton};
  const RobotLayout overview = LayOutRobotPage(RobotLayoutMode::kOverview, 900, 640, 24);
  const RobotLayout detail = LayOutRobotPage(RobotLayoutMode::kDetail, 900, 640, 24);
  for (RobotPane p : overviewOnly) {
    EXPECT_TRUE(PlaceOf(overview, p).shown);
    EXPECT_FALSE(PlaceOf(detail, p).shown);
  }
  for (RobotPane p : detailOnly) {
    EXPECT_TRUE(PlaceOf(detail, p).shown);
    EXPECT_FALSE(PlaceOf(overview, p).shown);
  }
  // The three trade-list panes are hidden in both layouts.
  for (RobotPane p : {RobotPane::kRiseTrades, RobotPane::kFallTrades, RobotPane::kAllTrades}) {
    EXPECT_FALSE(PlaceOf(overview, p).shown);
    EXPECT_FALSE(PlaceOf(detail, p).shown);
  }
}

// The trade list runs from y 135 to 616 (135 + 481), again stopping one tab row above the 640 page
// bottom. The two showcase rectangles split the 719-pixel width into a left half at 0 and a right
// half at 360. The overview tab inset is 116 at width 1024 and 212 at both 1280 and 1366, so it
// does not scale with the width.
TEST(RobotLayoutTest, TradeListRectangleAndTabInsets) {
  EXPECT_EQ(RobotTradeListRect(900, 640, 24), (RobotRect{1, 135, 718, 481}));
  EXPECT_EQ(RobotTradeListRect(1250, 700, 30), (RobotRect{1, 147, 998, 523}));
  EXPECT_EQ(RobotShowcaseRect(false, 900, 640, 24), (RobotRect{0, 536, 359, 78}));
  EXPECT_EQ(RobotShowcaseRect(true, 900, 640, 24), (RobotRect{360, 536, 359, 78}));
  EXPECT_EQ(RobotOverviewTabInset(1024), 116);
  EXPECT_EQ(RobotOverviewTabInset(1366), 212);
  EXPECT_EQ(RobotOverviewTabInset(1280), 212);
}

// ------------------------------------------------------- filters and texts

TEST(RobotCellTextTest, FiltersKeepTheirBoundsExclusive) {
  // One row per avoided fall, each with the answer of both filters and of the text formatter.
  struct Case {
    const char* name;
    // The fall in tenths of a percent, as the case names show: -300 is -30.0%.
    int32_t fallPct1;
    bool listed, panel;
    const char* text;
  } falls[] = {
      {"exactly -30.0", -300, false, false, "-30.00%"},
      {"-29.9", -299, false, false, "-29.90%"},
      {"-45.0", -450, true, true, "-45.00%"},
      {"exactly -99.0", -990, true, false, "-99.00%"},
      {"-99.5", -995, true, false, "--"},
      {"exactly -100.0", -1000, false, false, "--"},
  };
  for (const Case& c : falls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsListedAvoidedFall(c.fallPct1), c.listed);
    EXPECT_EQ(IsPanelAvoidedFall(c.fallPct1), c.panel);
    // The fall is written with two decimals, except that -99.5% and -100% show "--". Also -99.0%
    // is listed but kept off the panel, so each filter has its own lower bound.
    EXPECT_EQ(TradeAvoidedFallText(c.fallPct1), c.text);
  }
  // The caught-rise bound is exclusive too: 3000 is refused and 3001 taken.
  EXPECT_FALSE(IsCaughtRise(3000));
  EXPECT_TRUE(IsCaughtRise(3001));
}

// Worked formats: 250.0 gives "2.50万"; 99999999 stays in 万 as "999999.99万"; exactly 100000000
// switches to "100.00亿". Robot 7 is padded to "007" in the ranking but not in the account title.
// An id whose top byte is set (0x01000007) titles the same as 7. A price of 123456 shows as
// "12.35". A price of -1, or of 0 with the flag set, shows "--".
TEST(RobotCellTextTest, AmountsNamesAndPrices) {
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"assets of exactly 0", AssetsText(0.0), "0"},
      {"assets of 250.0", AssetsText(250.0), "2.50万"},
      {"cash just below the hundred million", CashText(99999999.0), "999999.99万"},
      {"cash of a hundred million", CashText(100000000.0), "100.00亿"},
      {"ranking name", RankingRobotName(7), "衡弈高手007"},
      {"account title", AccountRobotTitle(7), "衡弈机器人7"},
      {"account title of a market-byte id", AccountRobotTitle(0x01000007u), "衡弈机器人7"},
      {"negative price", PriceText(-1, false), "--"},
      {"zero buy price", PriceText(0, true), "--"},
      {"a price", PriceText(123456, true), "12.35"},
      {"a return", PercentText(-1234 / 100.0), "-12.34%"},
  };
  // The case name is printed with a failure, since the loop has no trace.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// ------------------------------------------------------------ chart scale

std::vector<RobotCurvePoint> Curve(std::initializer_list<std::array<int32_t, 3>> rows, int firstMonth = 10) {
  // One point per row, on successive days of firstMonth 2007 at 15:00 Beijing time. Each row holds
  // the robot, market and fund values in that order.
  std::vector<RobotCurvePoint> points;
  int day = 1;
  for (const auto& r : rows) {
    RobotCurvePoint p;
    p.day = kiv::standin::BeijingTime(2007, firstMonth, day++, 15, 0, 0);
    p.robot = r[0];
    p.market = r[1];
    p.fund = r[2];
    points.push_back(p);
  }
  return points;
}

// Trade and curve dates are Beijing's whatever the machine's zone (the suite
// runs under UTC and New York's zone as well).
TEST(RobotCellTextAnyZone, DatesAreBeijingDates) {
  EXPECT_EQ(LocalDateText(1773900120), "2026-03-19");  // 14:02 in Beijing
  EXPECT_EQ(LocalDateText(1773937800), "2026-03-20");  // 00:30 in Beijing, 16:30 UTC the day before
  // 00:30 on 1 April in Beijing is still 31 March in UTC, so the month must come from Beijing time
  // to read April.
  EXPECT_EQ(LocalMonthText(standin::BeijingTime(2026, 4, 1, 0, 30, 0)), "2026.04");
  // 23:30 on 31 March in Beijing must stay March, the other side of the same month boundary.
  EXPECT_EQ(LocalMonthText(standin::BeijingTime(2026, 3, 31, 23, 30, 0)), "2026.03");
}

// CurveY is called over the range 0 to 100. A change of 0 lands at the bottom (100) when the zero
// level is tenth 0, and at 50 when it is tenth 5.
TEST(RobotCurveScaleTest, ZeroLevelSitsWhereTheChangesPutIt) {
  // Nothing below its start: the zero level is the bottom edge.
  RobotCurveScale rising = ScaleOf(Curve({{100, 100, 100}, {120, 110, 105}}), 0);
  EXPECT_EQ(rising.zeroTenth, 0);
  EXPECT_EQ(CurveY(rising, 0.0, 0, 100), 100);
  // As far above as below: the fifth tenth.
  RobotCurveScale even = ScaleOf(Curve({{100, 100, 100}, {120, 80, 100}}), 0);
  EXPECT_EQ(even.zeroTenth, 5);
  EXPECT_EQ(CurveY(even, 0.0, 0, 100), 50);
}

// Degenerate curves must not produce infinite or NaN scale values. Every row, including the
// zero-start curve's second row whose start values are 0, must still land at the bottom of the
// range.
TEST(RobotCurveScaleTest, FlatAndZeroStartCurvesStayFinite) {
  struct Case {
    const char* name;
    std::vector<RobotCurvePoint> points;
  } cases[] = {
      {"flat", Curve({{100, 100, 100}, {100, 100, 100}})},
      {"zero start", Curve({{0, 0, 0}, {100, 200, 300}})},
      {"one row", Curve({{5, 5, 5}})},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RobotCurveScale scale = ScaleOf(c.points, 0);
    EXPECT_TRUE(std::isfinite(scale.span) && std::isfinite(scale.step));
    EXPECT_EQ(CurveY(scale, 0.0, 0, 100), 100);
    for (size_t i = 0; i < c.points.size(); ++i) {
      // Changes of row i, measured from row 0.
      const RobotCurveChanges ch = ChangesAt(c.points, 0, i);
      EXPECT_TRUE(std::isfinite(ch.robot) && std::isfinite(ch.market) && std::isfinite(ch.fund));
      EXPECT_EQ(CurveY(scale, ch.robot, 0, 100), 100);
    }
  }
}

// Both points fall in October 2007. Tab 2 finds row 0, while tabs 3 and 4 both give 1, the value
// passed last; the message names this as the start row kept for a month the curve lacks.
TEST(RobotCurveScaleTest, PeriodTabsStartAtTheirMonth) {
  const auto points = Curve({{1, 1, 1}, {1, 1, 1}});  // October 2007
  EXPECT_EQ(PeriodStartRow(points, 2, 1), 0u);
  EXPECT_EQ(PeriodStartRow(points, 3, 1), 1u) << "an absent month keeps the start row";
  EXPECT_EQ(PeriodStartRow(points, 4, 1), 1u);
}

// ------------------------------------------------------------- decoders

const int64_t kAfternoon = kiv::standin::BeijingTime(2026, 3, 19, 14, 5, 0);

using test::Arrived;

// Request for one robot, asking up to 10000 rows from row 0 with selector 0. Each field is set at
// index 0.
KivNetPack RobotRequest(StockId id) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(id), FIELD_STOCK_ID, 0);
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(10000, FIELD_ROW_COUNT, 0);
  request.SetInt16(0, FIELD_SELECTOR, 0);
  return request;
}

TEST(RobotReplyDecodeTest, ReadsEveryStandinReply) {
  kiv::standin::MarketService service(20050104);
  KivNetPack list;
  list.SetInt16(0, FIELD_FIRST_ROW, 0);
  list.SetInt16(200, FIELD_ROW_COUNT, 0);

  KivNetPack ranking = Arrived(service.Reply(DT_ROBOT_RANKING, list, kAfternoon));
  RobotRanking decoded;
  ASSERT_TRUE(DecodeRobotRanking(ranking, decoded));
  // 200 rows are asked for, but the ranking holds 100.
  EXPECT_EQ(decoded.rows.size(), 100u);
  EXPECT_TRUE(decoded.hasIncome);

  KivNetPack holdings = Arrived(service.Reply(DT_ROBOT_HOLDINGS, RobotRequest(7), kAfternoon));
  RobotAccountRow account;
  std::vector<RobotHoldingRow> held;
  ASSERT_TRUE(DecodeRobotHoldings(holdings, account, held));
  EXPECT_GT(account.assets, 0.0);
  // Robot 7 holds at most four stocks.
  EXPECT_LE(held.size(), 4u);

  KivNetPack trades = Arrived(service.Reply(DT_ROBOT_TRADES, RobotRequest(7), kAfternoon));
  std::vector<RobotTradeRow> rows;
  ASSERT_TRUE(DecodeRobotTrades(trades, rows));
  ASSERT_FALSE(rows.empty());
  EXPECT_FALSE(rows.front().name.empty());

  KivNetPack curveRequest;
  curveRequest.SetInt16(10000, FIELD_ROW_COUNT, 0);
  KivNetPack curve = Arrived(service.Reply(DT_ROBOT_CURVE, curveRequest, kAfternoon));
  std::vector<RobotCurvePoint> points;
  ASSERT_TRUE(DecodeRobotCurve(curve, points));
  // The curve starts in December 2006, so period tab 2 starts past row 0.
  EXPECT_EQ(LocalMonthText(points.front().day), "2006.12");
  EXPECT_GT(PeriodStartRow(points, 2, 0), 0u);

  KivNetPack position = Arrived(service.Reply(DT_ROBOT_POSITION, KivNetPack(), kAfternoon));
  int32_t count = -1;
  ASSERT_TRUE(DecodeRobotPosition(position, count));
  EXPECT_GE(count, 0);
  // The position count must lie between 0 and 400.
  EXPECT_LE(count, 400);
}

// An empty pack, and a pack whose only group is one no decoder reads. Every decoder must return
// false and leave its outputs untouched: the sizes 3, 2, 5 and 1, the count 9, and totalPct2 7
// must all survive.
TEST(RobotReplyDecodeTest, MissingGroupsLeaveTheOutputAsItWas) {
  KivNetPack empty;
  KivNetPack wrongGroup;
  wrongGroup.SetPack(KivNetPack(), 100010099, 0);
  for (KivNetPack* reply : {&empty, &wrongGroup}) {
    std::vector<RobotTradeRow> rows(3);
    EXPECT_FALSE(DecodeRobotTrades(*reply, rows));
    // The showcase decoder fills the same trade-row type and follows the same rule.
    EXPECT_FALSE(DecodeRobotShowcase(*reply, rows));
    EXPECT_EQ(rows.size(), 3u);
    RobotRanking ranking;
    ranking.rows.resize(2);
    EXPECT_FALSE(DecodeRobotRanking(*reply, ranking));
    EXPECT_EQ(ranking.rows.size(), 2u);
    std::vector<RobotCurvePoint> points(5);
    EXPECT_FALSE(DecodeRobotCurve(*reply, points));
    EXPECT_EQ(points.size(), 5u);
    int32_t count = 9;
    EXPECT_FALSE(DecodeRobotPosition(*reply, count));
    EXPECT_EQ(count, 9);
    RobotAccountRow account;
    account.totalPct2 = 7;
    std::vector<RobotHoldingRow> held(1);
    EXPECT_FALSE(DecodeRobotHoldings(*reply, account, held));
    EXPECT_EQ(account.totalPct2, 7);
    EXPECT_EQ(held.size(), 1u);
  }
}

// The name a one-row trade reply carries in its 16-byte field, decoded as
// the reply arrives.
void DecodeTradeName(const std::string& field, std::string* name) {
  // The name field is always 16 bytes, however long the name is.
  KivNetPack rows;
  rows.SetText(field.data(), 16, FIELD_STOCK_NAME, 0);
  KivNetPack reply;
  // Group 100010026 is the one DecodeRobotTrades reads, as the assertion below requires.
  reply.SetPack(rows, 100010026, 0);
  KivNetPack loaded = Arrived(reply);
  std::vector<RobotTradeRow> decoded;
  ASSERT_TRUE(DecodeRobotTrades(loaded, decoded));
  ASSERT_EQ(decoded.size(), 1u);
  *name = decoded[0].name;
}

TEST(RobotReplyDecodeTest, CutsSixteenByteNamesOnACharacterBoundary) {
  // Fifteen bytes would end inside the eighth character: fourteen are kept.
  const std::string name = "\xE1\xB7\xD3\xEC\xB8\xD6\xCC\xFA\xD3\xD0\xCF\xDE\xB9\xAB\xCB\xBE";
  std::string decoded;
  ASSERT_NO_FATAL_FAILURE(DecodeTradeName(name, &decoded));
  // Only the first fourteen bytes survive, so no half character is kept.
  EXPECT_EQ(decoded, name.substr(0, 14));
}

TEST(RobotReplyDecodeTest, DropsALeadByteWithoutItsSecondByte) {
  // Fifteen bytes and a terminator, the fifteenth a lone lead byte.
  std::string name = "\xE1\xB7\xD3\xEC\xB8\xD6\xCC\xFA\xD3\xD0\xCF\xDE\xB9\xAB\xCB";
  // The terminator makes the field 16 bytes, ending with the lone lead byte and a zero.
  name.push_back('\0');
  std::string decoded;
  ASSERT_NO_FATAL_FAILURE(DecodeTradeName(name, &decoded));
  EXPECT_EQ(decoded, name.substr(0, 14));
}

// Rows 0 through kMaxRobotReplyRows inclusive make one row more than the limit. They go in group
// 100010043, which the curve decoder reads. The whole group is refused and nothing is appended.
TEST(RobotReplyDecodeTest, RefusesAGroupOfMoreRowsThanAnyRequestAsks) {
  KivNetPack rows;
  for (int32_t r = 0; r <= static_cast<int32_t>(kMaxRobotReplyRows); ++r) rows.SetInt32(r, 300000116, r);
  KivNetPack reply;
  reply.SetPack(rows, 100010043, 0);
  KivNetPack loaded = Arrived(reply);
  std::vector<RobotCurvePoint> points;
  EXPECT_FALSE(DecodeRobotCurve(loaded, points));
  EXPECT_TRUE(points.empty());
}

// ---------------------------------------------------------- cache files

std::string AvoidownBytes(int32_t count, size_t size) {
  // Fills every byte with 0x5A and, when there is room, stores the count little-endian at offset
  // 36. Files under 40 bytes carry no count.
  std::string bytes(size, '\x5A');
  if (size >= 40) kiv::StoreLe32(&bytes[36], static_cast<uint32_t>(count));
  return bytes;
}

// Image sizes follow 96 bytes for N of 0 or 1 and 56 more per extra entry: N = 2 needs 152 and N =
// 3 needs 208. Bytes past that size are ignored; one byte short (207) is refused, as is any file
// under 96 bytes.
TEST(AvoidownFileTest, TakesAnImageOnlyWhenItsCountFitsTheFile) {
  struct Case {
    const char* name;
    int32_t count;
    size_t fileSize;
    bool taken;
    size_t imageSize;
  } cases[] = {
      {"N = 0 reads 96 bytes", 0, 96, true, 96},
      {"N = 1 reads 96 bytes", 1, 120, true, 96},
      {"N = 3", 3, 208, true, 208},
      {"N = 3 with bytes to spare", 3, 300, true, 208},
      {"negative count", -1, 96, false, 0},
      {"huge count", 0x7FFFFFFF, 96, false, 0},
      {"short for its count", 3, 207, false, 0},
      {"shorter than one image", 0, 95, false, 0},
  };
  test::ScratchFolder scratch("avoidown");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = "kept";
    EXPECT_EQ(ParseAvoidownImage(AvoidownBytes(c.count, c.fileSize), image), c.taken);
    // A refused image leaves the output as it was: the four bytes of "kept".
    EXPECT_EQ(image.size(), c.taken ? c.imageSize : 4u);
    const std::string path = scratch.File("Avoidown.data");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string bytes = AvoidownBytes(c.count, c.fileSize);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string read;
    // Reading the same bytes from a file must accept or refuse exactly as the parser does.
    EXPECT_EQ(ReadAvoidownFile(path, read), c.taken);
  }
  std::string none;
  // A file that does not exist is refused.
  EXPECT_FALSE(ReadAvoidownFile(scratch.File("missing.data"), none));
}

TEST(AvoidownFileTest, WritesAnImageThatReadsBack) {
  test::ScratchFolder scratch("avoidown");
  const std::string path = scratch.File("Data/Avoidown.data");
  const std::string image = AvoidownBytes(2, 152);
  ASSERT_TRUE(kiv::test::WriteAvoidownFile(path, image));
  std::string read;
  ASSERT_TRUE(ReadAvoidownFile(path, read));
  EXPECT_EQ(read, image);
  // Count 5 needs 96 + 4 × 56 = 320 bytes, but only 152 are given, so the write is refused.
  EXPECT_FALSE(kiv::test::WriteAvoidownFile(path, AvoidownBytes(5, 152))) << "an image shorter than its count";
  // The file must still hold the first image after the refused write.
  ASSERT_TRUE(ReadAvoidownFile(path, read));
  EXPECT_EQ(read, image) << "the refused write left the file";
}

TEST(RobotCacheFilesTest, BothPackCachesRoundTrip) {
  test::ScratchFolder scratch("robotcache");
  // Points the cache files into the scratch folder; it is reset to the empty folder at the end so
  // later tests do not use it.
  SetDataFolder(scratch.File("Data"));
  kiv::standin::MarketService service(20050104);
  KivNetPack list;
  list.SetInt16(200, FIELD_ROW_COUNT, 0);
  struct Case {
    const char* name;
    ListCacheFile file;
    uint32_t type;
  } cases[] = {{"curve", RobotKlineCache(), DT_ROBOT_CURVE}, {"ranking", RobotIncomeCache(), DT_ROBOT_RANKING}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KivNetPack reply = service.Reply(c.type, list, kAfternoon);
    ASSERT_TRUE(kiv::test::WriteListCache(c.file, reply));
    KivNetPack read;
    ASSERT_EQ(c.file.Read(read), ListCacheResult::kLoaded);
    std::string a, b;
    // The full pack data of the written and read packs must match byte for byte.
    reply.GetAllPackData(a);
    read.GetAllPackData(b);
    EXPECT_EQ(a, b);
  }
  SetDataFolder("");
}

}  // namespace
}  // namespace kiv::robots
