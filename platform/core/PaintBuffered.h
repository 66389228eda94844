// A window's WM_PAINT in one call: the picture is drawn on a canvas of the
// client's size and shown with one copy, so the screen never shows half of
// it. draw(CDC& dc, const CRect& client) paints every pixel of the client.
//
//   void CMyWnd::OnPaint() {
//     kiv::PaintBuffered(this, [&](CDC& dc, const CRect& client) { Draw(dc, client); });
//   }
//
// The second form paints on a canvas the window keeps (kiv::gdi::KeptCanvas,
// fitted to the client first), for windows that draw a base picture once
// and only the changes over it. UI thread only.
#pragma once

#include "platform/core/Wnd.h"
#include "platform/gdi/Canvas.h"

namespace kiv {

template <class Draw>
void PaintBuffered(CWnd* wnd, Draw&& draw) {
  CPaintDC dc(wnd);
  CRect client;
  wnd->GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  gdi::MemoryCanvas canvas(dc, client.Width(), client.Height());
  draw(canvas.Dc(), client);
  canvas.CopyTo(dc);
}

template <class Draw>
void PaintBuffered(CWnd* wnd, gdi::KeptCanvas& kept, Draw&& draw) {
  CPaintDC dc(wnd);
  CRect client;
  wnd->GetClientRect(&client);
  // Normally fitted by WM_SIZE already; a window painted before any size
  // message gets its surface here.
  if (!kept.Fit(client.Width(), client.Height())) return;
  draw(kept.Dc(), client);
  kept.CopyTo(dc);
}

}  // namespace kiv
