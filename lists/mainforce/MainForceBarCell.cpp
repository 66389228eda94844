/*
 * Draws a main-force share column's float cell. DrawMainForceShareCell turns away any non-float
 * cell or missing dc, picks the row background from the grid's selected, even or odd colour, and
 * makes the font from the theme's small list font the first time it is needed. It then hands off
 * to DrawMainForceBarCell, which fills the background, frames and fills the bar that
 * MainForceBarLayout places, and writes the value right-aligned in the cell's colour.
 */
#include "lists/mainforce/MainForceBarCell.h"

#include <cstdio>

#include "lists/grid/KivListCtrl.h"
#include "lists/model/MainForceLists.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

void DrawMainForceBarCell(CDC& dc, const RECT& rect, const KivListCell& cell, COLORREF rowBack, CFont& font) {
  dc.FillSolidRect(&rect, rowBack);
  gdi::ScopedSelect selectFont(dc, &font);
  // The sample text's width and height, measured in this font, size the frame and centre the text
  // vertically.
  const CSize sample = dc.GetTextExtent(kMainForceBarSample);
  const double value = cell.Float();
  const MainForceBar bar = MainForceBarLayout(rect, sample.cx, sample.cy, value);
  if (!bar.frame.IsRectEmpty()) {
    CBrush frame(kMainForceBarFrame);
    dc.FrameRect(&bar.frame, &frame);
  }
  if (!bar.bar.IsRectEmpty()) dc.FillSolidRect(&bar.bar, cell.colour);
  char text[64];
  // An empty format prints two decimals, so 3.14159 shows as "3.14"; longer text is cut to the
  // buffer.
  std::snprintf(text, sizeof text, cell.format[0] ? cell.format : "%.2f", value);
  CRect textRect(rect.left + kMainForceBarInset, rect.top + (rect.bottom - rect.top - sample.cy) / 2,
                 rect.right - kMainForceBarInset, rect.bottom);
  dc.SetBkMode(TRANSPARENT);
  // The old text colour goes back after drawing so the grid's later cells keep their own.
  const COLORREF oldColour = dc.SetTextColor(cell.colour);
  dc.DrawText(text, -1, &textRect, DT_RIGHT | DT_SINGLELINE);
  dc.SetTextColor(oldColour);
}

bool DrawMainForceShareCell(CDC* dc, const RECT& rect, const KivListCell& cell, BOOL evenRow, BOOL selected,
                            CFont& font) {
  if (cell.kind != KivListCell::kFloat || !dc) return false;
  if (!font.GetSafeHandle()) font.CreateFontIndirect(&UiTheme().lfSmall);
  const COLORREF back = selected  ? CKivListCtrl::kSelectedRow
                        : evenRow ? CKivListCtrl::kEvenRow
                                  : CKivListCtrl::kOddRow;
  DrawMainForceBarCell(*dc, rect, cell, back, font);
  return true;
}

}  // namespace kiv
