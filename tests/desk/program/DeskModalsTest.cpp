// Every modal dialog the terminal runs, over the maximised main dialog with
// the program's rooms: while it is up, a click on the main window's close
// button or on a page button does nothing, the main window, the side dialog,
// the mask, the monitor window and an alert pop-up take no input, and when
// it ends exactly the windows that were enabled before are enabled again; a
// click on the tray icon shows no menu and restores nothing.
// The interval statistics of a chart go when the stock view is hidden.
// An open request through the single-instance channel under each of them
// changes nothing: the dialog comes forward and the sender hears that a
// dialog is open.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/ChartIds.h"
#include "chart/engine/window/KIVKLineBlock.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "chart/view/StockViewIds.h"
#include "desk/program/RoomMakers.h"
#include "platform/core/MessageLoop.h"
#include "platform/sys/SingleInstance.h"
#include "shell/chrome/KivDesk_Dlg_Msg.h"
#include "shell/chrome/KivDesk_Dlg_Tip.h"
#include "shell/chrome/KivDesk_Title.h"
#include "tests/shell/ModalDriver.h"
#include "tests/shell/desk/DeskTestSupport.h"
#include "tests/support/ShortFolder.h"

namespace kiv::test {
namespace {

const StockId kShare = MakeStockId(600000, kMarketShanghai);
const StockId kIndex = MakeStockId(1, kMarketShanghai);

class DeskModalsTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterRoomMakers(GetShellPlugins(), *globals_);
  }

  CKivDesk_Wnd_KLine* View() {
    DeskPage* page = dialog_->PageWindow(kPageStockView);
    return page ? dynamic_cast<CKivDesk_Wnd_KLine*>(&page->Window()) : nullptr;
  }
  // The main dialog maximised on the stock's day chart, its bars loaded.
  void OpenOnDayChart(StockId stock) {
    OpenStock(stock);
    ASSERT_EQ(dialog_->Page(), kPageStockView);
    CKivDesk_Wnd_KLine* view = View();
    ASSERT_NE(view, nullptr);
    view->PeriodTab()->SetCurSel(kViewTabDay);
    view->SendMessage(WM_KIV_SELECT, kIdcViewPeriodTab, kViewTabDay);
    Pump();
    ASSERT_NE(view->Chart(), nullptr);
    ASSERT_TRUE(PumpUntil([&] {
      const CKLineSeries* series = view->Chart()->Model().Series();
      return series && series->GetCount() > 0 && view->Chart()->Model().GetStockId() == stock &&
             view->Chart()->IsWindowVisible();
    }));
  }

  // The windows whose input a modal dialog takes away, by name.
  std::map<std::string, HWND> Watched() {
    std::map<std::string, HWND> windows = {{"main", dialog_->m_hWnd}};
    if (dialog_->StockDlg()) windows["side"] = dialog_->StockDlg()->Window().m_hWnd;
    if (dialog_->TipDlg()) windows["monitor"] = dialog_->TipDlg()->m_hWnd;
    if (View()) windows["mask"] = View()->Mask().m_hWnd;
    if (dialog_->AlertInSlot(0)) windows["alert"] = dialog_->AlertInSlot(0)->m_hWnd;
    return windows;
  }
  static std::string Enabled(const std::map<std::string, HWND>& windows) {
    std::string states;
    for (const auto& [name, hwnd] : windows) states += name + (::IsWindowEnabled(hwnd) ? "+ " : "- ");
    return states;
  }
  // The modal window up now: the main window disabled, the active window
  // shown and enabled, none of the watched ones (an alert that came
  // meanwhile is disabled).
  HWND ModalUp(const std::map<std::string, HWND>& windows) {
    const HWND active = ::GetActiveWindow();
    if (dialog_->IsWindowEnabled() || !active || !::IsWindowVisible(active) || !::IsWindowEnabled(active)) {
      return nullptr;
    }
    for (const auto& entry : windows) {
      if (entry.second == active) return nullptr;
    }
    return active;
  }
  // Every kind of modal dialog the terminal runs over its stock view.
  struct Case {
    const char* what;
    StockId stock;              // the day chart it runs over
    std::function<void()> run;  // on the UI thread: returns when the dialog has ended
  };
  std::vector<Case> Cases() {
    return {
        {"投顾 on a share: the proposal over the mask", kShare,
         [this] { View()->SendMessage(WM_KIV_SELECT, kIdcViewAdvice, 0); }},
        {"投顾 on an index: the service plan over the mask", kIndex,
         [this] { View()->SendMessage(WM_KIV_SELECT, kIdcViewAdvice, 0); }},
        {"区间统计 from the chart's menu", kShare,
         [this] { View()->Chart()->SendMessage(WM_COMMAND, kIdmIntervalStats, 0); }},
        {"均线参数设置 from the chart's menu", kShare,
         [this] {
           // The settings are those of the plot under the pointer: the prices'.
           CRect chart;
           View()->Chart()->GetWindowRect(&chart);
           Screen().MoveMouse(CPoint(chart.CenterPoint().x, chart.top + chart.Height() / 3));
           PumpPendingMessages();
           View()->Chart()->SendMessage(WM_COMMAND, kIdmMASettings, 0);
         }},
        {"修改密码 from the title bar", kShare, [this] { dialog_->SendMessage(WM_KIV_CHANGE_PASSWORD, 0, 0); }},
        {"风险揭示 from the title bar", kShare, [this] { dialog_->SendMessage(WM_KIV_RISK_NOTICE, 0, 0); }},
        {"关于 from the tray's menu", kShare,
         [this] {
           menuAnswer_ = static_cast<int>(kTrayMenuAbout);
           dialog_->SendMessage(WM_KIV_TRAY, kTrayIconId, WM_RBUTTONDOWN);
           menuAnswer_ = -1;
         }},
        {"a message box of the main window", kShare, [] { AfxMessageBox("box"); }},

    };
  }
  // The single instance held as the program's first and handed to the
  // window, as start-up does (before Open).
  void HoldInstance() {
    ASSERT_FALSE(instanceFolder_.path().empty());
    instance_ = std::make_unique<SingleInstance>("KivDeskModals", instanceFolder_.path());
    ASSERT_EQ(instance_->Acquire(), SingleInstance::Role::kFirst);
    DeskEnvironment environment = GetDeskEnvironment();
    environment.instance = instance_.get();
    SetDeskEnvironment(environment);
  }
  InstanceSendResult SendOpen(const std::string& code) {
    return SendCopyDataToInstance("KivDeskModals", code, instanceFolder_.path(), 30000);
  }
  StockId ChartStock() { return View() && View()->Chart() ? View()->Chart()->Model().GetStockId() : 0; }

  ShortFolder instanceFolder_;
  std::unique_ptr<SingleInstance> instance_;
  static CPoint Centre(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    return r.CenterPoint();
  }
};

TEST_F(DeskModalsTest, EveryModalDialogKeepsTheMainWindowAndItsPopupsStillAndGivesBackWhatItTook) {
  const std::vector<Case> cases = Cases();
  CRYKIVDeskDlg& dialog = Open();
  Maximise();
  // An alert pop-up beside the main window.
  auto alert = std::make_unique<WatchAlert>();
  alert->stock = kShare;
  PostOwned(dialog.m_hWnd, WM_KIV_SHOW_ALERT, std::move(alert), 1);
  Pump();
  ASSERT_NE(dialog.AlertInSlot(0), nullptr);
  // Boxes stay up until the script ends them.
  boxAnswer_ = [](const ui::MessageBoxRequest&) { return 0; };
  // A window of nobody's in a corner: the clicks before one on it have been
  // routed once it has its own.
  TestWnd* probe = Top("probe", CRect(0, 748, 20, 768));
  size_t probeClicks = 0;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(OpenOnDayChart(c.stock));
    const int page = dialog.Page();
    // The monitor window starts disabled in one case: it stays so.
    const bool monitorOff = std::string(c.what).find("关于") != std::string::npos;
    if (monitorOff) dialog.TipDlg()->EnableWindow(FALSE);
    const std::map<std::string, HWND> windows = Watched();
    const std::string before = Enabled(windows);
    std::string during;
    HWND modal = nullptr;
    ModalDriver driver;
    driver.Run(
        [&] {
          c.run();
          return INT_PTR(0);
        },
        [&](ModalDriver& d) {
          ASSERT_TRUE(d.WaitOnUi([&] { return (modal = ModalUp(windows)) != nullptr; }));
          d.OnUi([&] { during = Enabled(windows); });
          // The main window's close button and a page button, then the side
          // dialog and the alert: clicked, taken by nobody.
          d.OnUi([&] {
            Screen().Click(Centre(dialog.Title()->Button(CKivDesk_Title::kExit)->m_hWnd));
            Screen().Click(Centre(dialog.GetDlgItem(kIdcFirstPageButton + kPageValue)->m_hWnd));
            Screen().Click(Centre(windows.at("side")));
            Screen().Click(Centre(windows.at("alert")));
            Screen().Click(Centre(probe->m_hWnd));
          });
          ++probeClicks;
          ASSERT_TRUE(d.WaitOnUi([&] { return Of("probe", WM_LBUTTONUP).size() == probeClicks; }));
          // The tray icon: no menu, no restore.
          size_t menus = 0;
          d.OnUi([&] {
            menus = menus_.size();
            dialog.PostMessage(WM_KIV_TRAY, kTrayIconId, WM_RBUTTONDOWN);
            dialog.PostMessage(WM_KIV_TRAY, kTrayIconId, WM_LBUTTONDOWN);
          });
          for (int round = 0; round < 3; ++round) d.OnUi([] {});
          EXPECT_TRUE(d.AskUi([&] { return menus_.size() == menus; }));
          EXPECT_TRUE(d.AskUi([&] { return ::IsWindowVisible(dialog.m_hWnd) && dialog.Page() == page; }));
          EXPECT_TRUE(d.AskUi([&] { return ::IsWindow(modal) && ::IsWindowVisible(modal); }));
          d.OnUi([&] { ::EndDialog(modal, IDCANCEL); });
        },
        [&] { return modal; });
    Pump();
    EXPECT_FALSE(::IsWindow(modal) && ::IsWindowVisible(modal));
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.Page(), page);
    EXPECT_EQ(before, monitorOff ? "alert+ main+ mask+ monitor- side+ " : "alert+ main+ mask+ monitor+ side+ ");
    EXPECT_EQ(during, "alert- main- mask- monitor- side- ");
    EXPECT_EQ(Enabled(windows), before);
    if (monitorOff) dialog.TipDlg()->EnableWindow(TRUE);
  }
}

TEST_F(DeskModalsTest, TheIntervalStatisticsGoWhenTheStockViewIsHidden) {
  CRYKIVDeskDlg& dialog = Open();
  Maximise();
  ASSERT_NO_FATAL_FAILURE(OpenOnDayChart(kShare));
  const std::map<std::string, HWND> windows = Watched();
  HWND modal = nullptr;
  ModalDriver driver;
  driver.Run([&] { return View()->Chart()->SendMessage(WM_COMMAND, kIdmIntervalStats, 0); },
             [&](ModalDriver& d) {
               ASSERT_TRUE(d.WaitOnUi([&] { return (modal = ModalUp(windows)) != nullptr; }));
               // The compact window replaces the maximised one (as a restore from
               // outside does): the view is hidden, and its box goes with it.
               d.OnUi([&] { dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0); });
               EXPECT_TRUE(d.WaitOnUi([&] { return !View()->IsWindowVisible(); }));
               EXPECT_TRUE(d.WaitOnUi([&] { return !::IsWindow(modal) || !::IsWindowVisible(modal); }));
             },
             [&] { return modal; });
  Pump();
  EXPECT_TRUE(dialog.IsWindowEnabled());
  EXPECT_FALSE(View()->IsWindowVisible());
}

TEST_F(DeskModalsTest, AnOpenFromAnotherProcessUnderAModalDialogChangesNothingAndBringsTheDialogForward) {
  ASSERT_NO_FATAL_FAILURE(HoldInstance());
  const std::vector<Case> cases = Cases();
  CRYKIVDeskDlg& dialog = Open();
  Maximise();
  boxAnswer_ = [](const ui::MessageBoxRequest&) { return 0; };
  // A window of nobody's, made the foreground one while the dialog is up.
  TestWnd* elsewhere = Top("elsewhere", CRect(0, 748, 20, 768));
  // A listed share that none of the cases shows.
  const std::string other = "000001";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(OpenOnDayChart(c.stock));
    const std::map<std::string, HWND> windows = Watched();
    const int page = dialog.Page();
    HWND modal = nullptr;
    ModalDriver driver;
    driver.Run(
        [&] {
          c.run();
          return INT_PTR(0);
        },
        [&](ModalDriver& d) {
          ASSERT_TRUE(d.WaitOnUi([&] { return (modal = ModalUp(windows)) != nullptr; }));
          d.OnUi([&] { ::SetForegroundWindow(elsewhere->m_hWnd); });
          ASSERT_TRUE(d.AskUi([&] { return ::GetForegroundWindow() == elsewhere->m_hWnd; }));
          EXPECT_EQ(SendOpen(other), InstanceSendResult::kBusy);
          EXPECT_TRUE(d.WaitOnUi([&] { return ::GetForegroundWindow() == modal; }));
          for (int round = 0; round < 3; ++round) d.OnUi([] {});
          EXPECT_TRUE(d.AskUi([&] { return ::IsWindow(modal) && ::IsWindowVisible(modal); }));
          EXPECT_TRUE(d.AskUi([&] { return ::GetForegroundWindow() == modal; }));
          EXPECT_TRUE(d.AskUi([&] { return dialog.Page() == page && ChartStock() == c.stock; }));
          EXPECT_TRUE(d.AskUi([&] { return !dialog.CopyDataTab(); }));
          d.OnUi([&] { ::EndDialog(modal, IDCANCEL); });
        },
        [&] { return modal; });
    Pump();
    // Nothing waited for the dialog to end either.
    EXPECT_EQ(dialog.Page(), page);
    EXPECT_EQ(ChartStock(), c.stock);
    EXPECT_TRUE(dialog.IsWindowEnabled());
  }
  // With no dialog up the same request opens the share.
  EXPECT_EQ(SendOpen(other), InstanceSendResult::kDelivered);
  EXPECT_TRUE(PumpUntil([&] { return ChartStock() == MakeStockId(1, kMarketShenzhen); }));
}

TEST_F(DeskModalsTest, AnOpenTakenJustBeforeAModalDialogOpensChangesNothingUnderIt) {
  ASSERT_NO_FATAL_FAILURE(HoldInstance());
  CRYKIVDeskDlg& dialog = Open();
  Maximise();
  ASSERT_NO_FATAL_FAILURE(OpenOnDayChart(kShare));
  const std::map<std::string, HWND> windows = Watched();
  boxAnswer_ = [](const ui::MessageBoxRequest&) { return 0; };
  HWND modal = nullptr;
  ModalDriver driver;
  driver.Run(
      [&] {
        // Taken by the channel while no dialog was up: the window hears of
        // it only inside the box's loop.
        EXPECT_EQ(SendOpen("000001"), InstanceSendResult::kDelivered);
        AfxMessageBox("box");
        return INT_PTR(0);
      },
      [&](ModalDriver& d) {
        ASSERT_TRUE(d.WaitOnUi([&] { return (modal = ModalUp(windows)) != nullptr; }));
        for (int round = 0; round < 3; ++round) d.OnUi([] {});
        EXPECT_TRUE(d.AskUi([&] { return ::IsWindow(modal) && ::IsWindowVisible(modal); }));
        EXPECT_TRUE(d.AskUi([&] { return ChartStock() == kShare && !dialog.CopyDataTab(); }));
        d.OnUi([&] { ::EndDialog(modal, IDCANCEL); });
      },
      [&] { return modal; });
  Pump();
  EXPECT_EQ(ChartStock(), kShare);
}

}  // namespace
}  // namespace kiv::test
