// The stock view with the analysis panes from the room's maker, against the
// stand-in: each in its place under its name and id, an index showing its
// quote block and contribution lists, and the chart's crosshair record
// reaching the money-flow pane through the view (today's bar, an earlier
// bar, a board), adopted once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/engine/ChartIds.h"
#include "chart/engine/CrosshairBarSummary.h"
#include "chart/view/StockViewIds.h"
#include "panes/analysis/KIVDesk_FinaAnly.h"
#include "panes/analysis/KIVDesk_GXD.h"
#include "panes/analysis/KIVDesk_NetFlow.h"
#include "panes/quote/KivDesk_StockInfo_Market.h"
#include "platform/sys/ByteOrder.h"
#include "shell/look/ShellIds.h"
#include "tests/panes/maker/StockViewPanesTestSupport.h"

namespace kiv::test {
namespace {

class StockViewAnalysisPanesTest : public StockViewPanesTest {
 protected:
  // The market and net-flow tables are loaded into services_ here, before a test calls OpenView,
  // because OpenView builds the maker from services_ as they are then. analysisPanes_ makes that
  // maker pass the view's bitmaps.
  void SetUp() override {
    StockViewPanesTest::SetUp();
    markets_.Load(MapTablePath(kMarketFile), kMarketMapping);
    netFlows_.Load(MapTablePath(kNetFlowFile), kNetFlowMapping);
    services_.markets = &markets_;
    services_.netFlows = &netFlows_;
    analysisPanes_ = true;
  }
  // The tab's selection is set and the selection message it would post is posted by hand; the pump
  // lets the view switch to day bars before a stock is opened.
  void SelectDay() {
    view_->PeriodTab()->SetCurSel(kViewTabDay);
    view_->PostMessage(WM_KIV_SELECT, kIdcViewPeriodTab, kViewTabDay);
    Pump();
  }

  KivMapMarket markets_;
  KivNefFlow netFlows_;
};

TEST_F(StockViewAnalysisPanesTest, EachAnalysisPaneIsInItsPlace) {
  CKivDesk_Wnd_KLine& view = OpenView();
  // The five analysis panes must carry these window names and the control ids 507 and 511 to 514.
  ASSERT_NO_FATAL_FAILURE(ExpectPanesInPlace(view, {{StockViewPaneKind::kIndexQuote, "BlockMarketInfo", 511},
                                                    {StockViewPaneKind::kShortAlerts, "BlockShort", 507},
                                                    {StockViewPaneKind::kCommentary, "BlockJiePan", 512},
                                                    {StockViewPaneKind::kMoneyFlow, "BlockNetFlow", 513},
                                                    {StockViewPaneKind::kFinance, "BlockFinaAnly", 514}}));
}

TEST_F(StockViewAnalysisPanesTest, AnIndexShowsItsQuoteBlockAndContributionLists) {
  CKivDesk_Wnd_KLine& view = OpenView();
  Open(kShanghaiIndex);
  // dynamic_cast yields null when the pane at that kind is of another class, which the asserts
  // below catch.
  auto* block = dynamic_cast<CKivDesk_StockInfo_Market*>(view.Pane(StockViewPaneKind::kIndexQuote));
  auto* gxd = dynamic_cast<CKIVDesk_GXD*>(view.Pane(StockViewPaneKind::kIndexContribution));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(gxd, nullptr) << "the index layout makes the contribution pane";
  EXPECT_TRUE(block->IsShownFlag());
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Advance(200) is called on every poll, until the block shows the index and both
        // contribution lists hold entries.
        Advance(200);
        return block->ShownRecord().stock == kShanghaiIndex && !gxd->RisingList().empty() &&
               !gxd->FallingList().empty();
      },
      60000));
  // The quote block's rising and falling counts must together exceed 100.
  EXPECT_GT(block->ShownRecord().rising + block->ShownRecord().falling, 100);
}

struct RelayCase {
  const char* name;
  StockId stock;
  int day;   // of March 2026; the clock is the 19th
  // For example, a share's bar on the 19th gives 0, while a bar on the 16th, or a board on the
  // 19th, gives 1.
  int mode;  // the money-flow pane's: 0 today's figures, 1 the bar's
};

class StockViewCrosshairRelayTest : public StockViewAnalysisPanesTest,
                                    public ::testing::WithParamInterface<RelayCase> {};

TEST_P(StockViewCrosshairRelayTest, ReachesTheMoneyFlowPaneOnce) {
  const RelayCase& c = GetParam();
  CKivDesk_Wnd_KLine& view = OpenView();
  SelectDay();
  Open(c.stock);
  auto* flow = dynamic_cast<CKIVDesk_NetFlow*>(view.Pane(StockViewPaneKind::kMoneyFlow));
  auto* finance = dynamic_cast<CKIVDesk_FinaAnly*>(view.Pane(StockViewPaneKind::kFinance));
  ASSERT_TRUE(flow && finance);
  flow->ShowWindow(SW_SHOW);
  finance->ShowWindow(SW_SHOW);
  Pump();
  // The finance pane follows a crosshair of the stock its figures are of.
  ASSERT_TRUE(PumpUntil([&] { return finance->KeptView().stock == c.stock; }, 60000));
  auto summary = std::make_unique<CrosshairBarSummary>();
  // Only the stock field is written, little-endian at kStockOffset. The post's time sets the bar's
  // day, at 15:00 Beijing time.
  StoreLe32(summary->bytes + CrosshairBarSummary::kStockOffset, c.stock);
  const LPARAM time = static_cast<LPARAM>(standin::BeijingTime(2026, 3, c.day, 15, 0, 0));
  // The summary's ownership passes to the posted message along with the time.
  ASSERT_TRUE(PostOwned(view.m_hWnd, WM_KIV_CHART_MOUSE, std::move(summary), time));
  Pump();
  EXPECT_TRUE(flow->HasCrosshairRecord());
  EXPECT_EQ(flow->DisplayMode(), c.mode);
  // The finance pane must record the same time the view relayed.
  EXPECT_EQ(finance->CrosshairTime(), static_cast<int64_t>(time));
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Bars, StockViewCrosshairRelayTest,
                         ::testing::Values(RelayCase{"TodaysBarOfAShare", kSh600000, 19, 0},
                                           RelayCase{"EarlierBarOfAShare", kSh600000, 16, 1},
                                           RelayCase{"TodaysBarOfABoard", MakeStockId(880001, kMarketFourthBoard), 19,
                                                     1}),
                         [](const ::testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiv::test
