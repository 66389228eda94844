// FileWriter: replaces files whole on a thread of its own, so that a caller
// (the UI thread above all) never waits for a disk. A write hands over the
// file's new bytes and returns at once; the writer's thread writes them
// through ReplaceFileAtomically (a temporary file beside the file, synced,
// then renamed over it: a reader, or the next start after a crash or an exit
// that did not wait, finds the old file or the new one, whole).
//
//   order      the writes of one file are done in the order given and the
//              last one given wins: bytes given while an older write of the
//              file still waits replace that write's (coalesced), and bytes
//              given while one is under way are written after it. Files
//              are written one after another, in the order they were first
//              given.
//   unchanged  bytes equal to what the file holds are not written (counted
//              as unchanged): a file of the same size is read and compared
//              on the writer's thread (a read costs far less than a synced
//              write), unless it is still the file the writer renamed there
//              and its last bytes hashed otherwise.
//   reads      Latest gives the newest bytes given for a file that are not
//              yet all on disk, so that a reader of the file sees its own
//              program's last write (read the file itself when it says no).
//   removal    Remove takes its turn as a write does: the file goes after
//              the writes given before it, and a write given after it makes
//              the file again. RemoveIfStill, a reader's removal of a
//              damaged file it read, takes its turn too, and then removes
//              the file only when the path still names the file read: a
//              write that renamed fresh bytes over it since keeps them. It
//              is dropped while bytes or a removal of the file wait (they
//              replace or remove it anyway).
//   folders    the file's folder is made when missing.
//   failure    a write that fails leaves the old file and writes one trace
//              line; the next bytes given for the file are tried afresh.
//   exit       Finish waits a bounded time for what was given, then stops
//              the thread; a write still under way after the wait is left
//              to the process's end (the file stays whole). Bytes given
//              after Finish are written on the caller's thread. Shared()'s
//              writer finishes so by itself when the program calls exit (or
//              returns from main), within 3 s: a short-lived program's
//              settings are on disk when it ends. That finish comes after
//              the destructors of statics made since the writer was, so
//              what its thread uses (temporary files' names, the disk
//              seam, the trace) is never destroyed.
//
// Ownership: Shared() is the program's writer, never destroyed (a write
// still under way at the process's end is cut off with it); a test may own
// writers of its own, whose destructor finishes without a bound. Threads:
// every member from any thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

class FileWriter {
 public:
  struct Counts {
    uint64_t given = 0;      // calls of Write
    uint64_t written = 0;    // files replaced (or removed)
    uint64_t unchanged = 0;  // writes skipped: the file held the bytes
    uint64_t coalesced = 0;  // bytes replaced by newer ones before their write
    uint64_t failed = 0;     // writes that left the old file
  };

  FileWriter();
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  static FileWriter& Shared();

  // Gives the file (native path) its new content, with permission bits
  // mode for a new file. Returns at once (after Finish: once written).
  void Write(const std::string& nativePath, std::string bytes, unsigned mode = 0644);

  // Removes the file in its turn (a missing file is no failure).
  void Remove(const std::string& nativePath);
  // Removes the file in its turn when the path still names the file read
  // (read: its identity when the reader opened it); see removal above.
  void RemoveIfStill(const std::string& nativePath, FileIdentity read);
  // A stand-in for a reader that is slow between its read and its removal:
  // called on the caller's thread as RemoveIfStill begins, with the path.
  // Tests land a write there; an empty function restores the plain calls.
  // Any thread.
  static void SetRemovalSeamForTesting(std::function<void(const std::string& nativePath)> seam);

  // The newest bytes given for the file that may not all be on disk yet
  // (waiting, or being written): true with them in *bytes, which are empty
  // when the file's removal is waiting.
  bool Latest(const std::string& nativePath, std::string* bytes) const;

  // Waits until nothing given is waiting or being written, at most
  // timeout; true when that came.
  bool Flush(std::chrono::milliseconds timeout);
  // Flush within timeout, then the thread ends (at once when it is idle,
  // or after the write under way otherwise, without waiting for it).
  // True when everything given was done.
  bool Finish(std::chrono::milliseconds timeout);

  Counts GetCounts() const;

 private:
  struct Waiting {
    std::shared_ptr<const std::string> bytes;  // null: remove the file
    unsigned mode = 0644;
    bool onlyIfStill = false;  // a removal only while the path names `read`
    FileIdentity read;
  };
  // What the writer knows of a file it replaced or found equal.
  struct Known {
    size_t hash = 0;
    uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
  };

  void Run();
  // Queues what the file is to become; false once finished.
  bool Queue(const std::string& nativePath, Waiting next);
  // Writes one file's bytes, unless the file holds them; the writer's
  // thread, or the caller's after Finish.
  void WriteNow(const std::string& nativePath, const std::string& bytes, unsigned mode);
  void RemoveNow(const std::string& nativePath);
  void RemoveNowIfStill(const std::string& nativePath, FileIdentity read);
  bool HoldsAlready(const std::string& nativePath, const std::string& bytes, size_t hash);
  void Remember(const std::string& nativePath, const Known& known);
  void Forget(const std::string& nativePath);

  mutable Mutex lock_;
  std::condition_variable changed_;
  std::deque<std::string> order_ KIV_GUARDED_BY(lock_);  // files waiting, first given first
  // The newest bytes of each waiting file.
  std::unordered_map<std::string, Waiting> waiting_ KIV_GUARDED_BY(lock_);
  std::string busyPath_ KIV_GUARDED_BY(lock_);  // the file being written ("" none)
  std::shared_ptr<const std::string> busyBytes_ KIV_GUARDED_BY(lock_);
  // What was written, kept apart from the queue: a write after Finish runs
  // on its caller's thread, maybe beside one the bound left under way.
  mutable Mutex knownLock_;
  std::unordered_map<std::string, Known> known_ KIV_GUARDED_BY(knownLock_);
  Counts counts_ KIV_GUARDED_BY(lock_);
  bool stopping_ KIV_GUARDED_BY(lock_) = false;
  bool finished_ KIV_GUARDED_BY(lock_) = false;
  std::thread thread_ KIV_GUARDED_BY(lock_);
};

}  // namespace kiv
