// The grid's picture, read back from the headless screen: the black header,
// the striped rows, the selected row, the frame, the scroll bar's channel
// and thumb; the bars only when the rows or columns overflow; auto-fit
// widening narrow columns to the width; a width set after a fill shown
// without another; a fill through KivListFill shown at its end, the last
// picture kept while it is open; every change made through the grid asking
// for the next picture itself; the shared list fonts; and a fit measuring
// only the cells that decide a column's width, to the width the whole
// column measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/grid/GridCellStore.h"
#include "net/KivRWLock.h"
#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

class ListCtrlPaintTest : public GridTest {
 protected:
  // The middle of a row's left inset (the rows start 2 pixels in, the
  // text 5 pixels further).
  int RowY(CKivListCtrl& grid, int line) {
    return grid.HeaderHeight() + line * grid.RowHeight() + grid.RowHeight() / 2;
  }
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
      30, {IntCell(1), TextCell("鹏帆银行"), FloatCell(46.5f), FloatCell(-3.25f), FloatCell(119.61f)});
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
  Fill(*grid, {{IntCell(0), TextCell("甲")}, {IntCell(0), TextCell("雁屿沛岸保险")}});
  grid->SetAutoFitColumns(TRUE);
  auto fitted = [&] {
    grid->SetAutoFitColumns(TRUE);
    grid->Invalidate(FALSE);
    Pump();
    return grid->GetColumnWidth(1);
  };
  const int first = fitted();
  EXPECT_EQ(fitted(), first) << "kept widths measure the same";
  grid->SetCell(0, 1, TextCell("澄川鹏帆发展银行股份"));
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
  SetListFont(nullptr, true);               // ignored
  auto grid = Make(CRect(0, 0, 150, 100));  // narrower than the name: widths as measured
  Columns(*grid, {"", "名称"});
  Fill(*grid, {{IntCell(0), TextCell("澄川鹏帆发展银行股份有限公司")}});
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

// A grid that measures each column's widest text both ways when it fits:
// from the cells that decide it, then every cell, as the fit did before.
class BothWaysGrid : public CKivListCtrl {
 public:
  std::vector<int> sampled, everyCell;
  std::vector<size_t> cellsMeasured;

 protected:
  void AutoFitColumns(CDC* dc) override KIV_NO_THREAD_SAFETY_ANALYSIS {
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    sampled.assign(static_cast<size_t>(columns), 0);
    everyCell.assign(static_cast<size_t>(columns), 0);
    cellsMeasured.assign(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) sampled[static_cast<size_t>(c)] = WidestText(dc, c, rows);
    // What the sample left unmeasured: the cells it did measure count as
    // measured below anyway.
    for (int c = 0; c < columns; ++c) {
      int widest = 0;
      for (int r = 0; r < rows; ++r) widest = std::max(widest, MeasuredWidth(dc, r, c));
      everyCell[static_cast<size_t>(c)] = widest;
    }
    CKivListCtrl::AutoFitColumns(dc);
  }
};

// Rows as a ranking's: number, code, name, price, change in percent,
// amount in units of 100 million and a ratio, "--" for a missing value
// now and then; the rows' values from a seeded generator.
std::vector<std::vector<KivListCell>> RankingRows(int rows, uint32_t seed) {
  static const char* const kNames[] = {"鹏帆银行", "沛岸银行", "苇坤A",   "*ST岚峰",  "N翠岭",    "桐岭酒业",
                                       "ST汀兰",   "雁屿沛岸", "TRL科技", "蔚川电器", "XD筑穗银", "栎川数据"};
  uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<std::vector<KivListCell>> out;
  for (int r = 0; r < rows; ++r) {
    char code[16];
    std::snprintf(code, sizeof code, "%06d", 600000 + r);
    const float price = static_cast<float>(next() % 200000 + 100) / 100.0f;
    const float change = static_cast<float>(static_cast<int>(next() % 2001) - 1000) / 100.0f;
    const float amount = static_cast<float>(next() % 100000) / 100.0f;
    KivListCell changeCell = FloatCell(change);
    changeCell.SetFormat("%.2f%%");
    KivListCell amountCell = FloatCell(amount);
    amountCell.SetFormat("%.02f亿");
    std::vector<KivListCell> row{IntCell(r + 1),   TextCell(code), TextCell(kNames[next() % 12]),
                                 FloatCell(price), changeCell,     amountCell};
    if (next() % 7 == 0) row[3] = DashCell();
    if (next() % 9 == 0) row[4] = DashCell();
    out.push_back(std::move(row));
  }
  return out;
}

TEST_F(ListCtrlPaintTest, AFitMeasuresFewCellsToTheWidthEveryCellWouldGive) {
  const struct {
    const char* what;
    int rows;
    // Changes to the generated rows: (row, column, cell).
    std::vector<std::pair<std::pair<int, int>, KivListCell>> changes;
  } cases[] = {
      {"a market's list", 640, {}},
      {"the whole market", 5000, {}},
      {"one very long name deep in the list", 5000, {{{4321, 2}, TextCell("澄川鹏帆发展银行股份有限公司")}}},
      {"one very high price deep in the list", 5000, {{{3999, 3}, FloatCell(123456.78f)}}},
      {"a long Latin name among Chinese ones", 3000, {{{2500, 2}, TextCell("WWWWWWW")}}},
      {"a text past the display cut", 2000, {{{1777, 1}, TextCell(std::string(80, 'M').c_str())}}},
      {"every value missing but one", 1000, {}},
      {"a single row", 1, {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::vector<std::vector<KivListCell>> rows = RankingRows(each.rows, static_cast<uint32_t>(each.rows));
    if (std::string(each.what) == "every value missing but one") {
      for (auto& row : rows) row[3] = row[4] = row[5] = DashCell();
      rows[each.rows / 2][4] = FloatCell(-9.99f);
    }
    for (const auto& [at, cell] : each.changes)
      rows[static_cast<size_t>(at.first)][static_cast<size_t>(at.second)] = cell;
    // Narrower than the texts: the widths stay as measured.
    auto grid = Make<ScopedWindow<BothWaysGrid>>(CRect(0, 0, 100, 200));
    Columns(*grid, {"", "代码", "名称", "现价", "涨幅", "总额"});
    grid->SetAutoFitColumns(TRUE);
    Fill(*grid, rows);
    Pump();
    ASSERT_EQ(grid->sampled.size(), 6u);
    EXPECT_EQ(grid->sampled, grid->everyCell);
    for (int c = 0; c < 6; ++c) {
      EXPECT_GE(grid->GetColumnWidth(c), grid->everyCell[static_cast<size_t>(c)] + CKivListCtrl::kFitPadding);
    }
    grid->DestroyWindow();
  }
}

TEST_F(ListCtrlPaintTest, AFitOfABigListMeasuresOnlyTheLongestTexts) {
  // A store of one column: 5,000 prices of four to six bytes, one of nine.
  GridCellStore store;
  store.Reset(1);
  store.Allocate(5000);
  for (int r = 0; r < 5000; ++r) store.Set(r, 0, FloatCell(static_cast<float>((r * 7919) % 90000) / 100.0f + 1.0f));
  store.Set(4321, 0, FloatCell(123456.78f));
  std::vector<int> candidates;
  EXPECT_EQ(store.WidthCandidates(0, 5000, CKivListCtrl::kFitMeasured, &candidates), GridCellStore::kUnmeasured);
  ASSERT_FALSE(candidates.empty());
  EXPECT_LE(candidates.size(), CKivListCtrl::kFitMeasured + 1);
  EXPECT_NE(std::find(candidates.begin(), candidates.end(), 4321), candidates.end()) << "the longest text";
  // Measured cells count as they are and are not measured again.
  store.Width(4321, 0) = 77;
  EXPECT_EQ(store.WidthCandidates(0, 5000, CKivListCtrl::kFitMeasured, &candidates), 77);
  EXPECT_EQ(std::find(candidates.begin(), candidates.end(), 4321), candidates.end());
  EXPECT_FALSE(candidates.empty()) << "the next longest";
  // Rows past those asked for are not looked at.
  EXPECT_EQ(store.WidthCandidates(0, 0, CKivListCtrl::kFitMeasured, &candidates), GridCellStore::kUnmeasured);
  EXPECT_TRUE(candidates.empty());
}

}  // namespace
}  // namespace kiv::test
