/*
 * Turns a bar range handed over by the chart into the interval statistics and shows them in value
 * boxes and painted counts. SetData copies the range and the stock; Recompute feeds the copy, with
 * the capital rows kept for the same stock, to kiv::ComputeIntervalStatistics and writes the texts
 * into the boxes; FitValueBoxes then widens boxes and dialog to fit. OnPacket, on the I/O thread,
 * stores a newer capital history under lock_ and posts WM_KIV_INTERVAL_CAPITAL, so the recompute
 * and repaint happen on the UI thread. lock_ guards stock_ and capital_, the two fields both
 * threads touch.
 */
#include "chart/dialogs/Kiv_Dlg_Interval.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Edit.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

// The dialog's twelve label and value ids are laid out against the engine's row numbering, so a
// change to the row count or to the hidden row's index fails to compile instead of misplacing
// texts.
static_assert(kIntervalRows == kiv::kIntervalRowCount, "one value box per row of the statistics");
static_assert(kIntervalUnusedRow == kiv::kIntervalAveragePrice, "the hidden row is the weighted average");

namespace {

// The count rows painted right of the value boxes, each one text line below
// the previous plus its gap.
struct CountRow {
  const char* label;
  int gapAbove;
};
// Each gap adds to one text line's height: with a 12-pixel line, "阳线" stands 12 + 20 = 32 pixels
// below "天数", the others 14 or 22 below theirs.
constexpr CountRow kCountRowsDrawn[CKiv_Dlg_Interval::kCountRows] = {
    {"总数", 0}, {"天数", 2}, {"阳线", 20}, {"阴线", 2}, {"平线", 2}, {"上涨", 10}, {"下跌", 2}};

// Stocks compare by the whole word, a missing market byte read from the code.
bool SameStock(StockId a, StockId b) {
  // Both ids are copies taken by value, so the callers' ids keep their missing market bytes.
  FillMissingMarket(&a);
  FillMissingMarket(&b);
  return a == b;
}

}  // namespace

CKiv_Dlg_Interval::CKiv_Dlg_Interval(CNetService& service, CWnd* parent)
    : CDialogEx(kIddInterval, parent), service_(service) {
  // Ids run consecutively per row: row 8, the hidden one, gets label 62025 and value 62037.
  for (int i = 0; i < kIntervalRows; ++i) {
    labelIds_[i] = static_cast<int>(kIdcIntervalFirstLabel) + i;
    valueIds_[i] = static_cast<int>(kIdcIntervalFirstValue) + i;
  }
  background_.CreateSolidBrush(UiTheme().clrBack);
}

// The window goes first, so that no reply reaches a half-destroyed dialog.
CKiv_Dlg_Interval::~CKiv_Dlg_Interval() {
  if (m_hWnd) DestroyWindow();
}

BOOL CKiv_Dlg_Interval::SetData(const StockRecord& stock, const KLineBar* bars, int count, int first, int last,
                                DataType period, int seriesFlag) {
  // A range must lie inside the caller's array: with count 10, last 10 is refused, as is first 6
  // with last 5.
  if (!bars || first < 0 || last < 0 || first > last || last >= count) return FALSE;
  // The bar before the range carries the previous close of its first bar.
  const int from = first > 0 ? first - 1 : 0;
  // With first 5 and last 9 this copies bars 4-9 (six bars), so first_ is 1 and last_ 5; with
  // first 0 there is no earlier bar and first_ stays 0.
  bars_.assign(bars + from, bars + last + 1);
  first_ = first - from;
  last_ = last - from;
  period_ = period;
  seriesFlag_ = seriesFlag;
  {
    // OnPacket compares replies against stock_ on the I/O thread, so the copy is written under the
    // lock.
    ScopedWriteLock write(&lock_);
    stock_ = stock;
    // Title passes the name on as a C string; the forced terminator keeps that read inside the
    // array.
    stock_.name[sizeof(stock_.name) - 1] = '\0';
  }
  // Before the window exists nothing is computed here; OnInitDialog calls Recompute when the
  // dialog opens.
  if (m_hWnd) {
    Recompute();
    Invalidate(FALSE);
  }
  return TRUE;
}

INT_PTR CKiv_Dlg_Interval::RunModal(CWnd* parent) {
  // Over the chart: its top-level window and that window's pop-ups take no
  // input while the dialog is up.
  SetParentWindow(parent);
  return DoModal();
}

StockId CKiv_Dlg_Interval::OpenStock() const {
  // 0 while the dialog is not up, even when a stock was set.
  if (!m_hWnd || !shown_) return 0;
  OldReadLock read(&lock_);
  return stock_.id;
}

void CKiv_Dlg_Interval::Close() {
  if (!m_hWnd) return;
  // Cleared before EndDialog so that OpenStock reports 0 at once.
  shown_ = FALSE;
  EndDialog(IDCANCEL);
}

PacketHandler CKiv_Dlg_Interval::ReplyHandler() { return kiv::BindAlive(this, &CKiv_Dlg_Interval::OnPacket); }

StockId CKiv_Dlg_Interval::CurrentStock() const {
  OldReadLock read(&lock_);
  return stock_.id;
}

StockId CKiv_Dlg_Interval::CapitalStock() const {
  OldReadLock read(&lock_);
  return capital_.stock;
}

std::string CKiv_Dlg_Interval::Title() const {
  OldReadLock read(&lock_);
  return kiv::IntervalTitle(stock_.name, seriesFlag_);
}

bool CKiv_Dlg_Interval::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  if (type != DT_FINANCE) return true;
  kiv::CapitalHistory history;
  if (!kiv::DecodeCapitalReply(reply, &history)) return false;
  {
    ScopedWriteLock write(&lock_);
    // A late reply for the stock shown before: its history is not this one's.
    if (!SameStock(history.stock, stock_.id)) return true;
    // The history is moved in under the same lock that the stock check used, so a SetData between
    // check and store cannot pair it with another stock.
    capital_ = std::move(history);
  }
  ::PostMessage(m_hWnd, WM_KIV_INTERVAL_CAPITAL, 0, 0);
  return true;
}

LRESULT CKiv_Dlg_Interval::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_INTERVAL_CAPITAL) {
    Recompute();
    Invalidate(FALSE);
    return 0;
  }
  return CDialogEx::OnMessage(msg, wParam, lParam);
}

BOOL CKiv_Dlg_Interval::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Reset on every run, so the first paint of each run makes the boxes read-only and shows them
  // again.
  valuesShown_ = FALSE;
  PlaceWindow();
  PlaceRows();
  // The request goes out before the first Recompute; until a reply arrives that Recompute uses a
  // kept history only when it matches the stock.
  kiv::RequestIntervalData(this, service_);
  Recompute();
  return TRUE;
}

void CKiv_Dlg_Interval::PlaceWindow() {
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + (work.right - work.left) / 3;
  const int top = work.top + (work.bottom - work.top) / 2 - kAboveCentre;
  // On a 1920 x 1080 work area at 0,0 the dialog's top-left lands at 640, 340 (540 - 200); the
  // width grows by whatever FitValueBoxes has added.
  MoveWindow(left, top, kWidth + valueWidth_ - kValueWidth, kHeight, FALSE);
}

void CKiv_Dlg_Interval::PlaceRows() {
  CRect client;
  GetClientRect(&client);
  int top = client.top + kFirstRowTop;
  for (int i = 0; i < kIntervalRows; ++i) {
    CWnd* value = GetDlgItem(valueIds_[i]);
    // Every layout hides the value boxes; ShowValues or FitValueBoxes shows them again.
    if (value) value->ShowWindow(SW_HIDE);
    CWnd* label = GetDlgItem(labelIds_[i]);
    if (i == kIntervalUnusedRow) {
      if (label) label->ShowWindow(SW_HIDE);
      // The hidden row takes no step, so rows 9-11 move up: row 9 stands at 30 + 8 * 25 = 230.
      continue;
    }
    if (label) label->MoveWindow(client.left + kLabelLeft, top, kLabelWidth, kRowHeight);
    if (value) value->MoveWindow(client.left + kValueLeft, top, valueWidth_, kRowHeight);
    top += kRowStep;
  }
}

void CKiv_Dlg_Interval::Recompute() {
  std::vector<kiv::CapitalRow> rows;
  {
    OldReadLock read(&lock_);
    // A capital_.stock of 0 means no history yet; otherwise its rows are used only for the shown
    // stock, or turnover is computed without them.
    if (capital_.stock != 0 && SameStock(capital_.stock, stock_.id)) rows = capital_.rows;
  }
  // No bars (nothing set yet) gives default statistics.
  results_ = bars_.empty() ? kiv::IntervalStatistics()
                           : kiv::ComputeIntervalStatistics(bars_.data(), first_, last_, period_, rows);
  if (!m_hWnd) return;
  for (int i = 0; i < kIntervalRows; ++i) {
    if (i != kIntervalUnusedRow) SetDlgItemText(valueIds_[i], results_.texts[i].c_str());
  }
  FitValueBoxes();
}

// The value boxes are as wide as the longest value needs (never narrower
// than the template's), and the counts and the dialog's right edge move
// with them, so that no value is cut ("117.955(1464.55%)").
void CKiv_Dlg_Interval::FitValueBoxes() {
  int widest = 0;
  for (int i = 0; i < kIntervalRows; ++i) {
    if (i == kIntervalUnusedRow) continue;
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(valueIds_[i]));
    if (!edit) continue;
    CClientDC dc(edit);
    ::SelectObject(dc.GetSafeHdc(), edit->GetFontHandle());
    widest = std::max(widest, static_cast<int>(dc.GetTextExtent(results_.texts[i]).cx));
  }
  // A widest text of 130 pixels gives 140, so the dialog grows by 40 to 310 pixels and the counts
  // move from 170 to 210.
  const int width = std::max(kValueWidth, widest + kValuePadding);
  if (width == valueWidth_) return;
  valueWidth_ = width;
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, kWidth + valueWidth_ - kValueWidth, window.Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // PlaceRows hides the boxes, so boxes that were already revealed are shown again below.
  PlaceRows();
  if (valuesShown_) {
    for (int i = 0; i < kIntervalRows; ++i) {
      CWnd* value = GetDlgItem(valueIds_[i]);
      if (value && i != kIntervalUnusedRow) value->ShowWindow(SW_SHOW);
    }
  }
  Invalidate(FALSE);
}

// Returning TRUE skips the erase; OnPaint fills the whole client area itself.
BOOL CKiv_Dlg_Interval::OnEraseBkgnd(CDC*) { return TRUE; }

void CKiv_Dlg_Interval::OnPaint() {
  kiv::PaintBuffered(this, [&](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, UiTheme().clrBack);
    // The font is made once, at the first paint, from the theme's small font.
    if (!textFont_.GetSafeHandle()) textFont_.CreateFontIndirect(&UiTheme().lfSmall);
    kiv::gdi::ScopedSelect font(dc, &textFont_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(UiTheme().clrText);
    DrawTitleBand(dc, client);
    DrawCounts(dc);
  });
  // The boxes appear only after the buffered paint has covered the dialog.
  ShowValues();
}

void CKiv_Dlg_Interval::DrawTitleBand(CDC& dc, const CRect& client) {
  if (!titleTile_.GetSafeHandle()) titleTile_.LoadBitmap(kIdbDialogTitleTile);
  if (!closeSkin_.GetSafeHandle()) closeSkin_.LoadBitmap(kIdbDialogClose);
  // A bitmap that failed to load counts as 0 by 0, which gives an empty band and close rectangle.
  const CSize tile = titleTile_.GetSafeHandle() ? titleTile_.GetSize() : CSize(0, 0);
  titleBand_ = CRect(client.left, client.top, client.right, client.top + tile.cy);
  if (tile.cx > 0) {
    // The tile repeats from the left edge until it has covered the width; the last copy may run
    // past the right edge.
    for (int x = client.left; x < client.right; x += tile.cx) kiv::gdi::DrawBitmap(dc, titleTile_, x, client.top);
  }
  const CSize close = closeSkin_.GetSafeHandle() ? closeSkin_.GetSize() : CSize(0, 0);
  // The close skin sits kCloseInset from the right and is centred on the band's height.
  closeRect_ = CRect(CPoint(client.right - kCloseInset - close.cx, client.top + (tile.cy - close.cy) / 2), close);
  kiv::gdi::DrawBitmap(dc, closeSkin_, closeRect_.left, closeRect_.top);
  CRect text(client.left + kTitleLeft, titleBand_.top, closeRect_.left, titleBand_.bottom);
  // The title is clipped between kTitleLeft and the close skin.
  dc.DrawText(Title(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CKiv_Dlg_Interval::DrawCounts(CDC& dc) {
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  const int counts[kCountRows] = {results_.barCount, results_.days,  results_.rising, results_.falling,
                                  results_.flat,     results_.above, results_.below};
  int y = kCountsTop;
  for (int i = 0; i < kCountRows; ++i) {
    if (i > 0) y += metrics.tmHeight + kCountRowsDrawn[i].gapAbove;
    const std::string label = kCountRowsDrawn[i].label;
    const int left = CountsLeft();
    dc.TextOut(left, y, label);
    const int valueLeft = left + dc.GetTextExtent(label).cx + kCountValueGap;
    // Each count's value starts kCountValueGap after its own label's measured width.
    dc.TextOut(valueLeft, y, std::to_string(counts[i]) + "个");
  }
}

// The value boxes are read-only and show once the dialog has painted, so
// they never stand on an unpainted dialog.
void CKiv_Dlg_Interval::ShowValues() {
  if (valuesShown_) return;
  valuesShown_ = TRUE;
  for (int i = 0; i < kIntervalRows; ++i) {
    if (i == kIntervalUnusedRow) continue;
    CWnd* value = GetDlgItem(valueIds_[i]);
    if (!value) continue;
    if (auto* edit = dynamic_cast<CEdit*>(value)) edit->SetReadOnly(TRUE);
    value->ShowWindow(SW_SHOW);
  }
}

void CKiv_Dlg_Interval::OnLButtonDown(UINT flags, CPoint point) {
  CDialogEx::OnLButtonDown(flags, point);
  // A press on the band, except on the close skin, is handed to Windows as a caption press, which
  // drags the dialog.
  if (!titleBand_.PtInRect(point) || closeRect_.PtInRect(point)) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

void CKiv_Dlg_Interval::OnLButtonUp(UINT flags, CPoint point) {
  // Any release inside the close skin cancels, wherever the press was.
  if (closeRect_.PtInRect(point)) {
    shown_ = FALSE;
    OnCancel();
    return;
  }
  CDialogEx::OnLButtonUp(flags, point);
}

HBRUSH CKiv_Dlg_Interval::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (!dc) return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(UiTheme().clrText);
  dc->SetBkColor(UiTheme().clrBack);
  // The one theme brush paints every control's background; the dialog owns it, so it is not
  // deleted here.
  return static_cast<HBRUSH>(background_);
}

void CKiv_Dlg_Interval::OnShowWindow(BOOL show, UINT status) {
  CDialogEx::OnShowWindow(show, status);
  // shown_ follows visibility, which OpenStock checks.
  shown_ = show;
}

void CKiv_Dlg_Interval::OnDestroy() {
  shown_ = FALSE;
  CDialogEx::OnDestroy();
}
