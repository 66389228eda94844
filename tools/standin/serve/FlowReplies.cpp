#include "tools/standin/serve/FlowReplies.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

// The market-risk indices, in the order of their cells.
constexpr uint32_t kRiskIndexCodes[8] = {1, 399001, 300, 399005, 399006, 16, 905, 399106};
constexpr uint32_t kRiskIndexMarkets[8] = {1, 2, 1, 2, 2, 1, 1, 2};
constexpr int kPeriodDays[4] = {1, 5, 10, 20};

// A ratio as percent x 100 (or x 10000), rounded, within int32.
int32_t Percent(double ratio, double scale) {
  const double v = std::round(ratio * 100.0 * scale);
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9));
}

// The market's newest sessions at the clock: the stamps of the newest
// `count` day bars any share has, newest first.
std::vector<int64_t> SessionStamps(const std::vector<ShareDays>& all, size_t count) {
  std::vector<int64_t> stamps;
  for (const ShareDays& s : all) {
    const size_t n = std::min(s.bars.size(), count);
    for (size_t i = s.bars.size() - n; i < s.bars.size(); ++i) stamps.push_back(s.bars[i].time);
  }
  std::sort(stamps.begin(), stamps.end(), std::greater<int64_t>());
  stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
  if (stamps.size() > count) stamps.resize(count);
  return stamps;
}

// The first of a share's bars within the market's newest `days` sessions
// (bars.size() when it traded in none of them, as a share suspended today
// in the one-day window).
size_t WindowStart(const std::vector<MarketBar>& bars, const std::vector<int64_t>& sessions, int days) {
  if (sessions.empty() || days < 1) return bars.size();
  const int64_t oldest = sessions[std::min(sessions.size(), static_cast<size_t>(days)) - 1];
  size_t from = bars.size();
  while (from > 0 && bars[from - 1].time >= oldest) --from;
  return from;
}

// The net-inflow share of the amount over the share's bars within the
// market's newest `days` sessions.
double FlowShare(const std::vector<MarketBar>& bars, const std::vector<int64_t>& sessions, int days) {
  double net = 0, amount = 0;
  for (size_t i = WindowStart(bars, sessions, days); i < bars.size(); ++i) {
    net += static_cast<double>(bars[i].flowIn) - static_cast<double>(bars[i].flowOut);
    amount += static_cast<double>(bars[i].amount);
  }
  return amount > 0 ? net / amount : 0.0;
}

// The change of the close over the market's newest `days` sessions
// (against the close before them, or its first when it has none before);
// 0 when the share traded in none.
double Change(const std::vector<MarketBar>& bars, const std::vector<int64_t>& sessions, int days) {
  const size_t from = WindowStart(bars, sessions, days);
  if (from >= bars.size()) return 0.0;
  const int32_t base = bars[from > 0 ? from - 1 : 0].close;
  return base > 0 ? static_cast<double>(bars.back().close) / base - 1.0 : 0.0;
}

// The shares quoted at the clock, with bars.
std::vector<const ShareDays*> Traded(const std::vector<ShareDays>& all) {
  std::vector<const ShareDays*> out;
  for (const ShareDays& s : all) {
    if (s.quoted && !s.bars.empty()) out.push_back(&s);
  }
  return out;
}

// The risk cell's signal from a day bar's short-term state: a crossing is
// the pre-signal, a state the signal itself.
int32_t RiskSignalOf(uint32_t signal) {
  switch (signal & 0xF) {
    case 1: return 3;  // a buy crossing: pre-long
    case 4: return 1;  // long
    case 3: return 4;  // a sell crossing: pre-short
    case 2: return 2;  // short
    default: return 0;
  }
}

}  // namespace

KivNetPack BuildMarketRiskReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                AllShares& shares, int64_t nowUtc) {
  const auto all = shares.At(nowUtc);
  // Today's bar of every share: its newest, when it is of the newest day
  // any share has.
  int64_t newest = 0;
  for (const ShareDays& s : *all) {
    if (!s.bars.empty()) newest = std::max(newest, s.bars.back().time);
  }
  std::unordered_map<const Security*, const MarketBar*> today;
  for (const ShareDays& s : *all) {
    if (!s.bars.empty() && s.bars.back().time == newest) today[s.security] = &s.bars.back();
  }
  KivNetPack group;
  int32_t row = 0;
  for (size_t i = 0; i < 8; ++i) {
    const StockId id = MakeStockId(kRiskIndexCodes[i], kRiskIndexMarkets[i]);
    const Security* index = universe.Find(id);
    if (!index) continue;
    IndexQuote quote;
    if (!indices.QuoteAt(id, nowUtc, &quote)) quote = IndexQuote();
    int64_t volume = 0, amount = 0, in = 0, out = 0;
    for (const Security* member : indices.Members(id)) {
      auto found = today.find(member);
      if (found == today.end()) continue;
      volume += found->second->volume * 100;  // lots to shares
      amount += found->second->amount;
      in += found->second->flowIn;
      out += found->second->flowOut;
    }
    // The index's own day as its quote and its analysis pane show it (its
    // session at the clock), so that one index shows one turnover
    // everywhere; without a session, its members' day.
    IntradaySession session;
    if (history.SessionAt(id, nowUtc, &session)) {
      indices.ShapeSession(id, nowUtc, session);
      const SessionQuote own =
          QuoteOfSession(universe.Seed(), id, session, SessionTrades(universe.Seed(), id, session, true), true);
      const double share = amount > 0 ? double(own.amount) / double(amount) : 0.0;
      in = static_cast<int64_t>(std::llround(double(in) * share));
      out = static_cast<int64_t>(std::llround(double(out) * share));
      volume = own.volume * 100;  // lots to shares
      amount = own.amount;
      // Its big orders as its day bar counts them, what 主力分析 and its
      // chart show: the forming bar's flows are its minutes' so far, as its
      // amount is the quote's.
      const std::vector<MarketBar> day = ServedBars(history, &indices, id, BarPeriod::kDay, nowUtc, 1);
      if (session.opened && !day.empty() && (day.back().time + kBeijingOffsetSeconds) / 86400 == session.day) {
        in = day.back().flowIn;
        out = day.back().flowOut;
      }
    }
    const std::vector<MarketBar> own = history.Bars(id, BarPeriod::kDay, nowUtc, 1);
    group.SetInt32(static_cast<int32_t>(id), FIELD_STOCK_ID, row);
    SetFixedText(group, index->name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
    group.SetInt32(quote.last, FIELD_LAST_PRICE, row);
    group.SetInt32(
        quote.previousClose > 0 ? Percent(static_cast<double>(quote.last) / quote.previousClose - 1.0, 10000) : 0,
        FIELD_CHANGE_PCT4, row);
    group.SetInt64(volume, FIELD_RISK_VOLUME, row);
    group.SetInt64(amount, FIELD_RISK_AMOUNT, row);
    group.SetInt64(in, FIELD_RISK_INFLOW, row);
    group.SetInt64(out, FIELD_RISK_OUTFLOW, row);
    group.SetInt32(own.empty() ? 0 : RiskSignalOf(own.back().signal), FIELD_RISK_SIGNAL, row);
    ++row;
  }
  KivNetPack payload;
  payload.SetPack(group, GROUP_MARKET_RISK, 0);
  return payload;
}

KivNetPack BuildZhuliRankingReply(AllShares& shares, const KivNetPack& request, int64_t nowUtc) {
  KivNetPack asked(request);
  const int16_t direction = static_cast<int16_t>(asked.GetUInt16(FIELD_FIRST_ROW, 0));
  const int period = asked.GetUInt16(FIELD_SELECTOR, 0);
  KivNetPack payload;
  if (period < 0 || period > 3) {
    payload.SetPack(KivNetPack(), GROUP_ZHULI, 0);
    return payload;
  }
  const int days = kPeriodDays[period];
  const auto all = shares.At(nowUtc);
  struct Ranked {
    const ShareDays* share;
    double flow;
  };
  // The window is the market's sessions: a share that traded in none of
  // them (suspended today, in the one-day list) has no flow to rank.
  const std::vector<int64_t> sessions = SessionStamps(*all, static_cast<size_t>(kPeriodDays[3]));
  std::vector<Ranked> ranked;
  for (const ShareDays* s : Traded(*all)) {
    if (WindowStart(s->bars, sessions, days) < s->bars.size())
      ranked.push_back({s, FlowShare(s->bars, sessions, days)});
  }
  // Highest first for the inflow list, lowest first for the outflow list;
  // ties by universe order, so the order is the same at every call.
  std::stable_sort(ranked.begin(), ranked.end(), [direction](const Ranked& a, const Ranked& b) {
    return direction < 0 ? a.flow < b.flow : a.flow > b.flow;
  });
  ranked.resize(std::min<size_t>(ranked.size(), kFlowListRows));
  KivNetPack group;
  for (size_t r = 0; r < ranked.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    const ShareDays& s = *ranked[r].share;
    group.SetInt32(static_cast<int32_t>(s.security->id), FIELD_STOCK_ID, row);
    SetFixedText(group, s.security->name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
    group.SetInt32(s.quote.last, FIELD_LAST_PRICE, row);
    group.SetInt32(Percent(Change(s.bars, sessions, days), 100), FIELD_CHANGE_PCT4, row);
    group.SetInt32(Percent(ranked[r].flow, 100), FIELD_ZHULI_SHARE, row);
  }
  payload.SetPack(group, GROUP_ZHULI, 0);
  return payload;
}

KivNetPack BuildZhuliPoolReply(AllShares& shares, uint32_t type, int64_t nowUtc) {
  const bool accumulating = type == DT_ZHULI_POOL_IN;
  const auto all = shares.At(nowUtc);
  struct Member {
    const ShareDays* share;
    double flows[4];
  };
  const std::vector<int64_t> sessions = SessionStamps(*all, static_cast<size_t>(kPeriodDays[3]));
  std::vector<Member> pool;
  for (const ShareDays* s : Traded(*all)) {
    Member m{s,
             {FlowShare(s->bars, sessions, 1), FlowShare(s->bars, sessions, 5), FlowShare(s->bars, sessions, 10),
              FlowShare(s->bars, sessions, 20)}};
    // The rule at the reply's scale (percent x 100), so that no row shows a
    // share at the pool's bound (5.00, 0.00) that the rule puts beyond it.
    const int32_t five = Percent(m.flows[1], 100), twenty = Percent(m.flows[3], 100);
    const bool in = accumulating ? five > 500 && twenty > 0 : five < -500 && twenty < 0;
    if (in) pool.push_back(m);
  }
  std::stable_sort(pool.begin(), pool.end(), [accumulating](const Member& a, const Member& b) {
    return accumulating ? a.flows[1] > b.flows[1] : a.flows[1] < b.flows[1];
  });
  pool.resize(std::min<size_t>(pool.size(), kFlowListRows));
  KivNetPack group;
  for (size_t r = 0; r < pool.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    const ShareDays& s = *pool[r].share;
    group.SetInt32(static_cast<int32_t>(s.security->id), FIELD_STOCK_ID, row);
    SetFixedText(group, s.security->name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
    const double today =
        s.quote.previousClose > 0 ? static_cast<double>(s.quote.last) / s.quote.previousClose - 1.0 : 0.0;
    group.SetInt32(Percent(today, 10000), FIELD_CHANGE_PCT4, row);
    group.SetInt32(Percent(Change(s.bars, sessions, 20), 100), FIELD_ZHULI_CHANGE_20D, row);
    group.SetInt32(Percent(pool[r].flows[0], 100), FIELD_ZHULI_SHARE, row);
    group.SetInt32(Percent(pool[r].flows[1], 100), FIELD_ZHULI_SHARE_5D, row);
    group.SetInt32(Percent(pool[r].flows[2], 100), FIELD_ZHULI_SHARE_10D, row);
    group.SetInt32(Percent(pool[r].flows[3], 100), FIELD_ZHULI_SHARE_20D, row);
  }
  KivNetPack payload;
  payload.SetPack(group, GROUP_ZHULI_POOL, 0);
  return payload;
}

}  // namespace kiv::standin
