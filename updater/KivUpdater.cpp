/*
 * Drives one update of the program folder: reading config.ini, comparing the installed package
 * list with a freshly fetched one, staging each changed file under temp/, and committing them
 * through the move journal. CheckForUpdates fills installed_, current_ and updates_. Each
 * DownloadFile adds to staged_, which CommitUpdate turns into planned moves with data.dat last. A
 * run clock started by StartRunClock caps every Fetch; HoldRunClock pauses it while the user is
 * asked. FinishInterruptedMoves belongs before any of this, since it may finish or drop a previous
 * run's renames and clear temp/.
 */
#include "updater/KivUpdater.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "platform/core/WinUser.h"
#include "platform/net/HttpTransport.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Files.h"
#include "platform/sys/GbkText.h"
#include "platform/sys/Processes.h"
#include "platform/sys/Shell.h"
#include "platform/sys/Trace.h"
#include "updater/UpdaterIds.h"
#include "updater/format/UpdatePaths.h"

namespace kiv {

namespace {

// config.ini is a few hundred bytes; a larger one is damage.
constexpr size_t kMaxConfigBytes = size_t(1) << 20;

// A path without '/' has "." as its parent.
std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Used by Fetch so that a download counts only once its bytes are on disk; an open or fsync
// failure makes the download fail.
bool SyncFile(const std::string& nativePath) {
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The first bytes of a file.
std::string FileHead(const std::string& nativePath, size_t bytes) {
  std::string head;
  ReadWholeFile(nativePath, &head, bytes);
  return head;
}

// The entry of `folder` whose GBK name equals `gbkName` without regard to
// ASCII case, native; empty when there is none.
std::string EntryNamed(const std::string& folder, const std::string& gbkName) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::string();
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (EqualsNoCaseGbk(Utf8ToGbk(name), gbkName)) {
      found = name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool SameFileName(const std::string& gbkA, const std::string& gbkB) { return EqualsNoCaseGbk(gbkA, gbkB); }

}  // namespace

// For example, the defaults with 100 files give 180000 + 2000*100 = 380000 ms. With 400 files they
// give 980000, which is at or above maxMs, so the result is 900000.
long UpdateRunBudgetMs(const UpdateDeadline& rule, size_t files) {
  // In floating point: a hostile list's file count times the per-file
  // allowance must not wrap.
  const double budget =
      static_cast<double>(rule.baseMs) + static_cast<double>(rule.perFileMs) * static_cast<double>(files);
  return budget >= static_cast<double>(rule.maxMs) ? rule.maxMs : static_cast<long>(budget);
}

CKivUpdater::CKivUpdater(UpdaterOptions options) : options_(std::move(options)) {}

// The run starts unheld, with only the base budget (files = 0) until BudgetForFiles widens it.
void CKivUpdater::StartRunClock() {
  clockStarted_ = true;
  clockRunning_ = true;
  counted_ = std::chrono::steady_clock::duration::zero();
  runningSince_ = std::chrono::steady_clock::now();
  budgetMs_ = UpdateRunBudgetMs(options_.deadline, 0);
}

// Replaces the budget rather than adding to it; the time already spent still counts against the
// new figure.
void CKivUpdater::BudgetForFiles(size_t files) { budgetMs_ = UpdateRunBudgetMs(options_.deadline, files); }

// Acts only on a change of state: holding a held clock or releasing a running one does nothing, as
// does any call before StartRunClock. Holding banks the running stretch into counted_; releasing
// starts a new stretch.
void CKivUpdater::HoldRunClock(bool held) {
  if (!clockStarted_ || held != clockRunning_) return;
  const auto now = std::chrono::steady_clock::now();
  if (held) {
    counted_ += now - runningSince_;
  } else {
    runningSince_ = now;
  }
  clockRunning_ = !held;
}

// Before StartRunClock the budget is 0, so this gives 0; Fetch consults it only once the clock has
// started.
long CKivUpdater::RunTimeLeftMs() const {
  auto counted = counted_;
  if (clockRunning_) counted += std::chrono::steady_clock::now() - runningSince_;
  const long spent = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(counted).count());
  return spent >= budgetMs_ ? 0 : budgetMs_ - spent;
}

std::string CKivUpdater::Native(const std::string& relativeGbk) const {
  return options_.programFolder + "/" + NativePath(relativeGbk);
}

// A config.ini larger than kMaxConfigBytes is parsed as empty text instead of as its first
// megabyte.
int CKivUpdater::ReadConfig() {
  std::string text;
  bool cut = false;
  ReadWholeFile(Native(kConfigFile), &text, kMaxConfigBytes, &cut);
  if (cut) text.clear();
  std::string badKey;
  if (ReadUpdaterConfig(text, &config_, &badKey) != 0) {
    KivTrace("updater: config.ini unusable at key %s\n", badKey.c_str());
    return -1;
  }
  return 0;
}

std::string CKivUpdater::DisplayName() const {
  return config_.cName.empty() ? std::string(kUpdateDefaultCName) : config_.cName;
}

// Reads the file again on each call, so a config.ini replaced by the update is seen.
std::string CKivUpdater::MustUp() const {
  std::string text;
  bool cut = false;
  ReadWholeFile(Native(kConfigFile), &text, kMaxConfigBytes, &cut);
  return cut ? std::string() : UpdaterConfigValue(text, "mustup");
}

// Source 0 is the installed data.dat, any other value the downloaded list in temp/. On a read
// failure, a file over the size limit or a refused list, the target stays empty, which
// CheckForUpdates treats as no records.
void CKivUpdater::LoadPackageList(int source) {
  std::vector<PackageRecord>& target = source == 0 ? installed_ : current_;
  target.clear();
  const std::string path =
      source == 0 ? Native(kInstalledListFile) : Native(std::string(kTempFolder) + "/" + config_.dataName);
  std::string file;
  bool cut = false;
  if (!ReadWholeFile(path, &file, kMaxPackageFileBytes, &cut) || cut) return;
  const PackageListStatus status = ReadPackageList(file, config_.type, &target);
  if (status != PackageListStatus::kOk) {
    KivTrace("updater: %s list refused: %s\n", source == 0 ? "installed" : "downloaded", PackageListStatusName(status));
  }
}

// Up to three downloads are tried while the fetched list yields no records. A failed download ends
// the check at once, without a retry.
int CKivUpdater::CheckForUpdates() {
  LoadPackageList(0);
  for (int pass = 0; pass < 3; ++pass) {
    if (!DownloadPackageList(config_.dataName)) {
      lastError_ = kUpdateListDownloadFailed;
      return -1;
    }
    LoadPackageList(1);
    if (!current_.empty()) break;
  }
  if (current_.empty()) {
    lastError_ = kUpdateListBad;
    return -1;
  }
  DiffPackageLists(installed_, current_, &updates_);
  if (updates_.empty()) {
    lastError_ = kUpdateUpToDate;
    return 0;
  }
  return 1;
}

// On every failure, including a passed deadline, the file at nativePath is removed, so a stale or
// partial file is never taken for a download.
bool CKivUpdater::Fetch(const std::string& url, const std::string& nativePath, size_t floorBytes,
                        bool ownTimeOuts) const {
  HttpCallBounds bounds;
  if (clockStarted_ && !ownTimeOuts) {
    // The call ends with the run's deadline at the latest.
    bounds.totalMs = RunTimeLeftMs();
    if (bounds.totalMs <= 0) {
      KivTrace("updater: %s not fetched: the run's deadline has passed\n", url.c_str());
      ::unlink(nativePath.c_str());
      return false;
    }
  }
  CreateFolders(ParentFolder(nativePath), 0755);
  const HttpTransportResult got = HttpTransportGetToFile(url, nativePath, bounds);
  struct stat info;
  // The size test is strict: with a floor of 10, a 10-byte body fails.
  const bool whole = got.received && got.complete && got.status == 200;
  const bool ok = whole && ::stat(nativePath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                  static_cast<uint64_t>(info.st_size) > floorBytes && SyncFile(nativePath);
  if (!ok) {
    KivTrace("updater: %s failed (status %ld, %s%s)\n", url.c_str(), got.status, whole ? "short" : "cut",
             got.errorText.empty() ? "" : (", " + got.errorText).c_str());
    ::unlink(nativePath.c_str());
  }
  return ok;
}

int CKivUpdater::DownloadPackageList(const std::string& gbkFile) {
  // A name with a folder part is refused before any request is made.
  if (!IsBareFileName(gbkFile)) return 0;
  return Fetch(FileUrl(config_.addr, gbkFile), Native(std::string(kTempFolder) + "/" + gbkFile), kPackageListFloorBytes)
             ? 1
             : 0;
}

bool CKivUpdater::IsRuntimeLibrary(const std::string& gbkName) {
  return SameFileName(gbkName, "mfc100.dll") || SameFileName(gbkName, "msvcp100.dll") ||
         SameFileName(gbkName, "msvcr100.dll");
}

// A record whose relative path is refused is logged and never requested.
int CKivUpdater::DownloadFile(const PackageRecord& record) {
  std::string relative;
  std::string reason;
  if (!RecordRelativePath(record, &relative, &reason)) {
    KivTrace("updater: record refused: %s\n", reason.c_str());
    return 0;
  }
  const std::string staged = std::string(kStagingFolder) + "/" + relative;
  if (!Fetch(RecordUrl(config_.addr, record), Native(staged), kFileFloorBytes)) return 0;
  // A record fetched again to the same relative path replaces the earlier entry, so each target
  // gets one planned move.
  for (auto& entry : staged_) {
    if (entry.second == relative) {
      entry.first = record;  // fetched again: the same staged file
      return 1;
    }
  }
  staged_.emplace_back(record, relative);
  return 1;
}

// An existing regular target keeps its permission bits. Otherwise the main program, the updater's
// own names, and a staged file starting with the ELF magic or "#!" get 0755; everything else gets
// 0644.
unsigned CKivUpdater::ModeFor(const PackageRecord& record, const std::string& stagedPath,
                              const std::string& targetPath) const {
  struct stat info;
  if (::stat(targetPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777u;
  const bool program = SameFileName(record.name, config_.name) || SameFileName(record.name, kUpdaterFile) ||
                       (!options_.ownFileName.empty() && SameFileName(record.name, Utf8ToGbk(options_.ownFileName)));
  const std::string head = FileHead(stagedPath, 4);
  const bool executable = head ==
                              "\x7F"
                              "ELF" ||
                          StartsWith(head, "#!");
  return program || executable ? 0755u : 0644u;
}

int CKivUpdater::CommitUpdate(const std::vector<PackageRecord>& notInstalled) {
  std::vector<PlannedMove> moves;
  for (const auto& entry : staged_) {
    // A target is the installed file of that name whatever its letter case,
    // as the identity of records is: a new spelling never leaves the old
    // file beside it.
    std::string folder = options_.programFolder;
    // Each step of the relative path is resolved in turn. If the exact native name is absent, an
    // entry of the same name in another letter case is taken instead. For example, staged
    // "Bin/App.dll" lands on an installed "bin/app.dll". Once a folder step is missing, EntryNamed
    // finds nothing below it and the names stay as given.
    std::string target;
    const std::string relative = entry.second;
    size_t start = 0;
    while (start < relative.size()) {
      size_t slash = relative.find('/', start);
      if (slash == std::string::npos) slash = relative.size();
      const std::string step = relative.substr(start, slash - start);
      std::string native = NativePath(step);
      struct stat info;
      if (::lstat((folder + "/" + native).c_str(), &info) != 0) {
        const std::string existing = EntryNamed(folder, step);
        if (!existing.empty()) native = existing;
      }
      folder += "/" + native;
      target += (target.empty() ? "" : "/") + native;
      start = slash + 1;
    }
    PlannedMove move;
    move.from = std::string(kStagingFolder) + "/" + NativePath(relative);
    move.to = target;
    move.mode = ModeFor(entry.first, options_.programFolder + "/" + move.from, options_.programFolder + "/" + target);
    moves.push_back(move);
  }

  // data.dat last: the downloaded list itself, or, when some records were
  // not installed, the list with their installed entries kept.
  PlannedMove list;
  list.to = kInstalledListFile;
  list.from = std::string(kTempFolder) + "/" + NativePath(config_.dataName);
  // Each record being skipped takes the installed record of the same identity, or is dropped when
  // none was installed. The resulting list is staged in temp/data.dat.new instead of the
  // downloaded list.
  if (!notInstalled.empty()) {
    std::vector<PackageRecord> kept;
    for (const PackageRecord& record : current_) {
      bool skipped = false;
      for (const PackageRecord& missing : notInstalled) {
        skipped = skipped || PackageIdentityKey(missing) == PackageIdentityKey(record);
      }
      if (!skipped) {
        kept.push_back(record);
        continue;
      }
      for (const PackageRecord& old : installed_) {
        if (PackageIdentityKey(old) == PackageIdentityKey(record)) {
          kept.push_back(old);
          break;
        }
      }
    }
    std::string file;
    if (!WritePackageList(kept, config_.type, &file) ||
        !ReplaceFileAtomically(options_.programFolder + "/" + kStagedInstalledList, file, 0644)) {
      return 0;
    }
    list.from = kStagedInstalledList;
  }
  struct stat info;
  // data.dat keeps its current permission bits, or gets 0644 when it is absent.
  list.mode = ::stat(Native(kInstalledListFile).c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0644u;
  moves.push_back(list);

  if (options_.testHold) options_.testHold("staged");
  // The journal must be durable before the first rename, so that an end anywhere after this point
  // can be finished from it by FinishInterruptedMoves.
  if (!WriteMoveJournal(options_.programFolder, moves)) return 0;
  const bool moved = ApplyMoves(options_.programFolder, moves, [this](size_t index) {
    if (options_.testHold) options_.testHold("move " + std::to_string(index));
  });
  // On a failed rename the journal and staged files stay in place for the next start.
  if (!moved) return 0;
  RemoveMoveJournal(options_.programFolder);
  staged_.clear();
  DiscardStaging();
  return 1;
}

// Failures are ignored. The downloaded list is removed only when dataName is a bare file name, so
// the joined path cannot point outside temp/.
void CKivUpdater::DiscardStaging() {
  std::error_code ignored;
  std::filesystem::remove_all(options_.programFolder + "/" + kStagingFolder, ignored);
  std::filesystem::remove(options_.programFolder + "/" + kStagedInstalledList, ignored);
  if (IsBareFileName(config_.dataName)) {
    std::filesystem::remove(Native(std::string(kTempFolder) + "/" + config_.dataName), ignored);
  }
  staged_.clear();
}

JournalOutcome CKivUpdater::FinishInterruptedMoves() {
  const JournalOutcome outcome = FinishMoveJournal(options_.programFolder);
  // The staged files are kept, since the journal that stays still names them.
  if (outcome == JournalOutcome::kFailed) {
    KivTrace("updater: the moves of an interrupted update could not all be made\n");
    return outcome;
  }
  if (outcome == JournalOutcome::kUnreadable) KivTrace("updater: an unreadable move journal was dropped\n");
  DiscardStaging();  // what a run ended before its journal left behind
  return outcome;
}

std::vector<pid_t> CKivUpdater::FindRunningProcesses() const { return FindProcessesByExecutable(Native(config_.name)); }

int CKivUpdater::TerminateProcesses() {
  std::vector<pid_t> survivors;
  // 0 when every matching process ended within graceMs; otherwise the survivors are only logged.
  if (TerminateProcessesByExecutable(Native(config_.name), options_.graceMs, &survivors)) return 0;
  KivTrace("updater: %zu process(es) of %s did not end\n", survivors.size(), Native(config_.name).c_str());
  return -1;
}

// Looks only at the top level of the program folder; stat follows a symlink, so a link to a
// regular file counts.
int CKivUpdater::FindFileInFolder(const std::string& gbkName) const {
  const std::string entry = EntryNamed(options_.programFolder, gbkName);
  struct stat info;
  return !entry.empty() && ::stat((options_.programFolder + "/" + entry).c_str(), &info) == 0 && S_ISREG(info.st_mode)
             ? 1
             : 0;
}

// Bypasses the journal and the run's deadline. The file is staged in temp/, made executable, then
// renamed over the target, and is removed again if either step fails.
int CKivUpdater::DownloadMainProgram() {
  const std::string staged = Native(std::string(kTempFolder) + "/" + config_.name);
  if (!Fetch(FileUrl(config_.addr, config_.name), staged, kFileFloorBytes, /*ownTimeOuts=*/true)) return 0;
  const std::string target = Native(config_.name);
  if (::chmod(staged.c_str(), 0755) != 0 || ::rename(staged.c_str(), target.c_str()) != 0) {
    ::unlink(staged.c_str());
    return 0;
  }
  return 1;
}

bool CKivUpdater::StartMainProgram() {
  const std::string folder = Utf8ToGbk(options_.programFolder);
  const std::string path = folder + "/" + config_.name;
  // A test's startProgram replaces ShellExecute entirely.
  if (options_.startProgram) return options_.startProgram(path, folder);
  const intptr_t result =
      ShellResultCode(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, folder.c_str(), SW_SHOW));
  // A ShellExecute result of 32 or less is failure.
  if (result <= 32)
    KivTrace("updater: %s did not start (%ld)\n", options_.programFolder.c_str(), static_cast<long>(result));
  return result > 32;
}

}  // namespace kiv
