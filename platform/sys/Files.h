// File access with the program's GBK path text. Paths are converted to UTF-8
// for the operating system here, so that a folder or file name holding
// Chinese text names the same file everywhere.
#pragma once

#include <cstdio>
#include <string>

namespace kiv {

// The operating system's form of a GBK path.
std::string NativePath(const std::string& gbkPath);

// fopen of a GBK path; null on failure, as fopen. A mode that only reads
// ("r", "rb") opens through OpenForReading.
std::FILE* OpenFile(const std::string& gbkPath, const char* mode);

// Opens a file by native path for reading, as every reader of the programs
// does: without blocking in the open (a FIFO or device put in a file's
// place would otherwise hold the thread for good), and only a regular file
// is accepted; anything else is refused as unreadable (errno EINVAL). The
// descriptor returned reads blocking, as usual. -1 with errno on failure.
int OpenForReading(const std::string& nativePath);

}  // namespace kiv
