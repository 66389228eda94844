// The main dialog in the test's process with the program's room makers:
// the monitoring and value pages are the lists' own windows, and the news
// page, which no command of the dialog selects, is made by the dialog's
// page maker in its page area as any other page is, and shows the
// stand-in's twenty titles over its two lists. The side dialog below the
// compact window and the hidden F10 page are the panes room's. Every page
// number and every other window of the table is made by its room's maker.
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "desk/program/RoomMakers.h"
#include "lists/formula/KivDesk_Wnd_ZHXG.h"
#include "lists/invest/KivDesk_Wnd_Invesment.h"
#include "lists/mainforce/KivDesk_Wnd_Zhuli.h"
#include "lists/market/KivDesk_Wnd_Market.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "lists/ranking/KivDesk_Wnd_Genre.h"
#include "lists/ranking/KivDesk_Wnd_PoolEx.h"
#include "lists/ranking/KivDesk_Wnd_Rise.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "lists/value/KivDesk_Wnd_Value.h"
#include "lists/watch/KivDesk_List_Zixuan3.h"
#include "lists/watch/KivDesk_List_Zixuan4.h"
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

// The class of what a maker made, or of nothing.
template <class Made>
std::type_index ClassOf(const std::unique_ptr<Made>& made) {
  return made ? std::type_index(typeid(*made)) : std::type_index(typeid(void));
}

TEST_F(DeskRoomPagesTest, EachPageNumberAndWindowComesFromItsRoomsMaker) {
  // By page number: the lists' pages; the others come through their own
  // makers, and the page maker makes nothing for them.
  const struct {
    int page;
    std::type_index made;
  } pages[] = {
      {kPageWatchList, typeid(void)},
      {kPagePool, typeid(CKivDesk_Wnd_PoolEx)},
      {kPageRise, typeid(CKivDesk_Wnd_Rise)},
      {kPageMonitor, typeid(void)},
      {kPageValue, typeid(CKivDesk_Wnd_Value)},
      {kPageSectors, typeid(void)},
      {kPageMainForce, typeid(CKivDesk_Wnd_Zhuli)},
      {kPageMarkRisk, typeid(CKivDesk_Wnd_MarkRisk)},
      {kPageNews, typeid(CKivDesk_Wnd_Zixun)},
      {kPageStockView, typeid(void)},
      {kPageFormula, typeid(CKivDesk_Wnd_ZHXG)},
      {kPageInvestment, typeid(CKivDesk_Wnd_Invesment)},
      {kPageRobot, typeid(void)},
  };
  ASSERT_EQ(std::size(pages), static_cast<size_t>(kPageCount));
  for (const auto& c : pages) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    EXPECT_EQ(ClassOf(GetShellPlugins().page(c.page, {})), c.made);
  }

  EXPECT_EQ(ClassOf(MakeDeskWatchList()), typeid(CKivDesk_List_Zixuan3));
  EXPECT_EQ(ClassOf(MakeCompactWatchList()), typeid(CKivDesk_List_Zixuan4));
  EXPECT_EQ(ClassOf(MakeDeskMonitoringPage({})), typeid(CKivDesk_Wnd_ShortEx));
  EXPECT_EQ(ClassOf(MakeDeskSectorPage({})), typeid(CKivDesk_Wnd_Genre));
  EXPECT_EQ(ClassOf(MakeDeskStockTableWindow()), typeid(CKivDesk_Wnd_Market));
  EXPECT_EQ(ClassOf(MakeDeskStockView({})), typeid(CKivDesk_Wnd_KLine));
  EXPECT_EQ(ClassOf(MakeDeskSideDialog()), typeid(CKivDesk_Dlg_Stock));
  EXPECT_EQ(ClassOf(MakeDeskF10Window({})), typeid(CKivDesk_F10Wnd));
  EXPECT_EQ(ClassOf(MakeDeskRobotPage({})), typeid(CKivDesk_Wnd_Robot));
  EXPECT_EQ(ClassOf(MakeAllAnalysisDialog(nullptr)), typeid(CAnalysisallDlg));
  EXPECT_EQ(ClassOf(MakePersonAnalysisDialog(nullptr)), typeid(CAnalysispersonDlg));
}

TEST_F(DeskRoomPagesTest, TheListPagesAreTheRoomsOwnAndTheNewsPageShowsItsTwentyTitles) {
  CRYKIVDeskDlg& dialog = Open();
  Maximise();
  ASSERT_TRUE(dialog.CreateShortEx());
  EXPECT_NE(dynamic_cast<CKivDesk_Wnd_ShortEx*>(dialog.PageWindow(kPageMonitor)), nullptr);
  Post(WM_KIV_SELECT, kIdcFirstPageButton + kPageValue, 0);
  EXPECT_EQ(dialog.Page(), kPageValue);
  auto* value = dynamic_cast<CKivDesk_Wnd_Value*>(dialog.PageWindow(kPageValue));
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->IsWindowVisible());

  // As the dialog makes a page: its maker, its window name and id, its
  // page area.
  std::unique_ptr<DeskPage> page = MakeDeskPage(kPageNews, {});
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
