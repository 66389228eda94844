/*
 * Gives the dark skinned dialogs their shared behaviour. OnInitDialog makes the brush that
 * OnCtlColor returns for the dialog's own background. The key and system-command handlers drop
 * Esc, Enter, Ctrl+Break and the About command. The hit test turns bare client area into caption;
 * child controls hit-test themselves, so they still take clicks. While iconic, OnPaint draws
 * m_hIcon, the same icon OnQueryDragIcon returns.
 */
#include "shell/look/KivDialogBase.h"

#include "platform/gdi/DC.h"
#include "shell/look/MinimisedIcon.h"

CKivDialogBase::CKivDialogBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CKivDialogBase::OnInitDialog() {
  CDialog::OnInitDialog();
  // Frees any brush left from an earlier initialisation before a new one is made.
  m_brBack.DeleteObject();
  m_brBack.CreateSolidBrush(kBackground);
  return TRUE;
}

BOOL CKivDialogBase::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

void CKivDialogBase::OnSysCommand(UINT id, LPARAM lParam) {
  // The low four bits of a system command are masked off before the compare.
  if ((id & 0xFFF0) == kAboutCommand) return;
  CDialog::OnSysCommand(id, lParam);
}

HBRUSH CKivDialogBase::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  if (ctlColor != CTLCOLOR_DLG || !m_brBack.GetSafeHandle()) return brush;
  dc->SetBkColor(kDcBackground);
  return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
}

void CKivDialogBase::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  PaintMinimisedIcon(*this, m_hIcon);
}

HCURSOR CKivDialogBase::OnQueryDragIcon() { return m_hIcon; }

LRESULT CKivDialogBase::OnNcHitTest(CPoint screenPoint) {
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  if (client.PtInRect(screenPoint)) return HTCAPTION;
  return CDialog::OnNcHitTest(screenPoint);
}

void CKivDialogBase::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_CANCEL) return;
  CDialog::OnKeyDown(ch, repeat, flags);
}
