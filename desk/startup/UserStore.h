// How start-up opens the user's configuration store once the login is
// accepted: the folders Data/ and Data/Config/ under the program's folder,
// the store <user>.data in the latter, and the login record in it.
//
// The store holds the login record, so Data/Config/ is the user's alone
// (0700, narrowed when it exists with more) and the store is 0600 (the
// store narrows it). The password goes into the record only when the user
// ticked "记住密码"; otherwise its bytes are zeros.
//
// Threads: the UI thread at start-up, after the login dialog has ended.
#pragma once

#include <string>

class CCongfig;
struct CongfigLoadProblem;

namespace kiv {

// What start-up tells the user, once, when the store could not keep the
// settings. A file that was read and found damaged was moved aside and
// replaced by a new one: kUserSettingsResetText. A file that could not be
// used at all (unreadable, read-only, not a file, damaged but impossible to
// move aside, impossible to make) is kept as it was, and the notice names
// it and says why (UserStoreProblemText): the run goes on with the
// defaults and keeps nothing of what the user changes.
constexpr const char* kUserSettingsResetText = "用户设置文件已损坏，已恢复为默认设置。";

// The notice for a store that could not be used (GBK): the step that
// failed, the file's path (GBK) and the reason for the errno.
std::string UserStoreProblemText(const CongfigLoadProblem& problem, const std::string& gbkPath);

// Makes <folder>/Data/ (0755) and <folder>/Data/Config/ (0700); the path of
// the store for `userName` (GBK), one file in Data/Config/ whatever was
// typed. A folder that cannot be made is no reason to stop: the store says
// what it cannot open.
std::string PrepareUserFolders(const std::string& folder, const std::string& userName);

struct UserStoreOpening {
  bool open = false;      // the store is open (the login record is in it)
  bool tellUser = false;  // show `notice`
  std::string notice;     // GBK: kUserSettingsResetText or UserStoreProblemText
};

// Prepares the folders, loads the store and writes the login record.
UserStoreOpening OpenUserStore(CCongfig& config, const std::string& folder, const std::string& userName,
                               const std::string& password, bool savePassword);

}  // namespace kiv
