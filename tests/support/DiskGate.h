// WaitForFileWrites: what a test gave the program's file writer is on disk;
// FileBytesAfterWrites and PutFileBytesAfterWrites: a file read or put by
// hand once it is.
//
// DiskGate, a slow disk for tests: installed as the whole-file writes' disk seam
// (platform/sys/AtomicFile.h), it holds every write at its fsync until the
// test opens the gate, and counts the writes that reached it. A test shows
// with it that nothing waits for a write: the write is held for as long as
// the test looks, without a clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {

// Waits (generously bounded) until the program's file writer has written
// everything given to it; true when it has.
inline bool WaitForFileWrites() { return FileWriter::Shared().Flush(std::chrono::minutes(1)); }

// A file's bytes as the disk holds them once the file writer is done, and
// bytes put there by hand (as another program would) after it is done.
inline std::string FileBytesAfterWrites(const std::string& path) {
  EXPECT_TRUE(WaitForFileWrites());
  return ReadFileBytes(path);
}
inline void PutFileBytesAfterWrites(const std::string& path, const std::string& bytes) {
  EXPECT_TRUE(WaitForFileWrites());
  WriteFileBytes(path, bytes);
}

class DiskGate {
 public:
  DiskGate() {
    SetDiskSeamForTesting([this](const std::string& path) {
      std::unique_lock<std::mutex> hold(lock_);
      held_.push_back(path);
      ++inside_;
      changed_.notify_all();
      changed_.wait(hold, [this] { return open_; });
      --inside_;
      changed_.notify_all();
    });
  }
  ~DiskGate() {
    Open();
    SetDiskSeamForTesting(nullptr);
    // A write let through leaves the gate before the gate goes.
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return inside_ == 0; });
  }
  DiskGate(const DiskGate&) = delete;
  DiskGate& operator=(const DiskGate&) = delete;

  // Lets every held write and every later one through.
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits (generously bounded) until `count` writes have reached the gate.
  bool WaitForHeld(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::minutes(1), [&] { return held_.size() >= count; });
  }
  // The files whose writes reached the gate, in order.
  std::vector<std::string> Held() {
    std::lock_guard<std::mutex> hold(lock_);
    return held_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> held_;
  bool open_ = false;
  int inside_ = 0;  // writes inside the seam
};

}  // namespace kiv::test
