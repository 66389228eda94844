#include "tools/standin/market/ShareFinance.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {

namespace {

// The share of a profit kept in the book (the rest is paid out).
constexpr double kRetained = 0.6;

int64_t DayOf(int32_t yyyymmdd) { return DaysFromCivil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

// A quantity on the normal scale as a score x 10000 (0 .. 1 000 000).
int32_t Score(double z) { return static_cast<int32_t>(std::lround(0.5 * std::erfc(-z / std::sqrt(2.0)) * 1e6)); }

int32_t RatioX10000(double value) {
  const double hundredths = std::clamp(std::round(value * 100), -9999999.0, 9999999.0);
  return static_cast<int32_t>(hundredths) * 100;
}

}  // namespace

int QuarterOfDate(int32_t yyyymmdd) { return yyyymmdd / 10000 * 4 + (yyyymmdd / 100 % 100 - 1) / 3; }

int32_t QuarterEndDate(int quarter) {
  static const int32_t kEnds[4] = {331, 630, 930, 1231};
  return quarter / 4 * 10000 + kEnds[quarter % 4];
}

int64_t DisclosureDay(uint64_t seed, StockId stock, int32_t quarterEnd, int64_t previousDisclosed) {
  const int year = quarterEnd / 10000;
  int64_t first = 0, last = 0;
  switch (quarterEnd / 100 % 100) {
    case 3: first = DaysFromCivil(year, 4, 10), last = DaysFromCivil(year, 4, 30); break;
    case 6: first = DaysFromCivil(year, 7, 15), last = DaysFromCivil(year, 8, 31); break;
    case 9: first = DaysFromCivil(year, 10, 10), last = DaysFromCivil(year, 10, 31); break;
    default: first = DaysFromCivil(year + 1, 3, 1), last = DaysFromCivil(year + 1, 4, 30); break;
  }
  const uint64_t h = Hash(seed, HashKind::kFinance, stock, static_cast<uint64_t>(quarterEnd), 1);
  int64_t day = first + static_cast<int64_t>(h % static_cast<uint64_t>(last - first + 1));
  // A day without a session (a weekend, a holiday) moves to the trading day
  // before, or to the one after where that lies before the window (every
  // window is weeks long).
  int64_t before = day;
  while (!IsTradingDay(before)) --before;
  if (before >= first) {
    day = before;
  } else {
    while (!IsTradingDay(day)) ++day;
  }
  return std::max(day, previousDisclosed);
}

bool HasFinance(const Security& s) {
  return IsAShareGroup(s.group) || s.group == SecurityGroup::kShBShare || s.group == SecurityGroup::kSzBShare;
}

std::vector<PeriodFigures> SharePeriods(const PriceHistory& prices, const Security& s) {
  std::vector<PeriodFigures> out;
  if (!HasFinance(s)) return out;
  const uint64_t seed = prices.Seed();
  auto hash = [&](int64_t quarter, uint64_t k) {
    return Hash(seed, HashKind::kFinance, s.id, uint64_t(quarter), 0, k);
  };
  auto normal = [&](int64_t quarter, uint64_t k) { return NormalOf(hash(quarter, 2 * k), hash(quarter, 2 * k + 1)); };
  // A share under special treatment loses money; so do a few others.
  const double u = UnitInterval(hash(0, 1));
  const double roeLevel = s.special ? -0.16 + 0.12 * u : (u < 0.05 ? -0.04 + 0.8 * u : 0.02 + 0.16 * (u - 0.05) / 0.95);
  const double solvencyLevel = normal(0, 2), growthLevel = normal(0, 3), valueLevel = normal(0, 4);
  const double pbLevel = std::clamp(2.2 * std::exp(-0.5 * valueLevel), 0.6, 8.0);
  // Accounts grow with the float, slower than it: a large company's
  // holders hold more each.
  const double holdersLevel =
      (1.5 + 2.0 * UnitInterval(hash(0, 5))) * std::sqrt(double(std::max<int64_t>(s.floatShares, 1)));
  const int first = std::max(kFirstQuarter, QuarterOfDate(s.listDate));
  const std::vector<ExRightsEvent> bonuses = prices.BonusIssuesOf(s, DayOf(QuarterEndDate(kLastQuarter)));

  double roe = roeLevel;
  std::deque<double> lastRoes;     // the four quarters before
  std::deque<double> earnings;     // per share, the last four quarters
  double drift[4] = {0, 0, 0, 0};  // stationary, unit variance
  double book = 1.0;               // per share, scaled below
  size_t next = 0;                 // the next bonus issue to apply
  // A loss-maker's quarters all lose (at least 1 % a year) and a
  // profitable firm's all earn (at least 3 %): no quarter's earnings near
  // zero, which would make a price-to-earnings ratio of thousands.
  const bool losing = roeLevel < 0;
  for (int q = first; q <= kLastQuarter; ++q) {
    roe = roeLevel + 0.7 * (roe - roeLevel) + 0.025 * normal(q, 1);
    roe = losing ? std::min(roe, -0.01) : std::max(roe, 0.03);
    for (int k = 0; k < 4; ++k) drift[k] = 0.8 * drift[k] + 0.6 * normal(q, 2 + k);
    const double yearAgo = lastRoes.size() == 4 ? lastRoes.front() : roeLevel;
    PeriodFigures f;
    f.quarterEnd = QuarterEndDate(q);
    f.day = DayOf(f.quarterEnd);
    f.disclosed = DisclosureDay(seed, s.id, f.quarterEnd, out.empty() ? 0 : out.back().disclosed);
    for (; next < bonuses.size() && bonuses[next].day <= f.day; ++next) {
      const double ratio = 1.0 + bonuses[next].bonusX1000 / 1000.0;
      book /= ratio;
      for (double& e : earnings) e /= ratio;
    }
    const double quarterEarnings = book * roe / 4;
    book += quarterEarnings * (quarterEarnings > 0 ? kRetained : 1.0);
    book = std::max(book, 1e-6);
    earnings.push_back(quarterEarnings);
    if (earnings.size() > 4) earnings.pop_front();
    double trailing = 0;
    for (double e : earnings) trailing += e;
    f.roe = roe;
    f.bookPerShare = book;
    f.earningsPerShare = trailing * 4 / static_cast<double>(earnings.size());
    f.shareholders = std::max<int64_t>(100, std::llround(holdersLevel * std::exp(0.15 * drift[3])));
    const double value = 0.7 * valueLevel + 0.7 * drift[2];
    f.scores[0] = Score((roe - 0.08) / 0.06);
    f.scores[1] = Score(0.7 * solvencyLevel + 0.7 * drift[0]);
    f.scores[2] = Score(0.4 * growthLevel + 0.6 * drift[1] + 0.6 * (roe - yearAgo) / 0.035);
    f.scores[3] = Score(value);
    out.push_back(f);
    lastRoes.push_back(roe);
    if (lastRoes.size() > 4) lastRoes.pop_front();
  }
  // The scale: the price level over the share's own price to book on the
  // last quarter end before the level day (or on its first, when listed
  // later).
  const int anchorDate = QuarterEndDate(QuarterOfDate([] {
                                          const BeijingDateTime level =
                                              ToBeijing(CloseStampOf(PriceHistory::LevelDay()));
                                          return level.year * 10000 + level.month * 100 + level.day;
                                        }()) -
                                        1);
  size_t anchor = 0;
  while (anchor + 1 < out.size() && out[anchor + 1].quarterEnd <= anchorDate) ++anchor;
  const double scale = (s.basePrice / 10000.0) / pbLevel / out[anchor].bookPerShare;
  for (PeriodFigures& f : out) {
    f.bookPerShare *= scale;
    f.earningsPerShare *= scale;
  }
  return out;
}

bool NewestPeriod(const PriceHistory& prices, const Security& share, int64_t nowUtc, PeriodFigures* out) {
  const std::vector<PeriodFigures> periods = SharePeriods(prices, share);
  for (size_t i = periods.size(); i-- > 0;) {
    if (CloseStampOf(periods[i].disclosed) <= nowUtc) {
      *out = periods[i];
      return true;
    }
  }
  return false;
}

Valuation ValuationAt(const PeriodFigures& period, int32_t priceX10000) {
  Valuation v;
  const double price = priceX10000 / 10000.0;
  if (period.bookPerShare > 0) {
    v.pbX10000 = RatioX10000(price / period.bookPerShare);
    v.pbValid = 1;
  }
  if (period.earningsPerShare != 0) v.peX10000 = RatioX10000(price / period.earningsPerShare);
  v.peValid = period.earningsPerShare > 0 ? 1 : 0;
  return v;
}

}  // namespace kiv::standin
