// The quote panes' races: a pane destroyed with its reply or its market-50
// fetch on the way never runs its handler (and what was on the way is
// freed: LeakSanitizer in the ASan tree), and the I/O thread's stores into
// the tables against the panes' paints (ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "panes/model/QuoteDecoders.h"
#include "panes/quote/KIVBS5.h"
#include "panes/quote/KIVDesk_Tick.h"
#include "panes/quote/KivDesk_BS20.h"
#include "panes/quote/KivDesk_StockInfo.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {

class QuotePanesRaceTest : public QuotePaneTest {};

TEST_F(QuotePanesRaceTest, ABookDestroyedWithItsReplyOnTheWayNeverRunsItsHandler) {
  server_.SetBatchSize(2);  // the reply is held until a second one comes
  CKIVBS5& book = OpenPane<CKIVBS5>("BlockBS5", 240, 300);
  book.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return Logged(DT_QUOTE) == 1; }, 60000));
  ClosePane();
  server_.FlushBatches();
  ASSERT_TRUE(PumpUntil([&] { return service_.Manager().SentCount() == 0; }, 60000));
  Pump();
  BS5TableRecord stored{};
  stored.key = kSh600000;
  EXPECT_EQ(books_.Find(stored), 0) << "the handler stored nothing";
  EXPECT_EQ(updates_ + snapshots_, 0);
}

TEST_F(QuotePanesRaceTest, APaneDestroyedWithItsFetchOnTheWayGetsNothing) {
  server_.Http().StallEndpoint("/data&8195&", true);
  CKivDesk_BS20& trades = OpenPane<CKivDesk_BS20>("BlockBS20", 240, 300);
  trades.ShowWindow(SW_SHOW);
  trades.SetStock(kOption1);
  ASSERT_TRUE(PumpUntil([&] { return Fetched("/data&8195&") == 1; }, 60000));
  ClosePane();
  server_.Http().StallEndpoint("/data&8195&", false);
  ASSERT_TRUE(PumpUntil([&] { return server_.Http().OpenConnections() == 0; }, 60000));
  Pump();
  EXPECT_FALSE(trades_.GetCopy(kOption1));
}

TEST_F(QuotePanesRaceTest, StoresOnAnotherThreadAgainstThePanesPaints) {
  CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", 600, 300, TRUE);
  tick.SetStock(kSh600000);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    TickBlock block;
    block.head.stock = kSh600000;
    BS5TableRecord book{};
    book.key = book.record.stock = kSh600000;
    for (int i = 0; !stop.load(); ++i) {
      block.entries.assign(static_cast<size_t>(i % 240 + 1), TickEntry{100000 + i % 50, i, 100000, 0});
      block.head.count = static_cast<int16_t>(block.entries.size());
      const std::vector<unsigned char> bytes = block.Bytes();
      ticks_.Put(bytes.data(), bytes.size());
      book.record.last = 100000 + i % 50;
      books_.Put(book);
    }
  });
  for (int i = 0; i < 50; ++i) Repaint();
  stop = true;
  writer.join();
  EXPECT_GT(tick.BaseDraws(), 1);
}

}  // namespace
}  // namespace kiv::test
