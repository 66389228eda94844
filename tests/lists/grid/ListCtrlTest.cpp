// The grid's data: the sort (direction, "--" cells, ties, numbering,
// Resort), the row and cell operations' edge cases, the selection and the
// stepping the main dialog does from a list, and the compact cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lists/grid/GridCellStore.h"
#include "net/KivRWLock.h"
#include "platform/sys/GbkText.h"
#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

using Strings = std::vector<std::string>;

class ListCtrlTest : public GridTest {
 protected:
  // Columns "", "名称", "涨幅": names in column 1, a float in column 2.
  std::unique_ptr<Grid> Rise(const std::vector<std::pair<const char*, KivListCell>>& rows) {
    auto grid = Make();
    Columns(*grid, {"", "名称", "涨幅"});
    std::vector<std::vector<KivListCell>> cells;
    // Each row gets the stock 600000 + its fill index on every cell, so a cell's stock code minus
    // 600000 recovers the row it was filled into, however a sort has since moved it; the stepping
    // tests depend on this.
    int code = 600000;
    for (const auto& [name, change] : rows) {
      // Column 0 starts at 0 in every row; a sort overwrites it with 1, 2, 3… from the top, and
      // without a sort it stays 0.
      KivListCell number = IntCell(0, MakeStockId(code, 1));
      // The caller's cell is copied so that its stock can be set without touching the argument;
      // its value, kind and format stay as given.
      KivListCell changeCell = change;
      changeCell.stock = MakeStockId(code, 1);
      cells.push_back({number, TextCell(name, MakeStockId(code, 1)), changeCell});
      ++code;
    }
    Fill(*grid, cells);
    return grid;
  }
};

// --- The sort ---------------------------------------------------------------------

struct SortCase {
  std::string name;
  std::vector<std::pair<const char*, KivListCell>> rows;
  int clicks;          // SortByColumn(2) this many times
  Strings shownNames;  // column 1 from the top down
};

// Runs the shared body once for each SortCase below, named by the case's name.
class ListCtrlSort : public ListCtrlTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ListCtrlSort, ShowsTheRowsInTheKeysOrderNumberedFromOneAtTheTop) {
  const SortCase& c = GetParam();
  auto grid = Rise(c.rows);
  for (int i = 0; i < c.clicks; ++i) grid->SortByColumn(2);
  EXPECT_EQ(Shown(*grid, 1), c.shownNames);
  Strings numbers;
  // Column 0 must read 1 to n from the top in both directions, so the numbers follow display
  // position, not value.
  for (size_t i = 1; i <= c.rows.size(); ++i) numbers.push_back(std::to_string(i));
  EXPECT_EQ(Shown(*grid, 0), numbers) << "the top row is number 1 either way";
  // The sort key is the column index plus one, signed by direction. Column 2 gives 3 after an odd
  // number of clicks (greatest on top) and -3 after an even number, since each click on the same
  // column flips the direction.
  EXPECT_EQ(grid->GetSortKey(), c.clicks % 2 == 1 ? 3 : -3);
}

// Every ascending expectation is exactly the reverse of its descending one: 乙,甲,丙 becomes 丙,甲,乙.
// So "--" cells sink to the bottom when descending and rise to the top when ascending. Rows with
// equal keys appear in reverse fill order when descending (丙,乙,甲 for three 1.0s) and in fill order
// when ascending.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListCtrlSort,
    ::testing::Values(
        SortCase{"FirstClickPutsTheGreatestOnTop",
                 {{"甲", FloatCell(1.5f)}, {"乙", FloatCell(3.0f)}, {"丙", FloatCell(-2.0f)}},
                 1,
                 {"乙", "甲", "丙"}},
        SortCase{"SecondClickPutsTheSmallestOnTop",
                 {{"甲", FloatCell(1.5f)}, {"乙", FloatCell(3.0f)}, {"丙", FloatCell(-2.0f)}},
                 2,
                 {"丙", "甲", "乙"}},
        SortCase{"MissingValuesGoLastWhenDescending",
                 {{"甲", DashCell()}, {"乙", FloatCell(3.0f)}, {"丙", FloatCell(-2.0f)}, {"丁", DashCell()}},
                 1,
                 {"乙", "丙", "丁", "甲"}},
        SortCase{"MissingValuesComeFirstWhenAscending",
                 {{"甲", DashCell()}, {"乙", FloatCell(3.0f)}, {"丙", FloatCell(-2.0f)}, {"丁", DashCell()}},
                 2,
                 {"甲", "丁", "丙", "乙"}},
        SortCase{"NotANumberGoesBelowEveryNumberAboveMissingWhenDescending",
                 {{"甲", FloatCell(std::nanf(""))},
                  {"乙", FloatCell(3.0f)},
                  {"丙", DashCell()},
                  {"丁", FloatCell(-2.0f)},
                  {"戊", FloatCell(-std::numeric_limits<float>::infinity())}},
                 1,
                 {"乙", "丁", "戊", "甲", "丙"}},
        SortCase{"NotANumberComesBeforeEveryNumberWhenAscending",
                 {{"甲", FloatCell(3.0f)}, {"乙", FloatCell(std::nanf(""))}, {"丙", FloatCell(-2.0f)}},
                 2,
                 {"乙", "丙", "甲"}},
        SortCase{"EqualKeysTakeTheRightRunFirst",
                 {{"甲", FloatCell(1.0f)}, {"乙", FloatCell(1.0f)}, {"丙", FloatCell(1.0f)}, {"丁", FloatCell(2.0f)}},
                 1,
                 {"丁", "丙", "乙", "甲"}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

// Greater must be a strict weak ordering over every float key, or the
// merge leaves rows wherever they fell: never a > a, never both a > b and
// b > a, and "neither greater" is transitive (NaN ties only with NaN).
TEST(GridCellStoreGreater, IsAStrictWeakOrderingOverFloatKeys) {
  // Indices are fixed by this list: 0 NaN, 1 negative NaN, 2 minus infinity, 3 -2, 4 -0, 5 +0, 6
  // 1.5, 7 infinity. The "--" key becomes index 8, so the final checks can name keys by position.
  std::vector<GridCellStore::SortKey> keys;
  for (float f : {std::nanf(""), -std::nanf(""), -std::numeric_limits<float>::infinity(), -2.0f, -0.0f, 0.0f, 1.5f,
                  std::numeric_limits<float>::infinity()}) {
    GridCellStore::SortKey key;
    key.kind = KivListCell::kFloat;
    // A float key carries the float's raw bit pattern in number; memcpy copies the bits without
    // conversion or an aliasing cast.
    std::memcpy(&key.number, &f, sizeof f);
    keys.push_back(key);
  }
  GridCellStore::SortKey dash;
  // A "--" key is a text key with dash set; Greater must place it below every float key, NaN
  // included.
  dash.kind = KivListCell::kText;
  dash.text = "--";
  dash.dash = true;
  keys.push_back(dash);
  const auto greater = [](const GridCellStore::SortKey& a, const GridCellStore::SortKey& b) {
    return GridCellStore::Greater(a, b);
  };
  // Two keys tie when neither is greater, and that relation is what a strict weak ordering has to
  // keep transitive.
  const auto tied = [&](size_t a, size_t b) { return !greater(keys[a], keys[b]) && !greater(keys[b], keys[a]); };
  // Checks every pair and every triple of the nine keys, 729 triples in all, for irreflexivity,
  // asymmetry, transitivity of greater and transitivity of ties.
  for (size_t a = 0; a < keys.size(); ++a) {
    EXPECT_FALSE(greater(keys[a], keys[a])) << a;
    for (size_t b = 0; b < keys.size(); ++b) {
      EXPECT_FALSE(greater(keys[a], keys[b]) && greater(keys[b], keys[a])) << a << " " << b;
      for (size_t c = 0; c < keys.size(); ++c) {
        if (greater(keys[a], keys[b]) && greater(keys[b], keys[c])) {
          EXPECT_TRUE(greater(keys[a], keys[c])) << a << " " << b << " " << c;
        }
        // Were NaN tied with every number, -2 ~ NaN ~ 1.5 would demand -2 ~ 1.5 and fail here.
        if (tied(a, b) && tied(b, c)) {
          EXPECT_TRUE(tied(a, c)) << a << " " << b << " " << c;
        }
      }
    }
  }
  // Every number is above NaN, and NaN above "--".
  for (size_t n = 2; n < 8; ++n) EXPECT_TRUE(greater(keys[n], keys[0])) << n;
  EXPECT_TRUE(greater(keys[0], dash));
  // Different sign bits still tie, so the order does not depend on which NaN bit pattern a cell
  // holds.
  EXPECT_TRUE(tied(0, 1)) << "NaN of either sign ties";
}

// Text is compared byte by byte and integers as signed values. Descending gives 600519, 300750,
// 000001, and 70, 3, -5; read as unsigned 32-bit, -5 would be the largest and sort to the top.
TEST_F(ListCtrlTest, TextAndIntegerColumnsSortBytewiseAndSigned) {
  auto grid = Make();
  Columns(*grid, {"", "代码", "量"});
  Fill(*grid, {{IntCell(0), TextCell("600519"), IntCell(-5)},
               {IntCell(0), TextCell("000001"), IntCell(70)},
               {IntCell(0), TextCell("300750"), IntCell(3)}});
  // A first click on a column sorts it descending.
  grid->SortByColumn(1);
  EXPECT_EQ(Shown(*grid, 1), (Strings{"600519", "300750", "000001"}));
  grid->SortByColumn(2);
  EXPECT_EQ(Shown(*grid, 2), (Strings{"70", "3", "-5"}));
}

TEST_F(ListCtrlTest, ResortKeepsTheDirectionAndRenumbers) {
  auto grid = Rise({{"甲", FloatCell(1.0f)}, {"乙", FloatCell(2.0f)}, {"丙", FloatCell(3.0f)}});
  grid->SortByColumn(2);
  grid->SortByColumn(2);  // smallest on top
  // Raises 甲 from 1.0 to 9.0 under its own stock, so the ascending order after Resort puts it
  // last: 乙 2, 丙 3, 甲 9.
  grid->SetCell(0, 2, FloatCell(9.0f, MakeStockId(600000, 1)));
  grid->Resort();
  // Resort reuses the current key, -3, rather than flipping it as another click on the column
  // would.
  EXPECT_EQ(grid->GetSortKey(), -3);
  EXPECT_EQ(Shown(*grid, 1), (Strings{"乙", "丙", "甲"}));
  // Column 0 is rewritten for the new order.
  EXPECT_EQ(Shown(*grid, 0), (Strings{"1", "2", "3"}));
}

TEST_F(ListCtrlTest, WithoutASortColumnTheRowsStayAsStoredAndUnnumbered) {
  auto grid = Rise({{"甲", FloatCell(1.0f)}, {"乙", FloatCell(2.0f)}});
  // With three columns, 4 is one past the last column's key of 3 and means no sort column. Resort
  // then leaves the fill order and the zeros in column 0.
  EXPECT_EQ(grid->GetSortKey(), 4) << "columns + 1: no sort column";
  grid->Resort();
  EXPECT_EQ(Shown(*grid, 1), (Strings{"甲", "乙"}));
  EXPECT_EQ(Shown(*grid, 0), (Strings{"0", "0"}));
  // A column index beyond the three columns is ignored and starts no sort.
  grid->SortByColumn(7);  // no such column
  EXPECT_EQ(Shown(*grid, 1), (Strings{"甲", "乙"}));
}

// --- Rows and cells ------------------------------------------------------------

TEST_F(ListCtrlTest, RowAndCellOperationsIgnoreWhatIsOutOfRange) {
  // Two rows and three columns, so the valid rows are 0 and 1 and the valid columns 0 to 2.
  auto grid = Rise({{"甲", FloatCell(1.0f)}, {"乙", FloatCell(2.0f)}});
  // The same count keeps every cell; a count below 1 changes nothing.
  grid->SetRowCount(2);
  grid->SetRowCount(0);
  EXPECT_EQ(Shown(*grid, 1), (Strings{"甲", "乙"}));
  // Out-of-range cells are ignored, and so is a column count below 1.
  grid->SetCell(2, 1, TextCell("丙"));
  grid->SetCell(0, 3, TextCell("丙"));
  grid->SetCell(-1, 1, TextCell("丙"));
  grid->SetColumnCount(0);
  // SetColumnCount(0) was ignored, so the three columns remain.
  EXPECT_EQ(grid->GetColumnCount(), 3);
  EXPECT_EQ(Shown(*grid, 1), (Strings{"甲", "乙"}));
  KivListCell cell;
  // GetCellAt reports an out-of-range cell by returning false.
  EXPECT_FALSE(grid->GetCellAt(2, 0, &cell));
  EXPECT_FALSE(grid->GetCellAt(0, 3, &cell));
  EXPECT_FALSE(grid->GetCellAt(-1, 0, &cell));
}

TEST_F(ListCtrlTest, ACellIsCopiedOnlyWhenItDiffers) {
  auto grid = Rise({{"甲", FloatCell(1.0f)}});
  // 1.00005 differs from the stored 1.0 by 5e-5, under the 1e-4 tolerance, so this Set copies
  // nothing and the stored float stays 1.0.
  KivListCell close = FloatCell(1.00005f, MakeStockId(600000, 1));
  grid->SetCell(0, 2, close);
  KivListCell got;
  ASSERT_TRUE(grid->GetCellAt(0, 2, &got));
  EXPECT_EQ(got.Float(), 1.0f) << "within 1e-4 is the same value";
  close.colour = 0x0000E2;  // the colour alone differs
  grid->SetCell(0, 2, close);
  ASSERT_TRUE(grid->GetCellAt(0, 2, &got));
  // Once the colour differs the whole cell is copied, so the float 1.00005 comes along, even
  // though on its own it counted as equal.
  EXPECT_EQ(got.colour, 0x0000E2u);
  EXPECT_EQ(got.Float(), 1.00005f);
  // The format arrives with the copied cell as well.
  EXPECT_STREQ(got.format, "%.2f");
}

// With eleven columns, requests are clamped to 0 through 11: -3 gives 0 and 99 gives 11, while 0,
// 4 and 11 are kept.
TEST_F(ListCtrlTest, FrozenColumnsStayWithinTheColumns) {
  auto grid = Make();
  Columns(*grid, std::vector<const char*>(11, "列"));
  struct {
    int asked, got;
  } cases[] = {{-3, 0}, {0, 0}, {4, 4}, {11, 11}, {99, 11}};
  for (const auto& c : cases) {
    grid->SetFrozenColumnCount(c.asked);
    EXPECT_EQ(grid->GetFrozenColumnCount(), c.got) << c.asked;
  }
}

// --- Selection and stepping ------------------------------------------------------

TEST_F(ListCtrlTest, SelectionOutsideTheRowsIsIgnoredAndFewerRowsClearIt) {
  // With three rows, 2 is the last valid selection, and the requests for 3 and -2 are then ignored
  // and leave it at 2.
  auto grid = Rise({{"甲", FloatCell(1.0f)}, {"乙", FloatCell(2.0f)}, {"丙", FloatCell(3.0f)}});
  grid->SetSelectedRow(2);
  grid->SetSelectedRow(3);
  grid->SetSelectedRow(-2);
  EXPECT_EQ(grid->GetSelectedRow(), 2);
  grid->SetRowCount(5);  // still a row
  EXPECT_EQ(grid->GetSelectedRow(), 2);
  // Shrinking to two rows removes row 2, so the selection falls back to -1, meaning none.
  grid->SetRowCount(2);
  EXPECT_EQ(grid->GetSelectedRow(), -1);
  // Setting -1 while nothing is selected leaves it at -1.
  grid->SetSelectedRow(-1);
  EXPECT_EQ(grid->GetSelectedRow(), -1);
}

// Positions count from the top of the display after the clicks have sorted column 2.
struct StepCase {
  std::string name;
  int clicks;      // SortByColumn(2) this many times (0: as stored)
  int startTop;    // select the row shown this many rows from the top
  bool next;       // SelectNextRow, else SelectPrevRow
  int shownAfter;  // the row shown this many rows from the top is selected
};

class ListCtrlStep : public ListCtrlTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ListCtrlStep, MovesOneRowOnTheScreenWrappingAtTheEnds) {
  const StepCase& c = GetParam();
  auto grid =
      Rise({{"甲", FloatCell(1.0f)}, {"乙", FloatCell(4.0f)}, {"丙", FloatCell(2.0f)}, {"丁", FloatCell(3.0f)}});
  for (int i = 0; i < c.clicks; ++i) grid->SortByColumn(2);
  // shown[i] is the position value, as GetCellAt and the Select calls take it, of the row shown i
  // rows from the top.
  const std::vector<int> shown = DisplayPositions(*grid);
  KivListCell cell;
  // Reads column 1 of the starting row to learn its stock.
  ASSERT_TRUE(grid->GetCellAt(shown[static_cast<size_t>(c.startTop)], 1, &cell));
  // The storage row of that position: its stock is 600000 + row.
  grid->SetSelectedRow(static_cast<int>(StockCode(cell.stock)) - 600000);
  // Each call returns the new position and, as checked below, moves the selection there.
  const int position = c.next ? grid->SelectNextRow() : grid->SelectPrevRow();
  EXPECT_EQ(position, shown[static_cast<size_t>(c.shownAfter)]);
  ASSERT_TRUE(grid->GetCellAt(position, 1, &cell));
  EXPECT_EQ(grid->StockAtPosition(position), cell.stock) << "the stock the main dialog opens next";
  // GetSelectedRow answers in fill rows, as SetSelectedRow was given them, so the new selection is
  // again that cell's stock code minus 600000.
  EXPECT_EQ(grid->GetSelectedRow(), static_cast<int>(StockCode(cell.stock)) - 600000);
}

// Values 甲1, 乙4, 丙2, 丁3 sit in fill rows 0 to 3. Descending shows 乙,丁,丙,甲, so DescendingDown steps
// from 乙 to 丁 and DescendingLastWrapsToFirst from 甲 to 乙. Ascending shows 甲,丙,丁,乙, so stepping up
// from 甲 wraps to 乙.
INSTANTIATE_TEST_SUITE_P(Cases, ListCtrlStep,
                         ::testing::Values(StepCase{"AsStoredDown", 0, 1, true, 2},
                                           StepCase{"DescendingDown", 1, 0, true, 1},
                                           StepCase{"DescendingLastWrapsToFirst", 1, 3, true, 0},
                                           StepCase{"AscendingDown", 2, 1, true, 2},
                                           StepCase{"AscendingLastWrapsToFirst", 2, 3, true, 0},
                                           StepCase{"AscendingFirstUpWrapsToLast", 2, 0, false, 3}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(ListCtrlTest, SteppingWithoutASelectedRowGoesNowhere) {
  auto grid = Rise({{"甲", FloatCell(1.0f)}, {"乙", FloatCell(2.0f)}});
  // With no row selected neither direction has a starting point, so both return -1.
  EXPECT_EQ(grid->SelectNextRow(), -1);
  EXPECT_EQ(grid->SelectPrevRow(), -1);
  // StockAtPosition answers 0 for positions outside the two rows, -1 and 2 alike.
  EXPECT_EQ(grid->StockAtPosition(-1), 0u);
  EXPECT_EQ(grid->StockAtPosition(2), 0u);
}

TEST_F(ListCtrlTest, AGradeListStandsForColumnOnesStock) {
  auto list = Make<GradeList>();
  Columns(*list, {"", "名称"});
  Fill(*list, {{IntCell(0, MakeStockId(1, 1)), TextCell("甲", MakeStockId(600000, 1))},
               {IntCell(0, MakeStockId(2, 1)), TextCell("乙", MakeStockId(2594, 0))}});
  // A GradeList takes a row's stock from column 1, here MakeStockId(2594, 0), not from column 0's
  // MakeStockId(2, 1).
  EXPECT_EQ(list->StockAtPosition(1), MakeStockId(2594, 0));
}

TEST_F(ListCtrlTest, TheStockViewFillsAGradeListThroughItsIndustryListFace) {
  // As the view holds it: the industry-list face only, filled through
  // KivListFill under the view's own lock.
  std::unique_ptr<StockViewIndustryList> face = std::make_unique<GradeList>();
  // Created as a child of the fixture's parent with control ID 586, which the window reports back.
  ASSERT_TRUE(face->CreateList("KIV_LIST_Idus", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), parent_, 586));
  EXPECT_EQ(face->Window().GetDlgCtrlID(), 586);
  face->SetFontIndirect(&UiTheme().lfNormal);
  face->SetColumnCount(2);
  const KivListCell caption = Caption("名称");
  face->SetColumn(1, &caption);
  face->SetAutoFitColumns(TRUE);
  face->SetFrozenColumnCount(1);
  CKivRWLock lock;
  {
    // All rows go in through the fill object bound to the face and the lock. It lives only in this
    // block, so it is gone before messages are pumped and the grid is read.
    KivListFill fill(face.get(), &lock);
    fill.SetRowCount(2);
    fill.SetRow(0, std::array<KivListCell, 2>{IntCell(1, MakeStockId(1, 0)), TextCell("甲", MakeStockId(1, 0))});
    fill.SetRow(1, std::array<KivListCell, 2>{IntCell(2, MakeStockId(2, 0)), TextCell("乙", MakeStockId(2, 0))});
    fill.Resort();
  }
  Pump();
  // The window behind the face is both a CKivListCtrl and a NavigationList; each dynamic_cast
  // checks one of those bases on the same object.
  auto* grid = dynamic_cast<CKivListCtrl*>(&face->Window());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Shown(*grid, 1), (Strings{"甲", "乙"}));
  auto* navigation = dynamic_cast<NavigationList*>(&face->Window());
  ASSERT_NE(navigation, nullptr) << "the main dialog steps it from the open-stock origin";
  EXPECT_EQ(navigation->GetRowCount(), 2);
  // Row 1's stock comes from column 1, as for any GradeList.
  EXPECT_EQ(navigation->StockAtPosition(1), MakeStockId(2, 0));
  // The window is destroyed explicitly before the unique_ptr frees the GradeList at the end of the
  // scope.
  face->Window().DestroyWindow();
}

// --- Display texts ----------------------------------------------------------------

struct DisplayCase {
  std::string name;
  const char* format;
  // As the cases use it: 0 is text, 1 integer, 2 float. number holds the integer or, for a float,
  // its bit pattern.
  uint32_t kind;
  std::string text;
  int32_t number;
  std::string shown;
};

class GridDisplayText : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(GridDisplayText, FormatsByKindAndCutsOnCharacterBoundaries) {
  const DisplayCase& c = GetParam();
  // FormatValue is called on the class, so no store or grid is needed.
  EXPECT_EQ(GridCellStore::FormatValue(c.format, c.kind, c.text, c.number), c.shown);
}

// Produces the float's bit pattern for DisplayCase::number, the form in which FormatValue reads a
// float.
int32_t FloatBits(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridDisplayText,
    ::testing::Values(
        DisplayCase{"TextThroughItsFormat", "[%s]", 0, "沛岸", 0, "[沛岸]"},
        DisplayCase{"TextWithoutFormatShowsNothing", "", 0, "沛岸", 0, ""},
        DisplayCase{"IntegerAlwaysDecimal", "%.2f", 1, "", -42, "-42"},
        DisplayCase{"FloatThroughItsFormat", "%.2f%%", 2, "", FloatBits(3.14159f), "3.14%"},
        DisplayCase{"SmallFallRoundedToZeroIsUnsigned", "%.2f%%", 2, "", FloatBits(-0.004f), "0.00%"},
        DisplayCase{"NegativeZeroIsUnsigned", "%.2f%%", 2, "", FloatBits(-0.0f), "0.00%"},
        DisplayCase{"NegativeZeroWithoutUsableFormat", "%d", 2, "", FloatBits(-0.0f), "0"},
        DisplayCase{"SmallFallInTextAroundTheNumber", "↓ %.1f", 2, "", FloatBits(-0.04f), "↓ 0.0"},
        DisplayCase{"SmallFallThatShowsKeepsItsSign", "%.2f%%", 2, "", FloatBits(-0.006f), "-0.01%"},
        DisplayCase{"ForcedSignOfAZero", "%+.2f", 2, "", FloatBits(-0.001f), "+0.00"},
        DisplayCase{"FormatWithTwoConversionsShowsTheText", "%s%s", 0, "沛岸", 0, "沛岸"},
        DisplayCase{"PaddedFormat", "%6s|", 0, "ab", 0, "    ab|"},
        DisplayCase{"HugePaddingShowsTheText", "%99999s", 0, "ab", 0, "ab"},
        DisplayCase{"FiftyOneAsciiBytesAreCut", "%s", 0, std::string(51, 'a'), 0, std::string(50, 'a') + "..."},
        DisplayCase{"FiftyBytesStayWhole", "%s", 0, Repeat("股", 25), 0, Repeat("股", 25)},
        DisplayCase{"ACutKeepsWholeCharacters", "%s", 0, "a" + Repeat("股", 25), 0, "a" + Repeat("股", 24) + "..."}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// "a股b" has character boundaries at 0, 1, 3 and 4, so each max maps down to the nearest one: 2
// gives 1, and 5 gives the whole 4.
TEST(GbkPrefixLength, NeverEndsInsideADoubleByteCharacter) {
  const std::string text = "a股b";  // 1 + 2 + 1 bytes
  const size_t expected[] = {0, 1, 1, 3, 4, 4};
  for (size_t max = 0; max < 6; ++max) EXPECT_EQ(GbkPrefixLength(text, max), expected[max]) << max;
  // A lead byte at the very end (a torn text) counts as one.
  EXPECT_EQ(GbkPrefixLength(std::string("ab\xB9"), 2), 2u);
}

// The length a cell keeps (what picks the cells a fit measures) is its
// display text's, counted without printing for the plain formats.
TEST(GridCellStore, ACellKeepsItsDisplayTextsLength) {
  // Fourteen formats are tried against 21 floats, 6 texts and 8 integers. These cover rounding
  // borders such as 9.995 and -0.005, zero of both signs, 3.4e38, infinity, NaN, texts past the
  // 50-byte cut and the 32-bit integer extremes.
  const char* const formats[] = {"%s",    "%.2f", "%.2f%%", "%.02f亿", "%.0f", "%f",     "%.3f元",
                                 "%5.2f", "%g",   "",       "%%%s",    "价%s", "%.2f%s", "%.25f"};
  const float floats[] = {0.0f,
                          -0.0f,
                          0.004f,
                          -0.004f,
                          -0.005f,
                          1.0f,
                          9.99f,
                          9.995f,
                          -9.996f,
                          99.999f,
                          123456.78f,
                          -1234.5f,
                          1e10f,
                          3.4e38f,
                          -3.4e38f,
                          1e-7f,
                          0.5f,
                          1.5f,
                          2.5f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  const char* const texts[] = {
      "", "--", "600000", "鹏帆银行", "*ST岚峰", "澄川鹏帆发展银行股份有限公司澄川鹏帆发展银行股份有限公司澄川鹏帆"};
  const int32_t integers[] = {0, 7, -7, 10, 99999, -100000, INT32_MAX, INT32_MIN};
  // A one-row, one-column store; Reset and then Allocate come before any Set.
  GridCellStore store;
  store.Reset(1);
  store.Allocate(1);
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    const auto check = [&](KivListCell cell) {
      cell.SetFormat(format);
      store.Set(0, 0, cell);
      // shown, the length kept when the cell is stored, must equal the size of the text
      // DisplayText builds, for each format with each value.
      EXPECT_EQ(store.At(0, 0).shown, store.DisplayText(0, 0).size()) << store.DisplayText(0, 0);
    };
    for (float value : floats) check(FloatCell(value));
    for (const char* text : texts) check(TextCell(text));
    for (int32_t value : integers) check(IntCell(value));
  }
  // A float under a format without a conversion shows the format's text:
  // no conversion reads a value that was never passed.
  for (const char* literal : {"", "--", "价格", "100%%"}) {
    SCOPED_TRACE(literal);
    KivListCell cell = FloatCell(3.4e38f);
    cell.SetFormat(literal);
    store.Set(0, 0, cell);
    // "100%%" prints as "100%"; the other literals print as written.
    EXPECT_EQ(store.DisplayText(0, 0), std::string(literal) == "100%%" ? "100%" : literal);
  }
  // The row numbers a sort writes.
  store.Set(0, 0, IntCell(5));
  store.SetNumber(0, 0, 12345);
  // SetNumber updates the kept length too: "12345" is 5 bytes, while the cell set before it
  // displayed a single digit.
  EXPECT_EQ(store.At(0, 0).shown, 5u);
}

TEST(GridCellStore, ACellIsAFractionOfAListCell) {
  // The cells of a 5,000-row, 21-column list: a text of up to 15 bytes, a
  // number, a stock and a style index each, in no more than an eighth of a
  // KivListCell's two 260-byte arrays.
  EXPECT_LE(sizeof(GridCellStore::Cell), 64u);
}

}  // namespace
}  // namespace kiv::test
