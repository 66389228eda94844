/*
 * Double-clicks off the scroll bar post the row-open message through OnRowDoubleClick, then reach
 * the base list.
 */
#include "advisory/robots/KivDesk_List_Robot.h"

#include "advisory/robots/RobotIds.h"

CKivDesk_List_Robot::~CKivDesk_List_Robot() { DestroyWindow(); }

void CKivDesk_List_Robot::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!IsCursorOffScrollBar()) return;
  OnRowDoubleClick(flags, point, kiv::robots::WM_KIV_ROBOT_ROW_OPEN);
  CKivListCtrl::OnLButtonDblClk(flags, point);
}
