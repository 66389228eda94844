// The intraday alerts of one security: events of its minute path as a
// short-term watcher reports them. A pure function of the seed and the
// session (PriceHistory::SessionAt, for the nine indices shaped by
// IndexLevels::ShapeSession): an alert at minute m depends only on the path,
// lots and amounts up to m, so the alerts at an earlier clock are exactly
// the day's alerts up to that minute, and every window that lists them
// agrees.
//
// Kinds (their captions are the terminal's):
//   0 火箭发射  a rise of kSharpMovePercent or more within five minutes from at
//              or above the previous close        text "+2.35%" (the move)
//   1 快速反弹  the same rise from below the previous close
//   2 高台跳水  a fall of as much from above the previous close
//   3 快速下跌  the same fall from at or below it
//   4 封涨停板  the path reaches the upper limit      text the change, "+10.00%"
//   5 封跌停板  it reaches the lower limit
//   6 打开涨停  it leaves the upper limit
//   7 打开跌停  it leaves the lower limit
//   8 机构吃货  a minute of at least kHeavyMinuteFactor times the mean
//              minute's lots whose main-force net (MinuteFlowShare, the
//              share the day bars' flows are summed from) is
//              kHeavyFlowShare or more of its amount   text the net in
//              lots, "240手"
//   9 机构吐货  the same with the net as far below zero (its size in lots)
//  10 有大卖盘, 11 有大买盘   a large order resting in the book    text "1250手"
//  12 机构买单, 13 机构卖单   a large order taken by an institution
//  14 大笔买入, 15 大笔卖出   a large single trade, at the ask or the bid
//  16 拉升指数, 17 打压指数   an index or sector moving kIndexMovePercent
//              within five minutes (the only kinds they have)
// Kinds 10 to 15 are drawn from hashes of the minute, a few a day, and
// raised only at the sizes their kind means: a resting order of at least
// kAlertBigOrderYuan, an institution's order of kAlertInstitutionYuan, a single
// trade of kAlertBigTradeLots and kAlertBigTradeYuan (a share trading thinly has
// none); a kind does not repeat within kAlertCooldown minutes. Texts are ASCII but for the
// lots' "手" (GBK).
//
// Thread-safe: pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

enum AlertKind : int32_t {
  kAlertRocket = 0,
  kAlertRebound = 1,
  kAlertDive = 2,
  kAlertDrop = 3,
  kAlertLimitUp = 4,
  kAlertLimitDown = 5,
  kAlertLimitUpOpened = 6,
  kAlertLimitDownOpened = 7,
  kAlertHeavyBuying = 8,
  kAlertHeavySelling = 9,
  kAlertBigAsk = 10,
  kAlertBigBid = 11,
  kAlertInstitutionBuy = 12,
  kAlertInstitutionSell = 13,
  kAlertBigBuy = 14,
  kAlertBigSell = 15,
  kAlertIndexUp = 16,
  kAlertIndexDown = 17,
};
constexpr int32_t kAlertKindCount = 18;

constexpr double kSharpMovePercent = 1.5;   // shares, over five minutes, of the previous close
constexpr double kIndexMovePercent = 0.35;  // indices and sectors
constexpr int kAlertWindow = 5;             // minutes a move is measured over
constexpr int kAlertCooldown = 5;           // minutes before a kind may repeat
constexpr double kHeavyMinuteFactor = 1.2;
constexpr double kHeavyFlowShare = 0.2;
constexpr double kAlertBigOrderYuan = 1e6;
constexpr double kAlertInstitutionYuan = 5e5;
constexpr int64_t kAlertBigTradeLots = 100;
constexpr double kAlertBigTradeYuan = 3e5;

struct IntradayAlert {
  int minute = 0;    // path point: 1..120 09:31..11:30, 121..240 13:01..15:00
  int32_t hhmm = 0;  // the same as a time of day, 931 .. 1500
  int32_t kind = 0;  // AlertKind
  std::string text;  // the figure that raised it: a move, a change or lots
  int64_t lots = 0;  // the lots of a lots text (kinds 8 to 15), else 0
};

// The main-force net of minute m (in - out) as a share of the minute's
// amount, as the bars' minute flows make it: from a hashed share of the
// minute and its move from `open` to `close` (x 10000).
double MinuteFlowShare(uint64_t seed, StockId stock, int64_t day, int minute, int32_t open, int32_t close);

// The time of day (hhmm) of a path point (0 is 09:30).
int32_t HhmmOfPathPoint(int minute);

// The security's alerts from the open through the session's minute, oldest
// first; none before the open.
std::vector<IntradayAlert> AlertsOfSession(uint64_t seed, const Security& security, const IntradaySession& session);

}  // namespace kiv::standin
