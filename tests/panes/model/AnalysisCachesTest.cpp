// The analysis panes' cache files: round trips, the names they share, and
// short, oversized, corrupt or foreign files refused with the caller's
// pack left as it was.
#include "panes/model/AnalysisCaches.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/CachePath.h"
#include "net/FieldIds.h"
#include "tests/support/DiskGate.h"
#include "tests/support/TestSupport.h"

namespace kiv {
namespace {

KivNetPack ListOf(int rows) {
  KivNetPack list;
  for (int32_t r = 0; r < rows; ++r) {
    list.SetText("\xC5\xF4\xB7\xAB\xD2\xF8\xD0\xD0\0\0\0\0\0\0\0", 16, FIELD_STOCK_NAME, r);
    list.SetInt32(1000 - 100 * r, 300000123, r);
  }
  KivNetPack group;
  group.SetInt16(0, 200000013, 0);
  group.SetPack(list, 100010044, 0);
  return group;
}

std::string Bytes(const KivNetPack& pack) {
  std::string bytes;
  pack.GetAllPackData(bytes);
  return bytes;
}

// Puts the bytes there by hand, as another program would, once what the
// file writer was given is on disk.
void Write(const std::string& path, const std::string& bytes) {
  // Waiting first keeps a save still queued from an earlier step from landing after these bytes
  // and overwriting them before the load that follows.
  ASSERT_TRUE(test::WaitForFileWrites());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is whole before the caller loads it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own scratch folder as the data folder, so every cache path built from
// GetDataFolder lands inside it. TearDown sets the folder back to empty so that later suites write
// nothing there.
class AnalysisCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDataFolder(scratch_.File("Data")); }
  void TearDown() override { SetDataFolder(""); }
  // Members are built before SetUp runs, so the scratch folder already exists when SetUp asks it
  // for the Data path.
  test::ScratchFolder scratch_{"analysiscache"};
};

TEST_F(AnalysisCacheTest, ContributionListsRoundTripUnderTheCodeAlone) {
  const KivNetPack list = ListOf(5);
  // The code is zero-padded to six digits, and the flag picks the suffix: true gives .up, false
  // gives .dwn.
  const std::string up = ContributionCachePath(1, true), down = ContributionCachePath(1, false);
  EXPECT_EQ(up, GetDataFolder() + "/000001.up");
  EXPECT_EQ(down, GetDataFolder() + "/000001.dwn");
  ASSERT_TRUE(SaveContributionCache(up, list));
  KivNetPack loaded;
  ASSERT_TRUE(LoadContributionCache(up, loaded));
  EXPECT_EQ(Bytes(loaded), Bytes(list));
  // The failed load of the same path shows that the refused save left no file behind for it.
  EXPECT_FALSE(SaveContributionCache(down, KivNetPack())) << "an empty list writes nothing";
  EXPECT_FALSE(LoadContributionCache(down, loaded));
}

TEST_F(AnalysisCacheTest, ASaveHeldByASlowDiskHoldsNoCallerAndLeavesTheOldFileWhole) {
  const std::string up = ContributionCachePath(300, true);
  const std::string netFlow = NetFlowCachePath(MakeStockId(600000, kMarketShanghai));
  ASSERT_TRUE(SaveContributionCache(up, ListOf(2)));
  ASSERT_TRUE(SaveNetFlowCache(netFlow, ListOf(2)));
  // The first saves must be on disk before their bytes are taken as the old contents compared
  // below.
  ASSERT_TRUE(test::WaitForFileWrites());
  const std::string oldUp = test::ReadFileBytes(up), oldNetFlow = test::ReadFileBytes(netFlow);
  test::DiskGate gate;
  // Each save returns while its write is held at the fsync, for as long as
  // the test looks; a reader meanwhile gets the new list, the disk the old.
  ASSERT_TRUE(SaveContributionCache(up, ListOf(4)));
  ASSERT_TRUE(SaveNetFlowCache(netFlow, ListOf(3)));
  // The disk checks below must run while a new write is still held, or they would not show that
  // the held write leaves the old file whole.
  ASSERT_TRUE(gate.WaitForHeld(1));
  KivNetPack loaded;
  // Loads return the lists just saved even though the disk still has the old bytes.
  ASSERT_TRUE(LoadContributionCache(up, loaded));
  EXPECT_EQ(Bytes(loaded), Bytes(ListOf(4)));
  ASSERT_TRUE(LoadNetFlowCache(netFlow, loaded));
  EXPECT_EQ(Bytes(loaded), Bytes(ListOf(3)));
  // A held write must neither truncate nor partly replace the file that is already there.
  EXPECT_EQ(test::ReadFileBytes(up), oldUp);
  EXPECT_EQ(test::ReadFileBytes(netFlow), oldNetFlow);
  // Opening the gate lets the held writes finish. WaitForFileWrites then blocks until they are on
  // disk.
  gate.Open();
  ASSERT_TRUE(test::WaitForFileWrites());
  // A contribution file holds exactly the pack's bytes. The net-flow file carries a four-byte
  // prefix (see below), so it is checked through a load instead.
  EXPECT_EQ(test::ReadFileBytes(up), Bytes(ListOf(4)));
  ASSERT_TRUE(LoadNetFlowCache(netFlow, loaded));
  EXPECT_EQ(Bytes(loaded), Bytes(ListOf(3)));
}

// One refused file: a label for the failure messages and the exact bytes put on disk.
struct BadFile {
  const char* name;
  std::string bytes;
};

TEST_F(AnalysisCacheTest, RefusesShortOversizedAndCorruptFiles) {
  const std::string good = Bytes(ListOf(3));
  // Without this minimum the cut-down cases could be refused for their size alone, and the count
  // and torn rules would go unchecked.
  ASSERT_GE(good.size(), kMinContributionCacheBytes);
  std::string lying = good;
  // The file keeps its full, valid length, so only a check of the counted records against the
  // bytes can refuse it.
  lying[8] = static_cast<char>(0x7F);  // a record count the bytes do not hold
  // The 83-byte case is one byte under the 84 its label names. "torn" drops the last 7 bytes.
  // "oversized" is one byte past kMaxAnalysisCacheBytes, so the size limit must refuse it whatever
  // its content.
  const BadFile cases[] = {
      {"below 84 bytes", good.substr(0, 83)},
      {"empty", ""},
      {"torn", good.substr(0, good.size() - 7)},
      {"count beyond the bytes", lying},
      {"oversized", std::string(kMaxAnalysisCacheBytes + 1, 'x')},
  };
  const std::string path = ContributionCachePath(300, false);
  for (const BadFile& c : cases) {
    Write(path, c.bytes);
    // The caller's pack holds a one-row list. Its bytes after a failed load show the refusal
    // neither cleared it nor filled it in part.
    KivNetPack kept = ListOf(1);
    const std::string before = Bytes(kept);
    EXPECT_FALSE(LoadContributionCache(path, kept)) << c.name;
    EXPECT_EQ(Bytes(kept), before) << c.name;
  }
}

TEST_F(AnalysisCacheTest, NetFlowReplyRoundTripsBehindItsType) {
  const StockId stock = MakeStockId(600000, kMarketShanghai);
  const std::string path = NetFlowCachePath(stock);
  ASSERT_FALSE(path.empty());
  // The net-flow name is built from the stock's code with an .in suffix.
  EXPECT_NE(path.find("600000.in"), std::string::npos) << path;
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  group.SetInt64(123456789, 500000017, 0);
  ASSERT_TRUE(SaveNetFlowCache(path, group));
  KivNetPack loaded;
  ASSERT_TRUE(LoadNetFlowCache(path, loaded));
  EXPECT_EQ(loaded.GetInt64(500000017, 0), 123456789);

  // The pack behind this prefix would load on its own, so the refusal rests on the prefix alone.
  std::string foreign(4, '\0');
  foreign[0] = 1;  // another data type
  Write(path, foreign + Bytes(group));
  KivNetPack kept;
  EXPECT_FALSE(LoadNetFlowCache(path, kept));
  // A different four-byte prefix, followed by only the first 10 bytes of the pack, must also be
  // refused.
  Write(path, std::string("\x22\x2D\x31\x01", 4) + Bytes(group).substr(0, 10));
  EXPECT_FALSE(LoadNetFlowCache(path, kept));
  // kept started empty and still holds no records after both refusals.
  EXPECT_EQ(kept.GetRecordCount(), 0u);
}

}  // namespace
}  // namespace kiv
