/*
 * Draws kept bitmaps onto a DC through a temporary memory DC. Each function checks that the bitmap
 * is loaded and works out the source extent. It then selects the bitmap into a compatible DC for
 * the scope of the call and issues one SRCCOPY BitBlt or StretchBlt.
 */
#include "platform/gdi/BitmapBlit.h"

#include <algorithm>

#include "platform/gdi/Canvas.h"

namespace kiv {
namespace gdi {

void DrawBitmap(CDC& dc, CBitmap& bitmap, int x, int y, int width, int height) {
  if (!bitmap.GetSafeHandle()) return;
  const CSize size = bitmap.GetSize();
  // Clipped to the bitmap: a width of 500 on a 300-wide bitmap copies 300.
  const int cx = width < 0 ? size.cx : std::min<int>(width, size.cx);
  const int cy = height < 0 ? size.cy : std::min<int>(height, size.cy);
  if (cx <= 0 || cy <= 0) return;
  CDC source;
  source.CreateCompatibleDC(&dc);
  ScopedSelect select(source, &bitmap);
  dc.BitBlt(x, y, cx, cy, &source, 0, 0, SRCCOPY);
}

void StretchBitmap(CDC& dc, CBitmap& bitmap, const RECT& to, int columns) {
  const CRect area(to);
  if (!bitmap.GetSafeHandle() || area.IsRectEmpty()) return;
  const CSize size = bitmap.GetSize();
  // Only the first `from` columns are the source; all rows are always used.
  const int from = columns < 0 ? size.cx : std::min<int>(columns, size.cx);
  if (from <= 0 || size.cy <= 0) return;
  CDC source;
  source.CreateCompatibleDC(&dc);
  ScopedSelect select(source, &bitmap);
  dc.StretchBlt(area.left, area.top, area.Width(), area.Height(), &source, 0, 0, from, size.cy, SRCCOPY);
}

}  // namespace gdi
}  // namespace kiv
