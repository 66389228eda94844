// A mapped table on a full disk: when the blocks of its header or of a new
// record cannot be reserved, the table is kept in memory for the session,
// every record stays readable and writable, the file keeps what it held,
// and the disk is reported full once, however many tables meet it. On a
// small file system of its own (when the test may make one) the disk
// really runs out while a table grows, and the process lives.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"
#include "platform/sys/DiskFull.h"
#include "platform/sys/FileMapping.h"
#include "platform/sys/Trace.h"
#include "tests/data/DataScratchFolder.h"
#include "tests/data/MarketRecordFixture.h"
#include "tests/support/PeakMemory.h"

namespace {
namespace disk_full {

MarketRecord Market(StockId id, int32_t last) { return MakeMarketRecord(id, last); }

NetFlowRecord Flow(StockId id) {
  NetFlowRecord record;
  std::memset(&record, 0, sizeof record);
  record.key = id;
  return record;
}

// The last figure stored for a stock, -1 when the table has none.
int32_t LastOf(KivMapMarket& table, StockId id) {
  MarketRecord record = Market(id, -1);
  return table.Get(record) ? record.last : -1;
}

// The record count the file's header holds.
uint32_t CountInFile(const std::string& path) {
  unsigned char header[12] = {};
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    if (std::fread(header, 1, sizeof header, f) != sizeof header) std::memset(header, 0, sizeof header);
    std::fclose(f);
  }
  uint32_t count;
  std::memcpy(&count, header + 4, 4);
  return count;
}

class MapTableDiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::ResetDiskFullReportForTesting();
    lines_.clear();
    kiv::SetTraceSinkForTesting([this](const std::string& line) {
      std::lock_guard<std::mutex> hold(linesLock_);
      lines_.push_back(line);
    });
  }
  void TearDown() override {
    kiv::SetReserveSeamForTesting(nullptr);
    kiv::SetTraceSinkForTesting(nullptr);
    kiv::ResetDiskFullReportForTesting();
  }
  // The disk lets `allowed` reservations through, then refuses every one.
  void DiskFullAfter(int allowed) {
    kiv::SetReserveSeamForTesting([this, allowed](const std::string&) {
      std::lock_guard<std::mutex> hold(linesLock_);
      return ++reservations_ > allowed ? ENOSPC : 0;
    });
  }
  int DiskFullLines() {
    std::lock_guard<std::mutex> hold(linesLock_);
    int n = 0;
    for (const std::string& line : lines_) n += line.find("disk full") != std::string::npos ? 1 : 0;
    return n;
  }

  DataScratchFolder folder_;
  std::mutex linesLock_;
  std::vector<std::string> lines_;
  int reservations_ = 0;
};

TEST_F(MapTableDiskFullTest, ARefusedReservationKeepsTheTableInMemoryAndSaysSoOnce) {
  struct Case {
    const char* what;
    int recordsBefore;  // put (and closed) before the disk fills
    int allowed;        // reservations the disk still grants
    bool fileKept;      // the file is there afterwards
    uint32_t countInFile;
  };
  const Case cases[] = {
      {"full when the table is made", 0, 0, false, 0},
      {"full when a table with records is opened", 3, 0, true, 3},
      {"full while the table grows", 0, 3, true, 2},  // the header and two records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    reservations_ = 0;
    const std::string path = MapTablePath(kMarketFile);
    std::remove(path.c_str());
    if (c.recordsBefore > 0) {
      KivMapMarket before;
      ASSERT_EQ(before.Load(path, kMarketMapping), 1);
      for (int i = 1; i <= c.recordsBefore; ++i) ASSERT_EQ(before.Put(Market(MakeStockId(600000 + i, 1), i)), 1);
    }
    DiskFullAfter(c.allowed);

    KivMapMarket table;
    ASSERT_EQ(table.Load(path, kMarketMapping), 1);
    for (int i = 1; i <= 6; ++i) ASSERT_EQ(table.Put(Market(MakeStockId(600000 + i, 1), 100 + i)), 1) << i;
    EXPECT_TRUE(table.IsOpen());
    EXPECT_EQ(table.GetCount(), 6u);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(LastOf(table, MakeStockId(600000 + i, 1)), 100 + i) << i;
    // A second table meeting the full disk adds no second notice.
    KivNefFlow flows;
    ASSERT_EQ(flows.Load(MapTablePath(kNetFlowFile), kNetFlowMapping), 1);
    EXPECT_EQ(flows.Put(Flow(MakeStockId(1, 1))), 1);
    EXPECT_TRUE(kiv::DiskFullReported());
    EXPECT_EQ(DiskFullLines(), 1);
    table.Close();
    flows.Close();

    // The file holds what reached it before the disk filled, whole.
    EXPECT_EQ(FileExists(path), c.fileKept);
    if (c.fileKept) {
      EXPECT_EQ(CountInFile(path), c.countInFile);
      kiv::SetReserveSeamForTesting(nullptr);
      KivMapMarket again;
      ASSERT_EQ(again.Load(path, kMarketMapping), 1);
      EXPECT_EQ(again.GetCount(), c.countInFile);
      for (int i = 1; i <= static_cast<int>(c.countInFile); ++i) {
        const int32_t expected = c.recordsBefore > 0 ? i : 100 + i;
        EXPECT_EQ(LastOf(again, MakeStockId(600000 + i, 1)), expected) << i;
      }
    }
    TearDown();
  }
}

TEST_F(MapTableDiskFullTest, AReservedRecordHasItsBlocksBeforeAnythingIsStored) {
  const std::string path = MapTablePath(kTickFile);
  std::vector<std::string> reserved;
  kiv::SetReserveSeamForTesting([&](const std::string& p) {
    reserved.push_back(p);
    return 0;
  });
  KivMapTick table;
  ASSERT_EQ(table.Load(path, kTickMapping), 1);
  std::vector<unsigned char> block(sizeof(TickHead) + sizeof(TickEntry), 0);
  TickHead head;
  std::memset(&head, 0, sizeof head);
  head.stock = MakeStockId(600000, 1);
  head.count = 1;
  std::memcpy(block.data(), &head, sizeof head);
  ASSERT_EQ(table.Put(block.data(), block.size()), 1);
  table.Close();
  // The header at the opening, the new record before its store.
  EXPECT_EQ(reserved.size(), 2u);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Blocks for a record's pages (16 KiB and a page), not for the whole
  // table of 160 MB.
  EXPECT_GE(static_cast<long long>(info.st_blocks) * 512, static_cast<long long>(sizeof(TickTableRecord)));
  EXPECT_LT(static_cast<long long>(info.st_blocks) * 512, 1 << 20);
}

// In a child with a file system of its own, a tmpfs of 1 MiB over `folder`
// filled but for `room` bytes: the index table is made there and grown by
// 300 records, each read back. "skip" when no file system can be made
// here; else what became of the records and how often the disk was
// reported full.
std::string GrowOnASmallFullDisk(const std::string& folder, off_t room) {
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "skip";
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip";
  if (::mount("kivfull", folder.c_str(), "tmpfs", 0, "size=1m") != 0) return "skip";
  const std::string filler = folder + "/filler";
  std::FILE* f = std::fopen(filler.c_str(), "wb");
  if (!f) return "no filler";
  const std::string chunk(4096, 'x');
  off_t filled = 0;
  while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) filled += 4096;
  std::fclose(f);
  if (::truncate(filler.c_str(), filled - room) != 0) return "no room made";

  int notices = 0;
  kiv::SetTraceSinkForTesting(
      [&](const std::string& line) { notices += line.find("disk full") != std::string::npos ? 1 : 0; });
  KivMapMarket table;
  if (table.Load(folder + "/" + kMarketFile, kMarketMapping) != 1) return "not opened";
  int stored = 0;
  for (int i = 1; i <= 300; ++i) stored += table.Put(Market(MakeStockId(600000 + i, 1), i));
  int readBack = 0;
  for (int i = 1; i <= 300; ++i) readBack += LastOf(table, MakeStockId(600000 + i, 1)) == i ? 1 : 0;
  table.Close();
  kiv::SetTraceSinkForTesting(nullptr);
  return "stored " + std::to_string(stored) + " read " + std::to_string(readBack) + " notices " +
         std::to_string(notices) + (kiv::DiskFullReported() ? " reported" : "");
}

TEST_F(MapTableDiskFullTest, TheProcessLivesWhenASmallFileSystemRunsOutWhileTheTableGrows) {
  const std::string folder = folder_.Path() + "/small";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  kiv::SetTraceSinkForTesting(nullptr);
  // Three pages of room: the header and the first hundred records get
  // blocks, the rest of the 300 find the disk full.
  const kiv::test::ChildRun run = kiv::test::RunInChild([&] { return GrowOnASmallFullDisk(folder, 3 * 4096); });
  ASSERT_TRUE(run.exited) << run.Describe();
  if (run.report == "skip") GTEST_SKIP() << "no file system of its own can be made here";
  EXPECT_EQ(run.report, "stored 300 read 300 notices 1 reported");
}

}  // namespace disk_full
}  // namespace
