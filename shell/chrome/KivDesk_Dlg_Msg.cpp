/*
 * Draws and runs one alert pop-up for a watch-list stock. The constructor copies the record.
 * OnInitDialog loads the title skins, places the window by its slot and starts the hold timer, and
 * OnTimer then swaps in the shrink timer and shrinks the window until End. The first paint makes
 * the kept canvas and the close button, DrawContent fills that canvas once from BodyRuns, and
 * later paints only add a bottom edge. Each way out goes through End, whose ended_ flag makes the
 * owner's WM_KIV_CLOSE_ALERT post happen once and turns later timers, paints and clicks into
 * no-ops.
 */
#include "shell/chrome/KivDesk_Dlg_Msg.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Resources.h"
#include "platform/post/Posting.h"
#include "platform/ui/MessageBox.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace {

const char* const kAlertHeadLabel = "您的自选股 ";
const char* const kAlertNewsLead = "出现新的";
const char* const kAlertBothNews = "利好和利空消息!";
const char* const kAlertGoodNews = "利好消息!";
const char* const kAlertBadNews = "利空消息!";
const char* const kAlertBuyLabel = "做多: ";
const char* const kAlertSellLabel = "做空: ";

// Width in pixels in the font currently selected into dc, so BodyRuns depends on the body font
// being selected first.
int AlertTextWidth(CDC& dc, const std::string& text) { return dc.GetTextExtent(text).cx; }

// A buy text is written only when its bit is set, and the long-zone text is also dropped when the
// short hint is set. BuyCount still counts it, which is why the side lambda keeps a label-only
// line.
bool ShowsBuyText(AlertSignalFlags flags, const AlertSignalText& signal) {
  if ((flags & signal.bit) == 0) return false;
  return signal.bit != ALERT_LONG_ZONE || (flags & ALERT_SHORT_HINT) == 0;
}

}  // namespace

// Counts every set buy bit, the hidden long-zone one included, so BodyRuns reserves lines for all
// of them.
int CKivDesk_Dlg_Msg::BuyCount(AlertSignalFlags flags) {
  int n = 0;
  for (const AlertSignalText& s : kAlertBuySignals) n += (flags & s.bit) ? 1 : 0;
  return n;
}

// Every sell text that is counted here is also shown.
int CKivDesk_Dlg_Msg::SellCount(AlertSignalFlags flags) {
  int n = 0;
  for (const AlertSignalText& s : kAlertSellSignals) n += (flags & s.bit) ? 1 : 0;
  return n;
}

std::vector<CKivDesk_Dlg_Msg::TextRun> CKivDesk_Dlg_Msg::BodyRuns(CDC& dc, const WatchAlert& alert,
                                                                  AlertSignalFlags flags, const CRect& client,
                                                                  int titleHeight) {
  std::vector<TextRun> runs;
  const int buys = BuyCount(flags), sells = SellCount(flags);
  // The name as far as its terminator, and never past its 16 bytes.
  const std::string name(alert.name, strnlen(alert.name, sizeof alert.name));
  char code[16];
  // The code is zero-padded to six digits, so code 600 reads (000600).
  std::snprintf(code, sizeof code, "(%06d)", static_cast<int>(StockCode(alert.stock)));
  const CSize head = dc.GetTextExtent(std::string(kAlertHeadLabel) + name + code);
  const int lineHeight = head.cy + 2;
  // Two fixed lines (head and news) plus ceil(n/2) lines for each side with a set bit: buys 3 and
  // sells 1 give 2 + 2 + 1 = 5 lines.
  const int lines = 2 + (buys > 0 ? (buys - 1) / 2 + 1 : 0) + (sells > 0 ? (sells - 1) / 2 + 1 : 0);
  // The block is centred on the head line's width, and every later line starts at x0 too: a
  // 220-pixel client and a 180-pixel head give x0 = 20.
  const int x0 = client.left + (client.Width() - head.cx) / 2;
  const int titleBottom = client.top + titleHeight;
  // Centres the lines in the space under the title band: with a 22-pixel band, 14-pixel lines and
  // 5 lines in a 120-pixel client, y = 22 + ((120 - 70) - 22) / 2 = 36.
  int y = titleBottom + ((client.bottom - lines * lineHeight) - titleBottom) / 2;

  const COLORREF text = kBodyText;
  runs.push_back({kAlertHeadLabel, CPoint(x0, y), text});
  // The name starts after the label's measured width and the code after the name's, so the three
  // runs read as one line in two colours.
  const int nameX = x0 + AlertTextWidth(dc, kAlertHeadLabel);
  runs.push_back({name, CPoint(nameX, y), kNameColour});
  runs.push_back({code, CPoint(nameX + AlertTextWidth(dc, name), y), text});
  y += lineHeight;
  // The suffix depends on which sides have set bits; with none set, only the lead text is written.
  std::string news = kAlertNewsLead;
  if (buys > 0 && sells > 0) {
    news += kAlertBothNews;
  } else if (buys > 0) {
    news += kAlertGoodNews;
  } else if (sells > 0) {
    news += kAlertBadNews;
  }
  runs.push_back({news, CPoint(x0, y), text});
  y += lineHeight;

  // One side: its label, then its texts two to a line from the same x.
  auto side = [&](const char* label, COLORREF labelColour, const AlertSignalText* signals, size_t count, bool buy) {
    runs.push_back({label, CPoint(x0, y), labelColour});
    const int itemX = x0 + AlertTextWidth(dc, label);
    std::string line;
    int appended = 0;
    int linesDrawn = 0;
    for (size_t i = 0; i < count; ++i) {
      const bool shown = buy ? ShowsBuyText(flags, signals[i]) : (flags & signals[i].bit) != 0;
      if (!shown) continue;
      line += signals[i].text;
      // Shown texts are joined and flushed every second one: three shown texts give a full line
      // plus a leftover line, and y advances twice.
      if (++appended % 2 == 0) {
        runs.push_back({line, CPoint(itemX, y), text});
        y += lineHeight;
        ++linesDrawn;
        line.clear();
      }
    }
    if (!line.empty()) {
      runs.push_back({line, CPoint(itemX, y), text});
      y += lineHeight;
    } else if (linesDrawn == 0) {
      // A side whose only signal is hidden still has its label's line: the
      // next side must not be written over it.
      y += lineHeight;
    }
  };
  // The buy side comes first in the rise colour, then the sell side in the fall colour. A side
  // without set bits writes nothing, matching the count in lines.
  if (buys > 0) side(kAlertBuyLabel, UiTheme().clrRise, kAlertBuySignals, std::size(kAlertBuySignals), true);
  if (sells > 0) side(kAlertSellLabel, UiTheme().clrFall, kAlertSellSignals, std::size(kAlertSellSignals), false);
  return runs;
}

CKivDesk_Dlg_Msg::CKivDesk_Dlg_Msg(int slot, const WatchAlert* alert, AlertSignalFlags flags, CWnd* owner)
    : CDialog(kIddAlert, nullptr), slot_(slot), flags_(flags), owner_(owner) {
  // The record is copied whole, so the caller's own record may go away after construction.
  if (alert != nullptr) std::memcpy(&alert_, alert, sizeof alert_);
}

CKivDesk_Dlg_Msg::~CKivDesk_Dlg_Msg() {
  // The button is a child window: it is destroyed here only while its window still exists.
  if (close_ && ::IsWindow(close_->m_hWnd)) close_->DestroyWindow();
}

BOOL CKivDesk_Dlg_Msg::Create() { return CDialog::Create(kIddAlert, nullptr); }

void CKivDesk_Dlg_Msg::End() {
  // Later calls return at once, so the owner gets exactly one WM_KIV_CLOSE_ALERT, whichever path
  // ends first.
  if (ended_) return;
  ended_ = true;
  KillTimer(ALERT_TIMER_HOLD);
  KillTimer(ALERT_TIMER_SHRINK);
  EndDialog(IDCANCEL);
  if (owner_ != nullptr && owner_->GetSafeHwnd() != nullptr) {
    ::PostMessage(owner_->GetSafeHwnd(), WM_KIV_CLOSE_ALERT, static_cast<WPARAM>(slot_), 0);
  }
}

BOOL CKivDesk_Dlg_Msg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Both skins are needed: the title height comes from the strip. Without them the pop-up ends
  // before any content is drawn.
  if (!strip_.LoadBitmap(kIdbDialogStrip) || !logo_.LoadBitmap(kIdbDialogLogo)) {
    AfxMessageBox(kResourceErrorText, MB_OK);
    End();
    return FALSE;
  }
  titleHeight_ = strip_.GetSize().cy;
  titleFont_.CreateFontIndirect(&UiTheme().lfSmall);
  bodyFont_.CreateFontIndirect(&UiTheme().lfSmall);
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The right edge sits one pixel inside the work area, and each slot sits 130 pixels above the
  // last: slot 0's bottom is work.bottom - 121, slot 1's work.bottom - 251.
  MoveWindow(work.right - (kWidth + 1), work.bottom - (kHeight + 1) - kSlotStep * slot_, kWidth, kHeight);
  // Only the hold timer starts here; OnTimer replaces it with the shrink timer after 10 seconds.
  SetTimer(ALERT_TIMER_HOLD, kAlertHoldMs);
  return TRUE;
}

// The buffered paint covers the whole client, so no erase is done.
BOOL CKivDesk_Dlg_Msg::OnEraseBkgnd(CDC*) { return TRUE; }

bool CKivDesk_Dlg_Msg::MakeCloseButton(const CRect& client) {
  if (!close_) {
    const CSize button = kiv::gdi::ResourceBitmapSize(kIdbDialogClose);
    auto close = std::make_unique<CKivDesk_Button>(kIdbDialogClose, kIdbDialogCloseActive);
    const CRect rect(client.right - kCloseRightMargin - button.cx, 1, client.right - kCloseRightMargin, button.cy + 1);
    // A zero-width skin counts as a failure just as a failed Create does. close_ then stays empty
    // and OnPaint ends the pop-up.
    if (button.cx == 0 || !close->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, kIdcAlertClose)) {
      return false;
    }
    close->EnableHover(TRUE);
    close_ = std::move(close);
  }
  return true;
}

void CKivDesk_Dlg_Msg::OnPaint() {
  kiv::PaintBuffered(this, canvas_, [this](CDC& memory, const CRect& client) {
    // After End, or without the strip skin, nothing new is painted.
    if (ended_ || !strip_.GetSafeHandle()) return false;
    // The canvas is made once, at the first client, and the button with it.
    if (canvas_.TakeNew()) {
      if (!MakeCloseButton(client)) {
        AfxMessageBox(kResourceErrorTextFullWidth, MB_OK);
        End();
        return false;
      }
      contentDirty_ = 1;  // the new canvas holds nothing yet
    }
    // The canvas keeps its first client size, so its content is drawn once and reused by every
    // later paint.
    if (contentDirty_) {
      DrawContent(client);
      contentDirty_ = 0;
    }
    // A fresh bottom edge at the current height: a shrinking pop-up keeps the
    // top of its content.
    CPen border(PS_SOLID, 1, kBorder);
    kiv::gdi::ScopedSelect pen(memory, &border);
    // This edge is drawn into the paint's buffer, not the canvas, at the current client's bottom,
    // so each shrink step gets a bottom border.
    memory.MoveTo(client.left, client.bottom - 1);
    memory.LineTo(client.right - 1, client.bottom - 1);
    return true;
  });
}

void CKivDesk_Dlg_Msg::DrawContent(const CRect& client) {
  CDC& dc = canvas_.Dc();
  dc.FillSolidRect(&client, kBackground);
  const CSize strip = strip_.GetSize();
  const int oldStretch = dc.SetStretchBltMode(COLORONCOLOR);
  // The strip's single column is stretched across the width from y = 1, just below the top border
  // line.
  kiv::gdi::StretchBitmap(dc, strip_, CRect(0, 1, client.Width(), 1 + static_cast<int>(strip.cy)), 1);
  dc.SetStretchBltMode(oldStretch);
  const CSize logo = logo_.GetSize();
  kiv::gdi::DrawBitmap(dc, logo_, client.left + 5, 1);

  CPen border(PS_SOLID, 1, kBorder);
  kiv::gdi::ScopedSelect pen(dc, &border);
  dc.MoveTo(client.left, client.top);
  dc.LineTo(client.left, client.bottom - 1);
  dc.LineTo(client.right - 1, client.bottom - 1);
  dc.LineTo(client.right - 1, client.top);
  dc.LineTo(client.left, client.top);
  // The separator under the title band lies at the logo's height.
  dc.MoveTo(client.left, client.top + logo.cy);
  dc.LineTo(client.right - 1, client.top + logo.cy);

  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // The body's font replaces the title's; the DC's own comes back at the end.
  kiv::gdi::ScopedSelect font(dc, &titleFont_);
  const COLORREF oldColour = dc.SetTextColor(UiTheme().clrText);
  // The title is placed 10 pixels right of the logo's width and centred on the logo's height.
  const CSize title = dc.GetTextExtent(kAlertTitle, static_cast<int>(std::strlen(kAlertTitle)));
  dc.TextOut(client.left + 10 + logo.cx, (logo.cy - title.cy) / 2, kAlertTitle,
             static_cast<int>(std::strlen(kAlertTitle)));

  dc.SelectObject(&bodyFont_);
  for (const TextRun& run : BodyRuns(dc, alert_, flags_, client, titleHeight_)) {
    dc.SetTextColor(run.colour);
    dc.TextOut(run.at.x, run.at.y, run.text);
  }
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}

LRESULT CKivDesk_Dlg_Msg::OnNcHitTest(CPoint screenPoint) {
  CRect band;
  GetClientRect(&band);
  ClientToScreen(&band);
  // Only the top titleHeight_ pixels of the client, in screen coordinates, count as caption.
  // Dragging works there, and clicks there never reach OnLButtonUp.
  band.bottom = band.top + titleHeight_;
  if (band.PtInRect(screenPoint)) return HTCAPTION;
  return CDialog::OnNcHitTest(screenPoint);
}

void CKivDesk_Dlg_Msg::OnTimer(UINT_PTR id) {
  if (ended_) return;
  if (id == ALERT_TIMER_HOLD) {
    KillTimer(ALERT_TIMER_HOLD);
    SetTimer(ALERT_TIMER_SHRINK, kAlertShrinkMs);
    return;
  }
  if (id != ALERT_TIMER_SHRINK) {
    CDialog::OnTimer(id);
    return;
  }
  CRect window;
  GetWindowRect(&window);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // A tick with the pointer over the window does nothing, which pauses the shrink without
  // restarting the hold.
  if (window.PtInRect(cursor)) return;  // waits while the pointer rests on it
  // Each step moves the top edge down 2 pixels. With a 22-pixel band, a 120-pixel window takes 48
  // steps to reach 24 pixels, about 2.4 seconds, and the next tick ends it.
  if (window.Height() > titleHeight_ + kShrinkStep) {
    MoveWindow(window.left, window.top + kShrinkStep, window.Width(), window.Height() - kShrinkStep);
    Invalidate(FALSE);
    return;
  }
  End();
}

void CKivDesk_Dlg_Msg::OnLButtonUp(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // Nothing is posted after End or without a live owner window.
  if (!ended_ && client.PtInRect(point) && owner_ != nullptr && owner_->GetSafeHwnd() != nullptr) {
    // The receiver deletes it; freed here when the post fails.
    kiv::PostOwned(owner_->GetSafeHwnd(), WM_KIV_OPEN_STOCK, std::make_unique<StockId>(alert_.stock),
                   KIV_ORIGIN_WATCHLIST);
  }
  CDialog::OnLButtonUp(flags, point);
}

LRESULT CKivDesk_Dlg_Msg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    // A WM_KIV_SELECT from any other control id is swallowed without effect.
    if (wParam == kIdcAlertClose) End();
    return 0;
  }
  return CDialog::OnMessage(msg, wParam, lParam);
}
