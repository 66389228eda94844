/*
 * Builds the small font at WM_CREATE and again on every size, deleting the old one first, before
 * the base rebuilds the canvas and repaints.
 */
#include "panes/analysis/TitledPane.h"

#include "shell/look/KivUiTheme.h"

namespace kiv {

int TitledPane::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  return 0;
}

void TitledPane::OnSize(UINT type, int cx, int cy) {
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  StockPane::OnSize(type, cx, cy);
}

}  // namespace kiv
