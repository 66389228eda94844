#include "tools/standin/market/Intraday.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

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

// A share's minute of `lots` in `count` trades of hashed, uneven sizes (each
// at least a lot, adding up to the minute's), no size three times running
// with the trades before them: a size that would make a third is moved a lot
// to or from its neighbour in the minute. A minute whose single trade would
// make a third is split in two.
std::vector<int64_t> TradeSizes(uint64_t seed, StockId stock, int64_t day, int minute, int64_t lots, int count,
                                const std::vector<SessionTrade>& before) {
  std::vector<int64_t> sizes;
  if (lots <= 0) return {lots};
  std::vector<double> weights(static_cast<size_t>(count));
  double total = 0;
  for (int j = 0; j < count; ++j) {
    weights[size_t(j)] = 0.5 + UnitInterval(Hash(seed, HashKind::kTrades, stock, day, minute, 16 + j));
    total += weights[size_t(j)];
  }
  int64_t given = 0;
  for (int j = 0; j + 1 < count; ++j) {
    const int64_t size = std::max<int64_t>(1, static_cast<int64_t>(double(lots) * weights[size_t(j)] / total));
    sizes.push_back(size);
    given += size;
  }
  sizes.push_back(lots - given);
  if (sizes.back() < 1) return {lots};  // cannot happen with three lots a trade: one trade then
  // The sizes before j: this minute's, then the trades before it.
  auto sizeBefore = [&](size_t j, size_t back) -> int64_t {
    if (back <= j) return sizes[j - back];
    const size_t fromEnd = back - j;
    return fromEnd <= before.size() ? before[before.size() - fromEnd].volume : -1;
  };
  for (size_t j = 0; j < sizes.size(); ++j) {
    if (sizes[j] != sizeBefore(j, 1) || sizes[j] != sizeBefore(j, 2)) continue;
    if (j + 1 < sizes.size()) {
      // Lend the next trade a lot, or borrow one from it.
      if (sizes[j] > 1) {
        --sizes[j];
        ++sizes[j + 1];
      } else {
        ++sizes[j];
        --sizes[j + 1];
        if (sizes[j + 1] < 1) {  // it had the one lot: the two become one
          sizes[j] += sizes[j + 1];
          sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(j + 1));
        }
      }
    } else if (j > 0 && sizes[j - 1] > 1) {
      // The last of the minute takes a lot from the one before it, which
      // then differs from the one before that.
      --sizes[j - 1];
      ++sizes[j];
    } else if (j == 0 && sizes[0] >= 2) {
      sizes = {sizes[0] - sizes[0] / 3 - (sizes[0] == 2 ? 1 : 0), sizes[0] / 3 + (sizes[0] == 2 ? 1 : 0)};
    }
  }
  return sizes;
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
    // A share's trades are at least three lots each on average.
    count = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(count, index ? lots : lots / 3)));
    const std::vector<int64_t> sizes =
        index ? std::vector<int64_t>{lots} : TradeSizes(seed, stock, session.day, m, lots, count, out);
    count = static_cast<int>(sizes.size());
    for (int j = 1; j <= count; ++j) {
      SessionTrade trade;
      trade.minute = m;
      trade.second = j * 60 / (count + 1);
      trade.volume = ClampLots(sizes[static_cast<size_t>(j - 1)]);
      if (j == count) {
        trade.price = to;
      } else {
        // On the way from one minute's close to the next, a tick either side
        // but never beyond the two.
        const int64_t step = UniformInt(Hash(seed, HashKind::kTrades, stock, session.day, m, j), -1, 1);
        const double along = from + double(to - from) * j / count;
        int32_t price = static_cast<int32_t>(std::llround(along / tick) * tick + step * tick);
        trade.price = std::clamp(price, std::min(from, to), std::max(from, to));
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
