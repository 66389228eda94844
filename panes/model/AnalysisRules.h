// The analysis panes' pure rules: which quarter the finance pane shows for
// a crosshair time, the colours of its gradient bars and its legend's hit
// test; the money-flow pane's trading date, gauge and texts; the market
// quote block's row heights and value texts in both layouts; the short
// signals' kinds. Window-free, any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "net/StockId.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/gdi/ColorRef.h"
#include "platform/sys/Geometry.h"
#include "platform/sys/WinTypes.h"

namespace kiv {

// ---- Finance pane ---------------------------------------------------------

struct FinanceScoreStyle {
  const char* caption;       // the analysis tab's, "盈利能力"
  const char* trendCaption;  // the trend legend's, "盈利"
  COLORREF colour;           // bar bottom, line and legend
  COLORREF gradientEnd;      // a full bar's top
};
extern const FinanceScoreStyle kFinanceScoreStyles[kFinanceScoreCount];
constexpr COLORREF kSectorBarBottom = 0x373737, kSectorBarTop = 0x888888, kSectorText = 0x888888;

// yyyymmdd of a time in Beijing time, whatever the machine's zone; 0 for a
// time it cannot convert.
int32_t LocalDateYmdOf(int64_t time);
// The quarter row for a crosshair time: 0 the latest (n - 1); otherwise the
// last quarter whose end is on or before the time's local date, row 0 when
// none is. 0 for no quarters.
int QuarterRow(const std::vector<FinanceQuarter>& quarters, int64_t crosshairTime);
// Line i of a gradient bar of span lines: each component
// trunc(c1 + i x (c2 - c1) / span); c1 for a span of 0 or less.
COLORREF GradientColour(COLORREF c1, COLORREF c2, int i, int span);
// The trend metric a click at p selects: the index - 1 of the first of
// legend rectangles 1 to 4 that holds it; -1 when none does or the legend
// is unset (left edge of the first below 1).
int LegendHit(const RECT (&legend)[5], POINT p);

// ---- Money-flow pane ------------------------------------------------------

// Today's trading date as yyyymmdd in Beijing time: a Saturday or a Sunday
// gives the Friday before.
int32_t TradingDateOf(std::time_t now);
// The figures the gauge is drawn from (yuan, and the ratio as a fraction).
struct GaugeFigures {
  double inflow = 0;
  double outflow = 0;
  double ratio = 0;
  double turnover = 0;
};
// Whether the gauge is drawn: some flow, each flow and both together below
// the turnover, the ratio strictly inside +-0.9999.
bool GaugeShown(const GaugeFigures& f);
// The gauge's two angles (radians, pi taken as 3.1415925): the end of the
// inflow slice and of the outflow slice, from the left end of the half disc.
struct GaugeAngles {
  double inflowEnd = 0;
  double outflowEnd = 0;
};
GaugeAngles GaugeAnglesOf(const GaugeFigures& f);
// A point of the half circle at angle theta: (cx - r cos + 0.5, cy - r sin + 0.5), truncated.
POINT GaugePoint(int cx, int cy, int r, double theta);
// The analysis texts: turnover "%.1f 亿元" from 1e9, "%.1f 万元" from 1e6,
// else "%.0f 元"; a flow "%.1f 亿元" from 1e9, else "%.1f 万元"; the trend
// bars' net "%d 亿" beyond 1e9, "%d 万" beyond 1e5, else "%d 元" (whole
// units toward zero).
std::string TurnoverText(double yuan);
std::string FlowText(double yuan);
std::string NetFlowText(int64_t yuan);
// Row y of a trend bar's gradient of `height` rows, from the pane's rise
// (red) or fall (green) colour towards its light end; the top row lightest.
COLORREF TrendGradientColour(bool rising, int y, int height);

// ---- Market quote block ---------------------------------------------------

// The nine indices that show bid, ratio and breadth rows.
bool IsMajorIndexQuote(StockId stock);
// The full layout's row height below the name's base line y1: (bottom - y1)
// / 9 for a major index, trunc((bottom - y1) / 4.2) for any other.
int FullLayoutRowHeight(int y1, int bottom, bool major);
// The board layout's: (bottom - y1 - 24) / 4.
int BoardLayoutRowHeight(int y1, int bottom);
// The y of row k (1..8) of the full layout: row 5 lies h + 8 below row 4.
int FullLayoutRowY(int y1, int h, int row);
// Values x 1000. "%.2f%%" of the change over the previous close; "--" when
// the previous close is 0.
std::string ChangePercentText(int32_t last, int32_t preClose);
// The board layout's price: "%.2f" within +-10000 yuan, else "%.2f 万" of
// the value / 10000000.
std::string BoardPriceText(int32_t priceX1000);
// Volume: 0 "0"; full "%.2f万", board "%.1f 万" of volume / 10000.
std::string MarketVolumeText(int64_t volume, bool board);
// Amount in yuan: below 1e8 "%.1f 万"; from 1e8 full "%.2f亿", board "%.1f 亿".
std::string MarketAmountText(int64_t amount, bool board);

// ---- Index contribution pane ---------------------------------------------

// A member's points (thousandths of a point, as sent): the rising list's
// "+ %.2f点" of the value, the falling list's "- %.2f点" of its magnitude
// (every 32-bit value, the most negative included).
std::string RisingContributionText(int32_t thousandths);
std::string FallingContributionText(int32_t thousandths);

// ---- Short-signal pane ----------------------------------------------------

struct ShortSignalKind {
  const char* caption;  // empty for a kind the pane does not know
  COLORREF colour;
};
ShortSignalKind ShortSignalKindOf(int32_t kind);
// "%02d:%02d" of hhmm.
std::string AlertTimeText(int32_t hhmm);

}  // namespace kiv
