// CRYKIVDeskApp: the terminal's application object. InitInstance is the
// whole life of the program: one running copy per user, the global objects
// built at this one place, the login, the user's folders and configuration
// store, the servers handed to the network service, the theme, and then
// the main dialog run modally. When the dialog ends, InitInstance takes the
// program down in a fixed order and returns FALSE (the program ends).
//
// Order at exit: the single-instance lock is released first, so that a new
// start is never refused by a copy that is going; the network service is
// stopped with its I/O thread joined and the server-list thread waited for;
// the login workers, the formula scans and then every other worker thread
// are waited for a few seconds at most (one that outlives the wait has lost
// the store and only posts to a handle that is gone); then every window
// goes (the main dialog's destructor takes its children, the tray icon and
// its pop-ups); then the global objects, in reverse order of construction.
// A program whose worker outlived the wait ends without running static
// destructors under it (WorkersOutlived).
//
// Ownership: main() owns the one object. Everything InitInstance makes
// lives on its stack. UI thread only (the thread that runs main).
#pragma once

#include <string>

#include "desk/startup/SecondStart.h"
#include "platform/sys/WinTypes.h"

class CKiv_Dlg_Login;
namespace kiv {
class KivGlobalObjects;
class SingleInstance;
}  // namespace kiv

class CRYKIVDeskApp {
 public:
  // The single-instance name: the lock and socket a second start finds.
  static constexpr const char* kInstanceName = kiv::kDeskInstanceName;

  CRYKIVDeskApp() = default;
  CRYKIVDeskApp(const CRYKIVDeskApp&) = delete;
  CRYKIVDeskApp& operator=(const CRYKIVDeskApp&) = delete;

  // Runs the program; always FALSE. Ended() says how it ended.
  BOOL InitInstance();

  enum class Ending {
    kNotRun,
    kSecondStart,         // another copy runs: it was asked to come forward
    kSecondStartRefused,  // another copy holds the lock but took no request
    kLoginEnded,          // the login was cancelled or declined
    kMainDialogEnded,
  };
  Ending Ended() const { return ended_; }
  // A login worker was still running when the program ended.
  bool WorkersOutlived() const { return workersOutlived_; }
  // How long a second start waits for a first one that is ending to let go.
  static constexpr DWORD kTakeOverWaitMs = 5000;

 private:
  // One running copy per user: false when this start ends here (ended_
  // says why), true when it runs (first, in place of a first that was
  // ending, or without the lock when there is none to take).
  bool TakeSingleInstance(kiv::SingleInstance& instance);
  // Waits a bounded time for the file writer; one that outlives the wait
  // counts as an outliving worker.
  void FinishFileWrites();
  // After an accepted login: the user's configuration store, the stored
  // servers handed to the network service, the theme, the rooms' windows
  // and the tray, in that order.
  void OpenUserSession(kiv::KivGlobalObjects& globals, const CKiv_Dlg_Login& login);

  Ending ended_ = Ending::kNotRun;
  bool workersOutlived_ = false;
  bool holdsInstance_ = false;  // this start holds the single instance
};
