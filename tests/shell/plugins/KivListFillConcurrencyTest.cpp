// The list fill, run on a thread of its own as a reply handler runs on the
// network I/O thread (and once on the grid's own thread, as a window fills
// the rows a worker posted): the order of its calls on the grid, inside the
// grid's fill and under the list window's lock, and on every way out (early
// returns included) the grid told the fill ended, the grid invalidated and
// the lock free.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/plugins/KivListFill.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/shell/plugins/ListGridTestSupport.h"

namespace kiv::test {
namespace {

std::array<KivListCell, RecordingGrid::kColumns> RowOf(int code) {
  std::array<KivListCell, RecordingGrid::kColumns> cells;
  for (int c = 0; c < RecordingGrid::kColumns; ++c) cells[static_cast<size_t>(c)].SetInteger(code * 10 + c);
  return cells;
}

// How far a fill of `rows` rows gets before it returns.
enum class Stop { kAtOnce, kAfterRowCount, kAfterFirstRow, kNever };

struct FillCase {
  const char* name;
  int rows;
  Stop stop;
  std::vector<std::string> calls;
  bool onGridThread = false;  // filled by the grid's own (UI) thread instead
};

void Fill(KivListGrid* grid, CKivRWLock* lock, const FillCase& c) {
  KivListFill fill(grid, lock);
  if (c.stop == Stop::kAtOnce) return;  // a late reply
  fill.SetRowCount(c.rows);
  if (c.stop == Stop::kAfterRowCount) return;
  for (int r = 0; r < c.rows; ++r) {
    fill.SetRow(r, RowOf(r + 1));
    if (c.stop == Stop::kAfterFirstRow) return;
  }
  fill.Resort();
}

bool IsFree(CKivRWLock& lock) {
  if (!lock.Lock(CKivRWLock::kWrite, 0)) return false;
  lock.Unlock();
  return true;
}

const std::vector<std::string> kTwoRows = {"clear",    "rows 2",   "cell 0 0", "cell 0 1", "cell 0 2", "cell 0 3",
                                           "cell 1 0", "cell 1 1", "cell 1 2", "cell 1 3", "resort"};

class KivListFillTest : public WindowTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(KivListFillTest, EndsTheGridsFillAndTheGridIsInvalidatedOnEveryPath) {
  const FillCase& c = GetParam();
  RecordingGrid grid;
  ASSERT_TRUE(grid.Open());
  Pump();
  const int paintsBefore = grid.Paints();
  CKivRWLock lock;
  grid.WatchLock(&lock);

  if (c.onGridThread) {
    Fill(&grid, &lock, c);
  } else {
    std::thread([&] { Fill(&grid, &lock, c); }).join();
  }

  // The fill's beginning first and its end last, whatever the way out.
  std::vector<std::string> framed = {"begin"};
  framed.insert(framed.end(), c.calls.begin(), c.calls.end());
  framed.push_back("end");
  EXPECT_EQ(grid.CallNames(), framed);
  const std::vector<RecordingGrid::Call> calls = grid.Calls();
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_TRUE(calls[i].inFill) << calls[i].what << ": the grid's rows change only inside its fill";
  }
  for (const RecordingGrid::Call& call : calls) {
    EXPECT_TRUE(call.locked) << call.what << ": the list window's lock is held while the grid fills";
  }
  EXPECT_TRUE(IsFree(lock));
  Pump();
  EXPECT_EQ(grid.Paints(), paintsBefore + 1) << "the grid is invalidated once the fill ends";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KivListFillTest,
    ::testing::Values(FillCase{"FullFill", 2, Stop::kNever, kTwoRows},
                      // Stored rows a worker posted are filled on the UI thread.
                      FillCase{"FullFillOnTheGridsThread", 2, Stop::kNever, kTwoRows, true},
                      // No rows: the old ones go and no count is set.
                      FillCase{"NoRows", 0, Stop::kNever, {"clear", "resort"}},
                      // A late reply leaves before touching the rows.
                      FillCase{"ReturnAtOnce", 2, Stop::kAtOnce, {}},
                      FillCase{"ReturnAfterTheRowCount", 2, Stop::kAfterRowCount, {"clear", "rows 2"}},
                      FillCase{"ReturnAfterTheFirstRow",
                               2,
                               Stop::kAfterFirstRow,
                               {"clear", "rows 2", "cell 0 0", "cell 0 1", "cell 0 2", "cell 0 3"}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

class KivListFillRowsTest : public WindowTest {};

TEST_F(KivListFillRowsTest, TheGridKeepsTheCellsOfEachRowInItsColumns) {
  RecordingGrid grid;
  ASSERT_TRUE(grid.Open());
  CKivRWLock lock;
  std::thread([&] { Fill(&grid, &lock, FillCase{"", 2, Stop::kNever, {}}); }).join();
  const auto rows = grid.Rows();
  ASSERT_EQ(rows.size(), 2u);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < RecordingGrid::kColumns; ++c) {
      EXPECT_EQ(rows[static_cast<size_t>(r)][static_cast<size_t>(c)].Integer(), (r + 1) * 10 + c);
    }
  }
}

TEST_F(KivListFillRowsTest, WithoutAGridOnlyTheLockIsHeld) {
  CKivRWLock lock;
  bool heldInside = false;
  std::thread([&] {
    KivListFill fill(nullptr, &lock);
    fill.SetRowCount(3);
    fill.SetRow(0, RowOf(1));
    fill.Resort();
    heldInside = !IsFree(lock);
  }).join();
  EXPECT_TRUE(heldInside);
  EXPECT_TRUE(IsFree(lock));
}

}  // namespace
}  // namespace kiv::test
