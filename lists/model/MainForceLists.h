// What the main-force lists fix beside their rows: the cache file of each
// ranking (by direction and period) and of each pool, the period captions,
// and where a share bar lies in its cell.
//
// A share bar: the cell, 5 pixels in on either side, holds a frame (a
// 1-pixel border) sized by the widest value text "000.00%" to its right;
// the bar fills the frame's inside from the left by |percent| of its
// width, and never beyond: 100 % and more fill it, so a bar never runs
// into the next cell.
//
// Plain functions, any thread.
#pragma once

#include <cstdint>

#include "platform/sys/Geometry.h"

namespace kiv {

// Ranking periods: 1, 5, 10 and 20 days, by index.
constexpr int kZhuliPeriodCount = 4;
// Directions of the two rankings.
constexpr int16_t kZhuliInflow = 0;
constexpr int16_t kZhuliOutflow = -1;

// The ranking's cache file name (in the data folder); null for a period
// out of 0..3. A negative direction is the outflow ranking.
const char* ZhuliFileName(int16_t direction, int period);
// The pool's cache file name; null for a data type that is neither pool.
const char* ZhuliPoolFileName(int32_t dataType);
// The caption of the ranking's change column for the period ("涨幅" for
// one day); "涨幅" out of range.
const char* ZhuliChangeCaption(int period);

// The widest value a bar column shows, for the frame's room.
constexpr const char* kMainForceBarSample = "000.00%";
// Pixels cut off either side of a bar cell.
constexpr int kMainForceBarInset = 5;
// Between the frame and the value text.
constexpr int kMainForceBarGap = 3;

struct MainForceBar {
  CRect frame;  // the border's box: left..right-1, top..bottom-1
  CRect bar;    // the filled part, inside the border; empty for 0 %
};

// The frame and bar of a value of `percent` in a cell, with the sample
// text's size (textWidth x textHeight) in the bar font.
MainForceBar MainForceBarLayout(const RECT& cell, int textWidth, int textHeight, double percent);

}  // namespace kiv
