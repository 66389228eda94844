/*
 * ScaleOf gathers each row's changes through ChangesAt, and CurveY maps a change through that
 * scale to a pixel row. PeriodStartRow picks the start row that both of them measure from.
 */
#include "advisory/model/RobotCurveScale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "advisory/model/RobotCellText.h"
#include "platform/sys/GbkText.h"

namespace kiv::robots {

float RelativeChange(int32_t value, int32_t base) {
  if (base == 0) return 0.0f;
  // Subtracting in double keeps value - base from overflowing int32; 1100 against 1000 gives 0.1.
  return static_cast<float>((static_cast<double>(value) - base) / base);
}

RobotCurveChanges ChangesAt(const std::vector<RobotCurvePoint>& points, size_t start, size_t row) {
  RobotCurveChanges c;
  // A start or row past the end gives all three changes 0.
  if (start >= points.size() || row >= points.size()) return c;
  const RobotCurvePoint& s = points[start];
  const RobotCurvePoint& p = points[row];
  c.robot = RelativeChange(p.robot, s.robot);
  c.market = RelativeChange(p.market, s.market);
  c.fund = RelativeChange(p.fund, s.fund);
  return c;
}

RobotCurveScale ScaleOf(const std::vector<RobotCurvePoint>& points, size_t start) {
  RobotCurveScale scale;
  // The start row's own changes are 0, so hi >= 0 >= lo. A start past the end leaves both at 0,
  // and the scale is then zeroed.
  for (size_t i = start; i < points.size(); ++i) {
    const RobotCurveChanges c = ChangesAt(points, start, i);
    for (float v : {c.robot, c.market, c.fund}) {
      scale.hi = std::max(scale.hi, static_cast<double>(v));
      scale.lo = std::min(scale.lo, static_cast<double>(v));
    }
  }
  scale.span = (scale.hi + std::fabs(scale.lo)) * 1.1;
  if (!(scale.span > 0) || !std::isfinite(scale.span)) {
    scale.span = 0;
    scale.step = 0;
    scale.zeroTenth = 0;
    return scale;
  }
  scale.step = scale.span / 10;
  // With hi 0.2 and lo -0.1: span 0.33, step 0.033, z = 9 - trunc(6.06) = 3.
  scale.zeroTenth = 9 - static_cast<int>(10 * scale.hi / scale.span);
  return scale;
}

int CurveY(const RobotCurveScale& scale, double change, int top, int bottom) {
  if (!(scale.span > 0)) return bottom;
  const double y = (change + scale.zeroTenth * scale.step) * (bottom - top) / scale.span;
  if (!std::isfinite(y)) return bottom;
  // The clamp keeps the int conversion in range. With the scale above, top 0 and bottom 330, a
  // change of 0 lies at 330 - 99 = 231.
  return bottom - static_cast<int>(std::clamp(y, -1e6, 1e6));
}

size_t PeriodStartRow(const std::vector<RobotCurvePoint>& points, int period, size_t current) {
  static const char* const kMonths[] = {"2006.12", "2007.10", "2008.10"};
  if (period < 1 || period > 3) return current;
  for (size_t i = 0; i < points.size(); ++i) {
    // The first match wins; a row whose month cannot be formatted gives an empty text and never
    // matches.
    if (EqualsNoCaseGbk(LocalMonthText(points[i].day), kMonths[period - 1])) return i;
  }
  return current;
}

}  // namespace kiv::robots
