// A double-precision quotient stored as a float, without the division where
// it cannot change the stored value.
//
// Running averages such as KDJ's divide every bar by the same divisor, and
// each bar's result feeds the next: the division's latency sets the pace of
// the whole loop. Multiplying by the divisor's reciprocal lands within a few
// units in the last place of the double quotient, and the float that both
// round to is the same unless the product lies that close to a point halfway
// between two floats. Only then, or outside float's normal range, does the
// division run, and the caller's own rule stores its quotient: the float is
// always the one the division would give.
#pragma once

#include <cstdint>
#include <cstring>

namespace kiv {

// store(x / divisor), where store(v) is the caller's float for a double
// and gives static_cast<float>(v) for every v in float's normal range (the
// indicators' Finite does). reciprocal is 1.0 / divisor.
template <class Store>
inline float FloatQuotient(double x, double divisor, double reciprocal, Store store) {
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
  if (__builtin_expect(nearTie || exponent < -125 || exponent > 126, 0)) return store(x / divisor);
  return static_cast<float>(product);
}

}  // namespace kiv
