// The one way a window paints without flicker, and the one way a DC gets an
// object selected for a while:
//   - MemoryCanvas: one paint's picture, a memory DC with a bitmap of the
//     area's size, shown with one copy (platform/core/PaintBuffered.h wraps
//     the whole WM_PAINT in it);
//   - KeptCanvas: the same surface kept between paints by a window that
//     keeps a picture (a base layer drawn once per change, a strip redrawn
//     on every paint without a new bitmap each time);
//   - ScopedSelect: selects a pen, brush, font or bitmap into a DC and the
//     one it replaced back when the scope ends.
// Plain drawing calls of the DCs involved; UI thread only, as all painting.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

namespace kiv {
namespace gdi {

// Selects `object` into dc and the object it replaced back at the end of
// the scope. A null or unmade object selects nothing and restores nothing,
// so a window without a font yet keeps the DC's.
class ScopedSelect {
 public:
  ScopedSelect(CDC& dc, CGdiObject* object) : dc_(dc), previous_(dc.SelectObject(object)) {}
  ~ScopedSelect() {
    if (previous_) dc_.SelectObject(previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  CDC& dc_;
  CGdiObject* previous_;
};

// A memory DC with a bitmap of width x height selected (compatible with
// `target`, or with the screen when it is null), for one paint: draw on
// Dc(), then CopyTo the target. The bitmap is selected out again when the
// canvas goes.
class MemoryCanvas {
 public:
  MemoryCanvas(CDC* target, int width, int height);
  MemoryCanvas(CDC& target, int width, int height) : MemoryCanvas(&target, width, height) {}
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  CDC& Dc() { return dc_; }
  CBitmap& Bitmap() { return bitmap_; }
  // One copy of the whole canvas to (x, y) of target.
  void CopyTo(CDC& target, int x = 0, int y = 0);

 private:
  CDC dc_;
  CBitmap bitmap_;
  CBitmap* previous_ = nullptr;
  int width_;
  int height_;
};

// A canvas a window keeps as a member: made at a size, remade when the size
// changes, dropped with Release. Compatible with the screen, with HALFTONE
// stretching (a stretched skin looks the same on it as on the window).
class KeptCanvas {
 public:
  // How a paint sizes the surface (Prepare): to the client each time, or
  // once, at the first client it gets, for a window whose picture keeps
  // its first size while the window shrinks over it (a pop-up rolling
  // away); a paint then shows the client's top-left part of it.
  enum class Sizing { kFollowsClient, kFirstClient };

  explicit KeptCanvas(Sizing sizing = Sizing::kFollowsClient) : sizing_(sizing) {}
  ~KeptCanvas() { Release(); }
  KeptCanvas(const KeptCanvas&) = delete;
  KeptCanvas& operator=(const KeptCanvas&) = delete;

  // Drops the surface and makes a new one of width x height (none when
  // either is 0 or less).
  void Rebuild(int width, int height);
  // Makes the surface when there is none or its size is not width x height;
  // true when there is one of that size afterwards (what it held is kept
  // when the size was right already).
  bool Fit(int width, int height);
  // A paint's surface for a client of width x height, as the sizing says:
  // Fit, or a surface made only when there is none. True when there is one.
  bool Prepare(int width, int height);
  void Release();

  // True once after a surface was made: it holds nothing yet, so a window
  // that draws its picture only when it changed draws it whole. Clears the
  // flag.
  bool TakeNew() {
    const bool made = new_;
    new_ = false;
    return made;
  }

  bool IsReady() const { return ready_; }
  CSize Size() const { return size_; }
  // The memory DC; draw only while IsReady().
  CDC& Dc() { return dc_; }
  CBitmap& Bitmap() { return bitmap_; }
  // Copies the whole surface to (x, y) of target; nothing while not ready.
  void CopyTo(CDC& target, int x = 0, int y = 0);
  // Copies only the surface's top-left width x height (cut to the surface)
  // to (x, y) of target: for a window whose picture is smaller than the
  // surface it keeps (a pop-up shrinking away, a button smaller than its
  // client). Nothing while not ready.
  void CopyTo(CDC& target, int x, int y, int width, int height);

 private:
  CDC dc_;
  CBitmap bitmap_;
  CBitmap* previous_ = nullptr;  // selected in dc_ before bitmap_
  CSize size_;
  bool ready_ = false;
  bool new_ = false;  // made since the last TakeNew
  const Sizing sizing_;
};

}  // namespace gdi
}  // namespace kiv
