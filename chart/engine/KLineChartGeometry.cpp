/*
 * Pixel geometry for a candle chart: splits the client rect into price and volume plots, maps bar
 * slots to x through a zoom table of candle width plus gap, and maps prices and volumes to y and
 * back through a KLineScale. MakeKLineScale fills only the pixel fields; the converters also read
 * lowest, range and maxVolume, which must be set afterwards. It also picks non-overlapping axis
 * labels, fits a legend row, projects a partial day's volume, and computes start bars and
 * crosshair moves for zooming and stepping.
 */
#include "chart/engine/KLineChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kiv {

namespace {

// Out-of-range levels clamp to the table's ends, so every table read below stays in bounds.
int ClampZoomLevel(int level) { return std::clamp(level, 0, kZoomLevels - 1); }

// Adds 0.5 and truncates, as the scales round; values far outside any
// screen are held to a range that stays an int.
int NearestPixel(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, -1.0e7, 1.0e7);
  return static_cast<int>(value + 0.5);
}

}  // namespace

KLinePlots LayoutKLinePlots(const CRect& client, int leftMargin) {
  KLinePlots plots;
  const int h = client.bottom - client.top;
  // Price takes the top 7/9: for a client height of 450 its bottom is top + 350, and volume runs
  // from top + 352 to bottom - 2.
  plots.price = CRect(client.left + leftMargin + 10, client.top, client.right - 1, client.top + 7 * h / 9);
  plots.volume = CRect(plots.price.left, plots.price.bottom + 2, plots.price.right, client.bottom - 2);
  return plots;
}

int ZoomCandleWidth(int level) { return KLineZoomTable[ClampZoomLevel(level)].candleWidth; }

int ZoomStep(int level) {
  const KLineZoomEntry& entry = KLineZoomTable[ClampZoomLevel(level)];
  return entry.candleWidth + entry.gap;
}

// A width of 600 with a step of 9 shows 66 bars.
int ZoomVisibleBars(int plotWidth, int level) { return plotWidth > 0 ? plotWidth / ZoomStep(level) : 0; }

// A candle 7 wide at slot 0 with plotLeft 100 gives x0 100, xc 103, x1 106.
KLineBarEdges BarEdgesAt(int plotLeft, int slot, int level) {
  const int w = ZoomCandleWidth(level);
  KLineBarEdges edges;
  edges.x0 = plotLeft + slot * ZoomStep(level);
  edges.xc = edges.x0 + w / 2;
  edges.x1 = edges.xc + w / 2;
  return edges;
}

// Returns a slot, not a bar index; the gap pixels belong to the slot on their left. With step 9
// and plotLeft 100, x 120 is slot 2. No upper bound is applied.
int BarSlotAtX(int clientX, int plotLeft, int level) {
  if (clientX < plotLeft) return -1;
  return (clientX - plotLeft) / ZoomStep(level);
}

int ClampBarIndex(int index, int count) {
  if (count < 1) return 0;
  return std::clamp(index, 0, count - 1);
}

// Lowest maps to priceBottom - textHeight: with bottom 350, textHeight 12, height 300, lowest 10
// and range 5, price 12.5 gives 200 - 12 = 188. A flat range puts every price at mid-height.
int KLineScale::PriceToY(float price) const {
  if (!(range > 0) || priceHeight <= 0) return NearestPixel(priceBottom - priceHeight / 2.0) - textHeight;
  return NearestPixel(priceBottom - (static_cast<double>(price) - lowest) * priceHeight / range) - textHeight;
}

int KLineScale::VolumeToY(float volume) const {
  if (!(maxVolume > 0)) return volumeBottom - 1;
  return NearestPixel(volumeBottom - static_cast<double>(volume) / maxVolume * volumeHeight) - 1;
}

// The inverse of PriceToY: y 188 gives 150 x 5 / 300 + 10 = 12.5.
float KLineScale::PriceAtY(int y) const {
  if (priceHeight <= 0) return lowest;
  return static_cast<float>((priceBottom - textHeight - y) * static_cast<double>(range) / priceHeight + lowest);
}

float KLineScale::VolumeAtY(int y) const {
  if (volumeHeight <= 0) return 0;
  return static_cast<float>((volumeBottom - y - 1) * static_cast<double>(maxVolume) / volumeHeight);
}

KLineScale MakeKLineScale(const KLinePlots& plots, int textHeight, int labelHeight) {
  KLineScale scale;
  scale.textHeight = textHeight;
  scale.labelHeight = labelHeight;
  scale.priceTop = plots.price.top;
  scale.priceBottom = plots.price.bottom;
  scale.volumeTop = plots.volume.top;
  scale.volumeBottom = plots.volume.bottom;
  scale.priceHeight = plots.price.bottom - plots.price.top - textHeight - labelHeight;
  scale.volumeHeight = plots.volume.bottom - plots.volume.top - labelHeight;
  return scale;
}

// 250000000 gives "2.50亿", 3456789 gives "345.7万", and anything up to 1000000 is shown whole.
std::string VolumeLabel(double volume) {
  char text[64];
  if (volume > 100000000) {
    std::snprintf(text, sizeof(text), "%.2f亿", volume / 100000000);
  } else if (volume > 1000000) {
    std::snprintf(text, sizeof(text), "%.1f万", volume / 10000);
  } else {
    std::snprintf(text, sizeof(text), "%.0f", volume);
  }
  return text;
}

// Greedy in the given order: with height 12 and tops 0, 10, 13, the first is kept, 10 overlaps it,
// and 13 is kept. Returns the indices kept.
std::vector<int> PickAxisLabels(const std::vector<std::string>& texts, const std::vector<int>& tops, int height) {
  std::vector<int> taken;
  const size_t n = std::min(texts.size(), tops.size());
  for (size_t i = 0; i < n; ++i) {
    bool clear = true;
    for (int t : taken) {
      const size_t k = static_cast<size_t>(t);
      // One free pixel between two boxes at least.
      const bool apart = tops[i] >= tops[k] + height + 1 || tops[k] >= tops[i] + height + 1;
      if (!apart || texts[i] == texts[k]) {
        clear = false;
        break;
      }
    }
    if (clear) taken.push_back(static_cast<int>(i));
  }
  return taken;
}

bool HasRepeatedText(const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t k = i + 1; k < texts.size(); ++k) {
      if (texts[i] == texts[k]) return true;
    }
  }
  return false;
}

// With room 100, gap 4 and widths 40 each, only two of three fit, so small widths of 30 are tried
// (30, 64, 98) and all three fit. When not even one small legend fits, the first is shown cut.
LegendRowFit FitLegendRow(const std::vector<int>& widths, const std::vector<int>& smallWidths, int room, int gap) {
  LegendRowFit fit;
  const size_t n = std::min(widths.size(), smallWidths.size());
  if (n == 0 || room <= 0) return fit;
  // The first legends of `w` that fit, gaps between them.
  auto fitting = [&](const std::vector<int>& w) {
    int used = 0;
    size_t count = 0;
    for (; count < n; ++count) {
      const int next = used + (count > 0 ? gap : 0) + w[count];
      if (next > room) break;
      used = next;
    }
    return static_cast<int>(count);
  };
  if (fitting(widths) == static_cast<int>(n)) {
    fit.count = static_cast<int>(n);
    return fit;
  }
  fit.smallFont = true;
  fit.count = fitting(smallWidths);
  if (fit.count == 0) {
    fit.count = 1;
    fit.cut = true;
  }
  return fit;
}

// Scales by 240 trading minutes over the minutes elapsed, from 9:30 (570) in the morning and from
// 13:00 counting the 120 morning minutes: 10:30 gives x4, lunch gives x2, 14:00 gives x4/3. Before
// 9:32, after 15:00 and for NaN the result is 0.
float ProjectedDayVolume(float volume, int hour, int minute) {
  if (!(volume >= 0.0001f)) return 0;
  const int t = hour * 60 + minute;
  constexpr double kTradingSeconds = 14400;
  if (t < 9 * 60 + 32) return 0;
  if (t <= 11 * 60 + 30) return static_cast<float>(volume * kTradingSeconds / ((t - 570) * 60.0));
  if (t < 13 * 60) return volume * 2;
  if (t <= 15 * 60) {
    const double seconds = (minute + (hour - 11) * 60) * 60.0;
    return static_cast<float>(volume * kTradingSeconds / seconds);
  }
  return 0;
}

// Keeps the last visible bar fixed: count 500, start 400, 80 before and 40 after give start 440.
int ZoomAnchoredStart(int count, int start, int visibleBefore, int visibleAfter) {
  const int last = std::min(count, start + visibleBefore);
  return std::max(0, last - visibleAfter);
}

// The first level whose step fits the dragged span: a width of 600 over 30 bars needs a step of at
// most 20.
int DragZoomLevel(int plotWidth, int from, int to) {
  if (from > to) std::swap(from, to);
  const int n = std::max(1, to - from);
  const int wanted = plotWidth / n;
  for (int level = 0; level < kZoomLevels; ++level) {
    if (ZoomStep(level) <= wanted) return level;
  }
  return 0;
}

// Puts `to` at the right edge, capped at count - 1; any start below 1 becomes 0.
int DragZoomStart(int count, int to, int visible) {
  const int start = std::min(count - 1, to - visible + 1);
  return start < 1 ? 0 : start;
}

// Moving left past slot 0 scrolls back by step; moving right past the last visible bar scrolls on.
// With the crosshair off, it jumps to the last bar instead: count 100 and visible 40 give start
// 60, slot 39.
CrosshairStepResult StepCrosshair(int count, int start, int visible, int slotUnderCursor, int step, bool left,
                                  bool crosshairOn) {
  CrosshairStepResult r{start, ClampBarIndex(slotUnderCursor, count), false, false};
  if (left) {
    r.slot -= step;
    if (r.slot < 0) {
      r.start = std::max(0, r.start - step);
      r.slot = 0;
      r.redraw = true;
    }
  } else {
    const int bar = std::min(count - 1, r.start + r.slot + step);
    const int lastVisible = std::min(count - 1, r.start + visible - 1);
    if (bar > lastVisible) {
      r.start = std::min(count - 1, r.start + step);
      r.redraw = true;
    }
    r.slot = bar - r.start;
  }
  if (!crosshairOn) {
    r.start = std::max(0, count - visible);
    r.slot = std::min(count - 1, r.start + visible - 1) - r.start;
    r.redraw = true;
    r.turnedOn = true;
  }
  return r;
}

}  // namespace kiv
