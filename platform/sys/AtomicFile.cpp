#include "platform/sys/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/sys/Files.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

bool ReadWholeFile(const std::string& nativePath, std::string* content, size_t maxBytes, bool* cut,
                   FileIdentity* identity) {
  content->clear();
  if (cut) *cut = false;
  int fd = OpenForReading(nativePath);
  if (fd < 0) return false;
  if (identity) {
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      ::close(fd);
      return false;
    }
    *identity = FileIdentity{info.st_dev, info.st_ino};
  }
  char chunk[16384];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    size_t room = maxBytes - content->size();
    if (static_cast<size_t>(got) > room) {
      content->append(chunk, room);
      if (cut) *cut = true;
      break;
    }
    content->append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  if (!ok) content->clear();
  return ok;
}

namespace {

// Never destroyed, as the names below: the file writer's thread passes the
// seam while the process exits, after static destructors have run.
kiv::Mutex& DiskSeamLock() {
  static kiv::Mutex* const lock = new kiv::Mutex;
  return *lock;
}

std::shared_ptr<const DiskSeam>& DiskSeamSlot() KIV_REQUIRES(DiskSeamLock()) {
  static auto* const seam = new std::shared_ptr<const DiskSeam>;
  return *seam;
}

// Runs the seam, when one is set, outside its lock: a seam may block.
void PassDiskSeam(const std::string& nativePath) {
  std::shared_ptr<const DiskSeam> seam;
  {
    kiv::MutexLock hold(DiskSeamLock());
    seam = DiskSeamSlot();
  }
  if (seam && *seam) (*seam)(nativePath);
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The content written to fd and synced, the seam passed before the sync.
bool WriteAndSync(int fd, std::string_view content, unsigned mode, const std::string& nativePath) {
  if (!WriteAll(fd, content) || ::fchmod(fd, static_cast<mode_t>(mode)) != 0) return false;
  PassDiskSeam(nativePath);
  return ::fsync(fd) == 0;
}

}  // namespace

void SetDiskSeamForTesting(DiskSeam seam) {
  auto next = seam ? std::make_shared<const DiskSeam>(std::move(seam)) : nullptr;
  kiv::MutexLock hold(DiskSeamLock());
  DiskSeamSlot() = std::move(next);
}

namespace {

// The names (last path part) of the temporary files this process's writers
// own. A name is taken before its file is made and given up after the file
// is renamed or removed, and a sweep looks it up and removes a file under
// the same lock: a file the sweep finds and does not see taken is no
// writer's of this process.
//
// Never destroyed: the program's file writer finishes its writes at exit
// after the destructors of the statics made since it started (these among
// them), or still writes when the process ends, and its temporary files
// take and give up names all the same.
kiv::Mutex& OwnedNamesLock() {
  static kiv::Mutex* const lock = new kiv::Mutex;
  return *lock;
}

std::unordered_set<std::string>& OwnedNames() KIV_REQUIRES(OwnedNamesLock()) {
  static auto* const names = new std::unordered_set<std::string>;
  return *names;
}

std::string LastPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside the target no other name of this process has: the process
// id tells processes apart, the number this process's names.
std::string NextTemporaryPath(const std::string& target) {
  static std::atomic<unsigned long long> counter{0};
  return target + kTemporaryFileMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool TakeName(const std::string& path) {
  kiv::MutexLock hold(OwnedNamesLock());
  return OwnedNames().insert(LastPart(path)).second;
}

}  // namespace

namespace {

// A decimal number as NextTemporaryPath writes one: digits only, no sign, no
// leading zero, within max.
bool ParseDecimal(std::string_view text, unsigned long long max, unsigned long long* value) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  unsigned long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (n > (max - digit) / 10) return false;
    n = n * 10 + digit;
  }
  *value = n;
  return true;
}

// The process id in a name NextTemporaryPath makes ("<file>.kivtmp-<process
// id>-<number>"); 0 for any other name.
pid_t TemporaryFileProcess(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return 0;
  const size_t mark = name.rfind(kTemporaryFileMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view tail = name.substr(mark + (sizeof kTemporaryFileMark - 1));
  const size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return 0;
  unsigned long long pid = 0;
  unsigned long long number = 0;
  if (!ParseDecimal(tail.substr(0, dash), 0x7FFFFFFF, &pid) || pid == 0) return 0;
  if (!ParseDecimal(tail.substr(dash + 1), ~0ull, &number)) return 0;
  return static_cast<pid_t>(pid);
}

// Whether no process has that id any more (another user's live process
// answers EPERM: it is there).
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

bool IsTemporaryFileName(std::string_view name) { return TemporaryFileProcess(name) != 0; }

TemporaryFile::~TemporaryFile() { Release(); }

void TemporaryFile::Release() {
  if (path_.empty()) return;
  kiv::MutexLock hold(OwnedNamesLock());
  OwnedNames().erase(LastPart(path_));
  path_.clear();
}

int TemporaryFile::Create() {
  Release();
  // A name a file left by an earlier process still has is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = NextTemporaryPath(target_);
    if (!TakeName(path)) continue;
    path_ = std::move(path);
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    const int saved = errno;
    Release();
    errno = saved;
    if (saved != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

const std::string& TemporaryFile::Choose() {
  Release();
  std::string path;
  do {
    path = NextTemporaryPath(target_);
  } while (!TakeName(path));
  path_ = std::move(path);
  return path_;
}

TemporarySweep RemoveLeftoverTemporaryFiles(const std::string& nativeFolder, bool recursive, size_t maxEntries,
                                            std::chrono::steady_clock::time_point deadline) {
  TemporarySweep sweep;
  // Folders still to read; deep trees are not the program's.
  constexpr size_t kMaxDepth = 8;
  std::vector<std::pair<std::string, size_t>> folders{{nativeFolder, 0}};
  while (!folders.empty()) {
    auto [folder, depth] = std::move(folders.back());
    folders.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    while (struct dirent* entry = ::readdir(dir)) {
      if (sweep.entries >= maxEntries || std::chrono::steady_clock::now() >= deadline) {
        sweep.complete = false;
        break;
      }
      ++sweep.entries;
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat info;
      if (::fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        if (recursive && depth + 1 < kMaxDepth) folders.emplace_back(path, depth + 1);
        continue;
      }
      const pid_t writer = TemporaryFileProcess(name);
      // The writers make their files as this user.
      if (!S_ISREG(info.st_mode) || writer == 0 || info.st_uid != ::geteuid()) continue;
      // Another process's file is a leftover only once that process is gone:
      // while it runs, it may still be writing there.
      if (writer != ::getpid() && !ProcessGone(writer)) {
        ++sweep.alive;
        continue;
      }
      kiv::MutexLock hold(OwnedNamesLock());
      if (OwnedNames().count(name) != 0) {
        ++sweep.owned;
        continue;
      }
      if (::unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++sweep.removed;
    }
    ::closedir(dir);
    if (!sweep.complete) break;
  }
  return sweep;
}

bool ReplaceFileAtomically(const std::string& nativePath, std::string_view content, unsigned mode) {
  // The temporary file must sit in the same folder: rename is atomic only
  // within one file system.
  TemporaryFile temp(nativePath);
  int fd = temp.Create();
  if (fd < 0) return false;
  bool ok = WriteAndSync(fd, content, mode, nativePath);
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.Path().c_str(), nativePath.c_str()) == 0) return true;
  const int saved = errno;
  ::unlink(temp.Path().c_str());
  errno = saved;
  return false;
}

bool CreateFolders(const std::string& nativePath, unsigned mode) {
  if (nativePath.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat info;
  // Something else where a folder should be fails with ENOTDIR, so that the
  // caller can say why.
  if (::stat(nativePath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  size_t slash = nativePath.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!CreateFolders(nativePath.substr(0, slash), mode)) return false;
  }
  if (::mkdir(nativePath.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  // Another thread or process may have made it meanwhile.
  if (errno != EEXIST) return false;
  if (::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

namespace {

// A temporary file beside path with the content, synced, named by *temp.
bool WriteTemporaryBeside(const std::string& nativePath, std::string_view content, unsigned mode, TemporaryFile* temp) {
  int fd = temp->Create();
  if (fd < 0) return false;
  bool ok = WriteAndSync(fd, content, mode, nativePath);
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp->Path().c_str());
    errno = saved;
  }
  return ok;
}

}  // namespace

bool MoveFileReplacing(const std::string& fromNativePath, const std::string& toNativePath, bool copyAllowed) {
  struct stat info;
  if (::stat(fromNativePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::rename(fromNativePath.c_str(), toNativePath.c_str()) == 0) return true;
  if (errno != EXDEV || !copyAllowed) return false;
  std::string content;
  if (!ReadWholeFile(fromNativePath, &content)) return false;
  TemporaryFile temp(toNativePath);
  if (!WriteTemporaryBeside(toNativePath, content, info.st_mode & 07777, &temp)) return false;
  if (::rename(temp.Path().c_str(), toNativePath.c_str()) != 0) {
    ::unlink(temp.Path().c_str());
    return false;
  }
  ::unlink(fromNativePath.c_str());
  return true;
}

bool WriteNewFileAtomically(const std::string& nativePath, std::string_view content, unsigned mode) {
  TemporaryFile temp(nativePath);
  if (!WriteTemporaryBeside(nativePath, content, mode, &temp)) return false;
  // Both ways of moving fail with EEXIST rather than replace, which is the
  // point; link() serves file systems that lack the no-replace rename.
  if (::renameat2(AT_FDCWD, temp.Path().c_str(), AT_FDCWD, nativePath.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    int saved = errno;
    ::unlink(temp.Path().c_str());
    errno = saved;
    return false;
  }
  int linked = ::link(temp.Path().c_str(), nativePath.c_str());
  int saved = errno;
  ::unlink(temp.Path().c_str());
  errno = saved;
  return linked == 0;
}

}  // namespace kiv

BOOL MoveFileExA(const char* existingGbkPath, const char* newGbkPath, DWORD flags) {
  if (!existingGbkPath || !newGbkPath) return FALSE;
  const std::string from = kiv::NativePath(existingGbkPath);
  const std::string to = kiv::NativePath(newGbkPath);
  struct stat info;
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::lstat(to.c_str(), &info) == 0) return FALSE;
  return kiv::MoveFileReplacing(from, to, (flags & MOVEFILE_COPY_ALLOWED) != 0) ? TRUE : FALSE;
}
