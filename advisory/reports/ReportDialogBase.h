// ReportDialogBase: what the two advice report dialogs share as windows: the
// stock they report on (SetStock before DoModal), the required title tile
// and painted background (their absence is a resource error that cancels
// the dialog), the system menu's About item, the close and export pictures
// (statics that act on the press: close cancels, export calls ExportToWord),
// the hand over the export picture, dragging from anywhere, the dark
// background and the grey band brush, and the export's run: the document
// is built on the UI thread, saved and handed to the opener on a worker
// (a sick disk or a slow opener never holds the dialog), and the outcome's
// box, if any, shown back on the UI thread. UI thread, but for the worker.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "advisory/export/WordOffice.h"
#include "net/StockId.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/sys/ThreadSafety.h"
#include "platform/ui/Dialog.h"
#include "shell/plugins/ShellPlugins.h"

namespace kiv {

// What a report shows for a rule text the resolver has no rule for (a state
// code outside its tables): a dash rather than an empty heading.
constexpr char kNoRuleText[] = "--";

// Looks a text up into `out`, cleared first, and gives it kNoRuleText when
// the lookup finds no rule.
template <class Lookup>
void TextOrDash(std::string& out, Lookup lookup) {
  out.clear();
  if (!lookup(out)) out = kNoRuleText;
}

class ReportDialogBase : public CDialog, public AdviceDialog {
 public:
  static constexpr COLORREF kBackground = 0x0C0C0C;
  static constexpr COLORREF kBandBackground = 0x323232;

  // ---- AdviceDialog ----
  void SetStock(StockId stock) override { stock_ = stock; }
  INT_PTR DoModal() override { return CDialog::DoModal(); }

  // Writes the report as a document and opens it; a box says so when
  // nothing could open it (the file stays) or nothing could be saved (and
  // why). The save runs on a worker (StartExport).
  virtual void ExportToWord() = 0;

  // Whether an export is under way: its worker running, or its outcome's
  // box not yet answered.
  bool ExportRunning() const { return exportBusy_; }

 protected:
  struct Pictures {
    UINT templateId;
    UINT backgroundBitmap;
    UINT closeStatic;
    UINT exportStatic;
    UINT exportBitmap;
  };
  ReportDialogBase(const Pictures& pictures, CWnd* parent);
  ~ReportDialogBase() override;

  // The shared part of OnInitDialog: icons, the required bitmaps (false,
  // the dialog cancelled after the box, when one is missing), the About
  // item and the two pictures.
  bool InitReport();
  // The painted background at the dialog's origin.
  void DrawBackdrop(CDC& dc, const CRect& client);
  // Saves and opens the built report on a worker; its outcome comes back
  // to the dialog (ReportExportOutcome). A press while one export runs
  // does nothing. A dialog closed meanwhile waits for the worker as it
  // goes and still shows the outcome's box.
  void StartExport(std::unique_ptr<CWordOffice> office);

  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HCURSOR OnQueryDragIcon() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

  StockId stock_ = 0;
  CBrush background_;
  CBrush bandBackground_;

 private:
  const Pictures pictures_;
  HICON icon_ = nullptr;
  CBitmap titleTile_;
  CBitmap backdrop_;
  CBitmap closeFace_;
  CBitmap exportFace_;

  // The worker's outcome, read by the UI thread once the worker is joined.
  struct ExportSlot {
    Mutex lock;
    std::optional<ReportExport> outcome KIV_GUARDED_BY(lock);
  };
  // Joins the worker and shows its outcome (once).
  void FinishExport();
  std::shared_ptr<ExportSlot> exportSlot_;
  std::thread exportWorker_;
  bool exportBusy_ = false;
};

}  // namespace kiv
