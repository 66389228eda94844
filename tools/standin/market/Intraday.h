// What a session's minute path makes of the day's trading: the individual
// trades and, at the clock, the quote with its five order-book levels. Both
// are pure functions of the seed and the session (PriceHistory::SessionAt,
// IndexLevels::ShapeSession), so the trades, the book, the ticks and the
// bars all agree on the last price: the last trade is at path[minutes].
//
// Trades: the opening match at 09:30 (minute 0, at the open, with the
// opening lots), then one to five trades in each minute m = 1.. walking from
// path[m - 1] to path[m] on the security's tick, their lots summing to the
// minute's: hashed, uneven sizes of at least three lots on average, never
// one size three times running. A trade above the one before is a buy at the ask (bid one tick
// below), one below is a sell at the bid (ask one tick above), one at the
// same price keeps the side of the one before. An index trades once a
// minute, at its level, without bid or ask.
//
// Book: at the last trade's side (a buy leaves the ask at the last price, a
// sell the bid), five levels a tick apart outwards, with hashed lots; levels
// beyond the daily band are empty (price and lots 0). An index, and a
// session not yet opened, have an empty book.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "net/StockId.h"
#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {

struct SessionTrade {
  int minute = 0;      // 0 the opening match, m the trading minute it closes in (1..240)
  int second = 0;      // 0..59 within the minute, ascending within it
  int32_t price = 0;   // x 10000
  int32_t volume = 0;  // lots
  int32_t bid = 0;     // best bid and ask at the trade, x 10000 (0 for an index)
  int32_t ask = 0;
  bool buy = false;  // at the ask (outer volume) or the bid (inner)
};

struct SessionBookLevel {
  int32_t bidPrice = 0;
  int32_t bidVolume = 0;
  int32_t askPrice = 0;
  int32_t askVolume = 0;
};

struct SessionQuote {
  int32_t open = 0;  // 0 until the session opens
  int32_t high = 0;
  int32_t low = 0;
  int32_t last = 0;  // the previous close until the session opens
  int32_t previousClose = 0;
  int64_t volume = 0;       // lots
  int64_t amount = 0;       // yuan
  int64_t outer = 0;        // lots bought at the ask
  int64_t inner = 0;        // lots sold at the bid
  int lastTradeMinute = 0;  // of the last trade (0 before any)
  int32_t lastTradeVolume = 0;
  std::array<SessionBookLevel, 5> levels{};  // level 1 first
};

// Every trade of the session up to its clock, oldest first (none when not
// opened). `index`: trade once a minute, without bid or ask.
std::vector<SessionTrade> SessionTrades(uint64_t seed, StockId stock, const IntradaySession& session, bool index);

// The quote and book at the session's clock, from its trades.
SessionQuote QuoteOfSession(uint64_t seed, StockId stock, const IntradaySession& session,
                            const std::vector<SessionTrade>& trades, bool index);

// The tick slot of a path point: slots 0..120 are 09:30..11:30 (path points
// 0..120), slot 121 13:00 repeats 11:30's point, slots 122..241 are
// 13:01..15:00 (points 121..240). The slots a session shows: 0 before the
// open, else through the slot of path[minutes] (once the afternoon has
// begun, 13:00's slot included).
int SlotCountOf(const IntradaySession& session);
int PathPointOfSlot(int slot);

}  // namespace kiv::standin
