/*
 * Checks CKivStockTable, which builds a stock lookup table from a reply pack and can also save a
 * reply to a file and load it back. Group builds a pack as a reply arrives: each row holds an
 * int32 id and a 32-byte zero-padded name, with the row index as the pack row. NameOf looks a name
 * up and checks that byte 15 of the stored name is zero. The tests cover which markets are kept
 * and in what order, name shortening, and replies that are refused without clearing the table.
 * They also cover the file round trip under DataScratchFolder, a store held at fsync by DiskGate,
 * and damaged stored files.
 */
#include "data/StockTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "net/FieldIds.h"
#include "tests/data/DataScratchFolder.h"
#include "tests/support/DiskGate.h"
#include "tests/support/TestSupport.h"

namespace {

struct Row {
  StockId id;
  std::string name;
};

// A reply group as the server sends it: 300000001 and a 32-byte 700000005.
KivNetPack Group(const std::vector<Row>& rows) {
  KivNetPack pack;
  for (size_t r = 0; r < rows.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    EXPECT_TRUE(pack.SetInt32(static_cast<int32_t>(rows[r].id), FIELD_STOCK_ID, row));
    char name[32] = {};
    // A name longer than 32 bytes is cut to 32 bytes. A shorter one keeps the zero padding,
    // because name starts zeroed.
    std::memcpy(name, rows[r].name.data(), std::min<size_t>(rows[r].name.size(), sizeof name));
    EXPECT_TRUE(pack.SetText(name, sizeof name, FIELD_STOCK_NAME, row));
  }
  return pack;
}

std::string NameOf(CKivStockTable& table, StockId id) {
  StockRecord record;
  if (!table.Find(id, record)) return "<absent>";
  // Byte 15 of every stored name must be zero, because names keep at most 15 bytes and the
  // terminator follows them.
  EXPECT_EQ(record.name[15], 0);
  return record.name;
}

TEST(StockTableTest, KeepsListedMarketsInReplyOrder) {
  CKivStockTable table;
  EXPECT_TRUE(table.IsEmpty());
  KivNetPack group = Group({{MakeStockId(600000, 1), "Pengfan Bank"},
                            {MakeStockId(430001, 3), "third board"},
                            {MakeStockId(1, 2), "Pei An"},
                            {MakeStockId(2, 5), "market five"},
                            {MakeStockId(880001, 4), "sector"},
                            {MakeStockId(3, 0), "no market"}});
  ASSERT_TRUE(table.FillFromPack(group));
  // Six rows go in, from markets 1, 3, 2, 5, 4 and 0. Only markets 1, 2 and 4 are kept, in that
  // reply order, so the count is 3.
  EXPECT_EQ(table.GetCount(), 3);
  std::vector<StockRecord> copy;
  table.CopyTo(copy);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0].id, MakeStockId(600000, 1));
  EXPECT_EQ(copy[1].id, MakeStockId(1, 2));
  EXPECT_EQ(copy[2].id, MakeStockId(880001, 4));
  EXPECT_EQ(NameOf(table, MakeStockId(1, 2)), "Pei An");
  EXPECT_EQ(NameOf(table, MakeStockId(430001, 3)), "<absent>");
  // The whole word must match: market 0 finds nothing.
  EXPECT_EQ(NameOf(table, MakeStockId(1, 0)), "<absent>");
  // Find returns false here and must leave the record it was given unchanged.
  StockRecord untouched = {123, "keep"};
  EXPECT_FALSE(table.Find(MakeStockId(9, 1), untouched));
  EXPECT_EQ(untouched.id, 123u);
  table.Clear();
  EXPECT_TRUE(table.IsEmpty());
}

TEST(StockTableTest, ShortensNames) {
  const std::string zhong = "\xD6\xD0";   // a two-byte GBK character
  const std::string trailE = "\x81\x45";  // a character whose trail byte is 'E'
  // Worked case: "ab" plus seven two-byte characters is 16 bytes. A cut at 15 would split the
  // seventh character, so the name falls back to 14 bytes, "ab" plus six characters.
  struct Case {
    const char* what;
    std::string name;
    std::string stored;
  } cases[] = {
      {"ends after ETF", "300ETF LOF fund", "300ETF"},
      {"only the first E counts", "Energy ETF", "Energy ETF"},
      {"short names stay", "Pengfan Bank", "Pengfan Bank"},
      {"cut to 15 bytes", "abcdefghijklmnopqrst", "abcdefghijklmno"},
      {"seven characters fit in 14 bytes", zhong + zhong + zhong + zhong + zhong + zhong + zhong + "x",
       zhong + zhong + zhong + zhong + zhong + zhong + zhong + "x"},
      {"a character is never cut in half", "x" + zhong + zhong + zhong + zhong + zhong + zhong + zhong + zhong,
       "x" + zhong + zhong + zhong + zhong + zhong + zhong + zhong},
      {"a cut at 15 would leave half a character", "ab" + zhong + zhong + zhong + zhong + zhong + zhong + zhong,
       "ab" + zhong + zhong + zhong + zhong + zhong + zhong},
      {"a trail byte is no E", trailE + "TF fund", trailE + "TF fund"},
      {"empty", "", ""},
  };
  // Each case is checked twice: through ShortenName directly, and through FillFromPack, which must
  // store the same shortened name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CKivStockTable::ShortenName(c.name), c.stored);
    CKivStockTable table;
    KivNetPack group = Group({{MakeStockId(600000, 1), c.name}});
    ASSERT_TRUE(table.FillFromPack(group));
    EXPECT_EQ(NameOf(table, MakeStockId(600000, 1)), c.stored);
  }
}

// A reply that yields no kept rows returns false and leaves the previous list in place. The cases
// are an empty pack, a pack from market 3 only, and names without ids.
TEST(StockTableTest, AnEmptyReplyNeverClearsTheTable) {
  CKivStockTable table;
  KivNetPack good = Group({{MakeStockId(600000, 1), "Pengfan Bank"}});
  ASSERT_TRUE(table.FillFromPack(good));
  KivNetPack empty;
  EXPECT_FALSE(table.FillFromPack(empty));
  KivNetPack onlyThirdBoard = Group({{MakeStockId(430001, 3), "third board"}});
  EXPECT_FALSE(table.FillFromPack(onlyThirdBoard));
  KivNetPack withoutIds;
  withoutIds.SetText("name", 4, FIELD_STOCK_NAME, 0);
  EXPECT_FALSE(table.FillFromPack(withoutIds));
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_EQ(NameOf(table, MakeStockId(600000, 1)), "Pengfan Bank");
  // A full reply replaces the list.
  KivNetPack next = Group({{MakeStockId(1, 2), "Pei An"}});
  // A usable reply replaces the whole list rather than merging with it, so the earlier row is
  // gone.
  ASSERT_TRUE(table.FillFromPack(next));
  EXPECT_EQ(NameOf(table, MakeStockId(600000, 1)), "<absent>");
}

TEST(StockTableTest, StoredTableRoundTripAndSurvivesEmptyReplies) {
  DataScratchFolder scratch;
  const std::string path = CKivStockTable::DefaultFilePath();
  // DefaultFilePath points into the scratch folder's data directory, so the DataScratchFolder must
  // exist before the call.
  EXPECT_EQ(path, scratch.Data() + "/market.dat");
  KivNetPack good = Group({{MakeStockId(600000, 1), "Pengfan Bank"}, {MakeStockId(1, 2), "Pei An"}});
  ASSERT_TRUE(CKivStockTable::SaveToFile(path, good));
  // SaveToFile can return before its write reaches the disk. The size is measured only after
  // WaitForFileWrites.
  ASSERT_TRUE(kiv::test::WaitForFileWrites());
  const long long size = FileSize(path);

  KivNetPack empty;
  EXPECT_FALSE(CKivStockTable::SaveToFile(path, empty));
  KivNetPack onlyThirdBoard = Group({{MakeStockId(430001, 3), "third board"}});
  EXPECT_FALSE(CKivStockTable::SaveToFile(path, onlyThirdBoard));
  ASSERT_TRUE(kiv::test::WaitForFileWrites());
  // An unchanged size after waiting shows that the two refused replies wrote nothing.
  EXPECT_EQ(FileSize(path), size);

  CKivStockTable table;
  ASSERT_TRUE(table.LoadFromFile(path));
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_EQ(NameOf(table, MakeStockId(1, 2)), "Pei An");
}

TEST(StockTableTest, AStoreHeldByASlowDiskHoldsNoCallerAndLeavesTheOldFileWhole) {
  DataScratchFolder scratch;
  const std::string path = CKivStockTable::DefaultFilePath();
  ASSERT_TRUE(CKivStockTable::SaveToFile(path, Group({{MakeStockId(600000, 1), "Pengfan Bank"}})));
  ASSERT_TRUE(kiv::test::WaitForFileWrites());
  const std::string old = kiv::test::ReadFileBytes(path);
  kiv::test::DiskGate gate;
  // The reply handler's store returns while its write is held at the fsync,
  // for as long as the test looks; a start meanwhile reads the new table.
  ASSERT_TRUE(CKivStockTable::SaveToFile(path, Group({{MakeStockId(1, 2), "Pei An"}, {MakeStockId(2, 2), "Wan Ke"}})));
  // Waits until one write is blocked at the gate, so the checks below run while that write is
  // still pending.
  ASSERT_TRUE(gate.WaitForHeld(1));
  CKivStockTable table;
  ASSERT_TRUE(table.LoadFromFile(path));
  // The count is 2, from the pending table, while the bytes on disk are still the one-row file.
  EXPECT_EQ(table.GetCount(), 2);
  EXPECT_EQ(kiv::test::ReadFileBytes(path), old) << "the disk keeps the old file whole";
  // Opening the gate lets the held write finish. Only after that does the new table reach the
  // disk.
  gate.Open();
  ASSERT_TRUE(kiv::test::WaitForFileWrites());
  CKivStockTable fromDisk;
  ASSERT_TRUE(fromDisk.LoadFromFile(path));
  EXPECT_EQ(NameOf(fromDisk, MakeStockId(2, 2)), "Wan Ke");
}

TEST(StockTableTest, ADamagedStoredTableChangesNothing) {
  DataScratchFolder scratch;
  const std::string path = CKivStockTable::DefaultFilePath();
  CKivStockTable table;
  KivNetPack good = Group({{MakeStockId(600000, 1), "Pengfan Bank"}});
  ASSERT_TRUE(table.FillFromPack(good));
  // Nothing has been saved in this scratch folder yet, so the load fails and the filled table
  // stays.
  EXPECT_FALSE(table.LoadFromFile(path));  // missing
  std::string bytes;
  ASSERT_TRUE(good.GetAllPackData(bytes));
  // The cuts are at 0 bytes, 10 bytes and one byte short of the whole pack. Each truncated file
  // must fail to load and leave the filled table as it was.
  for (size_t cut : {size_t(0), size_t(10), bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
    EXPECT_FALSE(table.LoadFromFile(path));
    EXPECT_EQ(NameOf(table, MakeStockId(600000, 1)), "Pengfan Bank");
  }
}

}  // namespace
