// CDC's blits: BitBlt, StretchBlt and PatBlt, and the pictures drawn with
// their alpha (DrawSurface, DrawIcon).
#include <cmath>

#include "platform/gdi/DcImpl.h"
#include "platform/gdi/IconRecord.h"

// --- Blits --------------------------------------------------------------------

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  // The box is normalised, so a negative width or height covers the same pixels as a positive one:
  // x 10 with width -4 covers columns 6 to 9. An empty box draws nothing and still returns TRUE.
  CRect r(x, y, x + width, y + height);
  r.NormalizeRect();
  if (r.IsRectEmpty()) return TRUE;
  CPoint off = impl_->Off();
  // FillRectsS works in surface coordinates, so the box is shifted by Off(), the window origin
  // plus the viewport origin.
  r.OffsetRect(off.x, off.y);
  Ink ink;
  switch (rop) {
    // The fixed operations ignore the DC's ROP2 mix. DSTINVERT passes an empty ink together with
    // R2_NOT.
    case BLACKNESS: impl_->FillRectsS({r}, Ink{0, nullptr}, R2_COPYPEN); break;
    case WHITENESS: impl_->FillRectsS({r}, Ink{RGB(255, 255, 255), nullptr}, R2_COPYPEN); break;
    case DSTINVERT: impl_->FillRectsS({r}, Ink{}, R2_NOT); break;
    case PATCOPY:
      // With no brush or a hollow brush, PATCOPY and PATINVERT draw nothing but still return TRUE.
      if (Impl::BrushInk(impl_->st.brush.get(), &ink)) impl_->FillRectsS({r}, ink, R2_COPYPEN);
      break;
    case 0x005A0049u:  // PATINVERT
      if (Impl::BrushInk(impl_->st.brush.get(), &ink)) impl_->FillRectsS({r}, ink, R2_XORPEN);
      break;
    default: return FALSE;
  }
  return TRUE;
}

// Equal source and destination sizes leave `stretched` false in StretchBlt, so a plain BitBlt
// always samples the nearest pixel.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop) {
  // Operations that need no source go to PatBlt before the source is checked, so a null source is
  // accepted for them.
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY || rop == 0x005A0049u) {
    return PatBlt(x, y, width, height, rop);
  }
  // Zero sizes fail. Negative sizes pass on and mirror through the matrix below.
  if (source == nullptr || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return FALSE;
  if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT && rop != SRCINVERT) return FALSE;
  Impl& src = *source->impl_;
  // SyncFromDib runs on a memory source's bitmap before its pixels are read.
  if (src.kind == Impl::Kind::kMemory && src.st.bitmap) src.st.bitmap->SyncFromDib();
  // The entry keeps logical coordinates and is recorded before any target or clip check, so blits
  // that end up drawing nothing are still logged.
  if (kiv::gdi::DrawingLog::Enabled()) {
    kiv::gdi::LoggedBlit entry;
    if (src.kind == Impl::Kind::kMemory && src.st.bitmap) {
      entry.sourceResource = src.st.bitmap->resourceId;
      const Surface* bits = src.st.bitmap->surface.get();
      if (bits) entry.sourceSize = SIZE{bits->Width(), bits->Height()};
    }
    entry.dest = RECT{x, y, x + width, y + height};
    entry.source = RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight};
    entry.rop = rop;
    entry.target = impl_->Target();
    kiv::gdi::DrawingLog::Record(entry);
  }
  Surface* from = src.Target();
  cairo_t* c = impl_->Cr();
  // A missing source surface fails. A destination with no target or an empty clip succeeds without
  // drawing.
  if (from == nullptr || c == nullptr) return from != nullptr;
  if (from->Width() == 0 || from->Height() == 0) return FALSE;

  CPoint off = impl_->Off(), srcOff = src.Off();
  double dx = x + off.x, dy = y + off.y;
  double sx = xSrc + srcOff.x, sy = ySrc + srcOff.y;
  // The box is normalised so that a mirrored blit fills the same pixels the matrix maps back into
  // the source.
  CRect dest(x + off.x, y + off.y, x + off.x + width, y + off.y + height);
  dest.NormalizeRect();
  bool stretched = width != srcWidth || height != srcHeight;

  // Copying within one surface goes through a snapshot of the source.
  std::unique_ptr<Surface> snapshot;
  cairo_surface_t* sourceSurface = from->CairoSurface();
  // When source and destination are one surface, reading from a copy keeps an overlapping blit
  // from reading pixels it has already overwritten.
  if (from == impl_->Target()) {
    snapshot = std::make_unique<Surface>(from->Width(), from->Height());
    snapshot->CopyFrom(*from, 0, 0);
    sourceSurface = snapshot->CairoSurface();
  }

  // Destination pixel (u, v) shows source point m(u, v).
  cairo_matrix_t m;
  // The matrix maps a destination point u to (u - dx) * srcWidth / width + sx. With dx 100, sx 0,
  // width 20 and srcWidth 10, u 110 reads source x 5. With width -20, u 90 also reads 5, which
  // mirrors the image.
  cairo_matrix_init_translate(&m, sx, sy);
  cairo_matrix_scale(&m, static_cast<double>(srcWidth) / width, static_cast<double>(srcHeight) / height);
  cairo_matrix_translate(&m, -dx, -dy);

  if (rop == SRCCOPY) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(sourceSurface);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // Smoothing is used only for a stretched blit in HALFTONE mode. Unscaled copies stay pixel
    // exact.
    cairo_pattern_set_filter(p, stretched && impl_->st.stretch == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_source(c, p);
    cairo_pattern_destroy(p);
    // SOURCE replaces the destination pixels, alpha included, instead of blending. The clip set up
    // by Cr() limits the fill.
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(c, dest.left, dest.top, dest.Width(), dest.Height());
    cairo_fill(c);
    return TRUE;
  }

  // Boolean raster operations, pixel by pixel with the nearest source pixel.
  Surface* to = impl_->Target();
  // The flush makes cairo's pending drawing visible in memory before the raw bytes are read.
  cairo_surface_flush(sourceSurface);
  const uint8_t* in = cairo_image_surface_get_data(sourceSurface);
  int inStride = cairo_image_surface_get_stride(sourceSurface);
  int inW = cairo_image_surface_get_width(sourceSurface), inH = cairo_image_surface_get_height(sourceSurface);
  uint8_t* out = to->Pixels();
  int outStride = to->Stride();
  // This loop writes pixels directly, without cairo, so it applies the clip itself by intersecting
  // each clip rectangle with the destination box.
  for (const RECT& clip : impl_->ClipS().Rects()) {
    CRect part;
    if (!part.IntersectRect(clip, dest)) continue;
    for (LONG v = part.top; v < part.bottom; ++v) {
      auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(v) * outStride);
      for (LONG u = part.left; u < part.right; ++u) {
        // Each pixel's centre is mapped, floored and clamped to the source. This gives the same
        // result as the nearest filter with edge padding used for SRCCOPY.
        double px = u + 0.5, py = v + 0.5;
        cairo_matrix_transform_point(&m, &px, &py);
        int ix = std::min(std::max(static_cast<int>(std::floor(px)), 0), inW - 1);
        int iy = std::min(std::max(static_cast<int>(std::floor(py)), 0), inH - 1);
        uint32_t s = reinterpret_cast<const uint32_t*>(in + static_cast<size_t>(iy) * inStride)[ix] & 0xFFFFFF;
        uint32_t d = row[u] & 0xFFFFFF;
        // Only SRCAND, SRCPAINT and SRCINVERT reach this point. Only the 24 colour bits are
        // combined, and alpha is written fully opaque.
        uint32_t r = rop == SRCAND ? (s & d) : rop == SRCPAINT ? (s | d) : (s ^ d);
        row[u] = 0xFF000000u | r;
      }
    }
  }
  // MarkDirty follows the direct pixel writes.
  to->MarkDirty();
  return TRUE;
}

BOOL CDC::DrawSurface(int x, int y, const Surface& image, int cx, int cy) {
  // A size of 0 means the image's own size. Negative sizes are rejected below.
  if (cx == 0) cx = image.Width();
  if (cy == 0) cy = image.Height();
  if (cx <= 0 || cy <= 0 || image.Width() == 0 || image.Height() == 0) return FALSE;
  cairo_t* c = impl_->Cr();
  // With no target or an empty clip, nothing is drawn but TRUE is returned.
  if (c == nullptr) return TRUE;
  CPoint off = impl_->Off();
  double dx = x + off.x, dy = y + off.y;
  cairo_pattern_t* p = cairo_pattern_create_for_surface(image.CairoSurface());
  cairo_matrix_t m;
  // A 16-pixel image drawn with cx 32 gets scale 0.5, so destination offset 10 reads image pixel
  // 5.
  cairo_matrix_init_scale(&m, static_cast<double>(image.Width()) / cx, static_cast<double>(image.Height()) / cy);
  cairo_matrix_translate(&m, -dx, -dy);
  cairo_pattern_set_matrix(p, &m);
  // Drawing at the image's own size keeps pixels exact. Any scaling filters smoothly.
  cairo_pattern_set_filter(p, cx == image.Width() && cy == image.Height() ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Scaled edges repeat the edge pixels instead of fading out.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(c, p);
  cairo_pattern_destroy(p);
  // OVER blends with the image's alpha, unlike BitBlt's SOURCE, which replaces the pixels.
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  cairo_rectangle(c, dx, dy, cx, cy);
  cairo_fill(c);
  return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  const kiv::gdi::IconRecord* record = kiv::gdi::IconRecordOf(icon);
  // FALSE for a handle with no record, or a record with no image.
  if (record == nullptr || !record->image) return FALSE;
  // The picture is scaled to kIconSize in both directions, whatever size it was loaded at.
  return DrawSurface(x, y, *record->image, kiv::gdi::kIconSize, kiv::gdi::kIconSize);
}
