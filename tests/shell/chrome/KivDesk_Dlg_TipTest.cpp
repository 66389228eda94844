// The monitor window and the head photo, headless. The monitor window makes
// its list through the plug-in table (a registered test list here, the
// recording stand-in otherwise), passes a stock to open and the list's
// hand-over on to its owner, turns the wheel over its list into WM_VSCROLL,
// and keeps m_bShown in step with WM_SHOWWINDOW.
#include "shell/chrome/KivDesk_Dlg_Tip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/KivNetPack.h"
#include "platform/post/Posting.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/chrome/KivDesk_Wnd_HeadPhoto.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/ShellPlugins.h"
#include "shell/plugins/StandInCallLog.h"
#include "shell/plugins/StandInCompactWatchList.h"
#include "tests/shell/chrome/ChromeTestSupport.h"

namespace kiv::test {
namespace {

// A registered compact list that records what reaches it.
class TestWatchList : public CWnd, public CompactWatchList {
 public:
  // Makes itself the list window with the name, style, rectangle, parent and id that the monitor
  // window asks for.
  BOOL CreateList(LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id) override {
    return Create(nullptr, name, style, rect, parent, id);
  }
  CWnd& Window() override { return *this; }
  void SetListFont(const LOGFONT& font) override { fontHeight = font.lfHeight; }
  // Returns the new count of calls.
  int RefreshNames() override { return ++names; }
  void RefreshRows() override { ++rows; }

  struct Scroll {
    UINT code;
    UINT pos;
    LPARAM lParam;
  };
  std::vector<Scroll> scrolls;
  int names = 0;
  int rows = 0;
  LONG fontHeight = 0;

 protected:
  // Records each scroll instead of scrolling.
  void OnVScroll(UINT code, UINT pos, LPARAM lParam) override { scrolls.push_back({code, pos, lParam}); }
};

// The plug-in table is reset in both SetUp and TearDown, so a registered list never carries over
// to another test; the call log is cleared too.
class MonitorWindowTest : public ChromeWindowTest {
 protected:
  void SetUp() override {
    ChromeWindowTest::SetUp();
    GetShellPlugins() = ShellPlugins();
    StandInCallLog::Clear();
    owner_ = Top("owner", CRect(0, 0, 300, 200));
    owner_->hook = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
      if (msg == WM_KIV_OPEN_STOCK) {
        std::unique_ptr<StockId> stock = AdoptPosted<StockId>(wParam);
        opened_.push_back({stock ? *stock : 0, lParam});
      }
      if (msg == WM_KIV_WATCH_FORWARD) {
        std::unique_ptr<KivNetPack> rows = AdoptPosted<KivNetPack>(wParam);
        // A null pack is recorded as -1, so an empty hand-over stays visible.
        forwardedRows_.push_back(rows ? static_cast<int>(rows->GetRecordCount()) : -1);
      }
      return false;
    };
  }
  void TearDown() override {
    if (tip_) tip_->DestroyWindow();
    tip_.reset();
    GetShellPlugins() = ShellPlugins();
    ChromeWindowTest::TearDown();
  }
  CKivDesk_Dlg_Tip& Open(CWnd* owner) {
    tip_ = std::make_unique<CKivDesk_Dlg_Tip>(owner);
    EXPECT_TRUE(tip_->Create());
    // Moved after creation to 250x300 at (600,200).
    tip_->MoveWindow(600, 200, 250, 300);
    return *tip_;
  }
  TestWatchList* RegisterTestList() {
    // The factory hands `made` over inside a unique_ptr, so the test keeps only a non-owning
    // pointer to inspect.
    auto* made = new TestWatchList();
    GetShellPlugins().compactWatchList = [made] { return std::unique_ptr<CompactWatchList>(made); };
    return made;
  }

  struct Opened {
    StockId stock;
    LPARAM origin;
  };
  TestWnd* owner_ = nullptr;
  std::unique_ptr<CKivDesk_Dlg_Tip> tip_;
  std::vector<Opened> opened_;
  // The row counts of the quote packs the owner received.
  std::vector<int> forwardedRows_;
};

// A quote pack of `rows` rows, as the list posts it.
std::unique_ptr<KivNetPack> QuoteRows(int rows) {
  auto pack = std::make_unique<KivNetPack>();
  // One value per row r, so the pack holds `rows` records.
  for (int r = 0; r < rows; ++r) pack->SetInt32(600000 + r, 300000001, r);
  return pack;
}

TEST_F(MonitorWindowTest, HoldsItsListOnePixelInsideAndRefreshesItOnlyWhileItHasAWindow) {
  CKivDesk_Dlg_Tip& tip = Open(owner_);
  EXPECT_FALSE(tip.IsWindowVisible());
  // With nothing registered, the list is a StandInCompactWatchList.
  ASSERT_NE(dynamic_cast<StandInCompactWatchList*>(tip.List()), nullptr);
  CWnd& list = tip.List()->Window();
  EXPECT_EQ(list.GetDlgCtrlID(), static_cast<int>(kIdcMonitorList));
  std::string name;
  list.GetWindowText(name);
  EXPECT_EQ(name, "Kiv_List_ZiXuan4");
  CRect client, inner;
  tip.GetClientRect(&client);
  list.GetWindowRect(&inner);
  tip.ScreenToClient(&inner);
  // The list sits 1 pixel inside the client area.
  client.DeflateRect(1, 1);
  // Laid out at creation, on the template's client area.
  EXPECT_EQ(inner.TopLeft(), client.TopLeft());
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::SetListFont"), 1u);
  // Calls()[1] is the second logged call, so SetListFont is expected to be logged second, with the
  // lfSmall height.
  EXPECT_EQ(StandInCallLog::Calls()[1].value, UiTheme().lfSmall.lfHeight);
  EXPECT_EQ(tip.Mode(), 2);

  tip.ReloadList();
  tip.RefreshList();
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::RefreshNames"), 1u);
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::RefreshRows"), 1u);
  // Once the list's window is gone, ReloadList and RefreshList reach nothing, and the counts stay
  // at 1.
  list.DestroyWindow();
  tip.ReloadList();
  tip.RefreshList();
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::RefreshNames"), 1u);
  EXPECT_EQ(StandInCallLog::Count("CompactWatchList::RefreshRows"), 1u);
}

TEST_F(MonitorWindowTest, PassesAStockToOpenAndTheListsHandOverToItsOwner) {
  TestWatchList* list = RegisterTestList();
  CKivDesk_Dlg_Tip& tip = Open(owner_);
  ASSERT_EQ(tip.List(), list);
  EXPECT_EQ(list->fontHeight, UiTheme().lfSmall.lfHeight);
  // The list's window handle serves as the origin, and the owner must receive it unchanged.
  const LPARAM origin = reinterpret_cast<LPARAM>(list->m_hWnd);
  ASSERT_TRUE(PostOwned(tip.m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(MakeStockId(600519, kMarketShanghai)),
                        origin));
  ASSERT_TRUE(PostOwned(tip.m_hWnd, WM_KIV_WATCH_FORWARD, QuoteRows(3), 0));
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(600519, kMarketShanghai));
  EXPECT_EQ(opened_[0].origin, origin);
  // The list's own copy goes on as it came.
  EXPECT_EQ(forwardedRows_, std::vector<int>({3}));
  ASSERT_EQ(Of("owner", WM_KIV_WATCH_FORWARD).size(), 1u);
  EXPECT_EQ(Of("owner", WM_KIV_WATCH_FORWARD)[0].lParam, 0);
}

TEST_F(MonitorWindowTest, WithoutAnOwnerWindowTheStockIsFreedAndNothingIsPassedOn) {
  TestWnd* gone = Top("gone", CRect(0, 0, 10, 10));
  CKivDesk_Dlg_Tip& tip = Open(gone);
  // The owner is destroyed before anything is posted, so the monitor window must free both
  // payloads itself.
  gone->DestroyWindow();
  // LeakSanitizer names the StockId if it is not freed.
  ASSERT_TRUE(PostOwned(tip.m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(MakeStockId(1, kMarketShanghai)),
                        KIV_ORIGIN_NONE));
  // And the quote pack: LeakSanitizer names it if it is not freed.
  ASSERT_TRUE(PostOwned(tip.m_hWnd, WM_KIV_WATCH_FORWARD, QuoteRows(2), 0));
  Pump();
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(Of("gone", WM_KIV_WATCH_FORWARD).empty());
}

TEST_F(MonitorWindowTest, TurnsTheWheelOverItsListIntoAScrollOfTheList) {
  TestWatchList* list = RegisterTestList();
  CKivDesk_Dlg_Tip& tip = Open(owner_);
  tip.ShowWindow(SW_SHOW);
  Pump();
  CRect rect;
  list->GetWindowRect(&rect);
  const CPoint inside(rect.left + 30, rect.top + 40);
  // A delta of -120 becomes SB_PAGEUP and 240 becomes SB_PAGEDOWN; pos carries the delta's size,
  // and lParam packs screen y into the high 16 bits and x into the low ones, so (640,250) gives
  // 250*65536+640 = 16384640.
  Screen().Wheel(inside, -120);
  Screen().Wheel(inside, 240);
  Pump();
  ASSERT_EQ(list->scrolls.size(), 2u);
  EXPECT_EQ(list->scrolls[0].code, static_cast<UINT>(SB_PAGEUP));
  EXPECT_EQ(list->scrolls[0].pos, 120u);
  EXPECT_EQ(list->scrolls[0].lParam, (static_cast<LPARAM>(inside.y) << 16) + inside.x);
  EXPECT_EQ(list->scrolls[1].code, static_cast<UINT>(SB_PAGEDOWN));
  EXPECT_EQ(list->scrolls[1].pos, 240u);
  // On the window's one-pixel rim, outside the list: no scroll.
  tip.GetWindowRect(&rect);
  // The window's left edge, inside the window but outside the list.
  Screen().Wheel(CPoint(rect.left, rect.top + 50), -120);
  Pump();
  EXPECT_EQ(list->scrolls.size(), 2u);
}

TEST_F(MonitorWindowTest, KnowsWhetherItIsShown) {
  CKivDesk_Dlg_Tip& tip = Open(owner_);
  // IsShown follows each show and hide at once, and SW_SHOWNOACTIVATE counts as shown.
  EXPECT_FALSE(tip.IsShown());
  tip.ShowWindow(SW_SHOW);
  EXPECT_TRUE(tip.IsShown());
  tip.ShowWindow(SW_HIDE);
  EXPECT_FALSE(tip.IsShown());
  tip.ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(tip.IsShown());
}

class HeadPhotoTest : public ChromeWindowTest {};

TEST_F(HeadPhotoTest, ShowsItsBitmapAtTheCornerOnTheDarkBackground) {
  TestWnd* main = Top("main", CRect(0, 0, 400, 300));
  ScopedWindow<CKivDesk_Wnd_HeadPhoto> photo(kIdbHeadPhoto);
  ASSERT_TRUE(photo.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 40, 160, 170), main, 0));
  Pump();
  const CSize size = SkinSize(kIdbHeadPhoto);
  // Asserted first so that the sample points (0,0), (55,44) and (109,87) fall inside the bitmap.
  ASSERT_EQ(size, CSize(110, 88));
  std::unique_ptr<gdi::Surface> shot = Shot();
  for (CPoint p : {CPoint(0, 0), CPoint(55, 44), CPoint(109, 87)}) {
    EXPECT_EQ(ShotPixel(*shot, photo, p.x, p.y), SkinPixel(kIdbHeadPhoto, p.x, p.y)) << p.x << "," << p.y;
  }
  // Right of column 110 and below row 88, the 150x130 client must stay plain kBackground, so the
  // bitmap is drawn only once, at the corner.
  EXPECT_FALSE(HasInk(*shot, photo, CRect(110, 0, 150, 130), CKivDesk_Wnd_HeadPhoto::kBackground));
  EXPECT_FALSE(HasInk(*shot, photo, CRect(0, 88, 150, 130), CKivDesk_Wnd_HeadPhoto::kBackground));
}

}  // namespace
}  // namespace kiv::test
