/*
 * Runs the countdown notice. OnInitDialog loads the skins and fonts, fills the text control,
 * places the window and starts a 1 ms timer that hands over to a one-second tick. Each tick lowers
 * m_nSeconds and repaints only the number's rectangle. Every paint goes through Draw, which ends
 * with DrawCountdown, so full and partial repaints show the same number. Presses are matched
 * against fixed client rectangles for the close mark and the buttons; any other press drags the
 * window.
 */
#include "shell/notice/KivUpWarnDlg.h"

#include <cstdio>

#include "platform/core/PaintBuffered.h"
#include "platform/core/WinUser.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "shell/notice/NoticeIds.h"

CKivUpWarnDlg::CKivUpWarnDlg(CWnd* parent) : CDialogEx(kIddUpWarn, parent), owner_(parent) {}

CKivUpWarnDlg::~CKivUpWarnDlg() = default;

// The 16-byte buffer holds any int's digits plus the leading zero, so nothing is cut off.
std::string CKivUpWarnDlg::CountdownText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, seconds < 10 ? "0%d" : "%d", seconds);
  return text;
}

BOOL CKivUpWarnDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetDlgItemText(kIdcUpWarnText, "");
  // backgroundSize_ stays zero when the skin fails to load, and Place then keeps the template's
  // window size.
  if (background_.LoadBitmap(kIdbUpWarnBackground)) backgroundSize_ = background_.GetSize();
  firstButton_.LoadBitmap(kIdbUpWarnOk);
  secondButton_.LoadBitmap(kIdbUpWarnCancel);
  lineFont_.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 32, "宋体");
  numberFont_.CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 32, "宋体");
  bodyBrush_.CreateSolidBrush(kBody);
  SetDlgItemText(kIdcUpWarnText, m_strText.c_str());
  Place();
  SetTimer(kUpWarnStartTimer, kUpWarnStartMs);
  return TRUE;
}

// Centres a bitmap-sized window on around: with around 1920 wide from 0 and a 400-wide bitmap,
// left is 0 + (1920 - 400) / 2 = 760.
void CKivUpWarnDlg::Place() {
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  CRect around = work;
  if (owner_ != nullptr && ::IsWindow(owner_->m_hWnd)) {
    owner_->GetWindowRect(&around);
    // A parent whose centre is off the work area (a monitor that is gone,
    // a window moved away) would take the notice with it.
    if (!work.PtInRect(around.CenterPoint())) around = work;
  }
  CRect window;
  GetWindowRect(&window);
  const int width = backgroundSize_.cx > 0 ? static_cast<int>(backgroundSize_.cx) : window.Width();
  const int height = backgroundSize_.cy > 0 ? static_cast<int>(backgroundSize_.cy) : window.Height();
  // Inside the work area also when the parent lies partly off it.
  const RECT place = kiv::KeptInWorkArea(
      CRect(CPoint(around.left + (around.Width() - width) / 2, around.top + (around.Height() - height) / 2),
            CSize(width, height)));
  MoveWindow(place.left, place.top, width, height);
}

// Each timer is killed first, so every tick fires once; the tick is re-armed only after the number
// has been redrawn.
void CKivUpWarnDlg::OnTimer(UINT_PTR id) {
  if (id == kUpWarnStartTimer) {
    KillTimer(kUpWarnStartTimer);
    SetTimer(kUpWarnTickTimer, kUpWarnTickMs);
    return;
  }
  if (id == kUpWarnTickTimer) {
    KillTimer(kUpWarnTickTimer);
    // A count of zero or less ends the dialog at the first tick, about a second after it opens.
    if (m_nSeconds <= 0) {
      EndDialog(IDOK);
      return;
    }
    --m_nSeconds;
    RedrawCountdown();
    SetTimer(kUpWarnTickTimer, kUpWarnTickMs);
    return;
  }
  CDialogEx::OnTimer(id);
}

BOOL CKivUpWarnDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void CKivUpWarnDlg::OnPaint() {
  kiv::PaintBuffered(this, [this](CDC& memory, const CRect& client) { Draw(memory, client); });
}

void CKivUpWarnDlg::Draw(CDC& memory, const CRect& client) {
  memory.FillSolidRect(&client, kBody);

  kiv::gdi::DrawBitmap(memory, background_, 0, 0);
  const int buttonTop = client.bottom - kButtonTop;
  // Any mode other than 2 shows one button, the OK skin, at the second position.
  if (m_nMode == 2) {
    kiv::gdi::DrawBitmap(memory, firstButton_, client.left + kFirstButtonLeft, buttonTop);
    kiv::gdi::DrawBitmap(memory, secondButton_, client.left + kSecondButtonLeft, buttonTop);
  } else {
    kiv::gdi::DrawBitmap(memory, firstButton_, client.left + kSecondButtonLeft, buttonTop);
  }

  {
    kiv::gdi::ScopedSelect font(memory, &lineFont_);
    memory.SetBkMode(OPAQUE);
    memory.SetBkColor(kBody);
    memory.SetTextColor(kLineText);
    // The line is drawn in two pieces; the gap between them holds the number box at kNumberLeft.
    memory.TextOut(client.left + kLineLeft, client.bottom - kLineTop, "窗口将在");
    memory.TextOut(client.left + kLineRestLeft, client.bottom - kLineTop, "秒后自动执行确定选项!");
  }
  DrawCountdown(memory);
}

// Built from the live client rectangle, so RedrawCountdown can use it outside a paint.
CRect CKivUpWarnDlg::NumberRect() const {
  CRect client;
  GetClientRect(&client);
  const int top = client.bottom - kNumberTop;
  return CRect(client.left + kNumberLeft, top, client.left + kNumberLeft + kNumberWidth, top + 16);
}

void CKivUpWarnDlg::DrawCountdown(CDC& dc) {
  const CRect box = NumberRect();
  // The last number's digits go with the body behind them.
  dc.FillSolidRect(&box, kBody);
  kiv::gdi::ScopedSelect font(dc, &numberFont_);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(kBody);
  dc.SetTextColor(kNumberText);
  dc.TextOut(box.left, box.top, CountdownText(m_nSeconds));
}

void CKivUpWarnDlg::RedrawCountdown() {
  const CRect box = NumberRect();
  // The rectangle is not erased, and UpdateWindow paints it now instead of waiting for the message
  // queue.
  InvalidateRect(&box, FALSE);
  UpdateWindow();
}

// Bounds are strict: with a client bottom of 200 and a left of 310, x runs 311..379 and y runs
// 151..174.
bool CKivUpWarnDlg::InRow(const CPoint& point, int left) const {
  CRect client;
  GetClientRect(&client);
  return point.x > client.left + left && point.x < client.left + left + kButtonWidth &&
         point.y > client.bottom - kButtonTop && point.y < client.bottom - kButtonBottom;
}

void CKivUpWarnDlg::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The close mark is tested before the buttons.
  if (point.x > client.right - kCloseLeft && point.x < client.right - kCloseRight && point.y > client.top + kCloseTop &&
      point.y < client.top + kCloseBottom) {
    EndDialog(IDCANCEL);
    return;
  }
  if (m_nMode == 2) {
    if (InRow(point, kFirstButtonLeft)) {
      EndDialog(IDOK);
      return;
    }
    if (InRow(point, kSecondButtonLeft)) {
      EndDialog(IDCANCEL);
      return;
    }
  } else if (InRow(point, kSecondButtonLeft)) {
    EndDialog(IDOK);
    return;
  }
  CDialogEx::OnLButtonDown(flags, point);
  // A press anywhere else is turned into a caption press, so the system's move loop drags the
  // window.
  CPoint screen = point;
  ClientToScreen(&screen);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

HBRUSH CKivUpWarnDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  if (ctlColor == CTLCOLOR_STATIC) {
    // Dark text on the light body, as a static shows on it by default.
    dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(kBody);
    return static_cast<HBRUSH>(bodyBrush_.GetSafeHandle());
  }
  return brush;
}
