// The grid under the mouse, on the virtual clock: header clicks sort (never
// by column 0) and mark the column, a quick pair of clicks counts twice, a
// dragged column edge stops at 12 pixels and turns auto-fit off, an edge's
// grip never reaches over a caption's text, a held
// arrow repeats every 200 ms, the wheel scrolls five rows over the rows and
// nothing over the header, a click selects the row shown there, and nothing
// turns into NaN without rows or scrolling columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "lists/ListIds.h"
#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

class ListCtrlMouseTest : public GridTest {
 protected:
  void Press(CWnd& grid, CPoint p) {
    Screen().PressButton(ToScreen(grid, p));
    Pump();
  }
  void Release(CWnd& grid, CPoint p) {
    Screen().ReleaseButton(ToScreen(grid, p));
    Pump();
  }
  void MoveTo(CWnd& grid, CPoint p) {
    Screen().MoveMouse(ToScreen(grid, p));
    Pump();
  }
  void Tick(int ms) {
    clock_.Advance(ms);
    Pump();
  }
  void Wheel(CKivListCtrl& grid, CPoint client, UINT code) {
    const CPoint s = ToScreen(grid, client);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<int>(code), 120), MAKELPARAM(s.x, s.y));
  }
  // One row's step in percent for a grid 300 high without a horizontal bar.
  static float RowStep(CKivListCtrl& grid, int rows, int height = 300) {
    const int extent = (rows + 1) * grid.RowHeight() + grid.HeaderHeight() - height;
    return static_cast<float>(grid.RowHeight()) * 100.0f / static_cast<float>(extent);
  }
};

TEST_F(ListCtrlMouseTest, HeaderClicksSortDownThenUpAndNeverByTheNumberColumn) {
  auto grid = Rows(4);
  const int h = grid->HeaderHeight();
  const CRect change(120, 0, 180, h);  // the third 60-pixel column
  Screen().Click(ToScreen(*grid, CPoint(150, h / 2)));
  Pump();
  EXPECT_EQ(grid->GetSortKey(), 3);
  EXPECT_EQ(Shown(*grid, 1).front(), "3");
  EXPECT_TRUE(Shows(*grid, change, CKivListCtrl::kDescendingMark)) << "a red ↓";
  clock_.Advance(1000);  // two clicks, not a double-click
  Screen().Click(ToScreen(*grid, CPoint(150, h / 2)));
  Pump();
  EXPECT_EQ(grid->GetSortKey(), -3);
  EXPECT_EQ(Shown(*grid, 1).front(), "0");
  EXPECT_EQ(Shown(*grid, 0).front(), "1");
  EXPECT_TRUE(Shows(*grid, change, CKivListCtrl::kAscendingMark)) << "a green ↑";
  EXPECT_FALSE(Shows(*grid, change, CKivListCtrl::kDescendingMark));
  clock_.Advance(1000);
  Screen().Click(ToScreen(*grid, CPoint(30, h / 2)));
  Pump();
  EXPECT_EQ(grid->GetSortKey(), -3) << "column 0 never sorts";
}

// A quick pair of clicks arrives as a press and a double-click: on the
// header and on the scroll bar's arrow the second is a press as well.
TEST_F(ListCtrlMouseTest, AQuickSecondClickOnTheHeaderOrAnArrowPressesItAgain) {
  auto grid = Rows(60);
  const int h = grid->HeaderHeight();
  Screen().Click(ToScreen(*grid, CPoint(150, h / 2)));
  Pump();
  Screen().Click(ToScreen(*grid, CPoint(150, h / 2)));
  Pump();
  EXPECT_EQ(grid->GetSortKey(), -3) << "sorted down, then up";
  EXPECT_TRUE(Shows(*grid, CRect(120, 0, 180, h), CKivListCtrl::kAscendingMark));

  clock_.Advance(1000);
  const CPoint down(394, 300 - grid->ArrowSize() / 2 - 1);
  Screen().Click(ToScreen(*grid, down));
  Pump();
  Screen().Click(ToScreen(*grid, down));
  Pump();
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), 2 * RowStep(*grid, 60)) << "two rows";
}

TEST_F(ListCtrlMouseTest, ADraggedEdgeStopsAtTwelvePixelsAndAutoFitStaysOff) {
  auto grid = Rows(3);
  grid->SetAutoFitColumns(TRUE);
  grid->Invalidate(FALSE);
  Pump();
  const int h = grid->HeaderHeight();
  const int edge = grid->GetColumnWidth(0) + grid->GetColumnWidth(1);
  ASSERT_GT(grid->GetColumnWidth(1), 60) << "auto-fit widened the narrow columns";
  Press(*grid, CPoint(edge + 2, h / 2));
  MoveTo(*grid, CPoint(edge - 200, h / 2));
  EXPECT_EQ(Pixel(*grid, edge - 200, 150), CKivListCtrl::kResizeGuide) << "the guide line follows the mouse";
  Release(*grid, CPoint(edge - 200, h / 2));
  EXPECT_NE(Pixel(*grid, edge - 200, 150), CKivListCtrl::kResizeGuide);
  EXPECT_EQ(grid->GetColumnWidth(1), CKivListCtrl::kMinColumnWidth);
  // A later fill lays the grid out again without measuring it.
  Fill(*grid, {{IntCell(0), TextCell("一个长得多的名字"), FloatCell(1.0f)}});
  Pump();
  EXPECT_EQ(grid->GetColumnWidth(1), CKivListCtrl::kMinColumnWidth);
}

// An edge's grip reaches a few pixels either side of the edge, never over a
// caption's text: a press anywhere on "现价" sorts by it, even in a column
// so narrow that the grips of both its edges would cover the caption, while
// the edge itself still resizes.
TEST_F(ListCtrlMouseTest, APressOnACaptionsTextSortsEvenWhereAnEdgesGripWouldReach) {
  auto grid = Make();
  Columns(*grid, {"", "名称", "现价", "涨幅"}, 2);
  Fill(*grid, {{IntCell(0), TextCell("甲"), FloatCell(1.0f), FloatCell(2.0f)},
               {IntCell(0), TextCell("乙"), FloatCell(3.0f), FloatCell(1.0f)}});
  Pump();
  // The caption's width in the list font: columns just about as wide, so
  // that the grips of both edges reach over its text.
  const std::pair<int, int> measured = grid->CaptionSpan(2);
  const int captionWidth = measured.second - measured.first;
  ASSERT_GT(captionWidth, 2 * CKivListCtrl::kEdgeGrip);
  const struct {
    int number, name, price;
  } layouts[] = {{40, captionWidth + 30, captionWidth + 4},
                 {40, captionWidth + 30, captionWidth},
                 {30, captionWidth + 20, captionWidth + 8}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.price);
    grid->SetColumnWidth(0, layout.number);
    grid->SetColumnWidth(1, layout.name);
    grid->SetColumnWidth(2, layout.price);
    grid->Invalidate(FALSE);
    Pump();
    const int h = grid->HeaderHeight();
    const int left = layout.number + layout.name;  // the edge between 名称 and 现价
    const std::pair<int, int> caption = grid->CaptionSpan(2);
    ASSERT_LT(caption.first, caption.second);
    ASSERT_LE(caption.first, left + CKivListCtrl::kEdgeGrip) << "a case where the grip would reach";
    // The text as far as it lies in its column (a sorted caption's arrow may
    // run over the edges), less the two pixels inside each edge.
    const int to = std::min(caption.second, left + layout.price - CKivListCtrl::kEdgeKept);
    for (int x = std::max(caption.first, left + CKivListCtrl::kEdgeKept); x < to; ++x) {
      const int before = grid->GetSortKey();
      clock_.Advance(1000);  // separate clicks
      Screen().Click(ToScreen(*grid, CPoint(x, h / 2)));
      Pump();
      EXPECT_EQ(std::abs(grid->GetSortKey()), 3) << "x " << x;
      EXPECT_NE(grid->GetSortKey(), before) << "x " << x;
      EXPECT_EQ(grid->GetColumnWidth(2), layout.price) << "x " << x;
    }
    // The edge itself, between 名称's text and 现价's, resizes 名称.
    clock_.Advance(1000);
    Press(*grid, CPoint(left, h / 2));
    MoveTo(*grid, CPoint(left + 20, h / 2));
    Release(*grid, CPoint(left + 20, h / 2));
    EXPECT_EQ(grid->GetColumnWidth(1), layout.name + 20);
  }
}

TEST_F(ListCtrlMouseTest, AHeldArrowRepeatsEvery200MsOnlyWhileOnIt) {
  auto grid = Rows(60);
  ASSERT_TRUE(grid->VerticalBarShown());
  const float step = RowStep(*grid, 60);
  const CPoint down(394, 300 - grid->ArrowSize() / 2 - 1);
  Press(*grid, down);
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), step) << "one row at once";
  Tick(kGridArrowRepeatMs - 1);
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), step);
  Tick(1);
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), 2 * step);
  // Off the arrow, inside the list: paused.
  MoveTo(*grid, CPoint(200, 150));
  Tick(kGridArrowRepeatMs);
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), 2 * step);
  MoveTo(*grid, down);
  Tick(kGridArrowRepeatMs);
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), 3 * step);
  // Released: the next tick ends it.
  Release(*grid, down);
  Tick(kGridArrowRepeatMs);
  Tick(kGridArrowRepeatMs);
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), 3 * step);
}

TEST_F(ListCtrlMouseTest, LeavingTheListStopsTheRepetition) {
  auto grid = Rows(60);
  const CPoint up(394, grid->HeaderHeight() + 2);
  const CPoint down(394, 300 - grid->ArrowSize() / 2 - 1);
  Press(*grid, down);
  Release(*grid, down);
  Press(*grid, up);
  EXPECT_NEAR(grid->VerticalPosition(), 0.0f, 1e-4f);
  MoveTo(*grid, CPoint(500, 150));  // beside the list
  Tick(kGridArrowRepeatMs);
  MoveTo(*grid, down);
  Tick(kGridArrowRepeatMs);
  EXPECT_NEAR(grid->VerticalPosition(), 0.0f, 1e-4f) << "stopped, not paused";
}

TEST_F(ListCtrlMouseTest, TheWheelScrollsFiveRowsOverTheRowsAndNothingOverTheHeader) {
  auto grid = Rows(60);
  const float step = RowStep(*grid, 60);
  Wheel(*grid, CPoint(100, grid->HeaderHeight() / 2), 2);
  EXPECT_EQ(grid->VerticalPosition(), 0.0f);
  Wheel(*grid, CPoint(100, 150), 2);  // towards the user: down
  EXPECT_FLOAT_EQ(grid->VerticalPosition(), 5 * step);
  Wheel(*grid, CPoint(100, 150), 3);
  EXPECT_NEAR(grid->VerticalPosition(), 0.0f, 1e-4f);
  Wheel(*grid, CPoint(100, 150), 3);  // clamped
  EXPECT_EQ(grid->VerticalPosition(), 0.0f);
}

TEST_F(ListCtrlMouseTest, NothingTurnsIntoNaNWithoutRowsOrScrollingColumns) {
  // No rows: every press, the wheel and the timer leave the positions at 0.
  auto grid = Rows(0);
  for (CPoint p : {CPoint(394, 295), CPoint(394, 40), CPoint(200, 150), CPoint(5, 295)}) {
    Press(*grid, p);
    Release(*grid, p);
  }
  Wheel(*grid, CPoint(100, 150), 2);
  Tick(kGridArrowRepeatMs);
  EXPECT_EQ(grid->VerticalPosition(), 0.0f);
  EXPECT_EQ(grid->HorizontalPosition(), 0.0f);

  // Every column frozen and wider than the list: a horizontal bar with no
  // column to scroll by.
  auto frozen = Make(CRect(0, 0, 400, 300));
  Columns(*frozen, {"", "甲", "乙", "丙", "丁"}, 5);
  for (int c = 0; c < 5; ++c) frozen->SetColumnWidth(c, 100);
  Fill(*frozen, {{IntCell(0), TextCell("a"), TextCell("b"), TextCell("c"), TextCell("d")}});
  Pump();
  ASSERT_TRUE(frozen->HorizontalBarShown());
  for (CPoint p : {CPoint(395, 295), CPoint(5, 295), CPoint(200, 295)}) {
    Press(*frozen, p);
    Release(*frozen, p);
    Tick(kGridArrowRepeatMs);
  }
  EXPECT_FALSE(std::isnan(frozen->HorizontalPosition()));
  EXPECT_GE(frozen->HorizontalPosition(), 0.0f);
  EXPECT_LE(frozen->HorizontalPosition(), 100.0f);
}

TEST_F(ListCtrlMouseTest, AClickSelectsTheRowShownThere) {
  auto grid = Rows(5);
  grid->SortByColumn(2);
  grid->SortByColumn(2);  // smallest on top, the order shown bottom up
  Screen().Click(ToScreen(*grid, CPoint(100, grid->HeaderHeight() + grid->RowHeight() + 2)));
  Pump();
  EXPECT_EQ(grid->GetSelectedRow(), 1) << "the second row shown holds the second smallest";
  Screen().Click(ToScreen(*grid, CPoint(100, 290)));  // below the rows
  Pump();
  EXPECT_EQ(grid->GetSelectedRow(), 1);
}

}  // namespace
}  // namespace kiv::test
