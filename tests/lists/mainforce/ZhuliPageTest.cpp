// The main-force page headless: which strip and lists each tab and
// placement show, the pool kept across a placement, the seventh tab, the
// scroll forwarded only to a shown list under its point, and a row's
// double-click reaching the main dialog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lists/ListIds.h"
#include "lists/mainforce/KivDesk_Wnd_Zhuli.h"
#include "shell/look/ShellIds.h"
#include "tests/lists/MainForceTestSupport.h"

namespace kiv::test {
namespace {

class ZhuliPageTest : public MainForceFixture {
 protected:
  static constexpr int kWidth = 880;
  static constexpr int kHeight = 560;

  void CloseWindows() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
  }
  // As the main dialog opens it: made, then placed.
  CKivDesk_Wnd_Zhuli& Open(int mode = 2) {
    // CreatePage makes the window as a visible child of parent_ over the whole area; the strip and
    // lists are arranged only by the PlacePane that follows.
    page_ = std::make_unique<CKivDesk_Wnd_Zhuli>(std::vector<UINT>{161, 160, 162}, Services());
    EXPECT_TRUE(page_->CreatePage("CKivDesk_Wnd_Zhuli", WS_CHILD | WS_VISIBLE, Area(), parent_, 168));
    // Mode 2 shows the strip with either the pool or both rankings; mode 1 drops the strip and
    // fills the page with a single list.
    page_->PlacePane(mode, Area());
    Pump();
    return *page_;
  }
  static CRect Area() { return CRect(0, 0, kWidth, kHeight); }
  void SelectTab(int item) {
    // The selection is posted rather than sent, so this Pump is what gets it handled before the
    // caller reads SelectedTab.
    page_->PostMessage(WM_KIV_SELECT, kIdcZhuliTab, item);
    Pump();
  }
  // Which of strip, pool, inflow, outflow are shown.
  std::vector<bool> Shown() {
    // A null pointer or a list without a window counts as hidden. WS_VISIBLE is each window's own
    // flag, so a list the page hid reads false even while the page itself is shown.
    const auto visible = [](CWnd* w) { return w && w->m_hWnd && (w->GetStyle() & WS_VISIBLE) != 0; };
    return {visible(page_->TabStrip()), visible(page_->PoolList()), visible(page_->InflowList()),
            visible(page_->OutflowList())};
  }
  static std::vector<bool> Expect(bool strip, bool pool, bool inflow, bool outflow) {
    return {strip, pool, inflow, outflow};
  }

  std::unique_ptr<CKivDesk_Wnd_Zhuli> page_;
};

TEST_F(ZhuliPageTest, ShowsTheListsOfEachTabAndPlacement) {
  struct Case {
    const char* name;
    int tab;
    int mode;
    std::vector<bool> shown;  // strip, pool, inflow, outflow
  };
  // Tabs 0 and 1 are the pools and tabs 2, 3 and 5 are rankings. Mode 1 keeps only the pool, or
  // the inflow ranking, and drops the strip.
  const Case cases[] = {
      {"accumulation pool, maximised", 0, 2, Expect(true, true, false, false)},
      {"distribution pool, maximised", 1, 2, Expect(true, true, false, false)},
      {"1-day ranking, maximised", 2, 2, Expect(true, false, true, true)},
      {"20-day ranking, maximised", 5, 2, Expect(true, false, true, true)},
      {"a ranking, compact", 3, 1, Expect(false, false, true, false)},
      {"a pool, compact", 1, 1, Expect(false, true, false, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    // The tab is chosen under mode 2 and the page is placed again afterwards, so SelectedTab must
    // survive a PlacePane.
    SelectTab(c.tab);
    page_->PlacePane(c.mode, Area());
    Pump();
    EXPECT_EQ(page_->SelectedTab(), c.tab);
    EXPECT_EQ(Shown(), c.shown);
    CloseWindows();
  }
}

TEST_F(ZhuliPageTest, LaysTheRankingsSideBySideAndTheCompactListOverTheWholePage) {
  CKivDesk_Wnd_Zhuli& page = Open();
  SelectTab(2);
  CRect inflow, outflow;
  page.InflowList()->GetWindowRect(&inflow);
  page.OutflowList()->GetWindowRect(&outflow);
  page.ScreenToClient(&inflow);
  page.ScreenToClient(&outflow);
  // The inflow list spans x 0 to 880 - 1 - 440 = 439 and the outflow list spans 440 to 880, both
  // below the strip, leaving a one-pixel column between them.
  EXPECT_EQ(inflow, CRect(0, page.StripHeight(), kWidth - 1 - kWidth / 2, kHeight));
  EXPECT_EQ(outflow, CRect(kWidth / 2, page.StripHeight(), kWidth, kHeight));
  // No Pump follows, so the compact layout is applied at once. It starts at y 0 because the strip
  // is gone.
  page.PlacePane(1, Area());
  page.InflowList()->GetWindowRect(&inflow);
  page.ScreenToClient(&inflow);
  EXPECT_EQ(inflow, CRect(0, 0, kWidth, kHeight));
}

TEST_F(ZhuliPageTest, KeepsTheDistributionPoolAcrossAPlacement) {
  CKivDesk_Wnd_Zhuli& page = Open();
  SelectTab(1);
  page.PlacePane(2, Area());
  Pump();
  EXPECT_EQ(page.PoolList()->ListKind(), static_cast<int32_t>(DT_ZHULI_POOL_OUT));
  // The distribution pool's rows, and the accumulation pool's never over
  // them.
  EXPECT_TRUE(WaitForCell(*page.PoolList(), 3, CKivDesk_List_ZhuliPool::kName, "P48-3"));
}

TEST_F(ZhuliPageTest, NeverSelectsTheSeventhTab) {
  CKivDesk_Wnd_Zhuli& page = Open();
  SelectTab(3);
  // The repaint makes the item rectangles current. GetItemRect succeeding shows that the seventh
  // tab exists, though it can never be chosen.
  page.TabStrip()->Invalidate(FALSE);
  Pump();
  CRect item;
  ASSERT_TRUE(page.TabStrip()->GetItemRect(6, &item));
  CPoint point = item.CenterPoint();
  page.TabStrip()->ClientToScreen(&point);
  Screen().Click(point);
  Pump();
  EXPECT_EQ(page.SelectedTab(), 3);
  SelectTab(6);
  EXPECT_EQ(page.SelectedTab(), 3);
  EXPECT_EQ(Shown(), Expect(true, false, true, true));
}

TEST_F(ZhuliPageTest, ShowsNoRankingOverThePoolWhenShownAgain) {
  CKivDesk_Wnd_Zhuli& page = Open();
  page.ShowWindow(SW_HIDE);
  Pump();
  // Shown reads each child's own flag, so all false means the page hid its children itself. When
  // shown again, only the pool tab's set returns.
  EXPECT_EQ(Shown(), Expect(false, false, false, false));
  page.ShowWindow(SW_SHOW);
  Pump();
  EXPECT_EQ(Shown(), Expect(true, true, false, false));
}

TEST_F(ZhuliPageTest, ForwardsAScrollOnlyToAShownListUnderItsPoint) {
  // Each request gets 80 rows starting at the row it asked for, so both lists have enough rows to
  // need a vertical bar.
  server_.SetReplyOverride(DT_ZHULI, [](const standin::LoggedRequest& request) {
    KivNetPack payload(request.payload);
    return RankingReply(static_cast<int16_t>(payload.GetUInt16(FIELD_FIRST_ROW, 0)), 0, 80);
  });
  CKivDesk_Wnd_Zhuli& page = Open();
  SelectTab(2);
  ASSERT_TRUE(WaitForCell(*page.InflowList(), 79, CKivDesk_List_Zhuli::kName, "R0-79"));
  ASSERT_TRUE(WaitForCell(*page.OutflowList(), 79, CKivDesk_List_Zhuli::kName, "R0-79"));
  // A wheel scrolls the rows a list has drawn: wait for pictures drawn from
  // the 80 rows (the cells are written before the fill ends, and a picture
  // drawn while it is open keeps the last one).
  for (CKivListCtrl* list :
       {static_cast<CKivListCtrl*>(page.InflowList()), static_cast<CKivListCtrl*>(page.OutflowList())}) {
    ASSERT_TRUE(PumpUntil([&] { return list->RebuildNow() && list->VerticalBarShown(); }));
  }
  constexpr UINT kWheelTowardsUser = 2;
  struct Case {
    const char* name;
    CPoint client;
    bool inflow;
    bool outflow;
  };
  // x 100 lies in the inflow half and 880 - 100 = 780 in the outflow half. y 5 is on the strip,
  // where no list scrolls.
  const Case cases[] = {
      {"over the strip", CPoint(20, 5), false, false},
      {"over the inflow ranking (and the hidden pool)", CPoint(100, 300), true, false},
      {"over the outflow ranking", CPoint(kWidth - 100, 300), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float inflowBefore = page.InflowList()->VerticalPosition();
    const float outflowBefore = page.OutflowList()->VerticalPosition();
    CPoint screen = c.client;
    page.ClientToScreen(&screen);
    // lParam carries screen coordinates, and the page maps them to the shown list beneath the
    // point.
    page.SendMessage(WM_VSCROLL, kWheelTowardsUser, MAKELPARAM(screen.x, screen.y));
    Pump();
    EXPECT_EQ(page.InflowList()->VerticalPosition() != inflowBefore, c.inflow);
    EXPECT_EQ(page.OutflowList()->VerticalPosition() != outflowBefore, c.outflow);
  }
}

TEST_F(ZhuliPageTest, PassesARowsDoubleClickOnToTheMainDialog) {
  CKivDesk_Wnd_Zhuli& page = Open();
  CKivDesk_List_ZhuliPool& pool = *page.PoolList();
  ASSERT_TRUE(WaitForCell(pool, 3, CKivDesk_List_ZhuliPool::kName, "P31-3"));
  // The click finds its row on the picture: wait for one drawn from the rows.
  ASSERT_TRUE(PumpUntil([&] { return pool.RebuildNow() && !pool.RowsArea().IsRectEmpty(); }));
  // RowsArea().top plus one RowHeight plus 2 lands just inside the second row, index 1, which is
  // why the stock expected is ScriptedStock(1).
  const CPoint row(100, pool.RowsArea().top + pool.RowHeight() + 2);
  CPoint screen = row;
  pool.ClientToScreen(&screen);
  Screen().Click(screen);
  Pump();
  pool.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.x, row.y));
  Pump();
  // Exactly one open reached the main dialog, naming the row's stock and giving the pool's window
  // as its origin.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, ScriptedStock(1));
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(pool.m_hWnd));
}

}  // namespace
}  // namespace kiv::test
