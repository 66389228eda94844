#include "panes/analysis/KIVDesk_FinaAnly.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/engine/ChartIds.h"
#include "net/DataTypes.h"
#include "panes/analysis/AnalysisIds.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/AnalysisRules.h"
#include "requests/RequestProcedures.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

constexpr COLORREF kDottedColour = 0x333333;
constexpr int32_t kFullScore = 1000000;  // 100.00 x 10000

// Where the trend tab draws, below its strip: the chart box from left to
// xr, the price in its upper half (yt to ym), the score in its lower half
// (ym to yb), the quarters' dates under it, the legend right of it; th and
// tw the size of the caption "股价".
struct TrendFrame {
  int left, right, bottom;
  int xr, yt, ym, yb;
  int th, tw;
};

TrendFrame TrendFrameOf(CDC& dc, const CRect& client, int tabHeight) {
  const CSize caption = dc.GetTextExtent("股价");
  TrendFrame f;
  f.left = client.left;
  f.right = client.right;
  f.bottom = client.bottom;
  f.th = caption.cy;
  f.tw = caption.cx;
  f.xr = static_cast<int>(std::trunc(client.right - 2.5 * f.tw));
  f.yt = client.top + tabHeight - 1 + (tabHeight + f.th) / 2;
  f.yb = f.yt + (client.bottom - 5 - f.yt) * 4 / 5;
  f.ym = (f.yt + f.yb) / 2;
  return f;
}

// The x of quarter i of n, the first and the last five pixels inside the box.
struct TrendAxis {
  TrendAxis(const TrendFrame& f, int n) : left(f.left), step(double(f.xr - f.left - 10) / (n - 1)) {}
  int X(int i) const { return left + static_cast<int>(std::trunc(i * step)) + 5; }
  int left;
  double step;
};

// The box with its middle line, and the dotted lines of both halves.
void DrawTrendGrid(CDC& dc, const TrendFrame& f, CPen& dotted) {
  const int L = f.left, xr = f.xr, yt = f.yt, ym = f.ym, yb = f.yb;
  {
    CPen frame(PS_SOLID, 1, UiTheme().clrGrid);
    gdi::ScopedSelect pen(dc, &frame);
    const POINT box[] = {{L, yt}, {L, yb}, {xr, yb}, {xr, yt}, {L, yt}};
    dc.Polyline(box, 5);
    DrawLine(dc, L, ym, xr, ym);
  }
  gdi::ScopedSelect pen(dc, &dotted);
  DrawLine(dc, L + 5, yt + (ym - yt) / 4, xr - 5, yt + (ym - yt) / 4);
  DrawLine(dc, L, yt + (ym - yt) / 2, xr - 5, yt + (ym - yt) / 2);
  DrawLine(dc, L, yt + 3 * (ym - yt) / 4, xr - 5, yt + 3 * (ym - yt) / 4);
  DrawLine(dc, L, ym + 5, xr - 5, ym + 5);
  DrawLine(dc, L, ym + (yb - ym) / 2, xr - 5, ym + (yb - ym) / 2);
  DrawLine(dc, L, yb - 5, xr - 5, yb - 5);
}

// A dotted line and the date ("2024.6") under it at every quarter, or, from
// five quarters on, at every (n - 1) / 4th counted back from the newest.
void DrawTrendDates(CDC& dc, const TrendFrame& f, const std::vector<FinanceQuarter>& quarters, CPen& dotted) {
  const int n = static_cast<int>(quarters.size());
  const TrendAxis axis(f, n);
  const int k = (n - 1) / 4;
  std::vector<int> labelled;
  if (k < 1) {
    for (int i = 0; i < n; ++i) labelled.push_back(i);
  } else {
    for (int i = n - 1; i >= 0; i -= k) labelled.push_back(i);
  }
  for (int i : labelled) {
    {
      gdi::ScopedSelect pen(dc, &dotted);
      DrawLine(dc, axis.X(i), f.yt, axis.X(i), f.yb);
    }
    const int32_t date = quarters[static_cast<size_t>(i)].date;
    char label[24];
    std::snprintf(label, sizeof label, "%04d.%d", date / 10000, date % 10000 / 100);
    dc.TextOut(axis.X(i), f.yb + (f.bottom - f.yb - f.th) / 2, label);
  }
}

// The quarter-end price in the upper half, scaled between the lowest price
// and the highest: a line through each run of quarters with a price; a
// quarter without one (0: before the share's first trade, or none known)
// breaks it, and a lone priced quarter is a dot.
void DrawTrendPrice(CDC& dc, const TrendFrame& f, const std::vector<FinanceQuarter>& quarters) {
  const int n = static_cast<int>(quarters.size());
  auto priced = [&](int i) { return quarters[static_cast<size_t>(i)].priceX1000 / 1000.0 > 0.001; };
  double maxPrice = -1, minPrice = 10000;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const double p = quarters[static_cast<size_t>(i)].priceX1000 / 1000.0;
    maxPrice = std::max(maxPrice, p);
    if (priced(i)) {
      minPrice = std::min(minPrice, p);
      any = true;
    }
  }
  if (!any) return;
  const TrendAxis axis(f, n);
  const double range = std::max(maxPrice - minPrice, 0.001);
  const int hp = (f.ym - 5) - (f.yt + 5);
  CPen pen(PS_SOLID, 1, UiTheme().clrRise);
  gdi::ScopedSelect select(dc, &pen);
  std::vector<POINT> line;
  auto drawRun = [&] {
    if (line.size() == 1) line.push_back(POINT{line[0].x + 1, line[0].y});
    if (!line.empty()) dc.Polyline(line.data(), static_cast<int>(line.size()));
    line.clear();
  };
  for (int i = 0; i < n; ++i) {
    if (!priced(i)) {
      drawRun();
      continue;
    }
    const double p = quarters[static_cast<size_t>(i)].priceX1000 / 1000.0;
    line.push_back(POINT{axis.X(i), static_cast<LONG>(std::trunc((f.ym - 5) - (p - minPrice) * hp / range))});
  }
  drawRun();
}

// The chosen score (0 to 100) in the lower half, in its legend colour; a
// metric out of range draws a flat line at 0 in the grid's colour. The
// line starts at x 5 of the pane, whatever the box's left.
void DrawTrendScore(CDC& dc, const TrendFrame& f, const std::vector<FinanceQuarter>& quarters, int metric) {
  const int n = static_cast<int>(quarters.size());
  const TrendAxis axis(f, n);
  const bool known = metric >= 0 && metric < kFinanceScoreCount;
  const int hs = (f.yb - 5) - (f.ym + 5);
  auto yOf = [&](int i) {
    const double v = known ? quarters[static_cast<size_t>(i)].scores[metric] / 10000.0 : 0.0;
    return static_cast<LONG>(std::trunc((f.yb - 5) - v * hs / 100));
  };
  std::vector<POINT> line{POINT{5, yOf(0)}};
  for (int i = 1; i < n; ++i) line.push_back(POINT{axis.X(i), yOf(i)});
  CPen pen(PS_SOLID, 1, known ? kFinanceScoreStyles[metric].colour : UiTheme().clrGrid);
  gdi::ScopedSelect select(dc, &pen);
  dc.Polyline(line.data(), static_cast<int>(line.size()));
}

// The legend's five entries (the price, then the four scores), stacked up
// to the box's bottom right of it; placed once, kept for the clicks.
void PlaceTrendLegend(const TrendFrame& f, int top, RECT (&legend)[5]) {
  const int hq = (f.yb - top) / 5;
  for (int j = 0; j < 5; ++j) {
    const int bottom = f.yb - (4 - j) * hq;
    legend[j] = RECT{f.xr + f.tw / 2 - 2, bottom - f.th, f.right - f.tw / 2 + 2, bottom};
  }
}

// Each entry's swatch and caption; the chosen score's swatch sits smaller
// in a square of the text colour (the first score's, while none is chosen).
void DrawTrendLegend(CDC& dc, const RECT (&legend)[5], int metric, int th, int tw) {
  const KivUiTheme& theme = UiTheme();
  const int s = th;
  const RECT& selected = legend[std::clamp(metric + 1, 1, 4)];
  dc.FillSolidRect(selected.left, selected.top, s, s, theme.clrText);
  dc.FillSolidRect(legend[0].left + 1, legend[0].top + 1, s - 2, s - 2, theme.clrRise);
  dc.TextOut(legend[0].right - tw, legend[0].top, "股价");
  for (int j = 1; j <= 4; ++j) {
    const RECT& r = legend[j];
    const FinanceScoreStyle& style = kFinanceScoreStyles[j - 1];
    if (j - 1 == metric) {
      dc.FillSolidRect(r.left + 2, r.top + 2, s - 4, s - 4, style.colour);
    } else {
      dc.FillSolidRect(r.left + 1, r.top + 1, s - 2, s - 2, style.colour);
    }
    dc.TextOut(r.right - tw, r.top, style.trendCaption);
  }
}

// The free pixels between two labels standing side by side.
constexpr int kLabelGap = 4;

// Whether two labels run into each other (closer than kLabelGap side by
// side, with rows that meet).
bool LabelsMeet(const CRect& a, const CRect& b) {
  return a.left < b.right + kLabelGap && b.left < a.right + kLabelGap && a.top < b.bottom && b.top < a.bottom;
}

// Moves a label sideways into [roomLeft, roomRight) as far as its width
// allows (from the left edge when it is wider).
void KeepInRoom(CRect& r, int roomLeft, int roomRight) {
  if (r.right > roomRight) r.OffsetRect(roomRight - r.right, 0);
  if (r.left < roomLeft) r.OffsetRect(roomLeft - r.left, 0);
}

// A pair's labels (the left bar's first) kept in the room and, where they
// meet, moved apart sideways, each by about half the overlap. False when
// they cannot stand side by side in the room.
bool PlaceLabelPair(CRect (&labels)[2], int roomLeft, int roomRight) {
  for (CRect& r : labels) KeepInRoom(r, roomLeft, roomRight);
  if (!LabelsMeet(labels[0], labels[1])) return true;
  if (labels[0].Width() + kLabelGap + labels[1].Width() > roomRight - roomLeft) return false;
  const int overlap = labels[0].right + kLabelGap - labels[1].left;
  labels[0].OffsetRect(-(overlap + 1) / 2, 0);
  labels[1].OffsetRect(overlap / 2, 0);
  if (labels[0].left < roomLeft) {
    const int d = roomLeft - labels[0].left;
    for (CRect& r : labels) r.OffsetRect(d, 0);
  }
  if (labels[1].right > roomRight) {
    const int d = labels[1].right - roomRight;
    for (CRect& r : labels) r.OffsetRect(-d, 0);
  }
  return true;
}

// A pair's labels that cannot stand side by side: each kept in the room,
// the taller bar's (the higher label) raised above the other's.
void StackLabelPair(CRect (&labels)[2], int roomLeft, int roomRight) {
  for (CRect& r : labels) KeepInRoom(r, roomLeft, roomRight);
  if (!LabelsMeet(labels[0], labels[1])) return;
  const int upper = labels[0].top <= labels[1].top ? 0 : 1;
  CRect& raised = labels[upper];
  raised.OffsetRect(0, labels[1 - upper].top - 1 - raised.bottom);
}

}  // namespace

CKIVDesk_FinaAnly::CKIVDesk_FinaAnly(const QuotePaneServices& services, UINT normalId, UINT selectedId,
                                     UINT separatorId)
    : StockPane(services, {kFinanceRequestTimer, TimerForm::kPlain, kPaneRequestMs}, FALSE, false),
      normalId_(normalId),
      selectedId_(selectedId),
      separatorId_(separatorId) {
  ResetLegend();
}

CKIVDesk_FinaAnly::~CKIVDesk_FinaAnly() {
  DestroyWindow();
  if (tab_) tab_->DestroyWindow();
}

void CKIVDesk_FinaAnly::CreateFonts() {
  LOGFONT face = UiTheme().lfSmall;
  font_.DeleteObject();
  font_.CreateFontIndirect(&face);
  face.lfHeight = std::max<LONG>(face.lfHeight - 2, 1);
  labelFont_.DeleteObject();
  labelFont_.CreateFontIndirect(&face);
}

void CKIVDesk_FinaAnly::ResetLegend() {
  for (RECT& r : legend_) r = RECT{-1, -1, -1, -1};
}

int CKIVDesk_FinaAnly::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  CreateFonts();
  if (tab_) return 0;
  CBitmap face;
  BITMAP info{};
  if (!face.LoadBitmap(normalId_) || !face.GetBitmap(&info)) return 0;  // no strip
  tabHeight_ = info.bmHeight;
  auto tab =
      std::make_unique<CKivDesk_Wnd_Tab>(normalId_, selectedId_, separatorId_, kAnalysisTabSelectedText, TRUE, FALSE);
  CRect client;
  GetClientRect(&client);
  if (tab->Create(nullptr, "FinaAnlyTab", WS_CHILD | WS_VISIBLE,
                  CRect(client.left + 1, client.top, client.right - 1, client.top + tabHeight_), this,
                  kIdcFinanceTab)) {
    tab->SetTextInset(kAnalysisTabTextInset);
    tab->SetItemCount(3);
    tab->SetItemText(0, "财务分析");
    tab->SetItemText(1, "财务趋势");
    tab_ = std::move(tab);
  }
  return 0;
}

void CKIVDesk_FinaAnly::SetStock(StockId stock) {
  const bool another = ChangesStock(stock);
  if (!TakeStock(stock)) return;
  if (another) {
    {
      ScopedWriteLock write(&lock_);
      hasReply_ = false;
      view_ = FinanceView();
    }
    Invalidate(TRUE);
  }
  StopRequestTimer();
  Request();
  ArmRequestTimer(kPaneRequestMs);
}

void CKIVDesk_FinaAnly::Request() {
  if (Services().net) RequestFinaAnlyData(this, *Services().net);
}

bool CKIVDesk_FinaAnly::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  if (type != DT_FINANCE) return true;
  FinanceView view;
  if (!DecodeFinanceView(reply, view)) return false;
  {
    ScopedWriteLock write(&lock_);
    if (Late(asked)) return true;  // a late reply for the stock the pane has left
    view_ = std::move(view);
    hasReply_ = true;
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

FinanceView CKIVDesk_FinaAnly::KeptView() {
  OldReadLock read(&lock_);
  return view_;
}

void CKIVDesk_FinaAnly::OnSize(UINT type, int cx, int cy) {
  CreateFonts();
  ResetLegend();
  if (tab_ && tab_->GetSafeHwnd()) {
    CBitmap face;
    BITMAP info{};
    if (face.LoadBitmap(normalId_) && face.GetBitmap(&info)) tabHeight_ = info.bmHeight;
    tab_->MoveWindow(1, 0, std::max(0, cx - 2), tabHeight_);
  }
  StockPane::OnSize(type, cx, cy);
}

LRESULT CKIVDesk_FinaAnly::OnNcHitTest(CPoint screenPoint) {
  if (legend_[0].left < 1) return HTTRANSPARENT;
  for (int j = 1; j <= 4; ++j) {
    CRect r(legend_[j]);
    ClientToScreen(&r);
    if (r.PtInRect(screenPoint)) return CWnd::OnNcHitTest(screenPoint);
  }
  return HTTRANSPARENT;
}

void CKIVDesk_FinaAnly::OnLButtonDown(UINT flags, CPoint point) {
  const int metric = LegendHit(legend_, point);
  if (metric >= 0) {
    trendMetric_ = metric;
    Invalidate(FALSE);
  }
  StockPane::OnLButtonDown(flags, point);
}

LRESULT CKIVDesk_FinaAnly::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_CROSSHAIR_INFO) {
    if (tab_ && tab_->GetCurSel() != 0) return 0;  // the trend tab ignores the crosshair
    int row = 0;
    {
      OldReadLock read(&lock_);
      if (wParam != 0 && static_cast<StockId>(wParam) != view_.stock) return 0;
      crosshairTime_ = static_cast<int32_t>(lParam);  // a 32-bit time, sign-extended
      row = QuarterRow(view_.quarters, crosshairTime_);
    }
    if (row != selectedQuarter_) Invalidate(FALSE);
    return 0;
  }
  if (msg == WM_KIV_SELECT) {
    if (wParam == kIdcFinanceTab) Invalidate(FALSE);
    return 0;
  }
  return StockPane::OnMessage(msg, wParam, lParam);
}

bool CKIVDesk_FinaAnly::Draw(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, UiTheme().clrBack);
  if (!tab_) return true;
  if (tab_->GetCurSel() == 0) {
    DrawAnalysis(dc, client);
  } else {
    DrawTrend(dc, client);
  }
  return true;
}

RECT CKIVDesk_FinaAnly::DrawBar(CDC& dc, int slot, int32_t value, COLORREF c1, COLORREF c2, int cl, int ct, int cb,
                                int th, double f1, double f2) {
  const int32_t v = std::clamp<int32_t>(value, 0, kFullScore);
  const int g = slot / 2;
  const int x0 = cl + static_cast<int>(std::trunc(f1 + g * (f2 + 2 * f1)));
  const int x1 = static_cast<int>(std::trunc(x0 + f2));
  const int half = static_cast<int>(std::trunc(f2 / 2));
  const int left = slot % 2 == 0 ? x0 : x0 + half;
  const int right = slot % 2 == 0 ? x1 - half : x1;
  const int span = (cb - 1) - (ct + th + 3);
  const int yt = static_cast<int>(std::trunc((cb - 1) - double(v) * span / kFullScore - 1));
  // Lines of one colour are filled as one run: the pixels of a line each,
  // without a pen made and deleted per line.
  int runStart = cb - 1;
  COLORREF runColour = GradientColour(c1, c2, 0, span);
  for (int y = cb - 1; y >= yt; --y) {
    const COLORREF colour = GradientColour(c1, c2, (cb - 1) - y, span);
    if (colour != runColour) {
      dc.FillSolidRect(left, y + 1, right - left, runStart - y, runColour);
      runStart = y;
      runColour = colour;
    }
  }
  if (runStart >= yt) dc.FillSolidRect(left, yt, right - left, runStart - yt + 1, runColour);
  return RECT{left, yt, right, cb};
}

void CKIVDesk_FinaAnly::DrawScoreLabels(CDC& dc, int group, const RECT (&bars)[2], const int32_t (&values)[2],
                                        const COLORREF (&colours)[2], int roomLeft, int roomRight) {
  std::string texts[2];
  for (int i = 0; i < 2; ++i) texts[i] = FormatNumber("%.2f", std::clamp<int32_t>(values[i], 0, kFullScore) / 10000.0);
  CRect rects[2];
  bool placed = false, smaller = false;
  for (CFont* font : {&font_, &labelFont_}) {
    smaller = font == &labelFont_;
    gdi::ScopedSelect select(dc, font);
    for (int i = 0; i < 2; ++i) {
      const CSize size = dc.GetTextExtent(texts[i]);
      const int left = (bars[i].left + bars[i].right) / 2 - size.cx / 2;
      rects[i] = CRect(left, bars[i].top - 1 - size.cy, left + size.cx, bars[i].top - 1);
    }
    placed = PlaceLabelPair(rects, roomLeft, roomRight);
    if (placed) break;
  }
  // Neither font lets them stand side by side in the room: the label of the
  // taller bar stands above the other's.
  if (!placed) StackLabelPair(rects, roomLeft, roomRight);
  gdi::ScopedSelect select(dc, smaller ? &labelFont_ : &font_);
  for (int i = 0; i < 2; ++i) {
    dc.SetTextColor(colours[i]);
    dc.TextOut(rects[i].left, rects[i].top, texts[i]);
    scoreLabels_[2 * group + i] = ScoreLabel{rects[i], smaller};
  }
}

void CKIVDesk_FinaAnly::DrawAnalysis(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right, B = client.bottom, H = tabHeight_;
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  const int th = dc.GetTextExtent(kFinanceScoreStyles[0].caption).cy;
  const int cl = L + 9, cr = R - 9;
  const int ct = T + H + (H + th) / 2;
  const int cb = ct + (B - 5 - ct) * 4 / 5;
  const int W = cr - cl;
  const double f1 = 3.0 * W / 110, f2 = W / 5.0;
  const int lo = (B - th - cb) / 2;
  // The legend under the bars: the long captions where the last one ends
  // inside the frame, else the trend tab's short ones (a narrow pane), cut
  // at the frame at worst.
  const int step = static_cast<int>(std::trunc(2 * f1 + f2));
  const int first = cl + static_cast<int>(std::trunc(f1)) + 6;
  const int lastLeft = first + (kFinanceScoreCount - 1) * step + th + 2;
  const bool longFits = lastLeft + dc.GetTextExtent(kFinanceScoreStyles[kFinanceScoreCount - 1].caption).cx <= R - 1;
  {
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(L, cb + 1, R - 1, B - 1);
    int x = first;
    for (const FinanceScoreStyle& style : kFinanceScoreStyles) {
      dc.FillSolidRect(x, cb + lo + 4, th - 5, th - 5, style.colour);
      dc.SetTextColor(style.colour);
      dc.TextOut(x + th + 2, cb + lo + 1, longFits ? style.caption : style.trendCaption);
      x += step;
    }
    dc.RestoreDC(saved);
  }
  for (ScoreLabel& label : scoreLabels_) label = ScoreLabel();
  {
    OldReadLock read(&lock_);
    selectedQuarter_ = QuarterRow(view_.quarters, crosshairTime_);
    const bool shown = view_.hasQuarters && selectedQuarter_ < static_cast<int>(view_.quarters.size()) &&
                       view_.quarters[static_cast<size_t>(selectedQuarter_)].date != 0;
    if (shown) {
      const FinanceQuarter& q = view_.quarters[static_cast<size_t>(selectedQuarter_)];
      // A pair's room: its two bars and half the gap to each neighbour,
      // inside the frame.
      const int halfGap = static_cast<int>(std::trunc(f1));
      for (int k = 0; k < kFinanceScoreCount; ++k) {
        const FinanceScoreStyle& style = kFinanceScoreStyles[k];
        const RECT bars[2] = {
            DrawBar(dc, 2 * k, q.scores[k], style.colour, style.gradientEnd, cl, ct, cb, th, f1, f2),
            DrawBar(dc, 2 * k + 1, q.sector[k], kSectorBarBottom, kSectorBarTop, cl, ct, cb, th, f1, f2)};
        const int roomLeft = std::max<int>(L + 1, bars[0].left - halfGap);
        const int roomRight = std::min<int>(R - 1, bars[1].right + halfGap);
        DrawScoreLabels(dc, k, bars, {q.scores[k], q.sector[k]}, {style.colour, kSectorText}, roomLeft, roomRight);
      }
      dc.SetTextColor(kSectorText);
      char date[32];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", q.date / 10000, q.date % 10000 / 100, q.date % 100);
      dc.TextOut(cl, ct - dc.GetTextExtent(date).cy, date);
      const std::string sector = std::string("板块均值 ") + view_.sectorName;
      const CSize size = dc.GetTextExtent(sector);
      TextRightAt(dc, cr - 5, ct - size.cy, sector);
      dc.FillSolidRect(cr - size.cx - 20, ct - size.cy + 2, 8, 8, kSectorText);
    } else {
      dc.SetTextColor(theme.clrText);
      dc.TextOut(cl, ct - th + 5, kNoDataText);
    }
  }
  CPen frame(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect pen(dc, &frame);
  DrawPaneFrame(dc, client, theme.clrGrid);
  DrawLine(dc, L, cb, R - 1, cb);
}

void CKIVDesk_FinaAnly::DrawTrend(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrGrid);
  DrawPaneFrame(dc, client, theme.clrGrid);
  const TrendFrame frame = TrendFrameOf(dc, client, tabHeight_);
  CPen dotted(PS_DOT, 1, kDottedColour);
  DrawTrendGrid(dc, frame, dotted);
  {
    OldReadLock read(&lock_);
    if (view_.stock == CurrentStock() && view_.quarters.size() > 1) {
      DrawTrendDates(dc, frame, view_.quarters, dotted);
      DrawTrendPrice(dc, frame, view_.quarters);
      DrawTrendScore(dc, frame, view_.quarters, trendMetric_);
    }
  }
  if (legend_[0].left == -1) PlaceTrendLegend(frame, client.top + tabHeight_ - 1, legend_);
  DrawTrendLegend(dc, legend_, trendMetric_, frame.th, frame.tw);
}
