// The monitor window's compact watch list against the stand-in: the watch
// list from the web service with the two index rows, the stand-in's prices,
// a copy of the watched rows' quotes handed to the parent after every reply,
// quotes asked every 5 s while the list itself is shown (also while its
// parent is hidden) and never while it is hidden, the synchronisation
// retried every second on the virtual clock while the web service fails and
// every 10 minutes after a success, index rows only when not watched, -99 %
// shown and below it "--", and a single click opening the row's stock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/lists/watch/WatchListTestSupport.h"

namespace kiv::test::watch_compact_test {
namespace {

class CompactWatchListTest : public WatchListFixture {
 protected:
  // Opened and filled once: rows rebuilt from the web service, quotes in.
  CKivDesk_List_Zixuan4& OpenFilled(size_t rows = 5) {
    CKivDesk_List_Zixuan4& list = OpenCompact();
    EXPECT_TRUE(WaitForForwards(list));
    EXPECT_TRUE(PumpUntil([&] { return list.GetRowCount() == static_cast<int>(rows); }));
    return list;
  }
  // Lets the running synchronisation end and its result arrive.
  void FinishSync(CKivDesk_List_Zixuan4& list) {
    EXPECT_TRUE(PumpUntil([&] { return !list.Synchronising(); }));
    Pump();
  }
  void Advance(uint64_t ms) {
    clock_.Advance(ms);
    Pump();
  }
};

std::string PriceText(int32_t price) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", price / 10000.0);
  return text;
}

TEST_F(CompactWatchListTest, ListsTheWatchedStocksWithTheIndicesAtTheStandInsPrices) {
  CKivDesk_List_Zixuan4& list = OpenFilled();
  EXPECT_EQ(Shown(list, 0), std::vector<std::string>({"600000", "000002", "300750", "000001", "399001"}));
  EXPECT_EQ(Shown(list, 1)[3], "上证指数");
  EXPECT_EQ(Shown(list, 1)[4], "深圳指数");
  const std::vector<std::string> prices = Shown(list, 2);
  for (size_t i = 0; i < 3; ++i) {
    const StockId stock = std::vector<StockId>({kWatchSh600000, kWatchSz000002, kWatchChiNext})[i];
    standin::MarketQuote quote;
    ASSERT_TRUE(server_.Prices().QuoteAt(stock, NowUtc(), &quote));
    EXPECT_EQ(prices[i], PriceText(quote.last)) << stock;
    KivListCell cell;
    ASSERT_TRUE(list.GetCellAt(static_cast<int>(i), 2, &cell));
    const COLORREF expected = quote.last > quote.previousClose   ? UiTheme().clrRise
                              : quote.last < quote.previousClose ? UiTheme().clrFall
                                                                 : UiTheme().clrLevel;
    EXPECT_EQ(cell.colour, expected) << "rising, falling or unchanged";
  }
  standin::IndexQuote index;
  ASSERT_TRUE(server_.Indices().QuoteAt(kWatchShIndex, NowUtc(), &index));
  EXPECT_EQ(prices[3], PriceText(index.last));
  // The watched rows' quotes go to the parent, the index rows stay out.
  ASSERT_FALSE(forwarded_.empty());
  ASSERT_EQ(forwarded_.back().size(), 3u);
  EXPECT_EQ(forwarded_.back()[0].stock, kWatchSh600000);
  EXPECT_GT(forwarded_.back()[0].quote.last, 0);
  EXPECT_EQ(list.WatchedCount(), 3);
  EXPECT_EQ(list.IndexRowCount(), 2);
  Pump();
  CRect client;
  list.GetClientRect(&client);
  EXPECT_TRUE(Shows(list, client, UiTheme().clrRise) || Shows(list, client, UiTheme().clrFall));
}

TEST_F(CompactWatchListTest, AsksEveryFiveSecondsWhileItselfShownEvenWithItsParentHidden) {
  CKivDesk_List_Zixuan4& list = OpenFilled();
  parent_->ShowWindow(SW_HIDE);  // the monitor window hidden: the list hears nothing
  Pump();
  EXPECT_TRUE(list.IsShown());
  // Counted from a rebuild: it asks at once, then after 10 s, then every 5 s.
  list.RefreshRows();
  const size_t start = QuoteRequestsAnswered();
  Advance(kWatchQuoteAfterRebuildMs - 1);
  EXPECT_EQ(QuoteRequestsAnswered(), start);
  Advance(1);
  EXPECT_EQ(QuoteRequestsAnswered(), start + 1);
  Advance(kWatchQuoteMs);
  EXPECT_EQ(QuoteRequestsAnswered(), start + 2);
  // The list itself hidden: nothing more.
  list.ShowWindow(SW_HIDE);
  Pump();
  EXPECT_FALSE(list.IsShown());
  for (int i = 0; i < 3; ++i) Advance(kWatchQuoteMs);
  EXPECT_EQ(QuoteRequestsAnswered(), start + 2);
  list.ShowWindow(SW_SHOW);
  Pump();
  Advance(kWatchQuoteMs);
  EXPECT_EQ(QuoteRequestsAnswered(), start + 3);
}

TEST_F(CompactWatchListTest, RetriesAFailingSynchronisationEverySecondAndThenEveryTenMinutes) {
  server_.Http().FailEndpoint(standin::kWatchListPath, 500);
  CKivDesk_List_Zixuan4& list = OpenCompact();
  FinishSync(list);
  EXPECT_EQ(list.SyncsStarted(), 1);
  const size_t firstFetches = WatchListFetches();
  EXPECT_GE(firstFetches, 1u);
  Advance(kWatchSyncRetryMs - 1);
  EXPECT_EQ(list.SyncsStarted(), 1);
  Advance(1);
  EXPECT_EQ(list.SyncsStarted(), 2);
  FinishSync(list);
  EXPECT_GT(WatchListFetches(), firstFetches);
  EXPECT_EQ(list.GetRowCount(), 0);
  // The service back: the next try succeeds and fills the list.
  server_.Http().FailEndpoint(standin::kWatchListPath, 0);
  Advance(kWatchSyncRetryMs);
  EXPECT_EQ(list.SyncsStarted(), 3);
  FinishSync(list);
  ASSERT_TRUE(PumpUntil([&] { return list.GetRowCount() == 5; }));
  // Then every ten minutes.
  Advance(kWatchSyncMs - 1);
  EXPECT_EQ(list.SyncsStarted(), 3);
  const size_t fetches = WatchListFetches();
  Advance(1);
  EXPECT_EQ(list.SyncsStarted(), 4);
  FinishSync(list);
  EXPECT_EQ(WatchListFetches(), fetches + 1);
}

TEST_F(CompactWatchListTest, AddsOnlyTheIndexRowsTheWatchListDoesNotHold) {
  CKivDesk_List_Zixuan4& list = OpenFilled();
  watch_.Add(&kWatchShIndex);
  list.RefreshRows();
  ASSERT_TRUE(PumpUntil([&] { return list.IndexRowCount() == 1 && list.GetRowCount() == 5; }));
  EXPECT_EQ(Shown(list, 0), std::vector<std::string>({"600000", "000002", "300750", "000001", "399001"}));
  EXPECT_EQ(list.WatchedCount(), 4);
  watch_.Add(&kWatchSzIndex);
  list.RefreshRows();
  ASSERT_TRUE(PumpUntil([&] { return list.IndexRowCount() == 0 && list.GetRowCount() == 5; }));
  EXPECT_EQ(list.RefreshNames(), 5);
}

TEST_F(CompactWatchListTest, ShowsMinus99PercentAndADashBelowIt) {
  server_.SetReplyOverride(DT_OWN_STOCKS, [](const standin::LoggedRequest&) {
    KivNetPack rows;
    const int32_t changes[] = {-9900, -9901, 250};
    const StockId stocks[] = {kWatchSh600000, kWatchSz000002, kWatchChiNext};
    for (int32_t r = 0; r < 3; ++r) {
      rows.SetInt32(static_cast<int32_t>(stocks[r]), FIELD_STOCK_ID, r);
      rows.SetInt32(1000, FIELD_LAST_PRICE, r);
      rows.SetInt32(changes[r], FIELD_WATCH_CHANGE, r);
    }
    KivNetPack reply;
    reply.SetPack(rows, GROUP_OWN_STOCK_QUOTES, 0);
    return reply;
  });
  CKivDesk_List_Zixuan4& list = OpenFilled();
  const std::vector<std::string> changes = Texts(list, 3);
  EXPECT_EQ(changes[0], "-99.00%");
  EXPECT_EQ(changes[1], "--");
  EXPECT_EQ(changes[2], "2.50%");
  EXPECT_EQ(changes[3], "--");  // no quote for the index rows
}

TEST_F(CompactWatchListTest, ASingleClickOpensTheRowsStockWithTheListAsOrigin) {
  CKivDesk_List_Zixuan4& list = OpenFilled();
  Pump();
  const int y = list.HeaderHeight() + list.RowHeight() * 2 + list.RowHeight() / 2;  // the third row
  Screen().Click(ToScreen(list, CPoint(40, y)));
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, kWatchChiNext);
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(list.m_hWnd));
  // A click on the header sorts and opens nothing.
  Screen().Click(ToScreen(list, CPoint(40, list.HeaderHeight() / 2)));
  Pump();
  EXPECT_EQ(opened_.size(), 1u);
}

}  // namespace
}  // namespace kiv::test::watch_compact_test
