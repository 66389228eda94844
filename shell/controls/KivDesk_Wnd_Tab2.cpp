/*
 * Implements the plain text strip. The item operations go straight to the shared KivTabItems.
 * OnPaint renders DrawItems into the kept off-screen surface, and DrawItems both draws the
 * captions and stores each item's hit rectangle, which OnLButtonUp then tests. A release can
 * therefore only find items that the last paint laid out. SetCurSel repaints by itself, while
 * changes to the count and the captions wait for the owner to invalidate.
 */
#include "shell/controls/KivDesk_Wnd_Tab2.h"

#include <algorithm>

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

void CKivDesk_Wnd_Tab2::SetItemCount(int count) { items_.SetCount(count); }

int CKivDesk_Wnd_Tab2::SetItemText(int index, const char* text) { return items_.SetText(index, text); }

int CKivDesk_Wnd_Tab2::SetCurSel(int index) {
  const int result = items_.SetCurSel(index);
  // Only a valid index on a window that exists repaints. An index out of range returns -1 and
  // leaves the selection and the picture as they were.
  if (result >= 0 && m_hWnd) Invalidate();
  return result;
}

BOOL CKivDesk_Wnd_Tab2::GetItemRect(int index, RECT* rect) const {
  // A null rect or an index out of range gives FALSE and leaves rect untouched. The rectangle is
  // empty before the first paint and for an item without caption.
  if (rect == nullptr || !items_.InRange(index)) return FALSE;
  *rect = items_.ItemRect(index);
  return TRUE;
}

void CKivDesk_Wnd_Tab2::OnLButtonUp(UINT flags, CPoint point) {
  // Only captioned items with a laid-out rectangle can be hit. A release in a gap, on an
  // uncaptioned item or before the first paint chooses nothing and posts nothing.
  const int hit = items_.CaptionedItemAt(point);
  if (hit >= 0) {
    // The selection is stored and posted even when hit is already the selected item.
    items_.SetCurSel(hit);
    Invalidate();
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_SELECT, static_cast<WPARAM>(GetDlgCtrlID()), hit);
  }
  CWnd::OnLButtonUp(flags, point);
}

BOOL CKivDesk_Wnd_Tab2::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void CKivDesk_Wnd_Tab2::OnPaint() {
  kiv::PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) { DrawItems(dc, client); });
}

void CKivDesk_Wnd_Tab2::DrawItems(CDC& dc, const CRect& client) {
  // The font is made at the first paint and selected below before any measuring, so the widths
  // measured and the text drawn use the same font.
  if (!font_.GetSafeHandle()) font_.CreateFontIndirect(&UiTheme().lfSmall);
  dc.FillSolidRect(&client, kBackground);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.GetTextColor();
  kiv::gdi::ScopedSelect font(dc, &font_);
  CPen divider(PS_SOLID, 1, UiTheme().clrText);
  CPen bottomLine(PS_SOLID, 1, kBottomLine);
  // The bottom line's pen replaces the divider's; the DC's own comes back
  // at the end, while both pens still exist.
  kiv::gdi::ScopedSelect pen(dc, &divider);

  const int count = items_.Count();
  // A strip too narrow for every caption with its full room (the compact
  // window's) gives each caption less, evenly, so the last one still ends
  // inside it.
  int captioned = 0, captionsWidth = 0;
  for (int i = 0; i < count; ++i) {
    if (!items_.HasText(i)) continue;
    ++captioned;
    captionsWidth += dc.GetTextExtent(items_.Text(i)).cx;
  }
  int padding = kItemPadding;
  if (captioned > 0) {
    const int room = client.Width() - kFirstItemLeft - captionsWidth;
    // Worked example: a client 200 wide with three captions totalling 170 leaves room 200 - 4 -
    // 170 = 26, which is under 3 * 10, so padding becomes max(4, 26 / 3 = 8) = 8. Padding never
    // drops below 4.
    if (room < captioned * kItemPadding) padding = std::max(kLeastItemPadding, room / captioned);
  }
  int x = kFirstItemLeft;
  for (int i = 0; i < count; ++i) {
    if (!items_.HasText(i)) {
      items_.SetItemRect(i, CRect());  // takes no room and catches no release
      continue;
    }
    const std::string& text = items_.Text(i);
    const CSize extent = dc.GetTextExtent(text);
    // The item starts one column right of x, keeping the previous divider's column out, and stops
    // a row above the bottom line. Example: a caption 40 wide at x 4 with padding 10 spans 5..54.
    const CRect rect(x + 1, client.top, x + extent.cx + padding, client.bottom - 1);
    items_.SetItemRect(i, rect);
    dc.SetTextColor(i == items_.CurSel() ? kSelectedText : UiTheme().clrText);
    // The caption begins padding / 2 into the item and is centred vertically in the strip, above
    // its last row.
    dc.TextOut(x + padding / 2, (client.bottom - extent.cy - 1 + client.top) / 2, text);
    x = rect.right;
    // A divider at the item's right edge follows every item but the last by index. It spans the
    // caption's height less 4 pixels at each end.
    if (i != count - 1) {
      dc.MoveTo(x, (client.bottom - extent.cy - 1 + client.top) / 2 + 4);
      dc.LineTo(x, (extent.cy + client.bottom - 1 + client.top) / 2 - 4);
    }
  }

  dc.SelectObject(&bottomLine);
  // The grey line runs along the client's last row, under every item.
  dc.MoveTo(client.left, client.bottom - 1);
  dc.LineTo(client.right, client.bottom - 1);

  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}
