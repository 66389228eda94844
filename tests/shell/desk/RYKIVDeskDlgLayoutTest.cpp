// The main dialog's construction and layout: the compact panel, the
// maximised terminal, the alert slots of the work area, the window property
// and the single-instance channel served while the window lives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/sys/ProfileFile.h"
#include "platform/sys/SingleInstance.h"
#include "shell/chrome/KivDesk_Title.h"
#include "shell/chrome/KivDesk_Wnd_HeadPhoto.h"
#include "shell/chrome/KivDesk_Wnd_ServerAddr.h"
#include "shell/chrome/KivDesk_Wnd_Toolbar.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/controls/KivDesk_Wnd_Tab2.h"
#include "tests/shell/desk/DeskTestSupport.h"
#include "tests/support/SkinPixels.h"

namespace kiv::test {
namespace {

class DeskLayoutTest : public DeskTest {
 protected:
  // The single instance's folder: a short one, as socket paths are bounded.
  static std::string InstanceFolder() { return "/tmp/kivdesk-test-" + std::to_string(::getpid()); }
  // The instance held as the program's first and handed to the window, as
  // start-up does.
  void HoldInstance() {
    instance_ = std::make_unique<SingleInstance>("KivDeskTest", InstanceFolder());
    ASSERT_EQ(instance_->Acquire(), SingleInstance::Role::kFirst);
    DeskEnvironment environment = GetDeskEnvironment();
    environment.instance = instance_.get();
    SetDeskEnvironment(environment);
  }

  // Pumps until the window has opened a stock (sent through the channel).
  bool WaitForAnOpen() {
    return WaitUntil(
        [&] {
          Pump();
          return !Calls("side", "OpenStock").empty();
        },
        std::chrono::seconds(60));
  }

  std::unique_ptr<SingleInstance> instance_;
};

CRect WindowRectOf(CWnd& wnd) {
  CRect rect;
  wnd.GetWindowRect(&rect);
  return rect;
}

TEST_F(DeskLayoutTest, OpensAsTheCompactPanelWithTheWatchListAndBothStrips) {
  CRYKIVDeskDlg& dlg = Open();
  const CRect window = WindowRectOf(dlg);
  EXPECT_EQ(window.Width(), 300);
  EXPECT_EQ(window.Height(), 250);
  EXPECT_EQ(dlg.WndState(), 1);
  EXPECT_EQ(dlg.GetProp(kInstanceProperty), reinterpret_cast<HANDLE>(1));
  std::string text;
  dlg.GetWindowText(text);
  EXPECT_EQ(text, kMainWindowText);
  EXPECT_EQ(ShownPages(), std::vector<int>({kPageWatchList}));
  ASSERT_NE(dlg.Tab(), nullptr);
  EXPECT_TRUE(dlg.Tab()->IsWindowVisible());
  // The second strip is hidden on the watch-list page.
  EXPECT_FALSE(dlg.Tab2()->IsWindowVisible());
  for (int slot = 0; slot < kPageButtonSlots; ++slot) {
    if (CKivDesk_Button* button = dlg.PageButton(slot)) {
      EXPECT_FALSE(button->IsWindowVisible()) << slot;
    }
  }
  EXPECT_EQ(dlg.PageButton(8), nullptr);  // no button 162
  // The watch list: the small list font, compact placement below the strip.
  EXPECT_EQ(Calls("watchlist", "SetFontIndirect"), std::vector<int64_t>({UiTheme().lfSmall.lfHeight}));
  StandInDeskPage* list = StandIn(kPageWatchList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->LastMode(), 1);
  EXPECT_EQ(list->LastRect().top, dlg.TitleHeight() + dlg.TabHeight() - 1);
  EXPECT_EQ(list->LastRect().left, 0);
  // The side dialog stands right below, as large as the panel.
  ASSERT_NE(dlg.StockDlg(), nullptr);
  EXPECT_TRUE(dlg.StockDlg()->IsShown());
  const CRect side = WindowRectOf(dlg.StockDlg()->Window());
  EXPECT_EQ(side, CRect(window.left, window.bottom + 1, window.right, window.bottom + 1 + 250));
  // The stock-table window is made hidden; the tray icon is recorded.
  ASSERT_NE(dlg.MarketWindow(), nullptr);
  EXPECT_FALSE(dlg.MarketWindow()->Window().IsWindowVisible());
  EXPECT_EQ(dlg.MarketWindow()->Window().GetDlgCtrlID(), 175);
  ASSERT_EQ(TrayIcons().size(), 1u);
  EXPECT_EQ(TrayIcons()[0].id, kTrayIconId);
  EXPECT_EQ(TrayIcons()[0].callbackMessage, WM_KIV_TRAY);
}

TEST_F(DeskLayoutTest, MaximisedShowsEightButtonsNoStripsAndTheListRightOfTheColumn) {
  CRYKIVDeskDlg& dlg = Open();
  // The compact panel's picture, on a grid, to compare after the restore;
  // without the ticker, whose figures change whenever a reply comes.
  auto compactPicture = [&] {
    std::vector<COLORREF> pixels;
    const std::unique_ptr<gdi::Surface> screen = Screen().ComposeScreen();
    CRect client;
    dlg.GetClientRect(&client);
    const CRect ticker = WindowRectOf(*dlg.ToolBar());
    for (int y = 1; y < client.bottom; y += 3) {
      for (int x = 1; x < client.right; x += 3) {
        CPoint p(x, y);
        dlg.ClientToScreen(&p);
        if (ticker.PtInRect(p)) continue;
        pixels.push_back(screen->PixelAt(p.x, p.y));
      }
    }
    return pixels;
  };
  const std::vector<COLORREF> compact = compactPicture();
  Maximise();
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(dlg.WndState(), 2);
  EXPECT_EQ(WindowRectOf(dlg), work);
  int visible = 0;
  for (int slot = 0; slot < kPageButtonSlots; ++slot) {
    CKivDesk_Button* button = dlg.PageButton(slot);
    if (button && button->IsWindowVisible()) ++visible;
  }
  EXPECT_EQ(visible, 8);
  EXPECT_FALSE(dlg.PageButton(kDeskPageTable[kPageRobot].button.slot)->IsWindowVisible());
  EXPECT_FALSE(dlg.Tab()->IsWindowVisible());
  EXPECT_FALSE(dlg.Tab2()->IsWindowVisible());
  EXPECT_FALSE(dlg.StockDlg()->IsShown());
  StandInDeskPage* list = StandIn(kPageWatchList);
  EXPECT_EQ(list->LastMode(), 2);
  EXPECT_EQ(list->LastRect().left, dlg.ButtonColumnWidth() + 1);
  EXPECT_EQ(list->LastRect().top, dlg.TitleHeight());
  EXPECT_TRUE(dlg.Title()->IsMaximized());
  // On screen: the empty page in the theme's background right of the column.
  Pump();
  const CRect page = list->LastRect();
  EXPECT_EQ(ClientPixel(dlg, page.CenterPoint().x, page.CenterPoint().y), UiTheme().clrBack);
  // Every shown page button in its skin, the first one lit.
  for (int slot : {0, 1, 2, 7}) {
    CKivDesk_Button* button = dlg.PageButton(slot);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ClientPixel(*button, 2, 2),
              SkinPixel(slot == 0 ? 144 : (slot == 1 ? 319 : (slot == 2 ? 134 : 238)), 2, 2))
        << "slot " << slot;
  }

  // The head photo fills the column between the title and the first
  // button; the server strip holds the column's bottom 30 pixels.
  CRect client;
  dlg.GetClientRect(&client);
  ASSERT_NE(dlg.HeadPhoto(), nullptr);
  ASSERT_NE(dlg.ServerAddr(), nullptr);
  CRect photo = WindowRectOf(*dlg.HeadPhoto());
  dlg.ScreenToClient(&photo);
  CRect first = WindowRectOf(*dlg.PageButton(0));
  dlg.ScreenToClient(&first);
  EXPECT_EQ(photo.top, dlg.TitleHeight());
  EXPECT_EQ(photo.bottom, first.top);
  CRect strip = WindowRectOf(*dlg.ServerAddr());
  dlg.ScreenToClient(&strip);
  EXPECT_EQ(strip.bottom, client.bottom);
  EXPECT_EQ(strip.Height(), 30);
  EXPECT_TRUE(dlg.ServerAddr()->IsWindowVisible());
  // The status toolbar spans the row below the page, right of the column.
  CRect ticker = WindowRectOf(*dlg.ToolBar());
  dlg.ScreenToClient(&ticker);
  EXPECT_EQ(ticker.bottom, client.bottom);
  EXPECT_EQ(ticker.top, list->LastRect().bottom + 1);
  EXPECT_EQ(ticker.left, dlg.ButtonColumnWidth() + 1);

  // Restore: the compact panel where it was, the side dialog back below.
  dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_EQ(dlg.WndState(), 1);
  EXPECT_EQ(WindowRectOf(dlg).Size(), CSize(300, 250));
  EXPECT_TRUE(dlg.StockDlg()->IsShown());
  EXPECT_FALSE(dlg.ServerAddr()->IsWindowVisible());
  EXPECT_FALSE(dlg.HeadPhoto()->IsWindowVisible());
  // The panel looks as it did: nothing of the maximised column is left over.
  EXPECT_EQ(compactPicture(), compact);
}

// Maximised, the dialog has made every child it makes at start (pages,
// page buttons, title bar, ticker, strips, stock table, server strip, head
// photo): each has an id of its own, and a button's id finds that button.
TEST_F(DeskLayoutTest, EveryChildHasAControlIdOfItsOwn) {
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  std::map<int, int> children;  // control id: children with it
  for (CWnd* child = dlg.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    ++children[child->GetDlgCtrlID()];
  }
  EXPECT_GE(children.size(), 9u + 6u);
  for (const auto& [id, count] : children) EXPECT_EQ(count, 1) << "control id " << id;
  for (int slot = 0; slot < kPageButtonSlots; ++slot) {
    if (CKivDesk_Button* button = dlg.PageButton(slot)) {
      EXPECT_EQ(dlg.GetDlgItem(DeskPageButtonId(slot)), button) << "slot " << slot;
    }
  }
}

TEST_F(DeskLayoutTest, PlacementMaximizeOpensCompactThenMaximises) {
  ::WritePrivateProfileString(kInterfaceSection, kPlacementKey, kPlacementMaximize, IniPath().c_str());
  dialog_ = std::make_unique<CRYKIVDeskDlg>();
  ASSERT_TRUE(dialog_->Create());
  // Before the posted command is handled the panel is compact.
  EXPECT_EQ(WindowRectOf(*dialog_).Size(), CSize(300, 250));
  EXPECT_EQ(dialog_->WndState(), 1);
  Pump();
  EXPECT_EQ(dialog_->WndState(), 2);
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(WindowRectOf(*dialog_), work);
}

TEST_F(DeskLayoutTest, TheWorkAreaGivesOneAlertSlotPer130Pixels) {
  // The headless screen is 1366 x 768 with a 40-pixel task bar: 728 / 130.
  CRYKIVDeskDlg& dlg = Open();
  EXPECT_EQ(dlg.AlertSlotCount(), 5);
}

TEST_F(DeskLayoutTest, ThePropertyAndTheInstanceChannelLiveWithTheWindow) {
  ASSERT_NO_FATAL_FAILURE(HoldInstance());
  const std::string folder = InstanceFolder();
  // Before the window exists a second start is refused.
  EXPECT_EQ(SendRaiseToInstance("KivDeskTest", folder), InstanceSendResult::kRefused);
  CRYKIVDeskDlg& dlg = Open();
  EXPECT_EQ(SendRaiseToInstance("KivDeskTest", folder), InstanceSendResult::kDelivered);
  EXPECT_EQ(SendCopyDataToInstance("KivDeskTest", "16777217", folder), InstanceSendResult::kDelivered);
  ASSERT_TRUE(WaitUntil(
      [&] {
        Pump();
        return dlg.KLineView() != nullptr || !Calls("side", "OpenStock").empty();
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(Calls("side", "OpenStock"), std::vector<int64_t>({0x01000001}));
  // A second start brings the window back from the tray.
  Post(WM_KIV_TO_TRAY);
  ASSERT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(SendRaiseToInstance("KivDeskTest", folder), InstanceSendResult::kDelivered);
  ASSERT_TRUE(WaitUntil(
      [&] {
        Pump();
        return dlg.IsWindowVisible() != FALSE;
      },
      std::chrono::seconds(60)));
  EXPECT_FALSE(dlg.IsMinimized());
  EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
  const HWND hwnd = dlg.m_hWnd;
  dlg.DestroyWindow();
  EXPECT_EQ(::GetProp(hwnd, kInstanceProperty), nullptr);
  EXPECT_EQ(SendRaiseToInstance("KivDeskTest", folder), InstanceSendResult::kRefused);
}

TEST_F(DeskLayoutTest, OpensSentFasterThanTheWindowTakesThemLeaveOneOpenTheNewest) {
  ASSERT_NO_FATAL_FAILURE(HoldInstance());
  std::vector<StockRecord> records;
  globals_->Stocks().CopyTo(records);
  std::vector<StockId> listed;
  for (const StockRecord& record : records) {
    if (StockMarket(record.id) == kMarketShenzhen && listed.size() < 300) listed.push_back(record.id);
  }
  ASSERT_GE(listed.size(), 100u);
  const std::string folder = InstanceFolder();
  CRYKIVDeskDlg& dlg = Open();
  // All taken by the channel while the UI thread does nothing.
  for (StockId stock : listed) {
    ASSERT_EQ(SendCopyDataToInstance("KivDeskTest", std::to_string(stock), folder), InstanceSendResult::kDelivered);
  }
  ASSERT_TRUE(WaitForAnOpen());
  Pump();
  EXPECT_EQ(Calls("side", "OpenStock"), std::vector<int64_t>({listed.back()}));
  // The next one is taken as before.
  StandInCallLog::Clear();
  ASSERT_EQ(SendCopyDataToInstance("KivDeskTest", std::to_string(listed[7]), folder), InstanceSendResult::kDelivered);
  ASSERT_TRUE(WaitForAnOpen());
  EXPECT_EQ(Calls("side", "OpenStock"), std::vector<int64_t>({listed[7]}));
  dlg.DestroyWindow();  // lets go of the channel before it goes
}

// What another program's code does, by what the stock table says of it:
// the sender hears the verdict, and only a listed stock changes the view.
struct ChannelCodeCase {
  const char* name;
  std::string text;
  InstanceSendResult answer;
  StockId opens;  // 0: nothing opens
};

TEST_F(DeskLayoutTest, TheChannelOpensOnlyWhatTheStockTableListsAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(HoldInstance());
  const std::string folder = InstanceFolder();
  CRYKIVDeskDlg& dlg = Open();
  Maximise();
  // No stock table yet: nothing can be told known or not, so nothing is
  // taken, and the sender hears "not now" rather than "unknown".
  globals_->Stocks().Clear();
  EXPECT_EQ(SendCopyDataToInstance("KivDeskTest", "600000", folder), InstanceSendResult::kRefused);
  Pump();
  EXPECT_TRUE(Calls("stockview", "SetStock").empty());
  ASSERT_NO_FATAL_FAILURE(LoadStockTable());
  StockRecord record;
  for (StockId unlisted : {MakeStockId(600036, kMarketShanghai), MakeStockId(999999, kMarketShanghai),
                           MakeStockId(600000, kMarketShenzhen)}) {
    ASSERT_FALSE(globals_->Stocks().Find(unlisted, record)) << unlisted;
  }
  const ChannelCodeCase cases[] = {
      {"share", "600000", InstanceSendResult::kDelivered, MakeStockId(600000, kMarketShanghai)},
      {"unlistedShare", "600036", InstanceSendResult::kRejected, 0},
      {"sector", "880001", InstanceSendResult::kDelivered, MakeStockId(880001, kMarketFourthBoard)},
      {"unlistedCodeAfterASector", "999999", InstanceSendResult::kRejected, 0},
      {"bareShenzhenShare", "000001", InstanceSendResult::kDelivered, MakeStockId(1, kMarketShenzhen)},
      {"indexWithItsMarket", "16777217", InstanceSendResult::kDelivered, MakeStockId(1, kMarketShanghai)},
      {"listedCodeInAMarketWithoutIt", std::to_string(MakeStockId(600000, kMarketShenzhen)),
       InstanceSendResult::kRejected, 0},
      // The options of market 50 come from the HTTP services: the table
      // holds none, and their key is taken as sent.
      {"option", "838860801", InstanceSendResult::kDelivered, 0x32000001},
      {"notANumber", "60000a", InstanceSendResult::kRejected, 0},
      {"empty", "", InstanceSendResult::kRejected, 0},
  };
  for (const ChannelCodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandInCallLog::Clear();
    ASSERT_EQ(SendCopyDataToInstance("KivDeskTest", c.text, folder), c.answer);
    if (c.opens) {
      ASSERT_TRUE(WaitUntil(
          [&] {
            Pump();
            return !Calls("stockview", "SetStock").empty();
          },
          std::chrono::seconds(60)));
      EXPECT_EQ(Calls("stockview", "SetStock"), std::vector<int64_t>({c.opens}));
      EXPECT_EQ(Calls("side", "OpenStock"), std::vector<int64_t>({c.opens}));
    } else {
      // Whatever the handler offered was posted before the answer came.
      Pump();
      EXPECT_TRUE(Calls("stockview", "SetStock").empty());
      EXPECT_TRUE(Calls("side", "OpenStock").empty());
      EXPECT_FALSE(dlg.CopyDataTab());
    }
  }
  dlg.DestroyWindow();  // lets go of the channel before it goes
}

}  // namespace
}  // namespace kiv::test
