/*
 * Runs the risk-disclosure dialog: OnInitDialog lays out the owner-drawn buttons by mode, fills
 * the rich text view and sizes parts of it with SetRangeFormat. In mode 1 each view update sets
 * viewChanged_, the next OnSetCursor runs EvaluateGate to swap hint and consent box by scroll
 * position, and a consent click shows or hides accept and decline. ScrollTrack and ScrollThumb
 * give the self-drawn scroll bar's geometry to both Draw and the mouse handlers.
 */
#include "shell/account/MZSMDlg.h"

#include <algorithm>
#include <string_view>

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Resources.h"
#include "platform/sys/GbkText.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichTextView.h"
#include "shell/account/AccountIds.h"
#include "shell/account/RiskDisclosureText.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace {

// The first occurrence of pattern that starts on a character of the GBK text.
size_t FindInGbk(std::string_view text, std::string_view pattern) {
  // An empty or over-long pattern finds nothing.
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (text.compare(i, pattern.size(), pattern) == 0) return i;
    // A lead byte's next byte is its trail, so i steps over it: matches are only tried where a
    // character starts.
    if (kiv::IsGbkLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

}  // namespace

// Any mode other than 1 acts as the reading mode.
CMZSMDlg::CMZSMDlg(int mode, CWnd* parent)
    : CDialogEx(kIddRiskDisclosure, parent), mode_(mode), text_(kRiskDisclosureText) {}

CMZSMDlg::~CMZSMDlg() = default;

// Null when the control is missing or of another class; every caller checks.
CRichTextView* CMZSMDlg::View() const { return dynamic_cast<CRichTextView*>(GetDlgItem(kIdcRiskText)); }

// Warns, then ends the dialog through OnCancel before it can run without its buttons.
void CMZSMDlg::ResourceError() {
  ::MessageBox(m_hWnd, "程序资源错误!", UiTheme().strMsgCaption.c_str(), MB_OK);
  OnCancel();
}

bool CMZSMDlg::MakeButton(std::unique_ptr<CKivDesk_Button>& button, UINT normal, UINT active, int id, const CRect& rect,
                          bool hover) {
  // A failed Create leaves the pointer null, which ShowChoice treats as no button.
  button = std::make_unique<CKivDesk_Button>(normal, active);
  if (!button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, static_cast<UINT>(id))) {
    button.reset();
    return false;
  }
  button->EnableHover(hover ? TRUE : FALSE);
  return true;
}

BOOL CMZSMDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  titleBand_.LoadBitmap(kIdbTitleBand);
  logo_.LoadBitmap(kIdbTitleLogo);
  font_.CreateFontIndirect(&UiTheme().lfNormal);
  blackBrush_.CreateSolidBrush(kBody);
  CRect client;
  GetClientRect(&client);

  if (mode_ == 1) {
    const CSize close = kiv::gdi::ResourceBitmapSize(kIdbTitleCloseNormal);
    const CRect rect(client.right - 5 - close.cx, 1, client.right - 5, close.cy + 1);
    if (close.cx == 0 || !MakeButton(close_, kIdbTitleCloseNormal, kIdbTitleCloseActive, kIdcDialogClose, rect, true)) {
      ResourceError();
      return FALSE;
    }
  }
  // The bottom row, 20 pixels above the bottom edge.
  const int width = client.Width();
  const CSize acceptSize = kiv::gdi::ResourceBitmapSize(mode_ == 1 ? kIdbAcceptButton : kIdbOkButton);
  const CSize declineSize = kiv::gdi::ResourceBitmapSize(kIdbDeclineButton);
  const int rowTop = client.bottom - 20 - static_cast<int>(kiv::gdi::ResourceBitmapSize(kIdbAcceptButton).cy);
  bool made;
  if (mode_ == 1) {
    // With width 500 and both bitmaps 80 wide: acceptLeft = (500 - 200) / 2 = 150, declineLeft =
    // 150 + 80 + 40 = 270, so the pair spans 150 to 350 with a 40-pixel gap.
    const int acceptLeft = static_cast<int>((width - 2.5 * acceptSize.cx) / 2);
    const int declineLeft = acceptLeft + static_cast<int>(acceptSize.cx) + static_cast<int>(declineSize.cx) / 2;
    made = acceptSize.cx > 0 && declineSize.cx > 0 &&
           MakeButton(accept_, kIdbAcceptButton, kIdbAcceptButton, kIdcDialogAccept,
                      CRect(acceptLeft, rowTop, acceptLeft + acceptSize.cx, client.bottom - 20), true) &&
           MakeButton(decline_, kIdbDeclineButton, kIdbDeclineButton, kIdcDialogDecline,
                      CRect(declineLeft, rowTop, declineLeft + declineSize.cx, client.bottom - 20), true);
  } else {
    // Centred: width 500 and an 80-wide bitmap give right = 290, left = 210.
    const int right = width / 2 + static_cast<int>(acceptSize.cx) / 2;
    made = acceptSize.cx > 0 && MakeButton(accept_, kIdbOkButton, kIdbOkButton, kIdcDialogAccept,
                                           CRect(right - acceptSize.cx, rowTop, right, client.bottom - 20), true);
  }
  if (!made) {
    ResourceError();
    return FALSE;
  }

  // Hidden in both modes; only EvaluateGate shows it.
  if (CWnd* consent = GetDlgItem(kIdcRiskConsent)) consent->ShowWindow(SW_HIDE);
  CWnd* hint = GetDlgItem(kIdcRiskHint);
  if (mode_ == 1) {
    if (hint) {
      hint->SetWindowText(kHint);
      hint->ShowWindow(SW_SHOW);
    }
    accept_->ShowWindow(SW_HIDE);
    decline_->ShowWindow(SW_HIDE);
  } else if (hint) {
    hint->ShowWindow(SW_HIDE);
  }

  if (CRichTextView* view = View()) {
    view->SetWindowText(text_.c_str());
    // Posted, so they reach the view once initialisation is done.
    view->PostMessage(WM_VSCROLL, SB_TOP, 0);
    view->PostMessage(WM_KILLFOCUS, 0, 0);
    // 220 twips is 11 points, 180 is 9; the two text ranges are formatted after the middle lines
    // that may hold them.
    SetRangeFormat(kRangeFirstLine, nullptr, TRUE, 220);
    SetRangeFormat(kRangeMiddleLines, nullptr, FALSE, 180);
    SetRangeFormat(kRangeText, kRiskDeclaration, TRUE, 180);
    SetRangeFormat(kRangeText, kRiskDisclaimerHeading, TRUE, 220);
  }
  // A text that needs no scrolling never reports a scroll: the gate looks
  // once the dialog is up.
  if (mode_ == 1) PostMessage(WM_KIV_RISK_GATE, 0, 0);
  return TRUE;
}

void CMZSMDlg::SetRangeFormat(int range, const char* text, BOOL bold, int heightTwips) {
  CRichTextView* view = View();
  if (view == nullptr) return;
  // Read anew each call, so offsets match the view's current text.
  const std::string plain = view->GetPlainText();
  size_t start = 0, end = 0;
  switch (range) {
    case kRangeFirstLine: {
      const size_t feed = kiv::FindCharGbk(plain, '\n');
      // "AB\nCD\nEF" has its first feed at 2, so 0 to 3 is formatted; with no feed, all of it.
      end = feed == std::string::npos ? plain.size() : feed + 1;
      break;
    }
    case kRangeText: {
      if (text == nullptr) return;
      start = FindInGbk(plain, text);
      if (start == std::string::npos) return;
      end = start + std::string_view(text).size();
      break;
    }
    case kRangeMiddleLines: {
      const size_t feed = kiv::FindCharGbk(plain, '\n');
      const size_t last = plain.rfind('\n');  // a line feed is never a GBK trail byte
      // In "AB\nCD\nEF" the feeds at 2 and 5 give 3 to 6, "CD" with its feed; fewer than two feeds
      // leave nothing.
      if (feed == std::string::npos || last == feed) return;
      start = feed + 1;
      end = last + 1;
      break;
    }
    default: return;
  }
  // Integer division: 220 gives 11 points, 190 would give 9.
  view->FormatRange(start, end, bold != FALSE, heightTwips / 20);
}

void CMZSMDlg::ShowChoice(bool show) {
  // The null checks cover mode 2's missing decline button.
  if (accept_) accept_->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (decline_) decline_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMZSMDlg::EvaluateGate() {
  CRichTextView* view = View();
  // A ticked box stops the gate, so scrolling back cannot hide it.
  if (view == nullptr || mode_ != 1 || IsDlgButtonChecked(kIdcRiskConsent) == BST_CHECKED) return;
  int lowest = 0, highest = 0;
  view->GetScrollRange(&lowest, &highest);
  const int position = view->GetScrollPos();
  // Highest 400 gives threshold 300, opened from 301; highest 3 gives threshold 3, opened only by
  // position 3; highest 0, a text with no scroll, opens at position 0.
  const int threshold = highest - highest / 4;
  // Past three quarters of the range opens it, and so does the end of a
  // range too short for a quarter of it to be a whole pixel.
  const bool open = position > threshold || position >= highest;
  // Scrolling back above the threshold before ticking hides the box again.
  if (CWnd* consent = GetDlgItem(kIdcRiskConsent)) consent->ShowWindow(open ? SW_SHOW : SW_HIDE);
  if (CWnd* hint = GetDlgItem(kIdcRiskHint)) hint->ShowWindow(open ? SW_HIDE : SW_SHOW);
}

void CMZSMDlg::OnOK() {
  if (mode_ == 1 && !(accept_ && accept_->IsWindowVisible())) return;  // not accepted yet
  CDialogEx::OnOK();
}

BOOL CMZSMDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Repaints only the bar so the thumb follows the text; the gate waits for the next OnSetCursor.
  if (id == kIdcRiskText && code == EN_UPDATE) {
    viewChanged_ = 1;
    CRect bar = ScrollTrack();
    InvalidateRect(&bar, FALSE);
    return TRUE;
  }
  if (id == kIdcRiskConsent && code == BN_CLICKED) {
    ShowChoice(IsDlgButtonChecked(kIdcRiskConsent) == BST_CHECKED);
    return TRUE;
  }
  return CDialogEx::OnCommand(wParam, lParam);
}

BOOL CMZSMDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Runs at most once per burst of view changes.
  if (viewChanged_ && mode_ == 1 && IsDlgButtonChecked(kIdcRiskConsent) != BST_CHECKED) {
    EvaluateGate();
    viewChanged_ = 0;
  }
  return CDialogEx::OnSetCursor(wnd, hitTest, message);
}

LRESULT CMZSMDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    switch (static_cast<int>(wParam)) {
      case kIdcDialogClose:
      case kIdcDialogDecline: OnCancel(); break;
      // Goes to the base OnOK directly; the button is only clickable while shown.
      case kIdcDialogAccept: CDialogEx::OnOK(); break;
      default: break;
    }
    return 0;
  }
  if (msg == WM_KIV_RISK_GATE) {
    EvaluateGate();
    return 0;
  }
  return CDialogEx::OnMessage(msg, wParam, lParam);
}

HBRUSH CMZSMDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  const int id = wnd != nullptr ? wnd->GetDlgCtrlID() : 0;
  if (id == kIdcRiskHint || id == kIdcRiskConsent) {
    dc->SetTextColor(0xFFFFFF);
    dc->SetBkColor(kBody);
    return static_cast<HBRUSH>(blackBrush_.GetSafeHandle());
  }
  return brush;
}

LRESULT CMZSMDlg::OnNcHitTest(CPoint screenPoint) {
  CRect band;
  GetClientRect(&band);
  // Without the band bitmap the draggable area has zero height.
  band.bottom = band.top + (titleBand_.GetSafeHandle() ? static_cast<int>(titleBand_.GetSize().cy) : 0);
  ClientToScreen(&band);
  if (band.PtInRect(screenPoint)) return HTCAPTION;
  return CDialogEx::OnNcHitTest(screenPoint);
}

BOOL CMZSMDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

CRect CMZSMDlg::ScrollTrack() const {
  CWnd* view = GetDlgItem(kIdcRiskText);
  if (view == nullptr) return CRect();
  CRect r;
  view->GetWindowRect(&r);
  ScreenToClient(&r);
  // A view ending at x 400 gives a track from 403 to 411; no view gives an empty rect, read as no
  // bar.
  return CRect(r.right + kScrollGap, r.top, r.right + kScrollGap + kScrollWidth, r.bottom);
}

CRect CMZSMDlg::ScrollThumb() const {
  const CRect track = ScrollTrack();
  CRichTextView* view = View();
  if (view == nullptr || track.IsRectEmpty()) return CRect();
  // At least 1 to keep the division below defined.
  const int content = std::max(1, view->GetContentHeight());
  CRect page;
  view->GetClientRect(&page);
  const int height = track.Height();
  // Track 300, page 300 and content 1200 give a 75-pixel thumb, bounded by 12 and the track.
  const int thumb = std::clamp(height * page.Height() / content, 12, height);
  int lowest = 0, highest = 0;
  view->GetScrollRange(&lowest, &highest);
  // Room 225 at position 450 of 900 gives offset 112; no range keeps it at the top.
  const int top = highest > 0 ? (height - thumb) * view->GetScrollPos() / highest : 0;
  return CRect(track.left, track.top + top, track.right, track.top + top + thumb);
}

void CMZSMDlg::ScrollToThumbAt(int y) {
  CRichTextView* view = View();
  const CRect track = ScrollTrack();
  const CRect thumb = ScrollThumb();
  const int room = track.Height() - thumb.Height();
  if (view == nullptr || room <= 0) return;
  int lowest = 0, highest = 0;
  view->GetScrollRange(&lowest, &highest);
  // The inverse of ScrollThumb: top 112 of room 225 with highest 900 gives position 448.
  const int top = std::clamp(y - dragOffset_ - static_cast<int>(track.top), 0, room);
  view->SetScrollPos(highest * top / room);
}

void CMZSMDlg::OnLButtonDown(UINT flags, CPoint point) {
  const CRect thumb = ScrollThumb();
  if (thumb.PtInRect(point)) {
    dragging_ = true;
    // The offset stops the thumb jumping to the pointer; capture keeps moves coming outside the
    // dialog.
    dragOffset_ = point.y - thumb.top;
    SetCapture();
    return;
  }
  CRichTextView* view = View();
  if (ScrollTrack().PtInRect(point) && view != nullptr) {
    // Above the thumb pages up, below pages down.
    view->SendMessage(WM_VSCROLL, point.y < thumb.top ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return;
  }
  CDialogEx::OnLButtonDown(flags, point);
}

void CMZSMDlg::OnMouseMove(UINT flags, CPoint point) {
  if (dragging_) {
    ScrollToThumbAt(point.y);
    return;
  }
  CDialogEx::OnMouseMove(flags, point);
}

void CMZSMDlg::OnLButtonUp(UINT flags, CPoint point) {
  if (dragging_) {
    dragging_ = false;
    ::ReleaseCapture();
    return;
  }
  CDialogEx::OnLButtonUp(flags, point);
}

void CMZSMDlg::OnCaptureChanged(CWnd* wnd) {
  // Ends the drag however capture is lost.
  dragging_ = false;
  CDialogEx::OnCaptureChanged(wnd);
}

void CMZSMDlg::OnPaint() {
  // Buffered; OnEraseBkgnd leaves every pixel to Draw.
  kiv::PaintBuffered(this, [this](CDC& memory, const CRect& client) { Draw(memory, client); });
}

void CMZSMDlg::Draw(CDC& memory, const CRect& client) {
  // Black first, so parts without a skin bitmap match the body.
  memory.FillSolidRect(&client, kBody);

  int bandHeight = 0;
  if (titleBand_.GetSafeHandle()) {
    // The band's first column, stretched across.
    bandHeight = static_cast<int>(titleBand_.GetSize().cy);
    kiv::gdi::StretchBitmap(memory, titleBand_, CRect(0, 0, client.Width(), bandHeight), 1);
  }
  kiv::gdi::DrawBitmap(memory, logo_, 0, 0);
  {
    kiv::gdi::ScopedSelect font(memory, &font_);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(0xFFFFFF);
    CRect caption(0, 0, client.Width(), bandHeight);
    memory.DrawText(kCaption, -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  const CRect track = ScrollTrack();
  // Drawn only while the view exists.
  if (!track.IsRectEmpty()) {
    memory.FillSolidRect(&track, kScrollTrack);
    const CRect thumb = ScrollThumb();
    memory.FillSolidRect(&thumb, kScrollThumb);
  }
}
