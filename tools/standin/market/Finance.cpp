/*
 * Reports are built from ShareFinance's period figures, and industry averages of the scores are
 * taken over a sector's members; both are memoised. Each memo is checked under the lock, built
 * outside it and inserted with emplace, which keeps the first entry, so concurrent builders all
 * get the same pointer. Reports then keeps the rows public at the clock, rescales the capital
 * backwards over the ex-rights events, and reprices the newest row at the quote.
 */
#include "tools/standin/market/Finance.h"

#include <algorithm>
#include <cmath>

#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {

namespace {

// Only the four ratio fields are copied; the rest of the report is left as it is.
void SetRatios(QuarterReport& r, const Valuation& v) {
  r.pbX10000 = v.pbX10000;
  r.pbValid = v.pbValid;
  r.peX10000 = v.peX10000;
  r.peValid = v.peValid;
}

}  // namespace

FinanceModel::FinanceModel(const Universe& universe, PriceHistory& prices) : universe_(universe), prices_(prices) {}

std::shared_ptr<const FinanceModel::Averages> FinanceModel::AveragesOf(int industry) {
  {
    MutexLock lock(mutex_);
    auto found = averages_.find(industry);
    if (found != averages_.end()) return found->second;
  }
  // Built outside the lock: a pure function, so two builders agree.
  const size_t quarters = kLastQuarter - kFirstQuarter + 1;
  std::vector<std::array<int64_t, kScoreCount>> sums(quarters);
  std::vector<int> counts(quarters, 0);
  // An industry's members are those of the sector numbered 880001 plus the industry, on the
  // fourth-board market.
  const StockId sector = MakeStockId(880001 + static_cast<uint32_t>(industry), kMarketFourthBoard);
  for (const Security* member : universe_.SectorMembers(sector)) {
    if (!HasFinance(*member)) continue;
    const std::vector<PeriodFigures> figures = SharePeriods(prices_, *member);
    // A share's figures end at the last quarter, so the offset aligns them to the end of the
    // table. A share listed later fills only the trailing quarters, which is why counts differ per
    // quarter.
    const size_t offset = quarters - figures.size();
    for (size_t i = 0; i < figures.size(); ++i) {
      for (int k = 0; k < kScoreCount; ++k) sums[offset + i][k] += figures[i].scores[k];
      ++counts[offset + i];
    }
  }
  auto built = std::make_shared<Averages>(quarters);
  // Each cell is a rounded mean, (sum + count/2) / count; for example a sum of 7 over 2 gives 4. A
  // quarter that no member reached gets 0.
  for (size_t i = 0; i < quarters; ++i) {
    for (int k = 0; k < kScoreCount; ++k) {
      (*built)[i][k] = counts[i] ? static_cast<int32_t>((sums[i][k] + counts[i] / 2) / counts[i]) : 0;
    }
  }
  MutexLock lock(mutex_);
  // If another thread inserted first, emplace keeps its entry, and that entry is returned.
  return averages_.emplace(industry, built).first->second;
}

std::shared_ptr<const std::vector<QuarterReport>> FinanceModel::ReportsOf(const Security& s) {
  {
    MutexLock lock(mutex_);
    auto found = reports_.find(s.id);
    if (found != reports_.end()) return found->second;
  }
  const std::vector<PeriodFigures> figures = SharePeriods(prices_, s);
  std::shared_ptr<const Averages> averages = AveragesOf(s.industry);
  auto built = std::make_shared<std::vector<QuarterReport>>();
  for (const PeriodFigures& f : figures) {
    QuarterReport r;
    r.quarterEnd = f.quarterEnd;
    r.day = f.day;
    r.disclosed = f.disclosed;
    const int32_t close = prices_.CloseOnOrBefore(s.id, r.day);
    // Without a close the ratios are still computed, at basePrice, but priceX1000 records 0.
    const int32_t price = close > 0 ? close : s.basePrice;
    // No price before the share's first bar.
    r.priceX1000 = close > 0 ? static_cast<int32_t>(std::lround(price / 10.0)) : 0;
    r.scores = f.scores;
    // The row of averages is chosen by the quarter's number counted from kFirstQuarter.
    r.sectorAverages = (*averages)[static_cast<size_t>(QuarterOfDate(f.quarterEnd) - kFirstQuarter)];
    SetRatios(r, ValuationAt(f, price));
    // These keep the quarter-end ratios, since Reports may later overwrite pbX10000 and peX10000
    // on the newest row.
    r.periodPbX10000 = r.pbX10000;
    r.periodPeX10000 = r.peX10000;
    r.bookPerShare = f.bookPerShare;
    r.earningsPerShare = f.earningsPerShare;
    r.shareholders = f.shareholders;
    built->push_back(r);
  }
  MutexLock lock(mutex_);
  return reports_.emplace(s.id, built).first->second;
}

bool FinanceModel::LatestScores(const Security& share, int64_t nowUtc, std::array<int32_t, kScoreCount>* out) const {
  PeriodFigures newest;
  if (!NewestPeriod(prices_, share, nowUtc, &newest)) return false;
  *out = newest.scores;
  return true;
}

std::vector<QuarterReport> FinanceModel::Reports(StockId stock, int64_t nowUtc) {
  std::vector<QuarterReport> out;
  const Security* s = universe_.Find(stock);
  if (s == nullptr || !HasFinance(*s)) return out;
  std::shared_ptr<const std::vector<QuarterReport>> all = ReportsOf(*s);
  for (const QuarterReport& r : *all) {
    // The loop stops at the first report not yet public, so every later row is dropped too.
    if (CloseStampOf(r.disclosed) > nowUtc) break;
    out.push_back(r);
  }
  // The capital and the float at the clock, and before each bonus issue the
  // counts after it divided by (1 + the ratio), rounded to whole shares.
  const std::vector<ExRightsEvent> events = prices_.ExRights(s->id, nowUtc);
  int64_t shares = s->totalShares;
  int64_t floating = s->floatShares;
  // Events are taken from the back of the list, and the rows are walked from newest to oldest.
  // Each event dated after a row's day divides the running counts once, and that division carries
  // on to all older rows.
  size_t pending = events.size();  // events[0 .. pending) lie on or before the row's day
  for (auto r = out.rbegin(); r != out.rend(); ++r) {
    for (; pending > 0 && events[pending - 1].day > r->day; --pending) {
      const int64_t ratio = 1000 + events[pending - 1].bonusX1000;
      // The division is rounded: with a bonus of 500, the ratio is 1500, so 1 500 000 shares
      // become (1.5e9 + 750) / 1500 = 1 000 000.
      shares = (shares * 1000 + ratio / 2) / ratio;
      floating = (floating * 1000 + ratio / 2) / ratio;
    }
    r->shareCapital = shares;
    r->floatCapital = floating;
  }
  // The newest report's ratios at the price every window shows at the clock.
  MarketQuote quote;
  // Without a quote, or with a last price of 0, the newest row keeps its quarter-end ratios.
  if (!out.empty() && prices_.QuoteAt(s->id, nowUtc, &quote) && quote.last > 0) {
    // Only the two per-share figures are copied into this scratch period before ValuationAt is
    // asked for the ratios.
    PeriodFigures newest;
    newest.bookPerShare = out.back().bookPerShare;
    newest.earningsPerShare = out.back().earningsPerShare;
    SetRatios(out.back(), ValuationAt(newest, quote.last));
  }
  return out;
}

}  // namespace kiv::standin
