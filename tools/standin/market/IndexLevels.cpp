#include "tools/standin/market/IndexLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <unordered_map>

#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {

namespace {

constexpr int kSessionOpenMinute = 9 * 60 + 30;
constexpr int64_t kLevelsSecondsPerDay = 86400;
constexpr int32_t kShareTick = 100;  // 0.01 yuan, x 10000: every A share quotes two decimals

// Total value by which the large-cap indices pick their members.
double ShareValue(const Security& s) { return double(s.totalShares) * double(s.basePrice); }

bool IsShanghaiA(const Security& s) {
  return s.group == SecurityGroup::kShShare || s.group == SecurityGroup::kStarShare;
}
bool IsShenzhenA(const Security& s) {
  return s.group == SecurityGroup::kSzMainShare || s.group == SecurityGroup::kSmeShare ||
         s.group == SecurityGroup::kChiNextShare;
}

// Levels are quoted to the thousandth of a point, carried x 10000: the
// analysis pane's reply carries them x 1000 and the ticker's and the quote's
// x 10000, so a level with a fourth decimal would round to two different
// values, and its change to two different texts (2.35 against 2.34).
int32_t OnGrid(double x10000) { return static_cast<int32_t>(std::llround(x10000 / 10.0) * 10); }
int32_t ToWire(double level) { return OnGrid(level * 10000.0); }

}  // namespace

IndexLevels::IndexLevels(const Universe& universe, const PriceHistory& prices, AllShares* shares)
    : universe_(universe), prices_(prices), shares_source_(shares) {
  for (const Security& s : universe_.Securities()) {
    if (!IsAShareGroup(s.group)) continue;
    Member m;
    m.security = &s;
    m.price = 0;  // its model's start price, taken as the first days are computed
    shares_.push_back(std::move(m));
  }
  // Value ranks, largest first (ties by id, so the order is total).
  std::vector<size_t> byValue(shares_.size());
  for (size_t i = 0; i < byValue.size(); ++i) byValue[i] = i;
  std::sort(byValue.begin(), byValue.end(), [&](size_t a, size_t b) {
    const double va = ShareValue(*shares_[a].security), vb = ShareValue(*shares_[b].security);
    return va != vb ? va > vb : shares_[a].security->id < shares_[b].security->id;
  });
  std::vector<bool> top300(shares_.size(), false);
  for (size_t r = 0; r < byValue.size() && r < 300; ++r) top300[byValue[r]] = true;
  std::vector<bool> top50Sh(shares_.size(), false);
  size_t picked = 0;
  for (size_t r = 0; r < byValue.size() && picked < 50; ++r) {
    if (shares_[byValue[r]].security->group == SecurityGroup::kShShare) {
      top50Sh[byValue[r]] = true;
      ++picked;
    }
  }

  struct Rule {
    uint32_t code;
    uint32_t market;
    double level;  // on PriceHistory::LevelDay, points
  };
  const Rule rules[kIndexCount] = {
      {1, kMarketShanghai, 3300},      {300, kMarketShanghai, 3900},    {16, kMarketShanghai, 2700},
      {905, kMarketShanghai, 5800},    {688, kMarketShanghai, 1000},    {399001, kMarketShenzhen, 10500},
      {399005, kMarketShenzhen, 6800}, {399006, kMarketShenzhen, 2100}, {399106, kMarketShenzhen, 1950}};
  for (const Rule& rule : rules) {
    Definition d;
    d.id = MakeStockId(rule.code, rule.market);
    d.base = 1.0;  // scaled by the first computation to reach the level
    d.level = rule.level;
    for (size_t i = 0; i < shares_.size(); ++i) {
      const Security& s = *shares_[i].security;
      bool in = false;
      switch (rule.code) {
        case 1: in = IsShanghaiA(s); break;
        case 300: in = top300[i]; break;
        case 16: in = top50Sh[i]; break;
        case 905: in = !top300[i]; break;
        case 688: in = s.group == SecurityGroup::kStarShare; break;
        case 399001: in = s.group == SecurityGroup::kSzMainShare || s.group == SecurityGroup::kSmeShare; break;
        case 399005: in = s.group == SecurityGroup::kSmeShare; break;
        case 399006: in = s.group == SecurityGroup::kChiNextShare; break;
        case 399106: in = IsShenzhenA(s); break;
        default: break;
      }
      if (in) d.members.push_back(i);
    }
    definitions_.push_back(std::move(d));
  }
  // The sectors, made from their members the same way, so that a sector's
  // quote, chart and panes agree with its row in the sector lists.
  std::unordered_map<StockId, size_t> shareIndex;
  for (size_t i = 0; i < shares_.size(); ++i) shareIndex.emplace(shares_[i].security->id, i);
  for (const Security& s : universe_.Securities()) {
    if (!IsSectorGroup(s.group)) continue;
    Definition d;
    d.id = s.id;
    d.base = 1.0;
    d.level = 800.0 + 20.0 * static_cast<double>(StockCode(s.id) * 2654435761u % 111);  // 800-3000 points
    for (const Security* member : universe_.SectorMembers(s.id)) {
      const auto found = shareIndex.find(member->id);
      if (found != shareIndex.end()) d.members.push_back(found->second);
    }
    std::sort(d.members.begin(), d.members.end());
    definitions_.push_back(std::move(d));
  }
  levels_.resize(definitions_.size());
}

int IndexLevels::FindDefinition(StockId index) const {
  StockId id = index;
  FillMissingMarket(&id);
  for (size_t d = 0; d < definitions_.size(); ++d) {
    if (definitions_[d].id == id) return static_cast<int>(d);
  }
  return -1;
}

bool IndexLevels::Computes(StockId index) const { return FindDefinition(index) >= 0; }

std::vector<const Security*> IndexLevels::Members(StockId index) const {
  std::vector<const Security*> out;
  const int d = FindDefinition(index);
  if (d < 0) return out;
  for (size_t i : definitions_[d].members) out.push_back(shares_[i].security);
  return out;
}

long IndexLevels::DayIndexOf(int64_t day) const {
  const std::vector<int64_t>& days = prices_.TradingDays();
  auto found = std::lower_bound(days.begin(), days.end(), day);
  return found != days.end() && *found == day ? static_cast<long>(found - days.begin()) : -1;
}

void IndexLevels::ComputeThrough(size_t dayIndex) {
  if (dayIndex < computed_) return;
  // At least a year at a time: a caller walking the days one by one (the
  // day bars' shaper on a fresh model) must not pay the threads per day.
  size_t end = std::min(std::max(dayIndex + 1, computed_ + kComputeChunk), prices_.TradingDays().size());
  // The first computation reaches the level day, whose levels scale every
  // index to its usual level.
  const long levelDay = DayIndexOf(PriceHistory::LevelDay());
  if (computed_ == 0 && levelDay >= 0) end = std::max(end, static_cast<size_t>(levelDay) + 1);
  if (end <= computed_) return;
  const size_t first = computed_;
  // Each share's returns and weights of the new days: a chain of its own
  // (its price moves with its returns), independent of every other share's,
  // so the shares are shared out among a few threads. The sums below then
  // add them in one fixed order, so the levels do not depend on the threads.
  std::vector<std::vector<double>> returns(shares_.size());
  const std::vector<int64_t>& tradingDays = prices_.TradingDays();
  // The threads move the shares' prices and weights while this one holds
  // mutex_ for them; the analysis cannot see that across the threads.
  auto runShares = [&](size_t from, size_t to) KIV_NO_THREAD_SAFETY_ANALYSIS {
    for (size_t i = from; i < to; ++i) {
      Member& m = shares_[i];
      // NaN on the days it does not trade.
      returns[i] = prices_.ModelReturns(*m.security, first, end);
      // The first days reach the level day: the start price comes from them.
      if (first == 0) m.price = prices_.StartPrice(*m.security, returns[i]);
      m.weights.reserve(end);
      // The price drops on each ex-rights day as its bars' does, so that a
      // weight is the float at the price the share shows.
      const std::vector<PriceHistory::ModelDrop> drops = prices_.ModelDropsOf(*m.security, tradingDays[end - 1]);
      // The drops after the days computed before.
      const int64_t after = first > 0 ? tradingDays[first - 1] : INT64_MIN;
      auto drop = std::upper_bound(drops.begin(), drops.end(), after,
                                   [](int64_t day, const PriceHistory::ModelDrop& d) { return day < d.day; });
      for (size_t t = first; t < end; ++t) {
        const double r = returns[i][t - first];
        for (; drop != drops.end() && drop->day <= tradingDays[t]; ++drop) m.price *= drop->factor;
        if (std::isnan(r)) {
          m.weights.push_back(0.0f);
          continue;
        }
        m.weights.push_back(static_cast<float>(double(m.security->floatShares) * m.price));
        m.price *= 1.0 + r;
      }
    }
  };
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  const size_t chunk = (shares_.size() + threads - 1) / threads;
  std::vector<std::thread> workers;
  for (size_t from = chunk; from < shares_.size(); from += chunk) {
    workers.emplace_back(runShares, from, std::min(shares_.size(), from + chunk));
  }
  runShares(0, std::min(shares_.size(), chunk));
  for (std::thread& w : workers) w.join();

  // Which indices each share counts in.
  std::vector<std::vector<int>> countsIn(shares_.size());
  for (size_t d = 0; d < definitions_.size(); ++d) {
    for (size_t i : definitions_[d].members) countsIn[i].push_back(static_cast<int>(d));
  }
  for (auto& levels : levels_) levels.reserve(end);
  // Each index's sums of a block of days, share after share along each
  // share's days (every sum still adds its members in universe order): the
  // block's sums stay in the cache while each share's days are read in turn.
  constexpr size_t kBlock = 128;
  std::vector<double> sumWeight(definitions_.size() * kBlock), sumWeighted(definitions_.size() * kBlock);
  for (size_t block = first; block < end; block += kBlock) {
    const size_t blockEnd = std::min(end, block + kBlock);
    std::fill(sumWeight.begin(), sumWeight.end(), 0.0);
    std::fill(sumWeighted.begin(), sumWeighted.end(), 0.0);
    for (size_t i = 0; i < shares_.size(); ++i) {
      const std::vector<double>& r = returns[i];  // from day `first`
      const std::vector<float>& weights = shares_[i].weights;
      for (int d : countsIn[i]) {
        double* weightOf = &sumWeight[static_cast<size_t>(d) * kBlock];
        double* weightedOf = &sumWeighted[static_cast<size_t>(d) * kBlock];
        for (size_t t = block; t < blockEnd; ++t) {
          if (std::isnan(r[t - first])) continue;
          weightOf[t - block] += weights[t];
          weightedOf[t - block] += double(weights[t]) * r[t - first];
        }
      }
    }
    for (size_t t = block; t < blockEnd; ++t) {
      for (size_t d = 0; d < definitions_.size(); ++d) {
        const double before = t == 0 ? definitions_[d].base : levels_[d][t - 1];
        const double weight = sumWeight[d * kBlock + (t - block)], weighted = sumWeighted[d * kBlock + (t - block)];
        const double r = weight > 0 ? weighted / weight : 0.0;
        levels_[d].push_back(before * (1.0 + r));
      }
    }
  }
  if (first == 0 && levelDay >= 0 && static_cast<size_t>(levelDay) < end) {
    for (size_t d = 0; d < definitions_.size(); ++d) {
      const double at = levels_[d][static_cast<size_t>(levelDay)];
      if (at <= 0) continue;
      const double scale = definitions_[d].level / at;
      definitions_[d].base *= scale;
      for (double& level : levels_[d]) level *= scale;
    }
  }
  computed_ = end;
}

double IndexLevels::LevelAfter(int definition, size_t dayIndex) const { return levels_[definition][dayIndex]; }

int32_t IndexLevels::CloseLocked(int definition, size_t dayIndex) {
  ComputeThrough(dayIndex);
  return ToWire(LevelAfter(definition, dayIndex));
}

std::vector<int32_t> IndexLevels::PathLocked(int definition, size_t dayIndex) {
  auto kept = paths_.find({definition, dayIndex});
  if (kept != paths_.end()) return kept->second;
  ComputeThrough(dayIndex);
  const Definition& def = definitions_[definition];
  const int64_t day = prices_.TradingDays()[dayIndex];
  const double before = dayIndex == 0 ? def.base : LevelAfter(definition, dayIndex - 1);
  std::vector<double> sum(PriceHistory::kPathPoints, 0.0);
  double sumWeight = 0;
  for (size_t i : def.members) {
    const Member& m = shares_[i];
    const float weight = m.weights[dayIndex];
    if (weight <= 0.0f) continue;
    const ModelDay shape = prices_.ModelDayOf(*m.security, dayIndex);
    const double price = double(weight) / double(m.security->floatShares);
    const std::vector<double> path = prices_.ModelPath(*m.security, day, shape, price > 0 ? kShareTick / price : 0.0);
    for (int p = 0; p < PriceHistory::kPathPoints; ++p) sum[p] += double(weight) * path[p];
    sumWeight += weight;
  }
  std::vector<int32_t> out(PriceHistory::kPathPoints);
  for (int p = 0; p < PriceHistory::kPathPoints; ++p) {
    out[p] = ToWire(sumWeight > 0 ? before * sum[p] / sumWeight : before);
  }
  // The path ends on the day's close, to the unit.
  out.back() = ToWire(LevelAfter(definition, dayIndex));
  if (paths_.size() >= kKeptPaths) paths_.erase(paths_.begin());
  paths_.emplace(std::make_pair(definition, dayIndex), out);
  return out;
}

int32_t IndexLevels::CloseOf(StockId index, int64_t day) {
  const int d = FindDefinition(index);
  const long t = DayIndexOf(day);
  if (d < 0 || t < 0) return 0;
  MutexLock lock(mutex_);
  return CloseLocked(d, static_cast<size_t>(t));
}

std::vector<int32_t> IndexLevels::MinutePath(StockId index, int64_t day) {
  const int d = FindDefinition(index);
  const long t = DayIndexOf(day);
  if (d < 0 || t < 0) return {};
  MutexLock lock(mutex_);
  return PathLocked(d, static_cast<size_t>(t));
}

void IndexLevels::ShapeDayBar(StockId index, int64_t day, int minutes, MarketBar& bar) {
  const int d = FindDefinition(index);
  const long t = DayIndexOf(day);
  if (d < 0 || t < 0) return;
  const int last = PriceHistory::kPathPoints - 1;
  if (minutes >= 0 && minutes < last) {
    std::vector<int32_t> path;
    {
      MutexLock lock(mutex_);
      path = PathLocked(d, static_cast<size_t>(t));
    }
    if (path.size() != PriceHistory::kPathPoints) return;
    bar.open = bar.high = bar.low = path[0];
    for (int m = 1; m <= minutes; ++m) {
      bar.high = std::max(bar.high, path[static_cast<size_t>(m)]);
      bar.low = std::min(bar.low, path[static_cast<size_t>(m)]);
    }
    bar.close = path[static_cast<size_t>(minutes)];
    return;
  }
  int32_t close = 0;
  {
    MutexLock lock(mutex_);
    close = CloseLocked(d, static_cast<size_t>(t));
  }
  if (close <= 0) return;
  if (bar.close <= 0) {
    bar.open = bar.high = bar.low = bar.close = close;
    return;
  }
  // The bar's own shape around its close, on the index's level.
  const double scale = static_cast<double>(close) / bar.close;
  auto scaled = [scale](int32_t price) { return OnGrid(price * scale); };
  bar.open = scaled(bar.open);
  bar.high = std::max(scaled(bar.high), close);
  bar.low = std::min(scaled(bar.low), close);
  bar.close = close;
  bar.open = std::min(std::max(bar.open, bar.low), bar.high);
}

void IndexLevels::ShapeMinutePath(StockId index, int64_t day, int64_t nowUtc, std::vector<int32_t>& path) {
  const int d = FindDefinition(index);
  const long t = DayIndexOf(day);
  if (d < 0 || t < 0 || path.size() != static_cast<size_t>(PriceHistory::kPathPoints) || path.back() <= 0) return;
  const std::vector<int64_t>& days = prices_.TradingDays();
  const int64_t today = MarketInstantOf(nowUtc).day;
  const size_t upTo = static_cast<size_t>(std::upper_bound(days.begin(), days.end(), today) - days.begin());
  MutexLock lock(mutex_);
  if (upTo > 0 && static_cast<size_t>(t) + 1 >= upTo) {
    path = PathLocked(d, static_cast<size_t>(t));
    return;
  }
  const int32_t close = CloseLocked(d, static_cast<size_t>(t));
  if (close <= 0) return;
  const double scale = static_cast<double>(close) / path.back();
  for (int32_t& point : path) point = OnGrid(point * scale);
  path.back() = close;
}

void IndexLevels::ShapeSession(StockId index, int64_t nowUtc, IntradaySession& session) {
  const int d = FindDefinition(index);
  const long t = DayIndexOf(session.day);
  if (d < 0 || t < 0) return;
  const size_t dayIndex = static_cast<size_t>(t);
  {
    MutexLock lock(mutex_);
    session.previousClose = dayIndex > 0 ? CloseLocked(d, dayIndex - 1) : ToWire(definitions_[d].base);
    session.limitUp = session.limitDown = 0;
    if (!session.opened) return;
    session.path = PathLocked(d, dayIndex);
  }
  const Security* security = universe_.Find(index);
  if (shares_source_ != nullptr && security != nullptr) {
    // Outside the lock: the members' sessions are the market-wide model's.
    std::vector<int64_t> volumes, amounts;
    std::vector<const Security*> members;
    for (size_t i : definitions_[d].members) members.push_back(shares_[i].security);
    if (shares_source_->SumSessions(members, session.day, nowUtc, &volumes, &amounts)) {
      session.volumes = std::move(volumes);
      session.amounts = std::move(amounts);
    } else {
      session.volumes.assign(session.path.size(), 0);
      session.amounts.assign(session.path.size(), 0);
    }
    session.dayVolume = 0;
    for (int64_t lots : session.volumes) session.dayVolume += lots;
    return;
  }
  // Without the market-wide model its day lots and amount are its own day
  // bar's (the session's whole day adds up to them); its minutes are priced
  // again along its levels as its minute bars price them, so that the
  // quote's amount is the forming day bar's at every minute and the day's
  // at the close.
  int64_t dayAmount = 0;
  for (int64_t amount : session.amounts) dayAmount += amount;
  PriceHistory::PriceSessionMinutes(prices_.Seed(), definitions_[d].id, session.day, session.dayVolume, dayAmount,
                                    session);
}

std::shared_ptr<const std::vector<IndexLevels::MemberTurnover>> IndexLevels::MemberHistory(int definition,
                                                                                           int64_t nowUtc,
                                                                                           size_t needed) {
  {
    MutexLock lock(historyMutex_);
    const auto kept = memberHistories_.find(definition);
    if (kept != memberHistories_.end() && kept->second->size() >= needed) return kept->second;
  }
  // Every trading day before the clock's: whole days, the same at any later
  // clock, so one sum serves the next days' requests too.
  const std::vector<int64_t>& days = prices_.TradingDays();
  const int64_t today = MarketInstantOf(nowUtc).day;
  const size_t count =
      std::max<size_t>(needed, static_cast<size_t>(std::lower_bound(days.begin(), days.end(), today) - days.begin()));
  auto sums = std::make_shared<std::vector<MemberTurnover>>(std::min(count, days.size()));
  if (!sums->empty()) {
    const int64_t lastDay = days[sums->size() - 1];
    // Built outside the locks: the price model is pure.
    for (size_t i : definitions_[definition].members) {
      size_t t = 0;
      for (const MarketBar& bar : prices_.WholeDaysOf(*shares_[i].security, lastDay)) {
        const int64_t day = (bar.time + kBeijingOffsetSeconds) / kLevelsSecondsPerDay;
        while (t < sums->size() && days[t] < day) ++t;
        if (t == sums->size()) break;
        MemberTurnover& sum = (*sums)[t];
        sum.traded = true;
        sum.volume += bar.volume;
        sum.amount += bar.amount;
        sum.flowIn += bar.flowIn;
        sum.flowOut += bar.flowOut;
      }
    }
  }
  MutexLock lock(historyMutex_);
  if (memberHistories_.size() >= kKeptMemberHistories && memberHistories_.count(definition) == 0) {
    memberHistories_.erase(memberHistories_.begin());
  }
  memberHistories_[definition] = sums;
  return sums;
}

std::map<int64_t, MarketBar> IndexLevels::MemberDays(StockId sector, int64_t nowUtc, int64_t sinceDay) {
  const int d = FindDefinition(sector);
  const Security* security = universe_.Find(sector);
  if (d < 0 || shares_source_ == nullptr || security == nullptr) return {};
  std::vector<const Security*> members;
  for (size_t i : definitions_[d].members) members.push_back(shares_[i].security);
  int64_t completeFrom = 0;
  std::map<int64_t, MarketBar> out = shares_source_->SumDays(members, nowUtc, &completeFrom);
  const int64_t since = CloseStampOf(sinceDay);
  out.erase(out.begin(), out.lower_bound(since));
  if (since >= completeFrom) return out;
  // Older than the market-wide model keeps: the members' whole days.
  const std::vector<int64_t>& days = prices_.TradingDays();
  const int64_t completeDay = (completeFrom + kBeijingOffsetSeconds) / kLevelsSecondsPerDay;
  const size_t first = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), sinceDay) - days.begin());
  const size_t end = static_cast<size_t>(std::lower_bound(days.begin(), days.end(), completeDay) - days.begin());
  const std::shared_ptr<const std::vector<MemberTurnover>> sums = MemberHistory(d, nowUtc, end);
  for (size_t t = first; t < end && t < sums->size(); ++t) {
    const MemberTurnover& sum = (*sums)[t];
    if (!sum.traded) continue;
    MarketBar& bar = out[CloseStampOf(days[t])];
    bar.time = CloseStampOf(days[t]);
    bar.volume = sum.volume;
    bar.amount = sum.amount;
    bar.flowIn = sum.flowIn;
    bar.flowOut = sum.flowOut;
  }
  return out;
}

PriceHistory::DayBarShaper IndexLevels::DayBarShaperOf(StockId index, int64_t nowUtc, int64_t sinceDay) {
  if (!Computes(index)) return PriceHistory::DayBarShaper();
  const Security* security = universe_.Find(index);
  if (shares_source_ == nullptr || security == nullptr) {
    return [this, index](int64_t day, int minutes, MarketBar& bar) { ShapeDayBar(index, day, minutes, bar); };
  }
  // An index or a sector trades what its members trade, on every day shown.
  auto members = std::make_shared<const std::map<int64_t, MarketBar>>(MemberDays(index, nowUtc, sinceDay));
  return [this, index, members, sinceDay](int64_t day, int minutes, MarketBar& bar) {
    ShapeDayBar(index, day, minutes, bar);
    if (day < sinceDay) return;
    const auto found = members->find(CloseStampOf(day));
    const MarketBar none;
    const MarketBar& sum = found != members->end() ? found->second : none;
    bar.volume = sum.volume;
    bar.amount = sum.amount;
    bar.flowIn = sum.flowIn;
    bar.flowOut = sum.flowOut;
  };
}

MinuteTurnoverSource IndexLevels::MinuteTurnoverOf(StockId index, int64_t nowUtc) {
  const int d = FindDefinition(index);
  const Security* security = universe_.Find(index);
  if (d < 0 || shares_source_ == nullptr || security == nullptr) {
    return MinuteTurnoverSource();
  }
  auto members = std::make_shared<std::vector<const Security*>>();
  for (size_t i : definitions_[d].members) members->push_back(shares_[i].security);
  AllShares* source = shares_source_;
  return [source, members, nowUtc](int64_t day, MinuteTurnover& out) {
    return source->SumMinutes(*members, day, nowUtc, &out);
  };
}

int64_t IndexLevels::OldestDayShown(BarPeriod period, int64_t nowUtc, int count) {
  const int64_t today = MarketInstantOf(nowUtc).day;
  const int64_t bars = std::max(count, 1);
  // A bar a trading day, or a week or a month holding one (a week of
  // holidays has none): counted back from today over the calendar, one bar
  // more than asked (the one forming) and a week to spare. The market's
  // days begin in 2005: no count reaches further back than that.
  const int64_t earliest = DaysFromCivil(2004, 12, 1);
  auto periodOf = [period](int64_t day) -> int64_t {
    switch (period) {
      case BarPeriod::kWeek: return (day + 3) / 7;  // weeks from Monday (1970-01-01 a Thursday)
      case BarPeriod::kMonth: {
        const BeijingDateTime t = ToBeijing(day * 86400);
        return int64_t{t.year} * 12 + t.month;
      }
      default: return day;
    }
  };
  int64_t day = today, counted = 0, lastPeriod = INT64_MIN;
  for (; day > earliest && counted <= bars; --day) {
    if (!IsTradingDay(day) || periodOf(day) == lastPeriod) continue;
    lastPeriod = periodOf(day);
    ++counted;
  }
  return day - 7;
}

bool IndexLevels::QuoteAt(StockId index, int64_t nowUtc, IndexQuote* out) {
  const int d = FindDefinition(index);
  if (d < 0 || out == nullptr) return false;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const std::vector<int64_t>& days = prices_.TradingDays();
  // The last trading day up to today.
  const size_t upTo = static_cast<size_t>(std::upper_bound(days.begin(), days.end(), now.day) - days.begin());
  if (upTo == 0) return false;
  const size_t t = upTo - 1;
  MutexLock lock(mutex_);
  ComputeThrough(t);
  // Called under mutex_, taken above.
  auto closeOf = [&](size_t dayIndex) KIV_NO_THREAD_SAFETY_ANALYSIS { return ToWire(LevelAfter(d, dayIndex)); };
  const int32_t baseLevel = ToWire(definitions_[d].base);
  if (days[t] != now.day) {
    // No session today: the last session's close against the one before.
    out->last = closeOf(t);
    out->previousClose = t > 0 ? closeOf(t - 1) : baseLevel;
    return true;
  }
  out->previousClose = t > 0 ? closeOf(t - 1) : baseLevel;
  const BeijingDateTime local = ToBeijing(nowUtc);
  if (local.hour * 60 + local.minute < kSessionOpenMinute) {
    out->last = out->previousClose;  // before the open, and through the auction
  } else if (now.minutes >= PriceHistory::kPathPoints - 1) {
    out->last = closeOf(t);
  } else {
    out->last = PathLocked(d, t)[static_cast<size_t>(now.minutes)];
  }
  return true;
}

bool IndexLevels::MovesAt(StockId index, int64_t nowUtc, IndexMoves* out) {
  const int d = FindDefinition(index);
  if (d < 0 || out == nullptr) return false;
  const MarketInstant now = MarketInstantOf(nowUtc);
  const std::vector<int64_t>& days = prices_.TradingDays();
  const size_t upTo = static_cast<size_t>(std::upper_bound(days.begin(), days.end(), now.day) - days.begin());
  if (upTo == 0) return false;
  const size_t t = upTo - 1;
  IndexMoves moves;
  moves.day = days[t];
  if (days[t] != now.day) {
    moves.opened = true;
    moves.minutes = PriceHistory::kPathPoints - 1;
  } else {
    const BeijingDateTime local = ToBeijing(nowUtc);
    moves.opened = local.hour * 60 + local.minute >= kSessionOpenMinute;
    moves.minutes = moves.opened ? std::clamp(now.minutes, 0, PriceHistory::kPathPoints - 1) : 0;
  }
  std::vector<std::pair<size_t, float>> weights;
  {
    MutexLock lock(mutex_);
    ComputeThrough(t);
    moves.before = t == 0 ? definitions_[d].base : LevelAfter(d, t - 1);
    for (size_t i : definitions_[d].members) weights.emplace_back(i, shares_[i].weights[t]);
  }
  // The members' paths need no lock: the weights are copied, the model is pure.
  for (const auto& [i, weight] : weights) {
    MemberMove move;
    move.security = shares_[i].security;
    move.traded = weight > 0.0f;
    if (move.traded) {
      move.weight = weight;
      move.price = double(weight) / double(move.security->floatShares);
      if (moves.opened) {
        const ModelDay shape = prices_.ModelDayOf(*move.security, t);
        const std::vector<double> path =
            prices_.ModelPath(*move.security, moves.day, shape, move.price > 0 ? kShareTick / move.price : 0.0);
        move.change = path[static_cast<size_t>(moves.minutes)] - 1.0;
      }
      moves.totalWeight += move.weight;
    }
    moves.members.push_back(move);
  }
  *out = std::move(moves);
  return true;
}

}  // namespace kiv::standin
