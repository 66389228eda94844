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
#include "tests/panes/StockViewPanesTestSupport.h"

namespace kiv::test {
namespace {

// An empty subclass, so these cases run under their own suite name with the stock-view fixture.
class StockViewQuotePanesTest : public StockViewPanesTest {};

TEST_F(StockViewQuotePanesTest, EachQuotePaneIsInItsPlace) {
  CKivDesk_Wnd_KLine& view = OpenView();
  struct Place {
    StockViewPaneKind kind;
    const char* name;
    UINT id;
  };
  // Each pane kind with the window text and control id that the maker gives it.
  const Place places[] = {{StockViewPaneKind::kQuoteStrip, "StockInfo", kIdcViewQuoteStrip},
                          {StockViewPaneKind::kOrderBook, "BlockBS5", kIdcViewOrderBook},
                          {StockViewPaneKind::kTradeList, "BlockBS20", kIdcViewTradeList},
                          {StockViewPaneKind::kTickPane, "BlockTick", kIdcViewTickPane}};
  for (const Place& place : places) {
    StockViewPane* pane = view.Pane(place.kind);
    ASSERT_NE(pane, nullptr) << place.name;
    std::string name;
    pane->Window().GetWindowText(name);
    EXPECT_EQ(name, place.name);
    EXPECT_EQ(static_cast<UINT>(pane->Window().GetDlgCtrlID()), place.id) << place.name;
  }
  EXPECT_EQ(view.Pane(StockViewPaneKind::kFinance), nullptr) << "the other rooms' kinds stay empty";
}

TEST_F(StockViewQuotePanesTest, AnOpenedShareShowsItsBookTradesTicksAndQuoteAgreeingOnTheLastPrice) {
  CKivDesk_Wnd_KLine& view = OpenView();
  StockId stock = kPufa;
  view.SetStock(&stock);
  // Pumping runs the messages that the stock change posted.
  Pump();
  // dynamic_cast gives null if the maker built another class for the kind, which the next assert
  // catches.
  auto* book = dynamic_cast<CKIVBS5*>(view.Pane(StockViewPaneKind::kOrderBook));
  auto* strip = dynamic_cast<CKivDesk_StockInfo*>(view.Pane(StockViewPaneKind::kQuoteStrip));
  ASSERT_TRUE(book && strip);
  EXPECT_TRUE(view.Pane(StockViewPaneKind::kTickPane)->IsShownFlag()) << "opened on the time-share page";
  BS5Record quote{};
  // Waits until the book holds a snapshot of the stock, the strip has taken at least one through
  // the view, and both the tick and trade tables hold the stock's lists.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return book->CopySnapshot(quote) && quote.stock == kPufa && strip->SnapshotsTaken() > 0 &&
               ticks_.GetCopy(kPufa) && trades_.GetCopy(kPufa);
      },
      60000));
  EntryListCopy ticks = ticks_.GetCopy(kPufa);
  TickHead tickHead;
  // Each list is a head followed by count fixed-size entries as raw bytes; memcpy reads them
  // without assuming alignment.
  std::memcpy(&tickHead, ticks.bytes.get(), sizeof tickHead);
  ASSERT_GT(tickHead.count, 0);
  TickEntry lastMinute;
  // The last entry starts after the head plus (count - 1) entries: with 3 entries, after the head
  // and two entries.
  std::memcpy(&lastMinute, ticks.bytes.get() + sizeof tickHead + (tickHead.count - 1) * sizeof(TickEntry),
              sizeof lastMinute);
  EntryListCopy trades = trades_.GetCopy(kPufa);
  TradeHead tradeHead;
  std::memcpy(&tradeHead, trades.bytes.get(), sizeof tradeHead);
  ASSERT_GT(tradeHead.count, 0);
  TradeEntry lastTrade;
  std::memcpy(&lastTrade, trades.bytes.get() + sizeof tradeHead + (tradeHead.count - 1) * sizeof(TradeEntry),
              sizeof lastTrade);
  // The last minute, the last trade and the book's snapshot must agree on one last price, and the
  // tick head's previous close must match the quote's.
  EXPECT_EQ(lastMinute.price, quote.last);
  EXPECT_EQ(lastTrade.price, quote.last);
  EXPECT_EQ(tickHead.previousClose, quote.preClose);
}

}  // namespace
}  // namespace kiv::test
