// The value lists (20000046, 20000047: the best and worst rated shares) and
// the finance ranking (20000033), over every A share listed at the clock
// and with a report out (AllShares for the quote, FinanceModel's scores of
// its newest report, read from the hashes without any price history).
//
// A share's composite is the weighted mean of its four scores:
// profitability 35 %, growth 25 %, solvency 20 %, valuation 20 %.
//
// 20000046 / 20000047: group 100010052, the 100 shares of highest
// (lowest) composite, best (worst) first, ties by ascending code:
//   300000001 StockId; 700000005 name (16 bytes); 300000074 change against
//   the previous close, percent x 100; 300000037 last price x 10000;
//   700000017 its industry's name (32 bytes); 300000049 composite x 100
// 20000033: group 100010035, every such share by descending composite:
//   the same, with 300000045 / 046 / 047 / 048 profitability, solvency,
//   growth and valuation x 100, and 300000049 composite x 10000
// Both take the rows the request's first row and count select (at most
// 100 and 10 000). Prices agree with the quotes at the same clock.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/Finance.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int32_t kValueListRows = 100;
constexpr int32_t kValueRankingRows = 10000;

// Composite x 10000 of four scores x 10000.
int32_t CompositeScore(const std::array<int32_t, kScoreCount>& scores);

KivNetPack BuildValueReply(uint32_t type, const Universe& universe, AllShares& shares, const FinanceModel& finance,
                           const KivNetPack& request, int64_t nowUtc);

}  // namespace kiv::standin
