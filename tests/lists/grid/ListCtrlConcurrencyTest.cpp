// The grid filled from another thread (as a reply handler fills it) while
// the UI thread paints, sorts by header clicks, scrolls with the wheel and
// steps the selection: the row lock keeps the rows, the order and the sort
// key whole (ThreadSanitizer watches), and every row shown is a whole row.
#include <gtest/gtest.h>

#include <atomic>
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
      grid->SetDirty(FALSE);
      grid->DeleteAllRows(TRUE);
      grid->SetRowCount(rows);
      for (int r = 0; r < rows; ++r) {
        const StockId stock = MakeStockId(600000 + r, 1);
        grid->SetCell(r, 0, IntCell(0, stock));
        grid->SetCell(r, 1, TextCell(r % 5 == 0 ? "--" : "甲", stock));
        grid->SetCell(r, 2, r % 3 == 0 ? DashCell(stock) : FloatCell(static_cast<float>((r * 13 + f) % 17), stock));
        grid->SetCell(r, 3, IntCell((r * 31 + f) % 23, stock));
      }
      grid->Resort();
      grid->SetDirty(TRUE);
      ::InvalidateRect(grid->m_hWnd, nullptr, FALSE);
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

}  // namespace
}  // namespace kiv::test
