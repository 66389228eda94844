// The watch list's quotes (20000024): the request names the rows in group
// 100010029 (300000001 each, up to kMaxOwnStockRows); the reply is group
// 100010030 with one row per requested security the market lists, in the
// request's order (the terminal matches rows by StockId, and a security
// without a row shows "--"):
//
//   300000001  the security's own StockId (a market byte of 0 resolved)
//   300000037  last, x 10000 (the index level for an index)
//   300000005  previous close, x 10000
//   300000074  change, a fraction x 10000 (last over previous close, less 1)
//   300000006  open of today's forming day bar; 300000007 high, 300000008
//              low (0 before the open, in the auction and while suspended)
//   300000003  bid, 300000009 ask: level 1 of the share's own quote reply
//              (ListBookOf; 0 for an index and before the open)
//   300000035  nibble 0 of today's signal word (1 to 4), as the day bars
//   300000088  the signal bits (AlertSignalFlags.h)
//   300000124  the day's lots so far (carried, not shown)
//
// The quotes are those of every other view at the same instant: the last is
// the forming day bar's close and the ticks' last point.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/Finance.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

// More rows than any watch list holds; the rest of a request is not served.
constexpr uint32_t kMaxOwnStockRows = 512;

KivNetPack BuildOwnStockQuotesReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                    FinanceModel& finance, const KivNetPack& request, int64_t nowUtc);

}  // namespace kiv::standin
