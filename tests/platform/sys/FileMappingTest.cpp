/*
 * Tests kiv::FileMapping against real files in a per-test scratch folder. Open sizes or creates a
 * file and maps it, Data exposes the view, Flush and Reserve act on byte ranges of it, and
 * KeepInMemory cuts the view off from the file. Each test writes through Data and then checks the
 * file with stat, the filesystem library or a second mapping opened with create false.
 * SetReserveSeamForTesting swaps the reserve step for a function returning an errno and is set
 * back to nullptr before later reserves are expected to behave normally.
 */
#include "platform/sys/FileMapping.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/CodePage.h"
#include "tests/support/TestSupport.h"

namespace {

class FileMappingTest : public ::testing::Test {
 protected:
  kiv::test::ScratchFolder scratch_{"FileMapping"};
  // Built from scratch_, so it must stay declared after it: members initialise in declaration
  // order.
  std::string folder_ = scratch_.path().string();
};

TEST_F(FileMappingTest, CreatesAMissingFileSparseAndZeroed) {
  const std::string path = folder_ + "/table.data";
  // 64 MiB, so a file of written zeros would hold 64 times the 1 MiB block bound checked below.
  const size_t size = 64u << 20;
  kiv::FileMapping mapping;
  ASSERT_TRUE(mapping.Open(path, "table", size, true));
  ASSERT_EQ(mapping.Size(), size);
  EXPECT_EQ(mapping.Name(), "table");
  EXPECT_EQ(mapping.Data()[0], 0);
  EXPECT_EQ(mapping.Data()[size - 1], 0);
  std::memcpy(mapping.Data(), "head", 4);
  ASSERT_TRUE(mapping.Flush(0, 4));

  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(static_cast<size_t>(info.st_size), size);
  // A hole, not 64 MiB of written zeros: a few pages at most.
  EXPECT_LT(static_cast<long long>(info.st_blocks) * 512, 1 << 20);
}

TEST_F(FileMappingTest, WritesSurviveCloseAndReopen) {
  const std::string path = folder_ + "/keep.data";
  {
    kiv::FileMapping mapping;
    ASSERT_TRUE(mapping.Open(path, "keep", 8192, true));
    std::memcpy(mapping.Data() + 5000, "record", 6);
    EXPECT_TRUE(mapping.Flush(4999, 7));  // an unaligned range is flushed too
  }
  kiv::FileMapping again;
  // Opened with create false, so the file the first mapping made must still exist and hold the
  // flushed record.
  ASSERT_TRUE(again.Open(path, "keep", 8192, false));
  EXPECT_EQ(std::memcmp(again.Data() + 5000, "record", 6), 0);
}

TEST_F(FileMappingTest, KeepsALongerFileAndGrowsAShorterOne) {
  const std::string path = folder_ + "/sized.data";
  // A 100-byte file: a 40-byte view maps only its first 40 bytes, while a 300-byte open grows the
  // file to 300, with byte 100 onward zero.
  std::ofstream(path) << std::string(100, 'x');
  {
    kiv::FileMapping mapping;
    ASSERT_TRUE(mapping.Open(path, "", 40, false));
    EXPECT_EQ(mapping.Data()[39], 'x');
  }
  EXPECT_EQ(std::filesystem::file_size(path), 100u);
  {
    kiv::FileMapping mapping;
    ASSERT_TRUE(mapping.Open(path, "", 300, false));
    EXPECT_EQ(mapping.Data()[99], 'x');
    EXPECT_EQ(mapping.Data()[100], 0);
  }
  EXPECT_EQ(std::filesystem::file_size(path), 300u);
}

TEST_F(FileMappingTest, FailsCleanly) {
  kiv::FileMapping mapping;
  EXPECT_FALSE(mapping.Open(folder_ + "/missing.data", "m", 4096, false));
  EXPECT_EQ(mapping.LastError(), ENOENT);
  EXPECT_FALSE(mapping.IsOpen());
  EXPECT_FALSE(mapping.Flush());
  EXPECT_FALSE(mapping.Open(folder_ + "/no/such/folder.data", "m", 4096, true));
  // A size of 0 is refused even when creating.
  EXPECT_FALSE(mapping.Open(folder_ + "/empty.data", "m", 0, true));
  mapping.Close();  // closing a closed mapping is harmless
}

TEST_F(FileMappingTest, OpensAGbkPath) {
  // The program's text is GBK; the file system's is UTF-8.
  const std::string gbkFolder = folder_ + "/" + kiv::Utf8ToGbk(u8"行情");
  // The same folder as the file system names it; the mapping is given the GBK spelling and must
  // find this one.
  const std::string utf8Folder = folder_ + "/" + u8"行情";
  std::filesystem::create_directories(utf8Folder);
  kiv::FileMapping mapping;
  ASSERT_TRUE(mapping.Open(gbkFolder + "/t.data", "t", 4096, true));
  EXPECT_TRUE(std::filesystem::exists(utf8Folder + "/t.data"));
}

TEST_F(FileMappingTest, AReservedRangeHasBlocksAndARefusedOneLeavesTheViewAsItWas) {
  const std::string path = folder_ + "/reserved.data";
  const size_t size = 64u << 20;
  kiv::FileMapping mapping;
  ASSERT_TRUE(mapping.Open(path, "reserved", size, true));
  // A few bytes astride a page boundary: both pages get their blocks.
  ASSERT_TRUE(mapping.Reserve(8190, 4));
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_GE(static_cast<long long>(info.st_blocks) * 512, 8192);
  EXPECT_LT(static_cast<long long>(info.st_blocks) * 512, 1 << 20);
  EXPECT_EQ(static_cast<size_t>(info.st_size), size);  // never longer
  // The range at the very end stays within the file.
  ASSERT_TRUE(mapping.Reserve(size - 3, 100));
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(static_cast<size_t>(info.st_size), size);

  // Every reserve now fails with ENOSPC; InMemory staying false shows a refusal does not move the
  // view into memory.
  kiv::SetReserveSeamForTesting([](const std::string&) { return ENOSPC; });
  EXPECT_FALSE(mapping.Reserve(1 << 20, 10));
  EXPECT_EQ(mapping.LastError(), ENOSPC);
  EXPECT_FALSE(mapping.InMemory());
  kiv::SetReserveSeamForTesting(nullptr);
  // Offset size is just past the view, and a default mapping has no view at all.
  EXPECT_FALSE(mapping.Reserve(size, 1));  // beyond the view
  EXPECT_FALSE(kiv::FileMapping().Reserve(0, 1));
}

TEST_F(FileMappingTest, KeptInMemoryTheViewKeepsItsPartInUseAndTheFileWhatItHeld) {
  const std::string path = folder_ + "/kept.data";
  const size_t size = 1u << 20;
  kiv::FileMapping mapping;
  ASSERT_TRUE(mapping.Open(path, "kept", size, true));
  // Blocks for the first 6000 bytes, so both stores below land on allocated space before the view
  // is kept.
  ASSERT_TRUE(mapping.Reserve(0, 6000));
  std::memcpy(mapping.Data(), "header", 6);
  std::memcpy(mapping.Data() + 5000, "record", 6);
  unsigned char* const address = mapping.Data();

  ASSERT_TRUE(mapping.KeepInMemory(6000));
  EXPECT_TRUE(mapping.InMemory());
  EXPECT_EQ(mapping.Data(), address);  // pointers handed out stay good
  EXPECT_EQ(std::memcmp(mapping.Data(), "header", 6), 0);
  EXPECT_EQ(std::memcmp(mapping.Data() + 5000, "record", 6), 0);
  EXPECT_EQ(mapping.Data()[size - 1], 0);
  // Stores anywhere need no block and never reach the file.
  std::memcpy(mapping.Data(), "HEADER", 6);
  std::memcpy(mapping.Data() + 700000, "far", 3);
  EXPECT_TRUE(mapping.Reserve(900000, 10));
  EXPECT_TRUE(mapping.Flush());
  EXPECT_TRUE(mapping.KeepInMemory(0));  // once is enough
  EXPECT_EQ(std::memcmp(mapping.Data(), "HEADER", 6), 0);
  mapping.Close();
  EXPECT_FALSE(mapping.InMemory());

  // The reopened file holds only what was stored before KeepInMemory: the lowercase header, the
  // record and a zero at 700000.
  kiv::FileMapping again;
  ASSERT_TRUE(again.Open(path, "kept", size, false));
  EXPECT_EQ(std::memcmp(again.Data(), "header", 6), 0);
  EXPECT_EQ(std::memcmp(again.Data() + 5000, "record", 6), 0);
  EXPECT_EQ(again.Data()[700000], 0);
}

}  // namespace
