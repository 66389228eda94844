// The watch lists' record sets: the rows built from a watch list (index rows
// only when not watched), the reply read by StockId into the quote pack
// (missing quotes left at 0), the main list's rows carrying the signal bits
// of the fill before, the new alert bits, and any bytes read without harm.
// The stand-in's reply is read through the same decoder.
#include "lists/model/WatchQuotePack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/support/CaseName.h"

using kiv::test::CaseName;
#include "tools/standin/market/AlertSignalFlags.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::test::watch_pack_test {
namespace {

// kSzShare1 shares its code with kShIndex but not its market. Treating it as an index would mean
// the comparison ignored the market.
const StockId kShIndex = MakeStockId(1, kMarketShanghai);
const StockId kSzIndex = MakeStockId(399001, kMarketShenzhen);
const StockId kSzShare1 = MakeStockId(1, kMarketShenzhen);  // same code as the Shanghai index
const StockId kSh600000 = MakeStockId(600000, kMarketShanghai);
const StockId kSz000002 = MakeStockId(2, kMarketShenzhen);

// strncpy is bounded to one byte less than the zero-initialised name, so the last byte always
// stays a terminator. timeline is an instant in seconds from which the row's date is taken.
WatchEntry Entry(StockId id, const char* name = "", int32_t timeline = 0) {
  WatchEntry entry{};
  entry.id = id;
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  entry.timeline = timeline;
  return entry;
}

// indexRows lists the index ids expected after the watched rows, in order.
struct IndexRowCase {
  std::string name;
  std::vector<StockId> watched;
  std::vector<StockId> indexRows;
};

class WatchIndexRowTest : public ::testing::TestWithParam<IndexRowCase> {};

// The rows are the watched entries, then each index not already watched, dated 0. watchedPack
// holds the watched entries only.
TEST_P(WatchIndexRowTest, AppendsTheIndexRowsNotWatched) {
  std::vector<WatchEntry> entries;
  for (StockId id : GetParam().watched) entries.push_back(Entry(id));
  const WatchRowSet set = BuildWatchRowSet(entries);
  ASSERT_EQ(set.watched, static_cast<int>(entries.size()));
  ASSERT_EQ(set.indexRows, static_cast<int>(GetParam().indexRows.size()));
  ASSERT_EQ(set.rows.size(), entries.size() + GetParam().indexRows.size());
  for (size_t i = 0; i < GetParam().indexRows.size(); ++i) {
    EXPECT_EQ(set.rows[entries.size() + i].stock, GetParam().indexRows[i]);
    EXPECT_EQ(set.rows[entries.size() + i].date, 0);
  }
  EXPECT_EQ(set.watchedPack.GetRecordCount(), entries.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchIndexRowTest,
                         ::testing::Values(IndexRowCase{"NothingWatched", {}, {kShIndex, kSzIndex}},
                                           IndexRowCase{"SharesOnly", {kSh600000, kSz000002}, {kShIndex, kSzIndex}},
                                           IndexRowCase{"ShanghaiIndexWatched", {kSh600000, kShIndex}, {kSzIndex}},
                                           IndexRowCase{"BothWatched", {kSzIndex, kShIndex}, {}},
                                           IndexRowCase{
                                               "TheShareOfTheSameCodeIsNoIndex", {kSzShare1}, {kShIndex, kSzIndex}}),
                         CaseName());

// One watched stock plus both index rows makes three rows. A 15-byte cut would split the eighth
// character, so the name drops back to 14. The date is an eight-digit day in Beijing time.
TEST(WatchQuotePackAnyZone, RowsCarryTheNameCutOnACharacterAndTheDateAddedInBeijingTime) {
  // Eight two-byte characters: 16 bytes, cut to 14, never to 15.
  const std::string name = "鹏帆银行鹏帆银行";
  // 2015-03-07 23:30 in Beijing, 15:30 UTC.
  const WatchRowSet set = BuildWatchRowSet({Entry(kSh600000, name.c_str(), 1425742200)});
  ASSERT_EQ(set.rows.size(), 3u);
  EXPECT_EQ(std::string(set.rows[0].name), name.substr(0, 14));
  EXPECT_EQ(set.rows[0].date, 20150307);
  // 00:30 in Beijing is already the next day there, still the 7th in UTC.
  EXPECT_EQ(WatchDateOf(1425742200 + 3600), 20150308);
  KivNetPack pack(set.watchedPack);
  EXPECT_EQ(pack.GetInt32(FIELD_ROW_DATE, 0), 20150307);
  EXPECT_EQ(static_cast<StockId>(pack.GetInt32(FIELD_STOCK_ID, 0)), kSh600000);
  // A zero instant gives date 0, not the epoch's day.
  EXPECT_EQ(WatchDateOf(0), 0);
}

// Writes each quote in the field layout the reply decoder reads, nested under
// GROUP_OWN_STOCK_QUOTES at row 0. The results of the setters are not checked.
KivNetPack Reply(const std::vector<OwnStockQuote>& quotes) {
  KivNetPack rows;
  for (size_t i = 0; i < quotes.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    rows.SetInt32(static_cast<int32_t>(quotes[i].stock), FIELD_STOCK_ID, r);
    rows.SetInt32(quotes[i].last, FIELD_LAST_PRICE, r);
    rows.SetInt32(quotes[i].change, FIELD_WATCH_CHANGE, r);
    rows.SetInt32(quotes[i].previousClose, FIELD_PREV_CLOSE, r);
    rows.SetInt32(quotes[i].open, FIELD_WATCH_OPEN, r);
    rows.SetInt32(static_cast<int32_t>(quotes[i].flags), FIELD_WATCH_SIGNAL_FLAGS, r);
  }
  KivNetPack reply;
  reply.SetPack(rows, GROUP_OWN_STOCK_QUOTES, 0);
  return reply;
}

// Previous close and open are fixed at 100000, and change is (last − 100000) / 10, so last 105000
// gives change 500.
OwnStockQuote Quote(StockId stock, int32_t last, uint32_t flags = 0) {
  OwnStockQuote quote;
  quote.stock = stock;
  quote.last = last;
  quote.previousClose = 100000;
  quote.change = (last - 100000) / 10;
  quote.open = 100000;
  quote.flags = flags;
  return quote;
}

// BuildQuotePack gives each watched row the quote with its stock id, whatever the reply's order. A
// row missing from the reply keeps last 0 and counts as invalid. The index quote is not placed in
// the pack but stays findable in the decoded vector.
TEST(WatchQuotePack, TheQuotePackHoldsTheWatchedRowsWithTheirQuotesByStock) {
  WatchRowSet set = BuildWatchRowSet({Entry(kSh600000, "鹏帆银行", 1), Entry(kSz000002, "苇坤Ａ", 1)});
  // The reply names the rows in another order, the index too, and lacks one.
  KivNetPack reply = Reply({Quote(kShIndex, 33000000), Quote(kSh600000, 105000)});
  std::vector<OwnStockQuote> quotes;
  ASSERT_TRUE(DecodeOwnStockReply(reply, &quotes));
  ASSERT_EQ(quotes.size(), 2u);
  KivNetPack pack = BuildQuotePack(set.watchedPack, quotes);
  const std::vector<WatchQuote> rows = ReadWatchQuotes(pack);
  ASSERT_EQ(rows.size(), 2u);  // the index rows stay out
  EXPECT_EQ(rows[0].stock, kSh600000);
  EXPECT_EQ(rows[0].name, "鹏帆银行");
  EXPECT_EQ(rows[0].quote.last, 105000);
  EXPECT_EQ(rows[0].quote.change, 500);
  EXPECT_EQ(rows[1].stock, kSz000002);
  EXPECT_EQ(rows[1].quote.last, 0);  // no quote: shown "--"
  EXPECT_FALSE(WatchQuoteValid(rows[1].quote));
  EXPECT_NE(FindOwnStockQuote(quotes, kShIndex), nullptr);
}

// The refused reply also clears the vector: its three default entries are gone.
TEST(WatchQuotePack, AReplyWithoutItsGroupIsRefused) {
  KivNetPack reply;
  reply.SetInt32(1, FIELD_STOCK_ID, 0);
  std::vector<OwnStockQuote> quotes(3);
  EXPECT_FALSE(DecodeOwnStockReply(reply, &quotes));
  EXPECT_TRUE(quotes.empty());
}

// CarryWatchRows(new, old) copies each stock's flags from old into previousFlags of new. With an
// empty old, previousFlags is 0. In the second fill, 600000 is gone, and the one row takes 0x800
// from the earlier rows. New bits are 0x1800 without 0x800, which is 0x1000.
TEST(WatchQuotePack, TheMainListsRowsCarryTheSignalBitsOfTheFillBefore) {
  WatchRowSet set = BuildWatchRowSet({Entry(kSh600000), Entry(kSz000002)});
  KivNetPack first = BuildQuotePack(set.watchedPack, {Quote(kSh600000, 101000, 0x41), Quote(kSz000002, 99000, 0x800)});
  KivNetPack none;
  KivNetPack rows = CarryWatchRows(first, none);
  EXPECT_EQ(ReadWatchQuotes(rows)[0].previousFlags, 0u);
  // The watch list lost a stock and gained none: the rows follow by stock.
  WatchRowSet later = BuildWatchRowSet({Entry(kSz000002)});
  KivNetPack second = BuildQuotePack(later.watchedPack, {Quote(kSz000002, 99000, 0x1800)});
  KivNetPack carried = CarryWatchRows(second, rows);
  const std::vector<WatchQuote> read = ReadWatchQuotes(carried);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].stock, kSz000002);
  EXPECT_EQ(read[0].quote.flags, 0x1800u);
  EXPECT_EQ(read[0].previousFlags, 0x800u);
  EXPECT_EQ(NewAlertBits(read[0].quote.flags, read[0].previousFlags), 0x1000u);
}

struct AlertBitsCase {
  std::string name;
  uint32_t flags, previous, fresh;
};

class NewAlertBitsTest : public ::testing::TestWithParam<AlertBitsCase> {};

// The cases fit flags without the previous bits, limited to the signal bits. Bits 0 and 16 are
// kept, while bit 15 and bits 17 to 31 never count.
TEST_P(NewAlertBitsTest, AreTheShownBitsThePreviousFillLacked) {
  EXPECT_EQ(NewAlertBits(GetParam().flags, GetParam().previous), GetParam().fresh);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewAlertBitsTest,
                         ::testing::Values(AlertBitsCase{"Same", 0x41, 0x41, 0},
                                           AlertBitsCase{"Gained", 0x41, 0x40, 0x1},
                                           AlertBitsCase{"Lost", 0x40, 0x41, 0},
                                           AlertBitsCase{"BuyPointBit16", 0x10001, 0, 0x10001},
                                           AlertBitsCase{"Bit15IsNoSignal", 0x8000, 0, 0},
                                           AlertBitsCase{"HighBitsAreNoSignal", 0xFFFE0000u, 0, 0}),
                         CaseName());

// Valid needs last of at least 10, a non-zero open, and change above −10000: −10000 itself fails.
// Pending holds from 930 through 1429 inclusive.
TEST(WatchQuotePack, QuotesAreValidWithAPriceAnOpenAndLessThanAWholeFall) {
  OwnStockQuote quote = Quote(kSh600000, 100000);
  EXPECT_TRUE(WatchQuoteValid(quote));
  EXPECT_TRUE(WatchQuotePending(quote, 930));
  EXPECT_TRUE(WatchQuotePending(quote, 1429));
  EXPECT_FALSE(WatchQuotePending(quote, 929));
  EXPECT_FALSE(WatchQuotePending(quote, 1430));
  quote.change = -10000;
  EXPECT_FALSE(WatchQuoteValid(quote));
  quote = Quote(kSh600000, 9);  // below 0.001 yuan
  EXPECT_FALSE(WatchQuoteValid(quote));
  quote = Quote(kSh600000, 100000);
  quote.open = 0;  // the auction
  EXPECT_FALSE(WatchQuoteValid(quote));
}

// Every prefix of the serialized reply, from empty to whole, is tried once as cut and three times
// with one byte XORed. The XOR value is 1 to 255, so the byte always changes. The fixed seed makes
// the runs repeatable. Only packs that load are decoded. Decoded quotes and carried rows must both
// stay within kMaxWatchRows, even when the loaded reply is itself passed to CarryWatchRows as the
// new pack.
TEST(WatchQuotePack, AnyBytesGiveBoundedRowsOrNone) {
  // A sound reply and pack, cut and flipped at every place.
  WatchRowSet set = BuildWatchRowSet({Entry(kSh600000, "鹏帆银行"), Entry(kSz000002)});
  KivNetPack reply = Reply({Quote(kSh600000, 105000, 0x41), Quote(kSz000002, 99000)});
  std::string bytes;
  ASSERT_TRUE(reply.GetAllPackData(bytes));
  std::mt19937 random(7);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    for (int flip = 0; flip < 4; ++flip) {
      std::string broken = bytes.substr(0, cut);
      if (!broken.empty() && flip > 0) broken[random() % broken.size()] ^= static_cast<char>(1 + random() % 255);
      KivNetPack loaded;
      if (!loaded.LoadFromString(broken)) continue;
      std::vector<OwnStockQuote> quotes;
      if (DecodeOwnStockReply(loaded, &quotes)) {
        EXPECT_LE(quotes.size(), kMaxWatchRows);
      }
      KivNetPack pack = BuildQuotePack(set.watchedPack, quotes);
      KivNetPack carried = CarryWatchRows(loaded, pack);
      EXPECT_LE(ReadWatchQuotes(carried).size(), kMaxWatchRows);
    }
  }
}

// The stand-in's reply as the terminal reads it: the watched stocks' last
// prices and previous closes are those of the quotes at the same instant.
TEST(WatchQuotePack, ReadsTheStandInsReplyWithTheQuotesOfTheSameInstant) {
  standin::MarketService service(20050104);
  const int64_t now = standin::BeijingTime(2026, 3, 19, 14, 5, 0);
  const StockId chinext = MakeStockId(300750, kMarketShenzhen);
  WatchRowSet set = BuildWatchRowSet({Entry(kSh600000), Entry(kSz000002), Entry(chinext)});
  KivNetPack rows;
  // The request lists all five rows, index rows included, so the reply holds five quotes. The pack
  // keeps the three watched ones.
  for (size_t i = 0; i < set.rows.size(); ++i) {
    rows.SetInt32(static_cast<int32_t>(set.rows[i].stock), FIELD_STOCK_ID, static_cast<int32_t>(i));
    rows.SetInt32(set.rows[i].date, FIELD_ROW_DATE, static_cast<int32_t>(i));
  }
  KivNetPack request;
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(static_cast<int16_t>(set.rows.size()), FIELD_ROW_COUNT, 0);
  request.SetPack(rows, FIELD_OWN_STOCK_ROWS, 0);
  std::string wire;
  // The reply is serialized and reloaded, so the decoder reads exactly the bytes that would cross
  // the wire.
  ASSERT_TRUE(service.Reply(DT_OWN_STOCKS, request, now).GetAllPackData(wire));
  KivNetPack reply;
  ASSERT_TRUE(reply.LoadFromString(wire));
  std::vector<OwnStockQuote> quotes;
  ASSERT_TRUE(DecodeOwnStockReply(reply, &quotes));
  ASSERT_EQ(quotes.size(), 5u);
  KivNetPack pack = BuildQuotePack(set.watchedPack, quotes);
  const std::vector<WatchQuote> read = ReadWatchQuotes(pack);
  ASSERT_EQ(read.size(), 3u);
  for (const WatchQuote& row : read) {
    standin::MarketQuote quote;
    ASSERT_TRUE(service.Prices().QuoteAt(row.stock, now, &quote));
    EXPECT_EQ(row.quote.last, quote.last) << row.stock;
    EXPECT_EQ(row.quote.previousClose, quote.previousClose);
    EXPECT_TRUE(WatchQuoteValid(row.quote));
    // One daily bar ending at the same instant. Its close must equal the quote's last price.
    const std::vector<standin::MarketBar> bars =
        standin::ServedBars(service.Prices(), &service.Indices(), row.stock, standin::BarPeriod::kDay, now, 1);
    EXPECT_EQ(row.quote.last, bars.back().close);  // the chart ends on it
  }
  // The Shanghai index's quote in the reply must match the service's index prices at that instant.
  standin::IndexQuote index;
  ASSERT_TRUE(service.Indices().QuoteAt(kShIndex, now, &index));
  ASSERT_NE(FindOwnStockQuote(quotes, kShIndex), nullptr);
  EXPECT_EQ(FindOwnStockQuote(quotes, kShIndex)->last, index.last);
}

}  // namespace
}  // namespace kiv::test::watch_pack_test
