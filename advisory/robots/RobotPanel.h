// RobotPanel: what the robot page's drawn panels share. A plain child
// window that keeps its shown flag (WM_SHOWWINDOW), paints its whole client
// through a memory canvas with one copy (Draw), and, unless made otherwise,
// lets the mouse through to the page beneath (HTTRANSPARENT).
//
// Ownership: the robot page creates it (Create with no class name) and
// destroys its window before deleting it. Threads: the UI thread; what a
// derived panel's reply handler does is its own to say.
#pragma once

#include <atomic>

#include "platform/core/Wnd.h"
#include "platform/gdi/DC.h"

namespace kiv::robots {

class RobotPanel : public CWnd {
 public:
  explicit RobotPanel(bool transparentToMouse = true) : transparent_(transparentToMouse) {}

  BOOL IsShownFlag() const { return shown_.load(); }

 protected:
  // Draws the whole client on the canvas; client is (0, 0, width, height).
  virtual void Draw(CDC& dc, const CRect& client) = 0;

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;

  // Written on the UI thread, read by timers and handlers of any thread.
  std::atomic<BOOL> shown_{TRUE};

 private:
  const bool transparent_;
};

// A frame of 1-pixel lines through (L, T), (L, B - 1), (R - 1, B - 1),
// (R - 1, T) and back.
void DrawRobotFrame(CDC& dc, const CRect& client, COLORREF colour);
// A line from (x0, y0) to (x1, y1) with a solid pen of the width and colour.
void DrawRobotLine(CDC& dc, int x0, int y0, int x1, int y1, int width, COLORREF colour);

}  // namespace kiv::robots
