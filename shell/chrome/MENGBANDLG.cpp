/*
 * A black layered dialog that masks the screen. For the stored stock key it runs one of two advice
 * dialogs modally, made through the shell's factories, and hides itself once that dialog closes.
 */
#include "shell/chrome/MENGBANDLG.h"

#include "shell/chrome/ChromeIds.h"
#include "shell/look/MinimisedIcon.h"
#include "shell/plugins/ShellPlugins.h"

CMENGBANDLG::CMENGBANDLG(CWnd* parent) : CDialog(kIddMask, parent) {
  m_brBack.CreateSolidBrush(0x000000);
  m_hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiProgram));
}

CMENGBANDLG::~CMENGBANDLG() = default;

BOOL CMENGBANDLG::Create(CWnd* parent) { return CDialog::Create(kIddMask, parent); }

BOOL CMENGBANDLG::OnInitDialog() {
  CDialog::OnInitDialog();
  // The layered style must be set before SetLayeredWindowAttributes can apply the alpha.
  ModifyStyleEx(0, WS_EX_LAYERED);
  // Where the display cannot compose opacity the mask stays opaque black.
  if (SetLayeredWindowAttributes(0, kAlpha, LWA_ALPHA)) Invalidate();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The mask is the full screen width, and its height ends at the work area's bottom, so a taskbar
  // along the bottom stays uncovered.
  MoveWindow(0, 0, ::GetSystemMetrics(SM_CXSCREEN), work.bottom);
  return TRUE;
}

HBRUSH CMENGBANDLG::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  CDialog::OnCtlColor(dc, wnd, ctlColor);
  // Every control colour request gets the black brush, whatever the base handler returned.
  return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
}

void CMENGBANDLG::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  PaintMinimisedIcon(*this, m_hIcon);
}

HCURSOR CMENGBANDLG::OnQueryDragIcon() { return m_hIcon; }

void CMENGBANDLG::ShowPersonAnalysis() {
  std::unique_ptr<AdviceDialog> dialog = MakePersonAnalysisDialog(this);
  dialog->SetStock(m_nStockKey);
  dialog->DoModal();
  // Hiding only after DoModal returns keeps the mask up for the dialog's whole run.
  ShowWindow(SW_HIDE);
}

void CMENGBANDLG::ShowAllAnalysis() {
  std::unique_ptr<AdviceDialog> dialog = MakeAllAnalysisDialog(this);
  dialog->SetStock(m_nStockKey);
  dialog->DoModal();
  ShowWindow(SW_HIDE);
}
