#include "shell/plugins/KivListFill.h"

#include "platform/core/WinUser.h"

KivListFill::KivListFill(KivListGrid* grid, CKivRWLock* lock)
    : write_(lock), grid_(grid), hwnd_(grid ? grid->Window().GetSafeHwnd() : nullptr) {
  if (hwnd_) ::SendMessage(hwnd_, WM_SETREDRAW, FALSE, 0);
}

KivListFill::~KivListFill() {
  if (!hwnd_) return;
  ::SendMessage(hwnd_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void KivListFill::SetRowCount(int count) {
  if (!grid_) return;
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
