/*
 * Paints the photo through a buffered paint: the dark fill, then the bitmap at the top-left; a
 * failed load leaves only the fill and is tried again at the next paint.
 */
#include "shell/chrome/KivDesk_Wnd_HeadPhoto.h"

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"

BOOL CKivDesk_Wnd_HeadPhoto::OnEraseBkgnd(CDC*) { return TRUE; }

void CKivDesk_Wnd_HeadPhoto::OnPaint() {
  kiv::PaintBuffered(this, [this](CDC& memory, const CRect& client) {
    memory.FillSolidRect(&client, kBackground);
    if (photo_.GetSafeHandle() || photo_.LoadBitmap(bitmapId_)) kiv::gdi::DrawBitmap(memory, photo_, 0, 0);
  });
}
