#include "tools/standin/market/PriceHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/Wander.h"

namespace kiv::standin {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMinutes = 240;

int64_t FirstDay() { return DaysFromCivil(2005, 1, 4); }
int64_t LastDay() { return DaysFromCivil(2030, 12, 31); }
int WeekdayOf(int64_t day) { return static_cast<int>(((day % 7) + 7 + 4) % 7); }  // 0 Sunday
bool IsWeekday(int64_t day) { return WeekdayOf(day) >= 1 && WeekdayOf(day) <= 5; }

int64_t DayOfDate(int32_t yyyymmdd) { return DaysFromCivil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

// Stamp of trading minute m (1..240) of a day: 09:31..11:30, 13:01..15:00.
int64_t MinuteStamp(int64_t day, int m) {
  const int64_t midnight = day * kSecondsPerDay - kBeijingOffsetSeconds;
  return m <= 120 ? midnight + (9 * 60 + 30 + m) * 60 : midnight + (13 * 60 + (m - 120)) * 60;
}

int32_t RoundTo(double price, int32_t tick) { return static_cast<int32_t>(std::llround(price / tick)) * tick; }

struct Defaults {
  int32_t basePrice;  // x 10000
  double volatility;
  double beta;
  int limitPercent;
  int64_t floatShares;
  int32_t tick;
};

Defaults DefaultsOf(const Security& s) {
  Defaults d{};
  d.tick = s.priceDecimals == 3 ? 10 : 100;
  if (IsAShareGroup(s.group) || s.group == SecurityGroup::kShBShare || s.group == SecurityGroup::kSzBShare) {
    d.basePrice = s.basePrice;
    d.volatility = s.volatility;
    d.beta = s.beta;
    d.limitPercent = s.dailyLimitPercent;
    d.floatShares = s.floatShares;
  } else if (IsIndexGroup(s.group)) {
    d.basePrice = StockCode(s.id) == 1 ? 12000000 : 10000000;  // 1200 and 1000 points
    d.volatility = 0.004;
    d.beta = 1.0;
    d.limitPercent = 10;
    d.floatShares = 20000000000LL;
  } else if (IsSectorGroup(s.group)) {
    d.basePrice = 10000000;
    d.volatility = 0.006;
    d.beta = 1.1;
    d.limitPercent = 10;
    d.floatShares = 5000000000LL;
  } else if (s.group == SecurityGroup::kShFund || s.group == SecurityGroup::kSzFund) {
    d.basePrice = 10000;  // 1.000 yuan
    d.volatility = 0.003;
    d.beta = 1.0;
    d.limitPercent = 10;
    d.floatShares = 3000000000LL;
  } else {                  // bonds
    d.basePrice = 1000000;  // 100 yuan
    d.volatility = 0.0015;
    d.beta = 0.05;
    d.limitPercent = 10;
    d.floatShares = 50000000LL;
  }
  if (d.basePrice <= 0) d.basePrice = 100000;
  if (d.volatility <= 0) d.volatility = 0.015;
  if (d.limitPercent <= 0) d.limitPercent = 10;
  if (d.floatShares <= 0) d.floatShares = 100000000LL;
  return d;
}

bool HasExRights(const Security& s) {
  return IsAShareGroup(s.group) || s.group == SecurityGroup::kShBShare || s.group == SecurityGroup::kSzBShare;
}

// The industry a security's own return follows (sectors: their own index).
int IndustryOf(const Security& s) { return s.industry >= 0 ? s.industry : (s.sectorIndex >= 0 ? s.sectorIndex : 0); }

// The k-th standard normal of a security's day (0 its return, 1 its open,
// 2 and 3 its high and low).
double DayNormal(uint64_t seed, uint64_t id, int64_t day, uint64_t k) {
  return NormalOf(Hash(seed, HashKind::kDailyReturn, id, day, 0, 2 * k),
                  Hash(seed, HashKind::kDailyReturn, id, day, 0, 2 * k + 1));
}

// The k-th quick draw of a security's day.
double QuickDayNormal(uint64_t seed, uint64_t id, int64_t day, uint64_t k) {
  return QuickNormal(Hash(seed, HashKind::kDailyReturn, id, day, 1, k));
}

// Whether a share is suspended on a day (no bar); other securities always trade.
bool SuspendedOn(uint64_t seed, const Security& s, int64_t day) {
  return HasExRights(s) && UnitInterval(Hash(seed, HashKind::kSuspension, s.id, day)) < 0.002;
}

// The trading day before a day (days since 1970): Friday for a Monday, the
// day before a holiday for the day after it.
int64_t TradingDayBefore(int64_t day) {
  int64_t before = day - 1;
  while (!IsTradingDay(before)) --before;
  return before;
}

// The two wanderings a share's return follows: its industry's and its own.
constexpr double kIndustryKnotSd = 0.06, kIndustryStepSd = 0.005;
constexpr double kOwnKnotSd = 0.10, kOwnStepSd = 0.013;

WanderWalk IndustryWander(uint64_t seed, const Security& s) {
  return WanderWalk(seed, HashKind::kIndustry, static_cast<uint64_t>(IndustryOf(s)), kIndustryKnotSd, kIndustryStepSd);
}
WanderWalk OwnWander(uint64_t seed, const Security& s) {
  return WanderWalk(seed, HashKind::kDailyReturn, s.id, kOwnKnotSd, kOwnStepSd);
}

// A security's return of a day, clipped at its daily limit: the market
// factor times its beta, its industry's return (shares only) and its own
// noise, added as log returns. A share's industry is the change of a
// bounded wandering (BridgeWander); its own noise the change of a daily
// draw (today's less the previous trading day's), whose sum over any
// stretch is the difference of its two ends, and the change of a bounded
// wandering of its own. Every part moves on every weekday, holidays too:
// the day after a holiday carries the holiday's move with its own (its
// market factor the sum of both, the changes measured from the day before
// the holiday, another security's noise the sum of both days' draws), so
// that a closure leaves every other day's figures as they were.
// So a share's walk stays near the market's (a few times up or down over
// ten years, as a real blue chip's), and its price level (the close of the
// level day) was never absurd years before it.
// A walk over a share's days passes its wanderings (both or neither),
// which give the same values as BridgeWander at a fraction of the draws; one
// day alone does not.
double DailyReturnOf(uint64_t seed, const Security& s, const Defaults& d, int64_t day, double marketFactor,
                     WanderWalk* industryWalk = nullptr, WanderWalk* ownWalk = nullptr) {
  const double limit = d.limitPercent / 100.0;
  const int industry = IndustryOf(s);
  const bool share = HasExRights(s);
  const int64_t before = TradingDayBefore(day);
  double own;
  double industryReturn = 0;
  if (share) {
    auto industryAt = [&](int64_t on) {
      return industryWalk ? industryWalk->At(on)
                          : BridgeWander(seed, HashKind::kIndustry, industry, on, kIndustryKnotSd, kIndustryStepSd);
    };
    auto ownAt = [&](int64_t on) {
      return ownWalk ? ownWalk->At(on) : BridgeWander(seed, HashKind::kDailyReturn, s.id, on, kOwnKnotSd, kOwnStepSd);
    };
    industryReturn = industryAt(day) - industryAt(before);
    own = d.volatility * (QuickDayNormal(seed, s.id, day, 4) - QuickDayNormal(seed, s.id, before, 4)) / std::sqrt(2.0) +
          ownAt(day) - ownAt(before);
  } else {
    own = 0;
    for (int64_t on = before + 1; on <= day; ++on) {
      if (IsWeekday(on)) own += d.volatility * DayNormal(seed, s.id, on, 0);
    }
  }
  const double logReturn = d.beta * marketFactor + industryReturn + own;
  return std::clamp(std::expm1(logReturn), -limit, limit);
}

// DailyReturnOf over one security's trading days in ascending order, bit
// for bit, at a fraction of its cost: the hash chains' heads (seed, kind,
// the security) taken once, and each day's own draw carried to the next
// day, whose previous trading day it is.
class ReturnSeries {
 public:
  // `industryDays`, when given, holds the security's industry's wandering
  // on every day from `industryFirstDay` on (the values WanderWalk gives).
  ReturnSeries(uint64_t seed, const Security& s, const double* industryDays = nullptr, int64_t industryFirstDay = 0)
      : industryDays_(industryDays),
        industryFirstDay_(industryFirstDay),
        seed_(seed),
        security_(s),
        defaults_(DefaultsOf(s)),
        share_(HasExRights(s)),
        suspensionHead_(HashHead(seed, HashKind::kSuspension, s.id)),
        drawHead_(HashHead(seed, HashKind::kDailyReturn, s.id)),
        industry_(IndustryWander(seed, s)),
        own_(OwnWander(seed, s)) {}

  // Whether a share is suspended on the day (SuspendedOn).
  bool Suspended(int64_t day) const {
    return share_ && UnitInterval(HashFromHead(suspensionHead_, static_cast<uint64_t>(day))) < 0.002;
  }
  // DailyReturnOf(seed, s, defaults, day, marketFactor); `before` is the
  // trading day before the day.
  double At(int64_t day, int64_t before, double marketFactor) {
    if (!share_) return DailyReturnOf(seed_, security_, defaults_, day, marketFactor);
    const double limit = defaults_.limitPercent / 100.0;
    const double industryReturn = IndustryAt(day) - IndustryAt(before);
    const double drawToday = OwnDraw(day);
    const double drawBefore = before == carriedDay_ ? carriedDraw_ : OwnDraw(before);
    carriedDay_ = day;
    carriedDraw_ = drawToday;
    const double own =
        defaults_.volatility * (drawToday - drawBefore) / std::sqrt(2.0) + own_.At(day) - own_.At(before);
    const double logReturn = defaults_.beta * marketFactor + industryReturn + own;
    return std::clamp(std::expm1(logReturn), -limit, limit);
  }

 private:
  double IndustryAt(int64_t day) {
    return industryDays_ != nullptr ? industryDays_[day - industryFirstDay_] : industry_.At(day);
  }
  // QuickDayNormal(seed, id, day, 4).
  double OwnDraw(int64_t day) const { return QuickNormal(HashFromHead(drawHead_, static_cast<uint64_t>(day), 1, 4)); }

  const double* industryDays_;
  int64_t industryFirstDay_;
  uint64_t seed_;
  const Security& security_;
  Defaults defaults_;
  bool share_;
  uint64_t suspensionHead_;
  uint64_t drawHead_;
  WanderWalk industry_;
  WanderWalk own_;
  int64_t carriedDay_ = INT64_MIN;
  double carriedDraw_ = 0;
};

// Folds a value back into [low, high] as a walk reflected at both bounds,
// so that a walk crossing the day's high turns down there instead of
// running along it.
double FoldInto(double v, double low, double high) {
  const double range = high - low;
  if (range <= 0) return low;
  double x = std::fmod(v - low, 2 * range);
  if (x < 0) x += 2 * range;
  return low + (x > range ? 2 * range - x : x);
}

// Brownian bridges between the anchors (t ascending, first 0, last 240), in
// the anchors' units, folded into [low, high]: one value per minute point,
// not rounded. Each leg's step is scaled to its span, so that its typical
// deviation from the straight line (largest mid-span) is about a quarter of
// the day's range whether the leg lasts five minutes or two hundred: a
// fixed step wandered far outside the range on a long leg, and the bounds
// then flattened the line for an hour at the high or the low. The step is
// never below minStep (half a tick), so a day a few ticks wide still
// moves from tick to tick rather than lying on one.
std::vector<double> BridgeBetween(uint64_t seed, uint64_t id, int64_t day,
                                  const std::vector<std::pair<int, double>>& anchors, double low, double high,
                                  double minStep) {
  std::vector<double> path(PriceHistory::kPathPoints, 0.0);
  const double range = high - low;
  for (size_t a = 0; a + 1 < anchors.size(); ++a) {
    const int fromT = anchors[a].first, toT = anchors[a + 1].first;
    const double fromV = anchors[a].second, toV = anchors[a + 1].second;
    const int span = toT - fromT;
    const double sigma = span > 0 ? std::max(minStep, 0.5 * range / std::sqrt(double(span))) : 0.0;
    std::vector<double> walk(static_cast<size_t>(span) + 1, 0.0);
    for (int k = 1; k <= span; ++k) {
      walk[k] = walk[k - 1] + sigma * NormalOf(Hash(seed, HashKind::kMinutePath, id, day, fromT + k, 3),
                                               Hash(seed, HashKind::kMinutePath, id, day, fromT + k, 4));
    }
    for (int k = 0; k <= span; ++k) {
      const double share = span ? double(k) / span : 0.0;
      path[fromT + k] = FoldInto(fromV + (toV - fromV) * share + walk[k] - walk[span] * share, low, high);
    }
  }
  return path;
}

// The minutes at which a security's day touches its high and its low.
std::pair<int, int> ExtremeMinutes(uint64_t seed, uint64_t id, int64_t day) {
  const int highAt = static_cast<int>(UniformInt(Hash(seed, HashKind::kMinutePath, id, day, 0, 1), 1, 239));
  int lowAt = static_cast<int>(UniformInt(Hash(seed, HashKind::kMinutePath, id, day, 0, 2), 1, 238));
  if (lowAt >= highAt) ++lowAt;
  return {highAt, lowAt};
}

std::vector<std::pair<int, double>> SortedAnchors(int highAt, int lowAt, double open, double high, double low,
                                                  double close) {
  std::vector<std::pair<int, double>> anchors = {{0, open}, {highAt, high}, {lowAt, low}, {kMinutes, close}};
  std::sort(anchors.begin(), anchors.end(),
            [](const std::pair<int, double>& a, const std::pair<int, double>& b) { return a.first < b.first; });
  return anchors;
}

// The relative lots of each minute 1..240 (index 0 unused): more at the
// open and the close, hashed about that.
std::vector<double> MinuteWeights(uint64_t seed, uint64_t id, int64_t day) {
  std::vector<double> weight(kMinutes + 1, 0.0);
  for (int m = 1; m <= kMinutes; ++m) {
    const double x = (m - 120.5) / 120.0;
    weight[m] = (1.0 + 1.5 * x * x) * (0.6 + 0.8 * UnitInterval(Hash(seed, HashKind::kVolume, id, day, m)));
  }
  return weight;
}

// Bends a day's path (between its anchors, which stay) so that its mean
// weighted by the minutes' lots, each minute at the mean of its two ends as
// the amounts price it, is the day's average price, (open + high + low +
// close) / 4, which its amount is of: every point moves a share of its way
// towards the high (or the low), that share largest mid-leg and none at the
// anchors, so the path keeps its moves and never runs into an extreme. At
// most kMostBent of the way: a day whose average lies further off keeps the
// rest between its mean and its amount.
void FitMeanToAverage(std::vector<double>& path, const std::vector<std::pair<int, double>>& anchors, double low,
                      double high, const std::vector<double>& weights) {
  constexpr double kMostBent = 0.85;
  const double range = high - low;
  if (range <= 0 || anchors.size() < 2) return;
  double target = 0;
  for (const auto& anchor : anchors) {
    if (anchor.first == 0 || anchor.first == kMinutes) target += anchor.second;
  }
  // The open and the close, and the high and the low the bar gives.
  target = (target + low + high) / 4;
  std::vector<double> bump(PriceHistory::kPathPoints, 0.0);
  for (size_t a = 0; a + 1 < anchors.size(); ++a) {
    const int from = anchors[a].first, to = anchors[a + 1].first;
    for (int t = from + 1; t < to; ++t) bump[t] = std::sin(3.141592653589793 * (t - from) / (to - from));
  }
  double totalWeight = 0;
  for (int m = 1; m <= kMinutes; ++m) totalWeight += weights[m];
  if (totalWeight <= 0) return;
  // A point bent by `share` (-1 .. 1): towards the high when positive. The
  // bisection below bends the whole path some thirty times: each point's
  // place between the extremes is worked out once.
  std::vector<double> point(PriceHistory::kPathPoints), toHigh(PriceHistory::kPathPoints),
      toLow(PriceHistory::kPathPoints);
  for (int t = 0; t < PriceHistory::kPathPoints; ++t) {
    point[t] = std::clamp(path[t], low, high);
    toHigh[t] = high - point[t];
    toLow[t] = point[t] - low;
  }
  // The distances a share bends the points along: to the high when
  // positive, to the low when not.
  auto spanOf = [&](double share) { return share >= 0 ? toHigh.data() : toLow.data(); };
  auto bent = [&](const double* span, int t, double share) { return point[t] + share * bump[t] * span[t]; };
  auto meanAt = [&](double share) {
    const double* span = spanOf(share);
    double sum = 0, before = bent(span, 0, share);
    for (int m = 1; m <= kMinutes; ++m) {
      const double at = bent(span, m, share);
      sum += weights[m] * (before + at) / 2;
      before = at;
    }
    return sum / totalWeight;
  };
  // The mean rises with the share: halve the interval about it.
  double below = -kMostBent, above = kMostBent;
  if (meanAt(below) >= target) {
    above = below;
  } else if (meanAt(above) <= target) {
    below = above;
  } else {
    for (int i = 0; i < 30; ++i) {
      const double mid = (below + above) / 2;
      (meanAt(mid) < target ? below : above) = mid;
    }
  }
  const double share = (below + above) / 2;
  const double* span = spanOf(share);
  for (int t = 0; t < PriceHistory::kPathPoints; ++t) path[t] = bent(span, t, share);
}

}  // namespace

bool BarPeriodOf(uint32_t dataType, BarPeriod& out) {
  switch (dataType) {
    case 20000017: out = BarPeriod::kDay; return true;
    case 20000018: out = BarPeriod::kMinute5; return true;
    case 20000019: out = BarPeriod::kMinute15; return true;
    case 20000020: out = BarPeriod::kMinute30; return true;
    case 20000021: out = BarPeriod::kHour; return true;
    case 20000022: out = BarPeriod::kWeek; return true;
    case 20000023: out = BarPeriod::kMonth; return true;
    case 20000111: out = BarPeriod::kMinute1; return true;
    default: return false;
  }
}

int64_t CloseStampOf(int64_t day) { return day * kSecondsPerDay - kBeijingOffsetSeconds + 15 * 3600; }

MarketInstant MarketInstantOf(int64_t nowUtc) {
  const int64_t local = nowUtc + kBeijingOffsetSeconds;
  MarketInstant out;
  out.day = local >= 0 ? local / kSecondsPerDay : (local - kSecondsPerDay + 1) / kSecondsPerDay;
  out.tradingDay = IsTradingDay(out.day) && out.day >= FirstDay() && out.day <= LastDay();
  const int minuteOfDay = static_cast<int>((local - out.day * kSecondsPerDay) / 60);
  if (!out.tradingDay || minuteOfDay <= 9 * 60 + 30) {
    out.minutes = 0;
  } else if (minuteOfDay <= 11 * 60 + 30) {
    out.minutes = minuteOfDay - (9 * 60 + 30);
  } else if (minuteOfDay <= 13 * 60) {
    out.minutes = 120;  // lunch: frozen at 11:30
  } else if (minuteOfDay <= 15 * 60) {
    out.minutes = 120 + minuteOfDay - 13 * 60;
  } else {
    out.minutes = kMinutes;
  }
  return out;
}

PriceHistory::PriceHistory(const Universe& universe) : universe_(universe) {
  for (int64_t day = FirstDay(); day <= LastDay(); ++day) {
    if (IsTradingDay(day)) tradingDays_.push_back(day);
  }
  // The market's course: its level (in points of its main index) at the
  // turns a user remembers, joined by straight lines in log units, and a
  // deviation about that course that moves about 1.2 % a day and reverts
  // within months (an AR(1) walk). From the level day on the course stays
  // at the level it had then, however far the clock runs. The daily factor
  // is the change of the two. Both step on every weekday: a trading day
  // after a holiday takes the holiday's change with its own.
  struct Turn {
    int year, month, day;
    double level;
  };
  static const Turn kTurns[] = {{2005, 1, 4, 1260},   {2005, 6, 3, 1000},   {2006, 12, 29, 2700}, {2007, 10, 16, 5200},
                                {2008, 10, 28, 1850}, {2009, 8, 4, 3400},   {2010, 7, 2, 2400},   {2010, 11, 8, 3150},
                                {2012, 12, 4, 2000},  {2014, 7, 21, 2100},  {2015, 6, 12, 4800},  {2015, 7, 8, 3600},
                                {2015, 8, 26, 2950},  {2015, 12, 23, 3600}, {2016, 1, 28, 2700},  {2018, 1, 29, 3500},
                                {2019, 1, 4, 2500},   {2019, 4, 8, 3250},   {2020, 3, 23, 2700},  {2021, 2, 18, 3650},
                                {2022, 4, 27, 2900},  {2023, 5, 9, 3350},   {2024, 2, 5, 2700},   {2024, 10, 8, 3550},
                                {2025, 4, 8, 3100},   {2026, 1, 5, 3300}};
  auto courseAt = [](int64_t day) {
    const size_t n = sizeof kTurns / sizeof kTurns[0];
    if (day <= DaysFromCivil(kTurns[0].year, kTurns[0].month, kTurns[0].day)) return std::log(kTurns[0].level);
    for (size_t k = 1; k < n; ++k) {
      const int64_t from = DaysFromCivil(kTurns[k - 1].year, kTurns[k - 1].month, kTurns[k - 1].day);
      const int64_t to = DaysFromCivil(kTurns[k].year, kTurns[k].month, kTurns[k].day);
      if (day <= to) {
        const double f = static_cast<double>(day - from) / static_cast<double>(to - from);
        return (1 - f) * std::log(kTurns[k - 1].level) + f * std::log(kTurns[k].level);
      }
    }
    return std::log(kTurns[n - 1].level);
  };
  marketFactor_.assign(tradingDays_.size(), 0.0);
  const uint64_t seed = universe_.Seed();
  double deviation = 0, previous = courseAt(tradingDays_.empty() ? 0 : tradingDays_[0] - 1);
  size_t i = 0;
  for (int64_t day = FirstDay(); i < tradingDays_.size(); ++day) {
    if (!IsWeekday(day)) continue;
    const double course = courseAt(day);
    const double next = 0.99 * deviation + 0.012 * NormalOf(Hash(seed, HashKind::kMarketFactor, 0, day, 0, 1),
                                                            Hash(seed, HashKind::kMarketFactor, 0, day, 0, 2));
    marketFactor_[i] += (course - previous) + (next - deviation);
    deviation = next;
    previous = course;
    if (day == tradingDays_[i]) ++i;
  }
}

double PriceHistory::MarketFactor(size_t dayIndex) const { return marketFactor_[dayIndex]; }

std::shared_ptr<const PriceHistory::History> PriceHistory::HistoryOf(StockId stock) {
  const Security* security = universe_.Find(stock);
  if (!security) return nullptr;
  {
    MutexLock lock(mutex_);
    auto found = memo_.find(security->id);
    if (found != memo_.end()) return found->second;
  }
  // Built outside the lock: a pure function, so two builders agree.
  std::shared_ptr<const History> built = Build(*security);
  MutexLock lock(mutex_);
  return memo_.emplace(security->id, built).first->second;
}

namespace {

// A share's ex-rights terms of a year: the yield of its cash dividend (of
// the price before the ex-date) and its bonus shares per share x 1000.
struct DividendTerms {
  double yield = 0;
  int32_t bonusX1000 = 0;
};
DividendTerms DividendOf(uint64_t seed, uint64_t id, int year) {
  DividendTerms terms;
  terms.yield = 0.005 + 0.015 * UnitInterval(Hash(seed, HashKind::kDividend, id, year, 0, 2));
  if (UnitInterval(Hash(seed, HashKind::kDividend, id, year, 0, 3)) < 0.15) {
    terms.bonusX1000 = static_cast<int32_t>(100 * UniformInt(Hash(seed, HashKind::kDividend, id, year, 0, 4), 1, 5));
  }
  return terms;
}

// This year's ex-date of a share (a day in June 15 .. July 31).
int64_t ExDateOf(uint64_t seed, uint64_t id, int year) {
  const int64_t first = DaysFromCivil(year, 6, 15), last = DaysFromCivil(year, 7, 31);
  return UniformInt(Hash(seed, HashKind::kDividend, id, year, 0, 1), first, last);
}

}  // namespace

int64_t PriceHistory::LevelDay() { return DaysFromCivil(2026, 1, 5); }

std::vector<PriceHistory::ModelDrop> PriceHistory::ModelDropsOf(const Security& s, int64_t lastDay) const {
  std::vector<ModelDrop> out;
  if (!HasExRights(s)) return out;
  const uint64_t seed = universe_.Seed();
  const int64_t start = std::max(FirstDay(), s.listDate > 0 ? DayOfDate(s.listDate) : FirstDay());
  const int64_t last = std::min(lastDay, LastDay());
  // Build takes a year's event on the first traded day on or after its
  // ex-date that follows the share's first traded day.
  int64_t firstTraded = start;
  while (firstTraded <= last && (!IsTradingDay(firstTraded) || SuspendedOn(seed, s, firstTraded))) ++firstTraded;
  if (firstTraded > last) return out;
  const int firstYear = ToBeijing(CloseStampOf(start)).year, lastYear = ToBeijing(CloseStampOf(last)).year;
  for (int year = firstYear; year <= lastYear; ++year) {
    const DividendTerms terms = DividendOf(seed, s.id, year);
    const int64_t yearEnd = std::min(last, DaysFromCivil(year, 12, 31));
    int64_t day = std::max(ExDateOf(seed, s.id, year), firstTraded + 1);
    while (day <= yearEnd && (!IsTradingDay(day) || SuspendedOn(seed, s, day))) ++day;
    if (day > yearEnd) continue;
    out.push_back(ModelDrop{day, (1.0 - terms.yield) / (1.0 + terms.bonusX1000 / 1000.0), terms.bonusX1000});
  }
  return out;
}

std::vector<ExRightsEvent> PriceHistory::BonusIssuesOf(const Security& s, int64_t lastDay) const {
  std::vector<ExRightsEvent> out;
  for (const ModelDrop& drop : ModelDropsOf(s, lastDay)) {
    if (drop.bonusX1000 <= 0) continue;
    ExRightsEvent event;
    event.day = drop.day;
    event.bonusX1000 = drop.bonusX1000;
    out.push_back(event);
  }
  return out;
}

std::vector<double> PriceHistory::ModelReturns(const Security& s, size_t from, size_t to) const {
  to = std::min(to, tradingDays_.size());
  std::vector<double> out(to > from ? to - from : 0, std::nan(""));
  const int64_t listDay = s.listDate > 0 ? DayOfDate(s.listDate) : INT64_MIN;
  ReturnSeries series(universe_.Seed(), s, IndustryDaysOf(s), IndustryFirstDay());
  for (size_t i = from; i < to; ++i) {
    const int64_t day = tradingDays_[i];
    if (day < listDay || series.Suspended(day)) continue;
    // The day before is the one before in the list (suspended or not).
    const int64_t before = i > 0 ? tradingDays_[i - 1] : TradingDayBefore(day);
    out[i - from] = series.At(day, before, MarketFactor(i));
  }
  return out;
}

int64_t PriceHistory::IndustryFirstDay() { return TradingDayBefore(FirstDay()); }

const double* PriceHistory::IndustryDaysOf(const Security& s) const {
  const int industry = IndustryOf(s);
  if (!HasExRights(s) || industry < 0 || industry >= kIndustryCount) return nullptr;
  // Every industry's wandering on every day a share's return reads it (some
  // 2 MB), walked once for all the industry's shares.
  std::call_once(industryOnce_, [this] {
    const uint64_t seed = universe_.Seed();
    industryDays_.resize(kIndustryCount);
    for (int i = 0; i < kIndustryCount; ++i) {
      Security member;
      member.industry = i;
      WanderWalk walk = IndustryWander(seed, member);
      for (int64_t day = IndustryFirstDay(); day <= LastDay(); ++day) industryDays_[i].push_back(walk.At(day));
    }
  });
  return industryDays_[static_cast<size_t>(industry)].data();
}

size_t PriceHistory::DaysThroughLevelDay() const {
  return static_cast<size_t>(std::upper_bound(tradingDays_.begin(), tradingDays_.end(), LevelDay()) -
                             tradingDays_.begin());
}

double PriceHistory::GrowthToLevelDay(const Security& s, const std::vector<double>& returns) const {
  // The walk of Build without its rounding: the product of the traded days'
  // (1 + return) and of the ex-rights drops (1 - yield) / (1 + bonus).
  const uint64_t seed = universe_.Seed();
  const int64_t start = std::max(FirstDay(), s.listDate > 0 ? DayOfDate(s.listDate) : FirstDay());
  double logGrowth = 0;
  int eventYear = 0;
  int64_t pendingExDate = 0;
  bool traded = false;
  const size_t end = std::min(DaysThroughLevelDay(), returns.size());
  int year = 0;
  int64_t nextYear = INT64_MIN;  // the first day of the year after `year`
  for (size_t i = 0; i < end; ++i) {
    const int64_t day = tradingDays_[i];
    if (day < start) continue;
    if (day >= nextYear) {
      year = ToBeijing(CloseStampOf(day)).year;
      nextYear = DaysFromCivil(year + 1, 1, 1);
    }
    if (year != eventYear) {
      eventYear = year;
      pendingExDate = ExDateOf(seed, s.id, year);
    }
    if (std::isnan(returns[i])) continue;  // suspended
    if (pendingExDate != 0 && day >= pendingExDate && traded) {
      const DividendTerms terms = DividendOf(seed, s.id, year);
      logGrowth += std::log((1.0 - terms.yield) / (1.0 + terms.bonusX1000 / 1000.0));
      pendingExDate = 0;
    }
    logGrowth += std::log1p(returns[i]);
    traded = true;
  }
  return std::exp(logGrowth);
}

bool PriceHistory::StartPriceKnown(const Security& s) const {
  if (!HasExRights(s)) return true;
  MutexLock lock(startMutex_);
  return startPrices_.count(s.id) != 0;
}

double PriceHistory::StartPriceOf(const Security& s, const std::vector<double>* returns) const {
  const Defaults d = DefaultsOf(s);
  if (!HasExRights(s)) return d.basePrice;
  {
    MutexLock lock(startMutex_);
    const auto found = startPrices_.find(s.id);
    if (found != startPrices_.end()) return found->second;
  }
  const size_t levelEnd = DaysThroughLevelDay();
  std::vector<double> walked;
  if (returns == nullptr || returns->size() < levelEnd) {
    walked = ModelReturns(s, 0, levelEnd);
    returns = &walked;
  }
  // Bounded, so that no walk before the level day starts at pennies or
  // beyond what a price field holds.
  const double start = std::clamp(d.basePrice / GrowthToLevelDay(s, *returns), 5000.0, 1.0e9);
  MutexLock lock(startMutex_);
  return startPrices_.emplace(s.id, start).first->second;
}

std::shared_ptr<const PriceHistory::History> PriceHistory::Build(const Security& s, int64_t lastDay, size_t detailed,
                                                                 std::vector<int32_t>* olderCloses,
                                                                 std::vector<int32_t>* olderReferences) const {
  auto history = std::make_shared<History>();
  history->security = &s;
  const Defaults d = DefaultsOf(s);
  history->tick = d.tick;
  const uint64_t seed = universe_.Seed();
  const uint64_t id = s.id;
  const int64_t start = std::max(FirstDay(), s.listDate > 0 ? DayOfDate(s.listDate) : FirstDay());
  const double limit = d.limitPercent / 100.0;
  const bool shares = HasExRights(s);
  const size_t end =
      static_cast<size_t>(std::upper_bound(tradingDays_.begin(), tradingDays_.end(), lastDay) - tradingDays_.begin());
  const size_t first =
      static_cast<size_t>(std::lower_bound(tradingDays_.begin(), tradingDays_.end(), start) - tradingDays_.begin());
  // One walk gives the returns of the days and, when not known yet, the
  // start price, which needs them through the level day.
  const std::vector<double> returns =
      ModelReturns(s, 0, StartPriceKnown(s) ? end : std::max(end, DaysThroughLevelDay()));
  size_t traded = 0;
  for (size_t i = first; i < end; ++i) traded += std::isnan(returns[i]) ? 0 : 1;
  // Only the newest `detailed` days get more than their close.
  const size_t detailFrom = traded > detailed ? traded - detailed : 0;

  int eventYear = 0;
  int64_t pendingExDate = 0;
  int year = 0;
  int64_t nextYear = INT64_MIN;  // the first day of the year after `year`
  // The walk goes on in the model's own prices, not rounded, so that the
  // rounding of each close never adds up and the level day's close is the
  // level; each day's band is the exchange's, about the rounded close.
  double model = StartPriceOf(s, &returns);
  const int32_t tick = d.tick;
  const int32_t floor = tick * 10;
  history->firstReference = std::max(floor, RoundTo(model, tick));
  int32_t previousClose = history->firstReference;
  history->days.reserve(olderCloses != nullptr ? traded - detailFrom : traded);
  if (olderCloses != nullptr) olderCloses->reserve(detailFrom);
  if (olderReferences != nullptr) olderReferences->reserve(detailFrom);
  size_t ordinal = 0;  // of the day among its traded days
  for (size_t i = first; i < end; ++i) {
    const int64_t day = tradingDays_[i];
    if (day >= nextYear) {
      year = ToBeijing(CloseStampOf(day)).year;
      nextYear = DaysFromCivil(year + 1, 1, 1);
    }
    if (shares && year != eventYear) {
      eventYear = year;
      pendingExDate = ExDateOf(seed, id, year);
    }
    const double r = returns[i];
    if (std::isnan(r)) continue;  // suspended

    int32_t reference = previousClose;
    if (shares && pendingExDate != 0 && day >= pendingExDate && ordinal > 0) {
      const DividendTerms terms = DividendOf(seed, id, year);
      ExRightsEvent event;
      event.day = day;
      event.cashX1000 =
          std::max<int32_t>(10, static_cast<int32_t>(std::lround(previousClose / 10000.0 * terms.yield * 1000)));
      event.bonusX1000 = terms.bonusX1000;
      model = model * (1.0 - terms.yield) / (1.0 + event.bonusX1000 / 1000.0);
      reference = RoundTo((previousClose - event.cashX1000 * 10.0) / (1.0 + event.bonusX1000 / 1000.0), tick);
      history->events.push_back(event);
      pendingExDate = 0;
    }

    auto normal = [&](uint64_t k) { return DayNormal(seed, id, day, k); };
    const double up = reference * (1 + limit), down = reference * (1 - limit);
    // Rounded to the tick, then into the band (never below the floor).
    const int64_t highest = static_cast<int64_t>(std::floor(up / tick)) * tick;
    const int64_t lowest = static_cast<int64_t>(std::ceil(down / tick)) * tick;
    auto inBand = [&](double p) {
      int64_t v = std::llround(p / tick) * tick;
      if (v > highest) v = std::max<int64_t>(highest, floor);
      if (v < lowest) v = lowest;
      return static_cast<int32_t>(std::clamp<int64_t>(v, floor, INT32_MAX / 2));
    };
    // The day's shape about the model's reference, its prices rounded into
    // the band about the rounded one.
    const double ref = model;
    MarketBar bar;
    bar.time = CloseStampOf(day);
    bar.close = inBand(ref * (1 + r));
    if (ordinal >= detailFrom) {
      bar.open = inBand(ref * (1 + std::clamp(normal(1) * d.volatility * 0.3, -limit, limit)));
      bar.high = std::max(bar.open, bar.close);
      bar.low = std::min(bar.open, bar.close);
      bar.high = std::max(bar.high, inBand(bar.high * (1 + std::fabs(normal(2)) * d.volatility * 0.5)));
      bar.low = std::min(bar.low, inBand(bar.low * (1 - std::fabs(normal(3)) * d.volatility * 0.5)));
      const double turnover =
          std::min(0.05, 0.004 + 0.3 * std::fabs(r) + 0.004 * UnitInterval(Hash(seed, HashKind::kVolume, id, day)));
      bar.volume = std::max<int64_t>(1, static_cast<int64_t>(d.floatShares / 100 * turnover));
      const double average = (double(bar.open) + bar.high + bar.low + bar.close) / 4.0 / 10000.0;
      bar.amount = static_cast<int64_t>(bar.volume * 100 * average);
      const double tilt = std::clamp(r * 2, -0.05, 0.05);
      bar.flowIn = static_cast<int64_t>(
          bar.amount * (0.20 + 0.25 * UnitInterval(Hash(seed, HashKind::kFlow, id, day, 0, 1)) + tilt));
      bar.flowOut = static_cast<int64_t>(
          bar.amount * (0.20 + 0.25 * UnitInterval(Hash(seed, HashKind::kFlow, id, day, 0, 2)) - tilt));
    }
    const int32_t exReference = reference != previousClose ? reference : 0;
    if (olderCloses != nullptr && ordinal < detailFrom) {
      olderCloses->push_back(bar.close);
      if (olderReferences != nullptr) olderReferences->push_back(exReference);
    } else {
      history->days.push_back(DayRecord{day, bar, exReference});
    }
    ++ordinal;
    model = ref * (1 + r);
    previousClose = bar.close;
  }
  return history;
}

std::vector<int32_t> PriceHistory::PathOf(const History& history, const DayRecord& record) const {
  const MarketBar& bar = record.bar;
  const uint64_t seed = universe_.Seed();
  const uint64_t id = history.security->id;
  const PathKey key{static_cast<int64_t>(id), record.day, bar.open, bar.high, bar.low, bar.close, history.tick};
  uint64_t hash = 0;
  for (int64_t part : key) hash = Mix64(hash ^ static_cast<uint64_t>(part));
  const size_t slot = hash % kKeptPaths;
  Mutex& lock = keptPathLocks_[slot % kKeptPathLocks];
  {
    MutexLock hold(lock);
    const KeptPath& kept = keptPaths_[slot];
    if (!kept.path.empty() && kept.key == key) return kept.path;
  }
  // The path touches the high and the low at hashed minutes.
  const auto [highAt, lowAt] = ExtremeMinutes(seed, id, record.day);
  const std::vector<std::pair<int, double>> anchors =
      SortedAnchors(highAt, lowAt, double(bar.open), double(bar.high), double(bar.low), double(bar.close));
  std::vector<double> bridge =
      BridgeBetween(seed, id, record.day, anchors, double(bar.low), double(bar.high), history.tick / 2.0);
  FitMeanToAverage(bridge, anchors, double(bar.low), double(bar.high), MinuteWeights(seed, id, record.day));
  std::vector<int32_t> path(kPathPoints);
  for (int t = 0; t < kPathPoints; ++t) path[t] = std::clamp(RoundTo(bridge[t], history.tick), bar.low, bar.high);
  for (const auto& anchor : anchors) path[anchor.first] = static_cast<int32_t>(anchor.second);
  MutexLock hold(lock);
  KeptPath& kept = keptPaths_[slot];
  kept.key = key;
  kept.path = path;  // into the store the slot had
  return path;
}

const std::vector<int64_t>& PriceHistory::TradingDays() const { return tradingDays_; }

bool PriceHistory::ModelTrades(const Security& s, size_t dayIndex) const {
  if (dayIndex >= tradingDays_.size()) return false;
  const int64_t day = tradingDays_[dayIndex];
  if (s.listDate > 0 && day < DayOfDate(s.listDate)) return false;
  return !SuspendedOn(universe_.Seed(), s, day);
}

double PriceHistory::ModelReturn(const Security& s, size_t dayIndex) const {
  if (dayIndex >= tradingDays_.size()) return 0.0;
  return DailyReturnOf(universe_.Seed(), s, DefaultsOf(s), tradingDays_[dayIndex], MarketFactor(dayIndex));
}

PriceHistory::ReturnWalk::ReturnWalk(const PriceHistory& prices, const Security& security)
    : prices_(&prices),
      security_(&security),
      industry_(IndustryWander(prices.universe_.Seed(), security)),
      own_(OwnWander(prices.universe_.Seed(), security)) {}

double PriceHistory::ReturnWalk::At(size_t dayIndex) {
  if (dayIndex >= prices_->tradingDays_.size()) return 0.0;
  return DailyReturnOf(prices_->universe_.Seed(), *security_, DefaultsOf(*security_), prices_->tradingDays_[dayIndex],
                       prices_->MarketFactor(dayIndex), &industry_, &own_);
}

ModelDay PriceHistory::ModelDayOf(const Security& s, size_t dayIndex) const {
  ModelDay out;
  if (!ModelTrades(s, dayIndex)) return out;
  const Defaults d = DefaultsOf(s);
  const uint64_t seed = universe_.Seed();
  const int64_t day = tradingDays_[dayIndex];
  const double limit = d.limitPercent / 100.0;
  out.traded = true;
  out.close = 1 + ModelReturn(s, dayIndex);
  out.open = 1 + std::clamp(DayNormal(seed, s.id, day, 1) * d.volatility * 0.3, -limit, limit);
  // High and low as the bars make them, within the daily band.
  out.high = std::min(
      1 + limit, std::max(out.open, out.close) * (1 + std::fabs(DayNormal(seed, s.id, day, 2)) * d.volatility * 0.5));
  out.low = std::max(
      1 - limit, std::min(out.open, out.close) * (1 - std::fabs(DayNormal(seed, s.id, day, 3)) * d.volatility * 0.5));
  out.high = std::max(out.high, std::max(out.open, out.close));
  out.low = std::min(out.low, std::min(out.open, out.close));
  return out;
}

std::vector<double> PriceHistory::ModelPath(const Security& s, int64_t day, const ModelDay& shape,
                                            double tickShare) const {
  const uint64_t seed = universe_.Seed();
  const auto [highAt, lowAt] = ExtremeMinutes(seed, s.id, day);
  const std::vector<std::pair<int, double>> anchors =
      SortedAnchors(highAt, lowAt, shape.open, shape.high, shape.low, shape.close);
  std::vector<double> path = BridgeBetween(seed, s.id, day, anchors, shape.low, shape.high, tickShare / 2);
  FitMeanToAverage(path, anchors, shape.low, shape.high, MinuteWeights(seed, s.id, day));
  for (const auto& anchor : anchors) path[anchor.first] = anchor.second;
  return path;
}

namespace {

// Lots traded in each minute 1..240, summing to the day's volume: more at
// the open and the close.
std::vector<int64_t> MinuteVolumes(uint64_t seed, uint64_t id, int64_t day, int64_t volume) {
  const std::vector<double> weight = MinuteWeights(seed, id, day);
  double total = 0;
  for (int m = 1; m <= kMinutes; ++m) total += weight[m];
  std::vector<int64_t> out(kMinutes + 1, 0);
  int64_t given = 0;
  for (int m = 1; m <= kMinutes; ++m) {
    out[m] = static_cast<int64_t>(volume * weight[m] / total);
    given += out[m];
  }
  out[kMinutes] += volume - given;
  return out;
}

// Yuan traded in each minute 1..240 at the minute's mean price, scaled so
// that they add up to the day's amount: the forming bar at the close is the
// day bar, and the intraday figures add up to the day's.
std::vector<int64_t> MinuteAmounts(const std::vector<int64_t>& volumes, const std::vector<int32_t>& path,
                                   int64_t dayAmount) {
  std::vector<double> raw(kMinutes + 1, 0.0);
  double total = 0;
  for (int m = 1; m <= kMinutes; ++m) {
    raw[m] = volumes[m] * 100 * (double(path[m - 1]) + path[m]) / 2.0 / 10000.0;
    total += raw[m];
  }
  std::vector<int64_t> out(kMinutes + 1, 0);
  const double scale = total > 0 && dayAmount > 0 ? double(dayAmount) / total : 1.0;
  int64_t given = 0;
  for (int m = 1; m <= kMinutes; ++m) {
    out[m] = static_cast<int64_t>(raw[m] * scale);
    given += out[m];
  }
  if (dayAmount > 0 && total > 0) out[kMinutes] += dayAmount - given;
  return out;
}

// The main-force inflow and outflow of each minute 1..240: a share of the
// minute's amount about 30 %, tilted by the minute's move, scaled so that
// each adds up to the day bar's (dayIn, dayOut). The forming day bar's flows
// at a minute are their sums so far, and at the close the day's.
void MinuteFlows(uint64_t seed, uint64_t id, int64_t day, const std::vector<int32_t>& path,
                 const std::vector<int64_t>& amounts, int64_t dayIn, int64_t dayOut, std::vector<int64_t>& in,
                 std::vector<int64_t>& out) {
  std::vector<double> rawIn(kMinutes + 1, 0.0), rawOut(kMinutes + 1, 0.0);
  double totalIn = 0, totalOut = 0;
  for (int m = 1; m <= kMinutes; ++m) {
    const int32_t o = path[m - 1], c = path[m];
    const double share = 0.25 * (UnitInterval(Hash(seed, HashKind::kFlow, id, day, m, 1)) - 0.5);
    const double tilt = std::clamp((double(c) - o) / std::max(o, 1) * 5, -0.1, 0.1);
    rawIn[m] = std::max(0.0, double(amounts[m]) * (0.3 + share + tilt));
    rawOut[m] = std::max(0.0, double(amounts[m]) * (0.3 - share - tilt));
    totalIn += rawIn[m];
    totalOut += rawOut[m];
  }
  auto scaled = [](const std::vector<double>& raw, double total, int64_t dayTotal, std::vector<int64_t>& to) {
    to.assign(kMinutes + 1, 0);
    if (total <= 0 || dayTotal <= 0) return;
    const double scale = double(dayTotal) / total;
    int64_t given = 0;
    for (int m = 1; m <= kMinutes; ++m) {
      to[m] = static_cast<int64_t>(raw[m] * scale);
      given += to[m];
    }
    to[kMinutes] += dayTotal - given;
  };
  scaled(rawIn, totalIn, dayIn, in);
  scaled(rawOut, totalOut, dayOut, out);
}

}  // namespace

MarketBar PriceHistory::DayBarAt(const History& history, const DayRecord& record, int minutes,
                                 const MinutePathShaper& paths, const MinuteTurnoverSource& turnover) const {
  if (minutes >= kMinutes) return record.bar;
  std::vector<MarketBar> minuteBars;
  IntradayBars(history, record, minutes, 1, minuteBars, paths, turnover);
  MarketBar bar = record.bar;
  bar.open = record.bar.open;
  bar.high = bar.low = bar.close = bar.open;
  bar.volume = bar.amount = bar.flowIn = bar.flowOut = 0;
  for (const MarketBar& m : minuteBars) {
    bar.high = std::max(bar.high, m.high);
    bar.low = std::min(bar.low, m.low);
    bar.close = m.close;
    bar.volume += m.volume;
    bar.amount += m.amount;
    bar.flowIn += m.flowIn;
    bar.flowOut += m.flowOut;
  }
  return bar;
}

void PriceHistory::IntradayBars(const History& history, const DayRecord& record, int minutes, int period,
                                std::vector<MarketBar>& out, const MinutePathShaper& paths,
                                const MinuteTurnoverSource& turnover) const {
  std::vector<int32_t> path = PathOf(history, record);
  if (paths) {
    paths(record.day, path);
    if (path.size() != static_cast<size_t>(kPathPoints)) path = PathOf(history, record);
  }
  const uint64_t seed = universe_.Seed();
  const uint64_t id = history.security->id;
  std::vector<int64_t> volumes, amounts, flowIn, flowOut;
  MinuteTurnover given;
  if (turnover && turnover(record.day, given) && given.volumes.size() == static_cast<size_t>(kPathPoints) &&
      given.amounts.size() == static_cast<size_t>(kPathPoints) &&
      given.flowIn.size() == static_cast<size_t>(kPathPoints) &&
      given.flowOut.size() == static_cast<size_t>(kPathPoints)) {
    volumes = std::move(given.volumes);
    amounts = std::move(given.amounts);
    flowIn = std::move(given.flowIn);
    flowOut = std::move(given.flowOut);
  } else {
    volumes = MinuteVolumes(seed, id, record.day, record.bar.volume);
    amounts = MinuteAmounts(volumes, path, record.bar.amount);
    MinuteFlows(seed, id, record.day, path, amounts, record.bar.flowIn, record.bar.flowOut, flowIn, flowOut);
  }
  MarketBar block;
  bool open = false;
  for (int m = 1; m <= std::min(minutes, kMinutes); ++m) {
    const int32_t o = path[m - 1], c = path[m];
    const int64_t amount = amounts[m];
    const int64_t in = flowIn[m];
    const int64_t outFlow = flowOut[m];
    if (!open) {
      block = MarketBar();
      block.open = o;
      block.high = std::max(o, c);
      block.low = std::min(o, c);
      open = true;
    }
    block.high = std::max({block.high, o, c});
    block.low = std::min({block.low, o, c});
    block.close = c;
    block.volume += volumes[m];
    block.amount += amount;
    block.flowIn += in;
    block.flowOut += outFlow;
    const int blockEnd = ((m - 1) / period + 1) * period;
    block.time = MinuteStamp(record.day, blockEnd);  // the block's final stamp, even while it forms
    if (m == blockEnd || m == minutes) {
      out.push_back(block);
      open = false;
    }
  }
}

bool PriceHistory::AddMinuteTurnover(const RecentDays& recent, int64_t day, MinuteTurnover& sum) const {
  if (recent.security == nullptr) return false;
  const int64_t stamp = CloseStampOf(day);
  const auto bar = std::lower_bound(recent.bars.begin(), recent.bars.end(), stamp,
                                    [](const MarketBar& b, int64_t t) { return b.time < t; });
  if (bar == recent.bars.end() || bar->time != stamp) return false;
  History single;
  single.security = recent.security;
  single.tick = recent.tick;
  const std::vector<int32_t> path = PathOf(single, DayRecord{day, *bar, 0});
  const uint64_t seed = universe_.Seed();
  const uint64_t id = recent.security->id;
  // As IntradayBars cuts the share's own minutes.
  const std::vector<int64_t> volumes = MinuteVolumes(seed, id, day, bar->volume);
  const std::vector<int64_t> amounts = MinuteAmounts(volumes, path, bar->amount);
  std::vector<int64_t> flowIn, flowOut;
  MinuteFlows(seed, id, day, path, amounts, bar->flowIn, bar->flowOut, flowIn, flowOut);
  for (std::vector<int64_t>* v : {&sum.volumes, &sum.amounts, &sum.flowIn, &sum.flowOut}) v->resize(kPathPoints, 0);
  for (int m = 1; m <= kMinutes; ++m) {
    sum.volumes[m] += volumes[m];
    sum.amounts[m] += amounts[m];
    sum.flowIn[m] += flowIn[m];
    sum.flowOut[m] += flowOut[m];
  }
  return true;
}

std::vector<MarketBar> PriceHistory::Bars(StockId stock, BarPeriod period, int64_t nowUtc, int count,
                                          const DayBarShaper& shaper, const MinutePathShaper& paths,
                                          const MinuteTurnoverSource& turnover) {
  std::vector<MarketBar> out;
  std::shared_ptr<const History> history = HistoryOf(stock);
  if (!history || count < 1) return out;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const std::vector<DayRecord>& days = history->days;
  // Days up to now; today once it has opened: from 09:30 its bar stands at
  // the open, as the quote does.
  size_t end = DaysThrough(*history, now.day);
  int todayMinutes = kMinutes;
  if (end > 0 && days[end - 1].day == now.day) {
    todayMinutes = now.minutes;
    const BeijingDateTime local = ToBeijing(nowUtc);
    if (todayMinutes == 0 && local.hour * 60 + local.minute < 9 * 60 + 30) --end;
  }
  auto dayBar = [&](size_t i) {
    const bool forming = i + 1 == end && days[i].day == now.day;
    MarketBar bar = forming ? DayBarAt(*history, days[i], todayMinutes, paths, turnover) : days[i].bar;
    if (shaper) shaper(days[i].day, forming ? todayMinutes : kMinutes, bar);
    return bar;
  };
  constexpr int kWarmUp = 120;  // bars before the window that the signals need
  // An ex-rights day's move is measured from its reference price, not from
  // the close before it: its factor. A shaped series (an aggregate) has
  // none.
  auto exFactor = [&](size_t i) {
    if (shaper || i == 0 || days[i].exReference <= 0 || days[i - 1].bar.close <= 0) return 1.0;
    return double(days[i].exReference) / days[i - 1].bar.close;
  };
  if (period == BarPeriod::kDay || period == BarPeriod::kWeek || period == BarPeriod::kMonth) {
    std::vector<MarketBar> all;
    all.reserve(end);
    // Of each bar: the product of its days' ex-rights factors.
    std::vector<double> factors;
    for (size_t i = 0; i < end; ++i) {
      const MarketBar bar = dayBar(i);
      if (period == BarPeriod::kDay) {
        all.push_back(bar);
        factors.push_back(exFactor(i));
        continue;
      }
      // The stamp of the week's (month's) last trading day: no later than
      // its Friday (its last day), and never a holiday's.
      int64_t last = days[i].day;
      if (period == BarPeriod::kWeek) {
        last += 5 - WeekdayOf(last);
      } else {
        const BeijingDateTime t = ToBeijing(CloseStampOf(last));
        const int64_t nextMonth =
            t.month == 12 ? DaysFromCivil(t.year + 1, 1, 1) : DaysFromCivil(t.year, t.month + 1, 1);
        last = nextMonth - 1;
      }
      while (!IsTradingDay(last)) --last;
      const int64_t stamp = CloseStampOf(last);
      if (!all.empty() && all.back().time == stamp) {
        MarketBar& agg = all.back();
        agg.high = std::max(agg.high, bar.high);
        agg.low = std::min(agg.low, bar.low);
        agg.close = bar.close;
        agg.volume += bar.volume;
        agg.amount += bar.amount;
        agg.flowIn += bar.flowIn;
        agg.flowOut += bar.flowOut;
        factors.back() *= exFactor(i);
      } else {
        MarketBar agg = bar;
        agg.time = stamp;
        all.push_back(agg);
        factors.push_back(exFactor(i));
      }
    }
    std::vector<int32_t> references(all.size(), 0);
    for (size_t k = 1; k < all.size(); ++k) {
      if (factors[k] != 1.0) references[k] = static_cast<int32_t>(std::lround(all[k - 1].close * factors[k]));
    }
    ComputeSignalWords(all, &references);
    const size_t from = all.size() > size_t(count) ? all.size() - count : 0;
    out.assign(all.begin() + from, all.end());
    return out;
  }
  int minutesPer = 1;
  switch (period) {
    case BarPeriod::kMinute5: minutesPer = 5; break;
    case BarPeriod::kMinute15: minutesPer = 15; break;
    case BarPeriod::kMinute30: minutesPer = 30; break;
    case BarPeriod::kHour: minutesPer = 60; break;
    default: minutesPer = 1; break;
  }
  const size_t perDay = kMinutes / minutesPer;
  const size_t wanted = size_t(count) + kWarmUp;
  const size_t daysNeeded = wanted / perDay + 2;
  const size_t first = end > daysNeeded ? end - daysNeeded : 0;
  auto minutesOf = [&](size_t i) { return i + 1 == end && days[i].day == now.day ? todayMinutes : kMinutes; };
  // The bars before the last `count` only warm the signal words up, which
  // read closes alone: their days go without the minute turnover, which for
  // an index or a sector sums every member's minutes of the day.
  size_t turnoverFrom = end;
  for (size_t i = end, shown = 0; i > first && shown < size_t(count);) {
    --i;
    turnoverFrom = i;
    shown += static_cast<size_t>((std::min(minutesOf(i), kMinutes) + minutesPer - 1) / minutesPer);
  }
  const MinuteTurnoverSource none;
  std::vector<MarketBar> all;
  all.reserve((end - first) * perDay);
  // The first bar of an ex-rights day moves from the day's reference price.
  std::vector<int32_t> references;
  for (size_t i = first; i < end; ++i) {
    const size_t before = all.size();
    IntradayBars(*history, days[i], minutesOf(i), minutesPer, all, paths, i >= turnoverFrom ? turnover : none);
    references.resize(all.size(), 0);
    if (all.size() > before && before > 0 && exFactor(i) != 1.0) {
      references[before] = static_cast<int32_t>(std::lround(all[before - 1].close * exFactor(i)));
    }
  }
  ComputeSignalWords(all, &references);
  const size_t from = all.size() > size_t(count) ? all.size() - count : 0;
  out.assign(all.begin() + from, all.end());
  return out;
}

bool PriceHistory::SuspendedAt(StockId stock, int64_t nowUtc) {
  const MarketInstant now = MarketInstantOf(nowUtc);
  if (!now.tradingDay) return false;
  std::shared_ptr<const History> history = HistoryOf(stock);
  if (!history || history->days.empty() || history->days.front().day > now.day) return false;
  return DayOf(*history, now.day) == nullptr;
}

int32_t PriceHistory::CloseOnOrBefore(StockId stock, int64_t day) {
  std::shared_ptr<const History> history = HistoryOf(stock);
  if (!history) return 0;
  const size_t end = DaysThrough(*history, day);
  return end == 0 ? 0 : history->days[end - 1].bar.close;
}

size_t PriceHistory::DaysThrough(const History& history, int64_t day) {
  return std::upper_bound(history.days.begin(), history.days.end(), day,
                          [](int64_t d, const DayRecord& r) { return d < r.day; }) -
         history.days.begin();
}

bool PriceHistory::QuoteAt(StockId stock, int64_t nowUtc, MarketQuote* out) {
  std::shared_ptr<const History> history = HistoryOf(stock);
  if (!history || out == nullptr) return false;
  const std::vector<DayRecord>& days = history->days;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const size_t end = DaysThrough(*history, now.day);
  if (end == 0) return false;
  const size_t t = end - 1;
  auto referenceOf = [&](size_t i) { return ReferenceOf(*history, i); };
  if (days[t].day != now.day) {
    if (now.tradingDay) {  // suspended today
      out->last = out->previousClose = days[t].bar.close;
    } else {
      out->last = days[t].bar.close;
      out->previousClose = referenceOf(t);
    }
    return true;
  }
  out->previousClose = referenceOf(t);
  const BeijingDateTime local = ToBeijing(nowUtc);
  if (local.hour * 60 + local.minute < 9 * 60 + 30) {
    out->last = out->previousClose;  // before the open, and through the auction
  } else if (now.minutes >= kMinutes) {
    out->last = days[t].bar.close;
  } else {
    out->last = PathOf(*history, days[t])[static_cast<size_t>(now.minutes)];
  }
  return true;
}

namespace {

// ContinueSignalWords over a series given by its closes: closeAt(i) for i
// in 0..n-1, referenceAt(i) the price bar i's move is measured from (0: the
// close before it), signalAt(i) the word to set for i from `from` on,
// `state` the short-term state the words carry on from.
template <typename CloseAt, typename ReferenceAt, typename SignalAt>
void SignalWordsOver(size_t n, const CloseAt& closeAt, const ReferenceAt& referenceAt, const SignalAt& signalAt,
                     size_t from, size_t offset, uint32_t state) {
  // The moving averages of the closes at the bar and the two before it,
  // carried along the series: the running sum adds and drops the closes in
  // order, which (the closes being whole units below 2^31) keeps it exact.
  struct Average {
    size_t period;
    double sum = 0;
    double at[3] = {0, 0, 0};  // at bar i, i - 1, i - 2
    void Step(size_t i, const CloseAt& closeAt) {
      sum += closeAt(i);
      if (i >= period) sum -= closeAt(i - period);
      at[2] = at[1];
      at[1] = at[0];
      at[0] = i + 1 >= period ? sum / period / 10000.0 : 0.0;
    }
  };
  Average m18{18}, m90{90}, m60{60}, m120{120};
  for (size_t i = 0; i < n; ++i) {
    m18.Step(i, closeAt);
    m90.Step(i, closeAt);
    m60.Step(i, closeAt);
    m120.Step(i, closeAt);
    if (i < from) continue;
    const size_t number = i + offset;  // in the whole series
    if (number == 89) {
      state = 2;
    } else if (number >= 90) {
      const double c = closeAt(i) / 10000.0;
      double up, down;
      SignalBandOf(c, &up, &down);
      switch (state) {
        case 2: {
          const double distance = m90.at[0] == 0 ? 0 : (c - m90.at[0]) / m90.at[0];
          const bool stays =
              c <= m18.at[0] * up || m18.at[0] <= m18.at[1] || (m90.at[1] > m90.at[0] && distance >= -0.1);
          state = stays ? 2 : 1;
          break;
        }
        case 4: {
          const bool falls = m18.at[2] > m18.at[1] && m18.at[1] > m18.at[0] && c < down * m18.at[0] &&
                             closeAt(i - 1) / 10000.0 < down * m18.at[1];
          state = falls ? 3 : 4;
          break;
        }
        case 1: state = 4; break;
        default: state = 2; break;
      }
      // The bar's own move overrides the averages: a bar down hard ends the
      // long state (a sell point), one up hard the short state (a buy
      // point), however slowly the averages turn.
      const int32_t reference = referenceAt(i) > 0 ? referenceAt(i) : i > 0 ? closeAt(i - 1) : 0;
      const int hard = SignalHardMove(closeAt(i), reference);
      if (hard < 0 && (state == 4 || state == 1)) state = 3;
      if (hard > 0 && (state == 2 || state == 3)) state = 1;
    }
    uint32_t mid = 0;
    if (number >= 120) {
      if (m60.at[1] <= m120.at[1] && m60.at[0] > m120.at[0]) mid = 1;
      if (m60.at[1] >= m120.at[1] && m60.at[0] < m120.at[0]) mid = 3;
    }
    signalAt(i) = state | (mid << 8);
  }
}

}  // namespace

PriceHistory::RecentDays PriceHistory::RecentDaysOf(const Security& security, int64_t day, size_t keep) const {
  RecentDays out;
  out.security = &security;
  keep = std::max(keep, kRecentMinimum);
  // The history lives only through this call, and goes no further than the
  // day; of the days older than those kept only the closes are made, which
  // is all the signal words read.
  std::vector<int32_t> older, olderReferences;
  const std::shared_ptr<const History> history = Build(security, day, keep, &older, &olderReferences);
  out.tick = history->tick;
  const size_t kept = history->days.size();
  if (kept == 0) return out;
  // The signal words need every close from the first: the state machine
  // carries through the whole series.
  out.before = older.size();
  out.bars.reserve(kept);
  for (const DayRecord& record : history->days) out.bars.push_back(record.bar);
  uint32_t olderSignal = 0;
  SignalWordsOver(
      out.before + kept, [&](size_t i) { return i < out.before ? older[i] : out.bars[i - out.before].close; },
      [&](size_t i) { return i < out.before ? olderReferences[i] : history->days[i - out.before].exReference; },
      [&](size_t i) -> uint32_t& { return i < out.before ? olderSignal : out.bars[i - out.before].signal; }, 0, 0, 0);
  // Its day before the last is kept too (at least kRecentMinimum are).
  out.lastReference = ReferenceOf(*history, kept - 1);
  return out;
}

std::vector<MarketBar> PriceHistory::WholeDaysOf(const Security& security, int64_t day) const {
  const std::shared_ptr<const History> history = Build(security, day);
  std::vector<MarketBar> out;
  out.reserve(history->days.size());
  for (const DayRecord& record : history->days) out.push_back(record.bar);
  return out;
}

namespace {

int64_t DayOfStamp(int64_t stamp) { return (stamp + kBeijingOffsetSeconds) / kSecondsPerDay; }

bool BeforeTheOpen(int64_t nowUtc) {
  const BeijingDateTime local = ToBeijing(nowUtc);
  return local.hour * 60 + local.minute < 9 * 60 + 30;
}

}  // namespace

std::vector<MarketBar> PriceHistory::DayBarsFrom(const RecentDays& recent, int64_t nowUtc, size_t count) const {
  std::vector<MarketBar> out;
  if (recent.bars.empty() || count < 1 || recent.security == nullptr) return out;
  const MarketInstant now = MarketInstantOf(nowUtc);
  // As Bars: today's bar from 09:30, cut at the minute the clock has reached.
  size_t end = recent.bars.size();
  const bool today = DayOfStamp(recent.bars.back().time) == now.day;
  if (today && now.minutes == 0 && BeforeTheOpen(nowUtc)) --end;
  const bool forming = today && end == recent.bars.size() && now.minutes < kMinutes;
  if (!forming) {
    const size_t from = end > count ? end - count : 0;
    out.assign(recent.bars.begin() + static_cast<std::ptrdiff_t>(from),
               recent.bars.begin() + static_cast<std::ptrdiff_t>(end));
    return out;
  }
  History single;
  single.security = recent.security;
  single.tick = recent.tick;
  const DayRecord record{now.day, recent.bars.back(), 0};
  std::vector<MarketBar> series(recent.bars.begin(), recent.bars.end());
  series.back() = DayBarAt(single, record, now.minutes, MinutePathShaper(), MinuteTurnoverSource());
  std::vector<int32_t> references(series.size(), 0);
  references.back() = recent.lastReference;
  ContinueSignalWords(series, series.size() - 1, recent.before, &references);
  const size_t from = series.size() > count ? series.size() - count : 0;
  out.assign(series.begin() + static_cast<std::ptrdiff_t>(from), series.end());
  return out;
}

bool PriceHistory::QuoteFrom(const RecentDays& recent, int64_t nowUtc, MarketQuote* out) const {
  if (recent.bars.empty() || out == nullptr || recent.security == nullptr) return false;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const MarketBar& last = recent.bars.back();
  // As QuoteAt.
  if (DayOfStamp(last.time) != now.day) {
    if (now.tradingDay) {  // suspended today
      out->last = out->previousClose = last.close;
    } else {
      out->last = last.close;
      out->previousClose = recent.lastReference;
    }
    return true;
  }
  out->previousClose = recent.lastReference;
  if (BeforeTheOpen(nowUtc)) {
    out->last = out->previousClose;
  } else if (now.minutes >= kMinutes) {
    out->last = last.close;
  } else {
    History single;
    single.security = recent.security;
    single.tick = recent.tick;
    out->last = PathOf(single, DayRecord{now.day, last, 0})[static_cast<size_t>(now.minutes)];
  }
  return true;
}

int32_t PriceHistory::ReferenceOf(const History& history, size_t i) const {
  const std::vector<DayRecord>& days = history.days;
  const int32_t previous = i > 0 ? days[i - 1].bar.close : history.firstReference;
  for (const ExRightsEvent& e : history.events) {
    if (e.day != days[i].day) continue;
    return RoundTo((previous - e.cashX1000 * 10.0) / (1.0 + e.bonusX1000 / 1000.0), history.tick);
  }
  return previous;
}

bool PriceHistory::SessionAt(StockId stock, int64_t nowUtc, IntradaySession* out) {
  std::shared_ptr<const History> history = HistoryOf(stock);
  if (!history || out == nullptr) return false;
  const std::vector<DayRecord>& days = history->days;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const size_t end = DaysThrough(*history, now.day);
  if (end == 0) return false;
  const size_t t = end - 1;
  IntradaySession session;
  session.tick = history->tick;
  if (days[t].day != now.day && now.tradingDay) {  // suspended today: nothing trades
    session.day = now.day;
    session.previousClose = days[t].bar.close;
    *out = std::move(session);
    return true;
  }
  const DayRecord& record = days[t];
  session.day = record.day;
  session.previousClose = ReferenceOf(*history, t);
  session.dayVolume = record.bar.volume;
  const Security& s = *history->security;
  if (!IsIndexGroup(s.group) && !IsSectorGroup(s.group)) {
    const double limit = DefaultsOf(s).limitPercent / 100.0;
    session.limitUp = RoundTo(session.previousClose * (1 + limit), history->tick);
    session.limitDown = RoundTo(session.previousClose * (1 - limit), history->tick);
  }
  if (record.day == now.day) {
    const BeijingDateTime local = ToBeijing(nowUtc);
    if (local.hour * 60 + local.minute < 9 * 60 + 30) {  // before the open, and through the auction
      *out = std::move(session);
      return true;
    }
    session.minutes = now.minutes;
  } else {
    session.minutes = kMinutes;  // a day without trading: the last session whole
  }
  session.opened = true;
  session.path = PathOf(*history, record);
  PriceSessionMinutes(universe_.Seed(), s.id, record.day, record.bar.volume, record.bar.amount, session);
  *out = std::move(session);
  return true;
}

void PriceHistory::PriceSessionMinutes(uint64_t seed, StockId id, int64_t day, int64_t dayVolume, int64_t dayAmount,
                                       IntradaySession& session) {
  const std::vector<int64_t> perMinute = MinuteVolumes(seed, id, day, dayVolume);
  // As the minute bars price it, so that the sums are the forming bar's.
  const std::vector<int64_t> amounts = MinuteAmounts(perMinute, session.path, dayAmount);
  session.volumes.assign(kPathPoints, 0);
  session.amounts.assign(kPathPoints, 0);
  for (int m = 1; m <= kMinutes; ++m) {
    session.volumes[m] = perMinute[m];
    session.amounts[m] = amounts[m];
  }
  // The opening match takes a fifth of the first minute's lots, at the open.
  session.volumes[0] = session.volumes[1] / 5;
  session.volumes[1] -= session.volumes[0];
  session.amounts[0] = static_cast<int64_t>(session.volumes[0] * 100 * (session.path[0] / 10000.0));
  session.amounts[1] -= session.amounts[0];
}

bool PriceHistory::SessionFrom(const RecentDays& recent, int64_t nowUtc, IntradaySession* out) const {
  if (recent.bars.empty() || out == nullptr || recent.security == nullptr) return false;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const MarketBar& last = recent.bars.back();
  const int64_t lastDay = DayOfStamp(last.time);
  // As SessionAt, with the last kept day in the place of the history's.
  IntradaySession session;
  session.tick = recent.tick;
  if (lastDay != now.day && now.tradingDay) {  // suspended today: nothing trades
    session.day = now.day;
    session.previousClose = last.close;
    *out = std::move(session);
    return true;
  }
  session.day = lastDay;
  session.previousClose = recent.lastReference;
  session.dayVolume = last.volume;
  const Security& s = *recent.security;
  if (!IsIndexGroup(s.group) && !IsSectorGroup(s.group)) {
    const double limit = DefaultsOf(s).limitPercent / 100.0;
    session.limitUp = RoundTo(session.previousClose * (1 + limit), recent.tick);
    session.limitDown = RoundTo(session.previousClose * (1 - limit), recent.tick);
  }
  if (lastDay == now.day) {
    if (BeforeTheOpen(nowUtc)) {
      *out = std::move(session);
      return true;
    }
    session.minutes = now.minutes;
  } else {
    session.minutes = kMinutes;
  }
  session.opened = true;
  History single;
  single.security = recent.security;
  single.tick = recent.tick;
  session.path = PathOf(single, DayRecord{lastDay, last, 0});
  PriceSessionMinutes(universe_.Seed(), s.id, lastDay, last.volume, last.amount, session);
  *out = std::move(session);
  return true;
}

std::vector<ExRightsEvent> PriceHistory::ExRights(StockId stock, int64_t nowUtc) {
  std::vector<ExRightsEvent> out;
  std::shared_ptr<const History> history = HistoryOf(stock);
  if (!history) return out;
  const MarketInstant now = MarketInstantOf(nowUtc);
  for (const ExRightsEvent& event : history->events) {
    if (event.day <= now.day) out.push_back(event);
  }
  return out;
}

const PriceHistory::DayRecord* PriceHistory::DayOf(const History& history, int64_t day) {
  auto found = std::lower_bound(history.days.begin(), history.days.end(), day,
                                [](const DayRecord& r, int64_t d) { return r.day < d; });
  return found == history.days.end() || found->day != day ? nullptr : &*found;
}

std::vector<int32_t> PriceHistory::MinutePath(StockId stock, int64_t day) {
  std::shared_ptr<const History> history = HistoryOf(stock);
  const DayRecord* record = history ? DayOf(*history, day) : nullptr;
  return record ? PathOf(*history, *record) : std::vector<int32_t>();
}

int32_t PriceHistory::CloseOf(StockId stock, int64_t day) {
  std::shared_ptr<const History> history = HistoryOf(stock);
  const DayRecord* record = history ? DayOf(*history, day) : nullptr;
  return record ? record->bar.close : 0;
}

std::string PriceHistory::OptionNameUtf8(uint32_t code) {
  char strike[16];
  std::snprintf(strike, sizeof(strike), "%u", 2300 + 100 * ((code - 1) / 2));
  return std::string(code % 2 ? u8"50ETF购3月" : u8"50ETF沽3月") + strike;
}

namespace {

// The fourth Wednesday of a month, or the trading day after it when that
// is a holiday.
int64_t FourthWednesday(int year, int month) {
  int64_t d = DaysFromCivil(year, month, 1);
  while (WeekdayOf(d) != 3) ++d;
  d += 21;
  while (!IsTradingDay(d)) ++d;
  return d;
}

// An option's expiry: the fourth Wednesday of the month (FourthWednesday),
// or of the next one once that has passed.
int64_t ExpiryAfter(int64_t today) {
  const BeijingDateTime t = ToBeijing(CloseStampOf(today));
  int64_t expiry = FourthWednesday(t.year, t.month);
  if (expiry < today) expiry = t.month == 12 ? FourthWednesday(t.year + 1, 1) : FourthWednesday(t.year, t.month + 1);
  return expiry;
}

// Intrinsic value plus a time value decaying to the expiry, x 10000.
int32_t OptionValue(bool call, double strike, double underlying, int64_t today) {
  const double intrinsic = std::max(0.0, call ? underlying - strike : strike - underlying);
  const double timeValue = underlying * 0.03 * std::sqrt(std::max<int64_t>(1, ExpiryAfter(today) - today) / 30.0);
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(intrinsic + timeValue)));
}

}  // namespace

std::vector<MarketBar> PriceHistory::OptionBars(uint32_t code, int64_t nowUtc, int count) {
  std::vector<MarketBar> out;
  if (code < 1 || code > 8 || count < 1) return out;
  double strike = 0;
  std::vector<MarketBar> all = OptionSeries(code, nowUtc, &strike);
  const size_t from = all.size() > size_t(count) ? all.size() - count : 0;
  out.assign(all.begin() + from, all.end());
  return out;
}

bool PriceHistory::OptionSessionAt(uint32_t code, int64_t nowUtc, OptionSession* out) {
  if (code < 1 || code > 8 || out == nullptr) return false;
  double strike = 0;
  const std::vector<MarketBar> all = OptionSeries(code, nowUtc, &strike);
  if (all.empty()) return false;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const MarketBar& last = all.back();
  const int64_t lastDay = (last.time + kBeijingOffsetSeconds) / kSecondsPerDay;
  OptionSession session;
  if (lastDay != now.day && now.tradingDay) {  // today has not traded yet
    session.day = now.day;
    session.previousSettle = last.close;
    session.daysToExpiry = static_cast<int>(ExpiryAfter(now.day) - now.day);
    *out = std::move(session);
    return true;
  }
  session.day = lastDay;
  session.opened = true;
  session.minutes = lastDay == now.day ? now.minutes : kMinutes;
  session.previousSettle = all.size() > 1 ? all[all.size() - 2].close : last.open;
  session.daysToExpiry = static_cast<int>(ExpiryAfter(lastDay) - lastDay);
  session.bar = last;
  // The day so far walks from the open to the close at this minute and
  // touches the bar's high and low on the way, so that the ticks, the quote
  // and the day bar agree on all four (an option's time value barely moves
  // with the underlying's minutes, which left the line flat below a high it
  // never reached).
  const int until = session.minutes;
  const uint64_t id = (uint64_t{50} << 24) | code;
  std::vector<std::pair<int, double>> anchors;
  if (until >= 3) {
    const uint64_t seed = universe_.Seed();
    const int highAt = static_cast<int>(UniformInt(Hash(seed, HashKind::kMinutePath, id, lastDay, 0, 1), 1, until - 1));
    int lowAt = static_cast<int>(UniformInt(Hash(seed, HashKind::kMinutePath, id, lastDay, 0, 2), 1, until - 2));
    if (lowAt >= highAt) ++lowAt;
    anchors = SortedAnchors(highAt, lowAt, last.open, last.high, last.low, last.close);
    anchors.back().first = until;
  } else {
    anchors = {{0, double(last.open)}, {until, double(last.close)}};
  }
  if (anchors.back().first < kMinutes) anchors.emplace_back(kMinutes, double(last.close));
  if (anchors.front().first == anchors[1].first) anchors.erase(anchors.begin());  // a day of minute 0
  const std::vector<double> walk =
      BridgeBetween(universe_.Seed(), id, lastDay, anchors, double(last.low), double(last.high), 1.0);
  session.path.assign(kPathPoints, last.close);
  for (int m = 0; m < kPathPoints; ++m) {
    session.path[static_cast<size_t>(m)] =
        std::clamp(static_cast<int32_t>(std::lround(walk[static_cast<size_t>(m)])), last.low, last.high);
  }
  for (const auto& anchor : anchors)
    session.path[static_cast<size_t>(anchor.first)] = static_cast<int32_t>(anchor.second);
  session.path[0] = until == 0 ? last.close : last.open;
  session.path[static_cast<size_t>(until)] = last.close;  // the bar's close, to the unit
  *out = std::move(session);
  return true;
}

std::vector<MarketBar> PriceHistory::OptionSeries(uint32_t code, int64_t nowUtc, double* strikeOut) {
  const std::vector<MarketBar> underlying =
      Bars(MakeStockId(510050, kMarketShanghai), BarPeriod::kDay, nowUtc, 1 << 30);
  const int64_t listed = CloseStampOf(DaysFromCivil(2015, 2, 9));
  const bool call = code % 2 == 1;
  const double strikeShare = 0.85 + 0.05 * ((code - 1) / 2);
  double strike = 0;
  int32_t prev = 0;
  const uint64_t seed = universe_.Seed();
  std::vector<MarketBar> all;
  for (const MarketBar& day : underlying) {
    if (day.time < listed) continue;
    if (strike == 0) strike = day.close * strikeShare;
    const BeijingDateTime t = ToBeijing(day.time);
    const int64_t today = DaysFromCivil(t.year, t.month, t.day);
    MarketBar bar;
    bar.time = day.time;
    bar.close = OptionValue(call, strike, day.close, today);
    bar.open = prev > 0 ? prev : bar.close;
    bar.high = std::max(bar.open, bar.close) +
               static_cast<int32_t>(UnitInterval(Hash(seed, HashKind::kOption, code, today, 0, 1)) * 30);
    bar.low = std::max<int32_t>(
        1, std::min(bar.open, bar.close) -
               static_cast<int32_t>(UnitInterval(Hash(seed, HashKind::kOption, code, today, 0, 2)) * 30));
    bar.volume = 1000 + static_cast<int64_t>(UnitInterval(Hash(seed, HashKind::kOption, code, today, 0, 3)) * 50000);
    bar.amount = static_cast<int64_t>(bar.volume * 10000 * (bar.close / 10000.0));
    all.push_back(bar);
    prev = bar.close;
  }
  ComputeSignalWords(all);
  *strikeOut = strike;
  return all;
}

void SignalBandOf(double c, double* up, double* down) {
  if (c > 10) *up = 1.004, *down = 0.996;
  else if (c > 8) *up = 1.006, *down = 0.994;
  else if (c > 6) *up = 1.008, *down = 0.993;
  else if (c > 4) *up = 1.001, *down = 0.990;
  else if (c > 2) *up = 1.012, *down = 0.998;
  else *up = 1.015, *down = 0.985;
}

int SignalHardMove(int32_t close, int32_t reference) {
  if (reference <= 0) return 0;
  const int64_t c = int64_t{close} * 100, r = int64_t{reference};
  if (c <= r * (100 - kSignalHardMovePercent)) return -1;
  if (c >= r * (100 + kSignalHardMovePercent)) return 1;
  return 0;
}

void ComputeSignalWords(std::vector<MarketBar>& bars, const std::vector<int32_t>* references) {
  ContinueSignalWords(bars, 0, 0, references);
}

void ContinueSignalWords(std::vector<MarketBar>& bars, size_t from, size_t offset,
                         const std::vector<int32_t>* references) {
  SignalWordsOver(
      bars.size(), [&](size_t i) { return bars[i].close; },
      [&](size_t i) { return references != nullptr && i < references->size() ? (*references)[i] : 0; },
      [&](size_t i) -> uint32_t& { return bars[i].signal; }, from, offset, from > 0 ? bars[from - 1].signal & 0xF : 0);
}

}  // namespace kiv::standin
