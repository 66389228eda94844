// The static control.
#include "platform/ui/Static.h"

#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiData.h"

// WS_CHILD is always added, so a caller's style cannot make the label a top-level window.
BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", text, style | WS_CHILD, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

LRESULT CStatic::OnNcHitTest(CPoint) { return (GetStyle() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT; }

void CStatic::OnLButtonDown(UINT, CPoint) {
  if (GetStyle() & SS_NOTIFY) Notify(STN_CLICKED);
}

void CStatic::OnLButtonDblClk(UINT, CPoint) {
  if (GetStyle() & SS_NOTIFY) Notify(STN_DBLCLK);
}

LRESULT CStatic::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case STM_SETIMAGE: return OnSetImage(static_cast<UINT>(wParam), reinterpret_cast<HBITMAP>(lParam));
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(bitmap_);
    case WM_SETTEXT: return OnSetText(wParam, lParam);
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return CUiControl::DefWindowProc(msg, wParam, lParam);
  }
}

// Only IMAGE_BITMAP replaces the stored handle. Any other type still repaints and returns the
// current handle unchanged.
LRESULT CStatic::OnSetImage(UINT type, HBITMAP bitmap) {
  HBITMAP old = bitmap_;
  if (type == IMAGE_BITMAP) bitmap_ = bitmap;
  Invalidate();
  return reinterpret_cast<LRESULT>(old);
}

// The default handling stores the text first, so the repaint, which reads it back with
// GetWindowText, shows the new text.
LRESULT CStatic::OnSetText(WPARAM wParam, LPARAM lParam) {
  LRESULT r = CUiControl::DefWindowProc(WM_SETTEXT, wParam, lParam);
  Invalidate();
  return r;
}

void CStatic::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The background is filled before either branch, so a bitmap smaller than the client area sits
  // on the filled colour.
  PrepareAndFill(dc, WM_CTLCOLORSTATIC, client, kiv::ui::kDialogBack);
  DWORD style = GetStyle();
  if ((style & SS_TYPEMASK) == SS_BITMAP) {
    if (!bitmap_) return;
    BITMAP info{};
    // An invalid handle leaves only the background drawn.
    if (!::GetObject(bitmap_, sizeof(info), &info)) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    // The control shows the handle it was given and does not own it: a
    // wrapper sharing the bitmap's data leaves the handle table alone.
    CBitmap shown;
    shown.SetData(kiv::gdi::SharedFromHandle(bitmap_));
    kiv::gdi::ScopedSelect select(mem, &shown);
    int x = 0, y = 0;
    // Integer centring: a 100x50 client with a 60x20 bitmap gives x=20, y=15. A bitmap larger than
    // the client gets negative offsets and is cropped about equally on both sides.
    if (style & SS_CENTERIMAGE) {
      x = (client.Width() - info.bmWidth) / 2;
      y = (client.Height() - info.bmHeight) / 2;
    }
    dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
    return;
  }
  std::string text;
  GetWindowText(text);
  UINT format = DT_WORDBREAK | DT_NOPREFIX;
  // Every other type under SS_TYPEMASK, SS_LEFT included, draws left-aligned text.
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: break;
  }
  // With SS_CENTERIMAGE, text becomes one vertically centred line with no wrapping, and its
  // horizontal alignment is kept.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  dc.DrawText(text, &client, format);
}
