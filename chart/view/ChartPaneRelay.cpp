/*
 * Passes notices between the chart and the indicator pane, each only when the target window exists
 * and is shown. Series notices are sent, so the pane has acted on them before Relay returns. All
 * the others are posted.
 */
#include "chart/view/ChartPaneRelay.h"

#include "chart/engine/ChartIds.h"
#include "chart/indicators/KivDesk_Wnd_Index.h"
#include "shell/plugins/DeskPageCommands.h"

namespace kiv {

bool ChartPaneRelay::PaneShown() const { return pane_ && pane_->m_bShown; }

void ChartPaneRelay::RepaintPane() {
  if (!PaneShown()) return;
  pane_->m_bRedraw = TRUE;
  pane_->Invalidate();
}

void ChartPaneRelay::FollowChartCrosshair() {
  if (PaneShown()) pane_->PostMessage(WM_KIV_CROSSHAIR_REPAINT, 0, 0);
}

bool ChartPaneRelay::Relay(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_SERIES_READY:
      // SendMessage rather than PostMessage means the pane has let go of a dropped series before
      // the chart goes on to free it.
      if (pane_ && (wParam == 0 || PaneShown())) pane_->SendMessage(msg, wParam, lParam);
      return true;
    case WM_KIV_INDEX_MOUSE:
      if (ChartShown()) chart_->PostMessage(WM_KIV_CROSSHAIR_REPAINT, 0, 0);
      return true;
    case WM_KIV_CROSSHAIR_SHOW:
      if (PaneShown()) pane_->PostMessage(msg, wParam, 0);
      return true;
    case WM_KIV_CROSSHAIR_TOGGLED:
      if (ChartShown()) chart_->PostMessage(msg, wParam, 0);
      return true;
    case WM_KIV_INDEX_REPAINT:
    // The two repaint notices both force a full redraw of the pane's indicator, not only of its
    // title layer.
    case WM_KIV_KLINE_KEY_REPAINT: RepaintPane(); return true;
    default: return false;
  }
}

}  // namespace kiv
