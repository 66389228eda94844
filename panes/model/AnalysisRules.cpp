/*
 * Pure helpers of the analysis panes. They pick the finance quarter for a crosshair date, blend
 * gradient colours channel by channel and hit-test the trend legend. They also derive the
 * money-flow trading date and gauge geometry, lay out and format the market quote block, and map
 * short-signal kinds to captions and colours. Calls share no state beyond constant tables, so the
 * functions can be called in any order. Dates go through the Beijing-time helpers, so the
 * machine's time zone never changes a result.
 */
#include "panes/model/AnalysisRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sys/BeijingTime.h"

namespace kiv {

namespace {

// The gauge's half turn. GaugeAnglesOf scales both flow fractions by it, so a fraction of 0.5 ends
// at 1.57079625 radians.
constexpr double kGaugePi = 3.1415925;

// Formats one double into a 64-byte buffer; snprintf cuts a longer result short instead of writing
// past the buffer.
std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// One 8-bit channel of a COLORREF: shift 0, 8 or 16 picks the low, middle or high byte.
int Component(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

// Indexed like FinanceQuarter::scores and sector, so the order must stay profitability, solvency,
// growth, valuation.
const FinanceScoreStyle kFinanceScoreStyles[kFinanceScoreCount] = {
    {"盈利能力", "盈利", 0xE09F00, 0xFFE0B3},
    {"偿债能力", "偿债", 0x40FFFF, 0xC8C8FF},
    {"成长能力", "成长", 0x2BA631, 0xC8FFC8},
    {"估值水平", "价值", 0xB46496, 0xFCC2E6},
};

int32_t LocalDateYmdOf(int64_t time) { return BeijingDateOf(time); }

// Scans from the newest quarter backwards, so of two equal dates the later row wins. Example:
// dates 20230331, 20230630, 20230930 and a crosshair on 20230815 give row 1, and a crosshair
// before 20230331 falls through to row 0. A time that cannot be converted gives date 0, which only
// a no-data quarter matches.
int QuarterRow(const std::vector<FinanceQuarter>& quarters, int64_t crosshairTime) {
  const int n = static_cast<int>(quarters.size());
  if (n == 0) return 0;
  // A zero time means no crosshair, so the newest quarter is shown.
  if (crosshairTime == 0) return n - 1;
  const int32_t date = LocalDateYmdOf(crosshairTime);
  for (int i = n - 1; i >= 0; --i) {
    if (quarters[static_cast<size_t>(i)].date <= date) return i;
  }
  return 0;
}

// Example for one channel: a = 0x00, b = 0xFF, span 10, i 3 gives trunc(3 x 255 / 10) = 76. An i
// outside 0..span is clamped per channel into 0..255 instead of wrapping into the next byte.
COLORREF GradientColour(COLORREF c1, COLORREF c2, int i, int span) {
  if (span <= 0) return c1;
  auto mix = [&](int shift) {
    const int a = Component(c1, shift), b = Component(c2, shift);
    return std::clamp(static_cast<int>(std::trunc(a + double(i) * (b - a) / span)), 0, 255);
  };
  // Only the three low bytes are rebuilt, so any high byte of c1 or c2 is dropped.
  return static_cast<COLORREF>(mix(0) | (mix(8) << 8) | (mix(16) << 16));
}

// Entry 0 only flags whether the legend has been laid out; entries 1 to 4 map to metrics 0 to 3.
// The rectangles are half-open, so a point on a right or bottom edge misses.
int LegendHit(const RECT (&legend)[5], POINT p) {
  if (legend[0].left < 1) return -1;
  for (int j = 1; j <= 4; ++j) {
    const RECT& r = legend[j];
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return j - 1;
  }
  return -1;
}

// A Saturday (tm_wday 6) steps back one day and a Sunday (0) two, landing on Friday. A time
// BeijingTimeOf cannot convert gives 0.
int32_t TradingDateOf(std::time_t now) {
  std::tm local{};
  if (!BeijingTimeOf(static_cast<int64_t>(now), &local)) return 0;
  // Beijing keeps no daylight saving: a day back is always 86400 seconds.
  const int back = local.tm_wday == 6 ? 1 : local.tm_wday == 0 ? 2 : 0;
  return BeijingDateOf(static_cast<int64_t>(now) - back * int64_t{86400});
}

// The 0.00001 floor keeps rounding noise from counting as flow. Keeping the sum below the turnover
// keeps outflowEnd below pi, so both slices stay inside the half disc.
bool GaugeShown(const GaugeFigures& f) {
  return (f.inflow > 0.00001 || f.outflow > 0.00001) && f.inflow < f.turnover && f.outflow < f.turnover &&
         f.inflow + f.outflow < f.turnover && f.ratio > -0.9999 && f.ratio < 0.9999;
}

GaugeAngles GaugeAnglesOf(const GaugeFigures& f) {
  GaugeAngles angles;
  if (!(f.turnover > 0)) return angles;  // nothing to divide by: both slices empty
  // Each flow is divided by the turnover separately before summing. Example: inflow 30, outflow 20
  // and turnover 100 give ends of 0.3 and 0.5 of the half turn.
  angles.inflowEnd = f.inflow / f.turnover * kGaugePi;
  angles.outflowEnd = (f.inflow / f.turnover + f.outflow / f.turnover) * kGaugePi;
  return angles;
}

// Subtracting both terms puts theta 0 at the left end (cx - r, cy) and theta pi/2 straight above
// the centre, because screen y grows downwards. Adding 0.5 before trunc rounds positive
// coordinates to the nearest pixel.
POINT GaugePoint(int cx, int cy, int r, double theta) {
  POINT p;
  p.x = static_cast<LONG>(std::trunc(cx - r * std::cos(theta) + 0.5));
  p.y = static_cast<LONG>(std::trunc(cy - r * std::sin(theta) + 0.5));
  return p;
}

std::string TurnoverText(double yuan) {
  if (yuan >= 1e9) return Printed("%.1f 亿元", yuan / 1e8);
  if (yuan >= 1e6) return Printed("%.1f 万元", yuan / 1e4);
  return Printed("%.0f 元", yuan);
}

// There is no plain-yuan branch, so 2000 shows as "0.2 万元".
std::string FlowText(double yuan) {
  return yuan >= 1e9 ? Printed("%.1f 亿元", yuan / 1e8) : Printed("%.1f 万元", yuan / 1e4);
}

// Integer division truncates toward zero: -1500000000 prints "-15 亿" and 200000 prints "20 万".
// Exactly 1e9 is not beyond the bound, so it prints "100000 万".
std::string NetFlowText(int64_t yuan) {
  char text[48];
  // Compared on either side rather than negated: the most negative 64-bit
  // value has no positive twin.
  if (yuan > 1000000000 || yuan < -1000000000) {
    std::snprintf(text, sizeof text, "%lld 亿", static_cast<long long>(yuan / 100000000));
  } else if (yuan > 100000 || yuan < -100000) {
    std::snprintf(text, sizeof text, "%lld 万", static_cast<long long>(yuan / 10000));
  } else {
    std::snprintf(text, sizeof text, "%lld 元", static_cast<long long>(yuan));
  }
  return text;
}

// k counts up from the bottom: y = height gives k 0 (the base colour), and y = 0 gives k = height
// (the light end).
COLORREF TrendGradientColour(bool rising, int y, int height) {
  // From the pane's colours (B, G, R of 0x0000E2 and 0x2BA631) towards a
  // light end: (255, 200, 200) for the red, (200, 255, 200) for the green.
  const int r0 = rising ? 0xE2 : 0x31, g0 = rising ? 0x00 : 0xA6, b0 = rising ? 0x00 : 0x2B;
  const int rEnd = rising ? 255 : 200, gEnd = rising ? 200 : 255, bEnd = 200;
  // A zero or negative height would divide by zero, so the base colour is returned instead.
  if (height <= 0) return RGB(r0, g0, b0);
  const double k = height - y;
  auto mix = [&](int from, int to) {
    return std::clamp(static_cast<int>(std::lround(k * (to - from) / height + from)), 0, 255);
  };
  return RGB(mix(r0, rEnd), mix(g0, gEnd), mix(b0, bEnd));
}

// A market other than these two, or a code outside its set, is never a major index.
bool IsMajorIndexQuote(StockId stock) {
  const uint32_t code = StockCode(stock);
  switch (StockMarket(stock)) {
    case kMarketShanghai: return code == 1 || code == 300 || code == 16 || code == 905 || code == 688;
    case kMarketShenzhen: return code == 399001 || code == 399005 || code == 399006 || code == 399106;
    default: return false;
  }
}

// Major indices divide as integers; the others divide as doubles and truncate. A 100-pixel span
// gives 11 or 23.
int FullLayoutRowHeight(int y1, int bottom, bool major) {
  return major ? (bottom - y1) / 9 : static_cast<int>(std::trunc((bottom - y1) / 4.2));
}

// The 24 pixels are taken off before the span is split into four rows, so a span under 24 gives a
// height of 0 or below.
int BoardLayoutRowHeight(int y1, int bottom) { return (bottom - y1 - 24) / 4; }

// Row 1 is centred half a row below y1, and each later row adds h. Example with y1 100 and h 20:
// row 1 at 110, row 4 at 170, row 5 at 198.
int FullLayoutRowY(int y1, int h, int row) {
  const int y = y1 + h / 2 + (row - 1) * h;
  return row >= 5 ? y + 8 : y;
}

// Computed in double so that last - preClose cannot overflow 32 bits; 11000 over 10000 gives
// "10.00%".
std::string ChangePercentText(int32_t last, int32_t preClose) {
  if (preClose == 0) return "--";
  return Printed("%.2f%%", (double(last) - preClose) * 100.0 / preClose);
}

// The float range test picks the format; outside it the raw integer is printed in 万, so 123456789
// shows "12.35 万".
std::string BoardPriceText(int32_t priceX1000) {
  const float value = static_cast<float>(priceX1000) / 1000.0f;
  if (value >= -10000.0f && value <= 10000.0f) return Printed("%.2f", value);
  return Printed("%.2f 万", priceX1000 / 10000000.0);
}

// Only zero gets a bare "0". For 123456 the board shows "12.3 万" and the full layout "12.35万".
std::string MarketVolumeText(int64_t volume, bool board) {
  if (volume == 0) return "0";
  return Printed(board ? "%.1f 万" : "%.2f万", volume / 10000.0);
}

// Below 1e8, negatives included, both layouts share the one-decimal 万 text.
std::string MarketAmountText(int64_t amount, bool board) {
  if (amount < 100000000) return Printed("%.1f 万", amount / 10000.0);
  return Printed(board ? "%.1f 亿" : "%.2f亿", amount / 100000000.0);
}

// The value is sent in thousandths, so 12340 prints "+ 12.34点".
std::string RisingContributionText(int32_t thousandths) { return Printed("+ %.2f点", thousandths / 1000.0); }

std::string FallingContributionText(int32_t thousandths) {
  // Negated as a double: the most negative 32-bit value has no positive
  // twin. No change stays "0.00", not a negative zero.
  return Printed("- %.2f点", thousandths == 0 ? 0.0 : -(thousandths / 1000.0));
}

// kind indexes the table directly. A negative or too-large kind gets an empty caption and the
// fallback colour.
ShortSignalKind ShortSignalKindOf(int32_t kind) {
  static const ShortSignalKind kKinds[] = {
      {"火箭发射", 0x0000E3}, {"快速反弹", 0x0000E3}, {"高台跳水", 0x2BA72F}, {"快速下跌", 0x2BA72F},
      {"封涨停板", 0x336EE7}, {"封跌停板", 0xE09F00}, {"打开涨停", 0x336EE7}, {"打开跌停", 0xE09F00},
      {"机构吃货", 0x36AAFF}, {"机构吐货", 0x00FFFF}, {"有大卖盘", 0x00FFFF}, {"有大买盘", 0x36AAFF},
      {"机构买单", 0x36AAFF}, {"机构卖单", 0x00FFFF}, {"大笔买入", 0x6E63C3}, {"大笔卖出", 0x8EC891},
      {"拉升指数", 0x6E63C3}, {"打压指数", 0x8EC891},
  };
  if (kind < 0 || kind >= static_cast<int32_t>(sizeof kKinds / sizeof kKinds[0])) return {"", 0xCCCCCC};
  return kKinds[kind];
}

// Each half is reduced mod 100, so 945 prints "09:45".
std::string AlertTimeText(int32_t hhmm) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", (hhmm / 100) % 100, hhmm % 100);
  return text;
}

}  // namespace kiv
