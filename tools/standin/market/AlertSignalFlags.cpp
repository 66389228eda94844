/*
 * Derives one security's watch-list signal bits from its day bars, its quarter reports and a
 * hashed insider draw. AlertSignalFlagsOf takes the short-term state from the low nibble of the
 * newest bar's signal word and then ORs in the results of four independent rules, each of which
 * returns 0 when its data is too short. IntradayAlertFlagsOf maps recent intraday alerts to their
 * bits separately. Nothing is kept between calls.
 */
#include "tools/standin/market/AlertSignalFlags.h"

#include <algorithm>

#include "tools/standin/market/Hash.h"

namespace kiv::standin {

namespace {

// Bars in the moving average that the crossing levels are built on; with fewer bars than this,
// CrossingFlags returns 0.
constexpr size_t kAverageBars = 18;
constexpr size_t kFlowBars = 5;
// A close counts as near a crossing level when it is within this 1 % of it, on the side it would
// cross from.
constexpr double kNearCrossing = 0.01;
constexpr double kFlowShare = 0.03;
// Score thresholds in the reports' x 10000 units: 800000 is 80 points, 200000 is 20, and the step
// 50000 is 5.
constexpr int32_t kScoreHigh = 800000, kScoreLow = 200000;  // x 10000
constexpr int32_t kScoreStep = 50000;
// Indices into QuarterReport::scores of the valuation and profitability scores.
constexpr size_t kValuation = 3, kProfitability = 0;
// Out of 1000: the chance that a trading day saw an insider buy, or a sell.
constexpr uint64_t kInsiderPerMille = 8;

// Mean close of the count bars that end just before end, scaled from x 10000 to a price; callers
// must pass end >= count, which CrossingFlags ensures by its size check.
double AverageClose(const std::vector<MarketBar>& bars, size_t end, size_t count) {
  double sum = 0;
  for (size_t i = end - count; i < end; ++i) sum += bars[i].close;
  return sum / static_cast<double>(count) / 10000.0;
}

uint32_t CrossingFlags(const std::vector<MarketBar>& bars) {
  const size_t n = bars.size();
  if (n < kAverageBars) return 0;
  const double close = bars.back().close / 10000.0;
  const double average = AverageClose(bars, n, kAverageBars);
  if (close <= 0 || average <= 0) return 0;
  double up = 1, down = 1;
  // SignalBandOf sets the band factors for this close; the level that turns the state long is the
  // average times up, and the level that turns it short is the average times down.
  SignalBandOf(close, &up, &down);
  const uint32_t state = bars.back().signal & 0xF;
  // Example: an average of 10.00 and an up factor of 1.05 give a level of 10.50, so a short-state
  // close from 10.395 to 10.50 sets the near-long bit.
  if (state == 2 && close <= average * up && close >= average * up * (1 - kNearCrossing)) return kAlertNearLongCrossing;
  if (state == 4 && close >= average * down && close <= average * down * (1 + kNearCrossing)) {
    return kAlertNearShortCrossing;
  }
  return 0;
}

uint32_t FlowFlags(const std::vector<MarketBar>& bars) {
  // Uses the last five bars, or all of them when there are fewer; an empty vector leaves amount at
  // 0 and returns 0.
  const size_t from = bars.size() > kFlowBars ? bars.size() - kFlowBars : 0;
  int64_t net = 0, amount = 0;
  for (size_t i = from; i < bars.size(); ++i) {
    net += bars[i].flowIn - bars[i].flowOut;
    amount += bars[i].amount;
  }
  if (amount <= 0) return 0;
  // Example: a net of 400 over an amount of 10000 is 0.04, above 0.03, so the flow-in bit is set.
  const double share = static_cast<double>(net) / static_cast<double>(amount);
  if (share > kFlowShare) return kAlertFlowIn;
  if (share < -kFlowShare) return kAlertFlowOut;
  return 0;
}

uint32_t FinanceFlags(const std::vector<QuarterReport>& reports) {
  if (reports.empty()) return 0;
  uint32_t flags = 0;
  const QuarterReport& newest = reports.back();
  if (newest.scores[kValuation] >= kScoreHigh) flags |= kAlertValueHigh;
  if (newest.scores[kValuation] <= kScoreLow) flags |= kAlertValueLow;
  // The profitability trend needs the report before the newest; a change of exactly 5 points
  // (50000) counts.
  if (reports.size() >= 2) {
    const int32_t change = newest.scores[kProfitability] - reports[reports.size() - 2].scores[kProfitability];
    if (change >= kScoreStep) flags |= kAlertFinanceUp;
    if (change <= -kScoreStep) flags |= kAlertFinanceDown;
  }
  return flags;
}

uint32_t InsiderFlags(const std::vector<MarketBar>& bars, uint64_t seed, StockId stock) {
  const size_t from = bars.size() > kFlowBars ? bars.size() - kFlowBars : 0;
  uint32_t flags = 0;
  for (size_t i = from; i < bars.size(); ++i) {
    // Keys the draw by whole UTC days since the epoch, so each day draws once for a given seed and
    // stock, and repeated calls agree.
    const uint64_t day = static_cast<uint64_t>(bars[i].time / 86400);
    const uint64_t h = Hash(seed, HashKind::kInsider, stock, day);
    // Draws 0 to 999: below 8 is a buy and 8 to 15 a sell. Bits from several days OR together, so
    // both bits can be set.
    const uint64_t draw = h % 1000;
    if (draw < kInsiderPerMille) flags |= kAlertInsiderBuy;
    else if (draw < 2 * kInsiderPerMille) flags |= kAlertInsiderSell;
  }
  return flags;
}

}  // namespace

uint32_t IntradayAlertFlagsOf(const std::vector<IntradayAlert>& alerts, int minute) {
  uint32_t flags = 0;
  for (const IntradayAlert& a : alerts) {
    // Keeps alerts at or before minute and fewer than kRecentAlertMinutes earlier: with 10, an
    // alert at 100 counts for minutes 100 through 109.
    if (a.minute > minute || minute - a.minute >= kRecentAlertMinutes) continue;
    switch (a.kind) {
      case kAlertRocket:
      case kAlertRebound:
      case kAlertInstitutionBuy:
      case kAlertBigBuy: flags |= kAlertPotential; break;
      case kAlertHeavyBuying: flags |= kAlertPotential | kAlertFlowIn; break;
      case kAlertHeavySelling: flags |= kAlertFlowOut; break;
      case kAlertDive:
      case kAlertDrop:
      case kAlertLimitDown: flags |= kAlertOversold; break;
      default: break;
    }
  }
  return flags;
}

uint32_t ShortSignalStateOf(const std::vector<MarketBar>& dayBars) {
  return dayBars.empty() ? 0 : dayBars.back().signal & 0xF;
}

uint32_t AlertSignalFlagsOf(const std::vector<MarketBar>& dayBars, const std::vector<QuarterReport>& reports,
                            uint64_t seed, StockId stock) {
  // Without bars the result is 0 even when reports exist, so the finance bits need at least one
  // bar.
  if (dayBars.empty()) return 0;
  uint32_t flags = 0;
  // State 2 (short) has no bit of its own; only the crossing rule reads it.
  switch (ShortSignalStateOf(dayBars)) {
    case 1: flags |= kAlertBuyPoint; break;
    case 3: flags |= kAlertSellPoint; break;
    case 4: flags |= kAlertLongState; break;
    default: break;
  }
  flags |= CrossingFlags(dayBars);
  flags |= FlowFlags(dayBars);
  flags |= FinanceFlags(reports);
  flags |= InsiderFlags(dayBars, seed, stock);
  return flags;
}

}  // namespace kiv::standin
