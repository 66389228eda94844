// The two routines every panel of the lists shares: one puts a shared list
// font on a list, the other hands a list's open-stock request on to the
// panel's parent, so that it climbs list, panel, main window.
//
// UI thread.
#pragma once

#include "platform/core/Wnd.h"

class CKivListCtrl;

// The large (true) or small (false) shared list font on the list; a null
// list is ignored. The compact placement uses the small font, the full one
// the large.
void SetListFont(CKivListCtrl* list, bool large);

// A panel's WM_KIV_OPEN_STOCK handler: posts the message with the same
// wParam (the heap StockId, left to the final receiver) and lParam (the
// origin list) to the panel's parent. When there is no parent, or the post
// fails, the StockId is freed here. Returns 0.
LRESULT ForwardOpenStock(CWnd* panel, WPARAM wParam, LPARAM lParam);
