#include "advisory/reports/ReportDialogBase.h"

#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/ReportDialogs.h"
#include "platform/gdi/BitmapBlit.h"

namespace kiv {

ReportDialogBase::ReportDialogBase(const Pictures& pictures, CWnd* parent)
    : CDialog(pictures.templateId, parent), pictures_(pictures) {
  icon_ = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiReportIcon));
  background_.CreateSolidBrush(kBackground);
  bandBackground_.CreateSolidBrush(kBandBackground);
}

bool ReportDialogBase::InitReport() {
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  if (!titleTile_.LoadBitmap(kIdbReportTitleTile) || !backdrop_.LoadBitmap(pictures_.backgroundBitmap)) {
    ShowReportResourceError(this);
    return false;
  }
  AddAboutItem(this);
  ShowPicture(this, pictures_.closeStatic, closeFace_, kIdbReportClose);
  ShowPicture(this, pictures_.exportStatic, exportFace_, pictures_.exportBitmap);
  return true;
}

void ReportDialogBase::DrawBackdrop(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, kBackground);
  gdi::DrawBitmap(dc, backdrop_, 0, 0);
}

BOOL ReportDialogBase::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL ReportDialogBase::OnSetCursor(CWnd* wnd, UINT, UINT) {
  const bool overExport = wnd != nullptr && static_cast<UINT>(wnd->GetDlgCtrlID()) == pictures_.exportStatic;
  ::SetCursor(overExport ? ::LoadCursor(nullptr, MAKEINTRESOURCE(kIdcReportHand)) : ::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

LRESULT ReportDialogBase::OnNcHitTest(CPoint screenPoint) { return DragAnywhere(this, screenPoint); }

void ReportDialogBase::OnSysCommand(UINT id, LPARAM lParam) {
  if (HandleAboutItem(this, id)) return;
  CDialog::OnSysCommand(id, lParam);
}

BOOL ReportDialogBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == STN_CLICKED && id == pictures_.closeStatic) {
    OnCancel();
    return TRUE;
  }
  if (HIWORD(wParam) == STN_CLICKED && id == pictures_.exportStatic) {
    ExportToWord();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

HCURSOR ReportDialogBase::OnQueryDragIcon() { return static_cast<HCURSOR>(icon_); }

}  // namespace kiv
