// ReportDialogBase: what the two advice report dialogs share as windows: the
// stock they report on (SetStock before DoModal), the required title tile
// and painted background (their absence is a resource error that cancels
// the dialog), the system menu's About item, the close and export pictures
// (statics that act on the press: close cancels, export calls ExportToWord),
// the hand over the export picture, dragging from anywhere, the dark
// background and the grey band brush. UI thread only.
#pragma once

#include "net/StockId.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Dialog.h"
#include "shell/plugins/ShellPlugins.h"

namespace kiv {

class ReportDialogBase : public CDialog, public AdviceDialog {
 public:
  static constexpr COLORREF kBackground = 0x0C0C0C;
  static constexpr COLORREF kBandBackground = 0x323232;

  // ---- AdviceDialog ----
  void SetStock(StockId stock) override { stock_ = stock; }
  INT_PTR DoModal() override { return CDialog::DoModal(); }

  // Writes the report as a document and opens it; a box says so when
  // nothing could open it (the file stays).
  virtual void ExportToWord() = 0;

 protected:
  struct Pictures {
    UINT templateId;
    UINT backgroundBitmap;
    UINT closeStatic;
    UINT exportStatic;
    UINT exportBitmap;
  };
  ReportDialogBase(const Pictures& pictures, CWnd* parent);

  // The shared part of OnInitDialog: icons, the required bitmaps (false,
  // the dialog cancelled after the box, when one is missing), the About
  // item and the two pictures.
  bool InitReport();
  // The painted background at the dialog's origin.
  void DrawBackdrop(CDC& dc, const CRect& client);

  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HCURSOR OnQueryDragIcon() override;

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
};

}  // namespace kiv
