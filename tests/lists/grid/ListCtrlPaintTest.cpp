// The grid's picture, read back from the headless screen: the black header,
// the striped rows, the selected row, the frame, the scroll bar's channel
// and thumb; the bars only when the rows or columns overflow; auto-fit
// widening narrow columns to the width; a width set after a fill shown
// without another; a fill through KivListFill shown at its end, the last
// picture kept while it is open; every change made through the grid asking
// for the next picture itself; and the shared list fonts.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "lists/common/ListPage.h"
#include "net/KivRWLock.h"
#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

class ListCtrlPaintTest : public GridTest {
 protected:
  // The middle of a row's left inset (the rows start 2 pixels in, the
  // text 5 pixels further).
  int RowY(CKivListCtrl& grid, int line) { return grid.HeaderHeight() + line * grid.RowHeight() + grid.RowHeight() / 2; }
};

TEST_F(ListCtrlPaintTest, HeaderStripesSelectionAndFrame) {
  auto grid = Rows(3);
  ASSERT_GT(grid->RowHeight(), 5);
  EXPECT_EQ(grid->HeaderHeight(), grid->RowHeight() + 5);
  EXPECT_EQ(Pixel(*grid, 3, grid->HeaderHeight() / 2), CKivListCtrl::kHeaderBack);
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 0)), CKivListCtrl::kEvenRow);
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kOddRow);
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 2)), CKivListCtrl::kEvenRow);
  // The frame: one line round the client, over the header's top row.
  EXPECT_EQ(Pixel(*grid, 1, RowY(*grid, 1)), CKivListCtrl::kFrame);
  EXPECT_EQ(Pixel(*grid, 399, RowY(*grid, 1)), CKivListCtrl::kFrame);
  EXPECT_EQ(Pixel(*grid, 200, 299), CKivListCtrl::kFrame);
  EXPECT_EQ(Pixel(*grid, 200, 298), CKivListCtrl::kEvenRow);
  EXPECT_EQ(Pixel(*grid, 50, 1), CKivListCtrl::kFrame);
  EXPECT_EQ(Pixel(*grid, 200, 250), CKivListCtrl::kEvenRow) << "below the rows";

  grid->SetSelectedRow(1);
  Pump();
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kSelectedRow);
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 0)), CKivListCtrl::kEvenRow);
  EXPECT_FALSE(grid->VerticalBarShown()) << "three rows fit";
  EXPECT_FALSE(grid->HorizontalBarShown()) << "three columns fit";
}

TEST_F(ListCtrlPaintTest, TheVerticalBarShowsItsChannelAndThumb) {
  auto grid = Rows(60);
  ASSERT_TRUE(grid->VerticalBarShown());
  const int arrow = grid->ArrowSize();
  ASSERT_EQ(arrow, 11);
  const int x = 400 - CKivListCtrl::kScrollBarSize - 1 + 5;
  const int top = grid->HeaderHeight() + arrow;
  EXPECT_EQ(Pixel(*grid, x, top + 1), CKivListCtrl::kThumb) << "at the top while at 0";
  EXPECT_EQ(Pixel(*grid, x, 300 - arrow - 2), CKivListCtrl::kChannel);
  // Scrolled to the end, the thumb sits at the channel's bottom.
  for (int i = 0; i < 100; ++i) {
    const CPoint s = ToScreen(*grid, CPoint(100, 150));
    grid->SendMessage(WM_VSCROLL, MAKEWPARAM(2, 120), MAKELPARAM(s.x, s.y));
  }
  Pump();
  EXPECT_EQ(grid->VerticalPosition(), 100.0f);
  EXPECT_EQ(Pixel(*grid, x, 300 - arrow - 3), CKivListCtrl::kThumb);
  EXPECT_EQ(Pixel(*grid, x, top + 1), CKivListCtrl::kChannel);
}

TEST_F(ListCtrlPaintTest, AutoFitWidensNarrowColumnsToTheWidthLessTheBar) {
  auto grid = Rows(2);
  grid->SetAutoFitColumns(TRUE);
  grid->Invalidate(FALSE);
  Pump();
  const int sum = grid->GetColumnWidth(0) + grid->GetColumnWidth(1) + grid->GetColumnWidth(2);
  EXPECT_LE(sum, 400 - CKivListCtrl::kScrollBarSize);
  EXPECT_GE(sum, 400 - CKivListCtrl::kScrollBarSize - 3) << "only truncation short";
  EXPECT_FALSE(grid->HorizontalBarShown());
}

// A list that fits its width gives a small overrun back out of the
// columns' padding (every text keeps its width), and scrolls as any list
// when the overrun is more than the padding.
TEST_F(ListCtrlPaintTest, AFittingListTakesASmallOverrunOutOfThePadding) {
  const std::vector<const char*> captions{"", "名称", "年收益率", "半年收益率", "季度收益率"};
  // More rows than the grid shows: the vertical bar takes its width.
  const std::vector<std::vector<KivListCell>> rows(
      30, {IntCell(1), TextCell("浦发银行"), FloatCell(46.5f), FloatCell(-3.25f), FloatCell(119.61f)});
  auto fitted = [&](int width, bool fits) {
    auto grid = Make(CRect(0, 0, width, 200));
    Columns(*grid, captions, 3);
    grid->SetFitsWidth(fits);
    grid->SetAutoFitColumns(TRUE);
    Fill(*grid, rows);
    Pump();
    std::vector<int> widths;
    for (int col = 0; col < 5; ++col) widths.push_back(grid->GetColumnWidth(col));
    const bool bar = grid->HorizontalBarShown();
    grid->DestroyWindow();
    return std::make_pair(widths, bar);
  };
  // A grid narrower than its texts keeps the widths as measured.
  const std::vector<int> measured = fitted(100, false).first;
  int total = 0;
  for (int w : measured) total += w;
  const int spare = CKivListCtrl::kFitPadding - CKivListCtrl::kFitMinPadding;
  const struct {
    int overrun;
    bool fits;
  } cases[] = {{1, true}, {spare * 5 / 2, true}, {spare * 5, true}, {spare * 5 + 1, false}, {total / 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrun);
    const int width = total - c.overrun + CKivListCtrl::kScrollBarSize;
    const auto [widths, bar] = fitted(width, true);
    if (c.fits) {
      int sum = 0;
      for (size_t col = 0; col < widths.size(); ++col) {
        sum += widths[col];
        EXPECT_GE(widths[col], measured[col] - spare) << "column " << col << " keeps its text";
      }
      EXPECT_EQ(sum, width - CKivListCtrl::kScrollBarSize);
      EXPECT_FALSE(bar);
    } else {
      EXPECT_EQ(widths, measured);
      EXPECT_TRUE(bar);
    }
  }
  // A list that does not fit its width scrolls at the smallest overrun.
  const auto [plain, plainBar] = fitted(total - 1 + CKivListCtrl::kScrollBarSize, false);
  EXPECT_TRUE(fitted(total + CKivListCtrl::kScrollBarSize, false).second == false);
  EXPECT_EQ(plain, measured);
  EXPECT_TRUE(plainBar);
}

TEST_F(ListCtrlPaintTest, AWidthSetAfterTheFillIsShownAtTheNextPaint) {
  auto grid = Rows(2);
  Pump();
  ASSERT_FALSE(grid->HorizontalBarShown());
  // Wider than the grid: the horizontal bar comes, with no fill.
  grid->SetColumnWidth(0, 600);
  grid->Invalidate(FALSE);
  Pump();
  EXPECT_TRUE(grid->HorizontalBarShown());
  // At the left end the thumb, the channel past it.
  EXPECT_EQ(Pixel(*grid, 200, 300 - CKivListCtrl::kScrollBarSize / 2), CKivListCtrl::kThumb);
  EXPECT_EQ(Pixel(*grid, 370, 300 - CKivListCtrl::kScrollBarSize / 2), CKivListCtrl::kChannel);
}

TEST_F(ListCtrlPaintTest, AutoFitMeasuresAChangedTextAgainAndKeepsTheRest) {
  // Narrower than the names, so the widths stay as measured.
  auto grid = Make(CRect(0, 0, 120, 200));
  Columns(*grid, {"", "名称"});
  Fill(*grid, {{IntCell(0), TextCell("甲")}, {IntCell(0), TextCell("中国平安保险")}});
  grid->SetAutoFitColumns(TRUE);
  auto fitted = [&] {
    grid->SetAutoFitColumns(TRUE);
    grid->Invalidate(FALSE);
    Pump();
    return grid->GetColumnWidth(1);
  };
  const int first = fitted();
  EXPECT_EQ(fitted(), first) << "kept widths measure the same";
  grid->SetCell(0, 1, TextCell("上海浦东发展银行股份"));
  const int longer = fitted();
  EXPECT_GT(longer, first);
  grid->SetCell(0, 1, TextCell("甲"));
  EXPECT_EQ(fitted(), first);
}

TEST_F(ListCtrlPaintTest, AFillThroughKivListFillIsShownAtItsEnd) {
  auto grid = Rows(1);
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kEvenRow);
  CKivRWLock lock;
  {
    KivListFill fill(grid.get(), &lock);
    fill.SetRowCount(2);
    fill.SetRow(0, std::array<KivListCell, 3>{IntCell(0), TextCell("甲"), FloatCell(1.0f)});
    fill.SetRow(1, std::array<KivListCell, 3>{IntCell(0), TextCell("乙"), FloatCell(2.0f)});
    fill.Resort();
  }
  Pump();
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kOddRow);
}

TEST_F(ListCtrlPaintTest, WhileAFillIsOpenTheLastPictureStays) {
  auto grid = Rows(1);
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kEvenRow) << "one row: the background below it";
  {
    KivListFill fill(grid.get());
    fill.SetRowCount(2);
    fill.SetRow(0, std::array<KivListCell, 3>{IntCell(0), TextCell("甲"), FloatCell(1.0f)});
    // The grid invalidated in the middle of the fill (uncovered, say), and
    // its picture asked for: the rows are half written, the picture of the
    // last whole ones stays.
    grid->Invalidate(FALSE);
    Pump();
    ASSERT_NE(grid->RebuildNow(), nullptr);
    EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kEvenRow);
    EXPECT_TRUE(grid->IsDirty()) << "the new rows are still to be drawn";
    fill.SetRow(1, std::array<KivListCell, 3>{IntCell(0), TextCell("乙"), FloatCell(2.0f)});
    fill.Resort();
  }
  Pump();
  EXPECT_EQ(Pixel(*grid, 4, RowY(*grid, 1)), CKivListCtrl::kOddRow);
  EXPECT_FALSE(grid->IsDirty());
}

// Nobody tells the grid it changed: each change made through it asks for
// the next picture, and that paint draws it.
TEST_F(ListCtrlPaintTest, EveryChangeThroughTheGridAsksForTheNextPicture) {
  const LOGFONT large = UiTheme().lfNormal;
  struct Change {
    const char* name;
    std::function<void(CKivListCtrl&)> make;
  };
  const std::vector<Change> changes = {
      {"column count", [](CKivListCtrl& g) { g.SetColumnCount(4); }},
      {"caption", [](CKivListCtrl& g) { g.SetColumn(1, Caption("简称")); }},
      {"width", [](CKivListCtrl& g) { g.SetColumnWidth(1, 90); }},
      {"frozen columns", [](CKivListCtrl& g) { g.SetFrozenColumnCount(2); }},
      {"auto-fit", [](CKivListCtrl& g) { g.SetAutoFitColumns(TRUE); }},
      {"fits the width", [](CKivListCtrl& g) { g.SetFitsWidth(true); }},
      {"font", [&large](CKivListCtrl& g) { g.SetFontIndirect(&large); }},
      {"row count", [](CKivListCtrl& g) { g.SetRowCount(5); }},
      {"cell", [](CKivListCtrl& g) { g.SetCell(0, 1, TextCell("丙")); }},
      {"rows cleared", [](CKivListCtrl& g) { g.DeleteAllRows(TRUE); }},
      {"sort", [](CKivListCtrl& g) { g.SortByColumn(2); }},
      {"resort", [](CKivListCtrl& g) { g.Resort(); }},
      {"selection stepped", [](CKivListCtrl& g) { g.SelectNextRow(); }},
      {"a fill", [](CKivListCtrl& g) { KivListFill fill(&g); }},
  };
  for (const Change& change : changes) {
    auto grid = Rows(3);
    grid->SortByColumn(2);
    grid->SetSelectedRow(0);
    grid->Invalidate(FALSE);
    Pump();
    ASSERT_FALSE(grid->IsDirty()) << change.name << ": painted";
    change.make(*grid);
    EXPECT_TRUE(grid->IsDirty()) << change.name;
    grid->Invalidate(FALSE);
    Pump();
    EXPECT_FALSE(grid->IsDirty()) << change.name << ": drawn at the next paint";
  }
}

TEST_F(ListCtrlPaintTest, TheLargeSharedFontMeasuresWiderThanTheSmall) {
  InitUiFontsForScreen(UiTheme().Fonts(), 1440, 900);
  SetListFont(nullptr, true);  // ignored
  auto grid = Make(CRect(0, 0, 150, 100));  // narrower than the name: widths as measured
  Columns(*grid, {"", "名称"});
  Fill(*grid, {{IntCell(0), TextCell("上海浦东发展银行股份有限公司")}});
  grid->SetAutoFitColumns(TRUE);
  std::vector<int> widths;
  for (bool large : {false, true}) {
    SetListFont(grid.get(), large);
    grid->SetAutoFitColumns(TRUE);  // measured again
    grid->Invalidate(FALSE);
    Pump();
    widths.push_back(grid->GetColumnWidth(1));
  }
  EXPECT_GT(widths[1], widths[0]);
  InitUiFonts(UiTheme().Fonts());
}

}  // namespace
}  // namespace kiv::test
