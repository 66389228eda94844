/*
 * Draws a 0 to 100 score as a framed, left-filled bar inside a table cell. ScoreBarRect narrows
 * and vertically centres the bar. DrawScoreBar frames it, and ScoreBarFill sizes the fill inside
 * the frame.
 */
#include "lists/value/ScoreBar.h"

#include <algorithm>
#include <cmath>

namespace kiv {

CRect ScoreBarRect(const RECT& cell, int barHeight) {
  CRect bar(cell.left + kScoreBarInset, cell.top, cell.right - kScoreBarInset, cell.bottom);
  // The height is clamped to 0 through the cell height. A 20-pixel cell with barHeight 8 gives a
  // top offset of (20 - 8) / 2 = 6, so the bar spans rows 6 to 14.
  const int height = std::min(std::max(barHeight, 0), static_cast<int>(cell.bottom - cell.top));
  bar.top = cell.top + (cell.bottom - cell.top - height) / 2;
  bar.bottom = bar.top + height;
  if (bar.Width() <= 0 || bar.Height() <= 0) return CRect();
  return bar;
}

int ScoreBarFill(float value, int innerWidth) {
  if (innerWidth <= 0 || !(value > 0)) return 0;  // NaN fills nothing
  // Scores above 100 are capped. With an inner width of 40, a score of 37.5 fills 15 pixels and a
  // score of 150 fills all 40.
  const double share = std::min(static_cast<double>(value), 100.0) / 100.0;
  return std::clamp(static_cast<int>(share * innerWidth), 0, innerWidth);
}

void DrawScoreBar(CDC& dc, const RECT& cell, float value, COLORREF colour, int barHeight) {
  const CRect bar = ScoreBarRect(cell, barHeight);
  if (bar.IsRectEmpty()) return;
  // The frame as four one-pixel lines.
  dc.FillSolidRect(bar.left, bar.top, bar.Width(), 1, kScoreBarFrame);
  dc.FillSolidRect(bar.left, bar.bottom - 1, bar.Width(), 1, kScoreBarFrame);
  dc.FillSolidRect(bar.left, bar.top, 1, bar.Height(), kScoreBarFrame);
  dc.FillSolidRect(bar.right - 1, bar.top, 1, bar.Height(), kScoreBarFrame);
  // The inner rectangle excludes the frame's one-pixel border, so a bar 2 pixels wide or high has
  // no room for a fill.
  const CRect inner(bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1);
  if (inner.Width() <= 0 || inner.Height() <= 0) return;
  const int filled = ScoreBarFill(value, inner.Width());
  if (filled > 0) dc.FillSolidRect(inner.left, inner.top, filled, inner.Height(), colour);
}

}  // namespace kiv
