// A mapped table opened on a worker: the records put while its open is
// under way are held aside, found, and written into the table once it is
// open, over what the file held; the table's users never wait for the
// file work (the table's lock is not held while the file is opened,
// checked, mapped and indexed); an open that ends without a table drops
// what was held aside.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "data/MapTables.h"
#include "platform/sys/FileMapping.h"
#include "tests/data/DataScratchFolder.h"
#include "tests/data/MarketRecordFixture.h"

namespace {
namespace open_aside {

MarketRecord Market(StockId id, int32_t last) { return MakeMarketRecord(id, last); }

int32_t LastOf(KivMapMarket& table, StockId id) {
  MarketRecord record = Market(id, -1);
  return table.Get(record) ? record.last : -1;
}

// Waits at most a minute for flag: the bound only ends a broken run.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 6000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return flag.load();
}

class MapTableOpenAsideTest : public ::testing::Test {
 protected:
  void TearDown() override { kiv::SetReserveSeamForTesting(nullptr); }
  DataScratchFolder folder_;
};

TEST_F(MapTableOpenAsideTest, RecordsPutWhileTheOpenIsUnderWayAreShownThenWrittenOverTheFiles) {
  const std::string path = MapTablePath(kMarketFile);
  const StockId a = MakeStockId(1, 1), b = MakeStockId(2, 1), c = MakeStockId(3, 1);
  {
    KivMapMarket before;
    ASSERT_EQ(before.Load(path, kMarketMapping), 1);
    ASSERT_EQ(before.Put(Market(a, 10)), 1);
    ASSERT_EQ(before.Put(Market(b, 20)), 1);
  }
  KivMapMarket table;
  EXPECT_EQ(table.Put(Market(c, 1)), 0) << "closed, no open under way: nothing is held";
  table.BeginOpen();
  ASSERT_EQ(table.Put(Market(b, 21)), 1);
  ASSERT_EQ(table.Put(Market(c, 30)), 1);
  EXPECT_FALSE(table.IsOpen());
  EXPECT_EQ(LastOf(table, b), 21) << "held aside, and found";
  EXPECT_EQ(LastOf(table, a), -1) << "the file's records come with the open";

  // The open stops at its first reservation, with the file mapped, until
  // this thread has used the table: a load that held the table's lock
  // would keep the Put below waiting, and the seam would see no use.
  std::atomic<bool> inLoad{false}, used{false}, sawUse{false};
  kiv::SetReserveSeamForTesting([&](const std::string&) {
    if (!inLoad.exchange(true)) sawUse = WaitFor(used);
    return 0;
  });
  std::thread worker([&] {
    table.LoadIfClosed(path, kMarketMapping);
    table.EndOpen();
  });
  ASSERT_TRUE(WaitFor(inLoad));
  EXPECT_EQ(table.Put(Market(b, 22)), 1);
  EXPECT_EQ(LastOf(table, b), 22);
  used = true;
  worker.join();
  EXPECT_TRUE(sawUse) << "the table was usable while its file was set up";

  ASSERT_TRUE(table.IsOpen());
  EXPECT_EQ(table.GetCount(), 3u);
  EXPECT_EQ(LastOf(table, a), 10) << "the file's own";
  EXPECT_EQ(LastOf(table, b), 22) << "the newer record held aside wins";
  EXPECT_EQ(LastOf(table, c), 30);
  table.Close();
  KivMapMarket after;
  ASSERT_EQ(after.Load(path, kMarketMapping), 1);
  EXPECT_EQ(LastOf(after, b), 22) << "written into the file";
  EXPECT_EQ(LastOf(after, c), 30);

  // A second open of an open table finds it open and changes nothing.
  after.BeginOpen();
  EXPECT_EQ(after.LoadIfClosed(path, kMarketMapping), 1);
  after.EndOpen();
  EXPECT_EQ(after.GetCount(), 3u);
}

TEST_F(MapTableOpenAsideTest, AnOpenThatEndsWithoutATableDropsWhatWasHeldAside) {
  KivMapMarket table;
  const StockId a = MakeStockId(1, 1);
  // Two opens under way: the first that ends leaves the records to the
  // other.
  table.BeginOpen();
  table.BeginOpen();
  ASSERT_EQ(table.Put(Market(a, 5)), 1);
  table.EndOpen();
  EXPECT_EQ(LastOf(table, a), 5);
  table.EndOpen();
  EXPECT_EQ(LastOf(table, a), -1);
  EXPECT_EQ(table.Put(Market(a, 6)), 0);
  // An open later starts from the file alone.
  table.BeginOpen();
  ASSERT_EQ(table.LoadIfClosed(MapTablePath(kMarketFile), kMarketMapping), 1);
  table.EndOpen();
  EXPECT_EQ(table.GetCount(), 0u);
}

TEST_F(MapTableOpenAsideTest, AnOrderBookTableStartsEmptyAtEachLoadButNotAtAnOpenOfAnOpenTable) {
  const std::string path = MapTablePath(kShortFairyFile);
  KivMapShortFairy books;
  ASSERT_EQ(books.Load(path, kShortFairyMapping), 1);
  BS5TableRecord record;
  std::memset(&record, 0, sizeof record);
  record.key = MakeStockId(600000, 1);
  ASSERT_EQ(books.Put(record), 1);
  books.BeginOpen();
  EXPECT_EQ(books.LoadIfClosed(path, kShortFairyMapping), 1);
  books.EndOpen();
  EXPECT_EQ(books.GetCount(), 1u) << "open already: kept";
  books.Close();
  ASSERT_EQ(books.Load(path, kShortFairyMapping), 1);
  EXPECT_EQ(books.GetCount(), 0u) << "a load starts a new file";
}

}  // namespace open_aside
}  // namespace
