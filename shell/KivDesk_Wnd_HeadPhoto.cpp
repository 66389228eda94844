/*
 * Paints into a memory canvas: the background colour, then the bitmap at the top-left, then copies
 * the result to the window in one step.
 */
#include "shell/KivDesk_Wnd_HeadPhoto.h"

#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"

// Returns TRUE without erasing, because OnPaint fills the whole client itself.
BOOL CKivDesk_Wnd_HeadPhoto::OnEraseBkgnd(CDC*) { return TRUE; }

void CKivDesk_Wnd_HeadPhoto::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  kiv::gdi::MemoryCanvas canvas(dc, client.Width(), client.Height());
  CDC& memory = canvas.Dc();
  memory.FillSolidRect(&client, kBackground);
  // The bitmap is loaded on the first paint and kept in photo_. If the load fails, only the
  // background shows and the next paint tries again.
  if (photo_.GetSafeHandle() || photo_.LoadBitmap(bitmapId_)) kiv::gdi::DrawBitmap(memory, photo_, 0, 0);
  canvas.CopyTo(dc);
}
