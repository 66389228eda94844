// The robot page in the running program, as a user meets it: RYKIVDesk on a
// private X server against the stand-in at a trading day's 14:05, the demo
// user logged in, the main window maximised and switched to page 12 through
// its own page switch (its button never shows: the program is started with
// the button to press once maximised). The overview shows the ranking of
// 100, the income table, the held-share bar and the curve; a period tab
// restarts the curve; double-clicking 衡弈高手007 shows that robot's detail,
// whose holdings refresh every 5 s; the all-trades button shows its trades,
// a double-click on one opens that stock in the stock view and Page Down
// the next trade's; Esc comes back to the page, and the program ends with
// status 0.
//
// Where things are is where the program puts them on a 1366 x 768 screen:
// page 12 takes the maximised page area (right of the button column, below
// the title, above the status bar) and lays it out as the page's layouts
// say (advisory/model/RobotLayout.h), with its 24-pixel tab skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "advisory/model/RobotLayout.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::test {
namespace {

using robots::RobotLayoutMode;
using robots::RobotPane;

// The maximised page area on the 1366 x 768 screen and the tab skins' height.
const CRect kRobotPage(111, 30, 1366, 744);
constexpr int kTabHeight = 24;
constexpr COLORREF kNumberColour = 0x54FCFC;  // ranking numbers and names
constexpr COLORREF kRobotCurve = 0x0000FF;
constexpr COLORREF kBarOutline = 0x1C95F5;
constexpr int kRankingRowPitch = 20;

CRect PaneOnScreen(RobotLayoutMode mode, RobotPane pane) {
  const robots::RobotLayout layout = robots::LayOutRobotPage(mode, kRobotPage.Width(), kRobotPage.Height(), kTabHeight);
  const robots::RobotRect r = robots::PlaceOf(layout, pane).rect;
  return CRect(kRobotPage.left + r.x, kRobotPage.top + r.y, kRobotPage.left + r.x + r.width,
               kRobotPage.top + r.y + r.height);
}

int CountColour(const Screenshot& s, const CRect& box, COLORREF colour) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += s.Pixel(x, y) == colour ? 1 : 0;
  return n;
}

class DeskRobotPageScreenTest : public DeskProgramTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DeskProgramTest::SetUp());
    // The robots' book as well as the market, before the program asks.
    standin_.PrepareMarket(standin::MarketParts::kMarketAndRobots);
  }
  size_t Asked(uint32_t type, int32_t stock = -1) {
    size_t n = 0;
    for (const standin::LoggedRequest& r : standin_.RequestsOfType(type)) {
      KivNetPack payload(r.payload);
      if (stock < 0 || payload.GetInt32(FIELD_STOCK_ID, 0) == stock) ++n;
    }
    return n;
  }
  bool WaitAsked(uint32_t type, size_t count, int32_t stock = -1) {
    return WaitUntil([&] { return Asked(type, stock) >= count; });
  }
};

TEST_F(DeskRobotPageScreenTest, OverviewDetailTradesAndBack) {
  // Where 衡弈高手007 ranks, and its first trade, from the stand-in's own
  // model of this clock.
  standin::MarketService model(standin::StandinOptions().seed);
  KivNetPack list;
  list.SetInt16(0, FIELD_FIRST_ROW, 0);
  list.SetInt16(200, FIELD_ROW_COUNT, 0);
  KivNetPack ranking = model.Reply(DT_ROBOT_RANKING, list, *DeskStandinOptions().fixedNowUtc);
  KivNetPack block, rows;
  ASSERT_TRUE(ranking.GetPack(block, 100010063, 0) && block.GetPack(rows, 100010023, 0));
  int rank = -1;
  for (int32_t r = 0; r < static_cast<int32_t>(rows.GetRecordCount()); ++r) {
    if (rows.GetInt32(300000082, r) == 7) rank = r;
  }
  ASSERT_GE(rank, 0);
  KivNetPack tradesAsked;
  tradesAsked.SetInt32(7, FIELD_STOCK_ID, 0);
  KivNetPack trades = model.Reply(DT_ROBOT_TRADES, tradesAsked, *DeskStandinOptions().fixedNowUtc);
  KivNetPack tradeRows;
  ASSERT_TRUE(trades.GetPack(tradeRows, 100010026, 0) && tradeRows.GetRecordCount() > 0);
  const int32_t firstTradeStock = tradeRows.GetInt32(FIELD_STOCK_ID, 0);
  ASSERT_GT(tradeRows.GetRecordCount(), 1u);
  const int32_t secondTradeStock = tradeRows.GetInt32(FIELD_STOCK_ID, 1);

  PrefillLogin(true);
  auto desk = StartMaximised("robot.out", "robot", {"KIV_DESK_PAGE_BUTTON=163"});
  ASSERT_TRUE(desk->Started());

  // The overview.
  const CRect rankingBox = PaneOnScreen(RobotLayoutMode::kOverview, RobotPane::kRanking);
  const CRect curveBox = PaneOnScreen(RobotLayoutMode::kOverview, RobotPane::kCurve);
  const CRect positionBox = PaneOnScreen(RobotLayoutMode::kOverview, RobotPane::kPosition);
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return CountColour(s, rankingBox, kNumberColour) > 400 && CountColour(s, curveBox, kRobotCurve) > 200 &&
               CountColour(s, positionBox, kBarOutline) > 50;
      },
      &shot, "robot-overview"))
      << Output("robot.out");
  for (uint32_t type : {DT_ROBOT_RANKING, DT_ROBOT_SHOWCASE, DT_ROBOT_POSITION, DT_ROBOT_CURVE}) {
    EXPECT_GE(Asked(type), 1u) << type;
  }

  // 熊市至今: the curve starts again, in October 2007.
  const CRect tabs = PaneOnScreen(RobotLayoutMode::kOverview, RobotPane::kOverviewTabs);
  std::vector<COLORREF> before;
  for (int x = curveBox.left; x < curveBox.right; ++x)
    before.push_back(shot.Pixel(x, curveBox.top + curveBox.Height() / 3));
  // The middle item of three, each as wide as its text and the strip's inset.
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(tabs.CenterPoint().x) + " " + std::to_string(tabs.CenterPoint().y) +
                  " click 1"));
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        int changed = 0;
        for (int x = curveBox.left; x < curveBox.right; ++x) {
          changed += s.Pixel(x, curveBox.top + curveBox.Height() / 3) != before[static_cast<size_t>(x - curveBox.left)];
        }
        return changed > 20;
      },
      &shot, "robot-period"));

  // 衡弈高手007: scrolled into view when it ranks below the shown rows, then
  // double-clicked.
  const int shownRows = (rankingBox.Height() - 2 * kRankingRowPitch) / kRankingRowPitch;
  int line = rank;
  const int firstRowY = rankingBox.top + kRankingRowPitch + kRankingRowPitch / 2 + 2;
  if (line >= shownRows) {
    const int notches = (line - shownRows) / 5 + 1;
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(rankingBox.CenterPoint().x) + " " +
                    std::to_string(rankingBox.CenterPoint().y) + " click --repeat " + std::to_string(notches) +
                    " --delay 100 5"));
    line -= 5 * notches;
    EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return CountColour(s, rankingBox, kNumberColour) > 400; },
                                   &shot, "robot-scrolled"));
  }
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(rankingBox.left + rankingBox.Width() / 2) + " " +
                  std::to_string(firstRowY + line * kRankingRowPitch) + " click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(WaitAsked(DT_ROBOT_HOLDINGS, 1, 7)) << Output("robot.out");
  ASSERT_TRUE(WaitAsked(DT_ROBOT_TRADES, 1, 7));
  const CRect holdingsBox = PaneOnScreen(RobotLayoutMode::kDetail, RobotPane::kHoldings);
  const CRect accountBox = PaneOnScreen(RobotLayoutMode::kDetail, RobotPane::kAccount);
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return CountColour(s, holdingsBox, kNumberColour) > 100 && CountColour(s, accountBox, kNumberColour) == 0 &&
               CountColour(s, accountBox, 0xCCCCCC) > 100;
      },
      &shot, "robot-detail"));
  // The holdings and the account every 5 s.
  EXPECT_TRUE(WaitAsked(DT_ROBOT_HOLDINGS, 3, 7));

  // 所有交易, then a double-click on the first trade: its stock opens.
  const CRect allButton = PaneOnScreen(RobotLayoutMode::kDetail, RobotPane::kAllButton);
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(allButton.CenterPoint().x) + " " +
                  std::to_string(allButton.CenterPoint().y) + " click 1"));
  const robots::RobotRect list909 = robots::RobotTradeListRect(kRobotPage.Width(), kRobotPage.Height(), kTabHeight);
  const CRect tradesBox(kRobotPage.left + list909.x, kRobotPage.top + list909.y,
                        kRobotPage.left + list909.x + list909.width, kRobotPage.top + list909.y + list909.height);
  EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return CountColour(s, tradesBox, kNumberColour) > 300; },
                                 &shot, "robot-trades"));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(tradesBox.left + 150) + " " +
                  std::to_string(tradesBox.top + kRankingRowPitch + kRankingRowPitch / 2 + 2) +
                  " click --repeat 2 --delay 80 1"));
  EXPECT_TRUE(WaitUntil([&] { return StockAsked(static_cast<StockId>(firstTradeStock)); }))
      << "the first trade's stock did not open";
  // Page Down in the stock view: the list it came from, one row on.
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("key Next"));
  EXPECT_TRUE(WaitUntil([&] { return StockAsked(static_cast<StockId>(secondTradeStock)); }))
      << "Page Down did not open the next trade's stock";

  // Esc: back to the robot page, then closed with status 0.
  ASSERT_TRUE(Xdo("key Escape"));
  EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return CountColour(s, rankingBox, kNumberColour) > 400; },
                                 &shot, "robot-back"));
  CloseMaximised(*desk, "robot.out");
}

}  // namespace
}  // namespace kiv::test
