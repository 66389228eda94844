// The window passes give bit for bit what a plain loop over each
// window gives: sums in their order (from the oldest or from the newest),
// deviation sums about per-bar centres, and the extremes of windows
// shortened at the start, for every window length the indicators use, from
// any first bar, with block tails of every length; and the AVX2 and AVX-512
// builds of the sums give the plain build's bits, each build run here by
// capping the instruction set.
#include "data/WindowPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/SimdLevel.h"

namespace kiv {
namespace {

// Values of mixed magnitude, so that the order of additions shows in the
// last bits, with runs of equal values for the extremes.
std::vector<float> WindowValues(int count) {
  std::vector<float> values;
  uint32_t state = 7;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    const float v = static_cast<float>(state >> 8) / 16777216.0f;
    values.push_back(i % 7 == 3 ? values.empty() ? 1.0f : values.back() : (v - 0.5f) * (i % 3 == 0 ? 1000.0f : 1.0f));
  }
  return values;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WindowPasses, EverySumIsThePlainLoopsBitForBit) {
  const int count = 150;
  const std::vector<float> x = WindowValues(count);
  std::vector<float> centre(count);
  for (int i = 0; i < count; ++i) centre[i] = x[i] * 0.5f + 0.25f;
  for (int n : {1, 3, 6, 9, 12, 14, 24, 26, 28, 90}) {
    for (int first : {n - 1, n + 5, n + 31, count - 33, count - 1}) {
      if (first < n - 1 || first >= count) continue;
      SCOPED_TRACE("window " + std::to_string(n) + " from " + std::to_string(first));
      std::vector<float> forward(count, -1.0f), backward(count, -1.0f), absolute(count, -1.0f), squared(count, -1.0f);
      SumWindowsForward(x.data(), n, first, count, forward.data());
      SumWindowsBackward(x.data(), n, first, count, backward.data());
      SumAbsoluteDeviations(x.data(), centre.data(), n, first, count, absolute.data());
      SumSquaredDeviations(x.data(), centre.data(), n, first, count, squared.data());
      for (int i = 0; i < count; ++i) {
        if (i < first) {
          // Entries before the first are left alone.
          ASSERT_EQ(forward[i], -1.0f);
          ASSERT_EQ(squared[i], -1.0f);
          continue;
        }
        float f = 0.0f, b = 0.0f, a = 0.0f, s = 0.0f;
        for (int j = i - n + 1; j <= i; ++j) {
          f += x[j];
          a += std::fabs(x[j] - centre[i]);
          const float d = x[j] - centre[i];
          s += d * d;
        }
        for (int j = i; j > i - n; --j) b += x[j];
        ASSERT_TRUE(SameBits(forward[i], f)) << i;
        ASSERT_TRUE(SameBits(backward[i], b)) << i;
        ASSERT_TRUE(SameBits(absolute[i], a)) << i;
        ASSERT_TRUE(SameBits(squared[i], s)) << i;
      }
    }
  }
}

TEST(WindowPasses, AveragesAreThePlainSumsDividedBitForBit) {
  const int count = 300;  // blocks of 128, 64 and 32 windows, and single windows
  std::vector<float> x = WindowValues(count);
  x[40] = std::nanf("");
  x[200] = INFINITY;
  x[201] = -INFINITY;
  x[250] = 1e-40f;  // subnormal: the quotients of its windows are tiny
  for (int n : {1, 5, 6, 12, 24, 26, 90}) {
    for (int first : {n - 1, n + 70, count - 1}) {
      SCOPED_TRACE("window " + std::to_string(n) + " from " + std::to_string(first));
      std::vector<float> forward(count, -1.0f), backward(count, -1.0f), mean(count, -1.0f);
      AverageWindowsForward(x.data(), n, first, count, forward.data());
      AverageWindowsBackward(x.data(), n, first, count, backward.data());
      MeanWindowsForward(x.data(), n, first, count, mean.data());
      for (int i = 0; i < count; ++i) {
        if (i < first) {
          ASSERT_EQ(forward[i], -1.0f);
          ASSERT_EQ(backward[i], -1.0f);
          ASSERT_EQ(mean[i], -1.0f);
          continue;
        }
        float f = 0.0f, b = 0.0f;
        for (int j = i - n + 1; j <= i; ++j) f += x[j];
        for (int j = i; j > i - n; --j) b += x[j];
        ASSERT_TRUE(SameBits(forward[i], f / static_cast<float>(n))) << i;
        ASSERT_TRUE(SameBits(backward[i], b / static_cast<float>(n))) << i;
        ASSERT_TRUE(SameBits(mean[i], static_cast<float>(static_cast<double>(f) / n))) << i;
      }
    }
  }
}

TEST(WindowPasses, ExtremesAreThoseOfWindowsShortenedAtTheStart) {
  const int count = 100;
  const std::vector<float> x = WindowValues(count);
  for (int n : {1, 2, 9, 14, 28, 120}) {
    for (int first : {0, 1, 8, 13, 40, 99}) {
      SCOPED_TRACE("window " + std::to_string(n) + " from " + std::to_string(first));
      std::vector<float> highest(count, -1.0f), lowest(count, -1.0f);
      WindowExtremes(x.data(), n, first, count, highest.data(), lowest.data());
      for (int i = 0; i < count; ++i) {
        if (i < first) {
          ASSERT_EQ(highest[i], -1.0f);
          continue;
        }
        const auto begin = x.begin() + std::max(i - n + 1, 0);
        ASSERT_EQ(highest[i], *std::max_element(begin, x.begin() + i + 1)) << i;
        ASSERT_EQ(lowest[i], *std::min_element(begin, x.begin() + i + 1)) << i;
      }
    }
  }
}

// One of the dispatched passes, centre ignored where it takes none.
struct DispatchedPass {
  const char* name;
  void (*run)(const float* x, const float* centre, int n, int first, int count, float* out);
};

const DispatchedPass kDispatchedPasses[] = {
    {"forward sums", [](const float* x, const float*, int n, int first, int count,
                        float* out) { SumWindowsForward(x, n, first, count, out); }},
    {"backward sums", [](const float* x, const float*, int n, int first, int count,
                         float* out) { SumWindowsBackward(x, n, first, count, out); }},
    {"absolute deviations", [](const float* x, const float* centre, int n, int first, int count,
                               float* out) { SumAbsoluteDeviations(x, centre, n, first, count, out); }},
    {"squared deviations", [](const float* x, const float* centre, int n, int first, int count,
                              float* out) { SumSquaredDeviations(x, centre, n, first, count, out); }},
    {"forward averages", [](const float* x, const float*, int n, int first, int count,
                            float* out) { AverageWindowsForward(x, n, first, count, out); }},
    {"backward averages", [](const float* x, const float*, int n, int first, int count,
                             float* out) { AverageWindowsBackward(x, n, first, count, out); }},
    {"means", [](const float* x, const float*, int n, int first, int count,
                 float* out) { MeanWindowsForward(x, n, first, count, out); }},
};

// The columns the passes above are checked on.
struct PassColumn {
  const char* name;
  std::vector<float> values;
};

std::vector<PassColumn> PassColumns() {
  std::vector<float> broken = WindowValues(300);
  broken[40] = std::nanf("");
  broken[200] = INFINITY;
  broken[201] = -INFINITY;
  broken[250] = 1e-40f;
  return {
      {"mixed magnitudes", WindowValues(300)},  // blocks of 128, 64 and 32 windows, and single ones
      {"NaN, infinities and a subnormal", broken},
      {"flat", std::vector<float>(300, 10.5f)},
      {"odd length", WindowValues(151)},  // a block tail of every width
  };
}

// Runs a test at one instruction set and lifts the cap after it.
class WindowPassesAtLevel : public testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > SupportedSimdLevel()) GTEST_SKIP() << "this processor lacks " << SimdLevelName(GetParam());
  }
  void TearDown() override { SetSimdLevelForTesting(SimdLevel::kAvx512); }
};

TEST_P(WindowPassesAtLevel, GivesThePlainBuildsBitsForEveryPass) {
  for (const PassColumn& column : PassColumns()) {
    const std::vector<float>& x = column.values;
    const int count = static_cast<int>(x.size());
    std::vector<float> centre(x.size());
    for (size_t i = 0; i < x.size(); ++i) centre[i] = x[i] * 0.5f + 0.25f;
    for (const DispatchedPass& pass : kDispatchedPasses) {
      for (int n : {1, 6, 14, 26, 90}) {
        for (int first : {n - 1, n + 70, count - 1}) {
          if (first >= count) continue;
          SCOPED_TRACE(std::string(column.name) + ", " + pass.name + ", window " + std::to_string(n) + " from " +
                       std::to_string(first));
          std::vector<float> plain(x.size(), -1.0f), wide(x.size(), -1.0f);
          SetSimdLevelForTesting(SimdLevel::kPlain);
          pass.run(x.data(), centre.data(), n, first, count, plain.data());
          SetSimdLevelForTesting(GetParam());
          pass.run(x.data(), centre.data(), n, first, count, wide.data());
          ASSERT_EQ(std::memcmp(plain.data(), wide.data(), plain.size() * sizeof(float)), 0);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowPassesAtLevel, testing::Values(SimdLevel::kAvx2, SimdLevel::kAvx512),
                         [](const testing::TestParamInfo<SimdLevel>& info) { return SimdLevelName(info.param); });

}  // namespace
}  // namespace kiv
