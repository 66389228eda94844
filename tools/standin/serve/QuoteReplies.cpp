/*
 * Builds three intraday replies for one security: ticks, quote with book, and latest trades. Each
 * begins with ResolveSession, which finds the security from the request's stock id and takes its
 * session at the clock; for an index that IndexLevels computes, the session is reshaped from its
 * levels. A failed lookup makes any of the three return an empty pack. Ticks walk the session's
 * path slot by slot, accumulating lots, amount and level-weighted lots. The quote and trade
 * replies both derive the same trade list from the universe seed and the session, so their last
 * trade agrees.
 */
#include "tools/standin/serve/QuoteReplies.h"

#include <algorithm>
#include <cmath>

#include "net/FieldIds.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

constexpr int32_t kGroupTicksReply = 100010047, kGroupTicks = 100010048;
constexpr int32_t kGroupQuoteReply = 100010037, kGroupLevels = 100010038;
constexpr int32_t kGroupTradesReply = 100010060, kGroupTrades = 100010059;
constexpr int32_t kFieldTradeMinute = 200000019;
constexpr int32_t kQuoteFieldOpen = 300000006, kQuoteFieldHigh = 300000007, kQuoteFieldLow = 300000008;
constexpr int32_t kFieldBid = 300000003, kFieldAsk = 300000009;
constexpr int32_t kFieldBidVolume = 300000107, kFieldAskVolume = 300000108;
constexpr int32_t kFieldTradeVolume = 300000128, kFieldOuter = 300000129, kFieldInner = 300000130;
constexpr int32_t kFieldFloatShares = 300000106, kFieldAverage = 300000140;
constexpr int32_t kQuoteFieldVolume = 500000010, kQuoteFieldAmount = 500000011;

// A security's session at the clock and what it is.
struct SessionOfRequest {
  const Security* security = nullptr;
  bool index = false;  // an index or a sector: no book, a trade a minute
  IntradaySession session;
};

bool ResolveSession(const Universe& universe, PriceHistory& history, IndexLevels& indices, const KivNetPack& request,
                    int64_t nowUtc, SessionOfRequest* out) {
  KivNetPack query(request);
  const Security* security = universe.Find(static_cast<StockId>(query.GetInt32(FIELD_STOCK_ID, 0)));
  // The stock id is read from row 0 of the request. An unknown security or a missing session both
  // end the reply early.
  if (security == nullptr || !history.SessionAt(security->id, nowUtc, &out->session)) return false;
  // ShapeSession runs after SessionAt and replaces the session's data with the computed index's
  // own levels.
  if (indices.Computes(security->id)) indices.ShapeSession(security->id, nowUtc, out->session);
  out->security = security;
  // The index flag follows the security's group, not indices.Computes. A sector that IndexLevels
  // does not compute is still treated as an index here.
  out->index = IsIndexGroup(security->group) || IsSectorGroup(security->group);
  return true;
}

// A share's float shares; an index's or a sector's its members' listed by
// the session's day, summed (what its turnover is of).
int64_t FloatSharesOf(IndexLevels& indices, const Security& security, int64_t day) {
  // A security that IndexLevels does not compute reports its own float shares.
  if (!indices.Computes(security.id)) return security.floatShares;
  int64_t sum = 0;
  for (const Security* member : indices.Members(security.id)) {
    const int32_t listed = member->listDate;
    // listDate is read as yyyymmdd; for example, 20240315 splits into 2024, 3 and 15. A member
    // listed after the session's day is left out, and a listDate of 0 or less is always counted.
    if (listed > 0 && DaysFromCivil(listed / 10000, listed / 100 % 100, listed % 100) > day) continue;
    sum += member->floatShares;
  }
  return sum;
}

// Clamps to the int32 range instead of truncating the high bits.
int32_t Narrow(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

KivNetPack BuildTicksReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                           const KivNetPack& request, int64_t nowUtc) {
  SessionOfRequest found;
  if (!ResolveSession(universe, history, indices, request, nowUtc, &found)) return KivNetPack();
  const IntradaySession& session = found.session;
  KivNetPack rows;
  int64_t lots = 0, amount = 0;
  // An index's or a sector's average is its level weighted by the lots of
  // each minute: its amount over its lots is what its members' shares cost
  // on average, a price on another scale than its level.
  double weightedLevels = 0;
  const int slots = SlotCountOf(session);
  // counted is the last path index already added into the running sums, starting at -1. Each slot
  // adds the points after counted up to its own point. For example, if slots map to points 0 and
  // 3, slot 0 adds point 0 and slot 1 adds points 1, 2 and 3.
  for (int slot = 0, counted = -1; slot < slots; ++slot) {
    const int point = PathPointOfSlot(slot);
    for (; counted < point; ++counted) {
      const size_t at = static_cast<size_t>(counted + 1);
      lots += session.volumes[at];
      amount += session.amounts[at];
      weightedLevels += double(session.path[at]) * double(session.volumes[at]);
    }
    // The price of a slot is the path value at its point, while lots and amount are cumulative up
    // to it.
    const int32_t price = session.path[static_cast<size_t>(point)];
    rows.SetInt32(price, FIELD_LAST_PRICE, slot);
    rows.SetInt64(lots, kQuoteFieldVolume, slot);
    // With no lots yet there is nothing to average, so the slot's own price is used.
    int32_t average = price;
    if (lots > 0)
      average =
          found.index ? static_cast<int32_t>(std::lround(weightedLevels / double(lots))) : Narrow(amount * 100 / lots);
    rows.SetInt32(average, kFieldAverage, slot);
  }
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(found.security->id), FIELD_STOCK_ID, 0);
  SetFixedText(group, found.security->name, kStockNameFieldSize, FIELD_STOCK_NAME, 0);
  group.SetInt32(session.previousClose, FIELD_PREV_CLOSE, 0);
  group.SetPack(rows, kGroupTicks, 0);  // no rows before the open: the chart is emptied
  return GroupReply(group, kGroupTicksReply);
}

KivNetPack BuildQuoteReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                           const KivNetPack& request, int64_t nowUtc) {
  SessionOfRequest found;
  if (!ResolveSession(universe, history, indices, request, nowUtc, &found)) return KivNetPack();
  const uint64_t seed = universe.Seed();
  // Both the trades and the quote are taken from the same trade list, so the last trade minute and
  // lots match the trades reply.
  const std::vector<SessionTrade> trades = SessionTrades(seed, found.security->id, found.session, found.index);
  const SessionQuote quote = QuoteOfSession(seed, found.security->id, found.session, trades, found.index);
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(found.security->id), FIELD_STOCK_ID, 0);
  SetFixedText(group, found.security->name, kStockNameFieldSize, FIELD_STOCK_NAME, 0);
  // The minute of the last trade is written as a 16-bit field.
  group.SetInt16(static_cast<int16_t>(quote.lastTradeMinute), kFieldTradeMinute, 0);
  group.SetInt32(quote.lastTradeVolume, kFieldTradeVolume, 0);
  group.SetInt32(Narrow(quote.outer), kFieldOuter, 0);
  group.SetInt32(Narrow(quote.inner), kFieldInner, 0);
  group.SetInt32(quote.open, kQuoteFieldOpen, 0);
  group.SetInt32(quote.high, kQuoteFieldHigh, 0);
  group.SetInt32(quote.low, kQuoteFieldLow, 0);
  group.SetInt32(quote.last, FIELD_LAST_PRICE, 0);
  group.SetInt32(quote.previousClose, FIELD_PREV_CLOSE, 0);
  group.SetInt64(quote.volume, kQuoteFieldVolume, 0);
  // The amount is divided by 10000 with integer division, so any remainder is dropped.
  group.SetInt64(quote.amount / 10000, kQuoteFieldAmount, 0);
  // Float shares are scaled down by 10000 first, then clamped to int32.
  group.SetInt32(Narrow(FloatSharesOf(indices, *found.security, found.session.day) / 10000), kFieldFloatShares, 0);
  KivNetPack levels;
  // One row per book level that the quote holds, with level 1 in row 0.
  for (size_t i = 0; i < quote.levels.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i);
    levels.SetInt32(quote.levels[i].bidPrice, kFieldBid, row);
    levels.SetInt32(quote.levels[i].bidVolume, kFieldBidVolume, row);
    levels.SetInt32(quote.levels[i].askPrice, kFieldAsk, row);
    levels.SetInt32(quote.levels[i].askVolume, kFieldAskVolume, row);
  }
  group.SetPack(levels, kGroupLevels, 0);
  return GroupReply(group, kGroupQuoteReply);
}

KivNetPack BuildTradesReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                            const KivNetPack& request, int64_t nowUtc) {
  SessionOfRequest found;
  if (!ResolveSession(universe, history, indices, request, nowUtc, &found)) return KivNetPack();
  KivNetPack query(request);
  // The count arrives as uint16 and is reinterpreted as int16. A value above 32767, such as 65535,
  // becomes negative (here -1) and so falls back to kMaxServedTrades.
  const int32_t asked = static_cast<int16_t>(query.GetUInt16(FIELD_ROW_COUNT, 0));
  // A count of zero or less asks for the maximum, and a larger count is capped at
  // kMaxServedTrades.
  const size_t wanted = static_cast<size_t>(asked > 0 ? std::min(asked, kMaxServedTrades) : kMaxServedTrades);
  const std::vector<SessionTrade> trades =
      SessionTrades(universe.Seed(), found.security->id, found.session, found.index);
  // Only the newest trades are kept, oldest first. For example, 50 trades with 20 wanted start at
  // 30, and rows 0–19 carry trades 30–49.
  const size_t from = trades.size() > wanted ? trades.size() - wanted : 0;
  KivNetPack rows;
  for (size_t i = from; i < trades.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i - from);
    rows.SetInt16(static_cast<int16_t>(trades[i].minute), kFieldTradeMinute, row);
    rows.SetInt32(trades[i].price, FIELD_LAST_PRICE, row);
    rows.SetInt32(trades[i].volume, kFieldTradeVolume, row);
    rows.SetInt32(trades[i].bid, kFieldBid, row);
    rows.SetInt32(trades[i].ask, kFieldAsk, row);
  }
  KivNetPack group;
  SetFixedText(group, found.security->name, kStockNameFieldSize, FIELD_STOCK_NAME, 0);
  group.SetInt32(static_cast<int32_t>(found.security->id), FIELD_STOCK_ID, 0);
  group.SetPack(rows, kGroupTrades, 0);  // no rows before the open
  return GroupReply(group, kGroupTradesReply);
}

}  // namespace kiv::standin
