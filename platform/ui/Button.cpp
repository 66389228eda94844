// The button control.
#include "platform/ui/Button.h"

#include <string>

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", caption, style | WS_CHILD, rect, parent, id);
}

// The value comes back through this control's own DefWindowProc (OnGetCheck); the const_cast is
// needed only because SendMessage is not const.
int CButton::GetCheck() const { return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const { return static_cast<UINT>(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL pushed) { SendMessage(BM_SETSTATE, pushed); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

bool CButton::IsCheckBox() const {
  UINT type = GetButtonStyle();
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

void CButton::Click() {
  // Only an automatic check box toggles itself; a plain BS_CHECKBOX keeps check_ until someone
  // sends BM_SETCHECK. The toggle happens before BN_CLICKED, so a parent that asks for the check
  // in its handler sees the new state.
  if (GetButtonStyle() == BS_AUTOCHECKBOX) {
    check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    Invalidate();
  }
  Notify(BN_CLICKED);
}

void CButton::Press(bool pushed) {
  // Skipping an unchanged state means a mouse move repaints only when the pointer crosses the
  // button's edge.
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  Invalidate();
}

// --- Standard messages ---------------------------------------------------------

void CButton::OnLButtonDown(UINT, CPoint) {
  ::SetFocus(m_hWnd);
  ::SetCapture(m_hWnd);
  // With the capture, moves and the release still arrive after the pointer leaves the button;
  // tracking_ marks a mouse press in progress, which OnMouseMove and OnLButtonUp require.
  tracking_ = true;
  pushed_ = true;
  Invalidate();
}

// A fast second click arrives as a double click; treating it as a press keeps it a click on
// release.
void CButton::OnLButtonDblClk(UINT flags, CPoint point) { CButton::OnLButtonDown(flags, point); }

void CButton::OnMouseMove(UINT, CPoint point) {
  if (!tracking_) return;
  // Pushed while the pointer is over the button, released when it leaves.
  CRect client;
  GetClientRect(&client);
  Press(client.PtInRect(point) != FALSE);
}

void CButton::OnLButtonUp(UINT, CPoint) {
  if (!tracking_) return;
  tracking_ = false;
  // A click counts only if the release is over the button (pushed_ kept current by OnMouseMove).
  // pushed_ is cleared before Click, so a BN_CLICKED handler sees the button released.
  bool click = pushed_;
  pushed_ = false;
  ::ReleaseCapture();
  Invalidate();
  if (click) Click();
}

void CButton::OnCaptureChanged(CWnd* wnd) {
  // When another window takes the capture, the press is cancelled without a click; a capture
  // change to this button itself is ignored.
  if (tracking_ && wnd != this) {
    tracking_ = false;
    pushed_ = false;
    Invalidate();
  }
}

void CButton::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  // Space only shows the button pushed here; the click comes on release in OnKeyUp. Every other
  // key goes to the base handler.
  if (ch == VK_SPACE) {
    pushed_ = true;
    Invalidate();
    return;
  }
  CUiControl::OnKeyDown(ch, repeat, flags);
}

void CButton::OnKeyUp(UINT ch, UINT repeat, UINT flags) {
  // The click needs the Space press to have happened here; a release without it goes to the base
  // handler.
  if (ch == VK_SPACE && pushed_) {
    pushed_ = false;
    Invalidate();
    Click();
    return;
  }
  CUiControl::OnKeyUp(ch, repeat, flags);
}

void CButton::OnSetFocus(CWnd* oldWnd) {
  focused_ = true;
  Invalidate();
  CUiControl::OnSetFocus(oldWnd);
}

void CButton::OnKillFocus(CWnd* newWnd) {
  focused_ = false;
  if (pushed_ && !tracking_) pushed_ = false;  // Space went down here and up elsewhere
  Invalidate();
  CUiControl::OnKillFocus(newWnd);
}

void CButton::OnEnable(BOOL enable) {
  Invalidate();
  CUiControl::OnEnable(enable);
}

// --- The button's own messages -------------------------------------------------

LRESULT CButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETCHECK: return OnGetCheck();
    case BM_SETCHECK: OnSetCheck(static_cast<int>(wParam)); return 0;
    case BM_GETSTATE: return OnGetState();
    case BM_SETSTATE: OnSetState(wParam != 0); return 0;
    case BM_SETSTYLE: OnSetStyle(static_cast<UINT>(wParam), lParam != 0); return 0;
    case BM_CLICK: OnClickMessage(); return 0;
    case WM_GETDLGCODE: return OnGetDlgCode();
    case WM_SETTEXT: return OnSetText(wParam, lParam);
    default: return CUiControl::DefWindowProc(msg, wParam, lParam);
  }
}

// Buttons that are not check boxes always report unchecked, whatever check_ holds.
LRESULT CButton::OnGetCheck() const { return IsCheckBox() ? check_ : BST_UNCHECKED; }

void CButton::OnSetCheck(int check) {
  if (IsCheckBox() && check_ != check) {
    check_ = check;
    Invalidate();
  }
}

LRESULT CButton::OnGetState() const {
  // An automatic check box that is checked, held down and focused answers BST_CHECKED | BST_PUSHED
  // | BST_FOCUS.
  return (IsCheckBox() ? check_ : 0) | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
}

void CButton::OnSetState(bool pushed) { Press(pushed); }

void CButton::OnSetStyle(UINT style, bool redraw) {
  // Only the type bits are replaced; WS_ and other BS_ bits stay.
  ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
  if (redraw) Invalidate();
}

void CButton::OnClickMessage() {
  // A disabled button ignores BM_CLICK, as it ignores the mouse.
  if (IsWindowEnabled()) Click();
}

LRESULT CButton::OnGetDlgCode() const {
  UINT type = GetButtonStyle();
  // These codes let CDialog::IsDialogMessage click a focused push button on Enter instead of the
  // dialog's default button.
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  return DLGC_BUTTON;
}

LRESULT CButton::OnSetText(WPARAM wParam, LPARAM lParam) {
  // The base stores the text first, so the repaint draws the new caption.
  LRESULT r = CUiControl::DefWindowProc(WM_SETTEXT, wParam, lParam);
  Invalidate();
  return r;
}

void CButton::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  UINT type = GetButtonStyle();
  if (type == BS_OWNERDRAW) {
    ::SelectObject(dc.GetSafeHdc(), GetFontHandle());
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    // The same pushed_, focused_ and enabled state that the built-in painting uses, translated to
    // ODS_ flags.
    dis.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = m_hWnd;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = client;
    HWND parent = ::GetParent(m_hWnd);
    if (parent) {
      ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    } else {
      // Without a parent, the button draws itself, as the parent's default would.
      DrawItem(&dis);
    }
    return;
  }
  std::string text;
  GetWindowText(text);
  if (IsCheckBox()) {
    PrepareAndFill(dc, WM_CTLCOLORSTATIC, client, kiv::ui::kDialogBack);
    // The box is 13 pixels square and centred vertically; with a client height of 21, its top is 4
    // pixels down.
    int box = 13;
    CRect boxRect(client.left, client.top + (client.Height() - box) / 2, client.left + box,
                  client.top + (client.Height() - box) / 2 + box);
    dc.FillSolidRect(&boxRect, kiv::ui::kEditBack);
    dc.Draw3dRect(&boxRect, kiv::ui::kFrame, kiv::ui::kFrame);
    if (check_ == BST_CHECKED) {
      // The mark is inset 3 pixels per side (7×7 in the 13-pixel box) and painted in the text
      // colour PrepareAndFill set, which is grey when the button is disabled.
      CRect mark(boxRect.left + 3, boxRect.top + 3, boxRect.right - 3, boxRect.bottom - 3);
      dc.FillSolidRect(&mark, dc.GetTextColor());
    }
    CRect textRect(boxRect.right + 4, client.top, client.right, client.bottom);
    dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (focused_) dc.Draw3dRect(&textRect, kiv::ui::kFocusFrame, kiv::ui::kFocusFrame);
    return;
  }
  // A push button's face shows pressed, and its caption moves one pixel down and right while
  // pushed; the frame is highlighted when focused or when the button is the default.
  PrepareAndFill(dc, WM_CTLCOLORBTN, client, pushed_ ? kiv::ui::kButtonPressed : kiv::ui::kButtonFace);
  bool isDefault = type == BS_DEFPUSHBUTTON;
  COLORREF frame = focused_ || isDefault ? kiv::ui::kFocusFrame : kiv::ui::kFrame;
  dc.Draw3dRect(&client, frame, frame);
  CRect textRect = client;
  if (pushed_) textRect.OffsetRect(1, 1);
  dc.DrawText(text, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}
