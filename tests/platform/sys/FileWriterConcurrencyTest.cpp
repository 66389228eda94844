// The file writer under load: threads give versions of their own files
// while readers read them, through the writer's bytes and from the disk.
// A reader never sees a torn file, and each file ends with the last
// version its thread gave.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

// "<version>:" then the version's digit repeated to a length that varies
// with it, so that a mix of two versions never reads as one.
std::string Version(int version) {
  const std::string head = std::to_string(version) + ":";
  return head + std::string(static_cast<size_t>(100 + (version * 37) % 4000), static_cast<char>('0' + version % 10));
}

bool Whole(const std::string& bytes) {
  const size_t colon = bytes.find(':');
  if (colon == std::string::npos) return false;
  return bytes == Version(std::stoi(bytes.substr(0, colon)));
}

TEST(FileWriterConcurrencyTest, ReadersSeeWholeFilesAndEachFileEndsWithItsLastVersion) {
  ScratchFolder folder;
  FileWriter writer;
  constexpr int kWriters = 4, kVersions = 300;
  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (writing.load()) {
        for (int w = 0; w < kWriters; ++w) {
          const std::string path = folder.File("file" + std::to_string(w));
          std::string bytes;
          if (writer.Latest(path, &bytes) && !Whole(bytes)) ++torn;
          if (ReadWholeFile(path, &bytes) && !Whole(bytes)) ++torn;
        }
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string path = folder.File("file" + std::to_string(w));
      for (int v = 1; v <= kVersions; ++v) writer.Write(path, Version(v));
    });
  }
  for (std::thread& t : writers) t.join();
  ASSERT_TRUE(writer.Flush(std::chrono::minutes(2)));
  writing = false;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(ReadFileBytes(folder.File("file" + std::to_string(w))), Version(kVersions));
  }
  const FileWriter::Counts counts = writer.GetCounts();
  EXPECT_EQ(counts.given, static_cast<uint64_t>(kWriters * kVersions));
  EXPECT_EQ(counts.written + counts.coalesced + counts.unchanged, counts.given);
  EXPECT_EQ(counts.failed, 0u);
}

}  // namespace
}  // namespace kiv::test
