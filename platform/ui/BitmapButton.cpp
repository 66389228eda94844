/*
 * Loads up to four bitmaps from the program's resources into a button and paints the one that fits
 * the button's draw state, falling back to the up bitmap. LoadBitmaps fills the four members,
 * SizeToContent fits the window to the up bitmap, and DrawItem chooses among them by the ODS_
 * flags of the DRAWITEMSTRUCT it is handed.
 */
#include "platform/ui/BitmapButton.h"

#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/DC.h"

namespace {
// Replaces what `bitmap` held by resource `id`; 0 asks for nothing.
bool LoadInto(CBitmap& bitmap, UINT id) {
  bitmap.DeleteObject();
  return id == 0 || bitmap.LoadBitmap(id);
}
}  // namespace

BOOL CBitmapButton::LoadBitmaps(UINT upId, UINT downId, UINT focusId, UINT disabledId) {
  // An up id of 0 makes the result false, and then m_bitmap is left as it was.
  bool ok = upId != 0 && LoadInto(m_bitmap, upId);
  // LoadInto comes before `&& ok`, so each later bitmap is still replaced after an earlier
  // failure.
  ok = LoadInto(m_bitmapSel, downId) && ok;
  ok = LoadInto(m_bitmapFocus, focusId) && ok;
  ok = LoadInto(m_bitmapDisabled, disabledId) && ok;
  return ok;
}

void CBitmapButton::SizeToContent() {
  if (!m_bitmap.GetSafeHandle()) return;
  CSize size = m_bitmap.GetSize();
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  if (drawItem == nullptr || drawItem->hDC == nullptr) return;
  CBitmap* shown = &m_bitmap;
  UINT state = drawItem->itemState;
  // The order gives selected priority over focus, and focus over disabled, each only when that
  // bitmap loaded; a pushed, focused button shows the down bitmap, and with none loaded, the up
  // one.
  if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) {
    shown = &m_bitmapSel;
  } else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle()) {
    shown = &m_bitmapFocus;
  } else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) {
    shown = &m_bitmapDisabled;
  }
  kiv::gdi::DrawBitmap(*CDC::FromHandle(drawItem->hDC), *shown, drawItem->rcItem.left, drawItem->rcItem.top);
}
