/*
 * Builds the JSON texts of the market-50 options' day from their session and serves them over
 * HTTP. OptionDayOf gathers one option's day: its session, the intraday cut of it, the trades made
 * from that cut, each trade's change of open interest and the opening interest. Each of the three
 * text builders starts from that day. RegisterOptionRoutes reads the code and count from the raw
 * path and serves every text through one MinuteTextCache keyed by that path, so a polled path is
 * usually built once per market minute.
 */
#include "tools/standin/serve/OptionReplies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tools/standin/market/Hash.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/MinuteTextCache.h"

namespace kiv::standin {

namespace {

constexpr uint32_t kOptionMarket = 50;
constexpr int kOptionTradesServed = 20;
constexpr int32_t kOptionTick = 1;  // 0.0001 yuan
constexpr int64_t kContractMultiplier = 10000;

// The market goes in the top eight bits and the code below: code 3 gives (50 << 24) | 3 =
// 838860803.
uint32_t OptionStockId(uint32_t code) { return (kOptionMarket << 24) | code; }

// Takes a price in 0.0001 yuan and prints four decimals: 12345 prints "1.2345".
std::string Yuan(int64_t x10000) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.4f", x10000 / 10000.0);
  return text;
}

// An option's day as the intraday model cuts it: its path, and its day's
// contracts spread evenly over the minutes (the opening match a fifth of
// the first minute's), priced along the path.
IntradaySession OptionIntraday(const OptionSession& option) {
  // Before the open only the header fields are set and the path, volumes and amounts stay empty,
  // so callers must not index them then.
  IntradaySession session;
  session.day = option.day;
  session.opened = option.opened;
  session.minutes = option.minutes;
  session.previousClose = option.previousSettle;
  session.tick = kOptionTick;
  session.dayVolume = option.bar.volume;
  if (!option.opened) return session;
  session.path = option.path;
  const int points = PriceHistory::kPathPoints;
  session.volumes.assign(points, 0);
  session.amounts.assign(points, 0);
  // Each minute gets the difference of two floored cumulative shares, so the shares add up exactly
  // to the day volume: with volume 5 over two minutes, minute 1 gets 2 - 0 = 2 and minute 2 gets 5
  // - 2 = 3.
  for (int m = 1; m < points; ++m) {
    session.volumes[m] = option.bar.volume * m / (points - 1) - option.bar.volume * (m - 1) / (points - 1);
  }
  // The opening match is taken out of minute 1 rather than added, so the day total is kept: 12 in
  // minute 1 becomes 2 at point 0 and 10 at point 1.
  session.volumes[0] = session.volumes[1] / 5;
  session.volumes[1] -= session.volumes[0];
  // Because amount is volume times the path price, amount over volume later gives an average in
  // the path's own 0.0001 yuan units.
  for (int m = 0; m < points; ++m) {
    session.amounts[m] = session.volumes[m] * session.path[m];  // contracts x 10000 x yuan
  }
  return session;
}

// Open interest: a hashed holding at the day's start, changed by each
// trade's own change (zengc: within half its contracts either way).
int64_t OpeningInterest(uint64_t seed, uint32_t code, int64_t day) {
  // A floor of 5000 plus 45000 times a hashed unit value, fixed per seed, code and day.
  return 5000 + static_cast<int64_t>(UnitInterval(Hash(seed, HashKind::kOption, code, day, 0, 5)) * 45000);
}

// Trades without contracts change nothing. Otherwise the change is a hashed integer between
// -volume and volume, keyed by trade index, so it stays the same across rebuilds of the same day.
int32_t InterestChangeOf(uint64_t seed, uint32_t code, int64_t day, size_t tradeIndex, int32_t volume) {
  if (volume <= 0) return 0;
  return static_cast<int32_t>(
      UniformInt(Hash(seed, HashKind::kOption, code, day, 1000 + tradeIndex, 6), -volume, volume));
}

// The nature of a trade from its side and its change of open interest:
// 双开 0, 双平 1, 多换 2, 多开 3, 多平 4, 空换 5, 空开 6, 空平 7.
int NatureOf(bool buy, int32_t change, int32_t volume) {
  // The whole-volume cases are tested first. A buy of 4 with change 4 gives 0 and with change -4
  // gives 1; with change 2 it gives 3, and with change -2 it gives 7.
  if (volume > 0 && change == volume) return 0;
  if (volume > 0 && change == -volume) return 1;
  if (change == 0) return buy ? 2 : 5;
  if (change > 0) return buy ? 3 : 6;
  return buy ? 7 : 4;
}

struct OptionDay {
  bool found = false;
  OptionSession option;
  IntradaySession session;
  std::vector<SessionTrade> trades;
  std::vector<int32_t> interestChanges;  // per trade
  int64_t openingInterest = 0;
};

// When the option has no session, found stays false and the trades, changes and interest stay
// empty or zero. interestChanges stays parallel to trades, one entry per index.
OptionDay OptionDayOf(PriceHistory& history, uint32_t code, int64_t nowUtc) {
  OptionDay day;
  if (!history.OptionSessionAt(code, nowUtc, &day.option)) return day;
  day.found = true;
  day.session = OptionIntraday(day.option);
  const uint64_t seed = history.Seed();
  day.trades = SessionTrades(seed, OptionStockId(code), day.session, false);
  day.openingInterest = OpeningInterest(seed, code, day.option.day);
  for (size_t i = 0; i < day.trades.size(); ++i) {
    day.interestChanges.push_back(InterestChangeOf(seed, code, day.option.day, i, day.trades[i].volume));
  }
  return day;
}

// The book's day volume goes out in hundreds of contracts, as the terminal
// scales it back by 100 (its average price is the amount over that volume).
// The terminal truncates the product, and 19.81 x 100 comes out as
// 1980.999...: half a contract more in a third decimal keeps the count.
std::string Hundreds(int64_t contracts) {
  // 1981 contracts print as "19.815" and 5 contracts print as "0.055".
  char text[40];
  std::snprintf(text, sizeof text, "%lld.%02lld5", static_cast<long long>(contracts / 100),
                static_cast<long long>(contracts % 100));
  return text;
}

// An option that was not found gets stockId 0 and an empty name.
std::string Head(uint32_t code, bool found) {
  return "\"stockId\":" + std::to_string(found ? OptionStockId(code) : 0) + ",\"name\":\"" +
         (found ? PriceHistory::OptionNameUtf8(code) : std::string()) + "\"";
}

// Seconds since 09:00 of a trade.
int SecondsOf(const SessionTrade& trade) {
  // The opening match (minute 0) is at 09:30. Minutes 1 to 120 run on from 09:30 and later ones
  // from 13:00: minute 121, second 5 gives 14405.
  if (trade.minute == 0) return 1800;
  const int start = trade.minute <= 120 ? 1800 + (trade.minute - 1) * 60 : 4 * 3600 + (trade.minute - 121) * 60;
  return start + trade.second;
}

}  // namespace

std::string OptionTicksJson(PriceHistory& history, uint32_t code, int64_t nowUtc) {
  const OptionDay day = OptionDayOf(history, code, nowUtc);
  const IntradaySession& s = day.session;
  std::string values;
  // With no session there are no slots, and "values" stays empty.
  const int slots = day.found ? SlotCountOf(s) : 0;
  int64_t lots = 0, amount = 0, interest = day.openingInterest;
  size_t trade = 0;
  // counted is the last path point already added, so the volume is cumulative up to each slot's
  // point. Interest takes in the trades whose minute is at or before that point, which needs the
  // trades in minute order.
  for (int slot = 0, counted = -1; slot < slots; ++slot) {
    const int point = PathPointOfSlot(slot);
    for (; counted < point; ++counted) {
      lots += s.volumes[static_cast<size_t>(counted + 1)];
      amount += s.amounts[static_cast<size_t>(counted + 1)];
    }
    for (; trade < day.trades.size() && day.trades[trade].minute <= point; ++trade) {
      interest += day.interestChanges[trade];
    }
    const int32_t price = s.path[static_cast<size_t>(point)];
    // The average stays in 0.0001 yuan units. Until any contract has traded it falls back on the
    // price.
    const int64_t average = lots > 0 ? amount / lots : price;
    values += std::string(slot ? ",{" : "{") + "\"price\":" + Yuan(price) + ",\"average\":" + Yuan(average) +
              ",\"volume\":" + std::to_string(lots) +
              ",\"position\":" + std::to_string(std::max<int64_t>(0, interest)) + "}";
  }
  return "{\"count\":" + std::to_string(slots) + "," + Head(code, day.found) +
         ",\"preJS\":" + Yuan(day.option.previousSettle) + ",\"values\":[" + values + "]}";
}

std::string OptionBookJson(PriceHistory& history, uint32_t code, int64_t nowUtc) {
  const OptionDay day = OptionDayOf(history, code, nowUtc);
  // The quote is taken even when no session was found, from the empty session.
  const SessionQuote quote = QuoteOfSession(history.Seed(), OptionStockId(code), day.session, day.trades, false);
  int64_t interest = day.openingInterest;
  // The position after all of the day's trades so far, held at zero or above; "cangc" is its
  // change from the opening interest.
  for (int32_t change : day.interestChanges) interest += change;
  interest = std::max<int64_t>(0, interest);
  const bool opened = day.found && day.option.opened;
  std::string levels;
  for (size_t i = 0; i < quote.levels.size(); ++i) {
    const SessionBookLevel& level = quote.levels[i];
    levels += std::string(i ? ",{" : "{") + "\"buyPrice\":" + Yuan(level.bidPrice) +
              ",\"buyVolume\":" + std::to_string(level.bidVolume) + ",\"sellPrice\":" + Yuan(level.askPrice) +
              ",\"sellVolume\":" + std::to_string(level.askVolume) + "}";
  }
  const int32_t settle = day.option.previousSettle;
  return "{" + Head(code, day.found) + ",\"syDay\":" + std::to_string(day.option.daysToExpiry) +
         ",\"jieSuan\":" + Yuan(settle) + ",\"open\":" + Yuan(opened ? day.option.bar.open : 0) +
         ",\"high\":" + Yuan(opened ? day.option.bar.high : 0) + ",\"low\":" + Yuan(opened ? day.option.bar.low : 0) +
         ",\"close\":" + Yuan(quote.last) + ",\"preJS\":" + Yuan(settle) + ",\"volume\":" + Hundreds(quote.volume) +
         ",\"amount\":" + std::to_string(quote.amount) + ",\"position\":" + std::to_string(interest) +
         ",\"cangc\":" + std::to_string(interest - day.openingInterest) + ",\"BuySell5\":[" + levels + "]}";
}

std::string OptionTradesJson(PriceHistory& history, uint32_t code, int count, int64_t nowUtc) {
  const OptionDay day = OptionDayOf(history, code, nowUtc);
  // A count of zero or less asks for 20 trades, and larger counts are capped at 20. from skips the
  // older trades so that the newest ones go out, oldest first.
  const size_t wanted = static_cast<size_t>(count > 0 ? std::min(count, kOptionTradesServed) : kOptionTradesServed);
  const size_t from = day.trades.size() > wanted ? day.trades.size() - wanted : 0;
  std::string values;
  for (size_t i = from; i < day.trades.size(); ++i) {
    const SessionTrade& t = day.trades[i];
    const int32_t change = day.interestChanges[i];
    values += std::string(i > from ? ",{" : "{") + "\"time\":" + std::to_string(SecondsOf(t)) +
              ",\"price\":" + Yuan(t.price) + ",\"volume\":" + std::to_string(t.volume) +
              ",\"type\":" + (t.buy ? "1" : "-1") + ",\"zengc\":" + std::to_string(change) +
              ",\"xingzhi\":" + std::to_string(NatureOf(t.buy, change, t.volume)) + "}";
  }
  return "{" + Head(code, day.found) + ",\"count\":" + std::to_string(day.trades.size() - from) +
         ",\"preJS\":" + Yuan(day.option.previousSettle) + ",\"values\":[" + values + "]}";
}

namespace {

// The number after `prefix` in a raw path, and the one after it.
void OptionPathNumbers(const std::string& path, size_t prefixLength, int64_t* first, int64_t* second) {
  // A prefix longer than the path leaves an empty string, which reads as 0. The second number is
  // read only when '&' follows the first: "/data&8195&10000003&5&" gives 10000003 and 5.
  const char* at = path.c_str() + std::min(prefixLength, path.size());
  char* end = nullptr;
  *first = std::strtoll(at, &end, 10);
  *second = (end && *end == '&') ? std::strtoll(end + 1, nullptr, 10) : 0;
}

uint32_t OptionCodeOf(int64_t number) {
  // 10000003 gives code 3. A number below 10000000 gives 0, which no option matches.
  return static_cast<uint32_t>(std::clamp<int64_t>(number - 10000000, 0, 1 << 24));
}

}  // namespace

void RegisterOptionRoutes(HttpServer& server, PriceHistory& history, std::function<int64_t()> now) {
  PriceHistory* h = &history;
  // All three routes share one cache. The raw path it is keyed by includes the route prefix, so
  // their texts never collide.
  auto cache = std::make_shared<MinuteTextCache>();
  auto route = [&server, cache, now](const std::string& prefix,
                                     std::function<std::string(uint32_t code, int64_t second, int64_t nowUtc)> text) {
    server.Route(prefix, [prefix, cache, now, text](const HttpRequest& request) {
      int64_t first = 0, second = 0;
      OptionPathNumbers(request.rawPath, prefix.size(), &first, &second);
      // The clock is read once, so the cache minute and the built text use the same instant.
      const int64_t nowUtc = now();
      return JsonResponse(
          cache->Get(request.rawPath, nowUtc, [&] { return text(OptionCodeOf(first), second, nowUtc); }));
    });
  };
  route("/data&8193&", [h](uint32_t code, int64_t, int64_t nowUtc) { return OptionTicksJson(*h, code, nowUtc); });
  route("/data&8194&", [h](uint32_t code, int64_t, int64_t nowUtc) { return OptionBookJson(*h, code, nowUtc); });
  route("/data&8195&", [h](uint32_t code, int64_t count, int64_t nowUtc) {
    // The count is clamped before it is narrowed to int, so a huge number in the path cannot
    // overflow the cast.
    return OptionTradesJson(*h, code, static_cast<int>(std::clamp<int64_t>(count, 0, kOptionTradesServed)), nowUtc);
  });
}

}  // namespace kiv::standin
