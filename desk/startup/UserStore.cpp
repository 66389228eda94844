/*
 * Opens the user's configuration store after login. It makes the Data and Data/Config folders,
 * builds the store path from the login name, loads the store and then writes the login record. A
 * store that cannot be used produces a notice naming the failed step and the errno reason. A store
 * that was reset produces the fixed reset text. The login record is written only into an open
 * store.
 */
#include "desk/startup/UserStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "data/Congfig.h"
#include "desk/startup/UserConfigFile.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"

namespace kiv {

namespace {

// Copies a text into a fixed record field, cut to leave its terminator.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  // The whole field is zeroed first, so bytes past the text are zeros. With N 32 and a 40-byte
  // text, 31 bytes are copied and the last byte stays 0.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Why, in the user's words.
std::string Reason(int error) {
  // An error of 0 gets a generic reason, and errors not listed here are shown by their number.
  switch (error) {
    case 0: return "原因不明";
    case EACCES:
    case EPERM: return "没有访问权限";
    case EROFS: return "所在的文件系统只读";
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case ENOENT:
    case ENOTDIR: return "所在的文件夹不存在";
    case EISDIR:
    case EINVAL: return "不是普通文件";
    case EMFILE:
    case ENFILE: return "打开的文件过多";
    case EIO: return "读写出错";
    default: return "错误 " + std::to_string(error);
  }
}

}  // namespace

std::string UserStoreProblemText(const CongfigLoadProblem& problem, const std::string& gbkPath) {
  const std::string file = "用户设置文件 " + gbkPath;
  const std::string why = "（" + Reason(problem.error) + "）";
  const std::string kept = "\n该文件未作任何改动。本次运行使用默认设置，所做的更改不会保存。";
  // kCreate leaves out the "file left unchanged" line because no file existed. kReach, kRead and
  // kNone all fall through to the read-failure text.
  switch (problem.step) {
    case CongfigLoadStep::kNotAFile: return file + " 不是普通文件，无法使用。" + kept;
    case CongfigLoadStep::kWrite: return "无法写入" + file + why + "。" + kept;
    case CongfigLoadStep::kSetAside: return file + " 已损坏，但无法移到一旁" + why + "。" + kept;
    case CongfigLoadStep::kCreate: return "无法创建" + file + why + "。\n本次运行使用默认设置，所做的更改不会保存。";
    case CongfigLoadStep::kReach:
    case CongfigLoadStep::kRead:
    case CongfigLoadStep::kNone: break;
  }
  return "无法读取" + file + why + "。" + kept;
}

std::string PrepareUserFolders(const std::string& folder, const std::string& userName) {
  const std::string data = folder + "/Data";
  // Failures here are ignored, because the store's load reports the path it cannot open.
  kiv::CreateFolders(kiv::NativePath(data), 0755);
  const std::string config = data + "/Config/";
  const std::string nativeConfig = kiv::NativePath(config);
  kiv::CreateFolders(nativeConfig, 0700);
  // A folder made by an earlier version was open to everyone.
  struct stat info;
  // The mask clears every group and other bit and keeps the owner and special bits, so 0755
  // becomes 0700.
  if (::stat(nativeConfig.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) != 0) {
    ::chmod(nativeConfig.c_str(), info.st_mode & 07700);
  }
  return config + UserConfigFileName(userName);
}

UserStoreOpening OpenUserStore(CCongfig& config, const std::string& folder, const std::string& userName,
                               const std::string& password, bool savePassword) {
  UserStoreOpening opening;
  const std::string path = PrepareUserFolders(folder, userName);
  // Only a return of 1 counts as open. Any other value goes to the problem text.
  opening.open = config.Load(path, "KivDeskConfig." + userName) == 1;
  // Only a file that was read and found bad was reset; one that could not
  // be used is named with its reason, and nothing was made over it.
  if (!opening.open) {
    opening.notice = UserStoreProblemText(config.LastLoadProblem(), path);
  } else if (config.LastLoadOutcome() == CongfigLoadOutcome::kReset) {
    opening.notice = kUserSettingsResetText;
  }
  // An open store that loaded normally leaves the notice empty, so nothing is shown.
  opening.tellUser = !opening.notice.empty();
  if (opening.open) {
    LoginRecord record;
    CopyField(record.userName, userName);
    // The password field is cleared even when nothing is copied into it, so an unticked choice
    // stores zeros only.
    std::memset(record.password, 0, sizeof record.password);
    if (savePassword) CopyField(record.password, password);
    config.SetLoginRecord(record);
  }
  return opening;
}

}  // namespace kiv
