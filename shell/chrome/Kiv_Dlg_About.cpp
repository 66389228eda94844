/*
 * Runs the skinned About box. OnInitDialog loads the strip and logo skins, makes the fonts and
 * reads the running program's version text. The first WM_ERASEBKGND makes the client-sized surface
 * and the close button. PaintSurface draws onto that surface, and every erase copies it to the
 * screen. needsPaint_ stays set until the product picture and rule skins both load, so painting
 * repeats until then. OnNcHitTest makes the strip drag the box, and the close button's
 * WM_KIV_SELECT ends it by cancel.
 */
#include "shell/chrome/Kiv_Dlg_About.h"

#include <cstdio>
#include <cstring>

#include "platform/gdi/Resources.h"
#include "platform/ui/MessageBox.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

CKiv_Dlg_About::CKiv_Dlg_About(CWnd* parent) : CDialog(kIddAbout, parent) {}

CKiv_Dlg_About::~CKiv_Dlg_About() {
  // close_ is only ever made in MakeSurface. The window check skips a button whose window has
  // already gone with the dialog's.
  if (close_ && ::IsWindow(close_->m_hWnd)) close_->DestroyWindow();
}

std::string CKiv_Dlg_About::FormatVersionText(const kiv::FileVersion& v) {
  char text[48];
  if (v.build == 0 && v.revision == 0) {
    if (v.major == 0 && v.minor == 0) return std::string();
    std::snprintf(text, sizeof text, "v%d.%d", v.major, v.minor);
  } else {
    std::snprintf(text, sizeof text, "v%d.%d.%d.%d", v.major, v.minor, v.build, v.revision);
  }
  return text;
}

std::string CKiv_Dlg_About::VersionTextOf(const std::string& nativePath) {
  kiv::FileVersion version;
  if (nativePath.empty() || !kiv::ReadProgramFileVersion(nativePath, &version)) return std::string();
  return FormatVersionText(version);
}

BOOL CKiv_Dlg_About::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!strip_.LoadBitmap(kIdbDialogStrip) || !logo_.LoadBitmap(kIdbDialogLogo)) {
    AfxMessageBox(kResourceErrorText, MB_OK);
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // stripHeight_ sets how high the strip is painted, the drag area in OnNcHitTest and the
  // picture's top. It stays 0 if the skins fail to load.
  stripHeight_ = strip_.GetSize().cy;
  titleFont_.CreateFontIndirect(&UiTheme().lfSmall);
  textFont_.CreateFontIndirect(&UiTheme().lfSmall);
  // The running program's own file, wherever the terminal was started from.
  version_ = VersionTextOf(kiv::ProgramPath());
  return TRUE;
}

bool CKiv_Dlg_About::MakeSurface(const CRect& client) {
  canvas_.Rebuild(client.Width(), client.Height());
  surfaceMade_ = true;
  const CSize button = kiv::gdi::ResourceBitmapSize(kIdbDialogClose);
  auto close = std::make_unique<CKivDesk_Button>(kIdbDialogClose, kIdbDialogCloseActive);
  // The button sits at the top edge, half its width in from the right. For a client right edge of
  // 400 and a 20-pixel skin, it spans x 370 to 390.
  const CRect rect(client.right - button.cx / 2 - button.cx, 0, client.right - button.cx / 2, button.cy);
  // A skin width of 0 fails just like a failed Create. close_ then stays null, and the caller ends
  // the dialog.
  if (button.cx == 0 || !close->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, kIdcAboutClose)) {
    return false;
  }
  close->EnableHover(TRUE);
  close_ = std::move(close);
  needsPaint_ = TRUE;
  return true;
}

BOOL CKiv_Dlg_About::OnEraseBkgnd(CDC* dc) {
  if (dc == nullptr || !strip_.GetSafeHandle()) return TRUE;
  CRect client;
  GetClientRect(&client);
  // The surface and button are made only once, at the first erase that finds the strip loaded,
  // because the client size is known by then.
  if (!surfaceMade_ && !MakeSurface(client)) {
    AfxMessageBox(kResourceErrorTextFullWidth, MB_OK);
    EndDialog(IDCANCEL);
    return FALSE;
  }
  if (!canvas_.IsReady()) return TRUE;  // made at an empty client: nothing to show
  if (needsPaint_) PaintSurface(client);
  canvas_.CopyTo(*dc, 0, 0, client.Width(), client.Height());
  return TRUE;
}

void CKiv_Dlg_About::PaintSurface(const CRect& client) {
  CDC& dc = canvas_.Dc();
  dc.FillSolidRect(&client, kBackground);
  CDC skin;
  skin.CreateCompatibleDC(&dc);
  // The picture's and the logo's skins replace the strip's; the DC's own
  // bitmap comes back at the end.
  kiv::gdi::ScopedSelect skinBitmap(skin, &strip_);
  const int oldMode = dc.SetStretchBltMode(COLORONCOLOR);
  // With COLORONCOLOR, stretching the strip's first 1-pixel column across the client repeats it
  // exactly, with no filtering.
  dc.StretchBlt(0, 0, client.Width(), stripHeight_, &skin, 0, 0, 1, stripHeight_, SRCCOPY);
  dc.SetStretchBltMode(oldMode);
  const CSize logo = logo_.GetSize();
  skin.SelectObject(&logo_);
  dc.BitBlt(client.left + kLogoLeft, 0, logo.cx, logo.cy, &skin, 0, 0, SRCCOPY);

  // The version's font replaces the title's; the DC's own comes back at the
  // end.
  kiv::gdi::ScopedSelect font(dc, &titleFont_);
  const int oldBk = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(UiTheme().clrText);
  // The title is centred vertically on the logo's height: a 40-pixel logo and 16-pixel text put it
  // at y 12.
  const CSize title = dc.GetTextExtent(kAboutTitle, static_cast<int>(std::strlen(kAboutTitle)));
  dc.TextOut(logo.cx + kTitleGap, (logo.cy - title.cy) / 2, kAboutTitle, static_cast<int>(std::strlen(kAboutTitle)));

  // While either skin fails to load, needsPaint_ stays TRUE, so the next erase repaints and tries
  // again.
  if (!picture_.GetSafeHandle()) picture_.LoadBitmap(kIdbProductPicture);
  if (!rule_.GetSafeHandle()) rule_.LoadBitmap(kIdbProductRule);
  if (picture_.GetSafeHandle() && rule_.GetSafeHandle()) {
    const CSize picture = picture_.GetSize();
    const int top = stripHeight_ + kPictureBelowStrip;
    skin.SelectObject(&picture_);
    dc.BitBlt(kPictureLeft, top, picture.cx, picture.cy, &skin, 0, 0, SRCCOPY);
    {
      CPen frame(PS_SOLID, 1, kFrame);
      kiv::gdi::ScopedSelect pen(dc, &frame);
      // The frame runs down the left edge from the strip's bottom, along the bottom edge and back
      // up the right edge. The strip itself forms the top.
      dc.MoveTo(client.left, stripHeight_);
      dc.LineTo(client.left, client.bottom - 1);
      dc.LineTo(client.right - 1, client.bottom - 1);
      dc.LineTo(client.right - 1, stripHeight_ - 1);
    }
    // The version under the picture.
    dc.SelectObject(&textFont_);
    const CSize text = dc.GetTextExtent(version_);
    // The version's position and extent are kept so that VersionRect can report them.
    versionRect_ = CRect(CPoint(kPictureLeft, top + picture.cy + kVersionBelowPicture), text);
    dc.TextOut(versionRect_.left, versionRect_.top, version_);
    needsPaint_ = FALSE;
  }
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldBk);
}

LRESULT CKiv_Dlg_About::OnNcHitTest(CPoint screenPoint) {
  CRect strip;
  GetClientRect(&strip);
  ClientToScreen(&strip);
  strip.bottom = strip.top + stripHeight_;
  // Answering HTCAPTION over the strip lets the system drag the box when the strip is pressed.
  if (strip.PtInRect(screenPoint)) return HTCAPTION;
  return CDialog::OnNcHitTest(screenPoint);
}

LRESULT CKiv_Dlg_About::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    // A WM_KIV_SELECT from any other control is consumed and returns 0 without effect.
    if (wParam == kIdcAboutClose) EndDialog(IDCANCEL);
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}
