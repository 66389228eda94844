// The stock view's analysis panes in the running program: RYKIVDesk on a
// private X server against the stand-in at a trading day's 14:05, the demo
// user logged in and the window maximised. 000001 shows its quote block with
// the breadth rows and both contribution lists; 600000 on the day chart
// shows its finance bars, the money-flow gauge, the commentary and today's
// signals. Where each pane is comes from the view's layout; the screen is
// read back.
#include <gtest/gtest.h>

#include <string>

#include "chart/view/StockViewLayout.h"
#include "panes/model/AnalysisRules.h"
#include "platform/sys/SingleInstance.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"

namespace kiv::test {
namespace {

constexpr StockId kAnalysedIndex = MakeStockId(1, kMarketShanghai);
constexpr StockId kAnalysedShare = MakeStockId(600000, kMarketShanghai);
constexpr COLORREF kInflowColour = 0x4447AA, kGaugeRestColour = 0xA77346, kLabelColour = 0xCCCCCC;

class DeskAnalysisPanesScreenTest : public DeskDrawnTest {
 protected:
  void OpenFromOutside(StockId stock) {
    ASSERT_EQ(SendOpen(std::to_string(stock)), InstanceSendResult::kDelivered) << Output("desk.out");
  }
  CRect PaneOnScreen(StockId stock, int item, StockViewPaneKind kind) const {
    CRect r = DeskViewLayout(stock, item).children[StockViewSlot(kind)].rect;
    r.DeflateRect(1, 1);  // inside the frame
    return DeskViewOnScreen(r);
  }
  void StartLoggedIn() {
    ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
    ASSERT_NO_FATAL_FAILURE(desk_ = StartMaximised("desk.out", "analysis"));
  }

  std::unique_ptr<DeskProcess> desk_;
};

TEST_F(DeskAnalysisPanesScreenTest, AnIndexShowsItsBreadthAndContributionLists) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
  ASSERT_NO_FATAL_FAILURE(OpenFromOutside(kAnalysedIndex));
  const int item = 1;  // it opens on the day chart, as a share does
  const CRect block = PaneOnScreen(kAnalysedIndex, item, StockViewPaneKind::kIndexQuote);
  const CRect lists = PaneOnScreen(kAnalysedIndex, item, StockViewPaneKind::kIndexContribution);
  ASSERT_FALSE(block.IsRectEmpty());
  ASSERT_FALSE(lists.IsRectEmpty());
  const CRect breadth(block.left, block.top + block.Height() * 3 / 5, block.right, block.bottom);
  const CRect rising(lists.left, lists.top + 24, lists.CenterPoint().x - 1, lists.bottom);
  const CRect falling(lists.CenterPoint().x + 1, lists.top + 24, lists.right, lists.bottom);
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, breadth, kRise) > 20 && DeskColourCount(s, breadth, kFall) > 20 &&
               DeskColourCount(s, rising, kRise) > 100 && DeskColourCount(s, falling, kFall) > 100 &&
               DeskColourCount(s, rising, kFall) == 0;
      },
      &shot, "analysis-000001"))
      << "the eight-row block and both contribution lists\n"
      << Output("desk.out");
  EXPECT_FALSE(standin_.RequestsOfType(20000030).empty());
  EXPECT_GE(standin_.RequestsOfType(20000041).size(), 2u);
}

TEST_F(DeskAnalysisPanesScreenTest, AShareOnTheDayChartShowsFinanceFlowCommentaryAndSignals) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
  ASSERT_NO_FATAL_FAILURE(OpenFromOutside(kAnalysedShare));
  const int item = 1;  // a share opens on the day chart
  const CRect finance = PaneOnScreen(kAnalysedShare, item, StockViewPaneKind::kFinance);
  const CRect flow = PaneOnScreen(kAnalysedShare, item, StockViewPaneKind::kMoneyFlow);
  const CRect commentary = PaneOnScreen(kAnalysedShare, item, StockViewPaneKind::kCommentary);
  const CRect signals = PaneOnScreen(kAnalysedShare, item, StockViewPaneKind::kShortAlerts);
  for (const CRect& r : {finance, flow, commentary, signals}) ASSERT_FALSE(r.IsRectEmpty());
  auto body = [](CRect r) {
    r.top += 26;  // below the title band or tab strip
    return r;
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        int scores = 0;
        for (const FinanceScoreStyle& style : kFinanceScoreStyles)
          scores += DeskColourCount(s, body(finance), style.colour) > 20;
        int kinds = 0;
        for (int kind = 0; kind < 18; ++kind)
          kinds += DeskColourCount(s, body(signals), ShortSignalKindOf(kind).colour);
        return scores == 4 && DeskColourCount(s, body(flow), kInflowColour) > 50 &&
               DeskColourCount(s, body(flow), kGaugeRestColour) > 50 &&
               DeskColourCount(s, body(commentary), kLabelColour) > 300 && kinds > 20;
      },
      &shot, "analysis-600000"))
      << "finance bars, gauge, commentary and signals\n"
      << Output("desk.out");
}

}  // namespace
}  // namespace kiv::test
