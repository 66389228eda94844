// Lines, shapes, pens, brushes, mixes, clipping and DC state, checked pixel by
// pixel on memory DCs.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv {
namespace gdi {
namespace {

using test::Canvas;
using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;

struct LineCase {
  const char* name;
  POINT from;
  POINT to;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsFromStartUpToButExcludingTheEndPoint) {
  const LineCase& c = GetParam();
  Canvas canvas(40, 40);
  CPen pen(PS_SOLID, 1, kRed);
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(c.from);
  canvas.dc.LineTo(c.to);
  // A one-pixel line sets max(|dx|, |dy|) pixels because the end point is excluded. For example,
  // "steep" (3,2) to (9,37) gives max(6, 35) = 35 red pixels.
  int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
  EXPECT_EQ(canvas.Count(kRed), steps) << c.name;
  EXPECT_EQ(canvas.At(c.from.x, c.from.y), kRed) << c.name;
  EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite) << c.name;
  // The current position ends on the excluded end point, so a following LineTo continues from
  // there without a gap.
  EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(c.to)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Directions, LineTest,
                         ::testing::Values(LineCase{"right", {2, 5}, {30, 5}}, LineCase{"left", {30, 5}, {2, 5}},
                                           LineCase{"down", {7, 1}, {7, 33}}, LineCase{"up", {7, 33}, {7, 1}},
                                           LineCase{"diagonal", {1, 1}, {21, 21}}, LineCase{"steep", {3, 2}, {9, 37}},
                                           LineCase{"shallow", {35, 3}, {2, 12}}),
                         kiv::test::CaseName());

TEST(PenTest, OnePixelPenCoversExactlyOneRowAndOneColumn) {
  Canvas canvas(30, 30);
  // A width of 0 still draws one pixel wide, as the row and column counts below show.
  CPen pen(PS_SOLID, 0, kRed);
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(2, 10);
  canvas.dc.LineTo(25, 10);
  canvas.dc.MoveTo(15, 2);
  canvas.dc.LineTo(15, 25);
  // The horizontal line covers x 2 to 24 on row 10, and the vertical line covers y 2 to 24 in
  // column 15. Rows 9 and 11 therefore hold only the vertical line's pixel, while row 10 holds all
  // 23 of the horizontal line's pixels, the crossing included. Column 14 holds only the horizontal
  // line's pixel.
  EXPECT_EQ(canvas.Count(kRed, RECT{0, 9, 30, 10}), 1);  // only the vertical line's pixel
  EXPECT_EQ(canvas.Count(kRed, RECT{0, 11, 30, 12}), 1);
  EXPECT_EQ(canvas.Count(kRed, RECT{0, 10, 30, 11}), 23);
  EXPECT_EQ(canvas.Count(kRed, RECT{14, 0, 15, 30}), 1);
}

TEST(PenTest, WidePenCoversItsWidthAcrossTheLine) {
  Canvas canvas(40, 20);
  CPen pen(PS_SOLID, 3, kRed);
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(10, 10);
  canvas.dc.LineTo(30, 10);
  // The 3-pixel pen is centred on y 10, so rows 9 to 11 are red and rows 8 and 12 stay white.
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(canvas.At(20, y), kRed) << y;
  EXPECT_EQ(canvas.At(20, 8), kWhite);
  EXPECT_EQ(canvas.At(20, 12), kWhite);
}

struct DotCase {
  int bkMode;
  COLORREF gapColor;
};

class DottedPenTest : public ::testing::TestWithParam<DotCase> {};

TEST_P(DottedPenTest, GapsFollowTheBackgroundMode) {
  Canvas canvas(40, 5);
  CPen pen(PS_DOT, 1, kRed);
  canvas.dc.SelectObject(&pen);
  canvas.dc.SetBkColor(kGreen);
  canvas.dc.SetBkMode(GetParam().bkMode);
  canvas.dc.MoveTo(0, 2);
  canvas.dc.LineTo(36, 2);
  // The line covers x 0 to 35 (36 pixels), alternating one dot and one gap, which gives 18 of
  // each. Gaps are counted on row 2 only, because in transparent mode their colour is white like
  // the rest of the canvas.
  int red = canvas.Count(kRed), gaps = canvas.Count(GetParam().gapColor, RECT{0, 2, 36, 3});
  EXPECT_EQ(red, 18);
  EXPECT_EQ(gaps, 18);
  // Dots and gaps alternate.
  EXPECT_EQ(canvas.At(0, 2), kRed);
  // x 35 is odd, so it falls in a gap.
  EXPECT_EQ(canvas.At(35, 2), GetParam().gapColor);
}

INSTANTIATE_TEST_SUITE_P(Modes, DottedPenTest, ::testing::Values(DotCase{OPAQUE, kGreen}, DotCase{TRANSPARENT, kWhite}),
                         [](const ::testing::TestParamInfo<DotCase>& info) {
                           return std::string(info.param.bkMode == OPAQUE ? "opaque" : "transparent");
                         });

// A canvas whose DC outlines with a one-pixel red pen and fills with blue.
struct RedPenBlueBrushCanvas : Canvas {
  // Canvas is built first, then `pen` and `brush`, so both exist when this body selects them.
  RedPenBlueBrushCanvas(int width, int height) : Canvas(width, height) {
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
  }
  CPen pen{PS_SOLID, 1, kRed};
  CBrush brush{kBlue};
};

TEST(PenTest, NullPenDrawsNoLine) {
  Canvas canvas(20, 20);
  CPen pen(PS_NULL, 1, kRed);
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(0, 0);
  canvas.dc.LineTo(19, 19);
  // 400 is the whole 20 x 20 canvas, so nothing was drawn.
  EXPECT_EQ(canvas.Count(kWhite), 400);
}

TEST(ShapeTest, RectangleOutlinesWithThePenAndFillsWithTheBrushExcludingRightAndBottom) {
  RedPenBlueBrushCanvas canvas(20, 20);
  // The box covers x 2 to 11 and y 3 to 9, which is 10 x 7 pixels. The outline is two rows of 10
  // plus two columns of 5 between them, 30 pixels in all, around an 8 x 5 fill of 40 pixels.
  canvas.dc.Rectangle(2, 3, 12, 10);
  EXPECT_EQ(canvas.Changed(kWhite), CRect(2, 3, 12, 10));
  EXPECT_EQ(canvas.Count(kRed), 2 * 10 + 2 * 5);
  EXPECT_EQ(canvas.Count(kBlue), 8 * 5);
  // (11,9) is red because the outline's right and bottom edges lie at right-1 and bottom-1.
  EXPECT_EQ(canvas.At(11, 9), kRed);
}

TEST(ShapeTest, RectangleWithNullPenFillsOnePixelLess) {
  Canvas canvas(20, 20);
  CBrush brush(kBlue);
  canvas.dc.SelectStockObject(NULL_PEN);
  canvas.dc.SelectObject(&brush);
  canvas.dc.Rectangle(2, 3, 12, 10);
  // With no outline the fill covers x 2 to 10 and y 3 to 8, one column and one row short of the
  // same call with a pen.
  EXPECT_EQ(canvas.Changed(kWhite), CRect(2, 3, 11, 9));
}

TEST(ShapeTest, FillSolidRectCoversLeftTopToRightBottomExclusiveAndSetsTheBackground) {
  Canvas canvas(20, 20);
  canvas.dc.FillSolidRect(CRect(4, 5, 9, 7), kGreen);
  EXPECT_EQ(canvas.Changed(kWhite), CRect(4, 5, 9, 7));
  // A 5 x 2 rectangle gives 10 pixels.
  EXPECT_EQ(canvas.Count(kGreen), 10);
  // FillSolidRect leaves its colour as the DC's background colour, so later opaque text or dotted
  // lines on this DC use it unless it is reset.
  EXPECT_EQ(canvas.dc.GetBkColor(), kGreen);
}

TEST(ShapeTest, FrameRectAndDraw3dRectDrawOnePixelFramesInside) {
  Canvas canvas(20, 20);
  CBrush brush(kRed);
  canvas.dc.FrameRect(CRect(1, 1, 6, 6), &brush);
  // A 5 x 5 frame one pixel thick has 25 - 9 = 16 border pixels.
  EXPECT_EQ(canvas.Count(kRed), 16);
  EXPECT_EQ(canvas.At(3, 3), kWhite);
  canvas.dc.Draw3dRect(CRect(10, 10, 15, 15), kGreen, kBlue);
  // The first colour draws the top and left edges and the second the right and bottom edges. The
  // top-right corner (14,10) belongs to the right edge, so it is blue.
  EXPECT_EQ(canvas.At(10, 10), kGreen);
  EXPECT_EQ(canvas.At(14, 10), kBlue);
  EXPECT_EQ(canvas.At(14, 14), kBlue);
  EXPECT_EQ(canvas.At(10, 13), kGreen);
  EXPECT_EQ(canvas.Changed(kWhite), CRect(1, 1, 15, 15));
}

TEST(ShapeTest, FocusRectInvertsEveryOtherFramePixelAndASecondCallRemovesIt) {
  Canvas canvas(20, 20);
  canvas.dc.DrawFocusRect(CRect(2, 2, 12, 8));
  EXPECT_EQ(canvas.Changed(kWhite), CRect(2, 2, 12, 8));
  // The frame of a 10 x 6 box has 2·10 + 2·4 = 28 pixels. Inverting every other one turns 14 white
  // pixels black.
  EXPECT_EQ(canvas.Count(kBlack), 14);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  canvas.dc.DrawFocusRect(CRect(2, 2, 12, 8));
  // Inversion undoes itself, so the second identical call restores all 400 white pixels.
  EXPECT_EQ(canvas.Count(kWhite), 400);
}

TEST(ShapeTest, PolygonFillsInsideAndOutlinesEveryEdge) {
  RedPenBlueBrushCanvas canvas(30, 30);
  POINT square[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  canvas.dc.Polygon(square, 4);
  // Unlike Rectangle, Polygon includes its vertices, so pixels 5 to 15 inclusive change.
  EXPECT_EQ(canvas.Changed(kWhite), CRect(5, 5, 16, 16));
  // An 11 x 11 outline has 121 - 81 = 40 pixels, leaving a 9 x 9 inside of 81 pixels.
  EXPECT_EQ(canvas.Count(kRed), 40);
  EXPECT_EQ(canvas.Count(kBlue), 81);
}

TEST(ShapeTest, EllipseStaysInsideItsBoxAndTouchesEveryEdge) {
  RedPenBlueBrushCanvas canvas(40, 40);
  canvas.dc.Ellipse(5, 8, 31, 28);
  EXPECT_EQ(canvas.Changed(kWhite), CRect(5, 8, 31, 28));
  EXPECT_EQ(canvas.At(18, 18), kBlue);
  // The corner of the bounding box lies outside the ellipse's curve.
  EXPECT_EQ(canvas.At(5, 8), kWhite);
}

struct ArcCase {
  const char* name;
  RECT box;
  POINT start;
  POINT end;
};

class ArcTest : public ::testing::TestWithParam<ArcCase> {};

// Each shape call must normalise its box, draw nothing outside it, and leave
// the DC usable (a zero scale would break cairo for good).
TEST_P(ArcTest, NormalisesTheBoxAndLeavesTheDcWorking) {
  const ArcCase& c = GetParam();
  CRect box(c.box);
  box.NormalizeRect();
  using Call = std::function<void(CDC&)>;
  std::vector<Call> calls = {
      [&](CDC& dc) {
        dc.Chord(c.box.left, c.box.top, c.box.right, c.box.bottom, c.start.x, c.start.y, c.end.x, c.end.y);
      },
      [&](CDC& dc) {
        dc.Arc(c.box.left, c.box.top, c.box.right, c.box.bottom, c.start.x, c.start.y, c.end.x, c.end.y);
      },
      [&](CDC& dc) {
        dc.Pie(c.box.left, c.box.top, c.box.right, c.box.bottom, c.start.x, c.start.y, c.end.x, c.end.y);
      },
      [&](CDC& dc) { dc.Ellipse(c.box.left, c.box.top, c.box.right, c.box.bottom); },
      [&](CDC& dc) { dc.RoundRect(c.box.left, c.box.top, c.box.right, c.box.bottom, 6, 6); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    // Each shape gets a fresh canvas and DC, so one call's pixels or DC state cannot hide another
    // call's result.
    Canvas canvas(50, 50);
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kBlue);
    canvas.dc.SelectObject(&pen);
    canvas.dc.SelectObject(&brush);
    calls[i](canvas.dc);
    CRect changed = canvas.Changed(kWhite);
    // The "zero width" and "zero height" boxes normalise to empty and must draw nothing. "one
    // pixel" (7,7)-(8,8) is not empty, so it must draw something inside itself.
    if (box.IsRectEmpty()) {
      EXPECT_TRUE(changed.IsRectEmpty()) << c.name << " call " << i;
    } else {
      CRect inside;
      inside.IntersectRect(changed, box);
      EXPECT_EQ(inside, changed) << c.name << " call " << i;
      EXPECT_FALSE(changed.IsRectEmpty()) << c.name << " call " << i;
    }
    // Any plain drawing after the shape call proves the DC still works. The 2 x 2 fill at (45,45)
    // lies outside every box listed below.
    canvas.dc.FillSolidRect(45, 45, 2, 2, kGreen);
    EXPECT_EQ(canvas.At(46, 46), kGreen) << c.name << " call " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, ArcTest,
                         ::testing::Values(ArcCase{"plain", {5, 5, 35, 25}, {35, 15}, {5, 15}},
                                           ArcCase{"inverted", {35, 25, 5, 5}, {35, 15}, {5, 15}},
                                           ArcCase{"inverted x only", {35, 5, 5, 25}, {20, 0}, {20, 30}},
                                           ArcCase{"same start and end", {5, 5, 35, 25}, {35, 15}, {35, 15}},
                                           ArcCase{"radials at the centre", {5, 5, 35, 25}, {20, 15}, {20, 15}},
                                           ArcCase{"zero width", {10, 5, 10, 25}, {0, 0}, {5, 5}},
                                           ArcCase{"zero height", {5, 10, 30, 10}, {0, 0}, {5, 5}},
                                           ArcCase{"one pixel", {7, 7, 8, 8}, {0, 0}, {9, 9}}),
                         kiv::test::CaseName());

struct MixCase {
  const char* name;
  int rop;
  bool pattern;  // the brush is a 1 x 1 pattern of the same colour
  COLORREF ink;
  COLORREF destination;
  COLORREF expected;
};

class MixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixTest, RegionFillsCombineBrushAndDestination) {
  const MixCase& c = GetParam();
  Canvas canvas(20, 20, c.destination);
  CRgn rgn;
  rgn.CreateRectRgn(2, 2, 8, 8);
  CBrush brush;
  CBitmap tile;
  if (c.pattern) {
    // A 32-bit pixel is stored as blue, green, red, alpha, so this 1 x 1 tile has the ink's
    // colour.
    const uint8_t bgra[] = {GetBValue(c.ink), GetGValue(c.ink), GetRValue(c.ink), 0};
    tile.CreateBitmap(1, 1, 1, 32, bgra);
    brush.CreatePatternBrush(&tile);
  } else {
    brush.CreateSolidBrush(c.ink);
  }
  canvas.dc.SetROP2(c.rop);
  canvas.dc.FillRgn(&rgn, &brush);
  // The region covers x 2 to 7 and y 2 to 7, 36 pixels, and (8,8) just outside it must keep the
  // destination colour.
  EXPECT_EQ(canvas.Count(c.expected, RECT{2, 2, 8, 8}), 36) << c.name;
  EXPECT_EQ(canvas.At(8, 8), c.destination) << c.name;
}

// For example, mask ANDs ink and destination: (255,0,255) & (0,255,255) = (0,0,255). Not inverts
// the destination and ignores the ink, so (0,FF,10) becomes (FF,0,EF). Not copy inverts the ink,
// so (255,0,255) becomes (0,255,0).
INSTANTIATE_TEST_SUITE_P(
    Mixes, MixTest,
    ::testing::Values(
        MixCase{"mask", R2_MASKPEN, false, RGB(255, 0, 255), RGB(0, 255, 255), RGB(0, 0, 255)},
        MixCase{"mask with pattern", R2_MASKPEN, true, RGB(255, 0, 255), RGB(0, 255, 255), RGB(0, 0, 255)},
        MixCase{"merge", R2_MERGEPEN, false, RGB(0x0F, 0, 0), RGB(0xF0, 0x11, 0), RGB(0xFF, 0x11, 0)},
        MixCase{"xor", R2_XORPEN, false, RGB(0xFF, 0x0F, 0), RGB(0x0F, 0x0F, 0x0F), RGB(0xF0, 0, 0x0F)},
        MixCase{"not", R2_NOT, false, RGB(1, 2, 3), RGB(0, 0xFF, 0x10), RGB(0xFF, 0, 0xEF)},
        MixCase{"copy", R2_COPYPEN, false, RGB(9, 8, 7), RGB(1, 1, 1), RGB(9, 8, 7)},
        MixCase{"nop", R2_NOP, false, RGB(9, 8, 7), RGB(1, 1, 1), RGB(1, 1, 1)},
        MixCase{"black", R2_BLACK, false, RGB(9, 8, 7), RGB(1, 1, 1), RGB(0, 0, 0)},
        MixCase{"not copy", R2_NOTCOPYPEN, false, RGB(255, 0, 255), RGB(1, 1, 1), RGB(0, 255, 0)},
        MixCase{"not copy with pattern", R2_NOTCOPYPEN, true, RGB(255, 0, 255), RGB(1, 1, 1), RGB(0, 255, 0)}),
    kiv::test::CaseName());

struct RgnShapeCase {
  const char* name;
  std::function<void(CRgn*)> make;
};

class FillRgnTest : public ::testing::TestWithParam<RgnShapeCase> {};

// Filling a region paints exactly the pixels the region contains, so the
// window system can paint, clip and hit-test with the same sets.
TEST_P(FillRgnTest, PaintsExactlyThePixelsTheRegionHolds) {
  Canvas canvas(40, 40);
  CRgn rgn;
  GetParam().make(&rgn);
  CBrush brush(kRed);
  canvas.dc.FillRgn(&rgn, &brush);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(canvas.At(x, y) == kRed, rgn.PtInRegion(x, y) != FALSE) << GetParam().name << " " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillRgnTest,
    ::testing::Values(RgnShapeCase{"ellipse", [](CRgn* r) { r->CreateEllipticRgn(3, 5, 33, 29); }},
                      RgnShapeCase{"round rect", [](CRgn* r) { r->CreateRoundRectRgn(2, 2, 38, 30, 12, 8); }},
                      RgnShapeCase{"polygon",
                                   [](CRgn* r) {
                                     // The points trace a five-pointed star. Its centre pentagon
                                     // is crossed by two edges, so with ALTERNATE it is left out
                                     // of the region.
                                     POINT star[] = {{20, 1}, {26, 38}, {2, 14}, {38, 14}, {14, 38}};
                                     r->CreatePolygonRgn(star, 5, ALTERNATE);
                                   }},
                      RgnShapeCase{"combined",
                                   [](CRgn* r) {
                                     CRgn a, b;
                                     a.CreateRectRgn(0, 0, 20, 20);
                                     b.CreateEllipticRgn(10, 10, 39, 39);
                                     // RGN_XOR keeps what lies in exactly one of the square and
                                     // the ellipse, leaving their overlap empty.
                                     r->CombineRgn(&a, &b, RGN_XOR);
                                   }}),
    kiv::test::CaseName());

TEST(RegionPaintTest, FrameRgnDrawsAlongTheInsideOfTheEdges) {
  Canvas canvas(20, 20);
  CRgn rgn;
  rgn.CreateRectRgn(2, 2, 12, 10);
  CBrush brush(kRed);
  canvas.dc.FrameRgn(&rgn, &brush, 2, 1);
  EXPECT_EQ(canvas.Changed(kWhite), CRect(2, 2, 12, 10));
  // The frame is 2 wide and 1 tall inside a 10 x 8 region, leaving a 6 x 6 hole, so it covers 80 -
  // 36 = 44 pixels.
  EXPECT_EQ(canvas.Count(kRed), 10 * 8 - 6 * 6);
}

TEST(RegionPaintTest, PaintRgnUsesTheSelectedBrushAndInvertRgnInverts) {
  Canvas canvas(10, 10);
  CRgn rgn;
  rgn.CreateRectRgn(1, 1, 4, 4);
  CBrush brush(kBlue);
  canvas.dc.SelectObject(&brush);
  canvas.dc.PaintRgn(&rgn);
  EXPECT_EQ(canvas.Count(kBlue), 9);
  canvas.dc.InvertRgn(&rgn);
  // Inverting blue (0,0,255) gives (255,255,0) on the same 3 x 3 = 9 pixels.
  EXPECT_EQ(canvas.Count(RGB(255, 255, 0)), 9);
}

TEST(XorTest, XorPenTwiceRestoresTheImage) {
  Canvas canvas(20, 20, RGB(10, 200, 30));
  CPen pen(PS_SOLID, 1, RGB(0x55, 0xAA, 0x0F));
  canvas.dc.SelectObject(&pen);
  canvas.dc.SetROP2(R2_XORPEN);
  for (int pass = 0; pass < 2; ++pass) {
    canvas.dc.MoveTo(1, 1);
    canvas.dc.LineTo(18, 12);
    if (pass == 0) {
      // Checking after the first pass shows the line really changed pixels before the second pass
      // undoes it.
      EXPECT_NE(canvas.At(1, 1), RGB(10, 200, 30));
    }
  }
  EXPECT_EQ(canvas.Count(RGB(10, 200, 30)), 400);
}

TEST(ClipTest, IntersectAndExcludeLimitDrawing) {
  Canvas canvas(30, 30);
  canvas.dc.IntersectClipRect(5, 5, 20, 20);
  canvas.dc.ExcludeClipRect(10, 10, 12, 12);
  canvas.dc.FillSolidRect(0, 0, 30, 30, kRed);
  // 15 x 15 = 225 pixels minus the excluded 2 x 2 = 4 gives 221.
  EXPECT_EQ(canvas.Count(kRed), 15 * 15 - 4);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  CRect box;
  EXPECT_EQ(canvas.dc.GetClipBox(&box), COMPLEXREGION);
  // The hole makes the region complex, yet its bounding box stays the intersected rectangle.
  EXPECT_EQ(box, CRect(5, 5, 20, 20));
}

TEST(ClipTest, ClipRegionShapesFillsAndSaveRestoreBringsItBack) {
  Canvas canvas(30, 30);
  // Saving before SelectClipRgn lets RestoreDC drop the elliptic clip, which is why (0,0) accepts
  // green afterwards.
  int saved = canvas.dc.SaveDC();
  CRgn ellipse;
  ellipse.CreateEllipticRgn(0, 0, 30, 30);
  canvas.dc.SelectClipRgn(&ellipse);
  canvas.dc.FillSolidRect(0, 0, 30, 30, kRed);
  EXPECT_EQ(canvas.At(0, 0), kWhite);
  EXPECT_EQ(canvas.At(15, 15), kRed);
  canvas.dc.RestoreDC(saved);
  canvas.dc.SetPixel(0, 0, kGreen);
  EXPECT_EQ(canvas.At(0, 0), kGreen);
}

// Solid fills of rectangles are written straight into the pixels; a 1 x 1
// pattern brush of the same colour still goes through the rasteriser. Both
// must cover exactly the same pixels, whatever the clip, the origin, the
// mix or the rectangle's orientation.
TEST(ClipTest, SolidRectangleFillsCoverWhatTheRasteriserCovers) {
  const COLORREF ink = RGB(200, 40, 90);
  // The list holds an inverted rectangle, one partly off the canvas, one wholly off it, a
  // zero-width one and the whole canvas.
  const CRect rects[] = {{2, 3, 17, 11},   {17, 11, 2, 3}, {-5, -5, 8, 40},
                         {50, 50, 60, 60}, {5, 5, 5, 9},   {0, 0, 30, 24}};
  const std::pair<const char*, std::function<void(CDC&)>> clips[] = {{"no clip", [](CDC&) {}},
                                                                     {"intersect and exclude",
                                                                      [](CDC& dc) {
                                                                        dc.IntersectClipRect(4, 4, 26, 20);
                                                                        dc.ExcludeClipRect(8, 8, 12, 12);
                                                                      }},
                                                                     {"ellipse",
                                                                      [](CDC& dc) {
                                                                        CRgn ellipse;
                                                                        ellipse.CreateEllipticRgn(1, 2, 27, 21);
                                                                        dc.SelectClipRgn(&ellipse);
                                                                      }},
                                                                     {"moved origin and a clip", [](CDC& dc) {
                                                                        dc.SetViewportOrg(3, -2);
                                                                        dc.IntersectClipRect(0, 0, 20, 15);
                                                                      }}};
  const int rops[] = {R2_COPYPEN, R2_NOTCOPYPEN, R2_BLACK, R2_WHITE};
  // 4 clips × 4 mixes × 6 rectangles give 96 pairs of canvases, and each pair gets the same clip
  // and the same calls.
  for (const auto& clip : clips) {
    for (int rop : rops) {
      for (const CRect& rect : rects) {
        Canvas solid(30, 24, kBlue), patterned(30, 24, kBlue);
        CBrush solidBrush, patternBrush;
        solidBrush.CreateSolidBrush(ink);
        CBitmap tile;
        const uint8_t bgra[] = {GetBValue(ink), GetGValue(ink), GetRValue(ink), 0};
        tile.CreateBitmap(1, 1, 1, 32, bgra);
        patternBrush.CreatePatternBrush(&tile);
        for (auto* c : {&solid, &patterned}) {
          clip.second(c->dc);
          c->dc.SetROP2(rop);
          // With a null pen, Rectangle only fills, so the two brushes are the only difference
          // between the canvases.
          c->dc.SelectStockObject(NULL_PEN);
          c->dc.SelectObject(c == &solid ? &solidBrush : &patternBrush);
          if (rop == R2_COPYPEN) {
            // PatBlt takes a width and height, which are negative for the inverted rectangle.
            // FillRect then also runs on a copy moved by (4,2).
            c->dc.PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATCOPY);
            CRect moved = rect;
            moved.OffsetRect(4, 2);
            c->dc.FillRect(&moved, c == &solid ? &solidBrush : &patternBrush);
          } else {
            c->dc.Rectangle(&rect);
          }
          // The brushes and tile are declared after the canvases, so they are destroyed first at
          // the end of the iteration. Selecting the stock brush takes them out of both DCs before
          // that.
          c->dc.SelectStockObject(WHITE_BRUSH);
        }
        int differing = 0;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 30; ++x) differing += solid.At(x, y) != patterned.At(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << clip.first << ", rop " << rop << ", rect " << ::testing::PrintToString(rect);
      }
    }
  }
}

TEST(ClipTest, SetPixelOutsideTheClipIsRefused) {
  Canvas canvas(10, 10);
  canvas.dc.IntersectClipRect(0, 0, 5, 5);
  // A pixel outside the clip is not set and gives CLR_INVALID, while one inside gives back the
  // colour written.
  EXPECT_EQ(canvas.dc.SetPixel(7, 7, kRed), CLR_INVALID);
  EXPECT_EQ(canvas.dc.SetPixel(3, 3, kRed), kRed);
  EXPECT_EQ(canvas.dc.GetPixel(3, 3), kRed);
  EXPECT_EQ(canvas.Count(kRed), 1);
}

TEST(DcTest, ViewportOriginMovesLogicalCoordinates) {
  Canvas canvas(20, 20);
  canvas.dc.SetViewportOrg(5, 6);
  // With the viewport origin at (5,6), logical (0,0)-(2,2) lands on device pixels (5,6)-(7,8).
  canvas.dc.FillSolidRect(0, 0, 2, 2, kRed);
  canvas.dc.IntersectClipRect(0, 0, 3, 3);
  CRect box;
  canvas.dc.GetClipBox(&box);
  EXPECT_EQ(canvas.Changed(kWhite), CRect(5, 6, 7, 8));
  // The clip box is reported in logical coordinates, not device ones.
  EXPECT_EQ(box, CRect(0, 0, 3, 3));
}

TEST(DcTest, AttachedSurfaceDrawsAtTheOriginInsideTheClip) {
  Surface backing(40, 30, kWhite);
  CDC dc;
  // Both the origin (8,4) and this clip are applied to the logical fill. The 10 x 10 and 5 x 5
  // parts give 125 red pixels, with logical x 15 appearing at surface x 23.
  Region clip = Region::FromRect(0, 0, 10, 10).Union(Region::FromRect(15, 0, 20, 5));
  dc.AttachSurface(&backing, POINT{8, 4}, &clip);
  dc.FillSolidRect(0, 0, 40, 40, kRed);
  int red = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) red += backing.PixelAt(x, y) == kRed ? 1 : 0;
  EXPECT_EQ(red, 100 + 25);
  EXPECT_EQ(backing.PixelAt(8, 4), kRed);
  EXPECT_EQ(backing.PixelAt(7, 4), kWhite);
  EXPECT_EQ(backing.PixelAt(23, 4), kRed);
  EXPECT_EQ(dc.GetPixel(0, 0), kRed);
}

TEST(DcTest, SelectObjectReturnsWhatWasSelectedBefore) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 1, kBlue);
  CPen* stock = dc.SelectObject(&a);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(dc.SelectObject(&b), &a);
  EXPECT_EQ(dc.SelectObject(stock), &b);
  EXPECT_EQ(dc.GetCurrentPen()->GetSafeHandle(), stock->GetSafeHandle());
}

TEST(DcTest, WhatSelectStockObjectReturnsSelectsBack) {
  Canvas canvas(10, 10);
  CPen pen(PS_SOLID, 1, kRed);
  canvas.dc.SelectObject(&pen);
  CGdiObject* previous = canvas.dc.SelectStockObject(NULL_PEN);
  // SelectStockObject returns the wrapper of the previously selected pen, so it can be selected
  // again to draw red once more.
  EXPECT_EQ(previous, &pen);
  canvas.dc.SelectObject(previous);
  canvas.dc.MoveTo(0, 0);
  canvas.dc.LineTo(5, 0);
  // The line covers x 0 to 4, since the end point is excluded.
  EXPECT_EQ(canvas.Count(kRed), 5);
}

TEST(DcTest, AnObjectDeletedWhileSelectedStillDraws) {
  Canvas canvas(10, 10);
  {
    // The brush is destroyed at the closing brace while it is still selected. The DC keeps filling
    // with its red and still reports its colour.
    CBrush brush(kRed);
    canvas.dc.SelectObject(&brush);
  }
  canvas.dc.SelectStockObject(NULL_PEN);
  canvas.dc.Rectangle(0, 0, 5, 5);
  // With a null pen, Rectangle(0,0,5,5) fills x 0 to 3 and y 0 to 3, which is 16 pixels.
  EXPECT_EQ(canvas.Count(kRed), 16);
  LOGBRUSH lb;
  EXPECT_NE(canvas.dc.GetCurrentBrush()->GetLogBrush(&lb), 0);
  EXPECT_EQ(lb.lbColor, kRed);
}

TEST(DcTest, ADcWithoutTargetDrawsNothingAndStillMeasures) {
  CDC dc;
  // This DC was never created or attached, so drawing calls do nothing, GetPixel gives
  // CLR_INVALID, and text measuring still returns a width.
  dc.FillSolidRect(0, 0, 10, 10, kRed);
  dc.LineTo(5, 5);
  EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
  EXPECT_GT(dc.GetTextExtent("abc").cx, 0);
}

}  // namespace
}  // namespace gdi
}  // namespace kiv
