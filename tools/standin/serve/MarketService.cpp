/*
 * Answers market-data requests from the synthetic market of one seed, with a reply cache kept per
 * minute. Reply first drops types that Serves rejects. It sends bar requests to the fault builder
 * while a bar fault is set. Otherwise it looks the (type, payload) key up under the mutex, builds
 * a miss through Build's switch outside the lock, and stores it only if the cached minute has not
 * moved meanwhile. ModelsOf hands every service the one shared Models of the last seed asked for.
 * Prepare fills the costly memos ahead of the first reply.
 */
#include "tools/standin/serve/MarketService.h"

#include "net/DataTypes.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/serve/AdviceReplies.h"
#include "tools/standin/serve/AlertReplies.h"
#include "tools/standin/serve/AnalysisReplies.h"
#include "tools/standin/serve/AttentionReplies.h"
#include "tools/standin/serve/FinanceReplies.h"
#include "tools/standin/serve/FlowReplies.h"
#include "tools/standin/serve/IndexQuoteReplies.h"
#include "tools/standin/serve/OwnStockReplies.h"
#include "tools/standin/serve/QuoteReplies.h"
#include "tools/standin/serve/RankingReplies.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"
#include "tools/standin/serve/RobotReplies.h"
#include "tools/standin/serve/SectorReplies.h"
#include "tools/standin/serve/ValueReplies.h"

namespace kiv::standin {

namespace {

// Floors toward minus infinity, so negative seconds land in the earlier minute: -1 gives
// (-1-59)/60 = -1, where plain -1/60 would give 0 and merge seconds -59..59 into one minute.
int64_t MinuteOf(int64_t utcSeconds) { return utcSeconds >= 0 ? utcSeconds / 60 : (utcSeconds - 59) / 60; }

}  // namespace

std::shared_ptr<MarketService::Models> MarketService::ModelsOf(uint64_t seed) {
  // Only the last seed is kept: a process serves one market at a time, and
  // another seed's memos would only hold memory.
  static Mutex mutex;
  static std::shared_ptr<Models> kept KIV_GUARDED_BY(mutex);
  MutexLock lock(mutex);
  // A new seed replaces the kept models, but services made earlier hold their own shared_ptr and
  // keep the old models alive until they are destroyed.
  if (!kept || kept->universe.Seed() != seed) kept = std::make_shared<Models>(seed);
  return kept;
}

MarketService::MarketService(uint64_t seed) : models_(ModelsOf(seed)) {}

void MarketService::Prepare(int64_t nowUtc, MarketParts parts) {
  // The quote is thrown away: the calls only fill the memos of both indices, all shares and, with
  // kMarketAndRobots, the robots' book at nowUtc.
  IndexQuote quote;
  indices_.QuoteAt(MakeStockId(1, kMarketShanghai), nowUtc, &quote);
  indices_.QuoteAt(MakeStockId(399001, kMarketShenzhen), nowUtc, &quote);
  shares_.At(nowUtc);
  if (parts == MarketParts::kMarketAndRobots) robots_.BookAt(nowUtc);
}

namespace {

constexpr uint32_t kExRightsType = 20000029;

// BarPeriodOf fills period as well, but only whether the type has a bar period matters here.
bool IsBarType(uint32_t type) {
  BarPeriod period;
  return BarPeriodOf(type, period);
}

}  // namespace

bool MarketService::Serves(uint32_t type) {
  return type == DT_STOCK_TABLE || type == DT_INDEX_QUOTES || type == kExRightsType || type == DT_STOCK_INDUSTRY ||
         type == DT_FINANCE || type == DT_TICKS || type == DT_QUOTE || type == DT_BS20 || type == DT_STOCK_ANALYSIS ||
         IsBarType(type) || IsRankingType(type) || type == DT_SHORT_EX || type == DT_SHORT_EX_LIST ||
         type == DT_VALUE || type == DT_VALUE_GOOD || type == DT_VALUE_RISK || type == DT_MARKET_RISK ||
         type == DT_ZHULI || type == DT_ZHULI_POOL_IN || type == DT_ZHULI_POOL_OUT || type == DT_STOCK_MARKET_INFO ||
         type == DT_GXD || type == DT_NET_FLOW || type == DT_JIEPAN || type == DT_SHORT_FAIRY ||
         type == DT_BIG_VOLUME || type == DT_OWN_STOCKS || IsRobotType(type);
}

KivNetPack MarketService::Reply(uint32_t type, const KivNetPack& request, int64_t nowUtc) {
  if (!Serves(type)) return KivNetPack();
  // While a fault is set, bar replies bypass the cache entirely: faulty packs are never stored,
  // and healthy cached bars are not served.
  const BarFault fault = static_cast<BarFault>(fault_.load());
  if (fault != BarFault::kNone && IsBarType(type)) {
    return BuildBarReply(history_, indices_, type, request, nowUtc, fault);
  }

  std::string key;
  // The whole request payload is the key together with the type, so requests that differ in any
  // byte are cached apart.
  request.GetAllPackData(key);
  const int64_t minute = MinuteOf(nowUtc);
  {
    MutexLock lock(mutex_);
    // Any minute other than the cached one empties the cache, whether it is later or earlier.
    if (minute != cacheMinute_) {
      cache_.clear();
      cacheMinute_ = minute;
    }
    auto found = cache_.find({type, key});
    if (found != cache_.end()) {
      ++hits_;
      return KivNetPack(found->second);
    }
    ++misses_;
  }

  // Built outside the lock: replies are pure functions of their key, so two
  // threads building the same one at once store equal packs.
  KivNetPack reply = Build(type, request, nowUtc);
  MutexLock lock(mutex_);
  // If another call moved the cache to a different minute while this reply was built, the reply is
  // still returned but not stored.
  if (minute == cacheMinute_) {
    // At the bound the whole cache is dropped, not one entry: the 4097th distinct key within one
    // minute starts it afresh.
    if (cache_.size() >= kMaxCachedReplies) cache_.clear();
    cache_.emplace(std::make_pair(type, std::move(key)), reply);
  }
  return reply;
}

// Reply has already checked Serves. The default branch tries robot, bar and then ranking types in
// that order, and any other type gets an empty pack.
KivNetPack MarketService::Build(uint32_t type, const KivNetPack& request, int64_t nowUtc) const {
  switch (type) {
    case DT_STOCK_TABLE: return BuildStockTableReply(universe_);
    case DT_INDEX_QUOTES: return BuildIndexQuotesReply(indices_, request, nowUtc);
    case kExRightsType: return BuildExRightsReply(history_, request, nowUtc);
    case DT_STOCK_INDUSTRY: return BuildSectorMembersReply(universe_, history_, request, nowUtc);
    case DT_FINANCE: return BuildFinanceReply(universe_, finance_, request, nowUtc);
    case DT_TICKS: return BuildTicksReply(universe_, history_, indices_, request, nowUtc);
    case DT_QUOTE: return BuildQuoteReply(universe_, history_, indices_, request, nowUtc);
    case DT_BS20: return BuildTradesReply(universe_, history_, indices_, request, nowUtc);
    case DT_STOCK_ANALYSIS: return BuildAdviceReply(universe_, advice_, request, nowUtc);
    case DT_SHORT_EX: return BuildAttentionReply(universe_, nowUtc);
    case DT_SHORT_EX_LIST: return BuildAlertReply(universe_, shares_, history_, indices_, nowUtc);
    case DT_VALUE:
    case DT_VALUE_GOOD:
    case DT_VALUE_RISK: return BuildValueReply(type, universe_, shares_, finance_, request, nowUtc);
    case DT_MARKET_RISK: return BuildMarketRiskReply(universe_, history_, indices_, shares_, nowUtc);
    case DT_ZHULI: return BuildZhuliRankingReply(shares_, request, nowUtc);
    case DT_ZHULI_POOL_IN:
    case DT_ZHULI_POOL_OUT: return BuildZhuliPoolReply(shares_, type, nowUtc);
    case DT_STOCK_MARKET_INFO: return BuildIndexMarketReply(universe_, history_, indices_, shares_, request, nowUtc);
    case DT_GXD: return BuildContributionReply(indices_, shares_, request, nowUtc);
    case DT_NET_FLOW: return BuildNetFlowReply(universe_, history_, indices_, request, nowUtc);
    case DT_JIEPAN: return BuildCommentaryReply(universe_, history_, indices_, request, nowUtc);
    case DT_SHORT_FAIRY: return BuildShortAlertsReply(universe_, history_, indices_, request, nowUtc);
    case DT_BIG_VOLUME: return BuildBigVolumeReply(universe_, history_, indices_, request, nowUtc);
    case DT_OWN_STOCKS: return BuildOwnStockQuotesReply(universe_, history_, indices_, finance_, request, nowUtc);
    default:
      if (IsRobotType(type)) return BuildRobotReply(universe_, history_, robots_, type, request, nowUtc);
      if (IsBarType(type)) return BuildBarReply(history_, indices_, type, request, nowUtc);
      if (IsRankingType(type)) return BuildRankingReply(universe_, history_, shares_, type, request, nowUtc, &indices_);
      return KivNetPack();
  }
}

// The counters are guarded by the cache mutex, so they are read under it.
uint64_t MarketService::CacheHits() const {
  MutexLock lock(mutex_);
  return hits_;
}

uint64_t MarketService::CacheMisses() const {
  MutexLock lock(mutex_);
  return misses_;
}

}  // namespace kiv::standin
