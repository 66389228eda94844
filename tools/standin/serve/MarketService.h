// MarketService: what the market-data port answers. It turns one request
// (data type and payload) at one market instant into the payload of its
// reply, from the synthetic market of one seed.
//
// Every request is answered: a type the stand-in has no reply for gets an
// empty payload (the terminal never resends a request and never gives up
// waiting for one).
// Replies are cached per (type, request payload, minute), so a terminal that
// polls every second costs one build per minute; the cache forgets earlier
// minutes as soon as a later one is asked for, and is bounded in size.
// Thread-safe.
//
// The synthetic market of a seed is the same for every service made from
// it, and its memos (each share's days since listing) are costly to fill: the
// services of one process share the models of the seed last asked for, and
// each keeps its own reply cache and fault.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "net/KivNetPack.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/Finance.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Robots.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/MarketParts.h"

namespace kiv::standin {

class MarketService {
 public:
  explicit MarketService(uint64_t seed);

  const Universe& GetUniverse() const { return universe_; }
  // The bars of the market (memoised, thread-safe).
  PriceHistory& Prices() { return history_; }
  // The index levels made from the members (memoised, thread-safe).
  IndexLevels& Indices() const { return indices_; }
  // Every A share's recent day bars and quote at one instant (memoised per
  // minute and day, thread-safe): what replies over the whole market read
  // instead of Prices().Bars per share, which memoises whole histories.
  AllShares& Shares() const { return shares_; }
  // The shares' quarterly reports (memoised, thread-safe).
  FinanceModel& Finance() const { return finance_; }
  // The advice codes, grades and figures of the advice reply (thread-safe).
  AdviceModel& Advice() const { return advice_; }
  // The trading robots' books (thread-safe).
  RobotModel& Robots() const { return robots_; }

  // Breaks every later bar reply in the given way (kNone mends them).
  void SetBarFault(BarFault fault) { fault_ = static_cast<int>(fault); }

  // The payload of the reply to a request of this type and payload, with the
  // market clock at nowUtc (seconds since 1970 UTC).
  KivNetPack Reply(uint32_t type, const KivNetPack& request, int64_t nowUtc);

  // Computes now what the first market-wide reply would, with the market
  // clock at nowUtc: an embedding test calls it before it waits for any
  // reply within a bound, since that first reply costs seconds of a core
  // (several times as many under a sanitizer), and on a busy machine a
  // minute or more. The robots' book of that day comes only with
  // kMarketAndRobots: a test that asks for no robot's reply leaves it out.
  void Prepare(int64_t nowUtc, MarketParts parts = MarketParts::kMarket);

  // Whether the type has a reply of its own (others are answered empty).
  static bool Serves(uint32_t type);

  uint64_t CacheHits() const;
  uint64_t CacheMisses() const;

 private:
  static constexpr size_t kMaxCachedReplies = 4096;

  KivNetPack Build(uint32_t type, const KivNetPack& request, int64_t nowUtc) const;

  // One seed's market: the universe and the thread-safe memos that replies
  // read. The whole market's kept days go through the store the
  // environment names (KIV_STANDIN_MARKET_CACHE), if any.
  struct Models {
    explicit Models(uint64_t seed) : universe(seed) {}
    const Universe universe;
    PriceHistory history{universe};
    AllShares shares{universe, history, RecentDaysStore(RecentDaysStore::FolderFromEnvironment())};
    IndexLevels indices{universe, history, &shares};
    FinanceModel finance{universe, history};
    AdviceModel advice{universe, history, indices, finance};
    RobotModel robots{universe, history, indices};
  };
  static std::shared_ptr<Models> ModelsOf(uint64_t seed);

  const std::shared_ptr<Models> models_;
  const Universe& universe_ = models_->universe;
  PriceHistory& history_ = models_->history;
  IndexLevels& indices_ = models_->indices;
  AllShares& shares_ = models_->shares;
  FinanceModel& finance_ = models_->finance;
  AdviceModel& advice_ = models_->advice;
  RobotModel& robots_ = models_->robots;
  std::atomic<int> fault_{static_cast<int>(BarFault::kNone)};
  mutable Mutex mutex_;
  int64_t cacheMinute_ KIV_GUARDED_BY(mutex_) = 0;
  std::map<std::pair<uint32_t, std::string>, KivNetPack> cache_ KIV_GUARDED_BY(mutex_);  // of cacheMinute_
  uint64_t hits_ KIV_GUARDED_BY(mutex_) = 0;
  uint64_t misses_ KIV_GUARDED_BY(mutex_) = 0;
};

}  // namespace kiv::standin
