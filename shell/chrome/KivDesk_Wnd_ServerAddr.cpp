/*
 * Paints the server strip through a kept canvas: the fill, the icon anchored to the bottom, then
 * the service's current server label beside it, also pushed to the shared label; a one-shot timer
 * that each paint re-arms drives the refresh.
 */
#include "shell/chrome/KivDesk_Wnd_ServerAddr.h"

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"

CKivDesk_Wnd_ServerAddr::CKivDesk_Wnd_ServerAddr(UINT iconId, CNetService& service, kiv::DataServerLabel* label)
    : iconId_(iconId), service_(service), label_(label) {}

BOOL CKivDesk_Wnd_ServerAddr::OnEraseBkgnd(CDC*) { return TRUE; }

void CKivDesk_Wnd_ServerAddr::OnPaint() {
  if (!font_.GetSafeHandle()) font_.CreateFontIndirect(&UiTheme().lfSmall);
  // The tick invalidates; this paint sets the next one.
  SetTimer(kServerStripTimer, kServerStripMs);
  kiv::PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) { Draw(dc, client); });
}

void CKivDesk_Wnd_ServerAddr::Draw(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, kBackground);
  // Without the icon the strip stays a plain fill: no label is fetched, stored or drawn.
  if (!icon_.GetSafeHandle() && !icon_.LoadBitmap(iconId_)) return;
  const CSize icon = icon_.GetSize();
  kiv::gdi::DrawBitmap(dc, icon_, kIconLeft, client.bottom - static_cast<int>(icon.cy) - kIconBottomMargin);

  kiv::gdi::ScopedSelect font(dc, &font_);
  const COLORREF oldColour = dc.SetTextColor(kLabelColour);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // The label of the server in use becomes the data server's label too.
  shownLabel_ = service_.GetServerAddress();
  if (label_ != nullptr) label_->Set(shownLabel_);
  const CSize text = dc.GetTextExtent(shownLabel_);
  // Left edge is the icon's width plus the gap, not counting kIconLeft; vertically centred in the
  // client, then 2 pixels lower.
  dc.TextOut(client.left + icon.cx + kLabelGap, (client.top - text.cy + client.bottom) / 2 + 2, shownLabel_);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
}

void CKivDesk_Wnd_ServerAddr::OnTimer(UINT_PTR id) {
  if (id != kServerStripTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // Killed here and re-armed by the next paint, so ticks stop while the strip does not paint.
  KillTimer(kServerStripTimer);
  Invalidate(FALSE);
}
