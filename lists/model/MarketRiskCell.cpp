/*
 * Computes what a market-risk cell shows: the volume, amount, signal and net-inflow texts, their
 * colours, and the geometry of the eight cells and of the pie disc. RiskDrawsDisc decides whether
 * a disc applies at all. RiskSharesOf turns the amounts into angles in units of pi, and RiskDiscIn
 * turns those angles into chord ends, sector polygons and label points. Doubles and a 128-bit
 * integer keep the sums of 64-bit amounts from overflowing.
 */
#include "lists/model/MarketRiskCell.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kiv {

namespace {

// pi as the angles of the disc use it, a 32-bit float.
constexpr float kDiscPi = 3.1415925f;

// Formats one double and one unit; snprintf truncates into the 64-byte buffer rather than
// overrunning it.
std::string Printed(const char* format, double v, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, format, v, unit);
  return text;
}

}  // namespace

COLORREF RiskSignColour(int64_t v) {
  if (v > 0) return kRiskRise;
  if (v < 0) return kRiskFall;
  return kRiskFlat;
}

std::string RiskScaledText(int64_t v, const char* unit) {
  // Example: 2,345,678,901 with unit "元" gives "23.46 亿元", and 5,000,000 gives "500.00 万元".
  if (v >= 1000000000) return Printed("%.2f 亿%s", static_cast<double>(v) / 100000000.0, unit);
  if (v >= 1000000) return Printed("%.2f 万%s", static_cast<double>(v) / 10000.0, unit);
  // The whole 64-bit value: a negative "other" easily lies beyond 32 bits.
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId64 " %s", v, unit);
  return text;
}

RiskSignal RiskSignalOf(int32_t code, int hhmm) {
  const bool session = hhmm >= 930 && hhmm <= 1429;
  // Only the low four bits select the signal. Codes 3 and 4 read as plain 多/空 outside hhmm
  // 930..1429, and 0 or 5..15 read 无.
  switch (code & 0xF) {
    case 1: return {"多", kRiskRise};
    case 2: return {"空", kRiskFall};
    case 3: return {session ? "预多" : "多", kRiskRise};
    case 4: return {session ? "预空" : "空", kRiskFall};
    default: return {"无", kRiskText};
  }
}

RiskNetInflow RiskNetInflowOf(int64_t amount, int64_t inflow, int64_t outflow) {
  if (amount <= 0) return {"--", kRiskFlat};
  // In doubles: the difference of two 64-bit values may not fit in one.
  const double net = static_cast<double>(inflow) - static_cast<double>(outflow);
  char text[64];
  // Example: an amount of 1,000 with inflow 300 and outflow 100 gives "20.00%" in the rise colour.
  std::snprintf(text, sizeof text, "%.2f%%", net * 100.0 / static_cast<double>(amount));
  const COLORREF colour = inflow > outflow ? kRiskRise : inflow < outflow ? kRiskFall : kRiskFlat;
  return {text, colour};
}

int64_t RiskOtherOf(int64_t amount, int64_t inflow, int64_t outflow) {
  // Three 64-bit values differ by less than 2^66: 128 bits hold it.
  const __int128 rest = static_cast<__int128>(amount) - inflow - outflow;
  // Example: an amount of 0 with inflow and outflow both INT64_MAX gives about -2^64, which is
  // held at INT64_MIN.
  if (rest > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (rest < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rest);
}

bool RiskDrawsDisc(int64_t amount, int64_t inflow, int64_t outflow) {
  // amount - outflow cannot overflow once outflow is in 0..amount.
  return amount > 0 && inflow >= 0 && outflow >= 0 && inflow < amount && outflow < amount && inflow <= amount - outflow;
}

RiskShares RiskSharesOf(int64_t amount, int64_t inflow, int64_t outflow) {
  // With no amount the whole circle, 2 pi, goes to the rest.
  if (amount <= 0) return {0.0f, 0.0f, 2.0f};
  const double total = static_cast<double>(amount);
  const float in = static_cast<float>(2.0 * static_cast<double>(inflow) / total);
  const float out = static_cast<float>(2.0 * static_cast<double>(outflow) / total);
  // Example: an amount of 1,000 with inflow 250 and outflow 100 gives 0.5, 0.2 and 1.3 pi,
  // labelled 25.0%, 10.0% and 65.0%.
  return {in, out, 2.0f - in - out};
}

std::string RiskShareText(float share) {
  char text[32];
  // The three shares add up to 2, so multiplying by 50 yields a percentage (2 x 50 = 100).
  std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(share) * 50.0);
  return text;
}

CRect RiskCellRect(const RECT& client, int index) {
  if (index < 0 || index >= kRiskCells) return CRect();
  // Each cell takes a quarter of the width and half the height, computed in doubles and truncated.
  // Example: a client 803 wide gives 200.75, so column 2 spans 401 to 601.
  const double width = (client.right - client.left) * 0.25;
  const double height = (client.bottom - client.top) * 0.5;
  const int column = index % kRiskColumns;
  const int row = index / kRiskColumns;
  const int left = static_cast<int>(column * width + client.left);
  const int top = static_cast<int>(row * height + client.top);
  return CRect(left, top, static_cast<int>(left + width), static_cast<int>(top + height));
}

int RiskCellAt(const RECT& client, int count, POINT point) {
  // count limits the search to cells that hold rows, so the empty part of the grid returns -1.
  const int shown = std::min(count, kRiskCells);
  for (int i = 0; i < shown; ++i) {
    if (RiskCellRect(client, i).PtInRect(point)) return i;
  }
  return -1;
}

RiskDisc RiskDiscIn(const RECT& area, const RiskShares& shares) {
  RiskDisc disc;
  const int d = std::min(area.bottom - area.top, area.right - area.left);
  // The radius leaves 30 pixels of the smaller side unused. Example: a 130 x 200 area gives r =
  // 50.
  const int r = (d - 30) / 2;
  // A narrow area leaves no disc (a negative radius would turn the box
  // inside out).
  if (r < 1) return disc;
  const int cx = (area.left + area.right) / 2 + 10;
  const int cy = (area.top + area.bottom) / 2 + 5;
  disc.drawn = true;
  disc.centre = {cx, cy};
  disc.radius = r;
  disc.box = CRect(cx - r, cy - r, cx + r, cy + r);

  // up measures angle a from the leftmost point clockwise over the top, subtracting sin because
  // screen y grows downward. down mirrors it under the bottom, and the +0.5 rounds to the nearest
  // pixel.
  const auto up = [&](float a) {
    return POINT{static_cast<LONG>(cx - r * std::cos(a) + 0.5), static_cast<LONG>(cy - r * std::sin(a) + 0.5)};
  };
  const auto down = [&](float a) {
    return POINT{static_cast<LONG>(cx - r * std::cos(a) + 0.5), static_cast<LONG>(cy + r * std::sin(a) + 0.5)};
  };
  // Places a sector's label midway between the centre and the middle point of its arc.
  const auto halfway = [&](POINT p) { return POINT{(cx + p.x) / 2, (cy + p.y) / 2}; };
  const POINT centre{cx, cy};
  const POINT west{cx - r, cy};
  const float a = shares.inflow * kDiscPi;
  const float b = shares.outflow * kDiscPi;
  // The middle of the rest's arc is inflow plus half the rest, measured from the leftmost point
  // the same way as the inflow angle.
  const float m = (shares.inflow + shares.other / 2) * kDiscPi;

  RiskSector& in = disc.sectors[0];
  in = RiskSector{{up(a), up(a / 2)}, {up(a / 2), west}, {centre, west, up(a / 2), up(a)}, halfway(up(a / 2))};
  RiskSector& out = disc.sectors[1];
  out = RiskSector{
      {west, down(b / 2)}, {down(b / 2), down(b)}, {centre, west, down(b / 2), down(b)}, halfway(down(b / 2))};
  RiskSector& other = disc.sectors[2];
  other = RiskSector{{down(b), up(m)}, {up(m), up(a)}, {centre, down(b), up(m), up(a)}, halfway(up(m))};
  disc.ringStart = west;
  disc.ringEnd = {cx - r, cy - 1};
  return disc;
}

}  // namespace kiv
