/*
 * Runs the moving-average settings dialog: SetSettings fills the colours and periods, OnInitDialog
 * writes the periods into the edit fields and skins the picture statics, and Confirm copies the
 * field texts into periodTexts_ before ending with IDOK, so GetSettings reports what the fields
 * showed, not what was handed in. Swatch clicks pop the owned palette, which answers with
 * WM_KIV_MA_COLOR to OnMessage; that updates colours_ and repaints the swatches that OnDrawItem
 * fills. The body is painted once into surface_ at the first erase and copied at every later
 * erase. The top band of tile height is reported as caption so it drags the dialog.
 */
#include "chart/dialogs/ArgumentDlg.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/SelectcolorDialog.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemMenu.h"
#include "platform/ui/UiTypes.h"
#include "shell/look/KivDialogBase.h"
#include "shell/look/MinimisedIcon.h"

namespace {

// Index i holds line i's control, so kPeriodIds and kSwatchIds map a line number to its period
// field and its swatch.
constexpr UINT kPeriodIds[CArgumentDlg::kLines] = {kIdcMAPeriod1, kIdcMAPeriod2, kIdcMAPeriod3, kIdcMAPeriod4,
                                                   kIdcMAPeriod5};
constexpr UINT kSwatchIds[CArgumentDlg::kLines] = {kIdcMASwatch1, kIdcMASwatch2, kIdcMASwatch3, kIdcMASwatch4,
                                                   kIdcMASwatch5};

// Slot 1-5 of a swatch id, 0 for any other control.
int SwatchSlot(UINT id) {
  // Returns the 1-based slot so that 0 can mean "not a swatch" and be tested as false by callers.
  for (int i = 0; i < CArgumentDlg::kLines; ++i) {
    if (kSwatchIds[i] == id) return i + 1;
  }
  return 0;
}

bool IsPeriodId(UINT id) {
  for (UINT period : kPeriodIds) {
    if (period == id) return true;
  }
  return false;
}

}  // namespace

CArgumentDlg::CArgumentDlg(CWnd* parent) : CDialog(kIddMASettings, parent) {
  editBrush_.CreateSolidBrush(kEditBrush);
  labelBrush_.CreateSolidBrush(kBackground);
  restoreBrush_.CreateSolidBrush(kRestoreBack);
  // Every colour reads as kUnsetColour until SetSettings replaces it.
  for (COLORREF& colour : colours_) colour = kUnsetColour;
  m_hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiDeskIcon));
}

CArgumentDlg::~CArgumentDlg() {
  if (palette_ && ::IsWindow(palette_->m_hWnd)) palette_->DestroyWindow();
}

UINT CArgumentDlg::PeriodId(int line) { return kPeriodIds[line]; }
UINT CArgumentDlg::SwatchId(int line) { return kSwatchIds[line]; }

int CArgumentDlg::SetSettings(const uint32_t record[kiv::kMASettingsWords]) {
  for (int i = 0; i < kColours; ++i) colours_[i] = record[i];
  // Record words 6-10 are the five periods; words 0-5, copied above, are the six colours,
  // including the sixth one the dialog only carries.
  for (int i = 0; i < kLines; ++i) periods_[i] = static_cast<int>(record[6 + i]);
  spare_ = record[11];
  return 1;
}

int CArgumentDlg::GetSettings(uint32_t record[kiv::kMASettingsWords]) const {
  // Clearing first is what leaves word 11 at 0 even though SetSettings kept it in spare_.
  std::memset(record, 0, sizeof(uint32_t) * kiv::kMASettingsWords);
  // Periods come from the texts Confirm copied, not from periods_, so a field edited to "12abc"
  // yields 12.
  for (int i = 0; i < kLines; ++i) record[6 + i] = static_cast<uint32_t>(PeriodTextValue(periodTexts_[i]));
  for (int i = 0; i < kColours; ++i) record[i] = colours_[i];
  return 1;
}

int CArgumentDlg::PeriodTextValue(const std::string& text) {
  // atoi's reading: blanks, a sign, digits up to the first other byte. A
  // number past an int's range is no period at all.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  // The negative limit is one larger, so "-2147483648" still fits: value 2147483648 is not above
  // it and the cast gives INT_MIN, while "2147483648" exceeds INT_MAX and gives 0.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after every digit, so the long long accumulator never grows past about ten times the
    // limit and cannot overflow.
    if (value > limit) return 0;
  }
  return static_cast<int>(negative ? -value : value);
}

bool CArgumentDlg::HasColour(COLORREF colour) const {
  for (COLORREF c : colours_) {
    if (c == colour) return true;
  }
  return false;
}

BOOL CArgumentDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without the title tile the dialog cannot paint its body or size its caption band, so it ends
  // at once with IDCANCEL.
  if (!tile_.LoadBitmap(kIdbDialogTitleTile)) {
    AfxMessageBox(kResourceError, MB_OK);
    EndDialog(IDCANCEL);
    return FALSE;
  }
  tileSize_ = tile_.GetSize();

  palette_ = std::make_unique<CSelectcolorDialog>(this);
  // A palette that failed to create is dropped; ShowPalette and the hide on click then do nothing.
  if (!palette_->Create()) palette_.reset();

  for (int i = 0; i < kLines; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", periods_[i]);
    SetDlgItemText(static_cast<int>(kPeriodIds[i]), text);
  }
  editColour_ = kEditBrush;

  std::string about;
  const kiv::gdi::ResourceTable* table = kiv::gdi::GetResourceTable();
  if (table && table->LoadString(kIdsAboutItem, &about) && !about.empty()) {
    if (CMenu* menu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE))) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, CKivDialogBase::kAboutCommand, about.c_str());
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  // The four pictures, each static taking its bitmap's size where it stands.
  const UINT pictureIds[4] = {kIdcMATitlePicture, kIdcMAClose, kIdcMAOk, kIdcMACancel};
  const UINT bitmapIds[4] = {kIdbDialogTitlePicture, kIdbDialogClose, kIdbDialogOk, kIdbDialogCancel};
  for (int i = 0; i < 4; ++i) {
    CWnd* picture = GetDlgItem(static_cast<int>(pictureIds[i]));
    if (picture == nullptr || !pictures_[i].LoadBitmap(bitmapIds[i])) continue;
    // The static's type bits are replaced by SS_BITMAP so that STM_SETIMAGE shows the loaded
    // bitmap.
    picture->ModifyStyle(SS_TYPEMASK, SS_BITMAP);
    picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                         reinterpret_cast<LPARAM>(static_cast<HBITMAP>(pictures_[i].GetSafeHandle())));
    CRect place;
    picture->GetWindowRect(&place);
    ScreenToClient(&place);
    const CSize size = pictures_[i].GetSize();
    // Keeps the static's top-left corner from the dialog template and takes the bitmap's width and
    // height.
    picture->MoveWindow(place.left, place.top, size.cx, size.cy);
  }
  titleFont_.CreateFont(kTitleFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
  return TRUE;
}

void CArgumentDlg::OnOK() { Confirm(); }

void CArgumentDlg::Confirm() {
  for (int i = 0; i < kLines; ++i) GetDlgItemText(static_cast<int>(kPeriodIds[i]), periodTexts_[i]);
  EndDialog(IDOK);
}

BOOL CArgumentDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Focusing a period field empties it, so the user types a new period rather than editing the old
  // one.
  if (code == EN_SETFOCUS && IsPeriodId(id)) {
    SetDlgItemText(static_cast<int>(id), "");
    return TRUE;
  }
  // Swatches are checked before the switch, so a swatch id never reaches the default handling.
  if (code == BN_CLICKED) {  // STN_CLICKED too: the same code
    if (const int slot = SwatchSlot(id)) {
      ShowPalette(slot);
      return TRUE;
    }
    switch (id) {
      case kIdcMARestoreDefaults: RestoreDefaults(); return TRUE;
      case kIdcMAOk: Confirm(); return TRUE;
      case kIdcMACancel:
      // The close picture ends the dialog as cancel does, so periodTexts_ stay as they were.
      case kIdcMAClose: EndDialog(IDCANCEL); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CArgumentDlg::RestoreDefaults() {
  for (int i = 0; i < kLines; ++i) SetDlgItemText(static_cast<int>(kPeriodIds[i]), kDefaultPeriods[i]);
  for (int i = 0; i < kLines - 1; ++i) colours_[i] = kDefaultColours[i];
  Invalidate();
  RedrawSwatches();
}

void CArgumentDlg::RedrawSwatches() {
  for (UINT id : kSwatchIds) {
    if (CWnd* swatch = GetDlgItem(static_cast<int>(id))) swatch->Invalidate();
  }
}

CRect CArgumentDlg::PaletteRectFor(int slot) const {
  CWnd* first = GetDlgItem(static_cast<int>(kIdcMASwatch1));
  if (slot < 1 || slot > kLines || first == nullptr) return CRect();
  CRect swatch;
  first->GetWindowRect(&swatch);
  ScreenToClient(&swatch);
  // For slot 3 the palette spans from swatch.top+81 to swatch.top+125, starting at the first
  // swatch's right edge and 66 pixels wide.
  return CRect(swatch.right, swatch.top + kPaletteOffsets[slot - 1][0], swatch.right + kPaletteWidth,
               swatch.top + kPaletteOffsets[slot - 1][1]);
}

void CArgumentDlg::ShowPalette(int slot) {
  if (!palette_) return;
  palette_->SetPopupRect(PaletteRectFor(slot));
  palette_->SetSlot(slot);
  palette_->SendMessage(WM_KIV_PALETTE_SHOW, 0, 0);
}

void CArgumentDlg::OnLButtonDown(UINT flags, CPoint point) {
  // Any click on the dialog body hides the palette before normal handling.
  if (palette_) palette_->SendMessage(WM_KIV_PALETTE_HIDE, 0, 0);
  CDialog::OnLButtonDown(flags, point);
}

LRESULT CArgumentDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_MA_COLOR) {
    // wParam carries the chosen colour and lParam the slot; a slot outside 1-5 is ignored, so the
    // sixth colour is never changed here.
    const int slot = static_cast<int>(lParam);
    if (slot >= 1 && slot <= kLines) {
      colours_[slot - 1] = static_cast<COLORREF>(wParam);
      Invalidate();
      RedrawSwatches();
    }
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}

BOOL CArgumentDlg::OnEraseBkgnd(CDC* dc) {
  // Returning TRUE without painting still stops the default erase.
  if (dc == nullptr || !tile_.GetSafeHandle()) return TRUE;
  CRect client;
  GetClientRect(&client);
  // The body never changes: it is painted once, on the surface made at the
  // first erase, and copied at every erase.
  if (!surface_.IsReady()) {
    surface_.Rebuild(client.Width(), client.Height());
    // If the surface cannot be made, nothing is painted this time and the next erase tries again.
    if (!surface_.IsReady()) return TRUE;
    PaintSurface(surface_.Dc(), client);
  }
  surface_.CopyTo(*dc);
  return TRUE;
}

void CArgumentDlg::PaintSurface(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, kBackground);
  // Guards against a zero-width tile, which would make the tiling loop never advance.
  const int step = tileSize_.cx > 0 ? static_cast<int>(tileSize_.cx) : 1;
  for (int x = 0; x < client.Width(); x += step) kiv::gdi::DrawBitmap(dc, tile_, x, 0);

  kiv::gdi::ScopedSelect font(dc, &titleFont_);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(kTitleText);
  const int length = static_cast<int>(std::strlen(kTitle));
  const CSize text = dc.GetTextExtent(kTitle, length);
  // Centres the title vertically in the tile: a 24-pixel tile and 13-pixel text put the text at y
  // = 5.
  dc.TextOut(kTitleLeft, (static_cast<int>(tileSize_.cy) - static_cast<int>(text.cy)) / 2, kTitle, length);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}

void CArgumentDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  // Only while minimised does the dialog draw its icon itself; otherwise the default paint runs
  // over the erased surface.
  PaintMinimisedIcon(*this, m_hIcon);
}

HCURSOR CArgumentDlg::OnQueryDragIcon() { return m_hIcon; }

LRESULT CArgumentDlg::OnNcHitTest(CPoint screenPoint) {
  CRect band;
  GetClientRect(&band);
  ClientToScreen(&band);
  // The band is the tile's height across the whole client width; before the tile loads it has zero
  // height and nothing counts as caption.
  band.bottom = band.top + static_cast<int>(tileSize_.cy);
  if (band.PtInRect(screenPoint)) return HTCAPTION;
  return CDialog::OnNcHitTest(screenPoint);
}

HBRUSH CArgumentDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (ctlColor == CTLCOLOR_EDIT) {
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(kEditTextBack);
    dc->SetTextColor(kLabelText);
    return static_cast<HBRUSH>(editBrush_.GetSafeHandle());
  }
  if (ctlColor == CTLCOLOR_STATIC) {
    // The restore-defaults label gets its own colours and brush; every other static uses the body
    // background.
    if (wnd != nullptr && static_cast<UINT>(wnd->GetDlgCtrlID()) == kIdcMARestoreDefaults) {
      dc->SetBkColor(kRestoreBack);
      dc->SetTextColor(kRestoreText);
      return static_cast<HBRUSH>(restoreBrush_.GetSafeHandle());
    }
    dc->SetBkColor(kBackground);
    dc->SetTextColor(kLabelText);
    return static_cast<HBRUSH>(labelBrush_.GetSafeHandle());
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CArgumentDlg::OnDrawItem(int idCtl, LPDRAWITEMSTRUCT drawItem) {
  const int slot = SwatchSlot(static_cast<UINT>(idCtl));
  if (slot == 0 || drawItem == nullptr) {
    CDialog::OnDrawItem(idCtl, drawItem);
    return;
  }
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CRect r(drawItem->rcItem);
  // A white top-left and black bottom-right edge, then the interior one pixel in filled with the
  // line's colour.
  dc->Draw3dRect(&r, 0xFFFFFF, 0x000000);
  r.DeflateRect(1, 1);
  dc->FillSolidRect(&r, colours_[slot - 1]);
}

BOOL CArgumentDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Only the restore-defaults label shows the hand cursor, marking it as clickable.
  if (wnd != nullptr && static_cast<UINT>(wnd->GetDlgCtrlID()) == kIdcMARestoreDefaults) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  return CDialog::OnSetCursor(wnd, hitTest, message);
}

void CArgumentDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The low four bits of a system command are masked off before comparing, as system commands
  // require.
  if ((id & 0xFFF0) == CKivDialogBase::kAboutCommand) return;  // the About item opens nothing here
  CDialog::OnSysCommand(id, lParam);
}

void CArgumentDlg::OnDestroy() {
  // The palette is a child window, so it is destroyed here with the dialog; the destructor repeats
  // the check in case the window outlives no dialog.
  if (palette_ && ::IsWindow(palette_->m_hWnd)) palette_->DestroyWindow();
  CDialog::OnDestroy();
}
