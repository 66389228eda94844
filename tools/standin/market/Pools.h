// Pools: the rankings and pools over every A share at one instant of the
// market clock, cut from AllShares' days and quotes (never from each
// share's whole history), so that every last price agrees with the bars and
// the quotes at that instant.
//
//   RiseRanking     a segment's securities by change, with their quote
//                   figures (segments 17, 33, 65, 67, 53 from AllShares; the
//                   bond segments 19 and 35 from their own day bars) and
//                   their quotes' book, last trade and turnover (ListBookOf)
//   LongPool        shares whose last buy point (signal nibble 0 = 1) lies
//                   in the last 20 bars, after their last sell point;
//                   entered at that bar's stamp
//   ShortPool       the same for the last sell point (nibble 0 = 3) after
//                   the last buy point, with the short's return since
//                   entry: a share is in at most one of the two
//   PreSelection    shares whose 18-bar average lies within 1 % of the
//                   90-bar one, below it for the long side, above for the
//                   short; the planned price is the 90-bar average, and
//                   "entered" says whether the share is in that side's pool
//   OpportunityPool a mid-term buy (nibble 2 = 1) in the last 60 bars,
//                   with the style masks (size by float value, manner by
//                   the share)
//   HourPool        the hourly pools: the shares whose short-term state is
//                   long (side 1) or short (side 2) and whose change over
//                   the last hour (kHourPoolMinutes trading minutes of the
//                   session, from the previous close in the first hour)
//                   agrees with it, entered at the clock's last hour mark
//   ReturnRates     compounded returns of the long trades from buy point to
//                   sell point over 250, 125 and 62 bars
//   SectorRanking   market 4's sectors of a kind with their members'
//                   aggregates (float-weighted change, amount, net inflow,
//                   float value) and the state of the sector's own bars
//
// Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

class IndexLevels;

// One security of the change ranking. Prices x 10000 except high and low
// (x 1000).
struct RiseRow {
  const Security* security = nullptr;
  int32_t last = 0, previousClose = 0, open = 0, high1000 = 0, low1000 = 0, bid = 0, ask = 0;
  int32_t changePct4 = 0;  // percent x 10000
  int64_t volume = 0;      // lots
  int64_t amount = 0;      // yuan
  int32_t lastLots = 0;
  int32_t turnoverPct2 = 0;  // percent x 100
  int32_t pb = 0, pe = 0;    // x 10000; pe 0 for a loss-maker (no P/E)
  int32_t volumeRatio = 0;   // x 10000
  int32_t bidRatioPct4 = 0;  // percent x 10000
  int64_t floatValue = 0;    // units of 10 000 yuan
  int64_t totalValue = 0;
};

struct PoolEntry {
  const Security* security = nullptr;
  int32_t last = 0;           // x 10000
  int32_t changeFrac4 = 0;    // fraction x 10000
  int32_t previousClose = 0;  // x 10000
  int64_t entryTime = 0;      // seconds since 1970
  int32_t planOrReturn = 0;   // pre-selection: planned price x 10000; short pool: return, percent x 100
  int32_t entered = 0;        // pre-selection: 1 in that side's pool
  int32_t style = 0;          // opportunity pool: size and manner masks
  int32_t hourAgo = 0;        // hourly pools: the price the last hour began at, x 10000
};

struct ReturnRate {
  const Security* security = nullptr;
  int32_t frac4[3] = {0, 0, 0};  // year, half year, quarter
};

struct SectorRow {
  const Security* sector = nullptr;
  int32_t signal = 0;  // short-term state (signal nibble 0)
  int32_t changeFrac4 = 0;
  int64_t amount = 0;      // yuan
  int64_t netInflow = 0;   // units of 10 000 yuan
  int64_t floatValue = 0;  // units of 10 million yuan
};

// What a list row shows of a share's book, last trade and turnover: the
// figures of its own quote reply (QuoteOfSession over SessionTrades), so
// that a list and the stock view agree. All 0 before the session opens.
struct ListBook {
  int32_t bid = 0, ask = 0;  // level 1, x 10000 (0 where the level is empty)
  int32_t bidRatioPct4 = 0;  // the five levels' (bid lots - ask lots) / (bid + ask), percent x 10000
  int32_t lastLots = 0;      // the last trade's lots
  int32_t turnoverPct2 = 0;  // TurnoverPct2Of the quote's lots
};
ListBook ListBookOf(uint64_t seed, const Security& security, const IntradaySession& session);
// Lots over the float as the stock view shows it: the float in units of
// 10 000 shares (as the quote serves it), percent x 100, rounded.
int32_t TurnoverPct2Of(int64_t lots, int64_t floatShares);

// The segments the change ranking knows.
bool IsRiseSegment(int segment);
bool InRiseSegment(const Security& security, int segment);

// `sessions` in the order of `shares` (AllShares::SessionsAt, At): the books
// of the share segments' rows.
std::vector<RiseRow> RiseRanking(const Universe& universe, PriceHistory& prices, const std::vector<ShareDays>& shares,
                                 const std::vector<IntradaySession>& sessions, int segment, int64_t nowUtc);
std::vector<PoolEntry> LongPool(const std::vector<ShareDays>& shares, int64_t nowUtc);
std::vector<PoolEntry> ShortPool(const std::vector<ShareDays>& shares, int64_t nowUtc);
std::vector<PoolEntry> PreSelection(const std::vector<ShareDays>& shares, bool longSide, int64_t nowUtc);
std::vector<PoolEntry> OpportunityPool(const std::vector<ShareDays>& shares, int64_t nowUtc);
constexpr int kHourPoolMinutes = 60;
// The price of a session kHourPoolMinutes before its last minute (its
// previous close within the first hour).
int32_t HourAgoPrice(const IntradaySession& session);
// `sessions` in the order of `shares` (AllShares::SessionsAt, At).
std::vector<PoolEntry> HourPool(const std::vector<ShareDays>& shares, const std::vector<IntradaySession>& sessions,
                                int side, int64_t nowUtc);
// Ordered by the period's return (0 year, 1 half year, 2 quarter), best first.
std::vector<ReturnRate> ReturnRates(const std::vector<ShareDays>& shares, int period);
// kind 0 industries, 1 regions, 2 concepts; ordered by change, best first.
// With `levels`, each sector's change is its own quote's (IndexLevels, the
// level its quote, chart and panes show), else its members' float-weighted
// change; with `prices` too, its state is its own day bars' (at those
// levels, what its commentary and advice read), else its members' most
// common state.
std::vector<SectorRow> SectorRanking(const Universe& universe, const std::vector<ShareDays>& shares, int kind,
                                     int64_t nowUtc, IndexLevels* levels = nullptr, PriceHistory* prices = nullptr);

// The bars of ReturnRates' periods.
constexpr int kReturnPeriodBars[3] = {250, 125, 62};

}  // namespace kiv::standin
