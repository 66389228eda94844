// CKivDesk_List_Zixun: a list of news titles, the plain grid with two
// columns ("新闻标题", "时间"), both frozen, never sorted. A title opens
// nothing. When it gets the focus from outside itself it tells its parent
// (WM_KIV_LIST_FOCUSED, its control id), so that the page clears the
// other list's selection.
//
// Ownership: the news page creates it and destroys the window before the
// object. Threads: as CKivListCtrl.
#pragma once

#include "lists/grid/KivListCtrl.h"

class CKivDesk_List_Zixun : public CKivListCtrl {
 public:
  CKivDesk_List_Zixun() = default;
  ~CKivDesk_List_Zixun() override;

  BOOL CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  bool IsShown() const { return shown_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnSetFocus(CWnd* oldWnd) override;

 private:
  bool shown_ = false;
};
