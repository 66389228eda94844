#include "lists/grid/KivDesk_List_Grade.h"

BOOL CKivDesk_List_Grade::CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

void CKivDesk_List_Grade::OnLButtonDblClk(UINT flags, CPoint point) {
  // A double-click on the scroll bar is two presses of it, nothing more.
  if (IsCursorOffScrollBar()) OnRowDoubleClick(flags, point);
  CKivListCtrl::OnLButtonDblClk(flags, point);
}
