// KivListFill: how a window fills a grid (from a reply handler on the
// network I/O thread, or on the UI thread), in the one order every list
// keeps: the grid told the fill begins, its rows replaced (the count, then
// the cells), the rows resorted, the grid told the fill ends. The grid
// holds its painting and keeps its last picture while the fill is open,
// and draws the new rows once it ends; the end comes on every way out of the fill, early returns
// included (a late reply, a reply without rows), so a grid is never left
// half filled or stale. Fills of one grid take turns.
//
//   {
//     KivListFill fill(grid_);
//     if (asked != shown_) return true;  // late: the grid keeps its rows
//     fill.SetRowCount(count);
//     for (int r = 0; r < count; ++r) fill.SetRow(r, RowCells(rows[r]));
//     fill.Resort();
//   }
//
// A window that keeps rows of its own beside the grid (a reply's pack, a
// key it compares) passes its lock too: the fill holds it for writing for
// its whole scope, taken before the grid's turn. A window that keeps
// nothing beside its grid needs no lock.
//
// Nothing it does on the grid waits for the UI thread, which may be waiting
// in DestroyWindow for this very handler: the grid's fill and row calls
// take the grid's own locks, and its end only marks the grid invalid.
//
// Ownership: borrows the grid and the lock for its own scope; a null grid
// (a slot its owner did not make) fills nothing, and the lock is still held
// for the window's own rows. Threads: any.
#pragma once

#include <array>
#include <cstddef>

#include "net/KivRWLock.h"
#include "platform/core/Wnd.h"
#include "shell/plugins/KivListCell.h"

// What a fill needs of a grid: the program's grid control implements it.
// To the thread-safety analysis a grid is the capability of its fill's
// turn, which a KivListFill without a lock of the window's holds.
class KIV_CAPABILITY("grid fill") KivListGrid {
 public:
  virtual ~KivListGrid() = default;
  virtual CWnd& Window() = 0;
  // The fill's beginning (waiting for the grid's previous fill to end) and
  // its end (the grid draws its new rows); any thread.
  virtual void BeginFill() = 0;
  virtual void EndFill() = 0;
  // Row and cell operations: under the grid's own lock, any thread.
  virtual void DeleteAllRows(BOOL takeLock) = 0;
  virtual void SetRowCount(int count) = 0;
  virtual void SetCell(int row, int column, const KivListCell* cell) = 0;
  virtual void Resort() = 0;
};

class KIV_SCOPED_CAPABILITY KivListFill {
 public:
  // Begins a fill of grid.
  explicit KivListFill(KivListGrid* grid) KIV_ACQUIRE(grid);
  // Takes lock for writing (waiting without time-out), then begins a fill
  // of grid.
  KivListFill(KivListGrid* grid, CKivRWLock* lock) KIV_ACQUIRE(lock);
  // Ends the fill, then lets the lock go.
  ~KivListFill() KIV_RELEASE();
  KivListFill(const KivListFill&) = delete;
  KivListFill& operator=(const KivListFill&) = delete;

  // The grid's rows from now on: the old ones go, then count empty rows
  // come (none for count <= 0).
  void SetRowCount(int count);
  // Row `row`'s cells, from column 0.
  void SetRow(int row, const KivListCell* cells, int columns);
  template <size_t N>
  void SetRow(int row, const std::array<KivListCell, N>& cells) {
    SetRow(row, cells.data(), static_cast<int>(N));
  }
  // The grid sorts its new rows by its sort column.
  void Resort();

 private:
  ScopedWriteLock write_;  // first: held until the grid's fill has ended
  KivListGrid* grid_;
};
