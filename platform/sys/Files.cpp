/*
 * Turns the program's GBK paths into UTF-8 native paths and opens files; a read-only fopen mode
 * goes through OpenForReading, which opens without blocking, accepts only a regular file, then
 * makes the descriptor block again.
 */
#include "platform/sys/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/CodePage.h"

namespace kiv {

std::string NativePath(const std::string& gbkPath) { return GbkToUtf8(gbkPath); }

std::FILE* OpenFile(const std::string& gbkPath, const char* mode) {
  // Only the exact texts "r" and "rb" take the checked path; "r+" or "rt" go straight to fopen.
  if (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0) {
    return std::fopen(NativePath(gbkPath).c_str(), mode);
  }
  const int fd = OpenForReading(NativePath(gbkPath));
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    // Kept across close, so the caller sees fdopen's errno.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

int OpenForReading(const std::string& nativePath) {
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK only guarded the open; clearing it makes reads wait as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace kiv
