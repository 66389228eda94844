/*
 * Answers the ranking list requests. BuildRankingReply dispatches by type to a builder that takes
 * a ranking or a pool from AllShares at the clock, chooses a row range, and writes rows through
 * RowsOf with a per-row setter that starts with SetSecurity. The rise ranking always serves its
 * first rows up to kMaxRankingRows, whereas the pools, return rates and sectors honour the
 * request's first row and count through RequestedRows. The sector reply carries the clock beside
 * its rows instead of going through GroupReply. The hourly pools are served separately as JSON on
 * the HTTP port, through a per-route MinuteTextCache keyed by side and budget.
 */
#include "tools/standin/serve/RankingReplies.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "lists/model/RankingFields.h"
#include "platform/sys/CodePage.h"
#include "tools/standin/market/Pools.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/MinuteTextCache.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

// The pools' names: 11 bytes in a field of 12.
constexpr int32_t kPoolNameField = kHourPoolNameField;

// The first two columns of every ranking row: the security's id and name.
void SetSecurity(KivNetPack& rows, const Security& security, int32_t nameField, int32_t row) {
  // The id and name are written in the same row as the rest of the ranking row.
  rows.SetInt32(static_cast<int32_t>(security.id), FIELD_STOCK_ID, row);
  SetFixedText(rows, security.name, nameField, FIELD_STOCK_NAME, row);
}

KivNetPack RiseReply(const Universe& universe, PriceHistory& prices, AllShares& shares, const KivNetPack& request,
                     int64_t nowUtc) {
  KivNetPack query(request);
  const int segment = query.GetInt32(FIELD_RISE_SELECTOR, 0);
  std::vector<RiseRow> ranked;
  // A segment that IsRiseSegment rejects leaves the ranking empty, so the reply is an empty group.
  if (IsRiseSegment(segment)) {
    ranked = RiseRanking(universe, prices, *shares.At(nowUtc), shares.SessionsAt(nowUtc), segment, nowUtc);
  }
  // The rise ranking ignores the request's first row and count: it always serves rows from 0, up
  // to kMaxRankingRows.
  const RowRange firstRows{0, std::min(ranked.size(), static_cast<size_t>(kMaxRankingRows))};
  const KivNetPack rows = RowsOf(ranked, firstRows, [](KivNetPack& rows, const RiseRow& r, int32_t row) {
    SetSecurity(rows, *r.security, kStockNameFieldSize, row);
    rows.SetInt32(r.last, FIELD_LAST_PRICE, row);
    rows.SetInt32(r.changePct4, FIELD_RISE_CHANGE, row);
    rows.SetInt32(r.bid, FIELD_RISE_BID, row);
    rows.SetInt32(r.ask, FIELD_RISE_ASK, row);
    rows.SetInt32(r.previousClose, FIELD_PREV_CLOSE, row);
    rows.SetInt32(r.open, FIELD_RISE_OPEN, row);
    rows.SetInt32(r.high1000, FIELD_RISE_HIGH, row);
    rows.SetInt32(r.low1000, FIELD_RISE_LOW, row);
    rows.SetInt64(r.volume, FIELD_RISE_VOLUME, row);
    rows.SetInt64(r.amount, FIELD_RISE_AMOUNT, row);
    rows.SetInt32(r.lastLots, FIELD_RISE_LAST_LOTS, row);
    rows.SetInt32(r.turnoverPct2, FIELD_RISE_TURNOVER, row);
    rows.SetInt32(r.pb, FIELD_RISE_PB, row);
    rows.SetInt32(r.pe, FIELD_RISE_PE, row);
    rows.SetInt32(r.volumeRatio, FIELD_RISE_VOLUME_RATIO, row);
    rows.SetInt32(r.bidRatioPct4, FIELD_RISE_BID_RATIO, row);
    rows.SetInt64(r.floatValue, FIELD_RISE_FLOAT_VALUE, row);
    rows.SetInt64(r.totalValue, FIELD_RISE_TOTAL_VALUE, row);
  });
  return GroupReply(rows, GROUP_RISE_ROWS);
}

KivNetPack PoolReply(AllShares& shares, uint32_t type, const KivNetPack& request, int64_t nowUtc) {
  // The shared pointer keeps this snapshot of the shares alive while the pool is built from it.
  const std::shared_ptr<const std::vector<ShareDays>> all = shares.At(nowUtc);
  std::vector<PoolEntry> pool;
  KivNetPack query(request);
  switch (type) {
    case DT_POOL_BUY: pool = LongPool(*all, nowUtc); break;
    case DT_POOL_RISK: pool = ShortPool(*all, nowUtc); break;
    case DT_POOL_CHANCE: pool = OpportunityPool(*all, nowUtc); break;
    case DT_POOL_FORE: {
      const int selector = query.GetInt32(FIELD_SELECTOR, 0);
      // Only selector 1 (long side) and 3 (short side) are served; any other selector leaves the
      // pool empty.
      if (selector == 1 || selector == 3) pool = PreSelection(*all, selector == 1, nowUtc);
      break;
    }
    // A type that IsRankingType accepts but that is not a pool never reaches here; any other type
    // also gives an empty pool.
    default: break;
  }
  const RowRange range = RequestedRows(request, pool.size(), kMaxRankingRows);
  const KivNetPack rows = RowsOf(pool, range, [](KivNetPack& rows, const PoolEntry& e, int32_t row) {
    SetSecurity(rows, *e.security, kPoolNameField, row);
    rows.SetInt32(e.last, FIELD_LAST_PRICE, row);
    rows.SetInt32(e.changeFrac4, FIELD_POOL_CHANGE, row);
    rows.SetInt64(e.entryTime, FIELD_POOL_ENTRY_TIME, row);
    rows.SetInt32(e.planOrReturn, FIELD_POOL_PLAN_OR_RETURN, row);
    rows.SetInt32(e.entered, FIELD_POOL_ENTERED, row);
    rows.SetInt32(e.style, FIELD_POOL_STYLE, row);
  });
  return GroupReply(rows, GROUP_POOL_ROWS);
}

KivNetPack IncomeRateReply(AllShares& shares, const KivNetPack& request, int64_t nowUtc) {
  KivNetPack query(request);
  // The selector is clamped to 0–2, so -5 sorts by the year and 7 by the quarter.
  const int period = std::clamp(query.GetInt32(FIELD_SELECTOR, 0), 0, 2);
  const std::vector<ReturnRate> rates = ReturnRates(*shares.At(nowUtc), period);
  const RowRange range = RequestedRows(request, rates.size(), kMaxRankingRows);
  const KivNetPack rows = RowsOf(rates, range, [](KivNetPack& rows, const ReturnRate& r, int32_t row) {
    SetSecurity(rows, *r.security, kStockNameFieldSize, row);
    rows.SetInt32(r.frac4[0], FIELD_RETURN_YEAR, row);
    rows.SetInt32(r.frac4[1], FIELD_RETURN_HALF_YEAR, row);
    rows.SetInt32(r.frac4[2], FIELD_RETURN_QUARTER, row);
  });
  return GroupReply(rows, GROUP_INCOME_RATE_ROWS);
}

KivNetPack GenreReply(const Universe& universe, PriceHistory& prices, AllShares& shares, IndexLevels* levels,
                      const KivNetPack& request, int64_t nowUtc) {
  KivNetPack query(request);
  const int kind = query.GetInt32(FIELD_SELECTOR, 0);
  std::vector<SectorRow> sectors;
  // A kind outside 0–2 gives no sectors. The index levels pointer may be null, as the header's
  // default argument allows.
  if (kind >= 0 && kind <= 2) sectors = SectorRanking(universe, *shares.At(nowUtc), kind, nowUtc, levels, &prices);
  const RowRange range = RequestedRows(request, sectors.size(), kMaxRankingRows);
  const KivNetPack rows = RowsOf(sectors, range, [](KivNetPack& rows, const SectorRow& s, int32_t row) {
    SetSecurity(rows, *s.sector, kStockNameFieldSize, row);
    rows.SetInt32(s.signal, FIELD_GENRE_SIGNAL, row);
    rows.SetInt32(s.changeFrac4, FIELD_GENRE_CHANGE, row);
    rows.SetInt64(s.amount, FIELD_GENRE_AMOUNT, row);
    rows.SetInt64(s.netInflow, FIELD_GENRE_NET_INFLOW, row);
    rows.SetInt64(s.floatValue, FIELD_GENRE_FLOAT_VALUE, row);
  });
  KivNetPack reply;
  // Unlike the other replies, the rows are nested beside a timestamp field instead of being
  // wrapped by GroupReply.
  reply.SetInt64(nowUtc, FIELD_GENRE_REPLY_TIME, 0);
  reply.SetPack(rows, GROUP_GENRE_ROWS, 0);
  return reply;
}

}  // namespace

bool IsRankingType(uint32_t type) {
  return type == DT_RISE || type == DT_POOL_BUY || type == DT_POOL_FORE || type == DT_POOL_RISK ||
         type == DT_POOL_CHANCE || type == DT_INCOME_RATE || type == DT_GENRE;
}

KivNetPack BuildRankingReply(const Universe& universe, PriceHistory& prices, AllShares& shares, uint32_t type,
                             const KivNetPack& request, int64_t nowUtc, IndexLevels* levels) {
  switch (type) {
    case DT_RISE: return RiseReply(universe, prices, shares, request, nowUtc);
    case DT_INCOME_RATE: return IncomeRateReply(shares, request, nowUtc);
    case DT_GENRE: return GenreReply(universe, prices, shares, levels, request, nowUtc);
    default:
      // After the three named types, only the four pool types pass IsRankingType. Every other type
      // gets an empty pack.
      if (IsRankingType(type)) return PoolReply(shares, type, request, nowUtc);
      return KivNetPack();
  }
}

std::string HourPoolJson(AllShares& shares, int side, int budget, int64_t nowUtc) {
  std::vector<PoolEntry> pool;
  // A side other than 1 or 2 gives an empty pool, and so JSON with a total and count of 0.
  if (side == 1 || side == 2) pool = HourPool(*shares.At(nowUtc), shares.SessionsAt(nowUtc), side, nowUtc);
  // The budget is clamped to [0, kMaxHourPoolBudget], then to the pool's size. For example, a
  // budget of 50 with 120 matches gives a count of 50, and a budget of 5000 is treated as 2000.
  const size_t count = std::min(pool.size(), static_cast<size_t>(std::clamp(budget, 0, kMaxHourPoolBudget)));
  nlohmann::json values = nlohmann::json::array();
  for (size_t i = 0; i < count; ++i) {
    const PoolEntry& e = pool[i];
    values.push_back({{"stockId", e.security->id},
                      {"stockName", GbkToUtf8(e.security->name)},
                      {"time", e.entryTime},
                      {"price", e.last / 10000.0},
                      {"lastPrice", e.hourAgo / 10000.0}});
  }
  nlohmann::json doc = {
      {"total", std::min<size_t>(pool.size(), kMaxHourPoolBudget)}, {"count", count}, {"values", std::move(values)}};
  return doc.dump();
}

void RegisterRankingRoutes(HttpServer& server, AllShares& shares, std::function<int64_t()> now) {
  // The route keeps a raw pointer, so the AllShares must outlive the server's use of the route.
  AllShares* all = &shares;
  // One cache per registration, shared by every request to this route.
  auto cache = std::make_shared<MinuteTextCache>();
  server.Route("/data&4353&", [all, now, cache](const HttpRequest& request) {
    int side = 0;
    int budget = 0;
    // Both numbers must parse, or side is reset to 0 and the reply is an empty pool. For example,
    // "/data&4353&1&" parses one number and so gets side 0.
    if (std::sscanf(request.rawPath.c_str(), "/data&4353&%d&%d&", &side, &budget) != 2) side = 0;
    const int64_t at = now();
    // Each side and budget pair gets its own cached text, and the JSON is built by the lambda at
    // the clock value `at`.
    const std::string key = std::to_string(side) + "&" + std::to_string(budget);
    return JsonResponse(cache->Get(key, at, [all, side, budget, at] { return HourPoolJson(*all, side, budget, at); }));
  });
}

}  // namespace kiv::standin
