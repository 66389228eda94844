// Replies built from the market's money flow (the day bars' main-force
// inflow and outflow), at the same clock as the quotes and index levels:
//
//   20000028  the market-risk cells: eight indices (000001, 399001, 000300,
//             399005, 399006, 000016, 000905, 399106, in that order), each
//             with its level and change as the ticker quotes it (x 10000,
//             percent x 10000), the volume (shares) and amount of its
//             session (its quote's) and the big-order inflow and outflow
//             of its day bar (yuan; its money flow's and chart's), and a
//             signal from its own day bars (1 long, 2 short, 3 pre-long,
//             4 pre-short);
//   20000032  the main-force ranking: for direction 0 (inflow) or -1
//             (outflow) and period 0..3 (1, 5, 10, 20 days), the 512 shares
//             of the highest (lowest) net-inflow share of their amount over
//             the period, that order; last price x 10000, change over the
//             period and share in percent x 100;
//   20000031 / 20000048  the accumulation and distribution pools: shares
//             whose 5-day share is above 5 % and 20-day share above 0
//             (below -5 % and below 0), by 5-day share, at most 512; today's
//             change in percent x 10000, the 20-day change and the 1, 5, 10
//             and 20-day shares in percent x 100.
//
// Every share is read through AllShares (never each share's kept bar
// series). Pure functions of the models and the clock; the models guard
// themselves.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

// Rows of a ranking or pool at most.
constexpr int kFlowListRows = 512;

KivNetPack BuildMarketRiskReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                AllShares& shares, int64_t nowUtc);
KivNetPack BuildZhuliRankingReply(AllShares& shares, const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildZhuliPoolReply(AllShares& shares, uint32_t type, int64_t nowUtc);

}  // namespace kiv::standin
