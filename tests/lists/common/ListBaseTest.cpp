// The list base under a small data list against the stand-in: the rows of
// a reply with the watch list's and the change's colours, a fill from the
// network thread that leaves the grid to be drawn, the timer that asks only
// while the list is shown, the cache file written after each fill and read
// back through the list's handler (on a worker) at creation, and a double-click that
// opens the row's stock; keyed by its sector, a reply asked for a sector
// no longer asked dropped, and each sector's reply in its own file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/lists/ListBaseTestSupport.h"
#include "tests/support/CacheFileWriters.h"
#include "tests/support/DiskGate.h"

namespace kiv::test {
namespace {

using ListBaseTest = ListBaseFixture;

TEST_F(ListBaseTest, FillsTheReplysRowsColouredByTheWatchListAndTheChange) {
  NameMembers();
  const std::vector<const standin::Security*> members = Members();
  ASSERT_GE(members.size(), 3u);
  const StockId watched = members[1]->id;
  Watch({watched});
  MembersTestList& list = OpenList();
  ASSERT_TRUE(PumpUntil([&] { return list.Fills() == 1; }));
  ASSERT_EQ(list.GetRowCount(), static_cast<int>(members.size()));

  for (int p = 0; p < list.GetRowCount(); ++p) {
    SCOPED_TRACE(p);
    KivListCell cell[MembersTestList::kColumns];
    for (int c = 0; c < MembersTestList::kColumns; ++c) ASSERT_TRUE(list.GetCellAt(p, c, &cell[c]));
    const StockId id = cell[MembersTestList::kNumber].stock;
    for (const KivListCell& each : cell) EXPECT_EQ(each.stock, id);  // every cell opens the row's stock
    EXPECT_EQ(cell[MembersTestList::kNumber].colour, kListNumberColour);
    const COLORREF watch = id == watched ? kListWatchedColour : kListUnwatchedColour;
    EXPECT_EQ(cell[MembersTestList::kCode].colour, watch);
    EXPECT_EQ(cell[MembersTestList::kName].colour, watch);
    char code[16];
    std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(StockCode(id)));
    EXPECT_STREQ(cell[MembersTestList::kCode].value, code);
    StockRecord record{};
    ASSERT_TRUE(stocks_.Find(id, record));
    EXPECT_STREQ(cell[MembersTestList::kName].value, record.name);
    const KivListCell& change = cell[MembersTestList::kChange];
    if (change.kind == KivListCell::kText) {
      EXPECT_STREQ(change.value, kListMissingText);
      continue;
    }
    const float value = change.Float();
    const COLORREF expected = value > 0 ? UiTheme().clrRise : value < 0 ? UiTheme().clrFall : UiTheme().clrLevel;
    EXPECT_EQ(change.colour, expected);
    EXPECT_EQ(cell[MembersTestList::kPrice].colour, expected);
  }
}

TEST_F(ListBaseTest, AFillFromAnotherThreadLeavesTheGridToBeDrawnAgain) {
  MembersTestList& list = OpenList();
  ASSERT_TRUE(PumpUntil([&] { return list.Fills() == 1; }));
  Pump();
  ASSERT_FALSE(list.IsDirty());  // painted
  KivNetPack reply;
  {
    KivNetPack group;
    ASSERT_TRUE(group.SetInt32(static_cast<int32_t>(MakeStockId(600000, kMarketShanghai)), FIELD_STOCK_ID, 0));
    ASSERT_TRUE(group.SetInt32(123400, FIELD_LAST_PRICE, 0));
    ASSERT_TRUE(group.SetInt32(-23500, FIELD_CHANGE_PCT4, 0));
    ASSERT_TRUE(reply.SetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  }
  const PacketHandler handler = list.ReplyHandler();
  std::thread network([&] { handler(reply, DT_STOCK_INDUSTRY, 0); });
  network.join();
  EXPECT_EQ(list.GetRowCount(), 1);
  EXPECT_TRUE(list.IsDirty());
  // Invalidated as well: the next paint draws the new rows.
  Pump();
  EXPECT_FALSE(list.IsDirty());
  EXPECT_EQ(Shown(list, MembersTestList::kChange), std::vector<std::string>{"-2.35"});
}

TEST_F(ListBaseTest, TheTimerAsksOnEveryTickOnlyWhileTheListIsShown) {
  MembersTestList& list = OpenList();
  EXPECT_TRUE(list.IsShown());
  EXPECT_EQ(list.Requests(), 1);  // at creation
  // A tick, and the reply to what it asked shown: a request still out
  // would refuse the next one as a duplicate.
  const auto tick = [&] {
    clock_.Advance(kMembersListPeriodMs);
    Pump();
    EXPECT_TRUE(PumpUntil([&] { return list.Fills() == list.Requests(); }));
    return list.Requests();
  };
  ASSERT_TRUE(PumpUntil([&] { return list.Fills() == 1; }));
  EXPECT_EQ(tick(), 2);
  list.PlacePane(0, CRect());
  EXPECT_FALSE(list.IsShown());
  EXPECT_FALSE(list.IsWindowVisible());
  EXPECT_EQ(tick(), 2);
  EXPECT_EQ(tick(), 2);
  // Shown by its owner directly: WM_SHOWWINDOW sets the flag.
  list.ShowWindow(SW_SHOW);
  EXPECT_TRUE(list.IsShown());
  EXPECT_EQ(tick(), 3);
  list.ShowWindow(SW_HIDE);
  EXPECT_EQ(tick(), 3);
  // The full placement moves and shows it.
  list.PlacePane(2, CRect(10, 20, 310, 220));
  EXPECT_TRUE(list.IsShown());
  CRect placed;
  list.GetWindowRect(&placed);
  parent_->ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(10, 20, 310, 220));
  EXPECT_EQ(tick(), 4);
  // Every request reached the stand-in and was answered.
  EXPECT_EQ(MemberRequestsAnswered(), 4u);
}

TEST_F(ListBaseTest, ShowsTheCachedRowsAtCreationAndRewritesTheCacheAfterEachFill) {
  {
    MembersTestList& list = OpenList();
    ASSERT_TRUE(PumpUntil([&] { return list.Fills() == 1; }));
  }
  // The file: the data type, then the reply.
  const ListCacheFile file =
      ListCacheFile::InDataFolder(kMembersListFile, ListCacheLayout::DataType(DT_STOCK_INDUSTRY));
  KivNetPack cached;
  ASSERT_EQ(file.Read(cached), ListCacheResult::kLoaded);
  KivNetPack group;
  ASSERT_TRUE(cached.GetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  EXPECT_EQ(group.GetRecordCount(), Members().size());
  CloseList();

  // Without a reply, the next list shows the cached rows as it is made
  // (read on a worker).
  server_.SetSilent(true);
  MembersTestList& again = OpenList();
  ASSERT_TRUE(PumpUntil([&] { return again.CacheLoadsDone() == 1; }));
  EXPECT_EQ(again.Fills(), 1);
  EXPECT_EQ(again.GetRowCount(), static_cast<int>(Members().size()));
}

TEST_F(ListBaseTest, ACacheFileOfAnotherTypeIsDeletedAndShowsNothing) {
  CreateFolders(DataFolder(), 0755);
  const ListCacheFile foreign =
      ListCacheFile::InDataFolder(kMembersListFile, ListCacheLayout::DataType(DT_STOCK_INDUSTRY + 1));
  KivNetPack reply;
  KivNetPack group;
  ASSERT_TRUE(group.SetInt32(static_cast<int32_t>(MakeStockId(600000, kMarketShanghai)), FIELD_STOCK_ID, 0));
  ASSERT_TRUE(reply.SetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  ASSERT_TRUE(kiv::test::WriteListCache(foreign, reply));
  server_.SetSilent(true);
  MembersTestList& list = OpenList();
  ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 1; }));  // read on a worker
  EXPECT_EQ(list.Fills(), 0);
  EXPECT_EQ(list.GetRowCount(), 0);
  EXPECT_EQ(::access(CachePath().c_str(), F_OK), -1);
}

TEST_F(ListBaseTest, AReplyAskedForAKeyNoLongerAskedChangesNeitherTheRowsNorAnyCacheFile) {
  server_.SetSilent(true);  // every reply here is the test's
  SectorFilesTestList& list = OpenSectorFilesList(kMembersSector);
  const PacketHandler askedFirst = list.ReplyHandler();
  list.ChooseSector(kOtherSector);
  ASSERT_TRUE(Deliver(list.ReplyHandler(), MembersReply({600001, 600002})));
  ASSERT_EQ(SortedCodes(list), (std::vector<std::string>{"600001", "600002"}));
  const ListCacheFile otherFile = SectorFilesTestList::FileOf(kOtherSector);
  ASSERT_TRUE(WaitForFileWrites());
  const std::string otherBytes = ReadFileBytes(otherFile.Path());
  ASSERT_FALSE(otherBytes.empty());

  // Handled, and dropped: the rows, the shown key's file and the file of
  // the key it was asked for all stay as they were.
  EXPECT_TRUE(Deliver(askedFirst, MembersReply({600000})));
  EXPECT_EQ(list.LateReplies(), 1);
  EXPECT_EQ(list.Fills(), 1);
  EXPECT_EQ(SortedCodes(list), (std::vector<std::string>{"600001", "600002"}));
  ASSERT_TRUE(WaitForFileWrites());
  EXPECT_EQ(ReadFileBytes(otherFile.Path()), otherBytes);
  EXPECT_EQ(::access(SectorFilesTestList::FileOf(kMembersSector).Path().c_str(), F_OK), -1);
  EXPECT_EQ(::access(CachePath().c_str(), F_OK), -1);
  // The list asks for the key again: a reply asked for it now fills.
  list.ChooseSector(kMembersSector);
  EXPECT_TRUE(Deliver(list.ReplyHandler(), MembersReply({600000})));
  EXPECT_EQ(SortedCodes(list), std::vector<std::string>{"600000"});
  EXPECT_EQ(list.LateReplies(), 1);
}

TEST_F(ListBaseTest, EachKeysRepliesGoToItsOwnCacheFileReadBackWhenTheKeyIsChosen) {
  server_.SetSilent(true);
  {
    SectorFilesTestList& list = OpenSectorFilesList(kMembersSector);
    int loads = 1;  // each key chosen, creation included, loads its file
    ASSERT_TRUE(Deliver(list.ReplyHandler(), MembersReply({600000})));
    list.ChooseSector(kOtherSector);
    ++loads;
    EXPECT_EQ(list.Fills(), 1);  // the other sector keeps no file yet
    ASSERT_TRUE(Deliver(list.ReplyHandler(), MembersReply({600001, 600002})));
    // A key chosen shows its own file's rows (read on a worker).
    const auto choose = [&](StockId sector) {
      list.ChooseSector(sector);
      ++loads;
      return PumpUntil([&] { return list.CacheLoadsDone() == loads; });
    };
    ASSERT_TRUE(choose(kMembersSector));
    EXPECT_EQ(SortedCodes(list), std::vector<std::string>{"600000"});
    ASSERT_TRUE(choose(kOtherSector));
    EXPECT_EQ(SortedCodes(list), (std::vector<std::string>{"600001", "600002"}));
    EXPECT_EQ(list.Fills(), 4);
    EXPECT_EQ(list.LateReplies(), 0);
  }
  CloseList();
  for (const auto& [sector, rows] : {std::pair{kMembersSector, 1u}, std::pair{kOtherSector, 2u}}) {
    SCOPED_TRACE(sector);
    KivNetPack cached;
    ASSERT_EQ(SectorFilesTestList::FileOf(sector).Read(cached), ListCacheResult::kLoaded);
    KivNetPack group;
    ASSERT_TRUE(cached.GetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
    EXPECT_EQ(group.GetRecordCount(), rows);
  }
  // Not the one file a list of one key keeps.
  EXPECT_EQ(::access(CachePath().c_str(), F_OK), -1);
  // The next list shows its key's file as it is made.
  SectorFilesTestList& again = OpenSectorFilesList(kOtherSector);
  ASSERT_TRUE(PumpUntil([&] { return again.CacheLoadsDone() == 1; }));
  EXPECT_EQ(SortedCodes(again), (std::vector<std::string>{"600001", "600002"}));
}

TEST_F(ListBaseTest, ADoubleClickOpensTheRowsStock) {
  MembersTestList& list = OpenList();
  ASSERT_TRUE(PumpUntil([&] { return list.Fills() == 1; }));
  Pump();
  // The second row shown; the first click selects it, the second comes as
  // a double-click.
  const StockId shown = DoubleClickSecondLine(list);
  ASSERT_NE(shown, 0u);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, shown);
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(list.m_hWnd));
}

}  // namespace
}  // namespace kiv::test
