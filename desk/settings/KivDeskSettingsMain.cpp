// kivdesk_settings: pre-fills the terminal's login dialog. It writes the
// login settings through the same registry store the dialog reads (SaveKey,
// UserName, PassWord, AutoLogin under Software\Moravel\KivDesk, in
// $XDG_CONFIG_HOME), as the dialog itself leaves them after a login with
// "记住密码" ticked:
//
//   kivdesk_settings --user ry0001 --password 123456 [--auto] [--unless-saved]
//
// --auto also ticks "自动登录", so the dialog logs in by itself three
// seconds after it opens. With --unless-saved nothing is written when the
// store already holds a login (the dialog leaves one after every login,
// and one the user changed, a new password or an unticked box, stays as
// it is); a line says which. Exit status 0 when every value was written
// or the saved login kept, 1 when the store could not be written, 2 for a
// wrong command line (nothing written).
//
//   kivdesk_settings --raise
//
// finds a RYKIVDesk already running for these settings (it holds the
// single instance in $XDG_RUNTIME_DIR) and asks it to come forward, so
// that a script starting the terminal changes nothing that copy uses.
// Nothing is written. Exit status 0 when one runs (brought forward, or at
// its login, which cannot be), 3 when none does.
//
//   kivdesk_settings --running
//
// tells by its status alone whether a RYKIVDesk holds the single instance
// for these settings: 0 when one does (at its login too), 3 when none does.
// Nothing is sent to it and nothing is written; the run command waits on it
// for the terminal it started.
//
//   kivdesk_settings --open CODE
//
// asks that running RYKIVDesk to open a stock (600000, or a sector such as
// 880001) in its stock view, as another program would through the
// single-instance channel; the market follows from the code. The terminal
// looks the code up in its stock table before it answers. Nothing is
// written. Exit status 0 when the terminal took the request, 1 when it
// refused it (still at its login, its stock table not arrived yet, or
// ending), 4 when its stock table lists no such stock (nothing changed
// there), 5 when a dialog of it is open (it waits on its user: the open
// changes nothing there and the dialog is brought forward), 3 when none
// runs, 2 for a code that is not one to six digits.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/RegistrySettings.h"
#include "desk/startup/SecondStart.h"
#include "platform/sys/SingleInstance.h"

namespace {

constexpr int kNoneRunning = 3;
constexpr int kUnknownStock = 4;
constexpr int kDialogOpen = 5;

int Usage() {
  std::fprintf(stderr,
               "usage: kivdesk_settings --user NAME --password TEXT [--auto] [--unless-saved]\n"
               "       kivdesk_settings --raise\n"
               "       kivdesk_settings --running\n"
               "       kivdesk_settings --open CODE\n");
  return 2;
}

int RaiseRunningTerminal() {
  if (!kiv::SingleInstance::HeldElsewhere(kiv::kDeskInstanceName)) return kNoneRunning;
  switch (kiv::SendRaiseToInstance(kiv::kDeskInstanceName)) {
    case kiv::InstanceSendResult::kDelivered:
      std::printf("kivdesk_settings: RYKIVDesk already runs: brought it forward\n");
      break;
    case kiv::InstanceSendResult::kRefused:
    case kiv::InstanceSendResult::kRejected:
    case kiv::InstanceSendResult::kBusy:
    case kiv::InstanceSendResult::kUnreachable:
      std::printf("kivdesk_settings: RYKIVDesk already runs (still at its login, or ending)\n");
      break;
  }
  return 0;
}

// Whether the store holds a login: the dialog writes SaveKey after every
// login (with UserName and PassWord when 记住密码 is ticked), as this tool
// does.
bool LoginSaved() {
  char buffer[kSettingBufferSize] = {0};
  return RegReadSetting("SaveKey", buffer) == 1 || RegReadSetting("UserName", buffer) == 1;
}

// A stock code as the terminal's channel takes it: one to six digits.
bool IsStockCodeText(const std::string& code) {
  if (code.empty() || code.size() > 6) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int OpenInRunningTerminal(const std::string& code) {
  if (!IsStockCodeText(code)) {
    std::fprintf(stderr, "kivdesk_settings: \"%s\" is not a stock code: give one to six digits\n", code.c_str());
    return Usage();
  }
  if (!kiv::SingleInstance::HeldElsewhere(kiv::kDeskInstanceName)) {
    std::fprintf(stderr, "kivdesk_settings: no RYKIVDesk runs for these settings to open %s\n", code.c_str());
    return kNoneRunning;
  }
  switch (kiv::SendCopyDataToInstance(kiv::kDeskInstanceName, code)) {
    case kiv::InstanceSendResult::kDelivered:
      std::printf("kivdesk_settings: RYKIVDesk opens %s\n", code.c_str());
      return 0;
    case kiv::InstanceSendResult::kRejected:
      std::fprintf(stderr,
                   "kivdesk_settings: %s is not a known stock: RYKIVDesk's stock table lists no such code; "
                   "nothing was opened\n",
                   code.c_str());
      return kUnknownStock;
    case kiv::InstanceSendResult::kBusy:
      std::fprintf(stderr, "kivdesk_settings: a dialog is open in RYKIVDesk: close it and try again\n");
      return kDialogOpen;
    case kiv::InstanceSendResult::kRefused:
    case kiv::InstanceSendResult::kUnreachable: break;
  }
  std::fprintf(stderr,
               "kivdesk_settings: RYKIVDesk runs but did not take the request (still at its login, its stock "
               "table not arrived yet, or ending)\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--raise") == 0) return RaiseRunningTerminal();
  if (argc == 2 && std::strcmp(argv[1], "--running") == 0) {
    return kiv::SingleInstance::HeldElsewhere(kiv::kDeskInstanceName) ? 0 : kNoneRunning;
  }
  if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return OpenInRunningTerminal(argv[2]);
  std::string user;
  std::string password;
  bool haveUser = false;
  bool havePassword = false;
  bool autoLogin = false;
  bool unlessSaved = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--auto") {
      autoLogin = true;
    } else if (arg == "--unless-saved") {
      unlessSaved = true;
    } else if ((arg == "--user" || arg == "--password") && i + 1 < argc) {
      (arg == "--user" ? user : password) = argv[++i];
      (arg == "--user" ? haveUser : havePassword) = true;
    } else {
      return Usage();
    }
  }
  // The dialog reads each value into a buffer of kSettingBufferSize bytes
  // and refuses one that does not fit: refuse it here, where it is typed.
  if (!haveUser || !havePassword || user.empty() || user.size() >= static_cast<size_t>(kSettingBufferSize) ||
      password.size() >= static_cast<size_t>(kSettingBufferSize)) {
    return Usage();
  }
  if (unlessSaved && LoginSaved()) {
    std::printf("kivdesk_settings: the saved login is kept as the login dialog left it\n");
    return 0;
  }
  const bool written = RegWriteSetting("SaveKey", "1") == 1 && RegWriteSetting("UserName", user.c_str()) == 1 &&
                       RegWriteSetting("PassWord", password.c_str()) == 1 &&
                       RegWriteSetting("AutoLogin", autoLogin ? "1" : "0") == 1;
  if (!written) {
    std::fprintf(stderr, "kivdesk_settings: the settings store could not be written\n");
    return 1;
  }
  if (unlessSaved) {
    std::printf("kivdesk_settings: no login was saved: filled in %s with the password remembered%s\n", user.c_str(),
                autoLogin ? " and automatic login ticked" : "");
  }
  return 0;
}
