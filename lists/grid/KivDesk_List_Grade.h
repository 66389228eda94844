// CKivDesk_List_Grade: the plain list, a grid without a data source of its
// own: its owner sets the columns and fills the cells. The stock view shows
// a sector's members in one (as its StockViewIndustryList); the monitoring
// page's attention lists and the robot ranking are grade lists too.
//
// Column 0 holds the row number, so a row stands for the stock of its
// column-1 cell: a double-click opens that one (WM_KIV_OPEN_STOCK to the
// parent, a heap StockId, origin this list), and Page Up/Down step by it.
//
// Ownership: the owner creates and destroys the window (destroy before
// delete). Threads: as CKivListCtrl.
#pragma once

#include "lists/grid/KivListCtrl.h"
#include "shell/plugins/StockViewPanes.h"

class CKivDesk_List_Grade : public CKivListCtrl, public StockViewIndustryList {
 public:
  CKivDesk_List_Grade() = default;
  ~CKivDesk_List_Grade() override = default;

  BOOL CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

  // StockViewIndustryList's names for the grid's operations.
  using CKivListCtrl::SetColumn;
  void SetFontIndirect(const LOGFONT* font) override { CKivListCtrl::SetFontIndirect(font); }
  void SetColumnCount(int count) override { CKivListCtrl::SetColumnCount(count); }
  void SetColumn(int column, const KivListCell* cell) override { CKivListCtrl::SetColumn(column, cell); }
  void SetAutoFitColumns(BOOL on) override { CKivListCtrl::SetAutoFitColumns(on); }
  void SetFrozenColumnCount(int count) override { CKivListCtrl::SetFrozenColumnCount(count); }

 protected:
  int StockColumn() const override { return 1; }
  void OnLButtonDblClk(UINT flags, CPoint point) override;
};
