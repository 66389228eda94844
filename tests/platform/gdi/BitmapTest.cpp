// Bitmaps between DCs: blits, stretching, pattern brushes, DIB sections and
// bitmaps loaded by resource id.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/AddressSanitizer.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace kiv {
namespace gdi {
namespace {

using test::Canvas;
using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;

// A 4 x 2 source: top row red, green, blue, white; bottom row black.
void PaintSource(Canvas* source) {
  // Other tests rely on these places: x 0 red, 1 green, 2 blue, 3 white on row 0, with row 1 all
  // black.
  const COLORREF top[] = {kRed, kGreen, kBlue, kWhite};
  for (int x = 0; x < 4; ++x) {
    source->dc.SetPixel(x, 0, top[x]);
    source->dc.SetPixel(x, 1, kBlack);
  }
}

TEST(BlitTest, BitBltCopiesTheSourceRectangleToTheDestination) {
  Canvas source(4, 2), target(10, 10);
  PaintSource(&source);
  // Source columns 1 to 3 (green, blue, white) land at x 5 to 7 on rows 6 and 7. The white source
  // pixel matches the background, but (7, 7) is black, so the changed bounds still reach x 8.
  EXPECT_TRUE(target.dc.BitBlt(5, 6, 3, 2, &source.dc, 1, 0, SRCCOPY));
  EXPECT_EQ(target.At(5, 6), kGreen);
  EXPECT_EQ(target.At(7, 6), kWhite);
  EXPECT_EQ(target.At(6, 7), kBlack);
  EXPECT_EQ(target.Changed(kWhite), CRect(5, 6, 8, 8));
}

TEST(BlitTest, BitBltHonoursTheDestinationClipAndViewport) {
  Canvas source(4, 2), target(10, 10);
  PaintSource(&source);
  // The viewport moves logical (0, 0) to device (2, 2), and the clip is given in logical units.
  // Only logical column 0 survives, which is device x 2. Its height is cut to the source's two
  // rows, giving device CRect(2, 2, 3, 4).
  target.dc.SetViewportOrg(2, 2);
  target.dc.IntersectClipRect(0, 0, 1, 5);
  target.dc.BitBlt(0, 0, 4, 2, &source.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(2, 2), kRed);
  EXPECT_EQ(target.At(3, 2), kWhite);
  EXPECT_EQ(target.Changed(kWhite), CRect(2, 2, 3, 4));
}

TEST(BlitTest, BitBltWithinOneBitmapReadsTheOriginalPixels) {
  Canvas canvas(8, 1);
  PaintSource(&canvas);
  // The copy overlaps itself, shifting right by one. A left-to-right in-place copy would smear red
  // along the row. The expected values show each pixel read from before the copy: x 4 gets source
  // x 3, white.
  canvas.dc.BitBlt(1, 0, 4, 1, &canvas.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.At(1, 0), kRed);
  EXPECT_EQ(canvas.At(2, 0), kGreen);
  EXPECT_EQ(canvas.At(4, 0), kWhite);
}

TEST(BlitTest, RasterOperationsCombineSourceAndDestination) {
  Canvas source(1, 1, RGB(0xF0, 0x0F, 0xFF)), target(3, 1, RGB(0x3C, 0x3C, 0x00));
  // SRCAND per channel: 0xF0 & 0x3C = 0x30, 0x0F & 0x3C = 0x0C, 0xFF & 0x00 = 0x00.
  target.dc.BitBlt(0, 0, 1, 1, &source.dc, 0, 0, SRCAND);
  // SRCPAINT ORs the channels: 0xF0 | 0x3C = 0xFC, 0x0F | 0x3C = 0x3F, 0xFF | 0x00 = 0xFF.
  target.dc.BitBlt(1, 0, 1, 1, &source.dc, 0, 0, SRCPAINT);
  // SRCINVERT XORs the channels: 0xF0 ^ 0x3C = 0xCC, 0x0F ^ 0x3C = 0x33, 0xFF ^ 0x00 = 0xFF.
  target.dc.BitBlt(2, 0, 1, 1, &source.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(target.At(0, 0), RGB(0x30, 0x0C, 0x00));
  EXPECT_EQ(target.At(1, 0), RGB(0xFC, 0x3F, 0xFF));
  EXPECT_EQ(target.At(2, 0), RGB(0xCC, 0x33, 0xFF));
}

TEST(BlitTest, NearestStretchRepeatsPixelsExactly) {
  Canvas source(4, 2), target(8, 4);
  PaintSource(&source);
  target.dc.SetStretchBltMode(COLORONCOLOR);
  // Doubling makes each source pixel a 2 x 2 block. Red fills 4 pixels, green starts at x 2, and
  // the black source row becomes 8 x 2 = 16 pixels.
  target.dc.StretchBlt(0, 0, 8, 4, &source.dc, 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(target.Count(kRed), 4);
  EXPECT_EQ(target.At(1, 1), kRed);
  EXPECT_EQ(target.At(2, 0), kGreen);
  EXPECT_EQ(target.Count(kBlack), 16);
}

TEST(BlitTest, HalftoneStretchBlendsNeighbours) {
  Canvas source(2, 1), target(20, 1);
  source.dc.SetPixel(0, 0, kBlack);
  source.dc.SetPixel(1, 0, kWhite);
  target.dc.SetStretchBltMode(HALFTONE);
  // With HALFTONE the two ends keep their pure colours while the middle blends to a grey between
  // them. COLORONCOLOR would give a hard edge instead.
  target.dc.StretchBlt(0, 0, 20, 1, &source.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), kBlack);
  EXPECT_EQ(target.At(19, 0), kWhite);
  COLORREF middle = target.At(10, 0);
  EXPECT_GT(GetRValue(middle), 0);
  EXPECT_LT(GetRValue(middle), 255);
}

TEST(BlitTest, NegativeWidthMirrors) {
  Canvas source(4, 2), target(4, 1);
  PaintSource(&source);
  // A negative width with the origin at the right edge flips the row. Source x 0 (red) lands at x
  // 3 and source x 3 (white) at x 0.
  target.dc.StretchBlt(4, 0, -4, 1, &source.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(target.At(3, 0), kRed);
  EXPECT_EQ(target.At(0, 0), kWhite);
}

TEST(BlitTest, DrawSurfaceBlendsByAlphaAndScales) {
  Surface icon(2, 1, kRed);
  // Make the right pixel fully transparent.
  uint8_t* p = icon.Pixels();
  // Four bytes a pixel, so p + 4 is the second pixel; zeroing all four bytes also zeroes its
  // alpha.
  std::memset(p + 4, 0, 4);
  icon.MarkDirty();
  Canvas canvas(10, 10);
  canvas.dc.DrawSurface(1, 1, icon);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  // The transparent pixel leaves the white canvas showing through.
  EXPECT_EQ(canvas.At(2, 1), kWhite);
  Surface opaque(2, 2, kBlue);
  // The 2 x 2 surface drawn at 4 x 4 covers 16 pixels.
  canvas.dc.DrawSurface(4, 4, opaque, 4, 4);
  EXPECT_EQ(canvas.Count(kBlue), 16);
}

TEST(SurfaceTest, PixelsAreOpaqueBgraRowsAndPngsRoundTrip) {
  Surface surface(3, 2, kRed);
  EXPECT_EQ(surface.PixelAt(2, 1), kRed);
  // Reads outside the surface, on either side, give CLR_INVALID rather than a colour.
  EXPECT_EQ(surface.PixelAt(3, 0), CLR_INVALID);
  EXPECT_EQ(surface.PixelAt(-1, 0), CLR_INVALID);
  const uint8_t* p = surface.Pixels();
  // Bytes run B, G, R, A, so red is 00 00 FF FF.
  EXPECT_EQ(p[0], 0x00);  // B
  EXPECT_EQ(p[2], 0xFF);  // R
  EXPECT_EQ(p[3], 0xFF);  // A
  surface.SetPixelAt(1, 1, kGreen);
  Surface copy(4, 4, kBlack);
  // Placing the surface at (1, 1) puts its green (1, 1) at (2, 2), while (0, 0) keeps the black
  // fill.
  copy.CopyFrom(surface, 1, 1);
  EXPECT_EQ(copy.PixelAt(2, 2), kGreen);
  EXPECT_EQ(copy.PixelAt(0, 0), kBlack);

  kiv::test::ScratchFolder folder;
  std::string path = folder.File("surface.png");
  ASSERT_TRUE(copy.WritePng(path));
  cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(back), 4);
  cairo_surface_destroy(back);
  // Writing into a folder that does not exist reports failure instead of a file.
  EXPECT_FALSE(copy.WritePng("/nonexistent-folder/x.png"));
}

// A rectangle's pixels read at once are what PixelAt reads one by one,
// inside the image, across its edges and wholly outside it; filling a wide
// surface fills every row.
TEST(SurfaceTest, PixelsInReadsARectangleAsPixelAtDoes) {
  Surface surface(5, 4, kBlue);
  surface.SetPixelAt(0, 0, kRed);
  surface.SetPixelAt(4, 3, kGreen);
  surface.SetPixelAt(2, 1, kWhite);
  // The rectangles cover: wholly inside, across the left/top edges, across the right/bottom edges,
  // wholly outside, zero width, and inverted. The last two make the expected loops run zero times,
  // so PixelsIn must return an empty vector.
  const CRect rects[] = {CRect(0, 0, 5, 4), CRect(1, 1, 3, 3), CRect(-2, -1, 2, 2), CRect(3, 2, 8, 6),
                         CRect(6, 0, 9, 2), CRect(2, 2, 2, 4), CRect(3, 3, 1, 1)};
  for (const CRect& r : rects) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.right << "," << r.bottom);
    std::vector<COLORREF> expected;
    // Built row by row, left to right, and holding CLR_INVALID wherever PixelAt does, so PixelsIn
    // must keep that order and that value outside.
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) expected.push_back(surface.PixelAt(x, y));
    EXPECT_EQ(surface.PixelsIn(r), expected);
  }
  Surface wide(300, 3, kGreen);
  // 300 x 3 = 900 pixels; the second check shows that Fill covers every row, not just the first.
  EXPECT_EQ(wide.PixelsIn(CRect(0, 0, 300, 3)), std::vector<COLORREF>(900, kGreen));
  wide.Fill(kRed);
  EXPECT_EQ(wide.PixelsIn(CRect(0, 0, 300, 3)), std::vector<COLORREF>(900, kRed));
}

// A surface's pixel store is kept for the next surface of its size once the
// surface has gone: the next one shows its own fill only, and a store that
// cairo still holds (a pattern or a context keeps the image alive) is not
// handed out until that reference goes too.
TEST(SurfaceTest, AStoreIsReusedOnlyOnceNothingHoldsItsImage) {
  cairo_surface_t* held = nullptr;
  {
    Surface first(64, 48, kRed);
    first.SetPixelAt(10, 10, kWhite);
    // The extra cairo reference keeps the first image alive after its Surface goes, so its store
    // must not go to the next surface.
    held = cairo_surface_reference(first.CairoSurface());
  }
  Surface second(64, 48, kBlue);
  EXPECT_EQ(second.PixelsIn(CRect(0, 0, 64, 48)), std::vector<COLORREF>(64 * 48, kBlue));
  // The image the first surface left behind is whole.
  cairo_surface_flush(held);
  const auto* data = cairo_image_surface_get_data(held);
  const int stride = cairo_image_surface_get_stride(held);
  uint32_t pixel = 0;
  std::memcpy(&pixel, data + 10 * stride + 10 * 4, 4);
  // Cairo ARGB32 reads as a native 32-bit value 0xAARRGGBB, so white is 0xFFFFFFFF and red is
  // 0xFFFF0000. Bottom-right (63, 47) is still the first fill.
  EXPECT_EQ(pixel, 0xFFFFFFFFu);
  std::memcpy(&pixel, data + 47 * stride + 63 * 4, 4);
  EXPECT_EQ(pixel, 0xFFFF0000u);
  cairo_surface_destroy(held);
  // Once the reference is gone the store can be reused. Each surface writes white at (0, 0), and
  // the next must still show only its own green.
  for (int i = 0; i < 3; ++i) {
    Surface again(64, 48, kGreen);
    EXPECT_EQ(again.PixelsIn(CRect(0, 0, 64, 48)), std::vector<COLORREF>(64 * 48, kGreen));
    again.SetPixelAt(0, 0, kWhite);
  }
}

// A smaller surface takes the store a larger one left (a window resized a
// little): it shows its own fill only, and, under AddressSanitizer, the
// store past its pixels stays poisoned as freed memory does. A store more
// than twice the size asked for is left for a surface of its own size.
TEST(SurfaceTest, ASmallerSurfaceTakesALargerStoreUpToTwiceItsSize) {
  const uint8_t* left = nullptr;
  {
    Surface large(331, 211, kRed);
    // Records the store's address so the next surface can be checked for taking it.
    left = large.Pixels();
  }
  {
    Surface smaller(330, 200, kBlue);
    // At 4 bytes a pixel, 330 x 200 fits inside the 331 x 211 store left behind, so the same
    // address comes back.
    EXPECT_EQ(smaller.Pixels(), left);
    EXPECT_EQ(smaller.PixelsIn(CRect(0, 0, 330, 200)), std::vector<COLORREF>(330 * 200, kBlue));
#if defined(__SANITIZE_ADDRESS__)
    const size_t bytes = static_cast<size_t>(smaller.Stride()) * 200;
    // The last byte of the smaller image is usable, while the byte right past it stays poisoned.
    EXPECT_FALSE(__asan_address_is_poisoned(smaller.Pixels() + bytes - 1));
    EXPECT_TRUE(__asan_address_is_poisoned(smaller.Pixels() + bytes));
#endif
  }
  // The kept store, 331 x 4 x 211 = 279,364 bytes, is over twice 40,000, so a fresh store is
  // expected.
  Surface small(100, 100, kGreen);  // 40,000 bytes: the kept store is far larger
  EXPECT_NE(small.Pixels(), left);
  EXPECT_EQ(small.PixelsIn(CRect(0, 0, 100, 100)), std::vector<COLORREF>(100 * 100, kGreen));
}

TEST(BitmapTest, CreateBitmapReadsMonochromeAndColourRows) {
  // Rows padded to 16 bits: 0b10100000 for a 3-pixel row.
  const uint8_t mono[] = {0xA0, 0x00, 0x40, 0x00};
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(3, 2, 1, 1, mono));
  Surface* s = bitmap.GetSurface();
  // Row 0 bits 1, 0, 1 give white, black, white, and row 1's 0x40 gives black, white, black. A set
  // bit is white.
  EXPECT_EQ(s->PixelAt(0, 0), kWhite);
  EXPECT_EQ(s->PixelAt(1, 0), kBlack);
  EXPECT_EQ(s->PixelAt(1, 1), kWhite);
  // The pixels have alpha bytes of 0, yet they read back as opaque red and blue.
  const uint8_t bgra[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
  CBitmap colour;
  ASSERT_TRUE(colour.CreateBitmap(2, 1, 1, 32, bgra));
  EXPECT_EQ(colour.GetSurface()->PixelAt(0, 0), kRed);
  EXPECT_EQ(colour.GetSurface()->PixelAt(1, 0), kBlue);
  BITMAP info;
  EXPECT_NE(colour.GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 1);
  // More than one plane is refused.
  EXPECT_FALSE(colour.CreateBitmap(2, 1, 2, 32, bgra));
}

TEST(BrushTest, PatternBrushTilesFromTheDeviceOrigin) {
  CBitmap tile;
  const uint8_t bgra[] = {0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00};  // red, green
  tile.CreateBitmap(2, 1, 1, 32, bgra);
  CBrush brush;
  ASSERT_TRUE(brush.CreatePatternBrush(&tile));
  tile.DeleteObject();  // the brush keeps its own copy
  Canvas canvas(10, 2);
  canvas.dc.FillRect(CRect(3, 0, 9, 2), &brush);
  // Tiling starts at device x 0, so even x is red and odd x is green whatever the fill's left
  // edge. x 9 lies past the fill's exclusive right edge and stays white.
  EXPECT_EQ(canvas.At(3, 0), kGreen);
  EXPECT_EQ(canvas.At(4, 1), kRed);
  EXPECT_EQ(canvas.At(8, 0), kRed);
  EXPECT_EQ(canvas.At(9, 0), kWhite);
}

// An 8-bit DIB section as the program's DIB image class uses it.
struct Dib8 {
  Dib8(int width, int height) {
    // Room for the header plus a 256-entry palette directly after it, as bmiColors expects.
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    // Zeroes every header field before the few that are set.
    info->bmiHeader = BITMAPINFOHEADER();
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = 8;
    RGBQUAD* palette = info->bmiColors;
    // RGBQUAD runs blue, green, red, reserved, so index i shows as RGB(i, 0, 0).
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{0, 0, static_cast<BYTE>(i), 0};
    handle = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows pad to 4 bytes: a width of 3 gives ((24 + 31) / 32) * 4 = 4.
    stride = ((8 * width + 31) / 32) * 4;
  }
  HBITMAP handle = nullptr;
  void* bits = nullptr;
  int stride = 0;
};

TEST(DibSectionTest, BitsAreBottomUpPaletteIndexesAndChangesShowAtTheNextBlit) {
  Dib8 dib(3, 2);
  ASSERT_NE(dib.handle, nullptr);
  ASSERT_NE(dib.bits, nullptr);
  auto* bits = static_cast<uint8_t*>(dib.bits);
  // A positive height makes the DIB bottom-up, so the first row in memory is the bottom row on
  // screen.
  bits[0] = 10;            // bottom row, x 0
  bits[dib.stride] = 200;  // top row, x 0

  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, dib.handle);
  ASSERT_NE(previous, nullptr);
  Canvas target(3, 2);
  ASSERT_TRUE(BitBlt(target.dc, 0, 0, 3, 2, memory, 0, 0, SRCCOPY));
  EXPECT_EQ(target.At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(target.At(0, 1), RGB(10, 0, 0));

  // Writing the bits directly, with no call in between, must show at the next blit.
  bits[dib.stride] = 77;
  BitBlt(target.dc, 0, 0, 3, 2, memory, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), RGB(77, 0, 0));

  BITMAP info;
  EXPECT_EQ(GetObject(dib.handle, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmBitsPixel, 8);
  EXPECT_EQ(info.bmBits, dib.bits);
  // Puts back the DC's previous bitmap before the DC and the DIB are deleted.
  SelectObject(memory, previous);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(dib.handle));
  // A handle already deleted is refused the second time.
  EXPECT_FALSE(DeleteObject(dib.handle));
}

TEST(DibSectionTest, TopDownTrueColourRowsComeInOrder) {
  BITMAPINFO info;
  info.bmiHeader.biWidth = 2;
  // A negative height puts the top row first in memory.
  info.bmiHeader.biHeight = -2;  // top row first
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  auto* p = static_cast<uint8_t*>(bits);
  p[2] = 0xFF;      // (0, 0) red: B, G, R
  // Rows of 2 x 3 = 6 bytes pad to 8. Offset 8 starts row 1, and + 3 is pixel 1's blue byte.
  p[8 + 3] = 0xFF;  // (1, 1) blue; rows are 8 bytes
  CBitmap bitmap;
  bitmap.Attach(handle);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&bitmap);
  EXPECT_EQ(memory.GetPixel(0, 0), kRed);
  EXPECT_EQ(memory.GetPixel(1, 1), kBlue);
  // (1, 0) was never written and is expected to read black.
  EXPECT_EQ(memory.GetPixel(1, 0), kBlack);
  memory.SelectObject(old);
}

TEST(DibSectionTest, RefusesUnsupportedHeaders) {
  BITMAPINFO info;
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biBitCount = 16;
  // A non-null start value shows that the failure itself clears the pointer.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

class OneBitmapTable : public ResourceTable {
 public:
  std::shared_ptr<Surface> LoadBitmap(UINT id) const override {
    // Only id 217 is known, as a 1 x 22 red surface; every other loader answers empty.
    if (id != 217) return nullptr;
    return std::make_shared<Surface>(1, 22, kRed);
  }
  std::shared_ptr<Surface> LoadIcon(UINT, int) const override { return nullptr; }
  CursorImage LoadCursor(UINT) const override { return CursorImage(); }
  bool LoadString(UINT, std::string*) const override { return false; }
};

TEST(BitmapTest, LoadBitmapFindsIdsInTheInstalledTableOnly) {
  CBitmap bitmap;
  SetResourceTable(nullptr);
  // With no table installed, no id can load.
  EXPECT_FALSE(bitmap.LoadBitmap(217));
  OneBitmapTable table;
  SetResourceTable(&table);
  EXPECT_TRUE(bitmap.LoadBitmap(217));
  EXPECT_EQ(bitmap.GetSize(), CSize(1, 22));
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(218));
  EXPECT_FALSE(missing.IsCreated());
  // Uninstalls the table before this stack object goes, so later tests never see it.
  SetResourceTable(nullptr);
}

TEST(BitmapTest, DetachedHandlesLiveInTheHandleTableUntilDeleted) {
  HBITMAP handle;
  {
    CBitmap bitmap;
    bitmap.CreateBitmap(2, 2, 1, 32, nullptr);
    // Detach hands the handle out, so the CBitmap leaving scope leaves it alive in the handle
    // table.
    handle = static_cast<HBITMAP>(bitmap.Detach());
  }
  CBitmap again;
  ASSERT_TRUE(again.Attach(handle));
  EXPECT_EQ(again.GetSize(), CSize(2, 2));
  EXPECT_FALSE(DeleteObject(handle));  // owned by `again` now
}

}  // namespace
}  // namespace gdi
}  // namespace kiv
