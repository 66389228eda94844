// What every skinned window does with its bitmaps, said once: copy a kept
// bitmap onto a DC, whole or its first columns stretched across an area.
// (The memory canvas a window paints on is platform/gdi/Canvas.h.) Plain
// drawing calls of the DCs involved; UI thread only, as every window's
// painting.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

namespace kiv {
namespace gdi {

// Copies `bitmap` (its top-left width x height; the whole bitmap when
// either is negative, clipped to the bitmap) to (x, y) of dc; nothing when
// the bitmap is not loaded.
void DrawBitmap(CDC& dc, CBitmap& bitmap, int x, int y, int width = -1, int height = -1);
// Stretches the first `columns` columns of `bitmap` (the whole width when
// negative) over `to`; nothing when the bitmap is not loaded or `to` is
// empty. A skin with one column stretched across is columns = 1.
void StretchBitmap(CDC& dc, CBitmap& bitmap, const RECT& to, int columns = -1);

}  // namespace gdi
}  // namespace kiv
