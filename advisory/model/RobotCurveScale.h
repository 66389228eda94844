// The robot return chart's arithmetic: the relative change of a series from
// the start row, the percent scale over the rows shown, where a change lies
// on the plot, and the row a period tab starts at.
//
// Every series is measured from its value at the start row s:
// (v[i] - v[s]) / v[s]. The scale spans the greatest and smallest change of
// the three series from s on (both starting at 0), widened by a tenth:
// span = (hi + |lo|) x 1.1, step = span / 10, and the zero level lies at the
// tenth z = 9 - trunc(10 hi / span) counted from the bottom.
//
// Guarded where the values allow no division: a zero start value makes
// that series' changes 0, and a curve without spread (span 0) draws every
// point at the bottom edge with zero steps, so the chart stays finite.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "advisory/model/RobotReplyDecode.h"

namespace kiv::robots {

struct RobotCurveChanges {
  float robot = 0;
  float market = 0;
  float fund = 0;
};

struct RobotCurveScale {
  double hi = 0;
  double lo = 0;
  double span = 0;
  double step = 0;
  int zeroTenth = 0;  // z
};

// (v - base) / base in single precision; 0 when base is 0.
float RelativeChange(int32_t value, int32_t base);
RobotCurveChanges ChangesAt(const std::vector<RobotCurvePoint>& points, size_t start, size_t row);

RobotCurveScale ScaleOf(const std::vector<RobotCurvePoint>& points, size_t start);

// y of a change on a plot from top to bottom:
// bottom - trunc((v + z step) (bottom - top) / span); the bottom without span.
int CurveY(const RobotCurveScale& scale, double change, int top, int bottom);

// The first row whose local month ("%d.%02d") is the period's (1 "2006.12",
// 2 "2007.10", 3 "2008.10"); `current` when none matches or the period is
// another.
size_t PeriodStartRow(const std::vector<RobotCurvePoint>& points, int period, size_t current);

}  // namespace kiv::robots
