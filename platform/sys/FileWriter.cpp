#include "platform/sys/FileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/DiskFull.h"
#include "platform/sys/Trace.h"

namespace kiv {

namespace {

size_t HashOf(const std::string& bytes) { return std::hash<std::string_view>()(bytes); }

}  // namespace

FileWriter::FileWriter() = default;

FileWriter::~FileWriter() {
  std::thread thread;
  {
    MutexLock hold(lock_);
    while (!order_.empty() || !busyPath_.empty()) changed_.wait(hold.ForWait());
    stopping_ = true;
    finished_ = true;
    thread = std::move(thread_);
  }
  changed_.notify_all();
  if (thread.joinable()) thread.join();
}

namespace {

// A program that ends through exit (every program but one whose workers
// outlived their wait) finishes what it gave the writer first, within the
// exit's grace.
constexpr std::chrono::seconds kExitGrace(3);
void FinishAtExit() { FileWriter::Shared().Finish(kExitGrace); }

}  // namespace

FileWriter& FileWriter::Shared() {
  // Never destroyed: a write cut off at the process's end leaves its
  // temporary file, never a torn file.
  static FileWriter* const shared = [] {
    auto* writer = new FileWriter();
    std::atexit(FinishAtExit);
    return writer;
  }();
  return *shared;
}

bool FileWriter::Queue(const std::string& nativePath, Waiting next) {
  MutexLock hold(lock_);
  ++counts_.given;
  if (finished_) return false;
  auto found = waiting_.find(nativePath);
  if (found != waiting_.end()) {
    // A reader's removal never takes the place of what waits for the file.
    if (next.onlyIfStill) return true;
    found->second = std::move(next);
    ++counts_.coalesced;
  } else {
    waiting_.emplace(nativePath, std::move(next));
    order_.push_back(nativePath);
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
  return true;
}

void FileWriter::Write(const std::string& nativePath, std::string bytes, unsigned mode) {
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  // After Finish nobody waits on this thread any more: written at once.
  if (!Queue(nativePath, Waiting{shared, mode, false, FileIdentity{}})) WriteNow(nativePath, *shared, mode);
}

void FileWriter::Remove(const std::string& nativePath) {
  if (!Queue(nativePath, Waiting{nullptr, 0, false, FileIdentity{}})) RemoveNow(nativePath);
}

namespace {

Mutex& RemovalSeamLock() {
  static Mutex* const lock = new Mutex;
  return *lock;
}

std::shared_ptr<const std::function<void(const std::string&)>>& RemovalSeamSlot() KIV_REQUIRES(RemovalSeamLock()) {
  static auto* const seam = new std::shared_ptr<const std::function<void(const std::string&)>>;
  return *seam;
}

}  // namespace

void FileWriter::SetRemovalSeamForTesting(std::function<void(const std::string& nativePath)> seam) {
  MutexLock hold(RemovalSeamLock());
  RemovalSeamSlot() = seam ? std::make_shared<const std::function<void(const std::string&)>>(std::move(seam)) : nullptr;
}

void FileWriter::RemoveIfStill(const std::string& nativePath, FileIdentity read) {
  std::shared_ptr<const std::function<void(const std::string&)>> seam;
  {
    MutexLock hold(RemovalSeamLock());
    seam = RemovalSeamSlot();
  }
  if (seam) (*seam)(nativePath);
  if (!Queue(nativePath, Waiting{nullptr, 0, true, read})) RemoveNowIfStill(nativePath, read);
}

bool FileWriter::Latest(const std::string& nativePath, std::string* bytes) const {
  std::shared_ptr<const std::string> newest;
  bool pending = false;
  {
    MutexLock hold(lock_);
    auto found = waiting_.find(nativePath);
    if (found != waiting_.end()) {
      pending = true;
      newest = found->second.bytes;
    } else if (busyPath_ == nativePath) {
      pending = true;
      newest = busyBytes_;
    }
  }
  if (!pending) return false;
  if (newest) {
    *bytes = *newest;
  } else {
    bytes->clear();  // its removal waits
  }
  return true;
}

bool FileWriter::Flush(std::chrono::milliseconds timeout) {
  MutexLock hold(lock_);
  // The wait calls the predicate with lock_ held; the analysis cannot see
  // through the condition variable.
  return changed_.wait_for(hold.ForWait(), timeout,
                           [this]() KIV_NO_THREAD_SAFETY_ANALYSIS { return order_.empty() && busyPath_.empty(); });
}

bool FileWriter::Finish(std::chrono::milliseconds timeout) {
  const bool done = Flush(timeout);
  std::thread thread;
  {
    MutexLock hold(lock_);
    stopping_ = true;
    finished_ = true;
    thread = std::move(thread_);
  }
  changed_.notify_all();
  if (!thread.joinable()) return done;
  if (done) {
    thread.join();
  } else {
    // Under way past the bound: it ends with its write, or with the process.
    thread.detach();
  }
  return done;
}

FileWriter::Counts FileWriter::GetCounts() const {
  MutexLock hold(lock_);
  return counts_;
}

void FileWriter::Run() {
  for (;;) {
    std::string path;
    Waiting next;
    {
      MutexLock hold(lock_);
      while (!stopping_ && order_.empty()) changed_.wait(hold.ForWait());
      if (order_.empty()) return;  // stopping, nothing left
      path = std::move(order_.front());
      order_.pop_front();
      auto found = waiting_.find(path);
      next = std::move(found->second);
      waiting_.erase(found);
      busyPath_ = path;
      busyBytes_ = next.bytes;
    }
    if (next.bytes) {
      WriteNow(path, *next.bytes, next.mode);
    } else if (next.onlyIfStill) {
      RemoveNowIfStill(path, next.read);
    } else {
      RemoveNow(path);
    }
    MutexLock hold(lock_);
    busyPath_.clear();
    busyBytes_.reset();
    changed_.notify_all();
    if (stopping_ && finished_ && order_.empty()) return;
  }
}

void FileWriter::RemoveNow(const std::string& nativePath) {
  Forget(nativePath);
  const bool ok = ::unlink(nativePath.c_str()) == 0 || errno == ENOENT;
  if (!ok) KivTrace("file writer %s: not removed, errno %d\n", nativePath.c_str(), errno);
  MutexLock hold(lock_);
  ++(ok ? counts_.written : counts_.failed);
}

void FileWriter::RemoveNowIfStill(const std::string& nativePath, FileIdentity read) {
  // This writer's renames come in turn, on this thread: none lands between
  // the look and the removal.
  struct stat info;
  if (::lstat(nativePath.c_str(), &info) != 0 || info.st_dev != read.device || info.st_ino != read.inode) {
    MutexLock hold(lock_);
    ++counts_.unchanged;
    return;
  }
  RemoveNow(nativePath);
}

void FileWriter::Remember(const std::string& nativePath, const Known& known) {
  MutexLock hold(knownLock_);
  known_[nativePath] = known;
}

void FileWriter::Forget(const std::string& nativePath) {
  MutexLock hold(knownLock_);
  known_.erase(nativePath);
}

bool FileWriter::HoldsAlready(const std::string& nativePath, const std::string& bytes, size_t hash) {
  struct stat info;
  if (::stat(nativePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<uint64_t>(info.st_size) != bytes.size()) return false;
  {
    MutexLock hold(knownLock_);
    auto found = known_.find(nativePath);
    // Still the file this writer put there, with other bytes: changed,
    // without reading it.
    if (found != known_.end() && found->second.device == info.st_dev && found->second.inode == info.st_ino &&
        found->second.hash != hash) {
      return false;
    }
  }
  // Otherwise the file is compared: what a test of names and times cannot
  // tell (a file removed and made again with the same inode) a read does.
  std::string onDisk;
  bool cut = false;
  if (!ReadWholeFile(nativePath, &onDisk, bytes.size(), &cut) || cut || onDisk != bytes) return false;
  Remember(nativePath, Known{hash, bytes.size(), info.st_dev, info.st_ino});
  return true;
}

void FileWriter::WriteNow(const std::string& nativePath, const std::string& bytes, unsigned mode) {
  const size_t hash = HashOf(bytes);
  if (HoldsAlready(nativePath, bytes, hash)) {
    MutexLock hold(lock_);
    ++counts_.unchanged;
    return;
  }
  Forget(nativePath);
  const size_t slash = nativePath.find_last_of('/');
  if (slash != std::string::npos && slash > 0) CreateFolders(nativePath.substr(0, slash), 0755);
  bool ok = ReplaceFileAtomically(nativePath, bytes, mode);
  const int error = errno;
  struct stat info;
  if (ok && ::stat(nativePath.c_str(), &info) == 0)
    Remember(nativePath, Known{hash, bytes.size(), info.st_dev, info.st_ino});
  if (!ok) {
    KivTrace("file writer %s: not written, errno %d\n", nativePath.c_str(), error);
    if (IsDiskFullError(error)) ReportDiskFull(nativePath, error, "files keep their last content");
  }
  MutexLock hold(lock_);
  ++(ok ? counts_.written : counts_.failed);
}

}  // namespace kiv
