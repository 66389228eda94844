// The main dialog's page switch and open-stock road: which page a command
// shows, what the empty pages are told, and where an opened stock goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/controls/KivDesk_Wnd_Tab2.h"
#include "tests/shell/desk/DeskTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv::test {
namespace {

struct Select {
  UINT id;
  int item;
};

struct PageCase {
  const char* name;
  bool maximised;
  std::vector<Select> selects;
  int page;                // m_nPage afterwards
  std::vector<int> shown;  // page windows shown afterwards
  const char* label;       // a stand-in whose call is checked ("" none)
  const char* call;
  std::vector<int64_t> values;
};

class DeskPageSwitchTest : public DeskTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DeskPageSwitchTest, ShowsThePageOfTheCommand) {
  const PageCase& c = GetParam();
  CRYKIVDeskDlg& dlg = Open();
  if (c.maximised) Maximise();
  StandInCallLog::Clear();
  for (const Select& select : c.selects) Post(WM_KIV_SELECT, select.id, select.item);
  EXPECT_EQ(dlg.Page(), c.page);
  EXPECT_EQ(ShownPages(), c.shown);
  if (*c.label) {
    EXPECT_EQ(Calls(c.label, c.call), c.values);
  }
  // The F10 window is made hidden by the first switch and stays hidden.
  ASSERT_NE(dlg.F10Window(), nullptr);
  EXPECT_FALSE(dlg.F10Window()->Window().IsWindowVisible());
  // The button of the last command's slot is the one lit.
  const Select& last = c.selects.back();
  int lit = static_cast<int>(last.id);
  if (last.id == 540) lit = last.item == 1 ? 1 : (last.item == 2 ? 7 : 0);
  if (last.id == 542) lit = last.item + 1;
  if (last.id > 9 && last.id != 540 && last.id != 542) lit = static_cast<int>(last.id) - 154;
  if (c.page == 0) lit = 0;  // the compact panel's fall-back chose the watch list
  for (int slot = 0; slot < kPageButtonSlots; ++slot) {
    if (CKivDesk_Button* button = dlg.PageButton(slot)) {
      EXPECT_EQ(button->IsActive(), slot == lit) << "slot " << slot;
    }
  }
}

const PageCase kPageCases[] = {
    {"button154GivesTheWatchList", true, {{154, 0}}, 0, {0}, "watchlist", "PlacePane", {2}},
    {"button155GivesThePoolPage", true, {{155, 0}}, 1, {1}, "page1", "PlacePane", {2}},
    {"button157GivesTheMonitoringPageWithTheLargeFont", true, {{157, 0}}, 3, {3}, "shortex", "SetListFont", {1}},
    {"button159TwiceShowsTheSectorListAgain",
     true,
     {{159, 0}, {154, 0}, {159, 0}},
     5,
     {5},
     "genre",
     "ShowSectorList",
     {0}},
    {"button161GivesTheRiskPageMaximised", true, {{161, 0}}, 7, {7}, "page7", "PlacePane", {2}},
    {"button163GivesTheRobotOverview", true, {{163, 0}}, 12, {12}, "robot", "Message(0x9EB)", {0}},
    {"robotPanesLaidOutOnce", true, {{163, 0}, {154, 0}, {163, 0}}, 12, {12}, "robot", "InitPanes", {0}},
    {"robotOverviewOnEverySelection", true, {{163, 0}, {154, 0}, {163, 0}}, 12, {12}, "robot", "RefreshCurve", {0, 0}},
    {"button162DoesNothing", true, {{155, 0}, {162, 0}}, 1, {1}, "", "", {}},
    {"tab540Item1GivesThePoolPage", false, {{540, 1}}, 1, {1}, "page1", "PlacePane", {1}},
    {"tab540Item2GivesTheRiskPageMaximised", true, {{540, 2}}, 7, {7}, "page7", "PlacePane", {2}},
    {"tab540Item2InTheCompactPanelFallsBackToTheWatchList", false, {{540, 2}}, 0, {0}, "page7", "PlacePane", {}},
    {"tab542Item1GivesTheRisePage", false, {{542, 1}}, 2, {2}, "page2", "PlacePane", {1}},
    {"tab542Item5GivesTheMainForcePage", false, {{542, 5}}, 6, {6}, "page6", "PlacePane", {1}},
    {"aPageNumberSelectsItself", true, {{4, 0}}, 4, {4}, "page4", "PlacePane", {2}},
};

INSTANTIATE_TEST_SUITE_P(Commands, DeskPageSwitchTest, ::testing::ValuesIn(kPageCases), CaseName());

using DeskPagesTest = DeskTest;

TEST_F(DeskPagesTest, RestoringFromPagesWithoutACompactFormReturnsToTheWatchList) {
  for (UINT button : {161u, 163u}) {
    SCOPED_TRACE(button);
    CRYKIVDeskDlg& dlg = Open();
    Maximise();
    Post(WM_KIV_SELECT, button, 0);
    EXPECT_NE(dlg.Page(), 0);
    dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_EQ(dlg.Page(), 0);
    EXPECT_EQ(ShownPages(), std::vector<int>({0}));
    EXPECT_EQ(dlg.Tab()->GetCurSel(), 0);
    CloseDialog();
  }
}

TEST_F(DeskPagesTest, TheInvestmentPageShownMaximisedGoesBackToTheWatchListOnRestore) {
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  // No command selects it.
  Post(WM_KIV_SELECT, 11, 0);
  EXPECT_EQ(dlg.Page(), 0);
  dlg.SwitchToPage(11);
  Pump();
  EXPECT_EQ(dlg.Page(), 11);
  EXPECT_EQ(ShownPages(), std::vector<int>({11}));
  dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_EQ(dlg.Page(), 0);
  EXPECT_EQ(ShownPages(), std::vector<int>({0}));
}

TEST_F(DeskPagesTest, StripsFollowThePage) {
  CRYKIVDeskDlg& dlg = Open();
  Post(WM_KIV_SELECT, 542, 3);  // the value page
  EXPECT_EQ(dlg.Page(), 4);
  EXPECT_EQ(dlg.Tab()->GetCurSel(), 1);
  EXPECT_EQ(dlg.Tab2()->GetCurSel(), 3);
  EXPECT_TRUE(dlg.Tab2()->IsWindowVisible());
  // Below both strips in the compact panel.
  EXPECT_EQ(StandIn(4)->LastRect().top, dlg.TitleHeight() + dlg.TabHeight() + 24 - 1);
  Post(WM_KIV_SELECT, 540, 0);
  EXPECT_EQ(dlg.Page(), 0);
  EXPECT_FALSE(dlg.Tab2()->IsWindowVisible());
}

// --- Through restore and maximise ------------------------------------------------

// One step of a user's way through the pages: a page command (id, item), the
// window's restore or maximise, or a stock opened from the current page.
struct Step {
  enum Kind { kSelect, kRestore, kMaximise, kOpenStock } kind;
  UINT id = 0;
  int item = 0;
};

Step Sel(UINT id, int item = 0) { return {Step::kSelect, id, item}; }
const Step kRestore{Step::kRestore};
const Step kMaximise{Step::kMaximise};
const Step kOpen{Step::kOpenStock};

struct WayCase {
  const char* name;
  std::vector<Step> steps;  // from the maximised window
  int page;                 // shown, lit and kept as the last page afterwards
};

class DeskPageWayTest : public DeskTest, public ::testing::WithParamInterface<WayCase> {};

TEST_P(DeskPageWayTest, ThePageShownTheLitButtonAndTheLastPageAgree) {
  const WayCase& c = GetParam();
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::kSelect: Post(WM_KIV_SELECT, step.id, step.item); break;
      case Step::kRestore:
        dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        Pump();
        break;
      case Step::kMaximise: Maximise(); break;
      case Step::kOpenStock: OpenStock(MakeStockId(600000, kMarketShanghai)); break;
    }
  }
  EXPECT_EQ(dlg.Page(), c.page);
  EXPECT_EQ(dlg.LastPage(), c.page);
  EXPECT_EQ(ShownPages(), std::vector<int>({c.page}));
  if (dlg.KLineView()) {
    EXPECT_FALSE(dlg.KLineView()->Window().IsWindowVisible());
  }
  // The robot page's button is the tenth slot; the others' slot is the page.
  const int lit = c.page == kPageRobot ? 9 : c.page;
  for (int slot = 0; slot < kPageButtonSlots; ++slot) {
    if (CKivDesk_Button* button = dlg.PageButton(slot)) {
      EXPECT_EQ(button->IsActive(), slot == lit) << "slot " << slot;
    }
  }
}

const WayCase kWayCases[] = {
    // 推荐, 盯盘, restore, maximise: 盯盘 again.
    {"poolThenMonitoring", {Sel(155), Sel(157), kRestore, kMaximise}, 3},
    {"poolThenMonitoringTwiceRound", {Sel(155), Sel(157), kRestore, kMaximise, kRestore, kMaximise}, 3},
    // 市场风险, 排行榜: 排行榜 again.
    {"riskThenRanking", {Sel(161), Sel(156), kRestore, kMaximise}, 2},
    // Pages without a compact form fall back to the watch list, and stay there.
    {"riskAlone", {Sel(156), Sel(161), kRestore, kMaximise}, 0},
    {"robotAlone", {Sel(157), Sel(163), kRestore, kMaximise}, 0},
    // A page chosen in the compact panel is the one the window maximises to.
    {"chosenInTheCompactPanel", {Sel(155), kRestore, Sel(542, 4), kMaximise}, 5},
    {"watchListChosenInTheCompactPanel", {Sel(157), kRestore, Sel(540, 0), kMaximise}, 0},
    // A stock opened from a page: the page comes back, the view stays hidden.
    {"stockOpenedFromRanking", {Sel(155), Sel(156), kOpen, kRestore, kMaximise}, 2},
    {"stockOpenedTwice", {Sel(158), kOpen, kOpen, kRestore, kMaximise}, 4},
    {"noRestoreAtAll", {Sel(155), Sel(157), kMaximise}, 3},
};

INSTANTIATE_TEST_SUITE_P(Ways, DeskPageWayTest, ::testing::ValuesIn(kWayCases), CaseName());

// --- Open-stock road ---------------------------------------------------------------

TEST_F(DeskPagesTest, TheCompactPanelFeedsOnlyTheSideDialog) {
  CRYKIVDeskDlg& dlg = Open();
  OpenStock(MakeStockId(2, kMarketNone));  // 000002: Shenzhen
  EXPECT_EQ(Calls("side", "OpenStock"), std::vector<int64_t>({MakeStockId(2, kMarketShenzhen)}));
  EXPECT_EQ(dlg.Page(), 0);
  EXPECT_EQ(dlg.KLineView(), nullptr);
}

TEST_F(DeskPagesTest, MaximisedTheViewShowsTheStockWithItsMarket) {
  struct Case {
    StockId sent;
    StockId shown;
  };
  const Case cases[] = {
      {MakeStockId(2, kMarketNone), MakeStockId(2, kMarketShenzhen)},
      {MakeStockId(600000, kMarketNone), MakeStockId(600000, kMarketShanghai)},
      {MakeStockId(1, kMarketShanghai), MakeStockId(1, kMarketShanghai)},
      {MakeStockId(300750, kMarketNone), MakeStockId(300750, kMarketShenzhen)},
      // A sector's market is the one the stock table lists it in: no rule
      // on the code gives it.
      {MakeStockId(880001, kMarketNone), MakeStockId(880001, kMarketFourthBoard)},
  };
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  for (const Case& c : cases) {
    StandInCallLog::Clear();
    OpenStock(c.sent, KIV_ORIGIN_NONE);
    EXPECT_EQ(Calls("stockview", "SetStock"), std::vector<int64_t>({c.shown}));
    EXPECT_EQ(Calls("side", "OpenStock"), std::vector<int64_t>({c.shown}));
  }
  EXPECT_EQ(dlg.Page(), kPageStockView);
  EXPECT_EQ(ShownPages(), std::vector<int>({kPageStockView}));
  EXPECT_EQ(dlg.KLineView()->GetNavigationList(), nullptr);
}

// A code of more than six digits names no instrument: whatever its market
// byte, neither the view, the side dialog nor the page moves to it, and the
// view keeps the stock it shows.
TEST_F(DeskPagesTest, ACodeThatNamesNoStockChangesNothing) {
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  OpenStock(MakeStockId(600000, kMarketShanghai), KIV_ORIGIN_NONE);
  ASSERT_EQ(dlg.Page(), kPageStockView);
  Post(WM_KIV_SELECT, 156, 0);  // the rise page
  const int page = dlg.Page();
  for (StockId sent : {MakeStockId(1000000, kMarketNone), MakeStockId(1234567, kMarketShanghai),
                       MakeStockId(9999999, kMarketShenzhen), MakeStockId(16777215, kMarketNone)}) {
    SCOPED_TRACE(sent);
    StandInCallLog::Clear();
    OpenStock(sent, KIV_ORIGIN_NONE);
    EXPECT_TRUE(Calls("stockview", "SetStock").empty());
    EXPECT_TRUE(Calls("side", "OpenStock").empty());
    EXPECT_EQ(dlg.Page(), page);
  }
  // The greatest six-digit code still opens.
  StandInCallLog::Clear();
  OpenStock(MakeStockId(999999, kMarketShanghai), KIV_ORIGIN_NONE);
  EXPECT_EQ(Calls("stockview", "SetStock"), std::vector<int64_t>({MakeStockId(999999, kMarketShanghai)}));
  EXPECT_EQ(dlg.Page(), kPageStockView);
}

TEST_F(DeskPagesTest, TheOriginSetsTheViewsNavigationList) {
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  StandIn(kPageWatchList)->SetRows({MakeStockId(600000, 1), MakeStockId(2, 2)});
  StandIn(kPageWatchList)->SetSelectedRow(1);
  OpenStock(MakeStockId(600000, 1), KIV_ORIGIN_WATCHLIST);
  EXPECT_EQ(dlg.KLineView()->GetNavigationList(), &dlg.WatchList()->Window());
  EXPECT_EQ(dlg.WatchList()->GetSelectedRow(), 0);  // the first row selected
  Post(WM_KIV_SELECT, 159, 0);                      // the sector page
  CWnd* sectorList = &dlg.PageWindow(kPageSectors)->Window();
  OpenStock(MakeStockId(880001, 4), reinterpret_cast<LPARAM>(sectorList->m_hWnd));
  EXPECT_EQ(dlg.KLineView()->GetNavigationList(), sectorList);
  OpenStock(MakeStockId(1, 1), 0);
  EXPECT_EQ(dlg.KLineView()->GetNavigationList(), nullptr);
}

TEST_F(DeskPagesTest, StockViewHiddenWhenTheCompactPanelComesBack) {
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  Post(WM_KIV_SELECT, 156, 0);  // the rise page, then a stock
  OpenStock(MakeStockId(1, 1));
  EXPECT_EQ(dlg.Page(), kPageStockView);
  dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_EQ(dlg.Page(), kPageRise);
  EXPECT_FALSE(dlg.KLineView()->Window().IsWindowVisible());
}

TEST_F(DeskPagesTest, MessagesOfTheListsReachTheirWindows) {
  CRYKIVDeskDlg& dlg = Open();
  // The compact list's quote rows go on to the watch list as they came.
  auto rows = std::make_unique<KivNetPack>();
  for (int r = 0; r < 3; ++r) rows->SetInt32(600000 + r, 300000001, r);
  ASSERT_TRUE(PostOwned(dlg.m_hWnd, WM_KIV_WATCH_FORWARD, std::move(rows), 0));
  Pump();
  EXPECT_EQ(Calls("watchlist", "WatchRows"), std::vector<int64_t>({3}));
  // The monitor window's list: names and rows with 100, rows otherwise.
  StandInCallLog::Clear();
  Post(WM_KIV_TIP_REFRESH, 100);
  Post(WM_KIV_TIP_REFRESH, 1);
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::RefreshNames"), 1u);
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::RefreshRows"), 2u);
  // A press on one page button reaches the others, which forget theirs.
  Maximise();
  Screen().PressButton([&] {
    CRect button;
    dlg.PageButton(1)->GetWindowRect(&button);
    return button.CenterPoint();
  }());
  Pump();
  EXPECT_TRUE(dlg.PageButton(1)->IsPressed());
  Post(WM_KIV_BUTTON_DOWN, 156, 0);
  EXPECT_FALSE(dlg.PageButton(1)->IsPressed());
}

TEST_F(DeskPagesTest, TheCompactPanelDragsWithItsSideDialog) {
  CRYKIVDeskDlg& dlg = Open();
  CRect before;
  dlg.GetWindowRect(&before);
  // Dragged by its title bar.
  const CPoint from(before.left + 100, before.top + 10);
  Screen().Drag(from, CPoint(from.x + 40, from.y + 30));
  Pump();
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), CPoint(before.left + 40, before.top + 30));
  EXPECT_EQ(dlg.NormalRect(), after);
  CRect side;
  dlg.StockDlg()->Window().GetWindowRect(&side);
  EXPECT_EQ(side.TopLeft(), CPoint(after.left, after.bottom + 1));
}

// --- WM_COPYDATA --------------------------------------------------------------------

struct CopyDataCase {
  const char* name;
  std::string text;
  StockId opens;  // 0: nothing opens
};

class DeskCopyDataTest : public DeskTest, public ::testing::WithParamInterface<CopyDataCase> {};

TEST_P(DeskCopyDataTest, OnlyADecimalStockNumberOpensAStock) {
  const CopyDataCase& c = GetParam();
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  COPYDATASTRUCT data;
  std::string bytes = c.text;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.empty() ? nullptr : &bytes[0];
  const LRESULT result = dlg.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  if (!c.opens) {
    EXPECT_EQ(result, 0);
    // Nothing pending for the next ordinary open.
    EXPECT_FALSE(dlg.CopyDataTab());
  }
  Pump();
  if (c.opens) {
    EXPECT_EQ(Calls("stockview", "SetStock"), std::vector<int64_t>({c.opens}));
    EXPECT_EQ(Calls("stockview", "SelectTab"), std::vector<int64_t>({1}));
    EXPECT_FALSE(dlg.CopyDataTab());
  } else {
    EXPECT_TRUE(Calls("stockview", "SetStock").empty());
  }
  // An ordinary open afterwards leaves the view's tab alone.
  StandInCallLog::Clear();
  OpenStock(MakeStockId(2, 2));
  EXPECT_TRUE(Calls("stockview", "SelectTab").empty());
}

const CopyDataCase kCopyDataCases[] = {
    {"shanghaiIndex", "16777217", 0x01000001},
    // An option of market 50, whose data come from the HTTP services.
    {"market50Option", "838860801", 0x32000001},
    {"empty", "", 0},
    {"notANumber", "abc", 0},
    {"codeZero", "0", 0},
    {"marketWithoutCode", "16777216", 0},
    {"beyond32Bits", "99999999999", 0},
    {"trailingText", "16777217x", 0},
    {"marketByteNoMarketHas", "4294967295", 0},
    {"marketFive", "83886081", 0},
    // Codes have six digits: a longer number names no stock, in any market.
    {"sixDigitsInShanghai", "17377216", 0x01000000 | 600000},
    {"sevenDigits", "1234567", 0},
    {"sevenDigitsInShanghai", "18011783", 0},
    {"greatestCodeBits", "16777215", 0},
    // A well-formed key of a stock the stock table does not list.
    {"unlistedShare", "17377252", 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, DeskCopyDataTest, ::testing::ValuesIn(kCopyDataCases), CaseName());

}  // namespace
}  // namespace kiv::test
