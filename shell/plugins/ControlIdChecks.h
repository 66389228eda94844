// ControlIdChecks: compile-time checks over the control ids of one window's
// children. Two children of one parent with one id are a fault that no run
// shows at once: GetDlgItem finds the first, a notification names either.
// The id tables (the main dialog's, shell/desk/DeskIds.h; the stock view's,
// chart/view/StockViewIds.h) state theirs with static_assert over these.
//
// Threads: constant expressions.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/WinUser.h"

namespace kiv {

// The index of the first id that repeats an id before it; -1 when every id
// differs.
constexpr int FirstRepeatedId(const UINT* ids, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (ids[i] == ids[j]) return static_cast<int>(i);
    }
  }
  return -1;
}

template <size_t N>
constexpr bool IdsDistinct(const std::array<UINT, N>& ids) {
  return FirstRepeatedId(ids.data(), N) < 0;
}

}  // namespace kiv
