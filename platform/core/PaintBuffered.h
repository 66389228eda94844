// A window's WM_PAINT in one call: the picture is drawn on a canvas of the
// client's size and shown with one copy, so the screen never shows half of
// it. draw(CDC& dc, const CRect& client) paints every pixel of the client.
//
//   void CMyWnd::OnPaint() {
//     kiv::PaintBuffered(this, [&](CDC& dc, const CRect& client) { Draw(dc, client); });
//   }
//
// The second form paints on a canvas the window keeps (kiv::gdi::KeptCanvas,
// prepared for the client first: fitted to it, or made once at the first
// client), for windows that draw a base picture once and only the changes
// over it; the canvas's TakeNew says when it was just made and holds
// nothing yet. The client's top-left part of it is shown.
//
// draw may return a bool: false when it has nothing to show (its skins are
// missing, nothing changed), and the screen keeps what it has. The paint is
// validated either way. UI thread only.
#pragma once

#include <type_traits>

#include "platform/core/Wnd.h"
#include "platform/gdi/Canvas.h"

namespace kiv {

namespace paint {
// draw(dc, client), and whether to show the result: what it returns when it
// returns a bool, yes otherwise.
template <class Draw>
bool DrawAndAsk(Draw& draw, CDC& dc, const CRect& client) {
  if constexpr (std::is_same_v<std::invoke_result_t<Draw&, CDC&, const CRect&>, bool>) {
    return draw(dc, client);
  } else {
    draw(dc, client);
    return true;
  }
}
}  // namespace paint

template <class Draw>
void PaintBuffered(CWnd* wnd, Draw&& draw) {
  CPaintDC dc(wnd);
  CRect client;
  wnd->GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  gdi::MemoryCanvas canvas(dc, client.Width(), client.Height());
  if (paint::DrawAndAsk(draw, canvas.Dc(), client)) canvas.CopyTo(dc);
}

template <class Draw>
void PaintBuffered(CWnd* wnd, gdi::KeptCanvas& kept, Draw&& draw) {
  CPaintDC dc(wnd);
  CRect client;
  wnd->GetClientRect(&client);
  // Normally fitted by WM_SIZE already; a window painted before any size
  // message gets its surface here.
  if (!kept.Prepare(client.Width(), client.Height())) return;
  if (paint::DrawAndAsk(draw, kept.Dc(), client)) kept.CopyTo(dc, 0, 0, client.Width(), client.Height());
}

}  // namespace kiv
