// The list base's cached rows, here from a big file: read and filled on a
// worker while the UI thread goes on, never rewritten with what was read,
// sorted by the sort column with the selection kept, giving way to a live
// reply that filled first and to a load begun after them (a key chosen
// again), dropped with the window when it goes mid-load; a file written by
// a reply off the UI thread shown at the next start; and a corrupt or huge
// file refused with a trace line naming it, kept as it was until a reply
// replaces it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/Trace.h"
#include "tests/lists/ListBaseTestSupport.h"
#include "tests/support/CacheFileWriters.h"
#include "tests/support/DiskGate.h"

namespace kiv::test {
namespace {

constexpr int kBigRows = 10000;  // the members list's own cap

// A members reply of `rows` Shanghai codes from firstCode on, each with a
// price, a change and a name.
KivNetPack BigReply(int rows, uint32_t firstCode) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    const StockId id = MakeStockId(firstCode + static_cast<uint32_t>(r), kMarketShanghai);
    EXPECT_TRUE(group.SetInt32(static_cast<int32_t>(id), FIELD_STOCK_ID, r));
    EXPECT_TRUE(group.SetInt32(100000 + r, FIELD_LAST_PRICE, r));
    EXPECT_TRUE(group.SetInt32((r % 2001) - 1000, FIELD_CHANGE_PCT4, r));
    char name[16] = "成员股票名称";
    EXPECT_TRUE(group.SetText(name, sizeof name, FIELD_STOCK_NAME, r));
  }
  KivNetPack reply;
  EXPECT_TRUE(reply.SetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  return reply;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Releases a held-back fill once, whatever way the test ends.
class Gate {
 public:
  ~Gate() { Open(); }
  void Open() {
    if (!opened_) promise_.set_value();
    opened_ = true;
  }
  void Wait() const { future_.wait_for(std::chrono::seconds(60)); }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
  bool opened_ = false;
};

class ListCacheLoadTest : public ListBaseFixture {
 protected:
  void SetUp() override {
    ListBaseFixture::SetUp();
    server_.SetSilent(true);  // every reply here is the test's
    CreateFolders(DataFolder(), 0755);
  }
  static ListCacheFile MembersFile() {
    return ListCacheFile::InDataFolder(kMembersListFile, ListCacheLayout::DataType(DT_STOCK_INDUSTRY));
  }
  // The members list made, its hook set before its first load.
  MembersTestList& OpenHooked(std::function<void(int)> beforeFill) {
    list_ = std::make_unique<MembersTestList>(Services(), kMembersSector);
    list_->beforeFill = std::move(beforeFill);
    EXPECT_TRUE(list_->Create(nullptr, "Kiv_List_Members", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), parent_, 1));
    return static_cast<MembersTestList&>(*list_);
  }
};

TEST_F(ListCacheLoadTest, ABigFileWrittenOffTheUiThreadIsShownFromAWorkerAtTheNextStart) {
  {
    MembersTestList& list = OpenList();
    ASSERT_TRUE(Deliver(list.ReplyHandler(), BigReply(kBigRows, 600000)));
    ASSERT_EQ(list.Fills(), 1);
  }
  CloseList();
  ASSERT_TRUE(WaitForFileWrites());
  const std::string written = ReadFileBytes(CachePath());
  const ino_t inode = InodeOf(CachePath());

  MembersTestList& list = OpenList();
  EXPECT_EQ(list.CacheLoadsDone(), 0) << "the worker's end comes through the message loop";
  ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 1; }));
  EXPECT_EQ(list.Fills(), 1);
  ASSERT_EQ(list.GetRowCount(), kBigRows);
  const std::vector<std::string> codes = Shown(list, MembersTestList::kCode);
  EXPECT_EQ(codes.front(), "600000");
  EXPECT_EQ(codes.back(), std::to_string(600000 + kBigRows - 1));
  Pump();
  EXPECT_FALSE(list.IsDirty()) << "painted";
  // Not written back: the same file, the same bytes.
  EXPECT_EQ(InodeOf(CachePath()), inode);
  EXPECT_EQ(ReadFileBytes(CachePath()), written);

  // A live reply replaces the cached rows and the file.
  ASSERT_TRUE(Deliver(list.ReplyHandler(), MembersReply({600001, 600002})));
  EXPECT_EQ(SortedCodes(list), (std::vector<std::string>{"600001", "600002"}));
  KivNetPack stored;
  ASSERT_EQ(MembersFile().Read(stored), ListCacheResult::kLoaded);
  KivNetPack group;
  ASSERT_TRUE(stored.GetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  EXPECT_EQ(group.GetRecordCount(), 2u);
}

TEST_F(ListCacheLoadTest, CachedRowsGiveWayToALiveReplyThatFilledBeforeThem) {
  KivNetPack big = BigReply(kBigRows, 600000);
  ASSERT_TRUE(kiv::test::WriteListCache(MembersFile(), big));
  Gate gate;
  // The cached rows wait until the live reply is shown (the worker holds
  // the window's token meanwhile, so the live reply comes past it).
  MembersTestList& list = OpenHooked([&gate](int rows) {
    if (rows == kBigRows) gate.Wait();
  });
  std::thread network([&] {
    KivNetPack live = MembersReply({600001, 600002});
    list.ReplyNow(live);
  });
  network.join();
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 1; }));
  EXPECT_EQ(SortedCodes(list), (std::vector<std::string>{"600001", "600002"}));
  EXPECT_EQ(list.Fills(), 1);
  EXPECT_EQ(list.LateReplies(), 0) << "cached rows are no late reply";
  KivNetPack stored;
  ASSERT_EQ(MembersFile().Read(stored), ListCacheResult::kLoaded);
  KivNetPack group;
  ASSERT_TRUE(stored.GetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  EXPECT_EQ(group.GetRecordCount(), 2u) << "the live reply's file";
}

TEST_F(ListCacheLoadTest, ALoadBegunLaterOvertakesTheCachedRowsOfTheKeyLeft) {
  for (const auto& [sector, first] : {std::pair{kMembersSector, 600000u}, std::pair{kOtherSector, 700000u}}) {
    KivNetPack reply = BigReply(kBigRows, first);
    ASSERT_TRUE(kiv::test::WriteListCache(SectorFilesTestList::FileOf(sector), reply));
  }
  Gate gate;
  auto list = std::make_unique<SectorFilesTestList>(Services(), kMembersSector);
  SectorFilesTestList& made = *list;
  std::atomic<int> held{0};
  // The first sector's rows wait until the other sector is chosen.
  made.beforeFill = [&](int) {
    if (held++ == 0) gate.Wait();
  };
  list_ = std::move(list);
  ASSERT_TRUE(made.Create(nullptr, "Kiv_List_Members", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), parent_, 1));
  made.ChooseSector(kOtherSector);
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return made.CacheLoadsDone() == 2; }));
  ASSERT_EQ(made.GetRowCount(), kBigRows);
  EXPECT_EQ(Shown(made, MembersTestList::kCode).front(), "700000") << "the sector asked for now";
  EXPECT_EQ(made.Fills(), 1);
  EXPECT_EQ(made.LateReplies(), 0);
}

TEST_F(ListCacheLoadTest, CachedRowsComeSortedByTheSortColumnAndTheSelectionFollowsItsStock) {
  for (const auto& [sector, first] : {std::pair{kMembersSector, 600000u}, std::pair{kOtherSector, 700000u}}) {
    KivNetPack reply = BigReply(kBigRows, first);
    ASSERT_TRUE(kiv::test::WriteListCache(SectorFilesTestList::FileOf(sector), reply));
  }
  SectorFilesTestList& list = OpenSectorFilesList(kMembersSector);
  ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 1; }));
  list.SortByColumn(MembersTestList::kPrice);  // greatest on top
  list.SetSelectedRow(5);
  list.ChooseSector(kOtherSector);
  ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 2; }));
  ASSERT_EQ(list.GetRowCount(), kBigRows);
  EXPECT_EQ(list.GetSortKey(), MembersTestList::kPrice + 1);
  // The stock selected is none of the other sector's: no row is lit in its
  // place.
  EXPECT_EQ(list.GetSelectedRow(), -1);
  EXPECT_EQ(list.GetSelectedStock(), 0u);
  const std::vector<std::string> prices = Shown(list, MembersTestList::kPrice);
  ASSERT_EQ(prices.size(), static_cast<size_t>(kBigRows));
  for (size_t i = 1; i < prices.size(); ++i) {
    ASSERT_GE(std::stod(prices[i - 1]), std::stod(prices[i])) << "line " << i;
  }
  EXPECT_EQ(prices.front(), "11.00") << "the greatest price, 10.9999";
  std::vector<std::string> codes = SortedCodes(list);
  EXPECT_EQ(codes.front(), "700000");
  EXPECT_EQ(codes.back(), std::to_string(700000 + kBigRows - 1));
}

TEST_F(ListCacheLoadTest, AWindowDestroyedWhileItsCacheLoadsShowsNothingMoreAndLosesNothing) {
  KivNetPack big = BigReply(kBigRows, 600000);
  ASSERT_TRUE(kiv::test::WriteListCache(MembersFile(), big));
  const std::string bytes = ReadFileBytes(CachePath());
  for (bool whileFilling : {false, true}) {
    SCOPED_TRACE(whileFilling ? "while the worker fills" : "before the worker reads");
    std::promise<void> entered;
    std::future<void> filling = entered.get_future();
    std::atomic<bool> signalled{false};
    OpenHooked([&](int) {
      if (!signalled.exchange(true)) entered.set_value();
    });
    // The worker's fill holds the window's token: DestroyWindow waits for
    // it, and nothing of the list runs after.
    if (whileFilling) {
      ASSERT_EQ(filling.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    CloseList();
    Pump();
    EXPECT_EQ(ReadFileBytes(CachePath()), bytes);
  }
}

TEST_F(ListCacheLoadTest, ACorruptOrHugeFileIsRefusedWithATraceLineAndKeptUntilAReplyReplacesIt) {
  std::string lead(4, '\0');
  for (int i = 0; i < 4; ++i) lead[static_cast<size_t>(i)] = static_cast<char>((DT_STOCK_INDUSTRY >> (8 * i)) & 0xFF);
  KivNetPack big = BigReply(kBigRows, 600000);
  std::string whole;
  ASSERT_TRUE(MembersFile().Encode(big, whole));
  const struct {
    const char* what;
    std::string bytes;  // empty: a sparse file past the largest read
    ListCacheResult result;
  } cases[] = {
      {"garbage after the lead word", lead + std::string(300000, '\xAB'), ListCacheResult::kBadPack},
      {"a torn file", whole.substr(0, whole.size() * 2 / 3), ListCacheResult::kBadPack},
      {"a file past the largest read", std::string(), ListCacheResult::kTooLarge},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    ASSERT_TRUE(WaitForFileWrites());  // the reply stored in the case before is on disk
    const std::string path = CachePath();
    if (each.bytes.empty()) {
      WriteFileBytes(path, lead);
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kListCacheMaxBytes + 1)), 0);
    } else {
      WriteFileBytes(path, each.bytes);
    }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::vector<std::string> lines;
    std::mutex linesLock;
    SetTraceSinkForTesting([&](const std::string& line) {
      std::lock_guard<std::mutex> hold(linesLock);
      lines.push_back(line);
    });
    MembersTestList& list = OpenList();
    ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 1; }));
    SetTraceSinkForTesting(nullptr);
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.Fills(), 0);
    // Kept as it was: the next reply's write replaces it.
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (!each.bytes.empty()) {
      EXPECT_EQ(ReadFileBytes(path), each.bytes);
    }
    const std::string expected = std::string(kMembersListFile) + ": " + ListCacheFile::Describe(each.result);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(expected) != std::string::npos;
    })) << "a line naming the file and why";

    ASSERT_TRUE(Deliver(list.ReplyHandler(), MembersReply({600003})));
    EXPECT_EQ(SortedCodes(list), std::vector<std::string>{"600003"});
    KivNetPack stored;
    EXPECT_EQ(MembersFile().Read(stored), ListCacheResult::kLoaded);
    CloseList();
  }
}

}  // namespace
}  // namespace kiv::test
