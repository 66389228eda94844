/*
 * Builds the change ranking, the trading pools, the return rates and the sector ranking from
 * per-share day bars and quotes (ShareDays) taken at one instant. Every function walks the shares,
 * skips those without a quote, and reads the newest bars' signal words: the low nibble is the
 * short-term state and bits 8..11 are the mid-term one. RiseRanking also takes each row's book,
 * last trade and turnover from ListBookOf over that share's intraday session, so `sessions` must
 * be indexed like `shares`. The rankings sort best first and break ties by ascending security id,
 * so equal values keep a fixed order.
 */
#include "tools/standin/market/Pools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "tools/standin/market/Hash.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/ShareFinance.h"

namespace kiv::standin {

namespace {

// The number of newest bars that the long and short pools search for a buy or sell point.
constexpr size_t kPoolLookback = 20;
// The number of newest bars that the opportunity pool searches for a mid-term buy.
constexpr size_t kOpportunityLookback = 60;
// A fraction, so pre-selection keeps only gaps strictly smaller than 1 %.
constexpr double kPreSelectionBand = 0.01;

// Today's forming bar: the last bar when the session has begun.
// The session its quote shows: today's bar once today has traded, the last
// session's on a day without trading (as the quote), none before the open.
const MarketBar* TodayOf(const ShareDays& s, int64_t nowUtc) {
  const MarketInstant instant = MarketInstantOf(nowUtc);
  if (!s.quoted || s.bars.empty()) return nullptr;
  const MarketBar& last = s.bars.back();
  // On a day without trading, the last bar stands whatever its date, matching the quote.
  if (!instant.tradingDay) return &last;
  // Minute 0 of a trading day means 09:30 or earlier, so nothing has formed yet.
  if (instant.minutes <= 0) return nullptr;
  // The last bar counts as today's only when it is stamped at today's close; a share suspended
  // today has an older last bar and gets null.
  return last.time == CloseStampOf(instant.day) ? &last : nullptr;
}

// Change as a fraction x 10000, rounded: last 105000 against 100000 gives 500. A previous close of
// zero or less gives 0.
int32_t ChangeFrac4(int32_t last, int32_t previousClose) {
  if (previousClose <= 0) return 0;
  return static_cast<int32_t>(std::lround((static_cast<double>(last) - previousClose) * 10000.0 / previousClose));
}

// NaN and infinities become 0. Other values are clamped to ±2147483647 and truncated toward zero.
int32_t Clamp32(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Mean close of the `period` bars just before index `end`, or 0 when there are fewer bars than
// that.
double Average(const std::vector<MarketBar>& bars, size_t end, size_t period) {
  if (end < period) return 0;
  double sum = 0;
  for (size_t i = end - period; i < end; ++i) sum += bars[i].close;
  return sum / static_cast<double>(period);
}

// The index of the newest bar within the last `lookback` whose short-term
// state is `state`; -1 for none.
int NewestWithState(const std::vector<MarketBar>& bars, uint32_t state, size_t lookback, unsigned shift = 0) {
  const size_t from = bars.size() > lookback ? bars.size() - lookback : 0;
  // Walks from the newest bar down. A shift of 8 reads the mid-term nibble.
  for (size_t i = bars.size(); i-- > from;) {
    if (((bars[i].signal >> shift) & 0xF) == state) return static_cast<int>(i);
  }
  return -1;
}

// The side of the newer of the share's last buy point (state 1) and last
// sell point (state 3) within the pools' lookback: 1 long, 3 short, 0 when
// neither lies in it. A later signal takes the share out of the other pool,
// so no share is in both.
uint32_t PoolSideOf(const ShareDays& s) {
  const int buy = NewestWithState(s.bars, 1, kPoolLookback);
  const int sell = NewestWithState(s.bars, 3, kPoolLookback);
  if (buy < 0 && sell < 0) return 0;
  // A missing side is -1, so the other side wins. Both indices cannot be equal, because a bar
  // holds only one state.
  return buy > sell ? 1 : 3;
}

// Fields other than the security, the prices and the change stay 0 for the caller to fill.
PoolEntry EntryOf(const ShareDays& s) {
  PoolEntry e;
  e.security = s.security;
  e.last = s.quote.last;
  e.previousClose = s.quote.previousClose;
  e.changeFrac4 = ChangeFrac4(s.quote.last, s.quote.previousClose);
  return e;
}

void FillRiseQuote(RiseRow& row, const PriceHistory& prices, const Security& security, const MarketQuote& quote,
                   const MarketBar* today, const std::vector<MarketBar>& bars, const IntradaySession& session,
                   uint64_t seed, int64_t nowUtc) {
  const MarketInstant instant = MarketInstantOf(nowUtc);
  row.security = &security;
  row.last = quote.last;
  row.previousClose = quote.previousClose;
  // Percent x 10000, hence 1e6: last 105000 against 100000 gives 50000 (5.0000 %).
  row.changePct4 = quote.previousClose > 0
                       ? Clamp32((static_cast<double>(quote.last) - quote.previousClose) * 1e6 / quote.previousClose)
                       : 0;
  if (today) {
    row.open = today->open;
    // Bar prices are x 10000, and the row keeps high and low x 1000.
    row.high1000 = today->high / 10;
    row.low1000 = today->low / 10;
    row.volume = today->volume;
    row.amount = today->amount;
    // Today's volume against the five days before at the same share of the session.
    const size_t n = bars.size();
    // Takes the five bars before the newest (indices n-6..n-2) as the days before today.
    if (n >= 6) {
      double before = 0;
      for (size_t i = n - 6; i < n - 1; ++i) before += static_cast<double>(bars[i].volume);
      // Scales the five-day mean by the share of the 240 minutes that have passed. A mean of 10000
      // lots at minute 120 expects 5000, and 6000 traded gives 12000. On a day without trading the
      // minute count is 0, so the ratio stays 0.
      const double expected = before / 5.0 * std::min(instant.minutes, 240) / 240.0;
      if (expected > 0) row.volumeRatio = Clamp32(static_cast<double>(today->volume) * 10000.0 / expected);
    }
  }
  // The book, the last trade and the turnover of the share's own quote.
  const ListBook book = ListBookOf(seed, security, session);
  row.bid = book.bid;
  row.ask = book.ask;
  row.lastLots = book.lastLots;
  row.bidRatioPct4 = book.bidRatioPct4;
  row.turnoverPct2 = book.turnoverPct2;
  // The ratios of its newest report at its quote, as every reply shows them.
  PeriodFigures newest;
  // Without a report, pe and pb stay 0.
  if (NewestPeriod(prices, security, nowUtc, &newest)) {
    const Valuation v = ValuationAt(newest, quote.last);
    // A loss-maker has no P/E: 0, which the ranking shows as "--".
    row.pe = v.peValid ? v.peX10000 : 0;
    row.pb = v.pbX10000;
  }
  // The price x 10000 times shares, divided by 1e8, gives units of 10 000 yuan: 10 yuan on 1e8
  // shares gives 100000.
  row.floatValue =
      static_cast<int64_t>(static_cast<double>(quote.last) * static_cast<double>(security.floatShares) / 1e8);
  row.totalValue =
      static_cast<int64_t>(static_cast<double>(quote.last) * static_cast<double>(security.totalShares) / 1e8);
}

// Higher change first, then lower id, so sorting gives the same order on every run.
bool ByChange(const RiseRow& a, const RiseRow& b) {
  if (a.changePct4 != b.changePct4) return a.changePct4 > b.changePct4;
  return a.security->id < b.security->id;
}

// The clock's last hour mark at or before it (10:30, 11:30, 14:00, 15:00
// Beijing), seconds since 1970; the day's first mark before it comes.
int64_t HourMarkOf(int64_t nowUtc) {
  const MarketInstant instant = MarketInstantOf(nowUtc);
  const int64_t close = CloseStampOf(instant.day);  // 15:00 Beijing
  const int64_t marks[] = {close - 4 * 3600 - 1800, close - 3 * 3600 - 1800, close - 3600, close};
  // Before 10:30 no mark is at or before now, so the first mark stays even though it lies ahead.
  int64_t mark = marks[0];
  for (int64_t m : marks) {
    if (m <= nowUtc) mark = m;
  }
  return mark;
}

}  // namespace

// Lots are 100 shares each and the float is in units of 10 000 shares. For 5000 lots on a float of
// 1e8 shares, 5000*100/10000 gives 50 (0.50 %). A float under 10 000 shares gives 0.
int32_t TurnoverPct2Of(int64_t lots, int64_t floatShares) {
  const int64_t tenThousands = floatShares / 10000;
  if (tenThousands < 1) return 0;
  return Clamp32(std::round(static_cast<double>(lots) * 100.0 / static_cast<double>(tenThousands)));
}

ListBook ListBookOf(uint64_t seed, const Security& security, const IntradaySession& session) {
  ListBook book;
  if (!session.opened) return book;
  const SessionQuote quote =
      QuoteOfSession(seed, security.id, session, SessionTrades(seed, security.id, session, false), false);
  book.bid = quote.levels[0].bidPrice;
  book.ask = quote.levels[0].askPrice;
  book.lastLots = quote.lastTradeVolume;
  int64_t bids = 0, asks = 0;
  // Sums the lots on both sides across every level of the quote, not only level 1.
  for (const SessionBookLevel& level : quote.levels) {
    bids += level.bidVolume;
    asks += level.askVolume;
  }
  // With no lots on either side the ratio stays 0. With 300 bid and 100 ask it is 200/400, giving
  // 500000 (50 %).
  if (bids + asks > 0) {
    book.bidRatioPct4 = Clamp32(std::round(static_cast<double>(bids - asks) * 1e6 / static_cast<double>(bids + asks)));
  }
  book.turnoverPct2 = TurnoverPct2Of(quote.volume, security.floatShares);
  return book;
}

bool IsRiseSegment(int segment) {
  switch (segment) {
    case 17:
    case 19:
    case 33:
    case 35:
    case 65:
    case 67:
    case 53: return true;
    default: return false;
  }
}

// The segments overlap: 53 takes every A-share group, and 33 includes the ChiNext and SME shares
// that 65 and 67 hold alone.
bool InRiseSegment(const Security& s, int segment) {
  const SecurityGroup g = s.group;
  switch (segment) {
    case 17: return g == SecurityGroup::kShShare || g == SecurityGroup::kStarShare;
    case 19: return g == SecurityGroup::kShBond;
    case 33:
      return g == SecurityGroup::kSzMainShare || g == SecurityGroup::kSmeShare || g == SecurityGroup::kChiNextShare;
    case 35: return g == SecurityGroup::kSzBond;
    case 65: return g == SecurityGroup::kChiNextShare;
    case 67: return g == SecurityGroup::kSmeShare;
    case 53: return IsAShareGroup(g);
    default: return false;
  }
}

std::vector<RiseRow> RiseRanking(const Universe& universe, PriceHistory& prices, const std::vector<ShareDays>& shares,
                                 const std::vector<IntradaySession>& sessions, int segment, int64_t nowUtc) {
  std::vector<RiseRow> rows;
  // An unknown segment gives an empty ranking.
  if (!IsRiseSegment(segment)) return rows;
  const uint64_t seed = universe.Seed();
  // Bonds are not in `shares`. Six day bars are exactly today plus the five days the volume ratio
  // needs.
  if (segment == 19 || segment == 35) {
    // The bonds are few and no A shares: their own bars, six days deep.
    for (const Security& s : universe.Securities()) {
      if (!InRiseSegment(s, segment)) continue;
      MarketQuote quote;
      if (!prices.QuoteAt(s.id, nowUtc, &quote)) continue;
      ShareDays days;
      days.security = &s;
      days.quote = quote;
      days.quoted = true;
      days.bars = prices.Bars(s.id, BarPeriod::kDay, nowUtc, 6);
      IntradaySession session;
      // A session that cannot be found becomes an unopened default, so its book fields stay 0.
      if (!prices.SessionAt(s.id, nowUtc, &session)) session = IntradaySession();
      RiseRow row;
      FillRiseQuote(row, prices, s, quote, TodayOf(days, nowUtc), days.bars, session, seed, nowUtc);
      rows.push_back(row);
    }
  } else {
    const IntradaySession none;
    // `i` indexes both vectors. A share with no session at that index gets the unopened `none`.
    for (size_t i = 0; i < shares.size(); ++i) {
      const ShareDays& s = shares[i];
      if (!s.quoted || !InRiseSegment(*s.security, segment)) continue;
      RiseRow row;
      FillRiseQuote(row, prices, *s.security, s.quote, TodayOf(s, nowUtc), s.bars,
                    i < sessions.size() ? sessions[i] : none, seed, nowUtc);
      rows.push_back(row);
    }
  }
  std::sort(rows.begin(), rows.end(), ByChange);
  return rows;
}

// The instant is unused: the shares' bars already stop at it.
std::vector<PoolEntry> LongPool(const std::vector<ShareDays>& shares, int64_t) {
  std::vector<PoolEntry> pool;
  for (const ShareDays& s : shares) {
    if (!s.quoted || PoolSideOf(s) != 1) continue;
    const int at = NewestWithState(s.bars, 1, kPoolLookback);
    PoolEntry e = EntryOf(s);
    // PoolSideOf returned 1, so `at` is a found index and not -1.
    e.entryTime = s.bars[static_cast<size_t>(at)].time;
    pool.push_back(e);
  }
  return pool;
}

std::vector<PoolEntry> ShortPool(const std::vector<ShareDays>& shares, int64_t) {
  std::vector<PoolEntry> pool;
  for (const ShareDays& s : shares) {
    if (!s.quoted || PoolSideOf(s) != 3) continue;
    const int at = NewestWithState(s.bars, 3, kPoolLookback);
    PoolEntry e = EntryOf(s);
    const MarketBar& entry = s.bars[static_cast<size_t>(at)];
    e.entryTime = entry.time;
    // A short gains what the price lost since entry.
    if (entry.close > 0)
      e.planOrReturn = Clamp32((entry.close - static_cast<double>(s.quote.last)) * 10000.0 / entry.close);
    pool.push_back(e);
  }
  return pool;
}

std::vector<PoolEntry> PreSelection(const std::vector<ShareDays>& shares, bool longSide, int64_t nowUtc) {
  std::vector<PoolEntry> pool;
  for (const ShareDays& s : shares) {
    // Both averages need 90 bars.
    if (!s.quoted || s.bars.size() < 90) continue;
    const double m18 = Average(s.bars, s.bars.size(), 18);
    const double m90 = Average(s.bars, s.bars.size(), 90);
    if (m90 <= 0) continue;
    const double gap = (m18 - m90) / m90;
    // Keeps a gap strictly inside the band, negative for the long side and positive for the short.
    // m18 99.5 against m90 100 gives -0.005, so the share goes in the long list.
    if (std::fabs(gap) >= kPreSelectionBand || (longSide ? gap >= 0 : gap <= 0)) continue;
    PoolEntry e = EntryOf(s);
    // The planned price is in the bars' units, x 10000, rounded.
    e.planOrReturn = static_cast<int32_t>(std::lround(m90));
    e.entered = PoolSideOf(s) == (longSide ? 1u : 3u) ? 1 : 0;
    e.entryTime = s.bars.back().time;
    pool.push_back(e);
  }
  (void)nowUtc;
  return pool;
}

std::vector<PoolEntry> OpportunityPool(const std::vector<ShareDays>& shares, int64_t) {
  // Size classes by float value: the top third large, the middle mid.
  std::vector<double> values;
  for (const ShareDays& s : shares) {
    if (s.quoted) values.push_back(static_cast<double>(s.quote.last) * static_cast<double>(s.security->floatShares));
  }
  std::sort(values.begin(), values.end());
  // The cuts are the order statistics at one third and two thirds. With 9 values they are
  // values[3] and values[6], so values at or above values[6] get 8, those at or above values[3]
  // get 16, and the rest 0.
  const double lowCut = values.empty() ? 0 : values[values.size() / 3];
  const double highCut = values.empty() ? 0 : values[values.size() * 2 / 3];
  std::vector<PoolEntry> pool;
  for (const ShareDays& s : shares) {
    if (!s.quoted) continue;
    // Mid-term state 1 is set where the 60-bar average crosses above the 120-bar one.
    const int at = NewestWithState(s.bars, 1, kOpportunityLookback, 8);
    if (at < 0) continue;
    PoolEntry e = EntryOf(s);
    e.entryTime = s.bars[static_cast<size_t>(at)].time;
    const double value = static_cast<double>(s.quote.last) * static_cast<double>(s.security->floatShares);
    const int32_t size = value >= highCut ? 8 : value >= lowCut ? 16 : 0;
    static constexpr int32_t kManners[] = {1, 2, 4};
    // The security id modulo 3 picks one of the three manner bits, which the mask ORs with the
    // size bits.
    const int32_t manner = kManners[s.security->id % 3];
    e.style = size | manner;
    pool.push_back(e);
  }
  return pool;
}

int32_t HourAgoPrice(const IntradaySession& session) {
  if (!session.opened || session.path.empty()) return session.previousClose;
  // Clamps the minute into the path, so a minute count beyond it reads the last point.
  const int now = std::clamp(session.minutes, 0, static_cast<int>(session.path.size()) - 1);
  if (now < kHourPoolMinutes) return session.previousClose;
  // At minute 150 this reads path[90]. Within the first 60 minutes the previous close stands
  // instead.
  return session.path[static_cast<size_t>(now - kHourPoolMinutes)];
}

std::vector<PoolEntry> HourPool(const std::vector<ShareDays>& shares, const std::vector<IntradaySession>& sessions,
                                int side, int64_t nowUtc) {
  std::vector<PoolEntry> pool;
  // Side 1 is long and side 2 is short. Any other side gives an empty pool.
  if (side != 1 && side != 2) return pool;
  const int64_t mark = HourMarkOf(nowUtc);
  // Stops at the shorter of the two vectors.
  for (size_t i = 0; i < shares.size() && i < sessions.size(); ++i) {
    const ShareDays& s = shares[i];
    if (!s.quoted || s.bars.empty()) continue;
    const uint32_t state = s.bars.back().signal & 0xF;
    const int32_t hourAgo = HourAgoPrice(sessions[i]);
    const int32_t change = ChangeFrac4(s.quote.last, hourAgo);
    // Long takes states 1 and 4 with a rise over the hour. Short takes states 2 and 3 with a fall.
    // A zero change fits neither side.
    const bool fits = side == 1 ? (state == 1 || state == 4) && change > 0 : (state == 2 || state == 3) && change < 0;
    if (!fits) continue;
    PoolEntry e = EntryOf(s);
    e.entryTime = mark;
    e.hourAgo = hourAgo;
    pool.push_back(e);
  }
  return pool;
}

std::vector<ReturnRate> ReturnRates(const std::vector<ShareDays>& shares, int period) {
  std::vector<ReturnRate> rates;
  for (const ShareDays& s : shares) {
    if (!s.quoted || s.bars.empty()) continue;
    ReturnRate rate;
    rate.security = s.security;
    for (int p = 0; p < 3; ++p) {
      const size_t n = s.bars.size();
      const size_t from = n > static_cast<size_t>(kReturnPeriodBars[p]) ? n - kReturnPeriodBars[p] : 0;
      double wealth = 1.0;
      int32_t entry = 0;
      for (size_t i = from; i < n; ++i) {
        const uint32_t state = s.bars[i].signal & 0xF;
        // A buy point opens a trade at its close only when none is open. A sell point closes it,
        // multiplying the wealth by exit over entry.
        if (state == 1 && entry == 0) entry = s.bars[i].close;
        if (state == 3 && entry > 0) {
          wealth *= static_cast<double>(s.bars[i].close) / entry;
          entry = 0;
        }
      }
      // A trade still open is marked at the last price.
      if (entry > 0) wealth *= static_cast<double>(s.quote.last) / entry;
      rate.frac4[p] = Clamp32((wealth - 1.0) * 10000.0);
    }
    rates.push_back(rate);
  }
  // A period outside 0..2 ranks by the nearest one.
  const int p = std::clamp(period, 0, 2);
  std::sort(rates.begin(), rates.end(), [p](const ReturnRate& a, const ReturnRate& b) {
    if (a.frac4[p] != b.frac4[p]) return a.frac4[p] > b.frac4[p];
    return a.security->id < b.security->id;
  });
  return rates;
}

std::vector<SectorRow> SectorRanking(const Universe& universe, const std::vector<ShareDays>& shares, int kind,
                                     int64_t nowUtc, IndexLevels* levels, PriceHistory* prices) {
  const SecurityGroup group = kind == 0   ? SecurityGroup::kIndustrySector
                              : kind == 1 ? SecurityGroup::kRegionSector
                                          : SecurityGroup::kConceptSector;
  std::vector<SectorRow> rows;
  // The kind is checked only after `group` is chosen. Any kind other than 0 or 1 maps to concepts
  // there, but an invalid kind returns before the group is used.
  if (kind < 0 || kind > 2) return rows;
  std::unordered_map<StockId, const ShareDays*> byId;
  // The session the amounts are of: today's, or on a day without trading the
  // last one (a member suspended that day adds nothing, as in the sector's
  // own quote).
  int64_t session = 0;
  for (const ShareDays& s : shares) {
    // Unquoted shares are mapped too and skipped when their members are read.
    byId[s.security->id] = &s;
    // The newest last-bar stamp among quoted shares, so members whose last bar is older add no
    // amount.
    if (s.quoted && !s.bars.empty()) session = std::max(session, s.bars.back().time);
  }
  for (const Security* sector : universe.OfGroup(group)) {
    SectorRow row;
    row.sector = sector;
    double weight = 0, weighted = 0, floatYuan = 0;
    std::array<int, 16> states{};
    for (const Security* member : universe.SectorMembers(sector->id)) {
      auto found = byId.find(member->id);
      if (found == byId.end() || !found->second->quoted) continue;
      const ShareDays& s = *found->second;
      // Weights by float value at the previous close. Members with a previous close of zero or
      // less are left out of the change but still add float value and a state.
      const double w = static_cast<double>(s.quote.previousClose) * static_cast<double>(member->floatShares);
      if (s.quote.previousClose > 0) {
        weight += w;
        weighted += w * (static_cast<double>(s.quote.last) - s.quote.previousClose) / s.quote.previousClose;
      }
      // Yuan, because last is x 10000. Dividing by 1e7 below gives units of 10 million yuan.
      floatYuan += static_cast<double>(s.quote.last) / 10000.0 * static_cast<double>(member->floatShares);
      if (!s.bars.empty()) ++states[s.bars.back().signal & 0xF];
      if (const MarketBar* today = TodayOf(s, nowUtc); today != nullptr && today->time == session) {
        row.amount += today->amount;
        // Flows are in yuan and the division truncates each member's net toward zero, giving units
        // of 10 000 yuan.
        row.netInflow += (today->flowIn - today->flowOut) / 10000;
      }
    }
    row.changeFrac4 = weight > 0 ? Clamp32(weighted / weight * 10000.0) : 0;
    MarketQuote own;
    if (levels != nullptr && levels->QuoteAt(sector->id, nowUtc, &own) && own.previousClose > 0) {
      // The sector's own quote replaces the members' weighted change when it has a positive
      // previous close.
      row.changeFrac4 = Clamp32(std::round((double(own.last) / own.previousClose - 1.0) * 10000.0));
    }
    row.floatValue = static_cast<int64_t>(floatYuan / 1e7);
    int best = 0;
    // Picks the most common state. Ties keep the lower state, since only a strictly larger count
    // replaces it, and a sector with no bars gets 0.
    for (int st = 1; st < 16; ++st) {
      if (states[static_cast<size_t>(st)] > states[static_cast<size_t>(best)]) best = st;
    }
    row.signal = best;
    // The sector's own state: its day bars at its levels, as its chart, its
    // commentary and its advice read them (the signal words read closes
    // alone).
    if (levels != nullptr && prices != nullptr && levels->Computes(sector->id)) {
      const StockId id = sector->id;
      // Asks for one day bar shaped at the sector's levels. Bars computes the signal words over
      // the whole series before cutting it to that bar, so its state carries the full history.
      const std::vector<MarketBar> own = prices->Bars(
          id, BarPeriod::kDay, nowUtc, 1,
          [levels, id](int64_t day, int minutes, MarketBar& bar) { levels->ShapeDayBar(id, day, minutes, bar); });
      if (!own.empty()) row.signal = static_cast<int32_t>(own.back().signal & 0xF);
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end(), [](const SectorRow& a, const SectorRow& b) {
    if (a.changeFrac4 != b.changeFrac4) return a.changeFrac4 > b.changeFrac4;
    return a.sector->id < b.sector->id;
  });
  return rows;
}

}  // namespace kiv::standin
