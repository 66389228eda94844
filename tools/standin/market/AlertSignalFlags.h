// AlertSignalFlags: the watch list's signal bits of one security at one
// instant, as the quote of 20000024 carries them in 300000088. Each bit is a
// rule over data the other replies serve, so that a bit the terminal raises
// an alert for can be seen in the chart or the finance figures:
//
//   0x10000 | 0x1  buy point: the short-term state turns long today (nibble
//                  0 of today's signal word is 1)
//   0x1000         sell point: it turns short today (nibble 0 is 3)
//   0x40           long state: nibble 0 is 4
//   0x100 / 0x200  near a crossing: short (2) with the close within 1 % below
//                  the level that would turn it long (the 18-bar average
//                  times its price band's factor); long (4) with the close
//                  within 1 % above the level that would turn it short
//   0x2 / 0x800    5-day flow: main-force net inflow of the last five day
//                  bars above 3 % of their amount, or below -3 %
//   0x4 / 0x4000   value score: the newest report's valuation score at
//                  least 80, or at most 20 (of 100)
//   0x80 / 0x400   finance trend: profitability score up, or down, by at
//                  least 5 points from the report before
//   0x20 / 0x2000  insider trades: a hashed buy or sell by the company's
//                  insiders within the last five trading days (rare)
//   0x8            行情潜力: within the last kRecentAlertMinutes of the
//                  session, an intraday alert of a rise or of buying (火箭发射,
//                  快速反弹, 机构吃货, 机构买单, 大笔买入; market/Alerts, the
//                  alerts the share's own pane and the market list show)
//   0x10           超跌: within as long, a sharp fall (高台跳水, 快速下跌, 封跌停板)
//   0x2 / 0x800    also while such an alert of 机构吃货 / 机构吐货 is recent
// The intraday bits come and go with the session's events, so a watched
// share raises an alert some minutes into a wait, as a market does.
//
// Pure functions of their inputs; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "net/StockId.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/Finance.h"
#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {

constexpr uint32_t kAlertBuyPoint = 0x10000 | 0x1;
constexpr uint32_t kAlertSellPoint = 0x1000;
constexpr uint32_t kAlertLongState = 0x40;
constexpr uint32_t kAlertNearLongCrossing = 0x100;
constexpr uint32_t kAlertNearShortCrossing = 0x200;
constexpr uint32_t kAlertFlowIn = 0x2;
constexpr uint32_t kAlertFlowOut = 0x800;
constexpr uint32_t kAlertValueHigh = 0x4;
constexpr uint32_t kAlertValueLow = 0x4000;
constexpr uint32_t kAlertFinanceUp = 0x80;
constexpr uint32_t kAlertFinanceDown = 0x400;
constexpr uint32_t kAlertInsiderBuy = 0x20;
constexpr uint32_t kAlertInsiderSell = 0x2000;
constexpr uint32_t kAlertPotential = 0x8;
constexpr uint32_t kAlertOversold = 0x10;
// Minutes an intraday alert keeps its bit.
constexpr int kRecentAlertMinutes = 10;

// The bits above from the day bars up to the instant (oldest first, signal
// words filled, today's forming bar last), the reports public by then
// (oldest first; empty for an index) and, for the insider rule, the seed
// and the security. No bars: 0.
uint32_t AlertSignalFlagsOf(const std::vector<MarketBar>& dayBars, const std::vector<QuarterReport>& reports,
                            uint64_t seed, StockId stock);

// The intraday bits from a session's alerts (oldest first) at its path
// point `minute`: those of the alerts within the last kRecentAlertMinutes.
uint32_t IntradayAlertFlagsOf(const std::vector<IntradayAlert>& alerts, int minute);

// Nibble 0 of the newest bar's signal word (1 to 4), 0 without bars.
uint32_t ShortSignalStateOf(const std::vector<MarketBar>& dayBars);

}  // namespace kiv::standin
