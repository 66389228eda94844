// The main dialog in the test's process with the program's room makers:
// the monitoring and value pages are the lists' own windows, and the news
// page, which no command of the dialog selects, is made by the dialog's
// page maker in its page area as any other page is, and shows the
// stand-in's twenty titles over its two lists. The side dialog below the
// compact window and the hidden F10 page are the panes room's.
#include <gtest/gtest.h>

#include <memory>

#include "desk/program/RoomMakers.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "lists/value/KivDesk_Wnd_Value.h"
#include "panes/f10/KivDesk_F10Wnd.h"
#include "panes/side/KivDesk_Dlg_Stock.h"
#include "panes/side/SideIds.h"
#include "platform/core/MessageLoop.h"
#include "tests/shell/desk/DeskTestSupport.h"

namespace kiv::test {
namespace {

class DeskRoomPagesTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterRoomMakers(GetShellPlugins(), *globals_);
  }
};

TEST_F(DeskRoomPagesTest, TheListPagesAreTheRoomsOwnAndTheNewsPageShowsItsTwentyTitles) {
  CRYKIVDeskDlg& dialog = Open();
  Maximise();
  ASSERT_TRUE(dialog.CreateShortEx());
  EXPECT_NE(dynamic_cast<CKivDesk_Wnd_ShortEx*>(dialog.PageWindow(kPageShortEx)), nullptr);
  Post(WM_KIV_SELECT, kIdcFirstPageButton + kPageValue, 0);
  EXPECT_EQ(dialog.Page(), kPageValue);
  auto* value = dynamic_cast<CKivDesk_Wnd_Value*>(dialog.PageWindow(kPageValue));
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->IsWindowVisible());

  // As the dialog makes a page: its maker, its window name and id, its
  // page area.
  std::unique_ptr<DeskPage> page = MakeDeskPage(kPageZixun, {});
  auto* news = dynamic_cast<CKivDesk_Wnd_Zixun*>(page.get());
  ASSERT_NE(news, nullptr);
  CRect area;
  value->GetWindowRect(&area);
  dialog.ScreenToClient(&area);
  value->PlacePane(0, area);
  ASSERT_TRUE(page->CreatePage("CKivDesk_Wnd_Zixun", WS_CHILD | WS_VISIBLE, area, &dialog, 169));
  page->PlacePane(2, area);
  EXPECT_TRUE(PumpUntil([&] { return news->Left()->GetRowCount() + news->Right()->GetRowCount() == 20; }));
  EXPECT_EQ(news->Left()->GetRowCount(), 10);
  EXPECT_EQ(news->Right()->GetRowCount(), 10);
  page->Window().DestroyWindow();
}

TEST_F(DeskRoomPagesTest, TheSideDialogIsDockedBelowTheCompactWindowAndF3FeedsItAndTheF10PageStaysHidden) {
  CRYKIVDeskDlg& dialog = Open();
  auto* side = dynamic_cast<CKivDesk_Dlg_Stock*>(dialog.StockDlg());
  ASSERT_NE(side, nullptr) << "the panes' own side dialog";
  EXPECT_TRUE(side->IsShown());
  CRect main, docked;
  dialog.GetWindowRect(&main);
  side->GetWindowRect(&docked);
  EXPECT_EQ(docked, CRect(main.left, main.bottom + 1, main.right, main.bottom + 1 + main.Height()));
  dialog.SetFocus();
  Screen().PressKey(VK_F3);
  const StockId shanghaiIndex = MakeStockId(1, kMarketShanghai);
  ASSERT_TRUE(PumpUntil([&] { return side->Stock() == shanghaiIndex; }));
  auto* tick = dynamic_cast<StockWindow*>(side->PageWindow(kSidePageTick));
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->CurrentStock(), shanghaiIndex) << "the shown page takes the stock";

  // A page switch makes the F10 page, the panes' own, and keeps it hidden.
  Post(WM_KIV_SELECT, kIdcFirstPageButton + kPageValue, 0);
  auto* f10 = dynamic_cast<CKivDesk_F10Wnd*>(dialog.F10Window());
  ASSERT_NE(f10, nullptr);
  EXPECT_FALSE(f10->IsWindowVisible());
  EXPECT_FALSE(f10->IsShownFlag());
}

}  // namespace
}  // namespace kiv::test
