// KivListFill: how a list window fills its grid from a reply handler, on the
// network I/O thread, in the one order every list keeps: under the window's
// lock in write mode, the grid's redraw off, its rows replaced (the count,
// then the cells), the rows resorted; then the grid's redraw back on and the
// grid invalidated. Those last two happen on every way out of the fill,
// early returns included (a late reply, a reply without rows), so a grid is
// never left frozen or stale.
//
//   {
//     KivListFill fill(grid_, &rowsLock_);
//     if (asked != shown_) return true;  // late: redraw comes back all the same
//     fill.SetRowCount(count);
//     for (int r = 0; r < count; ++r) fill.SetRow(r, RowCells(rows[r]));
//     fill.Resort();
//   }
//
// Neither call it makes on the grid's window waits for the UI thread, which
// may be waiting in DestroyWindow for this very handler: a WM_SETREDRAW sent
// from another thread only sets the grid's redraw flag, InvalidateRect only
// marks, and the grid's row and cell calls take the grid's own lock.
//
// Ownership: borrows the grid and the lock for its own scope; a null grid
// (a slot its owner did not make) fills nothing, and the lock is still held
// for the window's own rows. Threads: any, one fill of a grid at a time.
#pragma once

#include <array>
#include <cstddef>

#include "net/KivRWLock.h"
#include "platform/core/Wnd.h"
#include "shell/plugins/KivListCell.h"

// What a fill needs of a grid: the program's grid control implements it.
class KivListGrid {
 public:
  virtual ~KivListGrid() = default;
  virtual CWnd& Window() = 0;
  // Row and cell operations: under the grid's own lock, any thread.
  virtual void DeleteAllRows(BOOL takeLock) = 0;
  virtual void SetRowCount(int count) = 0;
  virtual void SetCell(int row, int column, const KivListCell* cell) = 0;
  virtual void Resort() = 0;
};

class KIV_SCOPED_CAPABILITY KivListFill {
 public:
  // Takes lock for writing (waiting without time-out), then turns the
  // grid's redraw off.
  KivListFill(KivListGrid* grid, CKivRWLock* lock) KIV_ACQUIRE(lock);
  // Turns the grid's redraw back on and invalidates it, then lets the lock go.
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
  ScopedWriteLock write_;  // first: held until the grid is drawable again
  KivListGrid* grid_;
  HWND hwnd_;
};
