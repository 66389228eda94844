/*
 * Implements canvases that each own a memory DC with a bitmap selected into it. Each remembers the
 * object that was selected before and selects it back before the DC and bitmap go. MemoryCanvas
 * does this in its constructor and destructor. KeptCanvas does it in Rebuild and Release, with
 * ready_ guarding every use of dc_.
 */
#include "platform/gdi/Canvas.h"

#include <algorithm>

namespace kiv {
namespace gdi {

MemoryCanvas::MemoryCanvas(CDC* target, int width, int height) : width_(width), height_(height) {
  dc_.CreateCompatibleDC(target);
  // Negative sizes are clamped to 0, because CreateCompatibleBitmap rejects them.
  bitmap_.CreateCompatibleBitmap(target ? target : &dc_, std::max(width, 0), std::max(height, 0));
  previous_ = dc_.SelectObject(&bitmap_);
}

MemoryCanvas::~MemoryCanvas() { dc_.SelectObject(previous_); }

void MemoryCanvas::CopyTo(CDC& target, int x, int y) { target.BitBlt(x, y, width_, height_, &dc_, 0, 0, SRCCOPY); }

void KeptCanvas::Rebuild(int width, int height) {
  // Release comes first, so the old bitmap is selected out before dc_ is remade.
  Release();
  if (width <= 0 || height <= 0) return;
  // Compatible with the screen, as every window's picture is.
  if (!dc_.CreateCompatibleDC(nullptr)) return;
  dc_.SetStretchBltMode(HALFTONE);
  if (!bitmap_.CreateCompatibleBitmap(&dc_, width, height)) {
    // On failure the DC is dropped, and ready_ stays false from Release.
    dc_.DeleteDC();
    return;
  }
  previous_ = dc_.SelectObject(&bitmap_);
  size_ = CSize(width, height);
  ready_ = true;
  new_ = true;
}

bool KeptCanvas::Fit(int width, int height) {
  // A matching size keeps the contents; any other size rebuilds, which loses them.
  if (!ready_ || size_.cx != width || size_.cy != height) Rebuild(width, height);
  return ready_;
}

bool KeptCanvas::Prepare(int width, int height) {
  if (sizing_ == Sizing::kFollowsClient) return Fit(width, height);
  if (!ready_) Rebuild(width, height);
  return ready_;
}

void KeptCanvas::Release() {
  if (ready_) {
    dc_.SelectObject(previous_);
    previous_ = nullptr;
    dc_.DeleteDC();
    bitmap_.DeleteObject();
  }
  size_ = CSize();
  ready_ = false;
  new_ = false;
}

void KeptCanvas::CopyTo(CDC& target, int x, int y) {
  if (ready_) target.BitBlt(x, y, size_.cx, size_.cy, &dc_, 0, 0, SRCCOPY);
}

void KeptCanvas::CopyTo(CDC& target, int x, int y, int width, int height) {
  // Cut to the surface: asking 500x40 of a 300x60 surface copies 300x40.
  width = std::min<int>(width, size_.cx);
  height = std::min<int>(height, size_.cy);
  if (ready_ && width > 0 && height > 0) target.BitBlt(x, y, width, height, &dc_, 0, 0, SRCCOPY);
}

}  // namespace gdi
}  // namespace kiv
