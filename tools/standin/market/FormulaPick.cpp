/*
 * Copies a share's day bars into double series, computes each indicator over the whole series, and
 * compares its values at the last two bars (p and t) to set one bit per condition. Each condition
 * is gated on enough bars for its windows; a gated-out condition stays clear. FormulaPicks runs
 * this over every share's closed bars, keeps the ids whose bits meet the mask, and sorts them by
 * code.
 */
#include "tools/standin/market/FormulaPick.h"

#include <algorithm>
#include <cmath>

namespace kiv::standin {

namespace {

struct Series {
  std::vector<double> open, high, low, close, volume;
};

Series SeriesOf(const std::vector<MarketBar>& bars) {
  Series s;
  for (const MarketBar& bar : bars) {
    s.open.push_back(bar.open);
    s.high.push_back(bar.high);
    s.low.push_back(bar.low);
    s.close.push_back(bar.close);
    s.volume.push_back(static_cast<double>(bar.volume));
  }
  return s;
}

// The simple mean of the n values ending at index `at`; NaN before n values.
double Mean(const std::vector<double>& v, size_t at, size_t n) {
  // The check at + 1 < n means fewer than n values exist through index at.
  if (n == 0 || at + 1 < n) return NAN;
  double sum = 0;
  for (size_t i = at + 1 - n; i <= at; ++i) sum += v[i];
  return sum / n;
}

std::vector<double> Ema(const std::vector<double>& v, int n) {
  std::vector<double> out(v.size());
  // The weight is 2 / (n + 1), so n = 12 gives about 0.154. The average starts at v[0], so early
  // values lean toward the first one.
  const double k = 2.0 / (n + 1);
  for (size_t i = 0; i < v.size(); ++i) out[i] = i == 0 ? v[0] : k * v[i] + (1 - k) * out[i - 1];
  return out;
}

// Up through (a from at-or-below b to above b) at the last two points.
bool CrossesAbove(double aBefore, double bBefore, double aLast, double bLast) {
  return aBefore <= bBefore && aLast > bLast;
}
bool CrossesBelow(double aBefore, double bBefore, double aLast, double bLast) {
  return aBefore >= bBefore && aLast < bLast;
}

// K and D of KDJ (9, 3, 3), starting at 50.
void Kdj(const Series& s, std::vector<double>& k, std::vector<double>& d) {
  const size_t n = s.close.size();
  k.assign(n, 50);
  d.assign(n, 50);
  double kPrev = 50, dPrev = 50;
  for (size_t i = 0; i < n; ++i) {
    // The window holds up to nine bars ending at i, and fewer near the start.
    const size_t from = i >= 8 ? i - 8 : 0;
    const double low = *std::min_element(s.low.begin() + from, s.low.begin() + i + 1);
    const double high = *std::max_element(s.high.begin() + from, s.high.begin() + i + 1);
    // A flat window, with high equal to low, gives RSV 50. K and D each keep two thirds of their
    // previous value and take one third of the new one.
    const double rsv = high > low ? (s.close[i] - low) / (high - low) * 100 : 50;
    kPrev = (2 * kPrev + rsv) / 3;
    dPrev = (2 * dPrev + kPrev) / 3;
    k[i] = kPrev;
    d[i] = dPrev;
  }
}

// RSI over n days (Wilder's smoothing), from the second value on.
std::vector<double> Rsi(const std::vector<double>& close, int n) {
  std::vector<double> out(close.size(), 50);
  double up = 0, down = 0;
  for (size_t i = 1; i < close.size(); ++i) {
    const double change = close[i] - close[i - 1];
    // With n = 6 the update is up = (5·up + gain) / 6. Both sums start at 0, and out[0] stays 50.
    up = (up * (n - 1) + std::max(change, 0.0)) / n;
    down = (down * (n - 1) + std::max(-change, 0.0)) / n;
    out[i] = up + down > 0 ? up / (up + down) * 100 : 50;
  }
  return out;
}

double StdDev(const std::vector<double>& v, size_t at, size_t n) {
  const double mean = Mean(v, at, n);
  double sum = 0;
  // This divides by n, so it is the population deviation. It relies on the caller supplying at
  // least n values, since Mean gives NaN otherwise.
  for (size_t i = at + 1 - n; i <= at; ++i) sum += (v[i] - mean) * (v[i] - mean);
  return std::sqrt(sum / n);
}

double Body(const Series& s, size_t i) { return s.close[i] - s.open[i]; }

bool EveningStar(const Series& s, size_t t) {
  // This needs t >= 2; FormulaConditionsMet guarantees it by returning early on fewer than three
  // bars.
  const size_t a = t - 2, b = t - 1;
  const double first = Body(s, a);
  // The first bar must rise by at least 2 % of its open: an open of 10 needs a close of at least
  // 10.2.
  if (first < 0.02 * s.open[a]) return false;
  if (std::fabs(Body(s, b)) > first / 3) return false;
  // The lower of the middle bar's open and close must be at or above the first bar's close.
  if (std::min(s.open[b], s.close[b]) < s.close[a]) return false;
  return Body(s, t) < 0 && s.close[t] < (s.open[a] + s.close[a]) / 2;
}

bool MorningStar(const Series& s, size_t t) {
  const size_t a = t - 2, b = t - 1;
  const double first = -Body(s, a);
  if (first < 0.02 * s.open[a]) return false;
  if (std::fabs(Body(s, b)) > first / 3) return false;
  // The mirror of the evening-star test: the higher of the middle bar's open and close must be at
  // or below the first bar's close.
  if (std::max(s.open[b], s.close[b]) > s.close[a]) return false;
  return Body(s, t) > 0 && s.close[t] > (s.open[a] + s.close[a]) / 2;
}

}  // namespace

uint32_t FormulaConditionsMet(const std::vector<MarketBar>& bars) {
  if (bars.size() < 3) return 0;
  const Series s = SeriesOf(bars);
  const size_t t = bars.size() - 1;
  const size_t p = t - 1;
  uint32_t met = 0;
  const auto set = [&met](int bit, bool holds) {
    if (holds) met |= 1u << bit;
  };

  std::vector<double> k, d;
  Kdj(s, k, d);
  set(0, CrossesAbove(k[p], d[p], k[t], d[t]));
  set(1, CrossesBelow(k[p], d[p], k[t], d[t]));

  // Thirty-five bars: the 26-bar average plus the 9-bar signal line.
  if (bars.size() >= 35) {  // the slow average and the signal line settled
    const std::vector<double> fast = Ema(s.close, 12);
    const std::vector<double> slow = Ema(s.close, 26);
    std::vector<double> dif(s.close.size());
    for (size_t i = 0; i < dif.size(); ++i) dif[i] = fast[i] - slow[i];
    const std::vector<double> dea = Ema(dif, 9);
    set(2, CrossesAbove(dif[p], dea[p], dif[t], dea[t]));
    set(3, CrossesBelow(dif[p], dea[p], dif[t], dea[t]));
  }

  if (bars.size() >= 60) {
    const double ma5 = Mean(s.close, t, 5), ma10 = Mean(s.close, t, 10);
    const double ma20 = Mean(s.close, t, 20), ma60 = Mean(s.close, t, 60);
    set(4, ma5 > ma10 && ma10 > ma20 && ma20 > ma60);
    set(5, ma5 < ma10 && ma10 < ma20 && ma20 < ma60);
  }
  // Eleven bars, so that MA10 can also be taken at p.
  if (bars.size() >= 11) {
    const double ma5p = Mean(s.close, p, 5), ma10p = Mean(s.close, p, 10);
    const double ma5 = Mean(s.close, t, 5), ma10 = Mean(s.close, t, 10);
    set(6, CrossesAbove(ma5p, ma10p, ma5, ma10));
    set(7, CrossesBelow(ma5p, ma10p, ma5, ma10));
  }

  // RSI12 needs thirteen bars for twelve changes through t.
  if (bars.size() >= 13) {
    const std::vector<double> rsi6 = Rsi(s.close, 6);
    const std::vector<double> rsi12 = Rsi(s.close, 12);
    set(8, CrossesAbove(rsi6[p], rsi12[p], rsi6[t], rsi12[t]));
    set(9, CrossesBelow(rsi6[p], rsi12[p], rsi6[t], rsi12[t]));
  }

  // Twenty-one bars, so the 20-bar window also fits at p. The bands are recomputed at each of the
  // two bars, so the crossing compares the close with a moving line.
  if (bars.size() >= 21) {
    const double midP = Mean(s.close, p, 20), sdP = StdDev(s.close, p, 20);
    const double mid = Mean(s.close, t, 20), sd = StdDev(s.close, t, 20);
    set(10, CrossesAbove(s.close[p], midP - 2 * sdP, s.close[t], mid - 2 * sd));
    set(11, CrossesBelow(s.close[p], midP + 2 * sdP, s.close[t], mid + 2 * sd));
  }

  if (bars.size() >= 6) {
    // This is the mean volume of the five bars ending at p, excluding the last day.
    const double before = Mean(s.volume, p, 5);
    set(12, s.close[t] > s.open[t] && s.close[t] > s.close[p] && before > 0 && s.volume[t] >= 2 * before);
  }

  if (bars.size() >= 7) {
    // BIAS is the close's percent distance from MA6: a close of 9.4 against an average of 10 gives
    // -6.
    const auto bias = [&s](size_t at) {
      const double ma = Mean(s.close, at, 6);
      return ma > 0 ? (s.close[at] - ma) / ma * 100 : 0.0;
    };
    set(13, CrossesAbove(bias(p), -5, bias(t), -5));
    set(14, CrossesBelow(bias(p), 5, bias(t), 5));
  }

  set(15, EveningStar(s, t));
  set(16, MorningStar(s, t));
  return met;
}

std::vector<uint32_t> FormulaPicks(const std::vector<ShareDays>& shares, int64_t nowUtc, uint8_t selector,
                                   uint32_t mask) {
  std::vector<uint32_t> picked;
  // A zero mask can match nothing, so the scan is skipped.
  if (mask == 0) return picked;
  std::vector<MarketBar> closed;
  for (const ShareDays& share : shares) {
    if (share.security == nullptr) continue;
    const StockId id = share.security->id;
    // The top byte of the id is compared with the selector; a selector of 0 keeps every market.
    if (selector != 0 && (id >> 24) != selector) continue;
    closed.clear();
    for (const MarketBar& bar : share.bars) {
      // Bars stamped after nowUtc are left out before the conditions are tested.
      if (bar.time <= nowUtc) closed.push_back(bar);
    }
    if (FormulaPicked(closed, mask)) picked.push_back(id);
  }
  // Ids are sorted by the 24-bit code, and by the whole id when two markets share a code.
  std::sort(picked.begin(), picked.end(), [](uint32_t a, uint32_t b) {
    const uint32_t codeA = a & 0xFFFFFF, codeB = b & 0xFFFFFF;
    return codeA != codeB ? codeA < codeB : a < b;
  });
  // The cut comes after sorting, so the lowest codes are the ones kept.
  if (picked.size() > kFormulaMaxPicks) picked.resize(kFormulaMaxPicks);
  return picked;
}

}  // namespace kiv::standin
