// CKivDesk_List_Robot: the robot page's lists of trades and holdings: a
// grid whose double-click on a row posts WM_KIV_ROBOT_ROW_OPEN (a heap
// StockId of the row's column-1 cell, origin this list) to the page, which
// opens that stock in the stock view. A double-click on the scroll bar does
// nothing at all.
//
// Ownership: the robot page. Threads: as CKivListCtrl.
#pragma once

#include "lists/grid/KivListCtrl.h"

class CKivDesk_List_Robot : public CKivListCtrl {
 public:
  CKivDesk_List_Robot() = default;
  ~CKivDesk_List_Robot() override;

 protected:
  int StockColumn() const override { return 1; }
  void OnLButtonDblClk(UINT flags, CPoint point) override;
};
