// The analysis panes headless against the stand-in: what each shows by
// pixels and state, the replies it keeps or drops, its timers on the
// virtual clock counted in the stand-in's log, and the crosshair record's
// ownership.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "chart/engine/ChartIds.h"
#include "chart/engine/CrosshairBarSummary.h"
#include "net/FieldIds.h"
#include "panes/analysis/AnalysisIds.h"
#include "panes/analysis/KIVDesk_BigVolume.h"
#include "panes/analysis/KIVDesk_FinaAnly.h"
#include "panes/analysis/KIVDesk_GXD.h"
#include "panes/analysis/KIVDesk_JiePan.h"
#include "panes/analysis/KIVDesk_NetFlow.h"
#include "panes/analysis/KIVDesk_ShortFairy.h"
#include "panes/common/PaneIds.h"
#include "panes/model/AnalysisCaches.h"
#include "panes/model/AnalysisRules.h"
#include "panes/quote/KivDesk_StockInfo_Market.h"
#include "platform/gdi/DrawingLog.h"
#include "platform/sys/ByteOrder.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "tests/panes/QuotePanesTestSupport.h"
#include "tests/support/DiskGate.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::test {
namespace {

constexpr UINT kTitleBitmap = 165;
constexpr UINT kAnalysisBitmaps[3] = {229, 228, 230};
const StockId kSzComponent = MakeStockId(399001, kMarketShenzhen);
const StockId kIndustry = MakeStockId(880001, kMarketFourthBoard);

// 15:00 Beijing of a day of March 2026, as the chart stamps its day bars.
int64_t BarTimeOf(int day) { return standin::BeijingTime(2026, 3, day, 15, 0, 0); }

class AnalysisPaneTest : public QuotePaneTest {
 protected:
  void SetUp() override {
    QuotePaneTest::SetUp();
    markets_.Load(MapTablePath(kMarketFile), kMarketMapping);
    netFlows_.Load(MapTablePath(kNetFlowFile), kNetFlowMapping);
    services_.markets = &markets_;
    services_.netFlows = &netFlows_;
  }
  // The stand-in's reply as the terminal gets it, from a model of its own.
  KivNetPack Expected(uint32_t type, StockId stock) {
    KivNetPack request;
    request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
    std::string bytes;
    model_.Reply(type, request, kQuotePanesNow).GetAllPackData(bytes);
    KivNetPack loaded;
    loaded.LoadFromString(bytes);
    return loaded;
  }
  // The pane's region below its title band or tab strip.
  CRect Body(int width, int height) const { return CRect(1, 26, width - 1, height - 1); }
  // A reply asked for kSh600000 comes after the pane moved to another stock: it
  // is dropped, and the pane shows nothing (shows() false); the same reply
  // asked once the pane is back on kSh600000 is taken. The pane is closed after.
  template <class P, class Shows>
  void ExpectALateReplyDropped(P& pane, uint32_t type, Shows shows) {
    pane.SetStock(kSh600000);
    const PacketHandler askedBefore = pane.ReplyHandler();
    pane.SetStock(MakeStockId(600036, kMarketShanghai));
    KivNetPack late = Expected(type, kSh600000);
    EXPECT_TRUE(askedBefore(late, type, 0));
    EXPECT_FALSE(shows());
    pane.SetStock(kSh600000);
    KivNetPack reply = Expected(type, kSh600000);
    EXPECT_TRUE(pane.ReplyHandler()(reply, type, 0));
    EXPECT_TRUE(shows());
    ClosePane();
  }

  KivMapMarket markets_;
  KivNefFlow netFlows_;
  standin::MarketService model_{standin::kDefaultSeed};
};

TEST_F(AnalysisPaneTest, MarketBlockShowsAMajorIndexWithItsBreadthRows) {
  CKivDesk_StockInfo_Market& block = OpenPane<CKivDesk_StockInfo_Market>("BlockMarketInfo", 300, 320);
  block.ShowWindow(SW_SHOW);
  Pump();
  block.SetStock(kShanghaiIndex);
  MarketRecord expected;
  KivNetPack reply = Expected(DT_STOCK_MARKET_INFO, kShanghaiIndex);
  ASSERT_TRUE(DecodeMarketInfoReply(reply, expected));
  ASSERT_TRUE(PumpUntil(
      [&] {
        Advance(200);
        return block.ShownRecord().stock == kShanghaiIndex;
      },
      60000));
  const MarketRecord shown = block.ShownRecord();
  EXPECT_EQ(shown.rising, expected.rising);
  EXPECT_EQ(shown.falling, expected.falling);
  EXPECT_EQ(shown.last, expected.last);
  // Eight rows: the breadth rows in the lower half show both colours.
  const CRect lower(1, 200, 299, 319);
  EXPECT_GT(CountColour(lower, kRise), 0);
  EXPECT_GT(CountColour(lower, kFall), 0);
  EXPECT_EQ(PanePixel(0, 100), kFrame);
}

TEST_F(AnalysisPaneTest, MarketBlockPollsEverySecondWhileShownFromAWorker) {
  CKivDesk_StockInfo_Market& block = OpenPane<CKivDesk_StockInfo_Market>("BlockMarketInfo", 300, 320);
  block.ShowWindow(SW_SHOW);
  Pump();
  block.SetStock(kShanghaiIndex);
  Probe();
  EXPECT_EQ(Logged(DT_STOCK_MARKET_INFO), 1u) << "SetStock asks at once";
  // Each second's request once the one before is answered (an identical
  // request still waiting is refused by the link).
  for (size_t i = 2; i <= 4; ++i) {
    ASSERT_TRUE(PumpUntil([&] { return service_.Manager().SentCount() == 0; }, 60000));
    Advance(1000);
    ASSERT_TRUE(PumpUntil([&] { return Logged(DT_STOCK_MARKET_INFO) >= i; }, 60000)) << i;
  }
  EXPECT_EQ(block.WorkersStarted(), 3);
  // Hidden: SetStock stops asking and keeps the index.
  block.ShowWindow(SW_HIDE);
  Pump();
  block.SetStock(kSzComponent);
  const size_t before = Logged(DT_STOCK_MARKET_INFO);
  for (int i = 0; i < 3; ++i) Advance(1000);
  Probe();
  EXPECT_EQ(Logged(DT_STOCK_MARKET_INFO), before);
  EXPECT_EQ(block.CurrentStock(), kShanghaiIndex);
}

TEST_F(AnalysisPaneTest, MarketBlockOfABoardShowsFourRowsAndTheListCaption) {
  CKivDesk_StockInfo_Market& block = OpenPane<CKivDesk_StockInfo_Market>("BlockMarketInfo", 300, 200);
  block.ShowWindow(SW_SHOW);
  Pump();
  block.SetStock(kIndustry);
  ASSERT_TRUE(PumpUntil(
      [&] {
        Advance(200);
        return block.ShownRecord().stock == kIndustry;
      },
      60000));
  // The separator under row 4 runs across the whole pane in the frame colour.
  int separators = 0;
  for (int y = 60; y < 199; ++y) separators += CountColour(CRect(20, y, 280, y + 1), kFrame) == 260;
  EXPECT_GE(separators, 1);
  // A board is made from its members as an index is: its record counts
  // their breadth too.
  EXPECT_GT(block.ShownRecord().rising + block.ShownRecord().falling, 0);
}

TEST_F(AnalysisPaneTest, ContributionListsShowBothSidesAndSaveTheirCaches) {
  CKIVDesk_GXD& pane = OpenPane<CKIVDesk_GXD>("BlockGXD", 500, 300, kTitleBitmap);
  pane.SetStock(kShanghaiIndex);
  ASSERT_TRUE(PumpUntil([&] { return !pane.RisingList().empty() && !pane.FallingList().empty(); }, 60000));
  Repaint();
  for (const ContributionRow& row : RisingRows(pane.RisingList(), 100)) EXPECT_GT(row.thousandths, 0);
  for (const ContributionRow& row : FallingRows(pane.FallingList(), 100)) EXPECT_LT(row.thousandths, 0);
  EXPECT_GT(CountColour(CRect(1, 30, 249, 299), kRise), 0);
  EXPECT_EQ(CountColour(CRect(1, 30, 249, 299), kFall), 0);
  EXPECT_GT(CountColour(CRect(251, 30, 499, 299), kFall), 0);
  ASSERT_TRUE(WaitForFileWrites());  // the file writer's, off the reply handler
  EXPECT_TRUE(std::filesystem::exists(ContributionCachePath(1, true)));
  EXPECT_TRUE(std::filesystem::exists(ContributionCachePath(1, false)));

  // Another pane for the same index shows the saved lists before any reply.
  server_.SetSilent(true);
  ClosePane();
  CKIVDesk_GXD& again = OpenPane<CKIVDesk_GXD>("BlockGXD", 500, 300, kTitleBitmap);
  again.SetStock(kShanghaiIndex);
  EXPECT_FALSE(again.RisingList().empty());
  EXPECT_FALSE(again.FallingList().empty());
}

TEST_F(AnalysisPaneTest, LateContributionReplyForThePreviousIndexChangesNothing) {
  CKIVDesk_GXD& pane = OpenPane<CKIVDesk_GXD>("BlockGXD", 500, 300, kTitleBitmap);
  server_.SetSilent(true);
  pane.SetStock(kShanghaiIndex);
  const PacketHandler askedBefore = pane.ReplyHandler();
  pane.SetStock(kSzComponent);
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(kShanghaiIndex), FIELD_STOCK_ID, 0);
  std::string bytes;
  model_.Reply(DT_GXD, request, kQuotePanesNow).GetAllPackData(bytes);
  KivNetPack late;
  ASSERT_TRUE(late.LoadFromString(bytes));
  EXPECT_TRUE(askedBefore(late, DT_GXD, 0));
  EXPECT_TRUE(pane.RisingList().empty());
  ASSERT_TRUE(WaitForFileWrites());
  EXPECT_FALSE(std::filesystem::exists(ContributionCachePath(1, true)));
  // The same reply for the shown index is taken.
  EXPECT_TRUE(pane.ReplyHandler()(late, DT_GXD, 0));
  EXPECT_FALSE(pane.RisingList().empty());
}

TEST_F(AnalysisPaneTest, LateRepliesForTheStockLeftChangeNothing) {
  server_.SetSilent(true);
  {
    SCOPED_TRACE("commentary");
    auto& pane = OpenPane<CKIVDesk_JiePan>("BlockJiePan", 300, 200, kTitleBitmap);
    ExpectALateReplyDropped(pane, DT_JIEPAN, [&] { return pane.HasCommentary(); });
  }
  {
    SCOPED_TRACE("short signals");
    auto& pane = OpenPane<CKIVDesk_ShortFairy>("BlockShort", 300, 400, kTitleBitmap);
    ExpectALateReplyDropped(pane, DT_SHORT_FAIRY, [&] { return pane.KeptAlerts().count > 0; });
  }
  {
    SCOPED_TRACE("money flow");
    auto& pane = OpenPane<CKIVDesk_NetFlow>("BlockNetFlow", 400, 260, kAnalysisBitmaps[0], kAnalysisBitmaps[1],
                                            kAnalysisBitmaps[2]);
    ExpectALateReplyDropped(pane, DT_NET_FLOW, [&] { return pane.HasReply(); });
  }
  {
    SCOPED_TRACE("finance");
    auto& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", 480, 280, kAnalysisBitmaps[0], kAnalysisBitmaps[1],
                                             kAnalysisBitmaps[2]);
    ExpectALateReplyDropped(pane, DT_FINANCE, [&] { return !pane.KeptView().quarters.empty(); });
  }
}

// A falling list longer than the pane keeps: the column shows the reply's
// last rows, where the falling walk starts.
TEST_F(AnalysisPaneTest, ALongFallingListShowsItsLastRows) {
  CKIVDesk_GXD& pane = OpenPane<CKIVDesk_GXD>("BlockGXD", 500, 300, kTitleBitmap);
  server_.SetSilent(true);
  pane.SetStock(kShanghaiIndex);
  const int32_t rows = static_cast<int32_t>(kMaxContributionRows) + 50;
  KivNetPack list;
  for (int32_t r = 0; r < rows; ++r) {
    char name[16] = {};
    std::snprintf(name, sizeof name, "F%d", r);
    list.SetText(name, 16, FIELD_STOCK_NAME, r);
    list.SetInt32(-(r + 1) * 1000, 300000123, r);
  }
  KivNetPack group;
  group.SetInt16(-1, 200000013, 0);
  group.SetPack(list, kGroupContributionRows, 0);
  KivNetPack reply;
  reply.SetPack(group, kGroupContribution, 0);
  ASSERT_TRUE(pane.ReplyHandler()(reply, DT_GXD, 0));
  const std::vector<gdi::LoggedText> texts = RepaintedTexts();
  std::vector<std::string> names;
  for (const gdi::LoggedText& t : texts) {
    if (t.text.rfind("F", 0) == 0) names.push_back(t.text);
  }
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "F" + std::to_string(rows - 1));
  EXPECT_EQ(names[1], "F" + std::to_string(rows - 2));
}

TEST_F(AnalysisPaneTest, MoneyFlowShowsTodaysFiguresWithTheGaugeAndTrendBars) {
  CKIVDesk_NetFlow& pane = OpenPane<CKIVDesk_NetFlow>("BlockNetFlow", 400, 260, kAnalysisBitmaps[0],
                                                      kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  ASSERT_NE(pane.TabStrip(), nullptr);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.HasReply(); }, 60000));
  KivNetPack reply = Expected(DT_NET_FLOW, kSh600000), group;
  NetFlowRecord expected;
  ASSERT_TRUE(DecodeNetFlowReply(reply, group, expected));
  // Copied out of the packed record: gtest binds a reference to what it
  // compares, and a packed member's may be misaligned.
  const int64_t inflow1 = expected.inflow1, outflow20 = expected.outflow20;
  EXPECT_EQ(pane.ShownFigures().inflow[0], inflow1);
  EXPECT_EQ(pane.ShownFigures().outflow[3], outflow20);
  NetFlowRecord stored{};
  stored.key = kSh600000;
  EXPECT_EQ(netFlows_.Get(stored), 1);
  ASSERT_TRUE(WaitForFileWrites());  // the file writer's, off the reply handler
  EXPECT_TRUE(std::filesystem::exists(NetFlowCachePath(kSh600000)));
  Repaint();
  const CRect body = Body(400, 260);
  EXPECT_GT(CountColour(body, 0x4447AA), 50) << "the inflow text and slice";
  EXPECT_GT(CountColour(body, 0xA77346), 50) << "the gauge's rest";
  pane.TabStrip()->SetCurSel(1);
  Repaint();
  EXPECT_GT(
      CountColour(body, TrendGradientColour(true, 100, 100)) + CountColour(body, TrendGradientColour(false, 100, 100)),
      0);
}

// An index's or a board's 成交额 in 主力分析 is its quote block's amount,
// not a turnover made from the rounded inflow ratio (105.2亿 where the quote
// showed 104.5亿).
TEST_F(AnalysisPaneTest, MoneyFlowOfAnIndexOrBoardShowsItsQuoteBlocksTurnover) {
  CKIVDesk_NetFlow& pane = OpenPane<CKIVDesk_NetFlow>("BlockNetFlow", 400, 260, kAnalysisBitmaps[0],
                                                      kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  for (const StockId stock : {kShanghaiIndex, kIndustry}) {
    SCOPED_TRACE(StockCode(stock));
    // What the quote block stored from its own reply.
    MarketRecord quote{};
    KivNetPack marketReply = Expected(DT_STOCK_MARKET_INFO, stock);
    ASSERT_TRUE(DecodeMarketInfoReply(marketReply, quote));
    ASSERT_GT(int64_t{quote.amount}, 0);
    quote.key = stock;
    ASSERT_EQ(markets_.Put(quote), 1);
    KivNetPack flowReply = Expected(DT_NET_FLOW, stock), flowGroup;
    NetFlowRecord flow;
    ASSERT_TRUE(DecodeNetFlowReply(flowReply, flowGroup, flow));
    pane.SetStock(stock);
    ASSERT_TRUE(PumpUntil([&] { return pane.HasReply() && pane.ShownFigures().inflow[0] == flow.inflow1; }, 60000));
    const NetFlowFigures f = pane.ShownFigures();
    const double fromRatio = (double(f.inflow[0]) - f.outflow[0]) / (f.ratio[0] / 10000.0);
    std::printf("quote %s, from the ratio %s\n", TurnoverText(double(quote.amount)).c_str(),
                TurnoverText(fromRatio).c_str());
    bool shown = false, made = false;
    for (const gdi::LoggedText& t : RepaintedTexts()) {
      shown = shown || t.text == TurnoverText(double(quote.amount));
      made = made || (t.text == TurnoverText(fromRatio) && t.text != TurnoverText(double(quote.amount)));
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(made);

    // The chart's crosshair on today's bar: a board shows the bar's figures,
    // but today's turnover is still the quote's, not one made from the bar's
    // truncated ratio.
    auto summary = std::make_unique<CrosshairBarSummary>();
    const double p = 3.0e9, q = 2.9e9;
    StoreLe32(summary->bytes + CrosshairBarSummary::kStockOffset, stock);
    StoreLe64(summary->bytes + CrosshairBarSummary::kBarOffset, static_cast<uint64_t>(p));
    StoreLe64(summary->bytes + CrosshairBarSummary::kBarOffset + 8, static_cast<uint64_t>(q));
    StoreLe32(summary->bytes + CrosshairBarSummary::kBarOffset + 16,
              static_cast<uint32_t>(CrosshairQuotient(p, q, double(quote.amount) * 1.013)));
    ASSERT_TRUE(PostOwned(pane.GetSafeHwnd(), WM_KIV_CROSSHAIR_INFO, std::move(summary), BarTimeOf(19)));
    Pump();
    EXPECT_EQ(pane.DisplayMode(), stock == kIndustry ? 1 : 0);
    shown = false;
    for (const gdi::LoggedText& t : RepaintedTexts()) shown = shown || t.text == TurnoverText(double(quote.amount));
    EXPECT_TRUE(shown) << "today's bar under the crosshair";
  }
}

TEST_F(AnalysisPaneTest, CrosshairRecordSwitchesTheFiguresAndStopsPolling) {
  CKIVDesk_NetFlow& pane = OpenPane<CKIVDesk_NetFlow>("BlockNetFlow", 400, 260, kAnalysisBitmaps[0],
                                                      kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.HasReply(); }, 60000));
  auto record = [](int64_t inflow) {
    auto summary = std::make_unique<CrosshairBarSummary>();
    StoreLe32(summary->bytes + CrosshairBarSummary::kStockOffset, kSh600000);
    StoreLe64(summary->bytes + CrosshairBarSummary::kBarOffset, static_cast<uint64_t>(inflow));
    return summary;
  };
  struct Case {
    const char* name;
    int day;
    int mode;
  };
  for (const Case& c :
       {Case{"an earlier bar shows its own figures", 16, 1}, Case{"today's bar shows today's", 19, 0}}) {
    ASSERT_TRUE(PostOwned(pane.GetSafeHwnd(), WM_KIV_CROSSHAIR_INFO, record(777), BarTimeOf(c.day)));
    Pump();
    EXPECT_EQ(pane.DisplayMode(), c.mode) << c.name;
    EXPECT_TRUE(pane.HasCrosshairRecord());
    EXPECT_EQ(pane.ShownFigures().inflow[0] == 777, c.mode == 1) << c.name;
  }
  // Polling stopped with the first record, until the next SetStock.
  Probe();
  const size_t before = Logged(DT_NET_FLOW);
  for (int i = 0; i < 3; ++i) Advance(kPaneRequestMs);
  Probe();
  EXPECT_EQ(Logged(DT_NET_FLOW), before);
  pane.SetStock(kSh600000);
  EXPECT_FALSE(pane.HasCrosshairRecord());
  Probe();  // answered, so the timer's identical request is not refused as a duplicate
  Advance(kPaneRequestMs);
  Probe();
  EXPECT_EQ(Logged(DT_NET_FLOW), before + 2);
}

TEST_F(AnalysisPaneTest, CrosshairOnABoardAlwaysShowsTheBar) {
  CKIVDesk_NetFlow& pane = OpenPane<CKIVDesk_NetFlow>("BlockNetFlow", 400, 260, kAnalysisBitmaps[0],
                                                      kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  pane.SetStock(kIndustry);
  ASSERT_TRUE(
      PostOwned(pane.GetSafeHwnd(), WM_KIV_CROSSHAIR_INFO, std::make_unique<CrosshairBarSummary>(), BarTimeOf(19)));
  Pump();
  EXPECT_EQ(pane.DisplayMode(), 1);
}

TEST_F(AnalysisPaneTest, FinanceBarsFollowTheCrosshairsQuarter) {
  CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", 480, 280, kAnalysisBitmaps[0],
                                                        kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  ASSERT_NE(pane.TabStrip(), nullptr);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.KeptView().quarters.size() > 4; }, 60000));
  Repaint();
  const FinanceView view = pane.KeptView();
  const int n = static_cast<int>(view.quarters.size());
  EXPECT_EQ(pane.SelectedQuarter(), n - 1);
  const CRect body = Body(480, 280);
  for (const FinanceScoreStyle& style : kFinanceScoreStyles) {
    EXPECT_GT(CountColour(body, style.colour), 0) << style.caption;
  }
  EXPECT_GT(CountColour(body, kSectorBarBottom), 0);

  // A bar a year back selects that year's quarter; a time before the first
  // quarter selects row 0; another stock's crosshair is ignored.
  const int32_t yearBack = view.quarters[static_cast<size_t>(n - 5)].date;
  const int64_t yearBackTime = standin::BeijingTime(yearBack / 10000, yearBack / 100 % 100, yearBack % 100, 15, 0, 0);
  pane.SendMessage(WM_KIV_CROSSHAIR_INFO, kSh600000, static_cast<LPARAM>(yearBackTime));
  Repaint();
  EXPECT_EQ(pane.SelectedQuarter(), n - 5);
  pane.SendMessage(WM_KIV_CROSSHAIR_INFO, kShanghaiIndex, static_cast<LPARAM>(BarTimeOf(19)));
  Repaint();
  EXPECT_EQ(pane.SelectedQuarter(), n - 5);
  const int32_t first = view.quarters[0].date;
  const int64_t yearBefore = standin::BeijingTime(first / 10000 - 1, first / 100 % 100, first % 100, 15, 0, 0);
  pane.SendMessage(WM_KIV_CROSSHAIR_INFO, kSh600000, static_cast<LPARAM>(yearBefore));
  Repaint();
  EXPECT_EQ(pane.SelectedQuarter(), 0);
}

// A reply with more quarters than the pane keeps: the latest quarter (the
// reply's last row) is the one the analysis tab shows.
TEST_F(AnalysisPaneTest, ALongFinanceReplyShowsItsLatestQuarter) {
  CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", 480, 280, kAnalysisBitmaps[0],
                                                        kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  server_.SetSilent(true);
  pane.SetStock(kSh600000);
  const int32_t rows = static_cast<int32_t>(kMaxFinanceQuarters) + 10;
  KivNetPack quarters;
  for (int32_t r = 0; r < rows; ++r) {
    // Quarter ends, one a quarter, up to 2025-12-31.
    const int32_t back = rows - 1 - r;
    const int32_t year = 2025 - back / 4, quarter = 3 - back % 4;
    static const int32_t kEnds[4] = {331, 630, 930, 1231};
    quarters.SetInt32(year * 10000 + kEnds[quarter], 300000025, r);
    quarters.SetInt32(12000, 300000004, r);
    for (int k = 0; k < 4; ++k) {
      quarters.SetInt32(500000, 300000131 + k, r);
      quarters.SetInt32(400000, 300000045 + k, r);
    }
  }
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kSh600000), FIELD_STOCK_ID, 0);
  group.SetPack(quarters, kGroupFinanceQuarters, 0);
  KivNetPack reply;
  reply.SetPack(group, kGroupFinance, 0);
  ASSERT_TRUE(pane.ReplyHandler()(reply, DT_FINANCE, 0));
  const std::vector<gdi::LoggedText> texts = RepaintedTexts();
  bool latest = false;
  for (const gdi::LoggedText& t : texts) latest = latest || t.text == "2025-12-31";
  EXPECT_TRUE(latest);
  EXPECT_EQ(pane.KeptView().quarters.back().date, 20251231);
}

TEST_F(AnalysisPaneTest, FinanceTrendLegendPicksTheScoreLine) {
  CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", 480, 280, kAnalysisBitmaps[0],
                                                        kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.KeptView().quarters.size() > 4; }, 60000));
  pane.TabStrip()->SetCurSel(1);
  Repaint();
  ASSERT_GE(pane.LegendRect(0).left, 1) << "the trend paint lays the legend out";
  const CRect plot(6, 30, static_cast<int>(pane.LegendRect(0).left) - 10, 250);
  EXPECT_GT(CountColour(plot, kFinanceScoreStyles[0].colour), 0);
  EXPECT_EQ(CountColour(plot, kFinanceScoreStyles[3].colour), 0);
  const RECT& value = pane.LegendRect(4);
  pane.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM((value.left + value.right) / 2, (value.top + value.bottom) / 2));
  Repaint();
  EXPECT_EQ(pane.TrendMetric(), 3);
  EXPECT_GT(CountColour(plot, kFinanceScoreStyles[3].colour), 0);
  EXPECT_GT(CountColour(plot, kRise), 0) << "the price line";
}

// A finance reply for kSh600000 of the given quarters (oldest first), each
// quarter's four scores and sector averages, x 10000, and its price x 1000.
struct TestQuarter {
  int32_t date;
  int32_t priceX1000;
  int32_t scores[4];
  int32_t sector[4];
};
KivNetPack FinanceReply(const std::vector<TestQuarter>& rows) {
  KivNetPack quarters;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    quarters.SetInt32(rows[i].date, 300000025, r);
    quarters.SetInt32(rows[i].priceX1000, 300000004, r);
    for (int k = 0; k < 4; ++k) {
      quarters.SetInt32(rows[i].scores[k], 300000131 + k, r);
      quarters.SetInt32(rows[i].sector[k], 300000045 + k, r);
    }
  }
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kSh600000), FIELD_STOCK_ID, 0);
  group.SetPack(quarters, kGroupFinanceQuarters, 0);
  KivNetPack reply;
  reply.SetPack(group, kGroupFinance, 0);
  return reply;
}

// Scores close to their sector's (54.37 beside 50.03), full ones, and one
// far below: at every width from the stock view's to the narrowest side
// dialog, no two labels meet, each stays inside the frame and is drawn
// where it is said to be, in its colour; a wide pane keeps the pane font.
TEST_F(AnalysisPaneTest, FinanceScoreLabelsNeverRunIntoEachOther) {
  const TestQuarter quarter{20251231, 12000, {543700, 500300, 1000000, 123400}, {500300, 543700, 999900, 1000000}};
  for (const int width : {480, 300, 262, 220, 170}) {
    SCOPED_TRACE("width " + std::to_string(width));
    CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", width, 280, kAnalysisBitmaps[0],
                                                          kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
    server_.SetSilent(true);
    pane.SetStock(kSh600000);
    KivNetPack reply = FinanceReply({quarter});
    ASSERT_TRUE(pane.ReplyHandler()(reply, DT_FINANCE, 0));
    Repaint();
    std::vector<CRect> labels;
    for (int slot = 0; slot < 8; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      const CRect r(pane.ScoreLabelRect(slot));
      ASSERT_FALSE(r.IsRectEmpty());
      EXPECT_GE(r.left, 1);
      EXPECT_LE(r.right, width - 1);
      const COLORREF colour = slot % 2 == 0 ? kFinanceScoreStyles[slot / 2].colour : kSectorText;
      EXPECT_GT(CountColour(r, colour), 0) << "the label is drawn where it is said to be";
      if (width >= 480) {
        EXPECT_FALSE(pane.ScoreLabelSmaller(slot)) << "room enough in the pane font";
      }
      for (const CRect& other : labels) {
        CRect both;
        EXPECT_FALSE(both.IntersectRect(r, other)) << "meets a label at " << other.left << "," << other.top;
      }
      labels.push_back(r);
    }
    ClosePane();
  }
}

// The trend's price line: none before the first quarter with a price, and
// none across a quarter without one; through the priced runs.
TEST_F(AnalysisPaneTest, FinanceTrendPriceLineSkipsQuartersWithoutAPrice) {
  constexpr int kWidth = 480;
  CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", kWidth, 280, kAnalysisBitmaps[0],
                                                        kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  server_.SetSilent(true);
  pane.SetStock(kSh600000);
  const int32_t prices[] = {0, 0, 0, 0, 9000, 12000, 10000, 0, 15000, 11000, 16000, 14000};
  const int n = static_cast<int>(std::size(prices));
  std::vector<TestQuarter> rows;
  for (int i = 0; i < n; ++i) {
    static const int32_t kEnds[4] = {331, 630, 930, 1231};
    rows.push_back({(2023 + i / 4) * 10000 + kEnds[i % 4], prices[i], {500000, 500000, 500000, 500000}, {}});
  }
  KivNetPack reply = FinanceReply(rows);
  ASSERT_TRUE(pane.ReplyHandler()(reply, DT_FINANCE, 0));
  pane.TabStrip()->SetCurSel(1);
  Repaint();
  // Where the pane puts quarter i: the box from 0 to 2.5 captions short of
  // the right edge, five pixels in at each end.
  CFont font;
  font.CreateFontIndirect(&UiTheme().lfSmall);
  CClientDC dc(&pane);
  gdi::ScopedSelect select(dc, &font);
  const int xr = static_cast<int>(kWidth - 2.5 * dc.GetTextExtent("股价").cx);
  const double step = double(xr - 10) / (n - 1);
  auto x = [&](int i) { return static_cast<int>(i * step) + 5; };
  auto lineIn = [&](int from, int to) { return CountColour(CRect(from, 30, to, 132), kRise); };
  EXPECT_EQ(lineIn(1, x(4)), 0) << "before the first price";
  EXPECT_GT(lineIn(x(4), x(6) + 1), 0);
  EXPECT_EQ(lineIn(x(6) + 1, x(8)), 0) << "across the quarter without a price";
  EXPECT_GT(lineIn(x(8), x(11) + 1), 0);
}

// The stand-in's quarters before a share's first trade carry no price: the
// pane's price line starts at the first that does.
TEST_F(AnalysisPaneTest, FinanceTrendOfTheStandinStartsAtTheSharesFirstPrice) {
  constexpr int kWidth = 480;
  CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", kWidth, 280, kAnalysisBitmaps[0],
                                                        kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.KeptView().quarters.size() > 4; }, 60000));
  const std::vector<FinanceQuarter> quarters = pane.KeptView().quarters;
  const int n = static_cast<int>(quarters.size());
  int first = 0;
  while (first < n && quarters[static_cast<size_t>(first)].priceX1000 == 0) ++first;
  ASSERT_GT(first, 0) << "quarters before the first trade";
  ASSERT_LT(first, n - 1);
  pane.TabStrip()->SetCurSel(1);
  Repaint();
  CFont font;
  font.CreateFontIndirect(&UiTheme().lfSmall);
  CClientDC dc(&pane);
  gdi::ScopedSelect select(dc, &font);
  const int xr = static_cast<int>(kWidth - 2.5 * dc.GetTextExtent("股价").cx);
  const int x = static_cast<int>(first * (double(xr - 10) / (n - 1))) + 5;
  EXPECT_EQ(CountColour(CRect(1, 30, x, 132), kRise), 0);
  EXPECT_GT(CountColour(CRect(x, 30, xr, 132), kRise), 0);
}

TEST_F(AnalysisPaneTest, CommentaryShowsTheConvertedText) {
  CKIVDesk_JiePan& pane = OpenPane<CKIVDesk_JiePan>("BlockJiePan", 300, 200, kTitleBitmap);
  Repaint();
  const int before = CountColour(Body(300, 200), kText);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.HasCommentary(); }, 60000));
  Repaint();
  const std::string text = pane.CommentaryText();
  EXPECT_GT(text.size(), 20u);
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_GT(CountColour(Body(300, 200), kText), before * 3) << "wrapped lines of text, not the one placeholder";
}

TEST_F(AnalysisPaneTest, ShortSignalsShowTodaysAlertsAndAskOnlyWhileShown) {
  CKIVDesk_ShortFairy& pane = OpenPane<CKIVDesk_ShortFairy>("BlockShort", 300, 400, kTitleBitmap);
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.KeptAlerts().count > 0; }, 60000));
  Repaint();
  int coloured = 0;
  for (int kind = 0; kind < 18; ++kind) coloured += CountColour(Body(300, 400), ShortSignalKindOf(kind).colour);
  EXPECT_GT(coloured, 0);
  // Hidden: the timer asks nothing; shown again, the next expiry asks.
  pane.ShowWindow(SW_HIDE);
  Pump();
  Probe();
  const size_t before = Logged(DT_SHORT_FAIRY);
  for (int i = 0; i < 3; ++i) Advance(kPaneRequestMs);
  Probe();
  EXPECT_EQ(Logged(DT_SHORT_FAIRY), before);
  pane.ShowWindow(SW_SHOW);
  Pump();
  Advance(kPaneRequestMs);
  ASSERT_TRUE(PumpUntil([&] { return Logged(DT_SHORT_FAIRY) > before; }, 60000));
}

TEST_F(AnalysisPaneTest, AStockChangeClearsTheShortSignalsOfTheStockLeft) {
  CKIVDesk_ShortFairy& pane = OpenPane<CKIVDesk_ShortFairy>("BlockShort", 300, 400, kTitleBitmap);
  ExpectAStockChangeClearsThePane(pane, [&] { return pane.KeptAlerts().count > 0; });
  Repaint();
  // The placeholder's text alone, no signal's colour.
  for (int kind = 0; kind < 18; ++kind) EXPECT_EQ(CountColour(Body(300, 400), ShortSignalKindOf(kind).colour), 0);
}

TEST_F(AnalysisPaneTest, AStockChangeClearsTheCommentaryOfTheStockLeft) {
  CKIVDesk_JiePan& pane = OpenPane<CKIVDesk_JiePan>("BlockJiePan", 300, 200, kTitleBitmap);
  ExpectAStockChangeClearsThePane(pane, [&] { return pane.HasCommentary() && !pane.CommentaryText().empty(); });
  EXPECT_TRUE(pane.CommentaryText().empty());
}

TEST_F(AnalysisPaneTest, AStockChangeClearsTheFinanceOfTheStockLeft) {
  CKIVDesk_FinaAnly& pane = OpenPane<CKIVDesk_FinaAnly>("BlockFinaAnly", 480, 280, kAnalysisBitmaps[0],
                                                        kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  ExpectAStockChangeClearsThePane(pane, [&] { return !pane.KeptView().quarters.empty(); });
}

TEST_F(AnalysisPaneTest, AStockChangeClearsTheMoneyFlowOfTheStockLeft) {
  CKIVDesk_NetFlow& pane = OpenPane<CKIVDesk_NetFlow>("BlockNetFlow", 400, 260, kAnalysisBitmaps[0],
                                                      kAnalysisBitmaps[1], kAnalysisBitmaps[2]);
  ExpectAStockChangeClearsThePane(pane, [&] { return pane.HasReply(); });
  EXPECT_EQ(pane.ShownFigures().inflow[0], 0);
  EXPECT_EQ(pane.ShownFigures().outflow[3], 0);
  // Neither tab draws the figures or the gauge of the stock left.
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    pane.TabStrip()->SetCurSel(tab);
    const std::vector<gdi::LoggedText> texts = RepaintedTexts();
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const gdi::LoggedText& t) { return t.text == kNoDataText; }));
    EXPECT_EQ(CountColour(Body(400, 260), 0xA77346), 0) << "no gauge";
  }
}

TEST_F(AnalysisPaneTest, BigVolumeKeepsTheLatestReplyAndRunsOneWorkerAtATime) {
  TestWnd* host = OpenHost(100, 100);
  auto pane = std::make_unique<CKIVDesk_BigVolume>(&service_, host->GetSafeHwnd());
  pane->SetStock(&kSh600000);
  EXPECT_EQ(pane->WorkersStarted(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !pane->KeptReply().empty(); }, 60000));
  EXPECT_EQ(Logged(DT_BIG_VOLUME), 1u);
  ASSERT_TRUE(PumpUntil([&] { return !pane->WorkerRunning(); }, 60000));
  const StockId none = 0;
  pane->SetStock(&none);  // ignored
  EXPECT_EQ(pane->WorkersStarted(), 1);
  server_.SetBatchSize(2);  // the next reply waits, so that it cannot be kept already
  pane->SetStock(&kShanghaiIndex);
  EXPECT_TRUE(pane->KeptReply().empty()) << "a stock change clears the kept reply";
  ASSERT_TRUE(server_.WaitForRequests(2));
  server_.SetBatchSize(0);  // held or not yet, the reply goes out
  ASSERT_TRUE(PumpUntil([&] { return !pane->KeptReply().empty(); }, 60000));
  pane.reset();  // revokes its lifeline: a late reply runs nothing
}

}  // namespace
}  // namespace kiv::test
