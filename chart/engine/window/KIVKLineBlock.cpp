// CKIVKLineBlock: creation, layout, messages, timers, the view changes of
// zoom, drag and crosshair, the context menu and its two dialogs.
#include "chart/engine/window/KIVKLineBlock.h"

#include <algorithm>
#include <cstring>

#include "chart/engine/ChartIds.h"
#include "chart/engine/KLineViewState.h"
#include "data/CachePath.h"
#include "platform/core/PaintBuffered.h"
#include "platform/core/WinUser.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/DeskPageCommands.h"

namespace kiv {

namespace {

constexpr int kClickSlack = 5;      // a release nearer than this to the press is a click
constexpr int kRightDragSlack = 6;  // a right-button move from this far draws the selection

// The adjusted series when one exists and either the ex-rights display bit is on or the period is
// a derived one; otherwise null, and callers use the raw series.
const CKLineSeries* AdjustedIfShown(const ChartModel& model) {
  const CKLineSeries* adjusted = model.AdjustedSeries();
  if (adjusted && ((model.DisplayOptions() & kExRightsBit) || IsDerivedSeriesPeriod(model.GetDataType()))) {
    return adjusted;
  }
  return nullptr;
}

}  // namespace

int MASettingsRecordOf(StockId stock, int periodSlot) {
  // Period slot to settings record, 0 meaning no record. On market 4, slots 0, 1 and 2 map to
  // records 1, 7 and 8 (slot 2 gives 7); elsewhere slots 1..kMASlotCount map to themselves.
  if (StockMarket(stock) == kMarketFourthBoard) {
    static const int kRecords[3] = {1, 7, 8};
    return periodSlot >= 0 && periodSlot <= 2 ? kRecords[periodSlot] : 0;
  }
  return periodSlot >= 1 && periodSlot <= kMASlotCount ? periodSlot : 0;
}

CKIVKLineBlock::CKIVKLineBlock(ChartServices services, CCongfig* config, ChartDialogMaker* dialogs)
    : model_(*this, services), config_(config), dialogs_(dialogs) {
  if (dialogs_) m_IntervalDlg = dialogs_->MakeIntervalDialog();
}

CKIVKLineBlock::~CKIVKLineBlock() { DestroyWindow(); }

// ---------------------------------------------------------------- host

BOOL CKIVKLineBlock::PostToChart(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Posted, so the message is handled later from the chart thread's queue; the result is
  // PostMessage's.
  return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

LRESULT CKIVKLineBlock::SendToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  return parent ? parent->SendMessage(msg, wParam, lParam) : 0;
}

void CKIVKLineBlock::SetChartTimer(UINT id, UINT elapseMs) {
  // Before the window exists the calls do nothing.
  if (m_hWnd) CWnd::SetTimer(id, elapseMs);
}

void CKIVKLineBlock::KillChartTimer(UINT id) {
  if (m_hWnd) CWnd::KillTimer(id);
}

CWinThreadPtr CKIVKLineBlock::StartWorker(AFX_THREADPROC proc, void* param) { return AfxBeginThread(proc, param); }

// Seconds since 1970; the milliseconds are cut off by integer division.
int64_t CKIVKLineBlock::Now() const { return CurrentClock().UnixTimeMs() / 1000; }

void CKIVKLineBlock::InvalidateChart() {
  // FALSE keeps the background unerased; painting is buffered and covers the whole client area.
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

// ---------------------------------------------------------------- operations

void CKIVKLineBlock::SetStock(StockId* id, DataType period) {
  if (!id) return;
  model_.SetStock(id, period);
  // The statistics of another stock are not left open over this one.
  if (m_IntervalDlg) {
    const StockId open = m_IntervalDlg->OpenStock();
    // OpenStock returns 0 when the dialog is not open.
    if (open != 0 && open != model_.GetStockId()) m_IntervalDlg->Close();
  }
  holdingRunShown_ = false;
  holdingRunBar_ = -1;
  CollectExRightsDates();  // another stock's ex-rights days are not this one's
}

void CKIVKLineBlock::SetMidTermMarks(int on) {
  m_MidTermMarks = on;
  model_.RequestRedraw();
  InvalidateChart();
}

void CKIVKLineBlock::SetHoldingView(bool on) {
  if (on) {
    m_MenuOptions |= kHoldingViewBit;
  } else {
    m_MenuOptions &= static_cast<uint16_t>(~kHoldingViewBit);
  }
  model_.RequestRedraw();
  InvalidateChart();
}

int CKIVKLineBlock::StartIndex() const {
  const CKLineSeries* series = model_.Series();
  // The shared first bar is set by every chart, so it is clamped to this chart's count.
  return ClampBarIndex(g_data.m_StartIndex, series ? series->GetCount() : 0);
}

const CKLineSeries* CKIVKLineBlock::PaintSeries(int start) const {
  const CKLineSeries* adjusted = AdjustedIfShown(model_);
  // The adjusted series is used only if it has bars past `start`; otherwise the raw one is.
  if (adjusted && adjusted->GetCount() > start) return adjusted;
  return model_.Series();
}

void CKIVKLineBlock::ZoomIn(int* n) { Rezoom(n, &DecreaseDisplayLevel); }

void CKIVKLineBlock::ZoomOut(int* n) { Rezoom(n, &IncreaseDisplayLevel); }

void CKIVKLineBlock::Rezoom(int* n, int (*changeLevel)(int)) {
  const CKLineSeries* series = model_.Series();
  // A missing or non-positive step count, or a missing series, leaves the view as it is.
  if (!n || *n < 1 || !series) return;
  const int width = plots_.price.Width();
  const int before = ZoomVisibleBars(width, g_data.zoomLevel);
  // The level changes first, so the count after is read at the new level and the last visible bar
  // stays in place.
  changeLevel(*n);
  g_data.m_StartIndex =
      ZoomAnchoredStart(series->GetCount(), StartIndex(), before, ZoomVisibleBars(width, g_data.zoomLevel));
  // The pointer goes back to the stored crosshair point. crosshairRefresh_ makes the next mouse
  // move update the crosshair even at the same point.
  SetCursorPos(g_data.crosshairX, g_data.crosshairY);
  crosshairRefresh_ = true;
  model_.RequestRedraw();
  InvalidateChart();
}

int CKIVKLineBlock::BarIndexAtPoint(POINT screen) const {
  if (!model_.Series()) return -1;
  POINT client = screen;
  ScreenToClient(&client);
  // Returns a slot counted from the first visible bar, not a series index; callers add StartIndex.
  return BarSlotAtX(client.x, plots_.price.left, g_data.zoomLevel);
}

int CKIVKLineBlock::BarCenterX(int slot) const {
  // For example, candle 5, step 7, slot 3 and plot left 60 give 2 + 21 + 60 = 83.
  return ZoomCandleWidth(g_data.zoomLevel) / 2 + ZoomStep(g_data.zoomLevel) * slot + plots_.price.left;
}

bool CKIVKLineBlock::InPlots(CPoint client) const {
  return plots_.price.PtInRect(client) || plots_.volume.PtInRect(client);
}

CPoint CKIVKLineBlock::CrosshairClientPoint() const {
  // The crosshair is kept in screen coordinates and turned into client ones here.
  POINT p{g_data.crosshairX, g_data.crosshairY};
  ScreenToClient(&p);
  return CPoint(p);
}

// ---------------------------------------------------------------- creation and layout

int CKIVKLineBlock::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  KivUiTheme& theme = UiTheme();
  axisFont_.CreateFontIndirect(&theme.lfSmall);
  LOGFONT legend = theme.lfSmall;
  // The legend font is three units smaller than the small theme font, but never below 9.
  legend.lfHeight = std::max<LONG>(9, legend.lfHeight - 3);
  legendFont_.CreateFontIndirect(&legend);
  panelFont_.CreateFontIndirect(&theme.lfSmall);
  tipFont_.CreateFontIndirect(&theme.lfNormal);
  CDC measure;
  CSize label;
  {
    gdi::ScopedSelect font(measure, &axisFont_);
    label = measure.GetTextExtent("20000000");
  }
  // Margin and label height are shared through g_data by every chart: the width of an eight-digit
  // label plus 2, and its height plus 4.
  g_data.leftMargin = label.cx + 2;
  g_data.labelHeight = label.cy + 4;
  // markBitmapLoads_ counts the loads that succeeded.
  if (markBitmap_.LoadBitmap(IDB_SIGNAL_MARK)) ++markBitmapLoads_;
  noteBrush_.CreateSolidBrush(0xCC8800);
  // The hollow-candle and grid bits are read from the config at creation.
  ReadMenuOptionWords();
  return 0;
}

void CKIVKLineBlock::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  // On the first size the old width is 0, so no anchoring happens.
  const int oldWidth = plots_.price.Width();
  plots_ = LayoutKLinePlots(client, g_data.leftMargin);
  // A wider or narrower chart (the view enlarged or restored) keeps its last
  // visible bar at the right edge, as a zoom does: the newest bars stay in
  // sight.
  const CKLineSeries* series = model_.Series();
  // For example, 200 bars, first bar 150 and 50 visible become 40 visible from 160, so bar 199
  // stays last.
  if (series && series->GetCount() > 0 && oldWidth > 0 && plots_.price.Width() != oldWidth) {
    g_data.m_StartIndex =
        ZoomAnchoredStart(series->GetCount(), StartIndex(), ZoomVisibleBars(oldWidth, g_data.zoomLevel),
                          ZoomVisibleBars(plots_.price.Width(), g_data.zoomLevel));
  }
  // The model gets the width for its own right-aligning after loads.
  model_.SetPlotWidth(plots_.price.Width());
  // Both layers are released so the next paint makes them at the new size.
  chartLayer_.Release();
  overlayLayer_.Release();
  model_.RequestRedraw();
  InvalidateChart();
}

void CKIVKLineBlock::OnPaint() {
  PaintBuffered(this, overlayLayer_, [&](CDC& overlay, const CRect& client) {
    // A chart layer made anew (the first paint, a new size) is drawn before
    // it is shown.
    if (!chartLayer_.IsReady() || chartLayer_.Size() != client.Size()) {
      // A layer that cannot be made leaves this paint undone.
      if (!chartLayer_.Fit(client.Width(), client.Height())) return;
      model_.RequestRedraw();
    }
    // The chart layer is redrawn only when the model asks or during a left drag; otherwise the
    // cached layer is copied and only the info panel is drawn over it.
    if (model_.NeedsRedraw() || m_bDragging) DrawChart(&chartLayer_.Dc());
    chartLayer_.CopyTo(overlay);
    DrawInfoPanel(&overlay);
  });
}

// Returning TRUE skips erasing, since the buffered paint covers everything.
BOOL CKIVKLineBlock::OnEraseBkgnd(CDC*) { return TRUE; }

void CKIVKLineBlock::OnTimer(UINT_PTR id) {
  // Only the two timers are passed to the model; any other timer goes to the base window.
  if (id == kPollTimerId || id == kHolderTimerId) {
    model_.OnTimer(static_cast<UINT>(id));
    return;
  }
  CWnd::OnTimer(id);
}

void CKIVKLineBlock::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  model_.OnShowWindow(show);
  // The statistics go with the chart they were taken on: a hidden chart
  // (its view hidden, the compact window shown) leaves no box behind.
  if (!show && m_IntervalDlg && m_IntervalDlg->OpenStock() != 0) m_IntervalDlg->Close();
}

// ---------------------------------------------------------------- messages

LRESULT CKIVKLineBlock::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_KLINE_KEY_LEFT: StepCrosshairByKey(true, wParam); return 0;
    case WM_KIV_KLINE_KEY_RIGHT: StepCrosshairByKey(false, wParam); return 0;
    case WM_KIV_CROSSHAIR_REPAINT: OnCrosshairRepaint(); return 0;
    case WM_MOUSELEAVE: PointerLeft(); return 0;
    case WM_KIV_CROSSHAIR_TOGGLED:
      m_bCrosshair = wParam != 0;
      InvalidateChart();
      return 0;
    // These two messages are consumed with no effect, so they reach neither the model nor the base
    // window.
    case 0x09EC:
    case 0x09ED: return 0;
    default: break;
  }
  LRESULT result = 0;
  // The model handles its messages first. After a series or ex-rights reply, the ex-rights dates
  // are collected again.
  if (model_.HandleMessage(msg, wParam, lParam, &result)) {
    if (msg == WM_KIV_SERIES_READY) {
      // An instrument of market 4 tells its panes about its last bar while
      // no crosshair picks another.
      if (StockMarket(model_.GetStockId()) == kMarketFourthBoard && !m_bCrosshair) SendCrosshairSummary(true);
      CollectExRightsDates();
    } else if (msg == WM_KIV_EXRIGHTS_READY) {
      CollectExRightsDates();
    }
    return result;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- mouse

void CKIVKLineBlock::OnLButtonDown(UINT flags, CPoint point) {
  if (InPlots(point)) {
    // A left press inside a plot may start a drag zoom; the release decides.
    m_DragStart = point;
    m_bDragging = 1;
  }
  CWnd::OnLButtonDown(flags, point);
}

void CKIVKLineBlock::ToggleCrosshairByClick() {
  // The summary goes out while the flag is still on, since SendCrosshairSummary sends nothing for
  // a crosshair that is off outside market 4.
  if (m_bCrosshair) SendCrosshairSummary(false);
  m_bCrosshair = !m_bCrosshair;
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_CROSSHAIR_SHOW, m_bCrosshair, 0);
  InvalidateChart();
}

void CKIVKLineBlock::OnLButtonUp(UINT flags, CPoint point) {
  const CKLineSeries* series = model_.Series();
  // A release with no drag started in the plots toggles the crosshair.
  if (!m_bDragging) {
    ToggleCrosshairByClick();
    return;
  }
  if (std::abs(point.x - m_DragStart.x) < kClickSlack || !series || series->GetCount() < 1) {
    ToggleCrosshairByClick();  // the drag state stays set
    return;
  }
  m_bDragging = 0;
  CRect client;
  GetClientRect(&client);
  // The end is clipped at the client area's right edge.
  const int endX = std::min<int>(point.x, client.right);
  const int count = series->GetCount();
  const int start = StartIndex();
  const int level = g_data.zoomLevel;
  // Slots are floored at 0 and turned into bar indices. Starting at 100, slots 40 and 3 give bars
  // 140 and 103, then swap to 103..140.
  int from = std::max(0, BarSlotAtX(m_DragStart.x, plots_.price.left, level)) + start;
  int to = std::max(0, BarSlotAtX(endX, plots_.price.left, level)) + start;
  if (from > to) std::swap(from, to);
  // The level whose step fits the range, then the first bar that ends the view at `to`.
  g_data.zoomLevel = DragZoomLevel(plots_.price.Width(), from, to);
  g_data.m_StartIndex = DragZoomStart(count, to, ZoomVisibleBars(plots_.price.Width(), g_data.zoomLevel));
  model_.RequestRedraw();
  InvalidateChart();
  // The indicator pane shares g_data, so it is redrawn to show the same bars.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_INDEX_REPAINT, 0, 0);
  CWnd::OnLButtonUp(flags, point);
}

int CKIVKLineBlock::IntervalBarAt(CPoint client) {
  const CKLineSeries* series = model_.Series();
  const int count = series ? series->GetCount() : 0;
  // The slot is clamped first, then slot + first bar is clamped again, so the result is always a
  // bar of this series.
  const int slot = ClampBarIndex(BarSlotAtX(client.x, plots_.price.left, g_data.zoomLevel), count);
  const int bar = ClampBarIndex(slot + StartIndex(), count);
  return bar < 1 ? 0 : bar;
}

void CKIVKLineBlock::OnRButtonDown(UINT flags, CPoint point) {
  if (InPlots(point)) {
    rightPoint_ = point;
    rightDown_ = true;
    // The range starts where the right button went down inside a plot.
    m_IntervalFrom = IntervalBarAt(point);
  }
  CWnd::OnRButtonDown(flags, point);
}

void CKIVKLineBlock::OnRButtonUp(UINT flags, CPoint point) {
  ShowContextMenu(point);
  // Outside the plots the previous end of the range is kept.
  if (InPlots(point)) m_IntervalTo = IntervalBarAt(point);
  rightDown_ = false;
  rightDrag_ = false;
  InvalidateChart();
  CWnd::OnRButtonUp(flags, point);
}

void CKIVKLineBlock::OnMouseMove(UINT flags, CPoint point) {
  // Only the button bits count; modifier keys are ignored.
  const UINT buttons = flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  // With the right button alone held, the crosshair follows the pointer once it is 6 pixels or
  // more across from the press, drawing the selection, and any left drag is cancelled.
  if (buttons == MK_RBUTTON) {
    if (InPlots(point) && rightDown_ && std::abs(point.x - rightPoint_.x) >= kRightDragSlack && model_.Series()) {
      POINT screen = point;
      ClientToScreen(&screen);
      if (screen.x != g_data.crosshairX || screen.y != g_data.crosshairY) {
        g_data.crosshairX = screen.x;
        g_data.crosshairY = screen.y;
        rightDrag_ = true;
        InvalidateChart();
      }
    }
    m_bDragging = 0;
    return;
  }
  rightDown_ = false;
  // Any buttons other than the left one alone cancel a drag.
  if (buttons != MK_LBUTTON) m_bDragging = 0;
  if (!InPlots(point)) {
    PointerLeft();
    CWnd::OnMouseMove(flags, point);
    return;
  }
  if (!pointerIn_) {
    pointerIn_ = true;
    // WM_MOUSELEAVE is asked for once per entry. It reaches PointerLeft through OnMessage, which
    // clears pointerIn_ so the next entry asks again.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    InvalidateChart();
  }
  POINT screen = point;
  ClientToScreen(&screen);
  // An unchanged point is skipped unless a zoom or key step set crosshairRefresh_.
  if (!crosshairRefresh_ && screen.x == g_data.crosshairX && screen.y == g_data.crosshairY) return;
  crosshairRefresh_ = false;
  g_data.crosshairX = screen.x;
  g_data.crosshairY = screen.y;
  // When no summary goes out (not a day chart, crosshair off), the parent gets a plain notice with
  // no payload.
  if (!SendCrosshairSummary(false)) {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_CHART_MOUSE, 0, 0);
  }
  InvalidateChart();
}

void CKIVKLineBlock::PointerLeft() {
  if (!pointerIn_) return;
  pointerIn_ = false;
  InvalidateChart();
}

void CKIVKLineBlock::OnCrosshairRepaint() {
  if (!SendCrosshairSummary(false)) {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_CHART_MOUSE, 0, 0);
  }
  InvalidateChart();
}

// ---------------------------------------------------------------- crosshair

void CKIVKLineBlock::StepCrosshairByKey(bool left, WPARAM wParam) {
  const CKLineSeries* series = model_.Series();
  if (!series || series->GetCount() < 1) return;
  const int count = series->GetCount();
  // The fast step applies only when the key code matches the direction.
  const int step =
      (left && wParam == kCrosshairFastLeft) || (!left && wParam == kCrosshairFastRight) ? kCrosshairFastStep : 1;
  const int visible = ZoomVisibleBars(plots_.price.Width(), g_data.zoomLevel);
  POINT screen{g_data.crosshairX, g_data.crosshairY};
  // The slot under the stored crosshair point.
  const int under = BarIndexAtPoint(screen);
  const CrosshairStepResult r = StepCrosshair(count, StartIndex(), visible, under, step, left, m_bCrosshair);
  g_data.m_StartIndex = r.start;
  if (r.redraw) {
    model_.RequestRedraw();
    // The view moved: the indicator pane beneath shows the same bars, so it
    // is drawn anew too, as after a drag zoom.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_INDEX_REPAINT, 0, 0);
  }
  if (r.turnedOn) {
    m_bCrosshair = 1;
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_KIV_CROSSHAIR_SHOW, 1, 0);
  }
  // The pointer goes to the bar's close, where the crosshair shows it; the
  // scale is the last redraw's, so the chart layer is brought up to date
  // first when the view moved.
  if (r.redraw && chartLayer_.IsReady()) DrawChart(&chartLayer_.Dc());
  const CKLineSeries* drawn = PaintSeries(r.start);
  // The bar is clamped to the series that was drawn, which may be shorter than the raw one.
  const int bar = ClampBarIndex(r.start + r.slot, drawn->GetCount());
  POINT target{BarCenterX(r.slot), PriceToY(drawn->Bar(bar).close)};
  ClientToScreen(&target);
  // The move that SetCursorPos causes lands on the stored point; the flag keeps it from being
  // skipped.
  crosshairRefresh_ = true;
  g_data.crosshairX = target.x;
  g_data.crosshairY = target.y;
  SetCursorPos(target.x, target.y);
  InvalidateChart();
}

int CKIVKLineBlock::SendCrosshairSummary(bool lastBar) {
  const CKLineSeries* series = model_.Series();
  // Summaries go out only for day charts with bars.
  if (model_.GetDataType() != kDataTypeDay || !series || series->GetCount() < 1) return 0;
  // With the crosshair off, only market 4 sends, and then for its last bar.
  if (!m_bCrosshair && StockMarket(model_.GetStockId()) != kMarketFourthBoard) return 0;
  const int count = series->GetCount();
  int k = count - 1;
  if (!lastBar) {
    POINT screen{g_data.crosshairX, g_data.crosshairY};
    // The inner clamp keeps the slot in range and the outer one keeps start + slot inside the
    // series. For example, first bar 190, slot 15 and 200 bars give 205, held to 199.
    k = ClampBarIndex(StartIndex() + ClampBarIndex(BarIndexAtPoint(screen), count), count);
  }
  auto summary = std::make_unique<CrosshairBarSummary>();
  if (!FillCrosshairSummary(*series, k, summary.get())) return 0;
  CWnd* parent = GetParent();
  if (!parent) return 0;
  // The bar time is cut to 32 bits to fit the message.
  const LPARAM time = static_cast<LPARAM>(static_cast<uint32_t>(series->Bar(k).time));
  // Ownership of the summary passes with the posted message.
  PostOwned(parent->GetSafeHwnd(), WM_KIV_CHART_MOUSE, std::move(summary), time);
  return 1;
}

// ---------------------------------------------------------------- context menu

void CKIVKLineBlock::ShowContextMenu(CPoint client) {
  // The words are read again so the item texts show the stored settings.
  ReadMenuOptionWords();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, kIdmIntervalStats, "区间统计");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kIdmMASettings, "均线参数设置");
  // Each text names the state a click will set.
  menu.AppendMenu(MF_STRING, kIdmHollowCandles,
                  (m_MenuOptions & kHollowCandlesBit) ? "设置K线数据单元实心" : "设置K线数据单元空心");
  menu.AppendMenu(MF_STRING, kIdmGridLines, (m_MenuOptions & kGridOffBit) ? "设置K线区刻度线" : "清除K线区刻度线");
  POINT screen = client;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

BOOL CKIVKLineBlock::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kIdmIntervalStats: RunIntervalStatistics(); return TRUE;
    case kIdmMASettings: RunMASettings(); return TRUE;
    case kIdmHollowCandles: FlipMenuOption(kHollowCandlesBit); return TRUE;
    case kIdmGridLines: FlipMenuOption(kGridOffBit); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

void CKIVKLineBlock::ReadMenuOptionWords() {
  if (!config_) return;
  uint32_t word = 0;
  // Each word is applied only when it was read; any nonzero value sets the bit.
  if (config_->GetKLineOption0(word)) {
    m_MenuOptions = static_cast<uint16_t>((m_MenuOptions & ~kHollowCandlesBit) | (word ? kHollowCandlesBit : 0));
  }
  if (config_->GetKLineOption1(word)) {
    m_MenuOptions = static_cast<uint16_t>((m_MenuOptions & ~kGridOffBit) | (word ? kGridOffBit : 0));
  }
}

void CKIVKLineBlock::FlipMenuOption(uint16_t bit) {
  // The bit is flipped and stored as 0 or 1 in its own config word.
  m_MenuOptions ^= bit;
  const uint32_t value = (m_MenuOptions & bit) ? 1 : 0;
  if (config_) {
    if (bit == kHollowCandlesBit) config_->SetKLineOption0(value);
    else config_->SetKLineOption1(value);
  }
  model_.RequestRedraw();
  InvalidateChart();
}

void CKIVKLineBlock::RunIntervalStatistics() {
  if (!m_IntervalDlg) return;
  BOOL accepted = FALSE;
  const CKLineSeries* raw = model_.Series();
  if (!raw || raw->GetCount() < 1) {
    accepted = FALSE;
  } else {
    const CKLineSeries* adjusted = AdjustedIfShown(model_);
    // A right-to-left drag is put in order. Equal ends (a click) stretch the range to the last bar
    // of the shown series.
    if (m_IntervalTo < m_IntervalFrom) std::swap(m_IntervalFrom, m_IntervalTo);
    if (m_IntervalTo == m_IntervalFrom) m_IntervalTo = (adjusted ? adjusted : raw)->GetCount() - 1;
    StockRecord stock{};
    stock.id = model_.GetStockId();
    // The `{}` start leaves the name's last byte 0, so the copied name stays NUL-terminated.
    std::memcpy(stock.name, raw->Reserved(), sizeof(stock.name) - 1);
    // Each series gets the range held inside its own bars.
    const int count = raw->GetCount();
    accepted = m_IntervalDlg->SetData(stock, raw->Bars(), count, ClampBarIndex(m_IntervalFrom, count),
                                      ClampBarIndex(m_IntervalTo, count), model_.GetDataType(), 0);
    // The adjusted series follows with flag 1 when it is shown, and the result of this last call
    // decides.
    if (adjusted && adjusted->GetCount() > 0) {
      const int n = adjusted->GetCount();
      accepted = m_IntervalDlg->SetData(stock, adjusted->Bars(), n, ClampBarIndex(m_IntervalFrom, n),
                                        ClampBarIndex(m_IntervalTo, n), model_.GetDataType(), 1);
    }
  }
  if (!accepted) {
    // The box shows both when there are no bars and when the dialog refuses the data.
    AfxMessageBox("数据错误!");
    return;
  }
  m_IntervalDlg->RunModal(this);
}

void CKIVKLineBlock::RunMASettings() {
  if (!dialogs_) return;
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  bool volume;
  // The half is chosen from where the cursor is when the command runs; outside both plots nothing
  // opens.
  if (plots_.volume.PtInRect(cursor)) {
    volume = true;
  } else if (plots_.price.PtInRect(cursor)) {
    volume = false;
  } else {
    return;
  }
  std::unique_ptr<ChartMASettingsDialog> dialog = dialogs_->MakeMASettingsDialog();
  if (!dialog) return;
  const int record = MASettingsRecordOf(model_.GetStockId(), model_.PeriodSlot());
  ChartLineSet& lines = model_.Lines();
  // The dialog always starts from the lines the chart draws, record or not: a
  // chart without a period tab (the side dialog's) would otherwise offer five
  // zero periods, and OK would wipe its averages.
  {
    uint32_t words[kMASettingsWords] = {};
    // Average i's colour goes into word i and its period into word 6 + i; the other words stay 0.
    for (int i = 0; i < ChartLineSet::kAverages; ++i) {
      words[i] = volume ? lines.m_VolumeMA[i].GetColor() : lines.m_PriceMA[i].GetColor();
      words[6 + i] = static_cast<uint32_t>(volume ? lines.volumeMAPeriod[i] : lines.priceMAPeriod[i]);
    }
    dialog->SetSettings(words);
  }
  if (dialog->RunModal(this) != IDOK) return;
  uint32_t words[kMASettingsWords] = {};
  dialog->GetSettings(words);
  MAPair price[ChartLineSet::kAverages], vol[ChartLineSet::kAverages];
  for (int i = 0; i < ChartLineSet::kAverages; ++i) {
    price[i] = MAPair{lines.priceMAPeriod[i], lines.m_PriceMA[i].GetColor()};
    vol[i] = MAPair{lines.volumeMAPeriod[i], lines.m_VolumeMA[i].GetColor()};
    // Only the edited half takes the dialog's words; the other half keeps the lines the chart
    // draws.
    MAPair& edited = volume ? vol[i] : price[i];
    edited.colour = words[i];
    edited.period = static_cast<int32_t>(words[6 + i]);
  }
  model_.SetAverageSettings(price, vol);
  // With record 0 the settings apply to this chart only and are not stored.
  if (config_ && record != 0) {
    MASlot table[kMASlotCount] = {};
    // Records are numbered from 1, hence record − 1. Group 1 holds the price half and group 2 the
    // volume half.
    MAPair* half = volume ? table[record - 1].group2 : table[record - 1].group1;
    for (int i = 0; i < ChartLineSet::kAverages; ++i) half[i] = volume ? vol[i] : price[i];
    config_->SetMAParams(table, volume ? 2 : 1, record);
  }
  model_.RequestRedraw();
  InvalidateChart();
}

void CKIVKLineBlock::ReloadAverageSettings() {
  const int record = MASettingsRecordOf(model_.GetStockId(), model_.PeriodSlot());
  if (!config_ || record == 0) return;
  MASlot table[kMASlotCount] = {};
  // Both halves must read, or the chart keeps its current averages.
  if (!config_->GetMAParams(table, 1, record) || !config_->GetMAParams(table, 2, record)) return;
  model_.SetAverageSettings(table[record - 1].group1, table[record - 1].group2);
}

}  // namespace kiv
