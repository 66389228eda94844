// AllShares: every A share's recent day bars and quote at one instant of the
// market clock, for the replies that rank, pool or count over the whole
// market. Per share it agrees field for field with PriceHistory::Bars(kDay)
// and QuoteAt, but keeps no whole history: once per trading day each share's
// history is computed afresh (PriceHistory::RecentDaysOf), its newest days
// kept and the rest dropped; each new minute cuts the forming bar and the
// quote from those days. Its resident cost is a few hundred days a share
// (some 10 MB over the universe), where the memoised histories would hold
// about 200 MB.
//
// The shares are shared out among a few threads of its own, joined before
// the call returns, each writing only its own shares, so the results do not
// depend on the threads. With a store (RecentDaysStore), a day's kept days
// are read from it when another AllShares of the same seed wrote them, and
// written to it when computed here. Thread-safe: one lock over the memo; callers asking
// during a computation wait for it and get its result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/RecentDaysStore.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

struct ShareDays {
  const Security* security = nullptr;
  // Its newest day bars up to the clock, oldest first (at most
  // AllShares::kDepth): field for field what PriceHistory::Bars(id,
  // BarPeriod::kDay, nowUtc, kDepth) returns (the last one today's forming
  // bar while the session runs; signal words computed over the whole
  // history, flows included).
  std::vector<MarketBar> bars;
  MarketQuote quote;    // what PriceHistory::QuoteAt(id, nowUtc) gives
  bool quoted = false;  // false: not listed yet
};

class AllShares {
 public:
  static constexpr int kDepth = 260;  // enough for 250-day returns and a 120-bar average
  static constexpr size_t kMaxThreads = 8;

  AllShares(const Universe& universe, PriceHistory& prices, RecentDaysStore store = RecentDaysStore());

  // Every A share of the universe (Shanghai 600xxx/688xxx, Shenzhen
  // 000/001/002/300), in universe order, at the market clock nowUtc.
  // Memoised: the whole days are computed once per trading day, and a call
  // at an instant that cuts the same bars as the last one (the same minute,
  // the lunch break, the evening, a day without trading) returns the same
  // vector.
  std::shared_ptr<const std::vector<ShareDays>> At(int64_t nowUtc);

  // Every share's session at nowUtc, in At's order: what
  // PriceHistory::SessionAt gives, made from the kept days (for the alerts
  // over the whole market). Built afresh on every call, nothing kept.
  std::vector<IntradaySession> SessionsAt(int64_t nowUtc);

  // What the shares of `members` trade at each point of the session at
  // nowUtc, summed over those whose session falls on `day`: lots into
  // volumes, yuan into amounts (241 points each, as SessionAt's), so that
  // their sums through a minute are the members' forming day bars' at that
  // minute. Made from the kept days, nothing kept; false when no member
  // traded that day.
  bool SumSessions(const std::vector<const Security*>& members, int64_t day, int64_t nowUtc,
                   std::vector<int64_t>* volumes, std::vector<int64_t>* amounts);
  // What the shares of `members` trade in each minute of `day` (one of the
  // kept days through nowUtc's), summed as their own intraday bars cut it
  // (PriceHistory::AddMinuteTurnover): a sector's minute and hour bars, so
  // that they add up to its day bar. False when no member has a kept bar
  // that day. The last sums made are kept with the kept days: a sector's
  // minute bars, its hour bars and its forming day bar each ask for the
  // same days, and the sum walks every member's path.
  bool SumMinutes(const std::vector<const Security*>& members, int64_t day, int64_t nowUtc, MinuteTurnover* out);
  // The lots, amount, main-force inflow and outflow of the shares of
  // `members` summed per day bar (by its time) over At(nowUtc)'s bars, the
  // forming one included: a sector's turnover on its newest days. Only the
  // days on which every member's kept bars reach back are summed (a share
  // suspended now and then keeps kDepth bars over more days than another);
  // `completeFrom`, when given, gets the time of the oldest such day (the
  // smallest time there is when every member's whole history is kept).
  std::map<int64_t, MarketBar> SumDays(const std::vector<const Security*>& members, int64_t nowUtc,
                                       int64_t* completeFrom = nullptr);

  // The shares At lists, in its order.
  const std::vector<const Security*>& Shares() const { return shares_; }

  // How many trading days' kept days this object computed itself, rather
  // than read from its store.
  int DaysComputed() const;

 private:
  // What the bars and quotes at an instant depend on: its day and how much
  // of that day's session the clock has reached.
  struct Phase {
    int64_t day = 0;
    int minutes = -2;  // -1 before the open (and on a day without trading)
    // The last trading day on or before `day`, which the kept days run
    // through: a weekend's or a holiday's clock keeps the same days as the
    // trading day before it.
    int64_t kept = 0;
    bool operator==(const Phase& other) const { return day == other.day && minutes == other.minutes; }
  };
  static Phase PhaseOf(int64_t nowUtc);
  // Runs work(i) for every share on a few threads.
  template <typename Work>
  void ForEachShare(const Work& work) const;

  const Universe& universe_;
  PriceHistory& prices_;
  const RecentDaysStore store_;
  std::vector<const Security*> shares_;

  mutable Mutex mutex_;
  int64_t recentDay_ KIV_GUARDED_BY(mutex_) = 0;
  bool haveRecent_ KIV_GUARDED_BY(mutex_) = false;
  int daysComputed_ KIV_GUARDED_BY(mutex_) = 0;
  std::vector<PriceHistory::RecentDays> recent_ KIV_GUARDED_BY(mutex_);  // per share, through recentDay_
  Phase phase_ KIV_GUARDED_BY(mutex_);
  std::shared_ptr<const std::vector<ShareDays>> snapshot_ KIV_GUARDED_BY(mutex_);  // at phase_
  struct SummedMinutes {
    std::vector<const Security*> members;
    int64_t day = 0;
    bool any = false;
    MinuteTurnover sum;
  };
  static constexpr size_t kSummedMinutesKept = 64;
  std::vector<SummedMinutes> summedMinutes_ KIV_GUARDED_BY(mutex_);  // through recentDay_, oldest first
};

}  // namespace kiv::standin
