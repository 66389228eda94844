// The stock view with the real quote panes from their maker, against the
// stand-in: each pane in its place under its name and id, and opening a
// share shows its tick chart, book, trades and quote strip agreeing on the
// last price, the book's snapshots reaching the strip through the view.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "chart/engine/ChartModel.h"
#include "chart/view/StockViewIds.h"
#include "panes/quote/KIVBS5.h"
#include "panes/quote/KivDesk_StockInfo.h"
#include "tests/panes/maker/StockViewPanesTestSupport.h"

namespace kiv::test {
namespace {

class StockViewQuotePanesTest : public StockViewPanesTest {
 protected:
  // An entry list's head and its last entry; the list holds one at least.
  template <class Head, class Entry>
  static void ReadLastEntry(const EntryListCopy& copy, Head* head, Entry* last) {
    std::memcpy(head, copy.bytes.get(), sizeof *head);
    ASSERT_GT(head->count, 0);
    std::memcpy(last, copy.bytes.get() + sizeof *head + (head->count - 1) * sizeof(Entry), sizeof *last);
  }
};

TEST_F(StockViewQuotePanesTest, EachQuotePaneIsInItsPlace) {
  CKivDesk_Wnd_KLine& view = OpenView();
  ASSERT_NO_FATAL_FAILURE(ExpectPanesInPlace(view, {{StockViewPaneKind::kQuoteStrip, "StockInfo", 510},
                                                    {StockViewPaneKind::kOrderBook, "BlockBS5", 508},
                                                    {StockViewPaneKind::kTradeList, "BlockBS20", 509},
                                                    {StockViewPaneKind::kTickPane, "BlockTick", 517}}));
  EXPECT_EQ(view.Pane(StockViewPaneKind::kFinance), nullptr) << "the other rooms' kinds stay empty";
}

TEST_F(StockViewQuotePanesTest, AnOpenedShareShowsItsBookTradesTicksAndQuoteAgreeingOnTheLastPrice) {
  CKivDesk_Wnd_KLine& view = OpenView();
  Open(kSh600000);
  auto* book = dynamic_cast<CKIVBS5*>(view.Pane(StockViewPaneKind::kOrderBook));
  auto* strip = dynamic_cast<CKivDesk_StockInfo*>(view.Pane(StockViewPaneKind::kQuoteStrip));
  ASSERT_TRUE(book && strip);
  EXPECT_TRUE(view.Pane(StockViewPaneKind::kTickPane)->IsShownFlag()) << "opened on the time-share page";
  BS5Record quote{};
  ASSERT_TRUE(PumpUntil(
      [&] {
        return book->CopySnapshot(quote) && quote.stock == kSh600000 && strip->SnapshotsTaken() > 0 &&
               ticks_.GetCopy(kSh600000) && trades_.GetCopy(kSh600000);
      },
      60000));
  TickHead tickHead;
  TickEntry lastMinute;
  ASSERT_NO_FATAL_FAILURE(ReadLastEntry(ticks_.GetCopy(kSh600000), &tickHead, &lastMinute));
  TradeHead tradeHead;
  TradeEntry lastTrade;
  ASSERT_NO_FATAL_FAILURE(ReadLastEntry(trades_.GetCopy(kSh600000), &tradeHead, &lastTrade));
  EXPECT_EQ(lastMinute.price, quote.last);
  EXPECT_EQ(lastTrade.price, quote.last);
  EXPECT_EQ(tickHead.previousClose, quote.preClose);
}

}  // namespace
}  // namespace kiv::test
