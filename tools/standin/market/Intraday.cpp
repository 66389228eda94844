#include "tools/standin/market/Intraday.h"

#include <algorithm>
#include <limits>

#include "tools/standin/market/Hash.h"

namespace kiv::standin {

namespace {

int32_t ClampLots(int64_t lots) {
  return static_cast<int32_t>(std::clamp<int64_t>(lots, 0, std::numeric_limits<int32_t>::max()));
}

void Quoted(SessionTrade& trade, int32_t tick) {
  if (trade.buy) {
    trade.ask = trade.price;
    trade.bid = std::max<int32_t>(0, trade.price - tick);
  } else {
    trade.bid = trade.price;
    trade.ask = trade.price + tick;
  }
}

}  // namespace

std::vector<SessionTrade> SessionTrades(uint64_t seed, StockId stock, const IntradaySession& session, bool index) {
  std::vector<SessionTrade> out;
  if (!session.opened || session.path.size() != static_cast<size_t>(PriceHistory::kPathPoints) ||
      session.volumes.size() != session.path.size()) {
    return out;
  }
  const int tick = std::max<int32_t>(1, session.tick);
  const int last = std::clamp(session.minutes, 0, PriceHistory::kPathPoints - 1);
  SessionTrade open;
  open.price = session.path[0];
  open.volume = ClampLots(session.volumes[0]);
  open.buy = open.price >= session.previousClose;
  if (!index) Quoted(open, tick);
  out.push_back(open);
  for (int m = 1; m <= last; ++m) {
    const int32_t from = session.path[m - 1], to = session.path[m];
    const int64_t lots = session.volumes[m];
    int count = index ? 1 : static_cast<int>(UniformInt(Hash(seed, HashKind::kTrades, stock, session.day, m), 1, 5));
    count = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(count, lots)));
    int64_t given = 0;
    for (int j = 1; j <= count; ++j) {
      SessionTrade trade;
      trade.minute = m;
      trade.second = j * 60 / (count + 1);
      if (j == count) {
        trade.price = to;
        trade.volume = ClampLots(lots - given);
      } else {
        // On the way from one minute's close to the next, a tick either side
        // but never beyond the two.
        const int64_t step = UniformInt(Hash(seed, HashKind::kTrades, stock, session.day, m, j), -1, 1);
        const double along = from + double(to - from) * j / count;
        int32_t price = static_cast<int32_t>(std::llround(along / tick) * tick + step * tick);
        trade.price = std::clamp(price, std::min(from, to), std::max(from, to));
        trade.volume = ClampLots(lots / count);
        given += trade.volume;
      }
      const SessionTrade& before = out.back();
      trade.buy = trade.price > before.price || (trade.price == before.price && before.buy);
      if (!index) Quoted(trade, tick);
      out.push_back(trade);
    }
  }
  return out;
}

SessionQuote QuoteOfSession(uint64_t seed, StockId stock, const IntradaySession& session,
                            const std::vector<SessionTrade>& trades, bool index) {
  SessionQuote quote;
  quote.previousClose = session.previousClose;
  quote.last = session.previousClose;
  if (!session.opened || trades.empty()) return quote;
  const int last = std::clamp(session.minutes, 0, PriceHistory::kPathPoints - 1);
  quote.open = quote.high = quote.low = session.path[0];
  for (int m = 0; m <= last; ++m) {
    quote.high = std::max(quote.high, session.path[m]);
    quote.low = std::min(quote.low, session.path[m]);
    quote.volume += session.volumes[m];
    quote.amount += session.amounts[m];
  }
  quote.last = session.path[last];
  for (const SessionTrade& trade : trades) {
    (trade.buy ? quote.outer : quote.inner) += trade.volume;
  }
  const SessionTrade& newest = trades.back();
  quote.lastTradeMinute = newest.minute;
  quote.lastTradeVolume = newest.volume;
  if (index) {
    quote.outer = quote.inner = 0;
    return quote;
  }
  const int32_t tick = std::max<int32_t>(1, session.tick);
  // Lots a level holds: up to about three minutes' trading of the day.
  const int64_t scale = std::max<int64_t>(1, session.dayVolume / PriceHistory::kPathPoints);
  for (int i = 0; i < 5; ++i) {
    SessionBookLevel& level = quote.levels[static_cast<size_t>(i)];
    const int32_t bid = newest.bid - i * tick;
    const int32_t ask = newest.ask + i * tick;
    if (bid > 0 && (session.limitDown <= 0 || bid >= session.limitDown)) {
      level.bidPrice = bid;
      level.bidVolume =
          ClampLots(1 + UniformInt(Hash(seed, HashKind::kBook, stock, session.day, last, 2 * i), 0, 3 * scale));
    }
    if (session.limitUp <= 0 || ask <= session.limitUp) {
      level.askPrice = ask;
      level.askVolume =
          ClampLots(1 + UniformInt(Hash(seed, HashKind::kBook, stock, session.day, last, 2 * i + 1), 0, 3 * scale));
    }
  }
  return quote;
}

int SlotCountOf(const IntradaySession& session) {
  if (!session.opened) return 0;
  const int m = std::clamp(session.minutes, 0, PriceHistory::kPathPoints - 1);
  return m <= 120 ? m + 1 : m + 2;
}

int PathPointOfSlot(int slot) { return slot <= 120 ? slot : (slot == 121 ? 120 : slot - 1); }

}  // namespace kiv::standin
