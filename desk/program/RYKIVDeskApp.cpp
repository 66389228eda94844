#include "desk/program/RYKIVDeskApp.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/CachePath.h"
#include "data/Congfig.h"
#include "data/GlobalObjects.h"
#include "data/KIVDesk_ZiXuan.h"
#include "data/ServerConfig.h"
#include "desk/program/RoomMakers.h"
#include "desk/program/TerminateSink.h"
#include "desk/startup/LeftoverFiles.h"
#include "desk/startup/SecondStart.h"
#include "desk/startup/StoredServers.h"
#include "desk/startup/UserStore.h"
#include "platform/backend/SdlDisplay.h"
#include "platform/core/WinUser.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "platform/sys/SingleInstance.h"
#include "platform/sys/TerminateRequests.h"
#include "platform/sys/Thread.h"
#include "platform/sys/Trace.h"
#include "platform/sys/TrayIcon.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TrayIconWindow.h"
#include "res/ResourceTables.h"
#include "shell/account/Kiv_Dlg_Login.h"
#include "shell/desk/DeskEnvironment.h"
#include "shell/desk/RYKIVDeskDlg.h"
#include "shell/login/LoginGlobals.h"
#include "shell/login/WebLogin.h"
#include "shell/look/KivUiScale.h"
#include "shell/look/KivUiTheme.h"

namespace {

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// The callback messages of the tray icons reach their windows as posts, as
// the desktop's tray sends them.
void PostTrayMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ::PostMessage(window, message, wParam, lParam);
}

}  // namespace

BOOL CRYKIVDeskApp::InitInstance() {
  // One running copy per user. A second start asks the first to come
  // forward and ends; before the first has its main window the request is
  // refused, and the second ends after a brief wait for the lock, or runs
  // in place of a first that was ending.
  kiv::SingleInstance instance(kInstanceName);
  if (!TakeSingleInstance(instance)) return FALSE;
  // The temporary files that writes cut off in earlier runs left, removed
  // on a worker beside this run's writes: only by a start holding the
  // instance, which no other copy is writing beside.
  if (holdsInstance_) kiv::StartLeftoverSweep(kiv::NativePath(kiv::GetDataFolder()), CurrentFolder());

  // TERM and INT (the updater ending the program, a Ctrl+C) close the
  // window that shows, as its close button does, so that the exit steps
  // run. Handled from here, before the display starts, so that the
  // display's library leaves them to us. A request made while no window
  // shows is handed on when the next one runs.
  kiv::TerminateSink terminateSink;
  kiv::TerminateRequests terminate;
  if (!terminate.Start([&terminateSink](int) { terminateSink.Post(); })) {
    KivTrace("TERM and INT not handled: they end the program where it stands\n");
  }

  // The global objects, at this one place (the network service's I/O
  // thread and the server-list thread start here).
  kiv::KivGlobalObjects globals;

  kiv::UseBestDisplay();
  kiv::res::UseDeskResources();
  KivUiScale scale;
  SetUiScale(&scale);
  terminateSink.Create();

  // Login: anything but OK ends the program, before any folder is made.
  auto login = std::make_unique<CKiv_Dlg_Login>(globals.Config(), globals.Net());
  terminateSink.SetLogin(login.get());
  if (terminate.Requested()) terminateSink.Repeat();
  if (login->DoModal() != IDOK) {
    // A new start may come while the workers are waited for.
    instance.Release();
    globals.Shutdown();
    workersOutlived_ = !JoinLoginThreads(kLoginExitWaitMs) || !WaitForWorkerThreads(kLoginExitWaitMs);
    terminateSink.DestroyWindow();
    login.reset();
    SetUiScale(nullptr);
    FinishFileWrites();
    ended_ = Ending::kLoginEnded;
    return FALSE;
  }
  OpenUserSession(globals, *login);

  DeskEnvironment environment;
  environment.globals = &globals;
  environment.instance = &instance;
  environment.systemIniPath = "system.ini";
  // The program tests' way to a page without a visible button.
  if (const char* button = std::getenv("KIV_DESK_PAGE_BUTTON")) {
    environment.startPageButton = static_cast<unsigned>(std::strtoul(button, nullptr, 10));
  }
  SetDeskEnvironment(environment);

  auto dialog = std::make_unique<CRYKIVDeskDlg>();
  terminateSink.SetLogin(nullptr);
  terminateSink.SetMainDialog(dialog.get());
  if (terminate.Requested()) terminateSink.Repeat();
  dialog->DoModal();
  ended_ = Ending::kMainDialogEnded;

  // Nothing that touches the program runs on another thread from here on.
  instance.Release();
  globals.Shutdown();
  // Every other worker (a formula scan reading the configuration store, a
  // pane's HTTP fetch held by a slow server) is given the same grace; one
  // still running then leaves the globals and the static objects, which it
  // would post through, to the process's end. A login worker already stuck
  // decides that alone: waiting again would only add to the exit.
  workersOutlived_ = !JoinLoginThreads(kLoginExitWaitMs) || !WaitForWorkerThreads(kLoginExitWaitMs);
  // Every window, then the globals (reverse order, at the end of scope).
  terminateSink.DestroyWindow();
  if (::IsWindow(dialog->m_hWnd)) dialog->DestroyWindow();
  dialog.reset();
  login.reset();
  kiv::ui::StopShowingTrayIcons();
  kiv::SetTrayMessageSink(nullptr);
  SetDeskEnvironment(DeskEnvironment());
  SetUiScale(nullptr);
  FinishFileWrites();
  return FALSE;
}

void CRYKIVDeskApp::FinishFileWrites() {
  // The caches and stores the windows gave the file writer, the last ones
  // at their destruction: written within the same grace as the workers. A
  // write a slow disk holds past it is cut off with the process, which
  // leaves the old file whole for the next start.
  if (!kiv::FileWriter::Shared().Finish(std::chrono::milliseconds(kLoginExitWaitMs))) workersOutlived_ = true;
}

bool CRYKIVDeskApp::TakeSingleInstance(kiv::SingleInstance& instance) {
  switch (instance.Acquire()) {
    case kiv::SingleInstance::Role::kSecond:
      switch (kiv::StartBesideAnotherCopy(instance, kInstanceName, std::string(), kTakeOverWaitMs)) {
        case kiv::SecondStartOutcome::kTookOver: break;
        case kiv::SecondStartOutcome::kRefused:
          std::fprintf(stderr, "%s\n", kiv::kSecondStartRefusedText);
          ended_ = Ending::kSecondStartRefused;
          return false;
        case kiv::SecondStartOutcome::kRaisedTheFirst: ended_ = Ending::kSecondStart; return false;
      }
      break;
    case kiv::SingleInstance::Role::kFailed: KivTrace("single instance unavailable: running without it\n"); return true;
    case kiv::SingleInstance::Role::kFirst: break;
  }
  holdsInstance_ = true;
  return true;
}

void CRYKIVDeskApp::OpenUserSession(kiv::KivGlobalObjects& globals, const CKiv_Dlg_Login& login) {
  // The user's configuration store, with the login record in it (the
  // password only when the user asked for it to be remembered).
  CCongfig& config = globals.Config();
  const kiv::UserStoreOpening store = kiv::OpenUserStore(config, CurrentFolder(), login.m_strLoginName,
                                                         login.m_strPassword, login.SavesPassword() != FALSE);

  // The stored market-data servers, current first, on the configured port.
  CNetService& net = globals.Net();
  kiv::HandStoredServers(config, GetServerConfig().marketPort,
                         [&net](const std::string& host, uint16_t port, const std::string& label) {
                           return net.AddServer(host, port, label);
                         });

  // The watch list asks the web service as the user logged in, once the
  // login's server time is known, and names its entries from the stock
  // table.
  WatchListEnv watch;
  watch.serverTime = [&config] { return config.GetServerTime(); };
  watch.userId = [] { return g_LoginUserId.load(); };
  watch.stockTable = &globals.Stocks();
  globals.WatchList().SetEnvironment(std::move(watch));

  // The theme: written once, before the main dialog, then only read.
  globals.Stocks().Clear();
  WriteUiTheme();
  // Told once, with the theme's caption: the settings this run starts
  // from are the defaults, and why.
  if (store.tellUser) AfxMessageBox(store.notice, MB_OK);

  // The windows of the rooms above the shell, which only the program sees.
  kiv::RegisterRoomMakers(GetShellPlugins(), globals);

  // The tray: icons on the screen, their callbacks posted to their windows.
  kiv::SetTrayMessageSink(PostTrayMessage);
  kiv::ui::ShowTrayIconsOnScreen();
}
