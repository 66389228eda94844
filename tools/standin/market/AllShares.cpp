/*
 * Keeps, for every A-share security, a window of recent days that is built once per kept trading
 * day, and serves snapshots, sessions and summed turnover from it. At is the hub. It turns a UTC
 * clock into a phase and reuses the snapshot while the phase is unchanged. When the kept day moves
 * it reloads or recomputes the days, and it spreads the per-share work over threads with
 * ForEachShare. SessionsAt, SumSessions and SumMinutes call At first, then check again under the
 * lock that the kept day still matches, since another clock may have moved it in between.
 */
#include "tools/standin/market/AllShares.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {

AllShares::AllShares(const Universe& universe, PriceHistory& prices, RecentDaysStore store)
    : universe_(universe), prices_(prices), store_(std::move(store)) {
  for (const Security& s : universe_.Securities()) {
    // Only A-share groups are kept; an index i into shares_ is also the index into recent_ and
    // into every snapshot.
    if (IsAShareGroup(s.group)) shares_.push_back(&s);
  }
}

AllShares::Phase AllShares::PhaseOf(int64_t nowUtc) {
  const MarketInstant now = MarketInstantOf(nowUtc);
  Phase phase;
  phase.day = now.day;
  const BeijingDateTime local = ToBeijing(nowUtc);
  // Before 09:30 Beijing time, and on any non-trading day, minutes is -1, so the phase does not
  // change until the open.
  const bool beforeOpen = local.hour * 60 + local.minute < 9 * 60 + 30;
  phase.minutes = !now.tradingDay || beforeOpen ? -1 : now.minutes;
  phase.kept = now.day;
  while (!IsTradingDay(phase.kept)) --phase.kept;
  return phase;
}

template <typename Work>
void AllShares::ForEachShare(const Work& work) const {
  const size_t count = shares_.size();
  // Uses from 1 to kMaxThreads threads; hardware_concurrency may report 0, which the clamp turns
  // into 1.
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  // Ceiling division: 10 shares on 4 threads give chunks of 3. Workers take 3 to 5, 6 to 8 and 9,
  // and the calling thread takes 0 to 2.
  const size_t chunk = (count + threads - 1) / threads;
  auto run = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) work(i);
  };
  std::vector<std::thread> workers;
  for (size_t from = chunk; from < count; from += chunk) workers.emplace_back(run, from, std::min(count, from + chunk));
  // The calling thread runs the first chunk itself, then joins every worker before returning, so
  // the references work captures stay valid throughout.
  run(0, std::min(count, chunk));
  for (std::thread& w : workers) w.join();
}

std::shared_ptr<const std::vector<ShareDays>> AllShares::At(int64_t nowUtc) {
  const Phase phase = PhaseOf(nowUtc);
  MutexLock lock(mutex_);
  // An equal phase returns the same snapshot, so repeated calls within a minute cost only the
  // lock.
  if (snapshot_ && phase == phase_) return snapshot_;
  // ForEachShare's threads fill and read the kept days while this one holds
  // the lock for them; the analysis cannot see that across the threads.
  if (!haveRecent_ || recentDay_ != phase.kept) {
    // The old days go before the new ones are made, so that only one set is
    // ever resident.
    recent_.clear();
    recent_.shrink_to_fit();
    summedMinutes_.clear();
    // One day more than the kDepth bars a snapshot serves.
    const size_t keep = static_cast<size_t>(kDepth) + 1;
    // A stored set for this seed, kept day and depth is used as it is. Only when loading fails are
    // the days computed per share and saved, and daysComputed_ counts those computations.
    if (!store_.Load(universe_.Seed(), phase.kept, keep, shares_, &recent_)) {
      recent_.resize(shares_.size());
      ForEachShare([&](size_t i) KIV_NO_THREAD_SAFETY_ANALYSIS {
        recent_[i] = prices_.RecentDaysOf(*shares_[i], phase.kept, keep);
      });
      ++daysComputed_;
      store_.Save(universe_.Seed(), phase.kept, keep, recent_);
    }
    recentDay_ = phase.kept;
    haveRecent_ = true;
  }
  auto snapshot = std::make_shared<std::vector<ShareDays>>(shares_.size());
  ForEachShare([&](size_t i) KIV_NO_THREAD_SAFETY_ANALYSIS {
    ShareDays& share = (*snapshot)[i];
    share.security = shares_[i];
    // Each entry cuts the kept days to the clock: at most kDepth day bars, plus the quote as of
    // nowUtc, and quoted reports whether that quote was found.
    share.bars = prices_.DayBarsFrom(recent_[i], nowUtc, static_cast<size_t>(kDepth));
    share.quoted = prices_.QuoteFrom(recent_[i], nowUtc, &share.quote);
  });
  phase_ = phase;
  // Callers that hold the old snapshot keep it alive through their shared_ptr while it is replaced
  // here.
  snapshot_ = std::move(snapshot);
  return snapshot_;
}

int AllShares::DaysComputed() const {
  MutexLock lock(mutex_);
  return daysComputed_;
}

std::vector<IntradaySession> AllShares::SessionsAt(int64_t nowUtc) {
  At(nowUtc);  // the kept days through nowUtc's day
  MutexLock lock(mutex_);
  std::vector<IntradaySession> sessions(shares_.size());
  if (!haveRecent_ || recentDay_ != PhaseOf(nowUtc).kept) return sessions;  // another clock came between
  // Read by ForEachShare's threads while this one holds the lock for them.
  ForEachShare([&](size_t i) KIV_NO_THREAD_SAFETY_ANALYSIS { prices_.SessionFrom(recent_[i], nowUtc, &sessions[i]); });
  return sessions;
}

bool AllShares::SumSessions(const std::vector<const Security*>& members, int64_t day, int64_t nowUtc,
                            std::vector<int64_t>* volumes, std::vector<int64_t>* amounts) {
  if (volumes == nullptr || amounts == nullptr) return false;
  At(nowUtc);  // the kept days through nowUtc's day
  MutexLock lock(mutex_);
  if (!haveRecent_ || recentDay_ != PhaseOf(nowUtc).kept) return false;  // another clock came between
  volumes->assign(PriceHistory::kPathPoints, 0);
  amounts->assign(PriceHistory::kPathPoints, 0);
  // Only members found in shares_ whose session is for day and has full-length series are summed;
  // false means no member contributed.
  bool any = false;
  for (const Security* member : members) {
    // shares_ is in universe order, as the members are.
    const auto at = std::lower_bound(shares_.begin(), shares_.end(), member, std::less<const Security*>());
    if (at == shares_.end() || *at != member) continue;
    IntradaySession session;
    if (!prices_.SessionFrom(recent_[static_cast<size_t>(at - shares_.begin())], nowUtc, &session)) continue;
    if (session.day != day || session.volumes.size() != volumes->size() || session.amounts.size() != amounts->size()) {
      continue;
    }
    for (size_t m = 0; m < volumes->size(); ++m) {
      (*volumes)[m] += session.volumes[m];
      (*amounts)[m] += session.amounts[m];
    }
    any = true;
  }
  return any;
}

bool AllShares::SumMinutes(const std::vector<const Security*>& members, int64_t day, int64_t nowUtc,
                           MinuteTurnover* out) {
  if (out == nullptr) return false;
  At(nowUtc);  // the kept days through nowUtc's day
  MutexLock lock(mutex_);
  if (!haveRecent_ || recentDay_ != PhaseOf(nowUtc).kept) return false;  // another clock came between
  // A cached sum matches only the same day and an identical member list in the same order; a
  // cached empty result returns false and leaves out untouched.
  for (const SummedMinutes& kept : summedMinutes_) {
    if (kept.day != day || kept.members != members) continue;
    if (kept.any) *out = kept.sum;
    return kept.any;
  }
  MinuteTurnover sum;
  bool any = false;
  for (const Security* member : members) {
    const auto at = std::lower_bound(shares_.begin(), shares_.end(), member, std::less<const Security*>());
    if (at == shares_.end() || *at != member) continue;
    if (prices_.AddMinuteTurnover(recent_[static_cast<size_t>(at - shares_.begin())], day, sum)) any = true;
  }
  // At most kSummedMinutesKept results are cached, and the oldest is dropped first.
  if (summedMinutes_.size() >= kSummedMinutesKept) summedMinutes_.erase(summedMinutes_.begin());
  summedMinutes_.push_back(SummedMinutes{members, day, any, any ? sum : MinuteTurnover{}});
  if (any) *out = std::move(sum);
  return any;
}

std::map<int64_t, MarketBar> AllShares::SumDays(const std::vector<const Security*>& members, int64_t nowUtc,
                                                int64_t* completeFrom) {
  const std::shared_ptr<const std::vector<ShareDays>> snapshot = At(nowUtc);
  std::map<int64_t, MarketBar> out;
  // A member with kDepth bars may have older ones: the days before its
  // oldest kept bar are not whole sums.
  int64_t from = std::numeric_limits<int64_t>::min();
  for (const Security* member : members) {
    const auto at = std::lower_bound(shares_.begin(), shares_.end(), member, std::less<const Security*>());
    if (at == shares_.end() || *at != member) continue;
    const ShareDays& share = (*snapshot)[static_cast<size_t>(at - shares_.begin())];
    // Unquoted members add nothing to the sums and do not move from.
    if (!share.quoted) continue;
    if (share.bars.size() >= static_cast<size_t>(kDepth)) from = std::max(from, share.bars.front().time);
    for (const MarketBar& bar : share.bars) {
      MarketBar& sum = out[bar.time];
      sum.time = bar.time;
      sum.volume += bar.volume;
      sum.amount += bar.amount;
      sum.flowIn += bar.flowIn;
      sum.flowOut += bar.flowOut;
    }
  }
  // Example: if A's kDepth bars start on day 100 and B's on day 102, days 100 and 101 lack B's
  // older bars, so the map starts at 102.
  out.erase(out.begin(), out.lower_bound(from));
  if (completeFrom != nullptr) *completeFrom = from;
  return out;
}

}  // namespace kiv::standin
