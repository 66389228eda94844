/*
 * Helpers the report dialogs call from their handlers; none keeps state, and each works on the
 * dialog window passed in. The About item is added to and answered from the system menu, bitmap
 * statics are loaded and sized, and an export outcome becomes a box only when the file did not
 * open.
 */
#include "advisory/reports/ReportDialogs.h"

#include <string>

#include "advisory/reports/AdviceReportIds.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemMenu.h"
#include "shell/chrome/Kiv_Dlg_About.h"
#include "shell/look/KivDialogBase.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/NoOpenerText.h"

namespace kiv {

void ShowReportResourceError(CDialog* dialog) {
  ::MessageBox(dialog->m_hWnd, "程序资源错误!", UiTheme().strMsgCaption.c_str(), MB_OK);
  dialog->EndDialog(IDCANCEL);
}

void AddAboutItem(CWnd* dialog) {
  std::string about;
  const gdi::ResourceTable* table = gdi::GetResourceTable();
  // No resource table, a failed load or an empty string leaves the system menu untouched, so
  // HandleAboutItem never sees the command.
  if (table == nullptr || !table->LoadString(kIdsReportAbout, &about) || about.empty()) return;
  if (CMenu* menu = CMenu::FromHandle(::GetSystemMenu(dialog->m_hWnd, FALSE))) {
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, CKivDialogBase::kAboutCommand, about.c_str());
  }
}

bool HandleAboutItem(CWnd* dialog, UINT command) {
  // System-menu command ids carry flags in their low four bits, hence the 0xFFF0 mask before
  // comparing.
  if ((command & 0xFFF0) != CKivDialogBase::kAboutCommand) return false;
  CKiv_Dlg_About about(dialog);
  about.DoModal();
  return true;
}

bool ShowPicture(CWnd* dialog, UINT staticId, CBitmap& face, UINT bitmapId) {
  CWnd* picture = dialog->GetDlgItem(static_cast<int>(staticId));
  if (picture == nullptr || !face.LoadBitmap(bitmapId)) return false;
  // SS_TYPEMASK clears the static's old type before SS_BITMAP is set; SS_NOTIFY makes clicks
  // arrive as STN_CLICKED.
  picture->ModifyStyle(SS_TYPEMASK, SS_BITMAP | SS_NOTIFY);
  picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(static_cast<HBITMAP>(face.GetSafeHandle())));
  CRect place;
  picture->GetWindowRect(&place);
  dialog->ScreenToClient(&place);
  const CSize size = face.GetSize();
  picture->MoveWindow(place.left, place.top, size.cx, size.cy);
  return true;
}

void SetItemFont(CWnd* item, CFont& font) {
  if (item != nullptr) item->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), TRUE);
}

LRESULT DragAnywhere(CWnd* dialog, CPoint screenPoint) {
  CRect client;
  dialog->GetClientRect(&client);
  dialog->ClientToScreen(&client);
  // HTCAPTION over the client area lets the system drag the window from any point in it.
  return client.PtInRect(screenPoint) ? HTCAPTION : HTNOWHERE;
}

void ReportExportOutcome(CWnd* dialog, const ReportExport& outcome) {
  if (outcome.opened) return;
  const std::string text = outcome.saved ? NoOpenerText(outcome.gbkPath) : ReportNotSavedText(outcome);
  ::MessageBox(dialog->m_hWnd, text.c_str(), UiTheme().strMsgCaption.c_str(), MB_OK);
}

}  // namespace kiv
