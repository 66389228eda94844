/*
 * Maps each main-force ranking and pool to its cache file name and change caption, and lays out a
 * share bar inside a table cell. The name and caption tables are indexed by period 0..3.
 * MainForceBarLayout first places a bordered frame left of the value text, then a filled bar whose
 * width is |percent| of the frame's inside, capped at full.
 */
#include "lists/model/MainForceLists.h"

#include <algorithm>
#include <cmath>

#include "net/DataTypes.h"

namespace kiv {

const char* ZhuliFileName(int16_t direction, int period) {
  static const char* const kInflow[kZhuliPeriodCount] = {"INCOMEONE.data", "INCOMEFI.data", "INCOMETEN.data",
                                                         "INCOMETWENTY.data"};
  static const char* const kOutflow[kZhuliPeriodCount] = {"OUTFLOWONE.data", "OUTFLOWFIN.data", "OUTFLOWTEN.data",
                                                          "OUTFLOWTWENTY.data"};
  if (period < 0 || period >= kZhuliPeriodCount) return nullptr;
  // Any negative direction picks the outflow files, so kZhuliOutflow and every other negative
  // value share them; zero and above pick inflow.
  return direction < 0 ? kOutflow[period] : kInflow[period];
}

const char* ZhuliPoolFileName(int32_t dataType) {
  if (dataType == static_cast<int32_t>(DT_ZHULI_POOL_IN)) return "INCOMEPOOL.data";
  if (dataType == static_cast<int32_t>(DT_ZHULI_POOL_OUT)) return "INCOMEPOOR.data";
  return nullptr;
}

const char* ZhuliChangeCaption(int period) {
  static const char* const kCaptions[kZhuliPeriodCount] = {"涨幅", "5日涨幅", "10日涨幅", "20日涨幅"};
  // Out of range falls back to the one-day caption rather than null, so callers can draw the
  // result without a check.
  if (period < 0 || period >= kZhuliPeriodCount) return kCaptions[0];
  return kCaptions[period];
}

MainForceBar MainForceBarLayout(const RECT& cell, int textWidth, int textHeight, double percent) {
  MainForceBar out;
  const int left = cell.left + kMainForceBarInset;
  const int right = cell.right - kMainForceBarInset;
  // Centres the text height in the cell. Example: a 24-pixel cell with 14-pixel text gives
  // (24-14)/2+1 = 6, so the frame spans top+6 to bottom-7.
  const int margin = (cell.bottom - cell.top - textHeight) / 2 + 1;
  out.frame = CRect(left, cell.top + margin, right - kMainForceBarGap - textWidth, cell.bottom - 1 - margin);
  if (out.frame.right <= out.frame.left || out.frame.bottom <= out.frame.top) {
    out.frame.SetRectEmpty();
    return out;
  }
  // The inside of the border; a value beyond 100 % (or NaN) fills no more
  // than all of it.
  const CRect inside(out.frame.left + 1, out.frame.top + 1, out.frame.right - 1, out.frame.bottom - 1);
  if (inside.IsRectEmpty()) return out;
  double fraction = std::fabs(percent) / 100.0;
  // NaN fails the comparison and becomes 0, so it draws no bar.
  if (!(fraction >= 0.0)) fraction = 0.0;
  fraction = std::min(fraction, 1.0);
  // Example: an inside 80 pixels wide at 37.5 % gives lround(30.0) = 30 pixels; at 150 % the width
  // is held at 80.
  const int width = static_cast<int>(std::lround(inside.Width() * fraction));
  if (width > 0) out.bar = CRect(inside.left, inside.top, inside.left + width, inside.bottom);
  return out;
}

}  // namespace kiv
