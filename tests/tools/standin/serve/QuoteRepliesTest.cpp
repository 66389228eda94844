// The intraday replies as the terminal reads them: the ticks (20000010),
// the quote with its book (20000043) and the latest trades (20000049) of a
// share and of an index agree with each other, with the forming day bar and
// with the ticker's quote on the last price at every clock; nothing trades
// before the open; the same clock gives the same bytes whatever was asked
// before; the market-50 texts parse and agree among themselves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "data/HttpClient.h"
#include "data/TaggedRecordTable.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tests/tools/standin/StandinClient.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/MinuteTextCache.h"
#include "tools/standin/serve/OptionReplies.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::quote_reply_test {
namespace {

using testing::Arrived;

const StockId kShare = MakeStockId(600000, kMarketShanghai);
const StockId kShIndex = MakeStockId(1, kMarketShanghai);       // 上证指数
const StockId kSzIndex = MakeStockId(399006, kMarketShenzhen);  // 创业板指

KivNetPack StockRequest(StockId stock, int count = 0) {
  KivNetPack request;  // the terminal's order for 20000049: range, stock, selector
  if (count) {
    request.SetInt16(0, FIELD_FIRST_ROW, 0);
    request.SetInt16(static_cast<int16_t>(count), FIELD_ROW_COUNT, 0);
  }
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

struct Ticks {
  bool found = false;
  StockId stock = 0;
  int32_t previousClose = 0;
  std::vector<int32_t> prices;
  std::vector<int64_t> volumes;
};

Ticks ReadTicks(const KivNetPack& reply) {
  KivNetPack loaded = Arrived(reply), group, rows;
  Ticks out;
  out.found = loaded.GetPack(group, 100010047, 0) && group.GetPack(rows, 100010048, 0);
  if (!out.found) return out;
  out.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, 0));
  out.previousClose = group.GetInt32(FIELD_PREV_CLOSE, 0);
  for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
    out.prices.push_back(rows.GetInt32(FIELD_LAST_PRICE, int32_t(i)));
    out.volumes.push_back(rows.GetInt64(500000010, int32_t(i)));
  }
  return out;
}

struct Quote {
  bool found = false;
  int32_t open = 0, last = 0, previousClose = 0;
  int64_t volume = 0;
  int32_t bid1 = 0, ask1 = 0;
};

Quote ReadQuote(const KivNetPack& reply) {
  KivNetPack loaded = Arrived(reply), group, levels;
  Quote out;
  out.found = loaded.GetPack(group, 100010037, 0) && group.GetPack(levels, 100010038, 0);
  if (!out.found) return out;
  out.open = group.GetInt32(300000006, 0);
  out.last = group.GetInt32(FIELD_LAST_PRICE, 0);
  out.previousClose = group.GetInt32(FIELD_PREV_CLOSE, 0);
  out.volume = group.GetInt64(500000010, 0);
  EXPECT_EQ(levels.GetRecordCount(), 5u);
  out.bid1 = levels.GetInt32(300000003, 0);
  out.ask1 = levels.GetInt32(300000009, 0);
  return out;
}

struct Trade {
  int minute;
  int32_t price, volume, bid, ask;
};

std::vector<Trade> ReadTrades(const KivNetPack& reply, bool* found) {
  KivNetPack loaded = Arrived(reply), group, rows;
  std::vector<Trade> out;
  *found = loaded.GetPack(group, 100010060, 0) && group.GetPack(rows, 100010059, 0);
  for (uint32_t i = 0; *found && i < rows.GetRecordCount(); ++i) {
    const int32_t r = int32_t(i);
    out.push_back(Trade{rows.GetUInt16(200000019, r), rows.GetInt32(FIELD_LAST_PRICE, r), rows.GetInt32(300000128, r),
                        rows.GetInt32(300000003, r), rows.GetInt32(300000009, r)});
  }
  return out;
}

using testing::BarCloses;

int32_t LastClose(const KivNetPack& reply) {
  const std::vector<int32_t> closes = BarCloses(reply);
  return closes.empty() ? 0 : closes.back();
}

struct Clock {
  const char* name;
  int64_t now;
  size_t slots;  // tick rows of a trading security
};

const Clock kClocks[] = {
    {"morning", BeijingTime(2026, 3, 16, 10, 32, 0), 63},     // slots 09:30..10:32
    {"lunch", BeijingTime(2026, 3, 16, 12, 10, 0), 121},      // frozen at 11:30
    {"afternoon", BeijingTime(2026, 3, 16, 14, 5, 30), 187},  // 13:00 and 13:01..14:05
    {"closed", BeijingTime(2026, 3, 16, 17, 0, 0), 242},
    {"saturday", BeijingTime(2026, 3, 21, 10, 0, 0), 242},  // the Friday whole
};

// Ticks, quote, trades, the forming day bar, the intraday bars and the
// ticker's (or the list's) quote show one last price.
TEST(StandinQuoteRepliesTest, EveryViewAgreesOnTheLastPrice) {
  MarketService service(kDefaultSeed);
  for (const Clock& clock : kClocks) {
    for (StockId stock : {kShare, kShIndex, kSzIndex}) {
      SCOPED_TRACE(std::string(clock.name) + " " + std::to_string(StockCode(stock)));
      const bool index = stock != kShare;
      const Ticks ticks = ReadTicks(service.Reply(DT_TICKS, StockRequest(stock), clock.now));
      const Quote quote = ReadQuote(service.Reply(DT_QUOTE, StockRequest(stock), clock.now));
      bool tradesFound = false;
      const std::vector<Trade> trades =
          ReadTrades(service.Reply(DT_BS20, StockRequest(stock, 20), clock.now), &tradesFound);
      ASSERT_TRUE(ticks.found && quote.found && tradesFound);
      ASSERT_EQ(ticks.prices.size(), clock.slots);
      ASSERT_FALSE(trades.empty());
      EXPECT_EQ(ticks.stock, stock);
      const int32_t last = ticks.prices.back();
      EXPECT_EQ(quote.last, last);
      EXPECT_EQ(trades.back().price, last);
      EXPECT_EQ(quote.volume, ticks.volumes.back());
      EXPECT_EQ(LastClose(service.Reply(20000017, StockRequest(stock, 5), clock.now)), last);
      for (uint32_t type : {20000018u, 20000021u, 20000111u}) {
        EXPECT_EQ(LastClose(service.Reply(type, StockRequest(stock, 50), clock.now)), last) << type;
      }
      MarketQuote expected;
      ASSERT_TRUE(index ? service.Indices().QuoteAt(stock, clock.now, &expected)
                        : service.Prices().QuoteAt(stock, clock.now, &expected));
      EXPECT_EQ(expected.last, last);
      EXPECT_EQ(expected.previousClose, ticks.previousClose);
      EXPECT_EQ(quote.previousClose, ticks.previousClose);
      // A share's book straddles the last trade; an index has none and its
      // trades carry no bid or ask.
      if (index) {
        EXPECT_EQ(quote.bid1, 0);
        EXPECT_EQ(trades.back().bid, 0);
      } else {
        EXPECT_TRUE(quote.bid1 == last || quote.ask1 == last);
        EXPECT_EQ(quote.ask1 - quote.bid1, 100);
      }
    }
  }
}

// The nine indices' intraday bars follow their own levels: an earlier day's
// hour bars close where its day bar does, and the HTTP hour and minute
// texts end at the ticker's level too.
TEST(StandinQuoteRepliesTest, IndexIntradayBarsFollowItsLevels) {
  MarketService service(kDefaultSeed);
  const int64_t now = kClocks[0].now;
  const std::vector<int32_t> days = BarCloses(service.Reply(20000017, StockRequest(kSzIndex, 3), now));
  const std::vector<int32_t> hours = BarCloses(service.Reply(20000021, StockRequest(kSzIndex, 9), now));
  ASSERT_EQ(days.size(), 3u);
  ASSERT_EQ(hours.size(), 9u);  // Thursday's last three, Friday's four, Monday's two by 10:32
  EXPECT_EQ(hours[2], days[0]);
  EXPECT_EQ(hours[6], days[1]);
  EXPECT_EQ(hours[8], days[2]);
  IndexQuote quote;
  ASSERT_TRUE(service.Indices().QuoteAt(kShIndex, now, &quote));
  const nlohmann::json hour =
      nlohmann::json::parse(HourBarsJson(service.Prices(), kShIndex, 10, now, &service.Indices()));
  EXPECT_EQ(std::llround(hour["values"].back()["close"].get<double>() * 10000), quote.last);
  const nlohmann::json minute =
      nlohmann::json::parse(MinuteBarsJson(service.Prices(), kShIndex, 10, now, &service.Indices()));
  CTaggedRecordTable table;
  ASSERT_TRUE(table.LoadBase64(minute["values"].get<std::string>()));
  ASSERT_EQ(table.GetRecordCount(), 10);
  EXPECT_EQ(table.SelectRecord(9).GetInt32(300000004), quote.last / 10);  // x 1000
}

// Before 09:30 nothing has traded: no tick rows, no trades, the quote at the
// previous close without an open; the first minute slot comes at 09:30.
TEST(StandinQuoteRepliesTest, NoRowsBeforeTheOpen) {
  MarketService service(kDefaultSeed);
  struct Case {
    int hour, minute, second;
    size_t slots;
  };
  for (const Case& c : {Case{9, 0, 0, 0}, Case{9, 29, 59, 0}, Case{9, 30, 0, 1}, Case{13, 0, 30, 121},
                        Case{13, 1, 0, 123}, Case{15, 0, 0, 242}}) {
    const int64_t now = BeijingTime(2026, 3, 16, c.hour, c.minute, c.second);
    SCOPED_TRACE(FormatBeijingTime(now));
    // The index's forming day bar stands at its open from 09:30 as well.
    const Ticks index = ReadTicks(service.Reply(DT_TICKS, StockRequest(kShIndex), now));
    EXPECT_EQ(index.prices.size(), c.slots);
    if (c.slots > 0) {
      EXPECT_EQ(LastClose(service.Reply(20000017, StockRequest(kShIndex, 5), now)), index.prices.back());
    }
    const Ticks ticks = ReadTicks(service.Reply(DT_TICKS, StockRequest(kShare), now));
    ASSERT_TRUE(ticks.found);
    EXPECT_EQ(ticks.prices.size(), c.slots);
    bool found = false;
    const std::vector<Trade> trades = ReadTrades(service.Reply(DT_BS20, StockRequest(kShare, 20), now), &found);
    EXPECT_TRUE(found);
    const Quote quote = ReadQuote(service.Reply(DT_QUOTE, StockRequest(kShare), now));
    if (c.slots == 0) {
      EXPECT_TRUE(trades.empty());
      EXPECT_EQ(quote.open, 0);
      EXPECT_EQ(quote.volume, 0);
      EXPECT_EQ(quote.last, quote.previousClose);
      EXPECT_EQ(quote.bid1, 0);
    } else {
      EXPECT_EQ(quote.open, ticks.prices.front());
      EXPECT_EQ(quote.last, ticks.prices.back());
      EXPECT_EQ(trades.back().price, quote.last);
      EXPECT_EQ(LastClose(service.Reply(20000017, StockRequest(kShare, 5), now)), quote.last);
    }
  }
}

// At most the 20 newest trades (as many as asked below that), oldest first,
// with minutes of the trading day.
TEST(StandinQuoteRepliesTest, LatestTradesOldestFirst) {
  MarketService service(kDefaultSeed);
  const int64_t now = kClocks[2].now;
  struct Case {
    int asked;
    size_t served;
  };
  for (const Case& c : {Case{20, 20}, Case{5, 5}, Case{0, 20}, Case{500, 20}}) {
    bool found = false;
    const std::vector<Trade> trades = ReadTrades(service.Reply(DT_BS20, StockRequest(kShare, c.asked), now), &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(trades.size(), c.served) << c.asked;
    for (size_t i = 1; i < trades.size(); ++i) EXPECT_LE(trades[i - 1].minute, trades[i].minute);
    EXPECT_EQ(trades.back().minute, 185);  // 14:05's trades: 121 is 13:01
    for (const Trade& t : trades) {
      EXPECT_GT(t.volume, 0);
      EXPECT_TRUE(t.price == t.ask || t.price == t.bid);
    }
  }
  bool found = true;
  EXPECT_TRUE(
      ReadTrades(service.Reply(DT_BS20, StockRequest(MakeStockId(599999, kMarketShanghai), 20), now), &found).empty());
  EXPECT_FALSE(found);  // a security the market does not list: nothing to store
}

// The same clock gives the same bytes, whatever was asked before and whether
// the reply was kept or built.
TEST(StandinQuoteRepliesTest, SameClockSameBytes) {
  const int64_t now = kClocks[0].now;
  MarketService fresh(kDefaultSeed), used(kDefaultSeed);
  for (StockId stock : {kShare, kSzIndex}) used.Reply(DT_QUOTE, StockRequest(stock), kClocks[3].now);
  for (uint32_t type : {DT_BS20, DT_QUOTE, DT_TICKS}) {
    for (StockId stock : {kShIndex, kShare}) {
      std::string a, b, c;
      used.Reply(type, StockRequest(stock, 20), now).GetAllPackData(a);
      fresh.Reply(type, StockRequest(stock, 20), now).GetAllPackData(b);
      fresh.Reply(type, StockRequest(stock, 20), now).GetAllPackData(c);  // kept
      EXPECT_FALSE(a.empty());
      EXPECT_EQ(a, b) << type;
      EXPECT_EQ(b, c) << type;
    }
  }
  EXPECT_EQ(OptionBookJson(fresh.Prices(), 3, now), OptionBookJson(used.Prices(), 3, now));
}

// JSON D, E and F of every option parse, never hold "error", name the whole
// StockId and agree on the last price; a code outside 1..8 names none.
TEST(StandinQuoteRepliesTest, OptionTextsParseAndAgree) {
  MarketService service(kDefaultSeed);
  PriceHistory& prices = service.Prices();
  for (const Clock& clock : kClocks) {
    for (uint32_t code = 1; code <= 8; ++code) {
      SCOPED_TRACE(std::string(clock.name) + " " + std::to_string(code));
      const std::string texts[] = {OptionTicksJson(prices, code, clock.now), OptionBookJson(prices, code, clock.now),
                                   OptionTradesJson(prices, code, 20, clock.now)};
      for (const std::string& text : texts) {
        EXPECT_EQ(text.find("error"), std::string::npos);
        EXPECT_EQ(text.find('\n'), std::string::npos);
      }
      const nlohmann::json ticks = nlohmann::json::parse(texts[0]);
      const nlohmann::json book = nlohmann::json::parse(texts[1]);
      const nlohmann::json trades = nlohmann::json::parse(texts[2]);
      for (const nlohmann::json* j : {&ticks, &book, &trades}) {
        EXPECT_EQ((*j)["stockId"].get<double>(), double((50u << 24) | code));
        EXPECT_EQ((*j)["name"].get<std::string>().rfind("50ETF", 0), 0u);
      }
      EXPECT_EQ(ticks["count"].get<double>(), double(clock.slots));
      ASSERT_EQ(ticks["values"].size(), clock.slots);
      ASSERT_EQ(book["BuySell5"].size(), 5u);
      ASSERT_EQ(trades["values"].size(), 20u);
      EXPECT_EQ(trades["count"].get<double>(), 20.0);
      const double last = ticks["values"].back()["price"].get<double>();
      EXPECT_EQ(book["close"].get<double>(), last);
      EXPECT_EQ(trades["values"].back()["price"].get<double>(), last);
      EXPECT_LT(ticks["values"].back()["average"].get<double>(), 10.0);  // yuan
      // The ticks so far reach the quote's high and low.
      if (clock.slots >= 4) {
        double high = 0, low = 1e9;
        for (const nlohmann::json& t : ticks["values"]) {
          high = std::max(high, t["price"].get<double>());
          low = std::min(low, t["price"].get<double>());
        }
        EXPECT_EQ(high, book["high"].get<double>());
        EXPECT_EQ(low, book["low"].get<double>());
      }
      EXPECT_GE(book["syDay"].get<double>(), 0.0);
      // The book's volume comes in hundreds of contracts, which the terminal
      // scales back by 100 (truncating): the day's contracts, over which the
      // amount in yuan gives an average price inside the day's range.
      const int64_t contracts = static_cast<int64_t>(book["volume"].get<double>() * 100.0);
      EXPECT_EQ(contracts, static_cast<int64_t>(ticks["values"].back()["volume"].get<double>()));
      if (contracts > 0) {
        const double average = book["amount"].get<double>() / double(contracts) / 10000.0;
        EXPECT_GE(average, book["low"].get<double>() - 1e-9);
        EXPECT_LE(average, book["high"].get<double>() + 1e-9);
      }
      double time = 0;
      for (const nlohmann::json& t : trades["values"]) {
        EXPECT_GE(t["time"].get<double>(), time);
        time = t["time"].get<double>();
        EXPECT_GE(t["xingzhi"].get<double>(), 0.0);
        EXPECT_LE(t["xingzhi"].get<double>(), 7.0);
        EXPECT_EQ(std::abs(t["type"].get<double>()), 1.0);
      }
    }
  }
  const nlohmann::json none = nlohmann::json::parse(OptionBookJson(prices, 9, kClocks[0].now));
  EXPECT_EQ(none["stockId"].get<double>(), 0.0);
  const nlohmann::json early = nlohmann::json::parse(OptionTicksJson(prices, 1, BeijingTime(2026, 3, 16, 9, 0, 0)));
  EXPECT_EQ(early["values"].size(), 0u);
}

// The option texts are kept for their minute of the clock only.
TEST(StandinQuoteRepliesTest, TextsAreKeptForTheirMinute) {
  MinuteTextCache cache;
  int builds = 0;
  auto build = [&builds] { return "text " + std::to_string(++builds); };
  const int64_t minute = kClocks[0].now;  // on a whole minute
  EXPECT_EQ(cache.Get("/a", minute, build), "text 1");
  EXPECT_EQ(cache.Get("/a", minute + 59, build), "text 1");
  EXPECT_EQ(cache.Get("/b", minute + 59, build), "text 2");
  EXPECT_EQ(cache.Get("/a", minute + 60, build), "text 3");
  EXPECT_EQ(cache.Get("/a", minute, build), "text 4");  // an earlier minute is not kept either
}

// Over the wire: the market-data port answers the three types by their
// ids, and the HTTP port routes an option's tick URL apart from the share
// minute bars' URL that shares its first field.
TEST(StandinQuoteRepliesTest, ServedOverTheWire) {
  StandinOptions options;
  options.fixedNowUtc = kClocks[0].now;
  StandinServer server(options);
  ASSERT_TRUE(server.Start()) << server.LastError();
  testing::StandinClient client(server.MarketPort());
  ASSERT_TRUE(client.IsConnected());
  uint64_t id = 2001;
  for (uint32_t type : {DT_QUOTE, DT_BS20, DT_TICKS}) {
    ASSERT_TRUE(client.Send(id, type, StockRequest(kShare, 20)));
    const std::optional<NetMessage> reply = client.ReadMessage();
    ASSERT_TRUE(reply.has_value()) << type;
    EXPECT_EQ(reply->header.requestId, id++);
    EXPECT_EQ(reply->header.type, type);
    EXPECT_GT(reply->payload.GetPackSize(), KivNetPack::kHeaderSize) << type;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(server.HttpPort());
  std::string body;
  DWORD error = 0;
  ASSERT_TRUE(HttpGet(base + "/data&8193&10000003&", body, error)) << error;
  EXPECT_EQ(nlohmann::json::parse(body)["stockId"].get<double>(), double((50u << 24) | 3));
  body.clear();
  ASSERT_TRUE(HttpGet(base + "/data&8195&10000003&20&", body, error)) << error;
  EXPECT_EQ(nlohmann::json::parse(body)["values"].size(), 20u);
  body.clear();
  ASSERT_TRUE(HttpGet(base + "/data&8193&2&" + std::to_string(kShare) + "&0&5&", body, error)) << error;
  EXPECT_TRUE(nlohmann::json::parse(body)["values"].is_string());
  server.Stop();
}

}  // namespace
}  // namespace kiv::standin::quote_reply_test
