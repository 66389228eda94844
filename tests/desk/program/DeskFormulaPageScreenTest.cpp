// Pages 10 and 11 of the main dialog as a user would meet them, were a
// command to show them: the main dialog runs in the test's process with the
// program's room makers, against the stand-in, on a private X server that
// xdotool drives. On page 10 a click on "公式选股", "MA线多头排列" chosen
// and OK fill the result list with the stand-in's picks while the window
// keeps painting; a double-click on a row opens that stock in the stock
// view. Page 11 shows its three bands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/CachePath.h"
#include "data/GlobalObjects.h"
#include "data/ServerConfig.h"
#include "desk/program/RoomMakers.h"
#include "desk/startup/UserStore.h"
#include "lists/ListIds.h"
#include "lists/formula/KivDesk_Wnd_ZHXG.h"
#include "lists/invest/KivDesk_Wnd_Invesment.h"
#include "platform/core/MessageLoop.h"
#include "platform/ui/ListBox.h"
#include "res/ResourceTables.h"
#include "shell/desk/DeskEnvironment.h"
#include "shell/desk/RYKIVDeskDlg.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/ShellPlugins.h"
#include "tests/shell/ModalDriver.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbScreen.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {
namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr uint32_t kMaBullMask = 0x10;  // MA线多头排列

class DeskFormulaPageScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbScreen::Available() || std::system("command -v xdotool >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    ResetWindowSystemForTesting();
    ASSERT_TRUE(standin_.Start()) << standin_.LastError();
    ASSERT_TRUE(screen_.Open(kWidth, kHeight));
    res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), kWidth, kHeight);

    // The caches and the stored stock table in the test's own folder.
    SetDataFolder(folder_.File("Data"));
    saved_ = GetServerConfig();
    ServerConfig config = saved_;
    config.marketPort = standin_.MarketPort();
    config.blockPort = standin_.BlockPort();
    SetServerConfig(config);
    // The data servers the store offers: the stand-in's.
    WriteFileBytes(folder_.File("IPConfig.CSV"), "Data1Ip,127.0.0.1&stand-in\n");
    GlobalObjectsOptions options;
    options.config.programFolder = folder_.path().string();
    options.config.startServerListThread = false;
    options.watchIniPath = folder_.File("system-watch.ini");
    globals_ = std::make_unique<KivGlobalObjects>(options);
    ASSERT_TRUE(OpenUserStore(globals_->Config(), folder_.path().string(), "ry0001", "123456", false).open);
    ASSERT_TRUE(globals_->Net().AddServer("127.0.0.1", standin_.MarketPort(), "stand-in"));

    GetShellPlugins() = ShellPlugins();
    RegisterRoomMakers(GetShellPlugins(), *globals_);
    DeskEnvironment environment;
    environment.globals = globals_.get();
    environment.systemIniPath = folder_.File("system.ini");
    environment.programFolder = folder_.path().string() + "/";
    SetDeskEnvironment(environment);
    dialog_ = std::make_unique<CRYKIVDeskDlg>();
    ASSERT_TRUE(dialog_->Create());
    dialog_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    PumpPendingMessages();
  }
  void TearDown() override {
    // As the program ends: the network first, then the windows.
    if (globals_) globals_->Shutdown();
    if (dialog_ && ::IsWindow(dialog_->m_hWnd)) dialog_->DestroyWindow();
    dialog_.reset();
    EXPECT_TRUE(PumpUntil([] { return FormulaResultList::RunningScans() == 0; }));
    ResetWindowSystemForTesting();
    screen_.Close();
    globals_.reset();
    SetDeskEnvironment(DeskEnvironment());
    GetShellPlugins() = ShellPlugins();
    SetServerConfig(saved_);
    SetDataFolder("");
    standin_.Stop();
  }

  bool Xdo(const std::string& arguments) {
    return std::system(("DISPLAY=" + screen_.Display() + " xdotool " + arguments).c_str()) == 0;
  }
  // The pointer moved there (and seen there), then the clicks.
  bool ClickAt(CPoint point, int clicks = 1) {
    return Xdo("mousemove --sync " + std::to_string(point.x) + " " + std::to_string(point.y)) &&
           Xdo("click --repeat " + std::to_string(clicks) + " --delay 80 1");
  }
  static CPoint Centre(HWND hwnd) {
    CRect rect;
    ::GetWindowRect(hwnd, &rect);
    return rect.CenterPoint();
  }
  CKivDesk_Wnd_ZHXG* FormulaPage() {
    DeskPage* page = dialog_->PageWindow(10);
    return page ? dynamic_cast<CKivDesk_Wnd_ZHXG*>(&page->Window()) : nullptr;
  }
  std::vector<std::pair<StockId, std::string>> Picks(uint32_t mask) {
    standin::BlockRequestEntry request;
    request.kind = kFormulaRequestKind;
    request.key = mask;
    std::vector<std::pair<StockId, std::string>> rows;
    for (uint32_t key : standin_.Block().PickedKeys(request)) {
      rows.emplace_back(key, standin_.Service().GetUniverse().Find(key)->name);
    }
    return rows;
  }

  standin::StandinServer standin_{StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0))};
  XvfbScreen screen_;
  ScratchFolder folder_;
  ServerConfig saved_;
  std::unique_ptr<KivGlobalObjects> globals_;
  std::unique_ptr<CRYKIVDeskDlg> dialog_;
};

TEST_F(DeskFormulaPageScreenTest, PicksByAConditionOpenOneAndShowTheInvestmentPage) {
  dialog_->SwitchToPage(10);
  PumpPendingMessages();
  CKivDesk_Wnd_ZHXG* page = FormulaPage();
  ASSERT_NE(page, nullptr);
  FormulaResultList* list = page->ResultList();
  ASSERT_NE(list, nullptr);
  const HWND pickButton = page->Button(0)->m_hWnd;
  // The button's caption: pixels of its colour (text anti-aliased, so near).
  const auto buttonShown = [&](const Screenshot& s) {
    CRect r;
    ::GetWindowRect(pickButton, &r);
    return s.CountNear(r, CKivDesk_Button::kNormalCaption) > 10;
  };
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil(buttonShown, &shot, "desk-formula-page"));

  // The stand-in holds its reply until the test has seen the window paint.
  std::atomic<bool> release{false};
  std::atomic<bool> asked{false};
  standin_.Block().SetOverride([&](const standin::BlockRequestEntry& request) {
    asked = true;
    for (int i = 0; i < 60000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return standin_.Block().ServedReply(request);
  });

  // The user: a click on 公式选股, MA线多头排列 chosen with ">", then OK.
  std::atomic<bool> chosen{false};
  ModalDriver driver;
  driver.Run(
      [&] { return PumpUntil([&] { return chosen.load(); }, 120000) ? INT_PTR(0) : INT_PTR(-1); },
      [&](ModalDriver& d) {
        // Window positions are read on the UI thread.
        const auto centreOf = [&d](const std::function<HWND()>& window) {
          CPoint centre;
          d.OnUi([&] { centre = Centre(window()); });
          return centre;
        };
        ASSERT_TRUE(ClickAt(centreOf([&] { return pickButton; })));
        HWND conditions = nullptr;
        ASSERT_TRUE(d.WaitOnUi([&] {
          const HWND active = ::GetActiveWindow();
          if (active && ::GetDlgItem(active, kIdcFormulaAvailable) && ::IsWindowVisible(active)) {
            conditions = active;
          }
          return conditions != nullptr;
        }));
        CPoint item;
        d.OnUi([&] {
          auto* available = dynamic_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(conditions, kIdcFormulaAvailable)));
          const int index = available->FindStringExact(-1, "MA线多头排列");
          const int height = available->GetItemHeight(0);
          item = CPoint(8, index * height + height / 2);
          available->ClientToScreen(&item);
        });
        ASSERT_TRUE(ClickAt(item));
        ASSERT_TRUE(d.WaitOnUi([&] {
          return dynamic_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(conditions, kIdcFormulaAvailable)))
                     ->GetSelCount() == 1;
        }));
        ASSERT_TRUE(ClickAt(centreOf([&] { return ::GetDlgItem(conditions, kIdcFormulaAdd); })));
        ASSERT_TRUE(d.WaitOnUi([&] {
          return dynamic_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(conditions, kIdcFormulaChosen)))->GetCount() ==
                 1;
        }));
        ASSERT_TRUE(ClickAt(centreOf([&] { return ::GetDlgItem(conditions, IDOK); })));
        ASSERT_TRUE(d.WaitOnUi([&] { return !::IsWindow(conditions); }));
        chosen = true;
      },
      [] { return ::GetActiveWindow(); });
  ASSERT_TRUE(chosen.load());
  ASSERT_TRUE(PumpUntil([&] { return asked.load(); }));
  EXPECT_TRUE(list->Scanning());
  EXPECT_EQ(list->ConditionMask(), kMaBullMask);

  // While the server takes its time, the window keeps painting: the page
  // hidden leaves the dialog's back where its buttons were, shown again it
  // paints them.
  page->ShowWindow(SW_HIDE);
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !buttonShown(s); }, &shot, "desk-formula-hidden"));
  page->ShowWindow(SW_SHOW);
  ASSERT_TRUE(screen_.ShootUntil(buttonShown, &shot, "desk-formula-waiting"));
  EXPECT_TRUE(list->Scanning());
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return !list->Scanning(); }));

  const auto picks = Picks(kMaBullMask);
  ASSERT_FALSE(picks.empty());
  const std::vector<FormulaRow> rows = list->Rows();
  ASSERT_EQ(rows.size(), picks.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].stock, picks[i].first) << i;
    EXPECT_EQ(rows[i].name, picks[i].second) << i;
  }
  // Codes and names on the screen: the first row's cells hold text.
  CRect listRect;
  list->GetWindowRect(&listRect);
  const CRect area = list->RowsArea();
  const CRect firstRow(listRect.left + 40, listRect.top + area.top, listRect.left + 200,
                       listRect.top + area.top + list->RowHeight());
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& s) { return s.CountUnlike(firstRow, CKivListCtrl::kEvenRow) > 40; },
                         &shot, "desk-formula-picks"));

  // A double-click on the first row opens it in the stock view.
  ASSERT_TRUE(ClickAt(CPoint(firstRow.left + 30, firstRow.CenterPoint().y), 2));
  ASSERT_TRUE(PumpUntil([&] {
    return dialog_->Page() == 9 && dialog_->KLineView() && dialog_->KLineView()->GetStock() == rows[0].stock;
  }));

  // Page 11: its three bands, each headed by a strip.
  dialog_->SwitchToPage(11);
  PumpPendingMessages();
  DeskPage* invest = dialog_->PageWindow(11);
  ASSERT_NE(invest, nullptr);
  CRect bands;
  invest->Window().GetWindowRect(&bands);
  ASSERT_GT(bands.Height(), 0);
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        for (int top : {0, bands.Height() / 3, 2 * bands.Height() / 3}) {
          if (!NearColour(s.Pixel(bands.right - 5, bands.top + top + 2), CKivDesk_Wnd_Invesment::kTitleStrip))
            return false;
        }
        return true;
      },
      &shot, "desk-investment-page"));
}

}  // namespace
}  // namespace kiv::test
