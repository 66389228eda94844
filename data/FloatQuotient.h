// A double-precision quotient stored as a float, without the division where
// it cannot change the stored value.
//
// Running averages such as KDJ's divide every bar by the same divisor, and
// each bar's result feeds the next: the division's latency sets the pace of
// the whole loop. Multiplying by the divisor's reciprocal lands within a few
// units in the last place of the double quotient, and the float that both
// round to is the same unless the product lies that close to a point halfway
// between two floats. Only then, or outside float's normal range, does the
// division run: the float is always the one the division gives.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kiv {

// x / divisor rounded to float, or 0 when that is NaN, infinite or beyond
// float's range: bit for bit static_cast<float>(x / divisor) where that is
// finite and within range. reciprocal is 1.0 / divisor.
inline float FloatQuotient(double x, double divisor, double reciprocal) {
  const double product = x * reciprocal;
  uint64_t bits;
  std::memcpy(&bits, &product, sizeof bits);
  // A double keeps 29 more significant bits than a float; the rounding to
  // float is decided by them, and a tie sits at 1 << 28.
  const uint64_t dropped = bits & ((uint64_t{1} << 29) - 1);
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  // The product and the quotient are at most 3 units apart: a margin of 4.
  const bool nearTie = dropped - ((uint64_t{1} << 28) - 4) <= 8;
  // Normal floats from 2^-126; below 2^127 nothing rounds beyond FLT_MAX.
  // Zero, subnormals, infinities and NaN all fall outside.
  if (__builtin_expect(nearTie || exponent < -125 || exponent > 126, 0)) {
    const double quotient = x / divisor;
    return std::isfinite(quotient) && std::fabs(quotient) <= static_cast<double>(FLT_MAX)
               ? static_cast<float>(quotient)
               : 0.0f;
  }
  return static_cast<float>(product);
}

}  // namespace kiv
