#include "data/WindowPasses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/sys/SimdLevel.h"

namespace kiv {

namespace {

// GCC fuses a multiplication and an addition after it into one rounding
// wherever the target has the instruction (AVX-512 has), even across
// statements: switched off for the functions that use it. Clang fuses only
// inside one expression, which they never write, and knows no such switch.
#ifndef KIV_NO_FP_CONTRACT
#if defined(__clang__)
#define KIV_NO_FP_CONTRACT
#else
#define KIV_NO_FP_CONTRACT optimize("fp-contract=off")
#endif
#endif

// Floats added, subtracted and multiplied lane by lane with the same IEEE
// rounding as single floats (the compiler's vector extension): 4 lanes fill
// an SSE register, 8 an AVX one, 16 an AVX-512 one.
template <int L>
struct LaneTypes {
  typedef float Floats __attribute__((vector_size(L * sizeof(float))));
  typedef double Doubles __attribute__((vector_size(L * sizeof(double))));
  typedef int32_t Bits __attribute__((vector_size(L * sizeof(int32_t))));
};
// Windows summed side by side: 8 vectors, enough independent additions to
// keep the adders busy.
constexpr int kVectors = 8;
// Vectors go to and from the helpers by reference only: an 8-lane vector by
// value would pass differently with AVX than without, and the helpers are
// compiled for each width.

template <class V>
inline void LoadLanes(V& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}

template <int L>
inline void AbsLanes(typename LaneTypes<L>::Floats& v) {
  // Clearing the sign bit is what fabs does.
  typename LaneTypes<L>::Bits bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= 0x7FFFFFFF;
  std::memcpy(&v, &bits, sizeof v);
}

// Bar i + l of a block of L x kVectors bars sums its window in lane l:
// `lanes(p, c)` turns p, a window member's value for the L bars, into what
// their windows add, with c their centres; `finish` turns the L sums into
// what is stored. Every window adds its own values in the same order,
// from 0, however it is computed. Returns the first bar not done: fewer
// than a block's bars are left.
template <int L, class LaneTerm, class Finish>
int SumBlocks(const float* x, const float* centre, int shift, int direction, int n, int first, int count, float* out,
              LaneTerm lanes, Finish finish) {
  typedef typename LaneTypes<L>::Floats Lanes;
  constexpr int block = L * kVectors;
  int i = first;
  for (; i + block <= count; i += block) {
    Lanes sums[kVectors] = {};
    Lanes centres[kVectors] = {};
    if (centre) {
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) LoadLanes(centres[v], centre + i + v * L);
    }
    for (int j = 0; j < n; ++j) {
      const float* p = x + i + shift + direction * j;
      // Unrolled, so the sums stay in registers.
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        Lanes term;
        LoadLanes(term, p + v * L);
        lanes(term, centres[v]);
        sums[v] += term;
      }
    }
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) finish(sums[v]);
    std::memcpy(out + i, sums, sizeof sums);
  }
  return i;
}

// The same value for each window: x[i - n + 1 .. i] (shift 1 - n, direction
// 1) or x[i .. i - n + 1] (shift 0, direction -1) through `term`, summed,
// then `finish`ed. Blocks of the widest lanes first, then of 4, then one
// window at a time for the last few.
template <int L, class Term, class Finish>
void SumWindows(const float* x, const float* centre, int shift, int direction, int n, int first, int count, float* out,
                Term term, Finish finish) {
  int i = SumBlocks<L>(x, centre, shift, direction, n, first, count, out, term, finish);
  if (L > 8) i = SumBlocks<8>(x, centre, shift, direction, n, i, count, out, term, finish);
  if (L > 4) i = SumBlocks<4>(x, centre, shift, direction, n, i, count, out, term, finish);
  for (; i < count; ++i) {
    float sum = 0.0f;
    const float c = centre ? centre[i] : 0.0f;
    for (int j = 0; j < n; ++j) {
      float value = x[i + shift + direction * j];
      term(value, c);
      sum += value;
    }
    finish(sum);
    out[i] = sum;
  }
}

// The terms and finishes of the passes, for lanes of any width and for one
// float alike.
struct PlainTerm {
  template <class V>
  void operator()(V&, const V&) const {}
};
struct AbsoluteTerm {
  template <class V>
  void operator()(V& v, const V& c) const {
    if constexpr (std::is_same_v<V, float>) {
      v = std::fabs(v - c);
    } else {
      v -= c;
      AbsLanes<sizeof(V) / sizeof(float)>(v);
    }
  }
};
struct SquaredTerm {
  template <class V>
  void operator()(V& v, const V& c) const {
    v -= c;
    v *= v;
  }
};
struct KeepSum {
  template <class V>
  void operator()(V&) const {}
};
// The sum divided by n in single precision.
struct AverageOfSum {
  float n;
  template <class V>
  void operator()(V& v) const {
    v /= n;
  }
};
// The sum divided by n in double precision, rounded to single.
struct MeanOfSum {
  double n;
  template <class V>
  void operator()(V& v) const {
    if constexpr (std::is_same_v<V, float>) {
      v = static_cast<float>(static_cast<double>(v) / n);
    } else {
      typedef typename LaneTypes<sizeof(V) / sizeof(float)>::Doubles Wide;
      v = __builtin_convertvector(__builtin_convertvector(v, Wide) / n, V);
    }
  }
};

// Which pass, on which lanes: every pass is compiled three times, for SSE
// (which every x86-64 processor has), for AVX2 and for AVX-512, and each call
// takes the widest build the processor runs (UsableSimdLevel).
enum class WindowPass { kForward, kBackward, kAbsolute, kSquared, kAverageForward, kAverageBackward, kMean };

template <int L>
inline void RunWindowPass(WindowPass pass, const float* x, const float* centre, int n, int first, int count,
                          float* out) {
  switch (pass) {
    case WindowPass::kForward: return SumWindows<L>(x, nullptr, 1 - n, 1, n, first, count, out, PlainTerm(), KeepSum());
    case WindowPass::kBackward: return SumWindows<L>(x, nullptr, 0, -1, n, first, count, out, PlainTerm(), KeepSum());
    case WindowPass::kAbsolute:
      return SumWindows<L>(x, centre, 1 - n, 1, n, first, count, out, AbsoluteTerm(), KeepSum());
    case WindowPass::kSquared:
      return SumWindows<L>(x, centre, 1 - n, 1, n, first, count, out, SquaredTerm(), KeepSum());
    case WindowPass::kAverageForward:
      return SumWindows<L>(x, nullptr, 1 - n, 1, n, first, count, out, PlainTerm(),
                           AverageOfSum{static_cast<float>(n)});
    case WindowPass::kAverageBackward:
      return SumWindows<L>(x, nullptr, 0, -1, n, first, count, out, PlainTerm(), AverageOfSum{static_cast<float>(n)});
    case WindowPass::kMean:
      return SumWindows<L>(x, nullptr, 1 - n, 1, n, first, count, out, PlainTerm(), MeanOfSum{static_cast<double>(n)});
  }
}

void RunWindowPassSse(WindowPass pass, const float* x, const float* centre, int n, int first, int count, float* out) {
  RunWindowPass<4>(pass, x, centre, n, first, count, out);
}

// Flattened, so that everything it calls is compiled for AVX2 with it. AVX2
// alone, without FMA: no multiplication and addition may be fused into one
// rounding, which would change the sums' last bits.
__attribute__((target("avx2"), flatten)) void RunWindowPassAvx2(WindowPass pass, const float* x, const float* centre,
                                                                int n, int first, int count, float* out) {
  RunWindowPass<8>(pass, x, centre, n, first, count, out);
}

// The same with AVX-512's 16 lanes. AVX-512 has fused multiply-add, which
// the compiler would use for a multiplication followed by an addition
// (the squared terms): contraction is switched off for this one function.
__attribute__((target("avx512f"), KIV_NO_FP_CONTRACT, flatten)) void RunWindowPassAvx512(
    WindowPass pass, const float* x, const float* centre, int n, int first, int count, float* out) {
  RunWindowPass<16>(pass, x, centre, n, first, count, out);
}

void DispatchWindowPass(WindowPass pass, const float* x, const float* centre, int n, int first, int count, float* out) {
  switch (UsableSimdLevel()) {
    case SimdLevel::kAvx512: return RunWindowPassAvx512(pass, x, centre, n, first, count, out);
    case SimdLevel::kAvx2: return RunWindowPassAvx2(pass, x, centre, n, first, count, out);
    case SimdLevel::kPlain: break;
  }
  RunWindowPassSse(pass, x, centre, n, first, count, out);
}

}  // namespace

void SumWindowsForward(const float* x, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kForward, x, nullptr, n, first, count, out);
}

void SumWindowsBackward(const float* x, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kBackward, x, nullptr, n, first, count, out);
}

void SumAbsoluteDeviations(const float* x, const float* centre, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kAbsolute, x, centre, n, first, count, out);
}

void SumSquaredDeviations(const float* x, const float* centre, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kSquared, x, centre, n, first, count, out);
}

void AverageWindowsForward(const float* x, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kAverageForward, x, nullptr, n, first, count, out);
}

void AverageWindowsBackward(const float* x, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kAverageBackward, x, nullptr, n, first, count, out);
}

void MeanWindowsForward(const float* x, int n, int first, int count, float* out) {
  DispatchWindowPass(WindowPass::kMean, x, nullptr, n, first, count, out);
}

void WindowExtremes(const float* x, int n, int first, int count, float* highest, float* lowest) {
  if (first >= count || n < 1) return;
  // Blocks of n bars from bar 0 on: a window of n bars spans the end of one
  // block and the start of the next, so its extreme is the extreme of the
  // first block's suffix and the next block's prefix. The blocks are the
  // same wherever the pass starts, so a resumed pass compares the same
  // values as a full one.
  const int begin = std::max(first - n + 1, 0) / n * n;
  const size_t size = static_cast<size_t>(count - begin);
  std::vector<float> prefix(size), suffix(size);
  auto pass = [&](float* out, auto better) {
    if (!out) return;
    float* pre = prefix.data() - begin;
    float* suf = suffix.data() - begin;
    for (int block = begin; block < count; block += n) {
      const int end = std::min(block + n, count);
      pre[block] = x[block];
      for (int i = block + 1; i < end; ++i) pre[i] = better(pre[i - 1], x[i]);
      suf[end - 1] = x[end - 1];
      for (int i = end - 2; i >= block; --i) suf[i] = better(suf[i + 1], x[i]);
    }
    for (int i = first; i < count; ++i) {
      const int oldest = i - n + 1;
      // A window shortened at the start lies in block 0.
      out[i] = oldest <= 0 ? pre[i] : better(suf[oldest], pre[i]);
    }
  };
  pass(highest, [](float a, float b) { return b > a ? b : a; });
  pass(lowest, [](float a, float b) { return b < a ? b : a; });
}

}  // namespace kiv
