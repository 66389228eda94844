/*
 * Sets up the two frozen news columns, tracks whether the list is shown, and posts to the parent
 * when focus arrives from outside the list.
 */
#include "lists/news/KivDesk_List_Zixun.h"

#include "lists/ListIds.h"
#include "lists/common/ListRowCells.h"

using namespace kiv;

CKivDesk_List_Zixun::~CKivDesk_List_Zixun() { DestroyWindow(); }

BOOL CKivDesk_List_Zixun::CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

int CKivDesk_List_Zixun::OnCreate(LPCREATESTRUCT cs) {
  if (CKivListCtrl::OnCreate(cs) == -1) return -1;
  // Seeded from the creation style so that IsShown is right before any show message arrives.
  shown_ = (cs->style & WS_VISIBLE) != 0;
  SetColumnCount(2);
  SetColumn(0, ListHeaderCell("新闻标题"));
  SetColumn(1, ListHeaderCell("时间"));
  SetFrozenColumnCount(2);
  return 0;
}

void CKivDesk_List_Zixun::OnShowWindow(BOOL show, UINT status) {
  shown_ = show != FALSE;
  CKivListCtrl::OnShowWindow(show, status);
}

void CKivDesk_List_Zixun::OnSetFocus(CWnd* oldWnd) {
  CKivListCtrl::OnSetFocus(oldWnd);
  // Focus that moves between the list and its own children is not reported.
  if (oldWnd && IsChild(oldWnd)) return;
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_LIST_FOCUSED, GetDlgCtrlID(), 0);
}
