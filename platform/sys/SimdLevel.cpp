#include "platform/sys/SimdLevel.h"

#include <algorithm>
#include <atomic>

namespace kiv {

namespace {

// No cap until a test sets one. Relaxed: the value is all there is to it.
std::atomic<SimdLevel> testingSimdCap{SimdLevel::kAvx512};

SimdLevel DetectSimdLevel() {
  // The processor's feature bits are read by a constructor of the runtime;
  // asking first is harmless and covers a call from another constructor.
  __builtin_cpu_init();
  // The runtime counts a feature only where the system saves its registers.
  if (__builtin_cpu_supports("avx512f")) return SimdLevel::kAvx512;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
  return SimdLevel::kPlain;
}

}  // namespace

SimdLevel SupportedSimdLevel() {
  static const SimdLevel supported = DetectSimdLevel();
  return supported;
}

SimdLevel UsableSimdLevel() { return std::min(SupportedSimdLevel(), testingSimdCap.load(std::memory_order_relaxed)); }

void SetSimdLevelForTesting(SimdLevel level) { testingSimdCap.store(level, std::memory_order_relaxed); }

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kPlain: return "plain";
    case SimdLevel::kAvx2: return "avx2";
    case SimdLevel::kAvx512: return "avx512";
  }
  return "unknown";
}

}  // namespace kiv
