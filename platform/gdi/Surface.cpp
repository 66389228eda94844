#include "platform/gdi/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/sys/AddressSanitizer.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {
namespace gdi {

namespace {

// The pixel stores of surfaces that went, kept for the next surfaces.
// Windows, their back stores and their canvases come and go at a few sizes,
// a screen's worth each: a fresh store is mapped and faulted in page by page
// (under AddressSanitizer each one a mapping of its own, its unmapping a TLB
// flush on every core), a kept one is written over. A surface takes the
// smallest kept store that holds it and is at most twice its size, so that
// a window a few pixels larger or smaller than the last one (a resize, a
// pane beside another) still finds one. At most kKeptBytes are kept, the
// longest kept going first; a kept store is poisoned for AddressSanitizer,
// and a surface's store is unpoisoned only as far as its pixels go, so a
// stray access to the rest still shows.
// Any thread may make or drop a surface.
class PixelStores {
 public:
  static PixelStores& Instance() {
    // Never destroyed: a surface may go while the program's statics do.
    static PixelStores* stores = new PixelStores;
    return *stores;
  }

  // A store of at least `bytes` (a multiple of 64), its contents undefined,
  // and its whole size in *capacity; null when there is no memory for it.
  unsigned char* Take(size_t bytes, size_t* capacity) {
    {
      MutexLock lock(mutex_);
      auto best = kept_.end();
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first < bytes || it->first / 2 > bytes) continue;
        if (best == kept_.end() || it->first < best->first) best = it;
        if (best->first == bytes) break;
      }
      if (best != kept_.end()) {
        unsigned char* store = best->second;
        *capacity = best->first;
        keptBytes_ -= best->first;
        kept_.erase(best);
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(store, bytes);
#endif
        return store;
      }
    }
    *capacity = bytes;
    return static_cast<unsigned char*>(std::aligned_alloc(64, bytes));
  }

  // Takes back a store of `capacity` bytes that Take gave.
  void Give(unsigned char* store, size_t capacity) {
    if (capacity > kKeptBytes) {
      std::free(store);
      return;
    }
    std::vector<unsigned char*> dropped;
    {
      MutexLock lock(mutex_);
      size_t drop = 0;
      while (keptBytes_ + capacity > kKeptBytes) keptBytes_ -= kept_[drop++].first;
      for (size_t i = 0; i < drop; ++i) dropped.push_back(kept_[i].second);
      kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(drop));
#if defined(__SANITIZE_ADDRESS__)
      ASAN_POISON_MEMORY_REGION(store, capacity);
#endif
      kept_.emplace_back(capacity, store);
      keptBytes_ += capacity;
    }
    for (unsigned char* old : dropped) std::free(old);
  }

 private:
  static constexpr size_t kKeptBytes = 64u << 20;

  Mutex mutex_;
  std::vector<std::pair<size_t, unsigned char*>> kept_ KIV_GUARDED_BY(mutex_);
  size_t keptBytes_ KIV_GUARDED_BY(mutex_) = 0;
};

struct KeptStore {
  unsigned char* data;
  size_t capacity;
};

const cairo_user_data_key_t kKeptStoreKey{};

// cairo's destroy notice for the surface's store: back to the kept stores
// when the surface's last reference goes, whoever held it.
void GiveBackStore(void* kept) {
  auto* store = static_cast<KeptStore*>(kept);
  PixelStores::Instance().Give(store->data, store->capacity);
  delete store;
}

// An ARGB32 image surface on a kept store; cairo's own when the size is
// empty or no store could be had (cairo then reports what went wrong).
cairo_surface_t* NewImageSurface(int width, int height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (width <= 0 || height <= 0 || stride <= 0) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  const size_t bytes = (static_cast<size_t>(stride) * static_cast<size_t>(height) + 63) / 64 * 64;
  size_t capacity = 0;
  unsigned char* data = PixelStores::Instance().Take(bytes, &capacity);
  if (!data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
  auto* kept = new KeptStore{data, capacity};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kKeptStoreKey, kept, GiveBackStore) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    GiveBackStore(kept);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  return surface;
}

inline uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

inline COLORREF FromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

}  // namespace

Surface::Surface(int width, int height, COLORREF fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), surface_(NewImageSurface(width_, height_)) {
  Fill(fill);
}

Surface::~Surface() { cairo_surface_destroy(surface_); }

int Surface::Stride() const { return cairo_image_surface_get_stride(surface_); }

uint8_t* Surface::Pixels() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

const uint8_t* Surface::Pixels() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void Surface::MarkDirty() { cairo_surface_mark_dirty(surface_); }

COLORREF Surface::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const uint8_t* row = Pixels() + static_cast<size_t>(y) * Stride();
  uint32_t p;
  std::memcpy(&p, row + 4 * x, 4);
  return FromPixel(p);
}

std::vector<COLORREF> Surface::PixelsIn(const RECT& rect) const {
  const int width = std::max(0, static_cast<int>(rect.right - rect.left));
  const int height = std::max(0, static_cast<int>(rect.bottom - rect.top));
  std::vector<COLORREF> out(static_cast<size_t>(width) * height, CLR_INVALID);
  // The part of the rectangle inside the image.
  const int left = std::max(0, static_cast<int>(rect.left)), right = std::min(width_, static_cast<int>(rect.right));
  const int top = std::max(0, static_cast<int>(rect.top)), bottom = std::min(height_, static_cast<int>(rect.bottom));
  if (left >= right || top >= bottom) return out;
  const uint8_t* data = Pixels();
  const size_t stride = static_cast<size_t>(Stride());
  for (int y = top; y < bottom; ++y) {
    const uint8_t* row = data + y * stride;
    COLORREF* to = out.data() + static_cast<size_t>(y - rect.top) * width + (left - rect.left);
    for (int x = left; x < right; ++x) {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      *to++ = FromPixel(p);
    }
  }
  return out;
}

void Surface::SetPixelAt(int x, int y, COLORREF c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* row = Pixels() + static_cast<size_t>(y) * Stride();
  uint32_t p = ToPixel(c);
  std::memcpy(row + 4 * x, &p, 4);
  cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

void Surface::Fill(COLORREF c) {
  if (width_ == 0 || height_ == 0) return;
  uint8_t* data = Pixels();
  const size_t stride = static_cast<size_t>(Stride());
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  // The first row pixel by pixel, every other row copied from it whole.
  uint32_t* first = reinterpret_cast<uint32_t*>(data);
  std::fill(first, first + width_, ToPixel(c));
  for (int y = 1; y < height_; ++y) std::memcpy(data + y * stride, data, rowBytes);
  MarkDirty();
}

void Surface::CopyFrom(const Surface& src, int x, int y) {
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src.surface_, x, y);
  cairo_rectangle(cr, x, y, src.width_, src.height_);
  cairo_fill(cr);
  cairo_destroy(cr);
}

bool Surface::WritePng(const std::string& utf8Path) const {
  cairo_surface_flush(surface_);
  return cairo_surface_write_to_png(surface_, utf8Path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gdi
}  // namespace kiv
