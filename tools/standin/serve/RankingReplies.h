// The replies of the ranking lists, built from the pools and rankings of
// market/Pools over AllShares at the market clock (RankingFields.h names
// the fields the terminal reads):
//
//   20000036  group 100010040: a segment's securities by change (the
//             request's 16-bit 200000015; a segment not served gets an
//             empty group); last, previous close, open, bid and ask x 10000,
//             high and low x 1000, change percent x 10000, volume in lots,
//             amount in yuan, the last trade's lots, turnover percent x 100,
//             PB and PE x 10000, volume ratio x 10000, bid ratio percent
//             x 10000, float and total value in units of 10 000 yuan
//   20000006  group 100010018: the long pool, entry stamp in 400000001
//   20000027  the short pool, with the return since entry (300000127,
//             percent x 100)
//   20000026  the pre-selection of the selector's side (1 long, 3 short),
//             the planned price (300000127, x 10000) and whether the share
//             is in that side's pool (300000003)
//   20000025  the opportunity pool, with the style masks (300000040)
//   20000037  group 100010036: the return rates of every share (fractions
//             x 10000), ordered by the selector's period (0 year, 1 half
//             year, 2 quarter)
//   20000038  group 100010042 and the clock in 400000001: the sectors of
//             the selector's kind (0 industries, 1 regions, 2 concepts)
//
// Every pool row carries the last price x 10000 and the change as a
// fraction x 10000; names are GBK, at most 11 bytes in a 12-byte field for
// the pools. The request's first row and count select the rows.
//
// The hourly pools answer on the HTTP port: "/data&4353&{side}&{budget}&"
// gives JSON ("total" every match, "count" at most the budget, "values"
// with "stockId", "stockName" in UTF-8, "time", "price" and "lastPrice" in
// yuan), kept per minute. "lastPrice" is the price the last hour began at
// (HourAgoPrice), so the list's 小时涨幅 is the last hour's change.
//
// Pure functions of the market and the clock; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/KivNetPack.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

class IndexLevels;

class HttpServer;

// The most rows a reply carries, whatever the request asks.
constexpr int32_t kMaxRankingRows = 10000;
constexpr int kMaxHourPoolBudget = 2000;

bool IsRankingType(uint32_t type);
KivNetPack BuildRankingReply(const Universe& universe, PriceHistory& prices, AllShares& shares, uint32_t type,
                             const KivNetPack& request, int64_t nowUtc, IndexLevels* levels = nullptr);
// The hourly pool's JSON for a side (1 long, 2 short) and a row budget.
std::string HourPoolJson(AllShares& shares, int side, int budget, int64_t nowUtc);
void RegisterRankingRoutes(HttpServer& server, AllShares& shares, std::function<int64_t()> now);

}  // namespace kiv::standin
