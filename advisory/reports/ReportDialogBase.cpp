/*
 * Gives both report dialogs their shared window behaviour: the constructor loads the icon and
 * brushes, InitReport loads the bitmaps, the About item and the pictures, and OnCommand sends
 * clicks on the close and export statics to OnCancel or ExportToWord. An export runs on a worker
 * thread. The worker leaves its outcome in a shared ExportSlot under the slot's mutex and then
 * posts WM_KIV_REPORT_EXPORTED. FinishExport, reached from that message or from OnDestroy, joins
 * the worker, takes the outcome and shows it, and exportBusy_ stays set until then.
 */
#include "advisory/reports/ReportDialogBase.h"

#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/ReportDialogs.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/post/Posting.h"

namespace kiv {

ReportDialogBase::ReportDialogBase(const Pictures& pictures, CWnd* parent)
    : CDialog(pictures.templateId, parent), pictures_(pictures) {
  icon_ = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiReportIcon));
  background_.CreateSolidBrush(kBackground);
  bandBackground_.CreateSolidBrush(kBandBackground);
}

ReportDialogBase::~ReportDialogBase() {
  // A window never destroyed still lets its worker end (the outcome, with
  // no window to show it, goes with the slot).
  if (exportWorker_.joinable()) exportWorker_.join();
}

bool ReportDialogBase::InitReport() {
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  // Either failure ends the dialog with IDCANCEL after the box; a missing title tile means the
  // backdrop load is not even tried.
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
  // Only the export static gets the hand; the close static and everything else get the arrow.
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
  // STN_CLICKED arrives here because ShowPicture gives both statics SS_NOTIFY.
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

void ReportDialogBase::StartExport(std::unique_ptr<CWordOffice> office) {
  // A null office, an export still running or a window with no handle yet makes the press do
  // nothing.
  if (!office || ExportRunning() || !m_hWnd) return;
  auto slot = std::make_shared<ExportSlot>();
  exportSlot_ = slot;
  exportBusy_ = true;
  const HWND hwnd = m_hWnd;
  exportWorker_ = std::thread([hwnd, slot, office = std::move(office)] {
    ReportExport outcome = office->SaveAndOpen();
    {
      MutexLock hold(slot->lock);
      slot->outcome = std::move(outcome);
    }
    // Only a wake-up: the outcome stays in the slot, which the dialog reads
    // when the post arrives or, closed first, as it goes.
    ::PostMessage(hwnd, WM_KIV_REPORT_EXPORTED, 0, 0);
  });
}

void ReportDialogBase::FinishExport() {
  // Whichever of the message and OnDestroy comes second finds the worker already joined and
  // returns, so the outcome shows once.
  if (!exportWorker_.joinable()) return;
  exportWorker_.join();
  std::optional<ReportExport> outcome;
  if (exportSlot_) {
    MutexLock hold(exportSlot_->lock);
    outcome = std::move(exportSlot_->outcome);
  }
  exportSlot_.reset();
  if (outcome) ReportExportOutcome(this, *outcome);
  // Cleared only after the box is answered, so export presses while it is open are ignored.
  exportBusy_ = false;
}

LRESULT ReportDialogBase::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_REPORT_EXPORTED) {
    FinishExport();
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}

void ReportDialogBase::OnDestroy() {
  FinishExport();
  CDialog::OnDestroy();
}

}  // namespace kiv
