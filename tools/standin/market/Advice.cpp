#include "tools/standin/market/Advice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sys/CodePage.h"
#include "tools/standin/market/Hash.h"

namespace kiv::standin {

namespace {

// Bands within which two figures count as level ("flat", "=").
constexpr double kLongTrendBand = 0.003;
constexpr double kAuxBand = 0.01;
constexpr double kTrendCrossBand = 0.015;
constexpr double kVolumeCrossBand = 0.08;

// Mean of field(bar) over the n bars ending `back` bars before the newest
// (fewer when the series is shorter); 0 for none.
template <class Field>
double MeanOf(const std::vector<MarketBar>& bars, size_t n, size_t back, Field field) {
  if (back >= bars.size()) return 0;
  const size_t end = bars.size() - back;
  const size_t begin = end > n ? end - n : 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(field(bars[i]));
  return end > begin ? sum / static_cast<double>(end - begin) : 0;
}

double Ma(const std::vector<MarketBar>& bars, size_t n, size_t back = 0) {
  return MeanOf(bars, n, back, [](const MarketBar& b) { return b.close; });
}

double Mav(const std::vector<MarketBar>& bars, size_t n, size_t back = 0) {
  return MeanOf(bars, n, back, [](const MarketBar& b) { return b.volume; });
}

// 1 when a is above b by more than the band (relative to b), 2 when below
// by more, 3 within it; 3 when b is 0.
uint64_t Compare(double a, double b, double band) {
  if (b <= 0) return 3;
  const double change = a / b - 1;
  return change > band ? 1 : change < -band ? 2 : 3;
}

uint64_t Flag(int bit) { return uint64_t{1} << bit; }

double Rsi(const std::vector<MarketBar>& bars, size_t n) {
  if (bars.size() < n + 1) return 50;
  double gains = 0, losses = 0;
  for (size_t i = bars.size() - n; i < bars.size(); ++i) {
    const double change = static_cast<double>(bars[i].close) - bars[i - 1].close;
    (change > 0 ? gains : losses) += std::fabs(change);
  }
  return gains + losses > 0 ? 100 * gains / (gains + losses) : 50;
}

// A crossing of a over b today: 2 up, 4 down, 3 above, 5 below (the
// new-stock scale).
uint64_t NewStockState(double aToday, double bToday, double aBefore, double bBefore) {
  const bool above = aToday > bToday, wasAbove = aBefore > bBefore;
  if (above) return wasAbove ? 3 : 2;
  return wasAbove ? 4 : 5;
}

// The quantile of a score x 10000 on the standard normal scale (the
// inverse of the mapping the finance model scores with).
double QuantileOf(int32_t score) {
  const double p = std::clamp(score / 1e6, 0.001, 0.999);
  double low = -4, high = 4;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2;
    (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? low : high) = mid;
  }
  return (low + high) / 2;
}

int32_t Thousandths(double value) { return static_cast<int32_t>(std::lround(std::clamp(value, -2.0e6, 2.0e6) * 1000)); }

// The four shown figures from the quantiles of profitability and growth:
// gross margin %, net margin %, revenue growth %, profit growth %.
std::array<double, 4> FiguresOf(double zProfit, double zGrowth) {
  return {std::clamp(28 + 12 * zProfit, 2.0, 85.0), std::clamp(8 + 6 * zProfit, -30.0, 45.0), 10 + 15 * zGrowth,
          8 + 30 * zGrowth};
}

}  // namespace

uint64_t AdviceCodeOfBars(const std::vector<MarketBar>& bars, int industryStrength, bool newListing, bool aggregate) {
  if (bars.empty()) return 0;
  const MarketBar& today = bars.back();
  const size_t n = bars.size();
  uint64_t code = 0;
  // The mid trend has no level band: the market and industry outlooks and
  // strategies have rules for a rising or a falling one only.
  const double midBefore = Ma(bars, 18, 3);
  code = WithAdviceField(code, kMidTrend, midBefore <= 0 ? 3 : Ma(bars, 18) >= midBefore ? 1 : 2);
  code = WithAdviceField(code, kAuxRelation, Compare(today.close, Ma(bars, 18), kAuxBand));
  code = WithAdviceField(code, kTrendCross, Compare(Ma(bars, 18), Ma(bars, 90), kTrendCrossBand));
  // An index's or a sector's volume may be level (the service plan's
  // "6日 = 36日", the market's and the industries' outlooks); a share's, or
  // anything else's the proposal reads, not: its volume-price words and
  // mid-term comments know a rising or a falling volume only.
  const double volumeShort = Mav(bars, 6), volumeLong = Mav(bars, 36);
  code = WithAdviceField(code, kVolumeCross,
                         aggregate                   ? Compare(volumeShort, volumeLong, kVolumeCrossBand)
                         : volumeShort >= volumeLong ? 1
                                                     : 2);

  if (n > 10) {
    int64_t largest = 0;
    for (size_t i = n - 10; i < n; ++i) largest = std::max(largest, bars[i].volume);
    const double before = Mav(bars, 90, 10);
    if (before > 0 && largest >= 2.5 * before) {
      code |= Flag(today.close > bars[n - 11].close ? kMidVolumeChanceBit : kMidVolumeRiskBit);
    }
  }
  if (n > 5) {
    const double before = Mav(bars, 5, 1);
    if (before > 0 && today.volume >= 2 * before) {
      code |= Flag(today.close >= bars[n - 2].close ? kShortVolumeChanceBit : kShortVolumeRiskBit);
    }
  }
  if (n > 1 && (today.low > bars[n - 2].high || today.high < bars[n - 2].low)) code |= Flag(kGapBit);
  if (Rsi(bars, 14) > 80) code |= Flag(kOverboughtBit);
  code = WithAdviceField(code, kIndustryStrength, static_cast<uint64_t>(industryStrength));

  if (newListing) {
    const uint64_t shortState = n <= 3 ? 1 : NewStockState(today.close, Ma(bars, 5), bars[n - 2].close, Ma(bars, 5, 1));
    const uint64_t midState = n <= 5 ? 1 : NewStockState(Ma(bars, 5), Ma(bars, 10), Ma(bars, 5, 1), Ma(bars, 10, 1));
    code = WithAdviceField(code, kNewStockShort, shortState);
    code = WithAdviceField(code, kNewStockMid, midState);
  }

  // Nibble 0: 1 buy point, 2 short, 3 sell point, 4 long. Before the state
  // machine's first bar: a new listing's state against its MA5, anything
  // else's close against its MA18 (long at or above it).
  static const uint64_t kShortOfNibble[16] = {0, 1, 4, 3, 2};
  static const uint64_t kShortOfNewState[6] = {0, 0, 1, 2, 3, 4};
  uint64_t shortSignal = kShortOfNibble[today.signal & 0xF];
  if (shortSignal == 0 && newListing) shortSignal = kShortOfNewState[AdviceFieldOf(code, kNewStockShort)];
  if (shortSignal == 0) shortSignal = today.close >= Ma(bars, 18) ? 2 : 4;
  // Without a word, the day's own move still decides as it does the word's
  // state: down hard is not long, up hard not short.
  if ((today.signal & 0xF) == 0 && n > 1) {
    const int hard = SignalHardMove(today.close, bars[n - 2].close);
    if (hard < 0 && (shortSignal == 1 || shortSignal == 2)) shortSignal = 4;
    if (hard > 0 && (shortSignal == 3 || shortSignal == 4)) shortSignal = 2;
  }
  code = WithAdviceField(code, kShortSignal, shortSignal);
  // Outside an index or a sector, the long state over a rising MA18 on a
  // volume neither rising nor bursting: a close at or under MA18 counts as
  // above it, the pullback of a rising trend (the short-term comments read
  // that state so).
  if (!aggregate && shortSignal == 2 && AdviceFieldOf(code, kMidTrend) == 1 && AdviceFieldOf(code, kVolumeCross) != 1 &&
      AdviceFieldOf(code, kAuxRelation) != 1 &&
      (code & (Flag(kShortVolumeChanceBit) | Flag(kShortVolumeRiskBit))) == 0) {
    code = WithAdviceField(code, kAuxRelation, 1);
  }

  const uint32_t mid = (today.signal >> 8) & 0xF;
  uint64_t midSignal = 0;
  if (mid == 1) {
    midSignal = 1;
  } else if (mid == 3) {
    midSignal = 5;
  } else if (!newListing && n > 60) {
    // With fewer than 120 bars, the mean of all of them stands for MA120.
    const double ma60 = Ma(bars, 60), ma120 = Ma(bars, 120), close = today.close;
    if (ma60 > ma120) {
      midSignal = close >= ma60 && close <= ma60 * 1.02 ? 2 : 3;
    } else {
      midSignal = close <= ma60 && close >= ma60 * 0.98 ? 4 : 6;
    }
  }
  code = WithAdviceField(code, kMidSignal, midSignal);

  // The long trend: MA90 against itself five bars before, band 0.3 %.
  // Outside an index or a sector, a trend or a downtrend of MA60 over MA120
  // (MidSignal 3 or 6) reads MA90 as rising or falling without a level: the
  // mid-term comments of those states know no level long trend.
  const double longNow = Ma(bars, 90), longBefore = Ma(bars, 90, 5);
  uint64_t longTrend = Compare(longNow, longBefore, kLongTrendBand);
  if (!aggregate && longTrend == 3 && (midSignal == 3 || midSignal == 6) && longBefore > 0) {
    longTrend = longNow >= longBefore ? 1 : 2;
  }
  code = WithAdviceField(code, kLongTrend, longTrend);
  return code;
}

namespace {

// The grade of a difference on a scale where 1 is a clear lead: 1 above
// 1, 2 above 0.3, 3 above 0, 4 above -0.3, 5 above -1, else 6.
uint32_t GradeOfLead(double lead) {
  return lead > 1 ? 1 : lead > 0.3 ? 2 : lead > 0 ? 3 : lead > -0.3 ? 4 : lead > -1 ? 5 : 6;
}

// A ratio's lead when lower is better (cheaper): the log of the peers'
// over the share's, scaled so that 1.4 times cheaper is a clear lead.
double CheapnessLead(double share, double peers) { return std::log(peers / share) / std::log(1.4); }

template <class Field>
double MedianOf(const std::vector<ShareAdviceFigures>& shares, Field field) {
  std::vector<double> values;
  for (const ShareAdviceFigures& s : shares) {
    const double v = field(s);
    if (!std::isnan(v)) values.push_back(v);
  }
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Field>
double MeanOf(const std::vector<ShareAdviceFigures>& shares, Field field) {
  double sum = 0;
  for (const ShareAdviceFigures& s : shares) sum += field(s);
  return shares.empty() ? 0 : sum / static_cast<double>(shares.size());
}

}  // namespace

ShareAdviceFigures AdviceFiguresOf(const std::array<int32_t, kScoreCount>& scores, const Valuation& valuation) {
  ShareAdviceFigures f;
  f.scores = scores;
  const std::array<double, 4> figures = FiguresOf(QuantileOf(scores[0]), QuantileOf(scores[2]));
  f.grossMargin = figures[0];
  f.netMargin = figures[1];
  f.revenueGrowth = figures[2];
  f.profitGrowth = figures[3];
  f.pb = valuation.pbX10000 / 10000.0;
  f.pbValid = valuation.pbValid != 0 && valuation.pbX10000 > 0;
  f.pe = valuation.peX10000 / 10000.0;
  f.peValid = valuation.peValid != 0 && valuation.peX10000 > 0;
  return f;
}

PeerAdviceFigures PeerFiguresOf(const std::vector<ShareAdviceFigures>& shares) {
  const double nan = std::nan("");
  PeerAdviceFigures p;
  p.count = static_cast<int>(shares.size());
  for (int k = 0; k < kScoreCount; ++k) {
    p.meanScores[k] = MeanOf(shares, [k](const ShareAdviceFigures& s) { return double(s.scores[k]); });
    p.medianScores[k] = MedianOf(shares, [k](const ShareAdviceFigures& s) { return double(s.scores[k]); });
  }
  p.grossMargin = MeanOf(shares, [](const ShareAdviceFigures& s) { return s.grossMargin; });
  p.netMargin = MeanOf(shares, [](const ShareAdviceFigures& s) { return s.netMargin; });
  p.revenueGrowth = MedianOf(shares, [](const ShareAdviceFigures& s) { return s.revenueGrowth; });
  p.profitGrowth = MedianOf(shares, [](const ShareAdviceFigures& s) { return s.profitGrowth; });
  p.pb = MedianOf(shares, [nan](const ShareAdviceFigures& s) { return s.pbValid ? s.pb : nan; });
  p.pe = MedianOf(shares, [nan](const ShareAdviceFigures& s) { return s.peValid ? s.pe : nan; });
  return p;
}

uint32_t GradeCodeOf(const ShareAdviceFigures& share, const PeerAdviceFigures& industry) {
  // Profitability and growth: the share's margin and growth against the
  // industry's figures, on the scale of their spread across the market
  // (the net margin 6 points, the revenue growth 15 points per standard
  // deviation of the scores' quantile).
  const uint32_t profit = GradeOfLead((share.netMargin - industry.netMargin) / 6);
  const uint32_t growth = GradeOfLead((share.revenueGrowth - industry.revenueGrowth) / 15);
  // Valuation: cheaper than the industry's medians is better. Both ratios
  // must lie on one side for a word beyond "略"; a loss (no positive
  // earnings) or a book not above zero is never called cheap.
  uint32_t value = 6;
  if (share.pbValid && industry.pb > 0) {
    const double byBook = CheapnessLead(share.pb, industry.pb);
    if (!share.peValid || industry.pe <= 0) {
      value = std::max<uint32_t>(4, GradeOfLead(byBook));
    } else {
      const double byEarnings = CheapnessLead(share.pe, industry.pe);
      const double lead = (byBook + byEarnings) / 2;
      value = (byBook > 0) == (byEarnings > 0) ? GradeOfLead(lead) : lead > 0 ? 3 : 4;
    }
  }
  return profit | growth << 4 | value << 8;
}

AdviceModel::AdviceModel(const Universe& universe, PriceHistory& prices, IndexLevels& indices, FinanceModel& finance)
    : universe_(universe), prices_(prices), indices_(indices), finance_(finance) {}

StockId AdviceModel::MarketIndexOf(const Security& s) {
  switch (s.group) {
    case SecurityGroup::kShIndex:
    case SecurityGroup::kSzIndex: return s.id;
    case SecurityGroup::kSmeShare: return MakeStockId(399005, kMarketShenzhen);
    case SecurityGroup::kChiNextShare: return MakeStockId(399006, kMarketShenzhen);
    default:
      return StockMarket(s.id) == kMarketShenzhen ? MakeStockId(399001, kMarketShenzhen)
                                                  : MakeStockId(1, kMarketShanghai);
  }
}

StockId AdviceModel::IndustryOf(const Security& s) {
  if (s.group == SecurityGroup::kIndustrySector) return s.id;
  if (s.industry < 0 || IsSectorGroup(s.group) || IsIndexGroup(s.group)) return 0;
  return MakeStockId(880001 + static_cast<uint32_t>(s.industry), kMarketFourthBoard);
}

std::vector<MarketBar> AdviceModel::DayBars(const Security& s, int64_t nowUtc, bool turnover) {
  PriceHistory::DayBarShaper shaper;
  if (turnover) {
    // As the chart shows them: a sector's lots its members'.
    shaper = indices_.DayBarShaperOf(s.id, nowUtc, IndexLevels::OldestDayShown(BarPeriod::kDay, nowUtc, kBarsUsed));
  } else if (indices_.Computes(s.id)) {
    const StockId id = s.id;
    IndexLevels* indices = &indices_;
    shaper = [indices, id](int64_t day, int minutes, MarketBar& bar) { indices->ShapeDayBar(id, day, minutes, bar); };
  }
  return prices_.Bars(s.id, BarPeriod::kDay, nowUtc, kBarsUsed, shaper);
}

std::array<int, kIndustryCount> AdviceModel::IndustryStrengths(int64_t nowUtc) {
  {
    MutexLock lock(mutex_);
    auto found = strengths_.find(nowUtc);
    if (found != strengths_.end()) return found->second;
  }
  // Built outside the lock: a pure function of the clock.
  // Each industry's day bars as its chart shows them: made from its members
  // (IndexLevels), not its own model's series.
  std::array<double, kIndustryCount> returns{};
  for (int i = 0; i < kIndustryCount; ++i) {
    const Security* industry = universe_.Find(MakeStockId(880001 + static_cast<uint32_t>(i), kMarketFourthBoard));
    if (industry == nullptr) continue;
    const std::vector<MarketBar> bars = DayBars(*industry, nowUtc, false);
    const size_t from = bars.size() > 21 ? bars.size() - 21 : 0;
    returns[i] = bars.size() > 1 && bars[from].close > 0 ? double(bars.back().close) / bars[from].close - 1 : 0;
  }
  std::array<double, kIndustryCount> sorted = returns;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[kIndustryCount / 2 - 1] + sorted[kIndustryCount / 2]) / 2;
  std::array<int, kIndustryCount> strengths{};
  for (int i = 0; i < kIndustryCount; ++i) strengths[i] = returns[i] >= median ? 1 : 2;
  MutexLock lock(mutex_);
  if (strengths_.size() >= kKeptInstants) strengths_.clear();
  return strengths_.emplace(nowUtc, strengths).first->second;
}

uint64_t AdviceModel::CodeOf(StockId id, int64_t nowUtc) {
  const Security* s = universe_.Find(id);
  if (s == nullptr) return 0;
  const std::pair<StockId, int64_t> key(id, nowUtc);
  {
    MutexLock lock(mutex_);
    auto found = codes_.find(key);
    if (found != codes_.end()) return found->second;
  }
  // Worked out outside the lock: a pure function of the security and the
  // clock.
  uint64_t code = 0;
  const std::vector<MarketBar> bars = DayBars(*s, nowUtc, true);
  if (!bars.empty()) {
    int strength = 0;
    const StockId industry = IndustryOf(*s);
    if (industry != 0) strength = IndustryStrengths(nowUtc)[StockCode(industry) - 880001];
    // Every series but a share's starts with the model, not with a listing.
    const bool shareSeries =
        IsAShareGroup(s->group) || s->group == SecurityGroup::kShBShare || s->group == SecurityGroup::kSzBShare;
    const bool newListing = shareSeries && bars.size() <= kNewListingBars;
    code = AdviceCodeOfBars(bars, strength, newListing, IsIndexGroup(s->group) || IsSectorGroup(s->group));
  }
  MutexLock lock(mutex_);
  if (codes_.size() >= kKeptCodes) codes_.clear();
  codes_.emplace(key, code);
  return code;
}

std::shared_ptr<const AdviceModel::Peers> AdviceModel::PeersAt(int64_t nowUtc) {
  {
    MutexLock lock(mutex_);
    auto found = peers_.find(nowUtc);
    if (found != peers_.end()) return found->second;
  }
  // Built outside the lock: a pure function of the clock.
  auto built = std::make_shared<Peers>();
  std::array<std::vector<ShareAdviceFigures>, kIndustryCount> byIndustry;
  std::vector<ShareAdviceFigures> all;
  for (const Security& s : universe_.Securities()) {
    if (!HasFinance(s) || s.industry < 0 || s.industry >= kIndustryCount) continue;
    PeriodFigures newest;
    MarketQuote quote;
    if (!NewestPeriod(prices_, s, nowUtc, &newest) || !prices_.QuoteAt(s.id, nowUtc, &quote) || quote.last <= 0) {
      continue;
    }
    const ShareAdviceFigures figures = AdviceFiguresOf(newest.scores, ValuationAt(newest, quote.last));
    built->shares.emplace(s.id, figures);
    byIndustry[static_cast<size_t>(s.industry)].push_back(figures);
    all.push_back(figures);
  }
  for (int i = 0; i < kIndustryCount; ++i) built->industries[i] = PeerFiguresOf(byIndustry[i]);
  built->market = PeerFiguresOf(all);
  MutexLock lock(mutex_);
  if (peers_.size() >= kKeptInstants) peers_.clear();
  return peers_.emplace(nowUtc, built).first->second;
}

uint32_t AdviceModel::GradeOf(StockId share, int64_t nowUtc) {
  const Security* s = universe_.Find(share);
  if (s == nullptr || !HasFinance(*s)) return 0;
  const std::shared_ptr<const Peers> peers = PeersAt(nowUtc);
  const auto found = peers->shares.find(share);
  if (found == peers->shares.end()) return 0;
  return GradeCodeOf(found->second, peers->industries[static_cast<size_t>(s->industry)]);
}

AdviceFinance AdviceModel::FinanceOf(StockId share, int64_t nowUtc) {
  AdviceFinance out{};
  const Security* s = universe_.Find(share);
  if (s == nullptr || !HasFinance(*s)) return out;
  const std::shared_ptr<const Peers> peers = PeersAt(nowUtc);
  const auto found = peers->shares.find(share);
  if (found == peers->shares.end()) return out;
  const ShareAdviceFigures& own = found->second;
  const PeerAdviceFigures& industry = peers->industries[static_cast<size_t>(s->industry)];
  const PeerAdviceFigures& market = peers->market;
  // The peers' mean scores, points x 1000, at least 1000 each.
  auto points = [](double scoreX10000) { return std::max(1000, static_cast<int32_t>(std::lround(scoreX10000 / 10))); };
  int64_t industryComposite = 0, marketComposite = 0;
  for (int k = 0; k < kScoreCount; ++k) {
    out[k] = points(industry.meanScores[k]);
    out[5 + k] = points(market.meanScores[k]);
    industryComposite += out[k];
    marketComposite += out[5 + k];
  }
  out[4] = static_cast<int32_t>(industryComposite / kScoreCount);
  out[9] = static_cast<int32_t>(marketComposite / kScoreCount);

  const std::array<double, 6> ownFigures = {own.grossMargin,  own.netMargin, own.revenueGrowth,
                                            own.profitGrowth, own.pb,        own.pe};
  const std::array<double, 6> industryFigures = {industry.grossMargin,  industry.netMargin, industry.revenueGrowth,
                                                 industry.profitGrowth, industry.pb,        industry.pe};
  const std::array<double, 6> marketFigures = {market.grossMargin,  market.netMargin, market.revenueGrowth,
                                               market.profitGrowth, market.pb,        market.pe};
  // Gross margin: share, market column, industry column (the fields' order).
  out[10] = Thousandths(ownFigures[0]);
  out[11] = Thousandths(marketFigures[0]);
  out[12] = Thousandths(industryFigures[0]);
  // The others: share, industry column, market column.
  for (int f = 1; f < 6; ++f) {
    out[10 + 3 * f] = Thousandths(ownFigures[f]);
    out[11 + 3 * f] = Thousandths(industryFigures[f]);
    out[12 + 3 * f] = Thousandths(marketFigures[f]);
  }
  return out;
}

ShareholderFigures AdviceModel::ShareholdersOf(StockId share, int64_t nowUtc) {
  ShareholderFigures out;
  const Security* s = universe_.Find(share);
  const std::vector<QuarterReport> reports = finance_.Reports(share, nowUtc);
  if (s == nullptr || reports.empty()) return out;
  // The accounts of its newest report (ShareFinance), against the report
  // before it.
  const QuarterReport& newest = reports.back();
  out.accounts = static_cast<int32_t>(std::clamp<int64_t>(newest.shareholders, 1, INT32_MAX));
  out.averageShares = static_cast<int32_t>(std::min<int64_t>(s->floatShares / out.accounts, INT32_MAX));
  const double before =
      static_cast<double>(reports.size() > 1 ? reports[reports.size() - 2].shareholders : newest.shareholders);
  const double change = before > 0 ? 100.0 * (double(out.accounts) - before) / before : 0.0;
  char number[32];
  std::snprintf(number, sizeof number, "%.2f%%", std::fabs(change));
  out.changeText = Utf8ToGbk(change >= 0 ? u8"较上期增加" : u8"较上期减少") + number;
  out.concentrationText = Utf8ToGbk(change < -2 ? u8"筹码趋于集中" : change > 2 ? u8"筹码趋于分散" : u8"筹码变化不大");
  return out;
}

}  // namespace kiv::standin
