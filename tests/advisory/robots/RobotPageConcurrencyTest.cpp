// The robot page while replies stream in on other threads: the stand-in's
// answers to the page's own requests, and a thread of the test's calling the
// page's reply handler over and over, while the UI thread switches between
// the overview and robots' details, shows trade lists and at last destroys
// the page. Nothing may race (ThreadSanitizer runs this file), no handler
// may reach the page or its children once it is gone, and every posted
// payload is freed (LeakSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/advisory/robots/RobotPageTestSupport.h"

namespace kiv::test {
namespace {

KivNetPack StreamedTrades() {
  KivNetPack rows;
  for (int32_t r = 0; r < 50; ++r) {
    rows.SetInt32(static_cast<int32_t>(MakeStockId(600000 + static_cast<uint32_t>(r), kMarketShanghai)), FIELD_STOCK_ID,
                  r);
    SetRobotRowName(rows, "name", r);
    rows.SetInt32(r % 2 ? 0 : 1200000000, 300000076, r);
    rows.SetInt32(100000 + r, 300000009, r);
    rows.SetInt32(r * 200, 300000077, r);
    rows.SetInt32(-r * 20, 300000080, r);
  }
  KivNetPack reply;
  reply.SetPack(rows, 100010026, 0);
  return reply;
}

KivNetPack StreamedRanking() {
  KivNetPack rows;
  for (int32_t r = 0; r < 100; ++r) {
    rows.SetInt32(r + 1, 300000082, r);
    rows.SetInt32(1000 * (50 - r), 300000083, r);
  }
  KivNetPack block;
  block.SetPack(rows, 100010023, 0);
  KivNetPack reply;
  reply.SetPack(block, 100010063, 0);
  return reply;
}

TEST_F(RobotPageTest, RepliesStreamWhileTheUiSwitchesLayoutsAndDestroysThePage) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  PacketHandler handler = page.ReplyHandler();
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  // The stream keeps a few rounds ahead of the UI thread and no more:
  // unpaced, it posts faster than a sanitized UI thread fills the grid, and
  // every pump would go on until the stream stopped.
  std::atomic<int> allowed{10};
  std::thread stream([&] {
    KivNetPack trades = StreamedTrades();
    KivNetPack ranking = StreamedRanking();
    const uint32_t tradesType = DT_ROBOT_TRADES, rankingType = DT_ROBOT_RANKING, extra = 0;
    while (!stop.load()) {
      if (calls.load() >= allowed.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      KivNetPack t(trades), r(ranking);
      handler(t, tradesType, extra);
      handler(r, rankingType, extra);
      ++calls;
    }
  });
  const auto keepGoing = [&] { allowed = calls.load() + 5; };
  for (int i = 0; i < 12; ++i) {
    OpenRobot(static_cast<StockId>(i % 5 + 1));
    page.PostMessage(WM_KIV_SELECT, robots::kIdcRobotAllButton, 0);
    Pump();
    keepGoing();
    ShowOverview();
    Pump();
    keepGoing();
  }
  ASSERT_TRUE(PumpUntil([&] {
    keepGoing();
    return calls.load() > 20;
  }));
  // Gone with the stream still running: its later calls reach nothing.
  page.DestroyWindow();
  const int atDestruction = calls.load();
  ASSERT_TRUE(PumpUntil([&] {
    keepGoing();
    return calls.load() > atDestruction + 20;
  }));
  stop = true;
  stream.join();
  page_.reset();
}

}  // namespace
}  // namespace kiv::test
