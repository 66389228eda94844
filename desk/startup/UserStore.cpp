#include "desk/startup/UserStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "data/Congfig.h"
#include "desk/startup/UserConfigFile.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"

namespace kiv {

namespace {

// Copies a text into a fixed record field, cut to leave its terminator.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

std::string PrepareUserFolders(const std::string& folder, const std::string& userName) {
  const std::string data = folder + "/Data";
  kiv::CreateFolders(kiv::NativePath(data), 0755);
  const std::string config = data + "/Config/";
  const std::string nativeConfig = kiv::NativePath(config);
  kiv::CreateFolders(nativeConfig, 0700);
  // A folder made by an earlier version was open to everyone.
  struct stat info;
  if (::stat(nativeConfig.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) != 0) {
    ::chmod(nativeConfig.c_str(), info.st_mode & 07700);
  }
  return config + UserConfigFileName(userName);
}

UserStoreOpening OpenUserStore(CCongfig& config, const std::string& folder, const std::string& userName,
                               const std::string& password, bool savePassword) {
  UserStoreOpening opening;
  const std::string path = PrepareUserFolders(folder, userName);
  opening.open = config.Load(path, "KivDeskConfig." + userName) == 1;
  opening.tellUser = !opening.open || config.LastLoadOutcome() == CongfigLoadOutcome::kReset;
  if (opening.open) {
    LoginRecord record;
    CopyField(record.userName, userName);
    std::memset(record.password, 0, sizeof record.password);
    if (savePassword) CopyField(record.password, password);
    config.SetLoginRecord(record);
  }
  return opening;
}

}  // namespace kiv
