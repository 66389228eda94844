// The grid filled from another thread (as a reply handler fills it) while
// the UI thread paints, sorts by header clicks, scrolls with the wheel and
// steps the selection: the row lock keeps the rows, the order and the sort
// key whole (ThreadSanitizer watches), and every row shown is a whole row.
// Two fillers without a lock of their own: the grid's fills take turns, so
// the rows are always one fill's.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

class ListCtrlConcurrencyTest : public GridTest {};

TEST_F(ListCtrlConcurrencyTest, FillsOnAnotherThreadAgainstPaintClicksWheelAndStepping) {
  auto grid = Make(CRect(0, 0, 400, 200));
  Columns(*grid, {"", "名称", "涨幅", "量"});
  Pump();
  // Sorted from the start: on a busy machine the filler may be done before
  // the loop below clicks any header, and an unsorted grid numbers nothing.
  const int firstHeader = grid->HeaderHeight() > 0 ? grid->HeaderHeight() / 2 : 5;
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 * 60 + 30, firstHeader));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2 * 60 + 30, firstHeader));
  ASSERT_EQ(grid->GetSortKey(), 3);  // column 2, greatest on top
  constexpr int kFills = 150;
  std::atomic<bool> done{false};
  std::thread filler([&] {
    for (int f = 0; f < kFills; ++f) {
      const int rows = 20 + (f * 7) % 40;
      KivListFill fill(grid.get());
      fill.SetRowCount(rows);
      for (int r = 0; r < rows; ++r) {
        const StockId stock = MakeStockId(600000 + r, 1);
        fill.SetRow(r, std::array<KivListCell, 4>{
                           IntCell(0, stock), TextCell(r % 5 == 0 ? "--" : "甲", stock),
                           r % 3 == 0 ? DashCell(stock) : FloatCell(static_cast<float>((r * 13 + f) % 17), stock),
                           IntCell((r * 31 + f) % 23, stock)});
      }
      fill.Resort();
    }
    done = true;
  });

  int rounds = 0;
  while (!done.load()) {
    ++rounds;
    const int h = grid->HeaderHeight() > 0 ? grid->HeaderHeight() : 10;
    const int column = 1 + rounds % 3;
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(column * 60 + 30, h / 2));
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(column * 60 + 30, h / 2));
    const CPoint s = ToScreen(*grid, CPoint(100, 150));
    grid->SendMessage(WM_VSCROLL, MAKEWPARAM(rounds % 2 ? 2 : 3, 120), MAKELPARAM(s.x, s.y));
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, h + 3));
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, h + 3));
    const int position = grid->SelectNextRow();
    grid->StockAtPosition(position);
    grid->SelectPrevRow();
    Pump();
  }
  filler.join();
  Pump();

  // The last fill, sorted and numbered whole.
  const int rows = grid->GetRowCount();
  EXPECT_EQ(rows, 20 + ((kFills - 1) * 7) % 40);
  std::vector<std::string> numbers = Shown(*grid, 0);
  ASSERT_EQ(static_cast<int>(numbers.size()), rows);
  for (int i = 0; i < rows; ++i) EXPECT_EQ(numbers[static_cast<size_t>(i)], std::to_string(i + 1));
}

TEST_F(ListCtrlConcurrencyTest, TwoFillersWithoutALockTakeTurns) {
  auto grid = Make(CRect(0, 0, 400, 200));
  Columns(*grid, {"", "名称", "量"});
  Pump();
  constexpr int kFills = 100;
  // Filler k writes its own name in every row; a fill of f's rows.
  const char* const names[2] = {"甲", "乙"};
  auto rowsOf = [](int k, int f) { return 10 + (f * 7 + k * 13) % 30; };
  std::atomic<int> running{2};
  std::atomic<int> torn{0};
  auto filler = [&](int k) {
    for (int f = 0; f < kFills; ++f) {
      const int rows = rowsOf(k, f);
      KivListFill fill(grid.get());
      fill.SetRowCount(rows);
      for (int r = 0; r < rows; ++r) {
        fill.SetRow(r, std::array<KivListCell, 3>{IntCell(0), TextCell(names[k]), IntCell(rows)});
      }
      // Inside its turn the fill sees only its own rows.
      if (grid->GetRowCount() != rows) ++torn;
      fill.Resort();
    }
    --running;
  };
  std::thread a(filler, 0);
  std::thread b(filler, 1);
  while (running.load() > 0) {
    grid->RebuildNow();
    Pump();
  }
  a.join();
  b.join();
  Pump();

  EXPECT_EQ(torn.load(), 0);
  // The last fill is whole: one filler's name and its count on every row.
  const std::vector<std::string> shownNames = Shown(*grid, 1);
  const std::vector<std::string> counts = Shown(*grid, 2);
  ASSERT_FALSE(shownNames.empty());
  ASSERT_EQ(static_cast<int>(counts.size()), grid->GetRowCount());
  for (size_t i = 0; i < shownNames.size(); ++i) {
    EXPECT_EQ(shownNames[i], shownNames[0]);
    EXPECT_EQ(counts[i], std::to_string(grid->GetRowCount()));
  }
  const int last = shownNames[0] == names[0] ? rowsOf(0, kFills - 1) : rowsOf(1, kFills - 1);
  EXPECT_EQ(grid->GetRowCount(), last);
}

}  // namespace
}  // namespace kiv::test
