// CKivDesk_Dlg_Zixun: the news panel's consultation dialog, a plain modal
// dialog on template 539 ("资讯", a 关闭 button) with nothing of its own
// beyond the dialog's: its button and Esc end it. The news panel runs it
// when told to; nothing in the program tells it to, so only its tests
// open it.
//
// Ownership: the caller constructs it and runs DoModal. UI thread only.
#pragma once

#include "platform/ui/Dialog.h"

class CKivDesk_Dlg_Zixun : public CDialog {
 public:
  explicit CKivDesk_Dlg_Zixun(CWnd* parent = nullptr);
};
