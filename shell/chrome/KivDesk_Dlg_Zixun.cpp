/*
 * Constructs the plain dialog on template kIddZixun with its parent.
 */
#include "shell/chrome/KivDesk_Dlg_Zixun.h"

#include "shell/chrome/ChromeIds.h"

CKivDesk_Dlg_Zixun::CKivDesk_Dlg_Zixun(CWnd* parent) : CDialog(kIddZixun, parent) {}
