/*
 * Paints a top-level window's backing store onto a target surface, with the window's top-left
 * placed at a given offset. First it finds the part of the store that overlaps the target. For a
 * colour-keyed window it swaps in a copy of that part with the key pixels cleared. It clips to the
 * window's rectangle and region, and paints with the layered alpha when one is set.
 * ComposeOwnWindows applies this to every shown top-level, in TopLevels order, over a black
 * surface.
 */
#include "platform/backend/Composition.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace kiv {

void ComposeTopLevel(gdi::Surface& target, win::Window* top, POINT at) {
  if (!top->store) return;
  gdi::Surface& store = *top->store;
  // The part of the store that lands on the target.
  const int fromX = std::max(0, -static_cast<int>(at.x));
  const int fromY = std::max(0, -static_cast<int>(at.y));
  const int toX = std::min(store.Width(), target.Width() - static_cast<int>(at.x));
  const int toY = std::min(store.Height(), target.Height() - static_cast<int>(at.y));
  // When nothing overlaps, the target is left untouched and not marked dirty.
  if (fromX >= toX || fromY >= toY) return;
  cairo_surface_t* source = store.CairoSurface();
  POINT sourceAt = at;
  cairo_surface_t* keyed = nullptr;
  if (top->layeredFlags & LWA_COLORKEY) {
    // A copy of that part in which the key colour is fully transparent
    // (premultiplied ARGB: all four bytes zero).
    const int width = toX - fromX;
    keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, toY - fromY);
    cairo_surface_flush(keyed);
    uint8_t* dst = cairo_image_surface_get_data(keyed);
    int dstStride = cairo_image_surface_get_stride(keyed);
    const uint8_t* src = store.Pixels();
    for (int y = fromY; y < toY; ++y) {
      const uint8_t* s = src + static_cast<size_t>(y) * static_cast<size_t>(store.Stride()) + fromX * 4;
      uint8_t* d = dst + static_cast<size_t>(y - fromY) * static_cast<size_t>(dstStride);
      std::memcpy(d, s, static_cast<size_t>(width) * 4);
      for (int x = 0; x < width; ++x) {
        // Bytes 2, 1 and 0 of each pixel are taken as red, green and blue to build a COLORREF for
        // comparison with the key.
        COLORREF c = RGB(s[x * 4 + 2], s[x * 4 + 1], s[x * 4]);
        if (c == top->colorKey) std::memset(d + x * 4, 0, 4);
      }
    }
    cairo_surface_mark_dirty(keyed);
    source = keyed;
    // The copy holds only the overlap, so its origin moves by fromX and fromY.
    sourceAt = CPoint(at.x + fromX, at.y + fromY);
  }
  cairo_t* cr = cairo_create(target.CairoSurface());
  // The shape is in window coordinates; each rectangle is shifted by `at` when clipping.
  gdi::Region shape(CRect(0, 0, top->rect.Width(), top->rect.Height()));
  if (top->hasRegion) shape = shape.Intersect(top->region);
  for (const RECT& r : shape.Rects()) {
    cairo_rectangle(cr, at.x + r.left, at.y + r.top, r.right - r.left, r.bottom - r.top);
  }
  cairo_clip(cr);
  cairo_set_source_surface(cr, source, sourceAt.x, sourceAt.y);
  if (top->layeredFlags & LWA_ALPHA) {
    // The alpha byte is scaled to 0 to 1; for example, 128 paints at about 0.5.
    cairo_paint_with_alpha(cr, top->alpha / 255.0);
  } else {
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  if (keyed) cairo_surface_destroy(keyed);
  // Marked dirty because cairo wrote to the pixels directly.
  target.MarkDirty();
}

std::unique_ptr<gdi::Surface> ComposeOwnWindows(CSize size) {
  auto screen = std::make_unique<gdi::Surface>(size.cx, size.cy, RGB(0, 0, 0));
  for (win::Window* top : win::TopLevels()) {
    if (win::IsShownOnScreen(top)) ComposeTopLevel(*screen, top, top->rect.TopLeft());
  }
  return screen;
}

}  // namespace kiv
