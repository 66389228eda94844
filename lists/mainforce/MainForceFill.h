// How both main-force lists (the rankings and the pools) show a reply's
// rows inside their fill: only a reply with rows replaces what is shown,
// and one with as many rows as shown keeps the rows, so the selection and
// the sort stay and the cells are written over in place.
//
// Runs where the fill runs (the network I/O thread, or a worker for a
// cached reply), inside the list's KivListFill.
#pragma once

#include <cstddef>
#include <vector>

#include "shell/plugins/KivListFill.h"

namespace kiv {

// rows in the grid that shows shownRows now; cellsOf(row, r) gives row r's
// cells (a std::array of the list's columns).
template <class Row, class CellsOf>
void FillMainForceRows(KivListFill& fill, int shownRows, const std::vector<Row>& rows, CellsOf cellsOf) {
  const int count = static_cast<int>(rows.size());
  if (count <= 0) return;
  if (count != shownRows) fill.SetRowCount(count);
  for (int r = 0; r < count; ++r) fill.SetRow(r, cellsOf(rows[static_cast<size_t>(r)], r));
  fill.Resort();
}

}  // namespace kiv
