// The watch list's quotes (20000024): one row per requested security in the
// request's order, the same last price and previous close as every other
// reply at that instant, today's bar's open only once the session opened,
// the day bars' short-term state and the signal bits of their rules.
#include <gtest/gtest.h>

#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/AlertSignalFlags.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::standin::own_stock_reply_test {
namespace {

using testing::Arrived;

// Tests the watch-list reply of a MarketService built from one seed: OwnStocksRequest packs one
// row per security, Reply answers at a given instant, and ReadRows unpacks each answered row's
// price, book, state and flag fields. Each test rebuilds the expected values from the same
// service's price and index histories, served day bars, finance reports and intraday sessions at
// that instant, so the reply has to come from those same sources. The fixture builds a fresh
// service for every test, so no state carries between tests.
const StockId kShare = MakeStockId(600000, kMarketShanghai);
const StockId kSzShare = MakeStockId(2, kMarketShenzhen);
const StockId kShIndex = MakeStockId(1, kMarketShanghai);
const StockId kSzIndex = MakeStockId(399001, kMarketShenzhen);

// Rows are numbered 0..n-1 in the order of ids, and the row count is ids.size(). An empty list
// still sends an empty rows pack with a count of 0.
KivNetPack OwnStocksRequest(const std::vector<StockId>& ids) {
  KivNetPack rows;
  for (size_t i = 0; i < ids.size(); ++i) {
    rows.SetInt32(static_cast<int32_t>(ids[i]), FIELD_STOCK_ID, static_cast<int32_t>(i));
    // Every row carries the same constant date. The clock for a test is the now passed to Reply,
    // not this date.
    rows.SetInt32(20260101, FIELD_ROW_DATE, static_cast<int32_t>(i));
  }
  KivNetPack request;
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(static_cast<int16_t>(ids.size()), FIELD_ROW_COUNT, 0);
  request.SetPack(rows, FIELD_OWN_STOCK_ROWS, 0);
  return request;
}

struct Row {
  StockId stock = 0;
  int32_t last = 0, previousClose = 0, change = 0, open = 0, high = 0, low = 0, bid = 0, ask = 0, state = 0;
  uint32_t flags = 0;
};

// Returns no rows when group 100010030 is missing. A missing group and a group with no records
// therefore read the same.
std::vector<Row> ReadRows(const KivNetPack& reply) {
  KivNetPack loaded = Arrived(reply), rows;
  std::vector<Row> out;
  if (!loaded.GetPack(rows, 100010030, 0)) return out;
  for (int32_t r = 0; r < static_cast<int32_t>(rows.GetRecordCount()); ++r) {
    Row row;
    row.stock = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r));
    row.last = rows.GetInt32(FIELD_LAST_PRICE, r);
    row.previousClose = rows.GetInt32(FIELD_PREV_CLOSE, r);
    row.change = rows.GetInt32(300000074, r);
    row.open = rows.GetInt32(300000006, r);
    row.high = rows.GetInt32(300000007, r);
    row.low = rows.GetInt32(300000008, r);
    row.bid = rows.GetInt32(300000003, r);
    row.ask = rows.GetInt32(300000009, r);
    row.state = rows.GetInt32(300000035, r);
    // The flags are read as int32 and cast to uint32, so a set top bit compares as an unsigned bit
    // pattern.
    row.flags = static_cast<uint32_t>(rows.GetInt32(300000088, r));
    out.push_back(row);
  }
  return out;
}

class OwnStockRepliesTest : public ::testing::Test {
 protected:
  MarketService service_{20050104};
};

TEST_F(OwnStockRepliesTest, AnswersEveryListedSecurityInTheRequestsOrder) {
  const int64_t now = BeijingTime(2026, 3, 19, 14, 5, 0);
  // The unlisted code is dropped from the reply: five ids go in, four rows come back, and the
  // remaining rows keep the request's order.
  const StockId unknown = MakeStockId(999999, kMarketShanghai);
  const std::vector<Row> rows =
      ReadRows(service_.Reply(DT_OWN_STOCKS, OwnStocksRequest({kSzShare, unknown, kShare, kShIndex, kSzIndex}), now));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].stock, kSzShare);
  EXPECT_EQ(rows[1].stock, kShare);
  EXPECT_EQ(rows[2].stock, kShIndex);
  EXPECT_EQ(rows[3].stock, kSzIndex);
}

TEST_F(OwnStockRepliesTest, ResolvesACodeWithoutItsMarket) {
  const int64_t now = BeijingTime(2026, 3, 19, 14, 5, 0);
  // The bare 600000 carries no market, yet the reply names kShare, the Shanghai id.
  const std::vector<Row> rows = ReadRows(service_.Reply(DT_OWN_STOCKS, OwnStocksRequest({600000}), now));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stock, kShare);
}

TEST_F(OwnStockRepliesTest, AgreesWithTheQuotesAndTheDayBarsOfTheSameInstant) {
  // The three instants are a morning and an afternoon during trading, then 2026-03-21, a Saturday.
  for (int64_t now :
       {BeijingTime(2026, 3, 19, 10, 15, 0), BeijingTime(2026, 3, 19, 14, 30, 0), BeijingTime(2026, 3, 21, 11, 0, 0)}) {
    const std::vector<Row> rows =
        ReadRows(service_.Reply(DT_OWN_STOCKS, OwnStocksRequest({kShare, kSzShare, kShIndex}), now));
    ASSERT_EQ(rows.size(), 3u);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.stock);
      const bool index = row.stock == kShIndex;
      MarketQuote quote;
      ASSERT_TRUE(index ? service_.Indices().QuoteAt(row.stock, now, &quote)
                        : service_.Prices().QuoteAt(row.stock, now, &quote));
      EXPECT_EQ(row.last, quote.last);
      EXPECT_EQ(row.previousClose, quote.previousClose);
      // Change is in basis points of the previous close. For example, last 10500 over previous
      // close 10000 gives (1.05 - 1) * 10000 = 500. The 0.5 tolerance allows for the reply's
      // integer rounding.
      EXPECT_NEAR(row.change, (static_cast<double>(quote.last) / quote.previousClose - 1) * 10000, 0.5);
      const std::vector<MarketBar> bars =
          ServedBars(service_.Prices(), &service_.Indices(), row.stock, BarPeriod::kDay, now, 30);
      ASSERT_FALSE(bars.empty());
      // State is the low four bits of the signal on the newest of up to 30 served day bars.
      EXPECT_EQ(static_cast<uint32_t>(row.state), bars.back().signal & 0xF);
      const std::vector<QuarterReport> reports =
          index ? std::vector<QuarterReport>() : service_.Finance().Reports(row.stock, now);
      uint32_t flags = AlertSignalFlagsOf(bars, reports, service_.GetUniverse().Seed(), row.stock);
      // A share's intraday bits are those of the alerts its own pane shows.
      IntradaySession session;
      // Only a share with a session at now adds its intraday alert bits. Otherwise flags keep only
      // the day-bar bits.
      if (!index && service_.Prices().SessionAt(row.stock, now, &session)) {
        const Security& share = *service_.GetUniverse().Find(row.stock);
        flags |= IntradayAlertFlagsOf(AlertsOfSession(service_.GetUniverse().Seed(), share, session), session.minutes);
      }
      EXPECT_EQ(row.flags, flags);
      if (index) {
        EXPECT_EQ(row.bid, 0);
        EXPECT_EQ(row.ask, 0);
      } else {
        // Level 1 of its own book: the last trade at the bid or the ask.
        const uint64_t seed = service_.GetUniverse().Seed();
        const SessionQuote book =
            QuoteOfSession(seed, row.stock, session, SessionTrades(seed, row.stock, session, false), false);
        EXPECT_EQ(row.bid, book.levels[0].bidPrice);
        EXPECT_EQ(row.ask, book.levels[0].askPrice);
        // Level 1 straddles the last trade, so the last price sits on one side of the book.
        EXPECT_TRUE(row.last == row.bid || row.last == row.ask) << row.bid << " " << row.ask;
      }
    }
  }
}

TEST_F(OwnStockRepliesTest, OpensOnlyWithTheSession) {
  struct Instant {
    int hour, minute;
    bool opened;
  };
  // 09:20 is before the open, so open must be 0. From 09:30 exactly, open is positive and high and
  // low bound the last price.
  for (const Instant& at : {Instant{9, 20, false}, Instant{9, 30, true}, Instant{10, 15, true}}) {
    const int64_t now = BeijingTime(2026, 3, 19, at.hour, at.minute, 0);
    const std::vector<Row> rows = ReadRows(service_.Reply(DT_OWN_STOCKS, OwnStocksRequest({kShare}), now));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].open > 0, at.opened) << at.hour << ":" << at.minute;
    if (at.opened) {
      EXPECT_GE(rows[0].high, rows[0].last);
      EXPECT_LE(rows[0].low, rows[0].last);
    }
  }
}

// This request has neither a row count nor a rows pack. Since ReadRows returns empty for both an
// absent and an empty group, either answer passes.
TEST_F(OwnStockRepliesTest, ARequestWithoutRowsGetsAnEmptyGroup) {
  KivNetPack request;
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  EXPECT_TRUE(ReadRows(service_.Reply(DT_OWN_STOCKS, request, BeijingTime(2026, 3, 19, 10, 0, 0))).empty());
  EXPECT_TRUE(
      ReadRows(service_.Reply(DT_OWN_STOCKS, OwnStocksRequest({}), BeijingTime(2026, 3, 19, 10, 0, 0))).empty());
}

}  // namespace
}  // namespace kiv::standin::own_stock_reply_test
