// The drawing log (texts and blits as drawn), and the pens and blits the
// chart's marks and lines rest on: two-pixel lines, dotted outlines on a
// background colour, and a mark bitmap's half stretched to a smaller box.
#include "platform/gdi/DrawingLog.h"

#include <gtest/gtest.h>

#include "platform/gdi/Resources.h"
#include "res/ResourceTables.h"
#include "tests/platform/gdi/GdiTestSupport.h"

namespace kiv {
namespace gdi {
namespace {

using test::Canvas;
using test::kRed;
using test::kWhite;

// The trade marks' bitmap (resource 311, 12 x 28) selected into a memory DC
// to blit from.
struct MarksSource {
  // Installs the desk resource table first, because LoadBitmap(311) looks the id up in whichever
  // table is installed. Success is kept in `loaded` so that each test can assert on it before
  // blitting.
  MarksSource() {
    res::UseDeskResources();
    loaded = marks.LoadBitmap(311) != FALSE;
    dc.CreateCompatibleDC(nullptr);
    // Keeps the bitmap the new DC held before, so the destructor can select it back.
    old = dc.SelectObject(&marks);
  }
  // Runs before the members are destroyed, so the marks bitmap is out of the DC before `dc` and
  // then `marks` go away.
  ~MarksSource() { dc.SelectObject(old); }
  CBitmap marks;
  CDC dc;
  CBitmap* old = nullptr;
  bool loaded = false;
};

TEST(DrawingLogTest, RecordsNothingWhileOffAndTextsWithPlaceAndColourWhileOn) {
  Canvas canvas(200, 60);
  canvas.dc.SetTextColor(RGB(1, 2, 3));
  canvas.dc.TextOut(5, 6, "off");
  {
    ScopedDrawingLog log;
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(10, 12, "1.23万");
    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.SetBkColor(RGB(0, 0, 0xC0));
    CRect box(20, 30, 180, 60);
    // The "\n" splits the DrawText into two logged entries, one per line. Both start at the box's
    // left edge (20), and the second lies lower.
    canvas.dc.DrawText("上\n下", -1, &box, DT_LEFT | DT_NOPREFIX);
    std::vector<LoggedText> texts = DrawingLog::Texts();
    // Three entries: the TextOut and the two DrawText lines. "off" is not among them.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "1.23万");
    EXPECT_EQ(texts[0].x, 10);
    EXPECT_EQ(texts[0].y, 12);
    EXPECT_EQ(texts[0].color, RGB(1, 2, 3));
    EXPECT_FALSE(texts[0].opaque);
    EXPECT_EQ(texts[1].text, "上");
    EXPECT_EQ(texts[2].text, "下");
    EXPECT_EQ(texts[1].x, 20);
    EXPECT_GT(texts[2].y, texts[1].y);
    EXPECT_TRUE(texts[1].opaque);
    EXPECT_EQ(texts[1].background, RGB(0, 0, 0xC0));
    EXPECT_EQ(texts[1].target, canvas.bitmap.GetSurface());
  }
  EXPECT_TRUE(DrawingLog::Texts().empty());
  canvas.dc.TextOut(5, 6, "off again");
  EXPECT_TRUE(DrawingLog::Texts().empty());
}

TEST(DrawingLogTest, RecordsBlitsWithTheSourceBitmapsResourceAndBothRectangles) {
  MarksSource marks;
  ASSERT_TRUE(marks.loaded);
  Canvas canvas(60, 60);
  ScopedDrawingLog log;
  // Copies the bitmap's lower half (rows 14 to 28 of the 12 x 28 image) into an 8 x 14 box. The
  // logged rectangles are origin plus size: dest (10,20)-(18,34) and source (0,14)-(12,28).
  canvas.dc.StretchBlt(10, 20, 8, 14, &marks.dc, 0, 14, 12, 14, SRCCOPY);
  // BitBlt uses one size for both sides, so 3 x 4 gives dest (1,2)-(4,6) and source (5,6)-(8,10).
  canvas.dc.BitBlt(1, 2, 3, 4, &marks.dc, 5, 6, SRCCOPY);
  std::vector<LoggedBlit> blits = DrawingLog::Blits();
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].sourceResource, 311u);
  EXPECT_EQ(blits[0].sourceSize.cx, 12);
  EXPECT_EQ(blits[0].sourceSize.cy, 28);
  EXPECT_EQ(CRect(blits[0].dest), CRect(10, 20, 18, 34));
  EXPECT_EQ(CRect(blits[0].source), CRect(0, 14, 12, 28));
  EXPECT_EQ(CRect(blits[1].dest), CRect(1, 2, 4, 6));
  EXPECT_EQ(CRect(blits[1].source), CRect(5, 6, 8, 10));
}

TEST(ChartPrimitivesTest, TwoPixelPenCoversTwoRowsOfAHorizontalLineAndTwoColumnsOfAVerticalOne) {
  Canvas canvas(40, 40);
  CPen pen(PS_SOLID, 2, kRed);
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(5, 10);
  canvas.dc.LineTo(30, 10);
  canvas.dc.MoveTo(20, 15);
  canvas.dc.LineTo(20, 35);
  int rows = 0;
  // Scans column 12 from y 5 to 14 across the line at y 10. Only the count of red pixels is
  // checked, not which two rows the pen covers.
  for (int y = 5; y < 15; ++y) rows += canvas.At(12, y) == kRed ? 1 : 0;
  int columns = 0;
  for (int x = 15; x < 25; ++x) columns += canvas.At(x, 25) == kRed ? 1 : 0;
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 2);
}

TEST(ChartPrimitivesTest, DottedOutlineOnABlackBackgroundFillsItsGapsBlack) {
  Canvas canvas(40, 40);
  CPen pen(PS_DOT, 1, RGB(0xFF, 0xFF, 0x40));
  canvas.dc.SelectObject(&pen);
  canvas.dc.SetBkMode(OPAQUE);
  canvas.dc.SetBkColor(RGB(0, 0, 0));
  canvas.dc.MoveTo(5, 30);
  canvas.dc.LineTo(5, 5);
  canvas.dc.LineTo(25, 5);
  canvas.dc.LineTo(25, 30);
  // The left edge covers y 30 down to 6 (25 pixels), the top edge x 5 to 24 (20 pixels) and the
  // right edge y 5 to 29 (25 pixels). Each of these 70 pixels is either a dot or a gap.
  EXPECT_EQ(canvas.Count(RGB(0xFF, 0xFF, 0x40)) + canvas.Count(RGB(0, 0, 0)), 25 + 20 + 25);
  // More than 30 black pixels shows that the gaps took the background colour instead of staying
  // white.
  EXPECT_GT(canvas.Count(RGB(0, 0, 0)), 30);
  // Lines only outline, so the inside of the open shape stays white.
  EXPECT_EQ(canvas.At(15, 20), kWhite);
}

TEST(ChartPrimitivesTest, MarkBitmapHalfStretchesIntoAnEightByFourteenBox) {
  MarksSource marks;
  ASSERT_TRUE(marks.loaded);
  Canvas canvas(40, 40, kWhite);
  // Source rows 0 to 14 are the bitmap's upper half, shrunk from 12 to 8 columns.
  canvas.dc.StretchBlt(10, 10, 8, 14, &marks.dc, 0, 0, 12, 14, SRCCOPY);
  // Exactly the box changed, and the buy half's rise colour is in it.
  EXPECT_EQ(canvas.Count(kWhite, RECT{10, 10, 18, 24}), 0);
  // 1600 - 112 = 1488 white pixels, so nothing outside the 8 x 14 box changed.
  EXPECT_EQ(canvas.Count(kWhite), 40 * 40 - 8 * 14);
  int reddish = 0;
  for (int y = 10; y < 24; ++y)
    for (int x = 10; x < 18; ++x) {
      COLORREF c = canvas.At(x, y);
      // A pixel counts as reddish when its red channel is above 0x80 and its green channel is
      // below 0x60.
      if (GetRValue(c) > 0x80 && GetGValue(c) < 0x60) ++reddish;
    }
  EXPECT_GT(reddish, 0);
}

}  // namespace
}  // namespace gdi
}  // namespace kiv
