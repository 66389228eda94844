// The vector instruction sets that the hand-widened loops (the window
// passes, the BOLL bands) are compiled for, and which of them a loop may
// use here. Such a loop asks UsableSimdLevel() once per call, never per
// bar, and takes its widest build at or below the answer; every build gives
// the same bits as the plain one. A processor without AVX-512 (or without
// AVX2) runs a narrower build than the one the tests see on a wider
// processor, so the tests cap the level with SetSimdLevelForTesting and
// compare the builds side by side.
//
// Any thread. The cap is process-wide: a test that sets it puts it back.
#pragma once

namespace kiv {

// Ordered from the narrowest: a build may run where the level is at least
// its own.
enum class SimdLevel {
  kPlain,   // the x86-64 baseline (SSE2), which every processor has
  kAvx2,    // 256-bit vectors
  kAvx512,  // 512-bit vectors (AVX-512F)
};

// The widest level this processor and its system (which must save the
// wider registers) run; found on the first call.
SimdLevel SupportedSimdLevel();

// The widest level a loop may use now: the supported one, or the cap set by
// a test where that is lower.
SimdLevel UsableSimdLevel();

// Caps UsableSimdLevel() at `level`, for tests; it never rises above
// SupportedSimdLevel(). kAvx512 lifts the cap.
void SetSimdLevelForTesting(SimdLevel level);

// "plain", "avx2", "avx512": for test names and traces.
const char* SimdLevelName(SimdLevel level);

}  // namespace kiv
