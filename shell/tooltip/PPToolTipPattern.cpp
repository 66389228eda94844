/*
 * Paints the rich tooltip's backgrounds. FillGradient fills a DC rectangle with 64 solid bands,
 * FillPalette builds a 256-entry colour ramp, and FillPixels writes palette indexes into an 8-bit
 * bottom-up image for effects 7 to 15. FillPixels checks the image and effect, clamps the
 * granularity and derives the noise divisor once. It then loops inline for 7 to 13, or hands a
 * PatternFill bundle to the helpers for 14 and 15. Pixel values keep only their low byte, so sums
 * wrap modulo 256. The draws come in a fixed order, so one sequence of draws gives one picture.
 */
#include "shell/tooltip/PPToolTipPattern.h"

#include <algorithm>
#include <vector>

namespace {

// Rounds toward minus infinity for a positive b, where plain division rounds toward zero:
// FloorDiv64(-5, 64) is -((5 + 63) / 64) = -1, not 0. Band edges therefore sit at the floor of the
// exact fraction for negative lengths too.
long long FloorDiv64(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

BYTE Channel(COLORREF c, int shift) { return static_cast<BYTE>((c >> shift) & 0xFF); }

// (from x (n - i) + to x i) / n for each channel.
COLORREF Mix(COLORREF from, COLORREF to, int i, int n) {
  COLORREF mixed = 0;
  for (int shift : {0, 8, 16}) {
    // The weights sum to n, so channels in 0..255 give a result in 0..255. Mix(0x000000, 0x0000FF,
    // 32, 64) gives red (255 x 32) / 64 = 127. i = 0 returns from, and i = n returns to.
    const int v = (Channel(from, shift) * (n - i) + Channel(to, shift) * i) / n;
    mixed |= static_cast<COLORREF>(v & 0xFF) << shift;
  }
  return mixed;
}

// Row y counted from the top of a bottom-up image.
BYTE* RowFromTop(CCeXDib& pattern, int y) {
  // Row 0 from the top is the last stored row. GetLineWidth, not the pixel width, steps from row
  // to row.
  return pattern.GetBits() + static_cast<size_t>(pattern.GetHeight() - 1 - y) * pattern.GetLineWidth();
}

// The S-curve of a ramp position t in -127..128: t^3 / 128 / 128.
long long SCurve(long long t) { return (t * t * t / 128) / 128; }

// What every effect's fill reads: the pattern's size, the granularity g,
// the noise scale k and the random source, whose draws come in the order the
// effects make them (the pictures depend on it).
struct PatternFill {
  // The struct lives for one FillPixels call only, so its references to the image and the random
  // source stay valid.
  CCeXDib& pattern;
  long long w;
  long long h;
  // g is the clamped granularity, 0..255, and k is the divisor that turns a 0..32767 draw into
  // 0..2g.
  long long g;
  long long k;
  const std::function<int()>& random;

  // With g = 10, k = 1638, so a draw of 0..32767 gives 0..20 and the noise is -10..10.
  long long Noise() const { return random() / k - g; }
  // 260 is stored as 4, and -3 as 253.
  static void Put(BYTE* row, long long x, long long v) { row[x] = static_cast<BYTE>(v & 0xFF); }
  BYTE* Row(long long y) const { return RowFromTop(pattern, static_cast<int>(y)); }
};

// Effect 14: an S-curve down the rows with a side band, b wide at the
// middle row and narrowing to nothing at the top and bottom; a pattern too
// narrow or too low for the band has none.
void FillSideBand(const PatternFill& f) {
  // Two passes, each drawing one noise value per pixel. The second adds noise again to every
  // pixel, inside the band or not.
  const long long w = f.w, h = f.h, g = f.g;
  for (long long y = 0; y < h; ++y) {
    BYTE* row = f.Row(y);
    const long long s = SCurve((255 * y) / h - 127);
    for (long long x = 0; x < w; ++x) f.Put(row, x, 128 + (s * (64 - g) * 2) / 128 + f.Noise());
  }
  // b is 0 below 6 pixels of width, and spread is 0 only when h is 1. Either one skips the band
  // and the division by spread.
  const long long b = std::min<long long>(w / 6, 16);
  const long long spread = (h * h) / 4;
  for (long long y = 0; y < h; ++y) {
    BYTE* row = f.Row(y);
    if (b > 0 && spread > 0) {
      const long long r = y - h / 2;
      // e is the band's inner edge, measured from the centre column. Example w = 60, h = 40: b =
      // 10 and spread = 400. At y = 20, e = 20, so x = 51..59 take the right ramp and x = 0..9 the
      // left one. At y = 0, e = 30 and no column qualifies.
      const long long e = (r * b * r) / spread + w / 2 - b;
      for (long long x = 0; x < w; ++x) {
        const long long c = x - w / 2;
        if (e < c) {
          // In the example, x = 51 gives (128 x 9) / 10 + g = 115 + g. On the left, x = 0 gives
          // 255 - g.
          f.Put(row, x, (128 * (w - x)) / b + g);
        } else if (c + e < 0) {
          f.Put(row, x, (255 - g) - (128 * x) / b);
        }
      }
    }
    for (long long x = 0; x < w; ++x) f.Put(row, x, row[x] + f.Noise());
  }
}

// Effect 15: 200 random diagonal strokes over a diagonal ramp.
void FillStrokes(const PatternFill& f) {
  const long long w = f.w, h = f.h, g = f.g;
  f.pattern.Fill(0);
  // Each step is 0 once its side exceeds 32767, and the check below then skips all strokes. A draw
  // of 32767 can give x0 = w (w = 100: stepX = 327, and 32767 / 327 = 100); set clips that point.
  const long long stepX = 32767 / w;
  const long long stepY = 32767 / h;
  const long long stepLength = 32767 / std::min(w, h);
  if (stepX > 0 && stepY > 0 && stepLength > 0) {
    auto set = [&](long long x, long long y, long long v) {
      if (x >= 0 && x < w && y >= 0 && y < h) f.Put(f.Row(y), x, v);
    };
    for (int stroke = 0; stroke < 200; ++stroke) {
      // Each stroke takes four draws in this order: column, row, length, value. The length reaches
      // about min(w, h) / 2, and v is 0..40.
      const long long x0 = f.random() / stepX;
      const long long y0 = f.random() / stepY;
      const long long length = (f.random() / stepLength) / 2;
      const long long v = f.random() / 0x333;
      for (long long i = 0; i < length; ++i) {
        if (x0 - i > 0 && y0 + i < h) set(x0 - i, y0 + i, v);
        if (x0 + i < w && y0 - i > 0) set(w - x0 + i, y0 - i, v);
      }
    }
  }
  // q takes 40, the largest stroke value, out of the ramp's range; with g = 10, q = 97. The noise
  // here is draw / k without the - g, so it is 0..2g.
  const long long q = (255 - 2 * g - 40) / 2;
  for (long long y = 0; y < h; ++y) {
    BYTE* row = f.Row(y);
    for (long long x = 0; x < w; ++x) f.Put(row, x, row[x] + (q * (w - x)) / w + (q * y) / h + f.random() / f.k);
  }
}

}  // namespace

void PPToolTipPattern::FillGradient(CDC& dc, const CRect& rect, COLORREF a, COLORREF b, bool horizontal) {
  const long long origin = horizontal ? rect.left : rect.top;
  const long long length = horizontal ? rect.Width() : rect.Height();
  // The bands tile the rectangle without gaps. A 32-pixel rectangle gives each odd i one pixel and
  // each even i none, and the next check skips the empty bands.
  for (int i = 0; i < 64; ++i) {
    const long long from = origin + FloorDiv64(length * i, 64);
    const long long to = origin + FloorDiv64(length * (i + 1), 64);
    if (to <= from) continue;
    const COLORREF band = Mix(a, b, i, 64);
    if (horizontal) {
      dc.FillSolidRect(static_cast<int>(from), rect.top, static_cast<int>(to - from), rect.Height(), band);
    } else {
      dc.FillSolidRect(rect.left, static_cast<int>(from), rect.Width(), static_cast<int>(to - from), band);
    }
  }
}

void PPToolTipPattern::FillPalette(CCeXDib& pattern, COLORREF begin, COLORREF middle, COLORREF end) {
  // The second loop writes indexes 128..255. Index 128 is written twice and keeps the second
  // value, which is the middle colour moved 1/128 toward begin.
  for (int i = 0; i <= 128; ++i) {
    const COLORREF c = Mix(end, middle, i, 128);
    pattern.SetPaletteIndex(static_cast<BYTE>(i), GetRValue(c), GetGValue(c), GetBValue(c));
  }
  for (int j = 1; j <= 128; ++j) {
    const COLORREF c = Mix(middle, begin, j, 128);
    pattern.SetPaletteIndex(static_cast<BYTE>(127 + j), GetRValue(c), GetGValue(c), GetBValue(c));
  }
}

void PPToolTipPattern::FillPixels(CCeXDib& pattern, UINT effect, int granularity, const std::function<int()>& random) {
  const long long w = pattern.GetWidth();
  const long long h = pattern.GetHeight();
  // The image is left untouched when it has no bits or no pixels, or when the effect is outside
  // 7..15.
  if (!pattern.GetBits() || w < 1 || h < 1 || effect < 7 || effect > 15) return;
  const long long g = std::clamp(granularity, 0, 255);
  // For g = 0, k is 32767, which avoids dividing by 2g = 0; the noise is then 0, or 1 on a draw of
  // 32767. With the clamp, k is at least 64 (g = 255 gives 32767 / 510).
  const long long k = g == 0 ? 32767 : 32767 / (2 * g);
  auto noise = [&]() -> long long { return random() / k - g; };
  auto put = [](BYTE* row, long long x, long long v) { row[x] = static_cast<BYTE>(v & 0xFF); };

  switch (effect) {
    case 7:
      for (long long y = 0; y < h; ++y) {
        BYTE* row = RowFromTop(pattern, static_cast<int>(y));
        for (long long x = 0; x < w; ++x) put(row, x, 128 + noise());
      }
      break;
    case 8: {
      // The top right comes out near g and the bottom left near 2q + g, about 255 - g.
      const long long q = (255 - 2 * g) / 2;
      for (long long y = 0; y < h; ++y) {
        BYTE* row = RowFromTop(pattern, static_cast<int>(y));
        for (long long x = 0; x < w; ++x) put(row, x, (q * (w - x)) / w + (q * y) / h + g + noise());
      }
      break;
    }
    case 9:
      for (long long y = 0; y < h; ++y) {
        BYTE* row = RowFromTop(pattern, static_cast<int>(y));
        // The value rises from g on the top row toward 255 - g; it stops short of 255 - g because
        // y < h.
        for (long long x = 0; x < w; ++x) put(row, x, g + (y * (255 - 2 * g)) / h + noise());
      }
      break;
    case 10:
      for (long long y = 0; y < h; ++y) {
        BYTE* row = RowFromTop(pattern, static_cast<int>(y));
        // The value falls from 255 - g at x = 0 toward g at the right edge.
        for (long long x = 0; x < w; ++x) put(row, x, g + ((w - x) * (255 - 2 * g)) / w + noise());
      }
      break;
    case 11:
    case 12:
    case 13: {
      for (long long y = 0; y < h; ++y) {
        BYTE* row = RowFromTop(pattern, static_cast<int>(y));
        const long long sy = SCurve((255 * y) / h - 127);
        for (long long x = 0; x < w; ++x) {
          const long long sx = SCurve((255 * (w - x)) / w - 127);
          long long v;
          if (effect == 11) {
            // With g = 0 and an image 100 high, the top row has sy = SCurve(-127) = -125, so v =
            // 128 - 125 = 3.
            v = 128 + (sy * (128 - g)) / 128;
          } else if (effect == 12) {
            v = 128 + (sx * (128 - g)) / 128;
          } else {
            v = 128 + ((sx + sy) * (128 - g)) / 128;
            // sx + sy reaches about 250 either way. Only this effect clamps v into g..255 - g
            // before the noise is added.
            v = std::max(std::min(v, 255 - g), g);
          }
          put(row, x, v + noise());
        }
      }
      break;
    }
    // Both helpers get the caller's random reference, so their draws continue the same sequence.
    case 14: FillSideBand(PatternFill{pattern, w, h, g, k, random}); break;
    case 15: FillStrokes(PatternFill{pattern, w, h, g, k, random}); break;
    default: break;
  }
}
