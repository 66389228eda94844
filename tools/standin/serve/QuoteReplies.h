// The intraday replies of one security, all cut from its session at the
// market clock (PriceHistory::SessionAt; the nine indices' from their own
// levels, IndexLevels::ShapeSession) and its trades (market/Intraday.h), so
// that the ticks, the quote, the trades and the forming day bar show the
// same last price:
//
// 20000010 ticks: 100010047 row 0: 300000001, 700000005 (16 bytes),
//   300000005 previous close x 10000; nested 100010048, one row per minute
//   slot from 09:30 through the clock's (SlotCountOf: 242 for a whole day,
//   none before the open): 300000037 price x 10000, 500000010 cumulative
//   lots, 300000140 average price x 10000 (cumulative amount over lots).
// 20000043 quote and book: 100010037 row 0: 300000001, 700000005,
//   200000019 minute of the last trade, 300000128 its lots, 300000129 outer
//   and 300000130 inner lots, 300000006 open, 300000007 high, 300000008 low
//   (0 before the open), 300000037 last, 300000005 previous close (x 10000),
//   500000010 lots, 500000011 amount in units of 10 000 yuan, 300000106
//   float shares in units of 10 000 (an index's or a sector's its listed
//   members'); nested 100010038 rows 0-4 (level 1
//   first): 300000003 bid, 300000107 bid lots, 300000009 ask, 300000108 ask
//   lots (0 where the level is empty).
// 20000049 latest trades: 100010060 row 0: 700000005, 300000001; nested
//   100010059, the newest `count` trades (200000008, at most 20) oldest
//   first: 200000019 minute (0 09:30 .. 120 11:30, 121 13:01 .. 240 15:00),
//   300000037 price, 300000128 lots, 300000003 bid and 300000009 ask at the
//   trade (0 for an index).
//
// The StockId named is the security's own (a market byte of 0 resolved); a
// security the market does not list gets an empty payload, which the
// terminal ignores.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int32_t kMaxServedTrades = 20;

KivNetPack BuildTicksReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                           const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildQuoteReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                           const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildTradesReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                            const KivNetPack& request, int64_t nowUtc);

}  // namespace kiv::standin
