/*
 * Shows one stock's main-force money flow in two tabs. The analysis tab gives turnover, inflow,
 * outflow and net ratio, with a three-slice gauge. The trend tab draws net-flow bars for the 1-,
 * 5-, 10- and 20-day windows. Figures come from the latest reply (mode 0) or from the summary of
 * the bar under the crosshair (mode 1), as OnCrosshair decides; FiguresLocked and HasFiguresLocked
 * choose between the two and need lock_ held. A reply is stored in the net-flow table and its
 * cache before its figures are published, and a repaint timer redraws the pane on its own
 * schedule.
 */
#include "panes/analysis/KIVDesk_NetFlow.h"

#include <algorithm>
#include <cmath>

#include "chart/engine/ChartIds.h"
#include "data/BS5Record.h"
#include "data/MarketRecord.h"
#include "net/DataTypes.h"
#include "net/KivMessages.h"
#include "panes/analysis/AnalysisIds.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/AnalysisCaches.h"
#include "panes/model/AnalysisDecoders.h"
#include "panes/model/AnalysisRules.h"
#include "platform/post/Posting.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/Clock.h"
#include "requests/RequestProcedures.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

constexpr COLORREF kInflowColour = 0x4447AA, kOutflowColour = 0x4FA589, kRestColour = 0xA77346;
constexpr const char* kAnalysisLabels[4] = {"成交额:", "主力流入:", "主力流出:", "净流入占比:"};
constexpr const char* kPeriodLabels[4] = {"1日", "5日", "10日", "20日"};

// The four windows go in the order 1, 5, 10 and 20 days, the order of kPeriodLabels.
NetFlowFigures FiguresOfRecord(const NetFlowRecord& r) {
  NetFlowFigures f;
  const int64_t in[4] = {r.inflow1, r.inflow5, r.inflow10, r.inflow20};
  const int64_t out[4] = {r.outflow1, r.outflow5, r.outflow10, r.outflow20};
  const int32_t ratio[4] = {r.ratio1, r.ratio5, r.ratio10, r.ratio20};
  for (int w = 0; w < 4; ++w) {
    f.inflow[w] = in[w];
    f.outflow[w] = out[w];
    f.ratio[w] = ratio[w];
  }
  return f;
}

// The crosshair summary has the money-flow record's layout up to byte 136.
NetFlowFigures FiguresOfSummary(const CrosshairBarSummary& s) {
  // Each window's record holds inflow at its offset, outflow 8 bytes later and ratio 16 bytes
  // later, all little-endian. Window 0 is the bar's own and windows 1 to 3 come from
  // kWindowOffsets.
  NetFlowFigures f;
  const size_t offsets[4] = {CrosshairBarSummary::kBarOffset, CrosshairBarSummary::kWindowOffsets[0],
                             CrosshairBarSummary::kWindowOffsets[1], CrosshairBarSummary::kWindowOffsets[2]};
  for (int w = 0; w < 4; ++w) {
    f.inflow[w] = static_cast<int64_t>(LoadLe64(s.bytes + offsets[w]));
    f.outflow[w] = static_cast<int64_t>(LoadLe64(s.bytes + offsets[w] + 8));
    f.ratio[w] = static_cast<int32_t>(LoadLe32(s.bytes + offsets[w] + 16));
  }
  return f;
}

}  // namespace

CKIVDesk_NetFlow::CKIVDesk_NetFlow(const QuotePaneServices& services, UINT normalId, UINT selectedId, UINT separatorId)
    : StockPane(services, {kNetFlowRequestTimer, TimerForm::kPlain, kPaneRequestMs}, FALSE, true),
      normalId_(normalId),
      selectedId_(selectedId),
      separatorId_(separatorId) {}

CKIVDesk_NetFlow::~CKIVDesk_NetFlow() {
  DestroyWindow();
  if (tab_) tab_->DestroyWindow();
}

// The strip is made once. When its bitmap or window fails, creation still succeeds but the font is
// left to OnSize.
int CKIVDesk_NetFlow::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  if (!tab_) {
    CBitmap face;
    BITMAP info{};
    if (face.LoadBitmap(normalId_) && face.GetBitmap(&info)) {
      // The strip's height is the bitmap's height, and every drawing below is offset by it.
      tabHeight_ = info.bmHeight;
      auto tab = std::make_unique<CKivDesk_Wnd_Tab>(normalId_, selectedId_, separatorId_, kAnalysisTabSelectedText,
                                                    TRUE, FALSE);
      CRect client;
      GetClientRect(&client);
      if (tab->Create(nullptr, "NetFlowTab", WS_CHILD | WS_VISIBLE,
                      CRect(client.left + 1, client.top, client.right - 1, client.top + tabHeight_), this,
                      kIdcNetFlowTab)) {
        tab->SetTextInset(kAnalysisTabTextInset);
        tab->SetItemCount(3);
        tab->SetItemText(0, "主力分析");
        tab->SetItemText(1, "主力趋势");
        tab_ = std::move(tab);
      }
    }
    if (!tab_) return 0;  // no strip: no repaint timer either
  }
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  SetTimer(kNetFlowRepaintTimer, kNetFlowFirstRepaintMs);
  return 0;
}

void CKIVDesk_NetFlow::SetStock(StockId stock) {
  // Taken before TakeStock, so it compares against the stock being left.
  const bool another = ChangesStock(stock);
  if (!TakeStock(stock)) return;
  {
    ScopedWriteLock write(&lock_);
    // The crosshair summary goes at every SetStock, even for the same stock, and mode_ returns to
    // 0 below.
    crosshair_.reset();
    // The stock left's figures go: the pane shows none until this one's
    // first reply.
    if (another) {
      hasReply_ = false;
      today_ = NetFlowFigures();
    }
  }
  if (another) Invalidate(TRUE);
  SetRequestPending(FALSE);
  OpenTable(Services().netFlows, kNetFlowFile, kNetFlowMapping);
  mode_ = 0;
  crosshairOnToday_ = false;
  StopRequestTimer();
  Request();
  ArmRequestTimer(kPaneRequestMs);
}

void CKIVDesk_NetFlow::Request() {
  if (Services().net) RequestNetFlowData(this, *Services().net);
}

bool CKIVDesk_NetFlow::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  if (type != DT_NET_FLOW) return true;
  KivNetPack group;
  NetFlowRecord record;
  if (!DecodeNetFlowReply(reply, group, record)) return false;
  {
    // This first late check keeps a late reply out of the table and the cache. It is made again
    // under the write lock, because the stock can change between the two locks.
    OldReadLock read(&lock_);
    if (Late(asked)) return true;  // the pane has moved on
  }
  // The table and the cache first, so that whoever sees the figures finds them stored.
  if (Services().netFlows) Services().netFlows->Put(record);
  SaveNetFlowCache(NetFlowCachePath(record.stock), group);
  {
    ScopedWriteLock write(&lock_);
    if (Late(asked)) return true;
    hasReply_ = true;
    today_ = FiguresOfRecord(record);
  }
  ::PostMessage(m_hWnd, WM_KIV_REQUEST_ENDED, 0, 0);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

bool CKIVDesk_NetFlow::HasReply() {
  OldReadLock read(&lock_);
  return hasReply_;
}

bool CKIVDesk_NetFlow::HasCrosshairRecord() {
  OldReadLock read(&lock_);
  return crosshair_ != nullptr;
}

NetFlowFigures CKIVDesk_NetFlow::ShownFigures() {
  OldReadLock read(&lock_);
  return FiguresLocked();
}

NetFlowFigures CKIVDesk_NetFlow::FiguresLocked() {
  // Crosshair mode without a summary gives all-zero figures.
  if (mode_ == 1) return crosshair_ ? FiguresOfSummary(*crosshair_) : NetFlowFigures();
  return today_;
}

bool CKIVDesk_NetFlow::HasFiguresLocked() { return mode_ == 1 ? crosshair_ != nullptr : hasReply_; }

void CKIVDesk_NetFlow::OnSize(UINT type, int cx, int cy) {
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  // The strip spans columns 1 to cx - 1 and leaves the frame's two columns free; its width is
  // clamped at 0 on a tiny pane.
  if (tab_ && tab_->GetSafeHwnd()) tab_->MoveWindow(1, 0, std::max(0, cx - 2), tabHeight_);
  StockPane::OnSize(type, cx, cy);
}

void CKIVDesk_NetFlow::OnTimer(UINT_PTR id) {
  // The first repaint comes after kNetFlowFirstRepaintMs. The timer is then killed and set again
  // with kNetFlowRepaintMs, which becomes the period from then on.
  if (id == kNetFlowRepaintTimer) {
    KillTimer(kNetFlowRepaintTimer);
    Invalidate(FALSE);
    SetTimer(kNetFlowRepaintTimer, kNetFlowRepaintMs);
    return;
  }
  StockPane::OnTimer(id);
}

LRESULT CKIVDesk_NetFlow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_CROSSHAIR_INFO) {
    // Adopted first: freed on every path.
    OnCrosshair(AdoptPosted<CrosshairBarSummary>(wParam), lParam);
    return 0;
  }
  if (msg == WM_KIV_SELECT) {
    // Only the strip's own selection repaints; Draw reads which tab is current through GetCurSel.
    if (wParam == kIdcNetFlowTab) Invalidate(FALSE);
    return 0;
  }
  return StockPane::OnMessage(msg, wParam, lParam);
}

void CKIVDesk_NetFlow::OnCrosshair(std::unique_ptr<CrosshairBarSummary> record, LPARAM barTime) {
  StopRequestTimer();  // the crosshair drives the pane until the next SetStock
  {
    ScopedWriteLock write(&lock_);
    crosshair_ = std::move(record);
  }
  const int32_t today = TradingDateOf(static_cast<std::time_t>(CurrentClock().UnixTimeMs() / 1000));
  const int32_t barDate = LocalDateYmdOf(static_cast<int32_t>(barTime));
  // A bar dated today or later shows the reply's figures (mode 0), except on the fourth board.
  // There, and for any earlier bar, the bar's summary is shown (mode 1). A fourth-board bar of
  // today still has crosshairOnToday_ set, so its turnover comes from the quote.
  mode_ = barDate >= today && StockMarket(CurrentStock()) != kMarketFourthBoard ? 0 : 1;
  crosshairOnToday_ = barDate >= today;
  Invalidate(FALSE);
}

bool CKIVDesk_NetFlow::Draw(CDC& dc, const CRect& client) {
  SetRequestPending(FALSE);
  if (tab_ && tab_->GetCurSel() != 0) {
    DrawTrend(dc, client);
  } else {
    DrawAnalysis(dc, client);
  }
  return true;
}

double CKIVDesk_NetFlow::TodaysTurnoverLocked(double inflow, double outflow, double ratio) {
  // A board shows its bar's figures even for today's bar, whose turnover is
  // the quote's all the same.
  if (mode_ == 0 || crosshairOnToday_) {
    // The figure the quote block shows: an index's or a board's record, a
    // share's order book. The ratio is rounded to a hundredth of a percent,
    // so a turnover made from it strays from the quote's by as much.
    const StockId stock = CurrentStock();
    if (Services().markets) {
      MarketRecord market{};
      market.key = stock;
      // The market record counts only when it is for this stock and has a positive amount.
      // Otherwise the order book's amount is used, scaled by 10000.
      if (Services().markets->Get(market) && market.stock == stock && market.amount > 0) {
        return static_cast<double>(market.amount);
      }
    }
    if (Services().books) {
      BS5TableRecord book{};
      book.key = stock;
      if (Services().books->Find(book) && book.record.amount > 0) {
        return static_cast<double>(book.record.amount) * 10000.0;
      }
    }
  }
  // Without the quote's amount (an earlier bar under the crosshair) the
  // turnover follows from the ratio.
  const double t = std::fabs(ratio) >= 0.00001 ? (inflow - outflow) / ratio : 0;
  return std::max(t, 0.0);
}

void CKIVDesk_NetFlow::DrawAnalysis(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int top = client.top + tabHeight_;
  dc.FillSolidRect(&client, theme.clrBack);
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  const int L = client.left + 9, R = client.right - 9, B = client.bottom - 5;
  const int h = dc.GetTextExtent("主力饼图").cy;
  const int s = h + 5;
  const int y0 = top + (tabHeight_ - h) / 2;
  {
    OldReadLock read(&lock_);
    if (!HasFiguresLocked()) {
      dc.TextOut(L, y0, kNoDataText);
    } else {
      for (int k = 0; k < 4; ++k) dc.TextOut(L, y0 + k * s, kAnalysisLabels[k]);
      const NetFlowFigures f = FiguresLocked();
      double a = static_cast<double>(f.inflow[0]), b = static_cast<double>(f.outflow[0]);
      // The stored ratio is divided by 10000, so 2000 becomes 0.2, shown below as 20.00%.
      double c = f.ratio[0] / 10000.0;
      if (!std::isfinite(c)) c = 0;
      const double t = TodaysTurnoverLocked(a, b, c);
      // Inflow and outflow are clamped only after the turnover is taken, so the turnover uses the
      // signed values while the texts and gauge never see a negative one.
      a = std::max(a, 0.0);
      b = std::max(b, 0.0);
      const int labelWidth = dc.GetTextExtent(kAnalysisLabels[3]).cx;
      const int x = L + labelWidth + 10;
      dc.SetTextColor(theme.clrHighlight);
      dc.TextOut(x, y0, TurnoverText(t));
      dc.SetTextColor(kInflowColour);
      dc.TextOut(x, y0 + s, FlowText(a));
      dc.SetTextColor(kOutflowColour);
      dc.TextOut(x, y0 + 2 * s, FlowText(b));
      // A dead band of ±0.0001 (±0.01%) keeps near-zero ratios in the plain text colour.
      dc.SetTextColor(c > 0.0001 ? kInflowColour : c < -0.0001 ? kOutflowColour : theme.clrText);
      dc.TextOut(x, y0 + 3 * s, FormatNumber("%.02f%%", c * 100));
      const GaugeFigures figures{a, b, c, t};
      if (GaugeShown(figures)) {
        const int x1 = L + labelWidth + dc.GetTextExtent("000000.0 万元").cx + 10;
        // The radius is the smaller of half the width right of the value column less 20 pixels and
        // the height below the first row less 20; the circle is centred in that width.
        const int r = std::min((R - x1 - 20) / 2, B - y0 - 20);
        const int left = (x1 + R) / 2 - r, squareTop = y0 + (B - r - y0) / 2;
        const CRect square(left, squareTop, left + 2 * r, squareTop + 2 * r);
        const int cx = left + r, cy = squareTop + r;
        const GaugeAngles angles = GaugeAnglesOf(figures);
        // p0 and p3 are the circle's leftmost and rightmost points at the centre's height. p1 and
        // p2 end the inflow and outflow slices at the gauge's angles, and the rest slice closes
        // the half from p2 to p3.
        const POINT p0{left, cy}, p1 = GaugePoint(cx, cy, r, angles.inflowEnd),
                                  p2 = GaugePoint(cx, cy, r, angles.outflowEnd), p3{left + 2 * r - 1, cy};
        struct Slice {
          POINT from, to;
          COLORREF colour;
          bool skipWhenEmpty;
        };
        const Slice slices[3] = {
            {p0, p1, kInflowColour, true}, {p1, p2, kOutflowColour, true}, {p2, p3, kRestColour, false}};
        for (const Slice& slice : slices) {
          // An inflow or outflow slice whose two ends meet is empty and skipped; the rest slice is
          // drawn even then.
          if (slice.skipWhenEmpty && slice.from.x == slice.to.x && slice.from.y == slice.to.y) continue;
          if (slice.from.x < 0 || slice.from.y < 0 || slice.to.x < 0 || slice.to.y < 0 || r <= 0) continue;
          CPen pen(PS_SOLID, 1, slice.colour);
          CBrush brush(slice.colour);
          gdi::ScopedSelect selectPen(dc, &pen);
          gdi::ScopedSelect selectBrush(dc, &brush);
          // With GDI's default counterclockwise arcs, Chord runs from its first point to its
          // second, hence to before from. The triangle to the centre then fills the chord into a
          // pie wedge.
          dc.Chord(&square, slice.to, slice.from);
          const POINT triangle[3] = {{cx, cy}, slice.from, slice.to};
          dc.Polygon(triangle, 3);
        }
      }
    }
  }
  CPen frame(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect pen(dc, &frame);
  const POINT border[] = {{client.left, top},
                          {client.left, client.bottom - 1},
                          {client.right - 1, client.bottom - 1},
                          {client.right - 1, top},
                          {client.left, top}};
  dc.Polyline(border, 5);
}

void CKIVDesk_NetFlow::DrawTrend(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  const int L = client.left + 9, R = client.right - 9, B = client.bottom - 5;
  const int h = dc.GetTextExtent("主力趋势").cy;
  const int y1 = client.top + (tabHeight_ - h) / 2 + tabHeight_ + h;
  // The baseline sits four fifths of the way down: y1 40 and B 140 give a baseline of 120 and a
  // plot height of 80.
  const int baseline = y1 + (B - y1) * 4 / 5;
  const int plotHeight = baseline - y1;
  // Each window gets 5u of width, with its bar 3u wide starting u in. A width of 200 gives u 10
  // and bars at L + 10, 60, 110 and 160.
  const int u = (R - L) / 20;
  {
    OldReadLock read(&lock_);
    const bool hasData = HasFiguresLocked();
    const NetFlowFigures f = hasData ? FiguresLocked() : NetFlowFigures();
    int64_t net[4];
    // The scale is at least 1, so there is no division by zero, and the largest net fills the plot
    // height. Nets of 2,000,000 and -1,000,000 give the second bar half that height.
    double scale = 1;
    for (int k = 0; k < 4; ++k) {
      net[k] = f.inflow[k] - f.outflow[k];
      scale = std::max(scale, std::fabs(static_cast<double>(net[k])));
    }
    const int labelY = baseline + (client.bottom - baseline - h) / 2;
    for (int k = 0; k < 4; ++k) {
      const int x = L + u * (5 * k + 1);
      const bool rising = net[k] > 0;
      const COLORREF colour = net[k] > 0 ? theme.clrRise : net[k] < 0 ? theme.clrFall : theme.clrText;
      const int barTop = static_cast<int>(baseline - std::fabs(static_cast<double>(net[k])) * plotHeight / scale);
      if (net[k] != 0 && plotHeight > 0) {
        // One solid row at a time: the gradient's row is that of the bar slot.
        for (int y = barTop; y < baseline; ++y) {
          dc.FillSolidRect(x, y, 3 * u, 1, TrendGradientColour(rising, y - y1, plotHeight));
        }
      }
      dc.SetTextColor(theme.clrText);
      dc.TextOut(x - u / 2, labelY, kPeriodLabels[k]);
      dc.SetTextColor(colour);
      // The stored ratio is in hundredths of a percent: 1234 shows as 12.34%.
      TextRightAt(dc, x + 3 * u + u / 2 + 5, labelY, FormatNumber("%.2f%%", f.ratio[k] / 100.0));
      // The net text stands just above the bar's top; a zero net puts it just above the baseline.
      TextCentredAt(dc, x + 3 * u / 2, barTop - h - 1, NetFlowText(net[k]));
    }
    // Without figures the bars are all zero and the no-data text stands over them.
    if (!hasData) {
      dc.SetTextColor(theme.clrText);
      dc.TextOut(L, y1, kNoDataText);
    }
  }
  CPen frame(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect pen(dc, &frame);
  const int top = client.top + tabHeight_;
  const POINT border[] = {{client.left, top},
                          {client.left, client.bottom - 1},
                          {client.right - 1, client.bottom - 1},
                          {client.right - 1, top},
                          {client.left, top}};
  dc.Polyline(border, 5);
  DrawLine(dc, client.left, baseline, client.right - 1, baseline);
}
