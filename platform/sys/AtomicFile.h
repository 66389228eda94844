// Whole-file reads and crash-safe whole-file replacement, by native (UTF-8)
// path. A file that the program rewrites is written to a temporary file in
// the same folder and renamed over the old one, so that a reader, or the
// program after a crash, sees either the old or the new content, never a
// torn mix.
//
// Threads: every function from any thread; two replacements of one file at once
// each leave it whole, the last rename winning (the file writer, FileWriter.h,
// keeps one file's writes in order).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/WinTypes.h"

namespace kiv {

// Which file a path named when it was opened: a rename over the path makes
// it name another.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads at most maxBytes of the file into *content. False when the file
// cannot be opened or read (a missing file among them, and anything but a
// regular file: see OpenForReading). *cut, when given,
// tells whether the file held more than maxBytes; *identity, when given,
// which file was read.
bool ReadWholeFile(const std::string& nativePath, std::string* content, size_t maxBytes = static_cast<size_t>(-1),
                   bool* cut = nullptr, FileIdentity* identity = nullptr);

// The program's temporary files. Every file the program writes beside the
// file it stands for (the writes below, a download) is named
// "<file>.kivtmp-<process id>-<number>", so that one a cut-off write left
// behind is known again: RemoveLeftoverTemporaryFiles removes those. While a
// TemporaryFile lives its name is this process's: the sweep never removes
// it, whichever thread sweeps.
inline constexpr char kTemporaryFileMark[] = ".kivtmp-";

// Whether a file name (the last part of a path) is one the program gives its
// temporary files, exactly as it makes them: at least one character, the
// mark, a process id, "-" and a number (decimal, no sign, no leading zero),
// and nothing after. A user's "notes.kivtmp-old.docx" is not one.
bool IsTemporaryFileName(std::string_view name);

class TemporaryFile {
 public:
  // Nothing chosen or made yet.
  explicit TemporaryFile(std::string nativePath) : target_(std::move(nativePath)) {}
  // Gives the name up (the file, when it is still there, is the owner's to
  // remove or rename first).
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes a new, empty file beside the target, readable and writable by the
  // owner alone, under a name no file has: its descriptor (close-on-exec),
  // or -1 with errno.
  int Create();
  // Chooses a name for a writer that makes the file itself (a download); no
  // file is made.
  const std::string& Choose();
  // The temporary file's native path; empty before Create or Choose.
  const std::string& Path() const { return path_; }

 private:
  void Release();

  std::string target_;
  std::string path_;
};

// What a sweep did.
struct TemporarySweep {
  size_t removed = 0;    // leftover temporary files removed
  size_t owned = 0;      // temporary files of this process's writers, kept
  size_t alive = 0;      // temporary files of another process still running, kept
  size_t entries = 0;    // folder entries looked at
  bool complete = true;  // false when a bound ended the walk early
};

// Removes the program's temporary files (IsTemporaryFileName) from the
// folder and, when recursive, from the folders below it (symbolic links are
// not followed): regular files of this user whose writing process is gone,
// or is this process and no TemporaryFile of it owns the name. A file whose
// process still runs is kept (counted in alive). Only a
// caller that knows no other process writes there may sweep: the terminal,
// holding its single instance. Stops once maxEntries folder entries have
// been looked at or the deadline has passed.
TemporarySweep RemoveLeftoverTemporaryFiles(const std::string& nativeFolder, bool recursive, size_t maxEntries,
                                            std::chrono::steady_clock::time_point deadline);

// Replaces the file's content: temporary file beside it, written and synced,
// given the permission bits `mode`, then renamed over the file. On failure
// the old file is left as it was and no temporary file remains.
bool ReplaceFileAtomically(const std::string& nativePath, std::string_view content, unsigned mode);

// A stand-in for a slow disk: called on the writing thread just before the
// fsync of each whole-file write above and below, with the
// file's native path (the final name, not the temporary one). Tests and
// benchmarks hold or delay a write with it; an empty function restores the
// plain writes. Any thread; a write already inside the seam keeps the one it
// called.
using DiskSeam = std::function<void(const std::string& nativePath)>;
void SetDiskSeamForTesting(DiskSeam seam);

// Creates the folder and every missing folder above it (mode for new ones).
// True when the folder exists afterwards; false with errno otherwise
// (ENOTDIR when something other than a folder stands in the way).
bool CreateFolders(const std::string& nativePath, unsigned mode);

// Moves a file to `to`, replacing a file there (MoveFileEx with
// MOVEFILE_REPLACE_EXISTING). Within one file system this is a rename: a
// reader sees the old or the new file, never a mix, and a program running
// from the old file keeps running. Across file systems, only when
// copyAllowed: the content is copied to a temporary file beside `to`,
// synced and renamed over it, then the source is removed. False, with the
// target untouched, when the move cannot be made.
bool MoveFileReplacing(const std::string& fromNativePath, const std::string& toNativePath, bool copyAllowed);

// Writes a new file that must not replace anything: temporary file beside
// it, written and synced, then moved to the name only if nothing is there.
// False with errno EEXIST when the name is taken; no temporary file remains
// on any failure.
bool WriteNewFileAtomically(const std::string& nativePath, std::string_view content, unsigned mode);

}  // namespace kiv

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1u;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2u;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4u;

// MoveFileExA with the program's GBK paths. Without
// MOVEFILE_REPLACE_EXISTING an existing target makes it fail. A program
// file can be replaced while it runs (the running copy keeps the old one),
// so MOVEFILE_DELAY_UNTIL_REBOOT moves at once: the new file is used from
// the next start, and nothing is left pending for a restart of the machine.
BOOL MoveFileExA(const char* existingGbkPath, const char* newGbkPath, DWORD flags);
