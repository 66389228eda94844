// The K-line chart's geometry, without a window: where the two plots lie in
// the client area, where a bar stands at a zoom level, which bar a point
// hits, the price and volume scales of the last redraw, the day volume
// projected from the time of day, and the view changes of zoom, drag zoom
// and crosshair steps. The chart window (CKIVKLineBlock) and its tests use
// these; every function is pure and any thread may call it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/engine/KLineViewState.h"
#include "platform/sys/Geometry.h"

namespace kiv {

// The price plot on top (7/9 of the height) and the volume plot below it,
// both right of the axis label column.
struct KLinePlots {
  CRect price;
  CRect volume;
};
KLinePlots LayoutKLinePlots(const CRect& client, int leftMargin);

// Pixels of one bar at a zoom level (clamped to 0..9).
int ZoomCandleWidth(int level);
int ZoomStep(int level);
// Bars that fit in a plot of this width at the level.
int ZoomVisibleBars(int plotWidth, int level);

// Left edge, centre and right edge of the visible bar in `slot`.
struct KLineBarEdges {
  int x0;
  int xc;
  int x1;
};
KLineBarEdges BarEdgesAt(int plotLeft, int slot, int level);
// The slot under a client x: (x - plot left) / step; -1 left of the plot.
int BarSlotAtX(int clientX, int plotLeft, int level);

// `index` held inside a series of `count` bars (0 when it has none). The
// shared first visible bar is set by every chart and may lie beyond this
// chart's bars: every reader holds it to its own series with this.
int ClampBarIndex(int index, int count);

// The price and volume scales of one redraw. A zero price range (every
// visible bar at one price) draws at mid-height; a zero volume maximum at
// the volume plot's bottom.
struct KLineScale {
  float highest = 0;
  float lowest = 0;
  float maxVolume = 1;
  float range = 0;      // highest - lowest
  int textHeight = 0;   // of the chart font
  int labelHeight = 0;  // of an axis label
  int priceTop = 0;
  int priceBottom = 0;
  int volumeTop = 0;
  int volumeBottom = 0;
  int priceHeight = 0;   // H: price plot less text and label heights
  int volumeHeight = 0;  // V: volume plot less the label height

  int PriceToY(float price) const;
  int VolumeToY(float volume) const;
  // The value at a y, as the overlay's value label shows it.
  float PriceAtY(int y) const;
  float VolumeAtY(int y) const;
};
// The scale of plots with these rectangles and heights (extremes left as
// they are).
KLineScale MakeKLineScale(const KLinePlots& plots, int textHeight, int labelHeight);

// A volume as the axis and the crosshair write it: in 亿 (100 000 000)
// with two decimals above 100 000 000, in 万 (10 000) with one above
// 1 000 000, else whole, so that a minute chart's small volumes read as
// themselves rather than all as 0万.
std::string VolumeLabel(double volume);

// The axis labels to draw out of candidates (their texts, and the tops of
// their boxes, each `height` pixels high), taken in the order given, the
// most wanted first: one whose box would touch or overlap the box of a
// label taken before, or that repeats its text, is left out. Returns the
// indices taken, in the order given.
std::vector<int> PickAxisLabels(const std::vector<std::string>& texts, const std::vector<int>& tops, int height);

// Whether two of the texts are the same.
bool HasRepeatedText(const std::vector<std::string>& texts);

// How a plot's row of legends fits the room left for it on its label
// strip: `widths` are the legends' widths in the chart's font,
// `smallWidths` in the smaller legend font, `gap` the pixels between two.
// All in the chart's font where they fit; else in the smaller font all of
// them, or the first ones that fit; else the first alone, cut at the
// room's end. A room of 0 or less shows none. The row never wraps: a
// second row would stand on the plot.
struct LegendRowFit {
  bool smallFont = false;
  int count = 0;     // legends shown, from the first
  bool cut = false;  // the one shown is cut at the room's end
};
LegendRowFit FitLegendRow(const std::vector<int>& widths, const std::vector<int>& smallWidths, int room, int gap);

// The full-day volume the last day bar projects to at hh:mm Beijing time
// (a trading day of 14400 seconds); 0 when there is none: before 09:32,
// after 15:00, or for a volume below 0.0001.
float ProjectedDayVolume(float volume, int hour, int minute);

// Zoom by keys: the first visible bar that keeps the last visible one in
// place when the visible count goes from `visibleBefore` to `visibleAfter`.
int ZoomAnchoredStart(int count, int start, int visibleBefore, int visibleAfter);

// Drag zoom from bar `from` to bar `to` (either order) over a plot of this
// width: the first level whose step fits the wanted step; level 0 when none
// does (more bars than pixels).
int DragZoomLevel(int plotWidth, int from, int to);
// The first visible bar after a drag zoom that ends at bar `to`.
int DragZoomStart(int count, int to, int visible);

// One crosshair step by the keys, left or right by `step` bars.
struct CrosshairStepResult {
  int start;      // first visible bar
  int slot;       // slot of the crosshair
  bool redraw;    // the view scrolled (or was right-aligned)
  bool turnedOn;  // the crosshair was off and is now on
};
CrosshairStepResult StepCrosshair(int count, int start, int visible, int slotUnderCursor, int step, bool left,
                                  bool crosshairOn);

}  // namespace kiv
