// RYKIVDesk: the terminal. Run in its program folder (the current folder),
// which holds kivdesk.ini (where the operator's services are), system.ini
// and the Data folder it makes. The login settings live in the registry
// store under $XDG_CONFIG_HOME, the single-instance lock and socket under
// $XDG_RUNTIME_DIR.
#include <cstdio>
#include <cstdlib>

#include "desk/program/RYKIVDeskApp.h"
#include "shell/chrome/DeskVersion.h"

KIV_DESK_FILE_VERSION();

int main() {
  CRYKIVDeskApp app;
  app.InitInstance();
  if (app.WorkersOutlived()) {
    // A login worker still waits on the account service: the static
    // objects it may post through must not be destroyed under it.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // A start that could reach neither the running copy nor the lock says
  // so on its standard error and fails, for whoever started it.
  return app.Ended() == CRYKIVDeskApp::Ending::kSecondStartRefused ? 1 : 0;
}
