// The pure parts of a market-risk cell: the texts of its values, the
// signal by the clock, the split of the day's amount, where the cells lie
// in the page and where the disc and its sectors lie in a cell. The
// page (CKivDesk_Wnd_MarkRisk) draws with them.
//
// The disc splits the day's amount AMT into big-order inflow IN (over the
// top, clockwise from the leftmost point), big-order outflow OUT (under
// the bottom) and the rest (the right-hand gap). It is drawn only when AMT
// > 0, 0 <= IN < AMT, 0 <= OUT < AMT and IN + OUT <= AMT, and only when
// the gauge area leaves it a radius of at least one pixel.
//
// Plain functions, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gdi/ColorRef.h"
#include "platform/sys/Geometry.h"

namespace kiv {

// The cells: four across, two down.
constexpr int kRiskColumns = 4;
constexpr int kRiskCells = 8;

// Colours of a cell.
constexpr COLORREF kRiskBackground = 0x0F0F0F;
constexpr COLORREF kRiskBorder = 0x555555;
constexpr COLORREF kRiskText = 0xCCCCCC;  // labels, neutral values, "无"
constexpr COLORREF kRiskRise = 0x0000E2;
constexpr COLORREF kRiskFall = 0x2BA631;
constexpr COLORREF kRiskFlat = 0xCCCCCC;
constexpr COLORREF kRiskVolume = 0x40FFFF;  // volume and amount
constexpr COLORREF kRiskInflow = 0x4447AA;
constexpr COLORREF kRiskOutflow = 0x4FA589;
constexpr COLORREF kRiskOther = 0xA77346;      // the rest's sector and the ring
constexpr COLORREF kRiskOtherText = 0xCB9C72;  // the rest's legend amount

// The rise, fall or flat colour by the sign of v.
COLORREF RiskSignColour(int64_t v);

// A volume (shares) or amount (yuan) as the cell shows it: from
// 1,000,000,000 in 亿, from 1,000,000 in 万, below (negative included) the
// whole number. unit: "股" or "元". Every 64-bit value is shown as it is.
std::string RiskScaledText(int64_t v, const char* unit);

struct RiskSignal {
  const char* text;
  COLORREF colour;
};
// The signal's text and colour by the low 4 bits of the code and the local
// clock (hhmm = hour x 100 + minute): the pre-signals read as such from
// 09:30 to 14:29, as the signal itself otherwise.
RiskSignal RiskSignalOf(int32_t code, int hhmm);

// The net inflow (IN - OUT) as a percentage of AMT, "%.2f%%", with its
// colour; "--" in the flat colour when AMT is not positive.
struct RiskNetInflow {
  std::string text;
  COLORREF colour;
};
RiskNetInflow RiskNetInflowOf(int64_t amount, int64_t inflow, int64_t outflow);

// The rest of the amount, AMT - IN - OUT, as the legend shows it: exact
// wherever it fits in 64 bits, else held at the nearer bound (a reply may
// carry any three values).
int64_t RiskOtherOf(int64_t amount, int64_t inflow, int64_t outflow);

// Whether the amounts make a disc.
bool RiskDrawsDisc(int64_t amount, int64_t inflow, int64_t outflow);

// The three shares of the disc, in units of pi (they add up to 2).
struct RiskShares {
  float inflow;
  float outflow;
  float other;
};
RiskShares RiskSharesOf(int64_t amount, int64_t inflow, int64_t outflow);
// A share's label: "%.1f%%" of share x 50 (its percentage).
std::string RiskShareText(float share);

// Cell i of `count` in the client area (row order); empty for i beyond the
// eighth or the rows.
CRect RiskCellRect(const RECT& client, int index);
// The first cell (row order, the first eight of `count` only) holding the
// point; -1 for none.
int RiskCellAt(const RECT& client, int count, POINT point);

// The disc in a gauge area, and its three sectors.
struct RiskSector {
  POINT chord1[2];   // start and end of the first chord (counterclockwise)
  POINT chord2[2];   // and of the second
  POINT polygon[4];  // the part between the chords and the centre
  POINT label;       // the label's centre
};
struct RiskDisc {
  bool drawn = false;  // false: the area leaves no radius
  POINT centre{};
  int radius = 0;
  CRect box;                            // the disc's box (centre +- radius)
  std::array<RiskSector, 3> sectors{};  // inflow, outflow, other
  POINT ringStart{};                    // the ring's arc: from the leftmost point, all round
  POINT ringEnd{};
};
RiskDisc RiskDiscIn(const RECT& area, const RiskShares& shares);

}  // namespace kiv
