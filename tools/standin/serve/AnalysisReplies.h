// The replies of the stock view's analysis panes, all cut from the same
// synthetic market as the quote, the bars and the ticker, so that every pane
// agrees with the others at one clock:
//
// 20000030 index or sector quote: 100010064 row 0, prices x 1000:
//   300000001, 700000005 (16 bytes), 300000005 previous close, 300000006
//   open, 300000007 high, 300000008 low, 300000037 last (the index's session
//   as 20000043 serves it, so the last is the ticker's at this scale),
//   500000010 lots, 500000011 amount in yuan; for the nine indices from
//   their members: 200000021 rising, 200000022 falling, 200000023
//   unchanged, by each member's own quote (AllShares), and 200000020 the
//   members suspended today (IndexLevels::MovesAt), 16-bit;
//   300000107 bid and 300000108 ask lots of the members' five book levels,
//   300000111 bid ratio (bid - ask) / (bid + ask) and 300000113 turnover
//   (lots over the members' float shares), both percent x 1000. A sector
//   quotes its own path, with zero counts and book.
// 20000041 index contribution: 100010058 row 0: 200000013 list flag (0, or
//   65535 when the request's selector 200000018 is negative), nested
//   100010044: the 20 members that added most, then the 20 that took most,
//   in descending contribution (700000005 name, 300000123 contribution in
//   thousandths of a point: the previous close x the member's weight x its
//   own quote's return / the total weight, so that a member listed as
//   lifting the index rises in its own quote). Only the nine indices;
//   anything else gets an empty payload.
// 20000034 money flow: 100010062 row 0: 300000001, 500000017/18 main-force
//   inflow and outflow of today's day bar (yuan), 500000019/20, 21/22,
//   23/24 their sums over 5, 10 and 20 bars; 300000135..138 (in - out) /
//   amount of each window x 10000, truncated: the record the chart makes of
//   today's bar under its crosshair.
// 20000054 commentary: 100010069 row 0: 700000021, UTF-16LE in a field of
//   kCommentaryFieldBytes, NUL-terminated: three to five sentences from the
//   security's quote, short-term signal, trend and flow; some end in an
//   ASCII word after a blank, the rest in "。". A share's price is in 元, an
//   index's or a sector's level in 点, the level and change its quote's and
//   its trend its own day bars' (made from its members, IndexLevels).
// 20000040 today's alerts (market/Alerts.h): 100010055 row 0: 200000014
//   count (16-bit), nested 100010039 oldest first: 300000025 hhmm, 300000109
//   kind, 700000018 text (16 bytes; "0" for an alert without a figure).
// 20000042 big trades: the request names the security in 200000007 (32-bit);
//   100010061 rows, oldest first, of today's trades of at least
//   kBigTradeLots lots (at most kMaxBigTrades, the newest): 200000019 minute,
//   300000037 price x 10000, 300000128 lots, 200000009 side (1 buy, 2 sell).
//
// A security the universe does not list gets an empty payload.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int32_t kContributionRows = 20;        // of each list
constexpr int32_t kCommentaryFieldBytes = 1024;  // 511 UTF-16 units and the terminator
constexpr int32_t kAlertTextFieldBytes = 16;
constexpr int32_t kBigTradeLots = 300;
constexpr int32_t kMaxBigTrades = 100;

KivNetPack BuildIndexMarketReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                 AllShares& shares, const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildContributionReply(IndexLevels& indices, AllShares& shares, const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildNetFlowReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                             const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildCommentaryReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildShortAlertsReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                 const KivNetPack& request, int64_t nowUtc);
KivNetPack BuildBigVolumeReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                               const KivNetPack& request, int64_t nowUtc);

}  // namespace kiv::standin
