// CRYKIVDeskDlg: the tray icon and its menu, the hover monitor window,
// minimising to the tray, the alert pop-ups, the removal of an own stock,
// the forced-logout notice, the two user manuals and the exit.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/GlobalObjects.h"
#include "data/HttpClient.h"
#include "data/ServerConfig.h"
#include "platform/core/WinUser.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Files.h"
#include "platform/sys/ProfileFile.h"
#include "platform/sys/Shell.h"
#include "platform/sys/Thread.h"
#include "platform/sys/Trace.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "shell/chrome/KivDesk_Dlg_Msg.h"
#include "shell/chrome/KivDesk_Dlg_Tip.h"
#include "shell/chrome/Kiv_Dlg_About.h"
#include "shell/desk/DeskEnvironment.h"
#include "shell/desk/DeskIds.h"
#include "shell/desk/RYKIVDeskDlg.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/NoOpenerText.h"
#include "shell/notice/KivUpWarnDlg.h"

namespace {

// The workers' halves. They read nothing of the dialog.

// Staged in a temporary file that replaces the target only after a whole
// status-200 reply, so a failure leaves no file behind.
std::unique_ptr<ManualFetch> FetchManual(const std::string& url, const std::string& path, int which) {
  // The result carries `which` back unchanged, so that OnManualFetched, on the UI thread, knows
  // which of the two manuals to look for.
  auto fetch = std::make_unique<ManualFetch>();
  fetch->ok = HttpGetToFile(url, path);
  fetch->which = which;
  return fetch;
}

// A change of the watch list on the web service.
void ChangeWatchListOnline(CKIVDesk_ZiXuan* list, bool add, StockId stock) {
  // The stock arrives by value, so the pointer handed to Add or Remove points at this call's own
  // copy, which lives for the whole call.
  if (add) {
    list->Add(&stock);
  } else {
    list->Remove(&stock);
  }
}

// Only a regular file counts. A directory of that name, or any filesystem error (caught in `error`
// instead of thrown), gives false.
bool FileExists(const std::string& gbkPath) {
  std::error_code error;
  return std::filesystem::is_regular_file(kiv::NativePath(gbkPath), error);
}

// Any value other than 0 picks the judge manual, a bad value included; OnManualFetched checks for
// 0 or 1 itself.
const char* ManualName(int which) { return which == 0 ? kManualName : kJudgeManualName; }

}  // namespace

// --- Tray icon -------------------------------------------------------------------

void CRYKIVDeskDlg::OnTrayNotify(UINT id, UINT mouseMessage) {
  // Notifications for any other icon id are ignored.
  if (id != kTrayIconId) return;
  // A modal dialog is up (the main window disabled): the icon restores,
  // ends and changes nothing behind it, and shows no menu.
  if (!IsWindowEnabled()) return;
  switch (mouseMessage) {
    case WM_MOUSEMOVE:
      // Hovering does nothing while the hover monitor is switched off in the tray menu.
      if (!m_bHoverMonitor) return;
      // The monitor window is made on the first hover. If Create fails, the pointer is dropped
      // again so that the next hover retries.
      if (!m_pTipDlg) {
        m_pTipDlg = std::make_unique<CKivDesk_Dlg_Tip>(this);
        if (!m_pTipDlg->Create()) {
          m_pTipDlg.reset();
          return;
        }
      }
      ::GetCursorPos(&m_ptTrayCursor);
      // ShowMonitorAtTray places the window from the cursor point saved just above; a monitor
      // already shown keeps its place.
      if (!m_pTipDlg->IsShown()) ShowMonitorAtTray();
      // Each move restarts the timer, and OnTimer hides the monitor once the cursor has left both
      // the saved point and the monitor.
      SetTimer(kMonitorTimer, kMonitorHoverMs);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click while the tray menu's TrackPopupMenu loop is running is ignored.
      if (m_bTrayMenuOpen) return;
      // The flag is set before SC_RESTORE goes out, the same way the menu's Show item does it.
      m_bMinimized = TRUE;
      // Posted, not sent, so the restore runs after this notification has returned.
      PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
      return;
    case WM_RBUTTONDOWN: ShowTrayMenu(); return;
    default: return;
  }
}

void CRYKIVDeskDlg::OnEnable(BOOL enable) {
  CKivDialogBase::OnEnable(enable);
  heldByDialog_->store(!enable);
  if (enable) {
    std::vector<HWND> followers;
    // The list is swapped out first, so it is empty afterwards. A follower destroyed in the
    // meantime fails IsWindow and is skipped.
    followers.swap(disabledWithMe_);
    for (HWND follower : followers) {
      if (::IsWindow(follower)) ::EnableWindow(follower, TRUE);
    }
    return;
  }
  // While the main window is disabled, the monitor and each open alert pop-up are disabled with
  // it.
  if (m_pTipDlg) DisableWithMe(m_pTipDlg->m_hWnd);
  for (const auto& alert : m_pAlertSlots) {
    if (alert) DisableWithMe(alert->m_hWnd);
  }
}

void CRYKIVDeskDlg::DisableWithMe(HWND follower) {
  // A window that was already disabled is not recorded, so re-enabling later never turns on a
  // window that was disabled for another reason. Null or destroyed handles are skipped.
  if (!follower || !::IsWindow(follower) || !::IsWindowEnabled(follower)) return;
  ::EnableWindow(follower, FALSE);
  disabledWithMe_.push_back(follower);
}

void CRYKIVDeskDlg::ShowMonitorAtTray() {
  if (!m_pTipDlg || !m_pTipDlg->m_hWnd) return;
  CRect tip;
  m_pTipDlg->GetWindowRect(&tip);
  // Above the window under the cursor (the tray icon), right edges lined
  // up; flipped to its left edge where the work area ends.
  CRect under(m_ptTrayCursor, CSize(0, 0));
  // When no window is under the cursor, the zero-size rectangle at the cursor stands for the icon.
  if (CWnd* below = CWnd::WindowFromPoint(m_ptTrayCursor)) below->GetWindowRect(&under);
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int right = under.right;
  // Example: an icon spanning x 1800..1824 with the work area ending at 1800 gives right 1824 >
  // 1800, so right becomes 1800 and the monitor ends at the icon's left edge.
  if (right > work.right) right = under.left;
  const int left = right - tip.Width();
  // The top is the icon's top minus the monitor's height, so the monitor's bottom edge meets the
  // icon.
  const int top = under.top - tip.Height();
  ::SetWindowPos(m_pTipDlg->m_hWnd, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  // Together with HWND_TOPMOST, this keeps the monitor above other windows without taking the
  // focus.
  m_pTipDlg->ShowWindow(SW_SHOWNOACTIVATE);
  // FALSE repaints without erasing the background.
  m_pTipDlg->Invalidate(FALSE);
}

void CRYKIVDeskDlg::ShowTrayMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Exactly one of Show and To tray appears, depending on whether the window is in the tray.
  if (m_bMinimized) {
    menu.AppendMenu(MF_STRING, kTrayMenuShow, kTrayShow);
  } else {
    menu.AppendMenu(MF_STRING, kTrayMenuToTray, kTrayToTray);
  }
  menu.AppendMenu(MF_STRING | (m_bHoverMonitor ? MF_CHECKED : 0), kTrayMenuMonitor, kTrayMonitor);
  // The always-on item appears only once the monitor window exists. Its label names the state a
  // click would switch to.
  if (m_pTipDlg) {
    menu.AppendMenu(MF_STRING, kTrayMenuMonitorAlways, MonitorAlways() ? kTrayMonitorDefault : kTrayMonitorAlways);
  }
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (NoticesOn() ? MF_CHECKED : 0), kTrayMenuNotices, kTrayNotices);
  menu.AppendMenu(MF_STRING, kTrayMenuAbout, kTrayAbout);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kTrayMenuExit, kTrayExit);

  POINT cursor;
  ::GetCursorPos(&cursor);
  // The flag covers the modal menu loop, so OnTrayNotify ignores left clicks meanwhile.
  // TPM_RETURNCMD returns the choice (0 when the menu is dismissed, which the default case
  // ignores) instead of sending WM_COMMAND.
  m_bTrayMenuOpen = TRUE;
  const UINT command =
      static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y, this));
  m_bTrayMenuOpen = FALSE;

  switch (command) {
    case kTrayMenuShow:
      m_bMinimized = TRUE;
      PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case kTrayMenuToTray: PostMessage(WM_KIV_TO_TRAY, 0, 0); break;
    case kTrayMenuMonitor: m_bHoverMonitor = !m_bHoverMonitor; break;
    case kTrayMenuMonitorAlways:
      if (!m_pTipDlg) break;
      // Turning always-on off hides the monitor and restarts the timer. Turning it on kills the
      // timer, so OnTimer cannot hide the monitor.
      if (MonitorAlways()) {
        m_nMonitorFlags &= ~1;
        m_pTipDlg->ShowWindow(SW_HIDE);
        SetTimer(kMonitorTimer, kMonitorAlwaysOffMs);
      } else {
        m_nMonitorFlags |= 1;
        KillTimer(kMonitorTimer);
        m_pTipDlg->ShowWindow(SW_SHOWNOACTIVATE);
      }
      break;
    case kTrayMenuNotices: {
      // Flipped under m_lock, the same lock OnShowAlert takes around its slots.
      ScopedWriteLock write(&m_lock);
      m_bNotices = !m_bNotices;
      break;
    }
    case kTrayMenuAbout: ShowAbout(); break;
    case kTrayMenuExit: PostMessage(WM_KIV_EXIT, 0, 0); break;
    default: break;
  }
}

void CRYKIVDeskDlg::ShowAbout() {
  CKiv_Dlg_About about(this);
  about.DoModal();
}

void CRYKIVDeskDlg::OnTimer(UINT_PTR id) {
  if (id == kTypedTimer) {
    // The typed-input timer fires once: it is killed first, and then FlushTyped runs.
    KillTimer(kTypedTimer);
    FlushTyped();
    return;
  }
  // Timers other than these two go to the base class.
  if (id != kMonitorTimer) {
    CKivDialogBase::OnTimer(id);
    return;
  }
  if (!m_pTipDlg || !m_pTipDlg->m_hWnd) return;
  // In always-on mode, a tick only shows the monitor again if it was hidden.
  if (MonitorAlways()) {
    if (!m_pTipDlg->IsShown()) m_pTipDlg->ShowWindow(SW_SHOWNOACTIVATE);
    return;
  }
  if (!m_pTipDlg->IsShown()) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  CRect tip;
  m_pTipDlg->GetWindowRect(&tip);
  // The monitor stays while the cursor is exactly on the point saved at the last hover, or inside
  // the monitor. Any other position hides it at the next tick.
  const bool stillOnIcon = cursor.x == m_ptTrayCursor.x && cursor.y == m_ptTrayCursor.y;
  if (!stillOnIcon && !tip.PtInRect(cursor)) m_pTipDlg->ShowWindow(SW_HIDE);
}

void CRYKIVDeskDlg::OnMinimizeToTray() {
  m_bMinimized = TRUE;
  // SendMessage completes the minimise before the main window and the stock window are hidden.
  SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ShowWindow(SW_HIDE);
  if (m_pStockDlg && m_pStockDlg->Window().m_hWnd) m_pStockDlg->Window().ShowWindow(SW_HIDE);
  // The timer keeps checking the monitor while the window is in the tray.
  SetTimer(kMonitorTimer, kMonitorToTrayMs);
}

void CRYKIVDeskDlg::RefreshMonitor(WPARAM how) {
  if (!m_pTipDlg) return;
  // A value of 100 also reloads the list before the refresh; any other value, like the 0 from
  // OnWatchListChanged, only refreshes.
  if (how == 100) m_pTipDlg->ReloadList();
  m_pTipDlg->RefreshList();
}

// --- Alerts --------------------------------------------------------------------

void CRYKIVDeskDlg::OnShowAlert(std::unique_ptr<WatchAlert> alert, LPARAM flags) {
  if (!alert) return;
  if (!NoticesOn()) return;
  // The watch count is read before the lock is taken.
  const int watched = Globals() ? Globals()->WatchList().GetCount() : 0;
  CKivDesk_Dlg_Msg* shown = nullptr;
  {
    ScopedWriteLock write(&m_lock);
    // While the search is open, the alert is dropped, not queued.
    if (m_bSearchOpen) return;
    // No more pop-ups than watched stocks, nor than the screen holds.
    const int limit = std::min(watched, m_nAlertSlots);
    for (int slot = 0; slot < limit; ++slot) {
      std::unique_ptr<CKivDesk_Dlg_Msg>& entry = m_pAlertSlots[static_cast<size_t>(slot)];
      if (entry) continue;
      // The pop-up gets alert.get(); `alert` still owns the object and frees it when this method
      // returns.
      auto popup = std::make_unique<CKivDesk_Dlg_Msg>(slot, alert.get(), static_cast<AlertSignalFlags>(flags), this);
      // A failed Create ends the search instead of trying the next slot.
      if (!popup->Create()) break;
      entry = std::move(popup);
      shown = entry.get();
      break;
    }
  }
  if (!shown) return;
  // A pop-up that opens while a modal dialog holds the main window is disabled along with it, as
  // OnEnable does for the pop-ups already open.
  if (!IsWindowEnabled()) DisableWithMe(shown->m_hWnd);
  // Shown without taking the keyboard from the main window.
  shown->ShowWindow(SW_SHOWNOACTIVATE);
}

void CRYKIVDeskDlg::OnCloseAlert(WPARAM slot) {
  // Out-of-range slots are ignored, and so is every slot when m_nAlertSlots is negative.
  if (slot >= static_cast<WPARAM>(std::max(m_nAlertSlots, 0))) return;
  std::unique_ptr<CKivDesk_Dlg_Msg>& entry = m_pAlertSlots[static_cast<size_t>(slot)];
  if (!entry) return;
  // The window is destroyed only while its handle is still valid; the slot is then free for the
  // next alert.
  if (::IsWindow(entry->m_hWnd)) entry->DestroyWindow();
  entry.reset();
}

// --- Watch list ----------------------------------------------------------------

void CRYKIVDeskDlg::ChangeWatchList(bool add, StockId stock) {
  if (!Globals()) return;
  // Only the list pointer, the flag and the stock go to the worker. OnWatchListChanged is passed
  // as the callback that refreshes the monitor afterwards.
  CKIVDesk_ZiXuan* list = &Globals()->WatchList();
  CWinThreadPtr thread = kiv::RunOnWorker(
      this, [list, add, stock] { ChangeWatchListOnline(list, add, stock); }, &CRYKIVDeskDlg::OnWatchListChanged);
  // Started threads are kept in workers_; a failed start leaves nothing to keep.
  if (thread) workers_.push_back(thread);
}

void CRYKIVDeskDlg::OnWatchListChanged() { RefreshMonitor(0); }

void CRYKIVDeskDlg::OnDeleteOwnStock(WPARAM index) {
  // Acts only on the watch-list page, with its window open.
  if (m_nPage != kPageWatchList || !watchList_ || !watchList_->Window().m_hWnd || !Globals()) return;
  // The entries are copied, so index is checked against the same snapshot it is read from.
  const std::vector<WatchEntry> entries = Globals()->WatchList().GetEntries();
  if (index >= entries.size()) return;
  ChangeWatchList(false, entries[index].id);
}

// --- Forced logout ----------------------------------------------------------------

void CRYKIVDeskDlg::OnForcedLogout(std::unique_ptr<std::string> ip) {
  CKivUpWarnDlg notice(this);
  notice.SetMode(1);
  notice.SetSeconds(kForcedLogoutSeconds);
  notice.SetText(std::string(kForcedLogoutBefore) + (ip ? *ip : std::string()) + kForcedLogoutAfter);
  // The address string is released before the modal wait.
  ip.reset();
  notice.DoModal();
  // Whatever the notice returns, the main dialog is closed afterwards.
  OnCancel();
}

// --- Manuals -------------------------------------------------------------------

void CRYKIVDeskDlg::OnOpenManual(int which) {
  const std::string dataFolder = GetDeskEnvironment().programFolder + "Data/";
  const std::string name = ManualName(which);
  // snprintf into 512 bytes truncates a longer text instead of overrunning the buffer.
  char question[512];
  // An existing file is only opened, and only after OK; otherwise a download is offered.
  if (FileExists(dataFolder + name)) {
    std::snprintf(question, sizeof question, kOpenManualText, name.c_str());
    if (::MessageBox(m_hWnd, question, kOpenCaption, MB_OKCANCEL) == IDOK) OpenManualFile(name);
    return;
  }
  std::snprintf(question, sizeof question, kDownloadManualText, name.c_str());
  if (::MessageBox(m_hWnd, question, kDownloadCaption, MB_OKCANCEL) != IDOK) return;
  std::error_code error;
  // A failure to create the folder is caught in `error` and not acted on here.
  std::filesystem::create_directories(kiv::NativePath(dataFolder), error);
  const ServerConfig config = GetServerConfig();
  const std::string url =
      "http://" + config.HttpAuthority(config.makerWebHost) + (which == 0 ? kManualPath : kJudgeManualPath);
  const std::string path = dataFolder + name;
  // url, path and which are copied into the worker, and OnManualFetched receives the ManualFetch
  // it returns.
  CWinThreadPtr thread = kiv::RunOnWorker(
      this, [url, path, which] { return FetchManual(url, path, which); }, &CRYKIVDeskDlg::OnManualFetched);
  if (thread) workers_.push_back(thread);
}

void CRYKIVDeskDlg::OnManualFetched(std::unique_ptr<ManualFetch> fetch) {
  // A failed download opens nothing and says nothing.
  if (!fetch || !fetch->ok || (fetch->which != 0 && fetch->which != 1)) return;
  const std::string name = ManualName(fetch->which);
  // The file is checked again before it is opened.
  if (FileExists(GetDeskEnvironment().programFolder + "Data/" + name)) OpenManualFile(name);
}

void CRYKIVDeskDlg::OpenManualFile(const std::string& name) {
  const std::string dataFolder = GetDeskEnvironment().programFolder + "Data/";
  const intptr_t result =
      kiv::ShellResultCode(::ShellExecuteA(m_hWnd, "open", name.c_str(), nullptr, dataFolder.c_str(), SW_SHOW));
  // ShellExecute results above 32 mean success; 32 and below are error codes.
  if (result > 32) return;
  KivTrace("main dialog: the manual could not be opened (%d)", static_cast<int>(result));
  // Nothing took the document: ask for a program that opens PDF files, and
  // say where it is kept, as an exported report does, so that the user can
  // open it by hand.
  std::string kept = dataFolder + name;
  // A relative folder is prefixed with the working directory, converted to GBK, so the message
  // shows a full path. If getcwd fails, the relative path is shown. kept is never empty, since it
  // always contains "Data/".
  if (kept[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) kept = kiv::Utf8ToGbk(cwd) + "/" + kept;
  }
  const std::string text = NoOpenerText(kept);
  ::MessageBox(m_hWnd, text.c_str(), UiTheme().strMsgCaption.c_str(), MB_OK);
}

// --- Exit ------------------------------------------------------------------------

void CRYKIVDeskDlg::OnExitApp() {
  // The placement is written as restore when m_nWndState is 1 and as maximise for any other state;
  // the notices flag is written as 1 or 0.
  const char* ini = GetDeskEnvironment().systemIniPath.c_str();
  ::WritePrivateProfileString(kInterfaceSection, kPlacementKey,
                              m_nWndState == 1 ? kPlacementRestore : kPlacementMaximize, ini);
  ::WritePrivateProfileString(kInterfaceSection, kNoticesKey, NoticesOn() ? "1" : "0", ini);
  // The dialog ends only after both values are written.
  OnCancel();
}

void CRYKIVDeskDlg::OnCancel() { CKivDialogBase::OnCancel(); }
