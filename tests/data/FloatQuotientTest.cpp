/*
 * Checks that kiv::FloatQuotient, given a double, a divisor, that divisor's reciprocal and a
 * storing function, yields a float whose bits match storing the double quotient. Each test builds
 * a list of doubles and runs it through Disagreements once per divisor in kDivisors. The lists
 * hold special values and the edges of float's range, doubles packed round the midpoints between
 * neighbouring floats, and random values of every magnitude. Comparing bit patterns makes a sign
 * of zero or a different zero count as a disagreement.
 */
#include "data/FloatQuotient.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// How the indicators store a double: as a float, 0 where it is not a
// finite float.
float Stored(double v) {
  // The range check is made on the unrounded double, so a value just above FLT_MAX stores as 0,
  // not as FLT_MAX; NaN and infinities fail isfinite and also store as 0, while -0.0 keeps its
  // sign.
  return std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX) ? static_cast<float>(v) : 0.0f;
}

float DividedThenStored(double x, double divisor) { return Stored(x / divisor); }

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Counts the values of x for which the shortcut and the division disagree.
template <class Values>
int Disagreements(const Values& values, double divisor) {
  // Except for the power of two 2.0, 1.0 / divisor is rounded, so multiplying by it can land on
  // the other side of a float boundary from a true division; the test exists to catch that.
  const double reciprocal = 1.0 / divisor;
  int wrong = 0;
  for (double x : values) {
    if (Bits(kiv::FloatQuotient(x, divisor, reciprocal, Stored)) != Bits(DividedThenStored(x, divisor))) {
      // Only the first five mismatches are reported, which keeps the output short on a large list,
      // but every mismatch is still counted in the result.
      if (++wrong <= 5) ADD_FAILURE() << "x " << x << " / " << divisor;
    }
  }
  return wrong;
}

const double kDivisors[] = {3.0, 2.0, 7.0, 9.0, 10.0, 13.0, 27.0, 100.0, 0.3};

TEST(FloatQuotient, EdgesOfFloatsRangeAndSpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // The list straddles the smallest double and float subnormals, FLT_MIN and FLT_MAX, some of them
  // multiplied by 3 so that dividing by 3 lands near those edges, plus signed zeros, infinities
  // and a NaN.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           3.0,
                           1e-300,
                           -1e-300,
                           4.9e-324,
                           1e-45,
                           3e-45,
                           1.2e-38,
                           3.5e-38,
                           1.17549435e-38 * 3,
                           3.4e38,
                           1.02e39,
                           3.4028235e38 * 3,
                           -3.4028235e38 * 3,
                           1e300,
                           inf,
                           -inf,
                           std::numeric_limits<double>::quiet_NaN(),
                           0.5,
                           100.0 / 3,
                           2.0 / 3};
  for (double divisor : kDivisors) EXPECT_EQ(Disagreements(values, divisor), 0) << divisor;
}

TEST(FloatQuotient, QuotientsAtAndAroundHalfwayBetweenTwoFloats) {
  // For floats across the range: x such that x / divisor is the midpoint
  // above the float, and the doubles a few units either side of that x.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<uint32_t> mantissa(0, (1u << 23) - 1);
  std::uniform_int_distribution<int> exponent(-130, 130);
  for (double divisor : kDivisors) {
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
      const float f = std::ldexp(1.0f + static_cast<float>(mantissa(random)) / (1 << 23), exponent(random));
      // For f = 1.0, ilogb gives 0, so half is 2^-24, and f + half lies exactly midway between 1.0
      // and the next float, 1 + 2^-23.
      const double half = std::ldexp(1.0, std::ilogb(f) - 24);
      double x = (static_cast<double>(f) + half) * divisor;
      // Stepping down six doubles and then pushing 13 consecutive ones covers the midpoint's x and
      // six doubles on each side; with its negation that makes 26 values per float and 520000 per
      // divisor.
      for (int k = 0; k < 6; ++k) x = std::nextafter(x, 0.0);
      for (int k = 0; k < 13; ++k, x = std::nextafter(x, std::numeric_limits<double>::infinity()))
        values.push_back(x), values.push_back(-x);
    }
    EXPECT_EQ(Disagreements(values, divisor), 0) << divisor;
  }
}

TEST(FloatQuotient, RandomValuesOfEveryMagnitude) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-140, 140);
  std::vector<double> values;
  // Scaling a value in (-1, 1) by 2^-140 up to 2^140 reaches below float's subnormals and past
  // float's largest value.
  for (int i = 0; i < 200000; ++i) values.push_back(std::ldexp(unit(random), exponent(random)));
  for (double divisor : kDivisors) EXPECT_EQ(Disagreements(values, divisor), 0) << divisor;
}

}  // namespace
