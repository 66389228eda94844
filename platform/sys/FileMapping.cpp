#include "platform/sys/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/sys/Files.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

namespace {

// Made once and never destroyed: a table may still grow on a worker while
// the process runs its static destructors.
kiv::Mutex& ReserveSeamLock() {
  static kiv::Mutex* lock = new kiv::Mutex;
  return *lock;
}

std::shared_ptr<const ReserveSeam>& ReserveSeamSlot() KIV_REQUIRES(ReserveSeamLock()) {
  static auto* seam = new std::shared_ptr<const ReserveSeam>;
  return *seam;
}

// The seam's verdict on a reservation of path: 0 lets it go ahead.
int PassReserveSeam(const std::string& path) {
  std::shared_ptr<const ReserveSeam> seam;
  {
    kiv::MutexLock hold(ReserveSeamLock());
    seam = ReserveSeamSlot();
  }
  return seam && *seam ? (*seam)(path) : 0;
}

}  // namespace

void SetReserveSeamForTesting(ReserveSeam seam) {
  auto next = seam ? std::make_shared<const ReserveSeam>(std::move(seam)) : nullptr;
  kiv::MutexLock hold(ReserveSeamLock());
  ReserveSeamSlot() = std::move(next);
}

FileMapping::~FileMapping() { Close(); }

void FileMapping::Swap(FileMapping& other) noexcept {
  std::swap(path_, other.path_);
  std::swap(name_, other.name_);
  std::swap(fd_, other.fd_);
  std::swap(view_, other.view_);
  std::swap(size_, other.size_);
  std::swap(lastError_, other.lastError_);
  std::swap(inMemory_, other.inMemory_);
}

bool FileMapping::Open(const std::string& gbkPath, const std::string& mappingName, size_t size, bool createIfMissing,
                       bool ownerOnly) {
  Close();
  path_ = gbkPath;
  name_ = mappingName;
  lastError_ = 0;
  if (size == 0) {
    lastError_ = EINVAL;  // mmap cannot map nothing
    return false;
  }
  int flags = O_RDWR | O_CLOEXEC | (createIfMissing ? O_CREAT : 0);
  int fd = ::open(NativePath(gbkPath).c_str(), flags, ownerOnly ? 0600 : 0644);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  // A file system that keeps no modes refuses this; the file is still
  // the user's to use.
  if (ownerOnly && (info.st_mode & 077) != 0) (void)::fchmod(fd, info.st_mode & 07700);
  // Growing with ftruncate leaves a hole: the file's new part reads as zeros
  // and costs no blocks until written.
  if (static_cast<unsigned long long>(info.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  view_ = static_cast<unsigned char*>(view);
  size_ = size;
  return true;
}

bool FileMapping::Reserve(size_t offset, size_t length) {
  if (!view_ || offset >= size_) {
    lastError_ = EINVAL;
    return false;
  }
  if (inMemory_) return true;
  if (length > size_ - offset) length = size_ - offset;
  // A store dirties a whole page, and the system wants blocks for all of
  // it: the range is widened to whole pages, but never past the file's
  // end, which posix_fallocate would move.
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t start = offset - offset % page;
  size_t end = offset + length;
  end = end % page == 0 ? end : end + (page - end % page);
  struct stat info;
  if (::fstat(fd_, &info) != 0) {
    lastError_ = errno;
    return false;
  }
  if (end > static_cast<unsigned long long>(info.st_size)) end = static_cast<size_t>(info.st_size);
  if (end <= start) return true;
  int error = PassReserveSeam(path_);
  if (error == 0) {
    do {
      error = ::posix_fallocate(fd_, static_cast<off_t>(start), static_cast<off_t>(end - start));
    } while (error == EINTR);
  }
  if (error != 0) {
    lastError_ = error;
    return false;
  }
  return true;
}

bool FileMapping::KeepInMemory(size_t keep) {
  if (!view_) {
    lastError_ = EINVAL;
    return false;
  }
  if (inMemory_) return true;
  if (keep > size_) keep = size_;
  // Memory of the process's own, filled from the file by reads: a read
  // needs no block, where a fault on a hole may (tmpfs wants a page for
  // it). Then moved over the view, which it replaces in one step.
  void* fresh = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (fresh == MAP_FAILED) {
    lastError_ = errno;
    return false;
  }
  unsigned char* bytes = static_cast<unsigned char*>(fresh);
  size_t done = 0;
  while (done < keep) {
    const ssize_t got = ::pread(fd_, bytes + done, keep - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      lastError_ = got < 0 ? errno : EIO;
      ::munmap(fresh, size_);
      return false;
    }
    done += static_cast<size_t>(got);
  }
  if (::mremap(fresh, size_, size_, MREMAP_MAYMOVE | MREMAP_FIXED, view_) == MAP_FAILED) {
    lastError_ = errno;
    ::munmap(fresh, size_);
    return false;
  }
  inMemory_ = true;
  return true;
}

bool FileMapping::Flush(size_t offset, size_t length) {
  if (!view_ || offset >= size_) return false;
  if (inMemory_) return true;
  if (length == 0 || length > size_ - offset) length = size_ - offset;
  // msync wants a page-aligned start.
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t start = offset - offset % page;
  if (::msync(view_ + start, length + (offset - start), MS_SYNC) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

void FileMapping::Close() {
  if (view_) ::munmap(view_, size_);
  if (fd_ >= 0) ::close(fd_);
  view_ = nullptr;
  fd_ = -1;
  size_ = 0;
  inMemory_ = false;
}

}  // namespace kiv
