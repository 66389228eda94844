#include "tools/standin/market/Robots.h"

#include <algorithm>
#include <cmath>

#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {

// Named, not anonymous: the unity build puts several model files in one unit.
namespace robot_model {

constexpr int64_t kRobotSecondsPerDay = 86400;
const int64_t kWarmUpDay = DaysFromCivil(2006, 6, 1);  // the averages' first day
const int64_t kCurveFirstDay = DaysFromCivil(2006, 12, 1);
const int64_t kTradingFirstDay = DaysFromCivil(2007, 1, 1);
constexpr int32_t kPoolListedBy = 20060601;  // yyyymmdd
constexpr size_t kWatchedShares = 12;
constexpr double kLevelScale = 1000000.0;  // robot and fund levels
constexpr double kFundDriftPerDay = 0.00008;
const StockId kMarketIndex = MakeStockId(1, kMarketShanghai);  // 000001

// A robot's rules, hashed from its number.
struct RobotRules {
  int fast = 5;
  int slow = 20;
  double stop = 0.08;
  std::vector<size_t> watched;  // pool indexes
};

// One pool share over the days [first, last] of the trading calendar.
struct ShareSeries {
  const Security* security = nullptr;
  std::vector<int32_t> close;  // yuan x 10000, on its tick; carried over days without trading
  // Its day bar's close on each day (carried over days without trading): the
  // price a trade that day shows, as its chart shows it.
  std::vector<int32_t> bar;
  // The ex-rights events by their day's index: bonus shares and cash per share.
  std::vector<std::pair<size_t, ExRightsEvent>> events;
  std::vector<char> traded;
  std::vector<double> sums;  // prefix sums of close: sums[i + 1] = close[0..i]
  double Average(size_t i, int length) const {
    return (sums[i + 1] - sums[i + 1 - static_cast<size_t>(length)]) / length;
  }
};

int32_t RoundToTick(double price, int32_t tick) {
  const double steps = std::floor(price / tick + 0.5);
  return static_cast<int32_t>(std::max(1.0, steps) * tick);
}

int32_t Pct(double ratio, double scale) { return static_cast<int32_t>(std::lround((ratio - 1.0) * scale)); }

RobotRules RulesOf(uint64_t seed, int number, size_t poolSize) {
  RobotRules r;
  const uint64_t entity = 1000 + static_cast<uint64_t>(number);
  r.fast = static_cast<int>(UniformInt(Hash(seed, HashKind::kRobot, entity, 1), 3, 8));
  r.slow = static_cast<int>(UniformInt(Hash(seed, HashKind::kRobot, entity, 2), 15, 40));
  r.stop = static_cast<double>(UniformInt(Hash(seed, HashKind::kRobot, entity, 3), 5, 12)) / 100.0;
  std::vector<std::pair<uint64_t, size_t>> ranked;
  for (size_t i = 0; i < poolSize; ++i) ranked.emplace_back(Hash(seed, HashKind::kRobot, entity, 4, i), i);
  std::sort(ranked.begin(), ranked.end());
  for (size_t i = 0; i < std::min(kWatchedShares, ranked.size()); ++i) r.watched.push_back(ranked[i].second);
  return r;
}

struct Position {
  size_t share = 0;
  size_t trade = 0;      // into the robot's trades
  double shares = 0;     // bought, and grown by bonus issues since
  int32_t buyPrice = 0;  // the bar's close on the buy day
  size_t bought = 0;     // the buy day, index into the series
  double costYuan = 0;   // what the buy paid
  double cashYuan = 0;   // dividends received since
  // Takes the share's ex-rights events of day i (after the buy day): an
  // ex-rights day is no loss to a holder.
  void ExRightsOn(const ShareSeries& s, size_t i) {
    if (i <= bought) return;
    for (const auto& [day, e] : s.events) {
      if (day != i) continue;
      cashYuan += shares * e.cashX1000 / 1000.0;
      shares *= 1.0 + e.bonusX1000 / 1000.0;
    }
  }
  // Its worth at day i's close: its shares at the bar's close and the
  // dividends.
  double ValueAt(const ShareSeries& s, size_t i) const { return shares * s.bar[i] / 10000.0 + cashYuan; }
  double Ratio(const ShareSeries& s, size_t i) const { return costYuan > 0 ? ValueAt(s, i) / costYuan : 1.0; }
};

// The trading days a book spans, as indexes into the trading calendar.
struct BookSpan {
  size_t warm = 0;        // the averages' first day: the pool's series start there
  size_t curveFirst = 0;  // the curve's first day
  size_t tradeFirst = 0;  // the robots' first trading day
  size_t last = 0;        // the last close the book knows
  size_t CurveDays() const { return last - curveFirst + 1; }
  size_t SeriesDays() const { return last - warm + 1; }
};

// The pool's series: closes from the model's continuous returns, scaled to
// end on each share's own last close, its bar closes and its ex-rights.
std::vector<ShareSeries> PoolSeries(PriceHistory& prices, const std::vector<const Security*>& pool,
                                    const BookSpan& span) {
  const std::vector<int64_t>& days = prices.TradingDays();
  const size_t count = span.SeriesDays();
  std::vector<ShareSeries> shares;
  for (const Security* s : pool) {
    ShareSeries series;
    series.security = s;
    std::vector<double> level(count, 1.0);
    series.traded.assign(count, 0);
    double value = 1.0;
    PriceHistory::ReturnWalk walk(prices, *s);
    for (size_t i = 0; i < count; ++i) {
      if (prices.ModelTrades(*s, span.warm + i)) {
        value *= 1.0 + walk.At(span.warm + i);
        series.traded[i] = 1;
      }
      level[i] = value;
    }
    const int32_t lastClose = prices.CloseOnOrBefore(s->id, days[span.last]);
    const double scale = (lastClose > 0 ? lastClose : s->basePrice) / level.back();
    const int32_t tick = s->priceDecimals == 3 ? 10 : 100;
    series.close.resize(count);
    series.bar.resize(count);
    series.sums.assign(count + 1, 0.0);
    for (size_t i = 0; i < count; ++i) {
      series.close[i] = RoundToTick(level[i] * scale, tick);
      series.sums[i + 1] = series.sums[i] + series.close[i];
      series.bar[i] = prices.CloseOnOrBefore(s->id, days[span.warm + i]);
      if (series.bar[i] <= 0) series.bar[i] = series.close[i];  // not listed yet: never traded
    }
    for (const ExRightsEvent& e : prices.ExRights(s->id, CloseStampOf(days[span.last]))) {
      const size_t at = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), e.day) - days.begin());
      if (at >= span.warm && at <= span.last) series.events.emplace_back(at - span.warm, e);
    }
    shares.push_back(std::move(series));
  }
  return shares;
}

// The curve's market (000001's close) and fund levels; the robots' level is
// filled once every robot has run.
void FillMarketCurve(IndexLevels& indices, const std::vector<int64_t>& days, const BookSpan& span,
                     std::vector<RobotCurveRow>& curve) {
  const size_t curveDays = span.CurveDays();
  curve.resize(curveDays);
  double fund = kLevelScale;
  int32_t previousMarket = 0;
  for (size_t c = 0; c < curveDays; ++c) {
    RobotCurveRow& row = curve[c];
    row.time = CloseStampOf(days[span.curveFirst + c]);
    int32_t market = indices.CloseOf(kMarketIndex, days[span.curveFirst + c]);
    if (market <= 0) market = previousMarket > 0 ? previousMarket : 1;
    if (c > 0 && previousMarket > 0) {
      fund *= 1.0 + 0.7 * (static_cast<double>(market) / previousMarket - 1.0) + kFundDriftPerDay;
    }
    row.marketLevel = market;
    row.fundLevel = static_cast<int32_t>(std::lround(fund));
    previousMarket = market;
  }
}

// Each income period's start row of the curve: the close of the last
// trading day on or before the period's start.
std::array<size_t, kIncomePeriods> IncomeStartRows(const std::vector<int64_t>& days, const BookSpan& span) {
  const std::array<int64_t, kIncomePeriods> starts = RobotIncomeStarts();
  std::array<size_t, kIncomePeriods> rows{};
  for (int p = 0; p < kIncomePeriods; ++p) {
    const size_t after = static_cast<size_t>(std::upper_bound(days.begin(), days.end(), starts[p]) - days.begin());
    const size_t index = std::max(after, span.curveFirst + 1) - 1;
    rows[p] = std::min(index, span.last) - span.curveFirst;
  }
  return rows;
}

// What one robot's days leave: its cash, its open positions and its equity
// at each curve day's close.
struct RobotDays {
  double cash = kRobotCapitalYuan;
  std::vector<Position> open;
  std::vector<double> equity;
};

// A robot's trading, day by day at the close: sells at a crossing down or
// the stop, then buys its watched shares crossing up while a slot is free.
// Its trades go into robot.trades as they are made.
RobotDays TradeDays(const RobotRules& rules, int number, const std::vector<ShareSeries>& shares,
                    const std::vector<int64_t>& days, const BookSpan& span, RobotAccount& robot) {
  RobotDays out;
  out.equity.assign(span.CurveDays(), kRobotCapitalYuan);
  double& cash = out.cash;
  std::vector<Position>& open = out.open;
  for (size_t day = span.tradeFirst; day <= span.last; ++day) {
    const size_t i = day - span.warm;
    const bool signals = i >= static_cast<size_t>(rules.slow);  // both averages and yesterday's
    auto crossing = [&](const ShareSeries& s) {
      if (!signals) return 0;
      const double fastNow = s.Average(i, rules.fast), slowNow = s.Average(i, rules.slow);
      const double fastBefore = s.Average(i - 1, rules.fast), slowBefore = s.Average(i - 1, rules.slow);
      if (fastNow > slowNow && fastBefore <= slowBefore) return 1;
      if (fastNow < slowNow && fastBefore >= slowBefore) return -1;
      return 0;
    };
    for (Position& p : open) p.ExRightsOn(shares[p.share], i);
    for (size_t k = 0; k < open.size();) {
      const ShareSeries& s = shares[open[k].share];
      const int32_t close = s.close[i];
      if (s.traded[i] && (close <= s.close[open[k].bought] * (1.0 - rules.stop) || crossing(s) < 0)) {
        RobotTrade& t = robot.trades[open[k].trade];
        t.sellTime = CloseStampOf(days[day]);
        t.sellPrice = s.bar[i];
        t.returnPct2 = Pct(open[k].Ratio(s, i), 10000.0);
        cash += open[k].ValueAt(s, i);
        open.erase(open.begin() + static_cast<long>(k));
        continue;
      }
      ++k;
    }
    for (size_t w : rules.watched) {
      if (open.size() >= static_cast<size_t>(kRobotSlots)) break;
      const ShareSeries& s = shares[w];
      if (!s.traded[i] || crossing(s) <= 0) continue;
      if (std::any_of(open.begin(), open.end(), [w](const Position& p) { return p.share == w; })) continue;
      const double budget = cash / static_cast<double>(kRobotSlots - open.size());
      const int32_t lots = static_cast<int32_t>(budget / (s.bar[i] / 10000.0) / 100.0);
      if (lots < 1) continue;
      RobotTrade t;
      t.robot = number;
      t.stock = s.security->id;
      t.name = s.security->name;
      t.buyTime = CloseStampOf(days[day]);
      t.buyPrice = s.bar[i];
      t.shares = lots * 100;
      const double cost = static_cast<double>(t.shares) * t.buyPrice / 10000.0;
      cash -= cost;
      open.push_back(Position{w, robot.trades.size(), double(t.shares), t.buyPrice, i, cost, 0.0});
      robot.trades.push_back(std::move(t));
    }
    if (day >= span.curveFirst) {
      double value = cash;
      for (const Position& p : open) value += p.ValueAt(shares[p.share], i);
      out.equity[day - span.curveFirst] = value;
    }
  }
  return out;
}

// The positions still open at the last close: held there, their trades
// priced at that close.
void RecordHoldings(const std::vector<Position>& open, const std::vector<ShareSeries>& shares, const BookSpan& span,
                    RobotAccount& robot) {
  const size_t lastI = span.last - span.warm;
  for (const Position& p : open) {
    RobotTrade& t = robot.trades[p.trade];
    t.sellPrice = shares[p.share].bar[lastI];
    t.returnPct2 = Pct(p.Ratio(shares[p.share], lastI), 10000.0);
    robot.holdings.push_back(RobotHolding{t.stock, t.name, static_cast<int32_t>(std::lround(p.shares)), p.buyPrice,
                                          shares[p.share].bar[lastI], p.trade});
  }
}

// The fall each sale avoided: the lowest continuous close of the days after
// it (no ex-rights day taken for a fall), shown at that day's bar close.
void RecordAvoidedFalls(const std::vector<ShareSeries>& shares, const std::vector<int64_t>& days, const BookSpan& span,
                        RobotAccount& robot) {
  for (RobotTrade& t : robot.trades) {
    if (t.sellTime == 0) continue;
    const size_t share = static_cast<size_t>(
        std::find_if(shares.begin(), shares.end(), [&](const ShareSeries& s) { return s.security->id == t.stock; }) -
        shares.begin());
    const int64_t sellDay = (t.sellTime + kBeijingOffsetSeconds) / kRobotSecondsPerDay;
    const size_t sellIndex = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), sellDay) - days.begin());
    const ShareSeries& series = shares[share];
    size_t lowest = 0;
    for (size_t d = sellIndex + 1; d <= std::min(span.last, sellIndex + kAvoidedFallDays); ++d) {
      if (lowest == 0 || series.close[d - span.warm] < series.close[lowest - span.warm]) lowest = d;
    }
    if (lowest > 0) {
      t.lowAfterSell = series.bar[lowest - span.warm];
      t.avoidedFallPct2 =
          Pct(static_cast<double>(series.close[lowest - span.warm]) / series.close[sellIndex - span.warm], 10000.0);
    }
  }
}

// The robots together over every curve day and each income period.
struct RobotTotals {
  std::vector<double> equitySum;  // per curve day
  std::array<int, kIncomePeriods> profitable{};
  std::array<double, kIncomePeriods> returnSum{};
};

// The curve's robot level (their average equity over their capital) and
// the income block of the three periods.
void FillRobotLevelsAndIncome(const RobotTotals& totals, const std::array<size_t, kIncomePeriods>& startRows,
                              RobotBook& book) {
  for (size_t c = 0; c < book.curve.size(); ++c) {
    book.curve[c].robotLevel =
        static_cast<int32_t>(std::lround(totals.equitySum[c] / kRobotCount / kRobotCapitalYuan * kLevelScale));
  }
  const RobotCurveRow& end = book.curve.back();
  for (int p = 0; p < kIncomePeriods; ++p) {
    const RobotCurveRow& start = book.curve[startRows[p]];
    RobotIncomePeriod& period = book.income[p];
    period.marketPct3 = Pct(static_cast<double>(end.marketLevel) / start.marketLevel, 100000.0);
    period.fundPct3 = Pct(static_cast<double>(end.fundLevel) / start.fundLevel, 100000.0);
    period.robotAveragePct3 = static_cast<int32_t>(std::lround(totals.returnSum[p] / kRobotCount * 100000.0));
    period.profitableShare = static_cast<int32_t>(std::lround(totals.profitable[p] * 10000000.0 / kRobotCount));
  }
}

}  // namespace robot_model

using namespace robot_model;

int32_t RobotBook::TotalReturnPct3(const RobotAccount& robot) {
  return Pct(robot.assetsYuan / kRobotCapitalYuan, 100000.0);
}

std::array<int64_t, kIncomePeriods> RobotIncomeStarts() {
  return {DaysFromCivil(2007, 1, 1), DaysFromCivil(2007, 10, 16), DaysFromCivil(2008, 10, 28)};
}

RobotModel::RobotModel(const Universe& universe, PriceHistory& prices, IndexLevels& indices)
    : universe_(universe), prices_(prices), indices_(indices) {
  std::vector<std::pair<uint64_t, const Security*>> ranked;
  for (const Security& s : universe_.Securities()) {
    if (!IsAShareGroup(s.group) || s.special || s.listDate > kPoolListedBy) continue;
    ranked.emplace_back(Hash(universe_.Seed(), HashKind::kRobot, s.id), &s);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
  });
  for (size_t i = 0; i < std::min(kRobotPoolShares, ranked.size()); ++i) pool_.push_back(ranked[i].second);
  std::sort(pool_.begin(), pool_.end(), [](const Security* a, const Security* b) { return a < b; });
}

std::shared_ptr<const RobotBook> RobotModel::BookAt(int64_t nowUtc) {
  const std::vector<int64_t>& days = prices_.TradingDays();
  // The last trading day whose close the clock has passed.
  const int64_t beijingDay = (nowUtc + kBeijingOffsetSeconds) >= 0
                                 ? (nowUtc + kBeijingOffsetSeconds) / kRobotSecondsPerDay
                                 : ((nowUtc + kBeijingOffsetSeconds) - kRobotSecondsPerDay + 1) / kRobotSecondsPerDay;
  const int64_t through = CloseStampOf(beijingDay) <= nowUtc ? beijingDay : beijingDay - 1;
  const size_t count = static_cast<size_t>(std::upper_bound(days.begin(), days.end(), through) - days.begin());
  const size_t first = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), kTradingFirstDay) - days.begin());
  const size_t last = std::max(count, first + 1) - 1;  // before 2007: the first day's book

  MutexLock lock(mutex_);
  if (!book_ || bookDayIndex_ != last) {
    book_ = Build(last);
    bookDayIndex_ = last;
  }
  return book_;
}

std::shared_ptr<const RobotBook> RobotModel::Build(size_t lastIndex) const {
  const std::vector<int64_t>& days = prices_.TradingDays();
  auto book = std::make_shared<RobotBook>();
  if (days.empty()) return book;
  BookSpan span;
  span.last = std::min(lastIndex, days.size() - 1);
  book->lastDay = days[span.last];
  span.warm = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), kWarmUpDay) - days.begin());
  span.curveFirst = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), kCurveFirstDay) - days.begin());
  span.tradeFirst = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), kTradingFirstDay) - days.begin());
  if (span.warm > span.last || span.curveFirst > span.last) return book;

  const std::vector<ShareSeries> shares = PoolSeries(prices_, pool_, span);
  FillMarketCurve(indices_, days, span, book->curve);
  const std::array<size_t, kIncomePeriods> startRows = IncomeStartRows(days, span);
  RobotTotals totals;
  totals.equitySum.assign(span.CurveDays(), 0.0);
  book->robots.resize(kRobotCount);
  for (int number = 1; number <= kRobotCount; ++number) {
    RobotAccount& robot = book->robots[number - 1];
    robot.number = number;
    const RobotRules rules = RulesOf(universe_.Seed(), number, shares.size());
    const RobotDays run = TradeDays(rules, number, shares, days, span, robot);
    RecordHoldings(run.open, shares, span, robot);
    RecordAvoidedFalls(shares, days, span, robot);
    robot.cashYuan = run.cash;
    robot.assetsYuan = run.equity.back();
    book->positions += static_cast<int>(run.open.size());
    for (size_t c = 0; c < run.equity.size(); ++c) totals.equitySum[c] += run.equity[c];
    for (int p = 0; p < kIncomePeriods; ++p) {
      const double gain = run.equity.back() / run.equity[startRows[p]];
      totals.returnSum[p] += gain - 1.0;
      if (gain > 1.0) ++totals.profitable[p];
    }
  }
  FillRobotLevelsAndIncome(totals, startRows, *book);
  return book;
}

}  // namespace kiv::standin
