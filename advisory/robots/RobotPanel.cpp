/*
 * Gives the robot panels their shared behaviour: buffered painting through the derived Draw, a
 * shown flag kept from WM_SHOWWINDOW, optional mouse pass-through, and two pen helpers.
 */
#include "advisory/robots/RobotPanel.h"

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"

namespace kiv::robots {

void RobotPanel::OnPaint() {
  PaintBuffered(this, [this](CDC& dc, const CRect& client) { Draw(dc, client); });
}

void RobotPanel::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  shown_ = show ? TRUE : FALSE;
}

LRESULT RobotPanel::OnNcHitTest(CPoint screenPoint) {
  // HTTRANSPARENT sends mouse input on to the window underneath.
  if (transparent_) return HTTRANSPARENT;
  return CWnd::OnNcHitTest(screenPoint);
}

void DrawRobotFrame(CDC& dc, const CRect& client, COLORREF colour) {
  CPen pen(PS_SOLID, 1, colour);
  gdi::ScopedSelect select(dc, &pen);
  // A CRect's right and bottom edges are exclusive, hence the - 1. The fifth point returns to the
  // start and closes the frame.
  const POINT points[] = {{client.left, client.top},
                          {client.left, client.bottom - 1},
                          {client.right - 1, client.bottom - 1},
                          {client.right - 1, client.top},
                          {client.left, client.top}};
  dc.Polyline(points, 5);
}

void DrawRobotLine(CDC& dc, int x0, int y0, int x1, int y1, int width, COLORREF colour) {
  CPen pen(PS_SOLID, width, colour);
  gdi::ScopedSelect select(dc, &pen);
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

}  // namespace kiv::robots
