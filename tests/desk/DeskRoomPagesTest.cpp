// The main dialog in the test's process with the program's room makers:
// the monitoring and value pages are the lists' own windows, and the news
// page, which no command of the dialog selects, is made by the dialog's
// page maker in its page area as any other page is, and shows the
// stand-in's twenty titles over its two lists.
#include <gtest/gtest.h>

#include <memory>

#include "desk/program/RoomMakers.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "lists/value/KivDesk_Wnd_Value.h"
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

}  // namespace
}  // namespace kiv::test
