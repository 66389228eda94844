// The ranking pages while replies fill them from another thread: fills of
// every kind race segment and kind switches and paints on the UI thread
// (the list's lock, the grid's lock and the choice numbers keep them
// apart); and a page destroyed while its replies and an hourly fetch are
// out hears of none of them and writes no file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include "lists/ListIds.h"
#include "platform/core/MessageLoop.h"
#include "shell/plugins/DeskPageCommands.h"
#include "tests/lists/ranking/RankingPagesTestSupport.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::test {
namespace {

class RankingPagesConcurrencyTest : public RankingPagesFixture {
 protected:
  // While the network thread below fills without end, every fill's end asks
  // for a paint again, so the queue never runs dry and a pump to empty
  // would not return once paints are slower than fills: each round handles
  // a bounded number of messages (a posted choice comes before the paints).
  static void PumpAtMost(int most) {
    MSG msg;
    for (int i = 0; i < most && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (PreTranslateMessageChain(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  static void SelectWhileFilling(CWnd& page, UINT stripId, int item) {
    page.PostMessage(WM_KIV_SELECT, stripId, item);
    PumpAtMost(kMessagesARound);
  }
  static constexpr int kMessagesARound = 8;
};

constexpr int kRounds = 40;

TEST_F(RankingPagesConcurrencyTest, FillsFromTheNetworkThreadRaceSwitchesAndPaints) {
  CKivDesk_Wnd_Rise& rise = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  CKivDesk_Wnd_Genre& genre = OpenPage(genre_, kStripSkins, "CKivDesk_Wnd_Genre", 164);
  CKivDesk_Wnd_PoolEx& pool = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  rise.PlacePane(2, CRect(0, 0, 880, 560));
  genre.PlacePane(2, CRect(0, 0, 880, 560));
  pool.PlacePane(2, CRect(0, 0, 880, 560));
  Pump();
  KivNetPack riseReply = ScriptedRankingReply(GROUP_RISE_ROWS, 17000, kMarketShanghai);
  KivNetPack genreReply = ScriptedRankingReply(GROUP_GENRE_ROWS, 880000, kMarketFourthBoard);
  KivNetPack poolReply = ScriptedRankingReply(GROUP_POOL_ROWS, 600000, kMarketShanghai);
  std::atomic<bool> stop{false};
  // Handlers taken on the UI thread, as a request takes them, then called
  // as the network thread calls them.
  const PacketHandler riseHandler = rise.List()->ReplyHandler();
  const PacketHandler genreHandler = genre.List()->ReplyHandler();
  const PacketHandler poolHandler = pool.LeftPool()->ReplyHandler();
  std::thread network([&] {
    while (!stop.load()) {
      riseHandler(riseReply, DT_RISE, 0);
      genreHandler(genreReply, DT_GENRE, 0);
      poolHandler(poolReply, DT_POOL_BUY, 0);
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    SelectWhileFilling(rise, kIdcRiseStrip, round % 7);
    SelectWhileFilling(genre, kIdcGenreStrip, round % 3);
    SelectWhileFilling(pool, kIdcPoolStrip, round % 2);
    rise.List()->RebuildNow();
    genre.List()->RebuildNow();
    pool.LeftPool()->RebuildNow();
    PumpAtMost(kMessagesARound);
  }
  stop = true;
  network.join();
  Pump();
  // Whatever was shown last, the grids are whole: every row of a shown
  // reply, or the rows of the choice's own.
  EXPECT_TRUE(rise.List()->GetRowCount() == 0 || rise.List()->GetRowCount() == kScriptedRows);
  EXPECT_TRUE(genre.List()->GetRowCount() == 0 || genre.List()->GetRowCount() == kScriptedRows);
}

TEST_F(RankingPagesConcurrencyTest, APageGoneBeforeItsRepliesHearsOfNone) {
  server_.SetBatchSize(64);  // every reply held until batching is switched off
  CKivDesk_Wnd_PoolEx& pool = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  pool.PlacePane(2, CRect(0, 0, 880, 560));
  server_.Http().StallEndpoint("/data&4353&", true);
  Select(pool, kIdcPoolStrip, 4);  // two hourly fetches, stalled
  ASSERT_TRUE(WaitUntil([&] { return server_.Http().HeldRequests() == 2; }));
  OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  ASSERT_TRUE(WaitUntil([&] { return !server_.RequestsOfType(DT_RISE).empty(); }));
  ClosePages();
  server_.SetBatchSize(0);                             // the held replies go out now
  server_.Http().StallEndpoint("/data&4353&", false);  // the fetches fail; their posts find no window
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_NE(::access(CKivDesk_List_Rise::CacheFileOf(DataFolder(), 17).Path().c_str(), F_OK), 0);
  EXPECT_NE(::access(CKivDesk_List_Pool::CacheFileOf(DataFolder(), 0).Path().c_str(), F_OK), 0);
}

}  // namespace
}  // namespace kiv::test
