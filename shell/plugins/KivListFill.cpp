/*
 * Brackets a grid fill: the constructors begin it once write_ holds any lock, and the destructor
 * ends it before write_ lets go. Every call skips a null grid.
 */
#include "shell/plugins/KivListFill.h"

KivListFill::KivListFill(KivListGrid* grid) : write_(nullptr), grid_(grid) {
  if (grid_) grid_->BeginFill();
}

KivListFill::KivListFill(KivListGrid* grid, CKivRWLock* lock) : write_(lock), grid_(grid) {
  if (grid_) grid_->BeginFill();
}

KivListFill::~KivListFill() {
  if (grid_) grid_->EndFill();
}

void KivListFill::SetRowCount(int count) {
  if (!grid_) return;
  // Old rows go even for count <= 0.
  grid_->DeleteAllRows(TRUE);
  if (count > 0) grid_->SetRowCount(count);
}

void KivListFill::SetRow(int row, const KivListCell* cells, int columns) {
  if (!grid_) return;
  for (int c = 0; c < columns; ++c) grid_->SetCell(row, c, &cells[c]);
}

void KivListFill::Resort() {
  if (grid_) grid_->Resort();
}
