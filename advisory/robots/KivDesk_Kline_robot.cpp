/*
 * Keeps the robot return curve and draws it. SetStock and a timer ask for the curve. Take, reached
 * from OnPacket on the network thread or from the cache, replaces curve_ under the write lock and
 * posts WM_KIV_ROBOT_PERIOD, so that OnMessage, on the UI thread, recomputes start_ with
 * PeriodStartRow; a tab's post carries its period in wParam. Draw and OnMouseMove read the curve
 * under the read lock and place row i at (i - start) column widths right of a margin a tenth of
 * the width, so the mouse's column matches a drawn point.
 */
#include "advisory/robots/KivDesk_Kline_robot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "advisory/model/RobotCacheFiles.h"
#include "advisory/model/RobotCellText.h"
#include "advisory/robots/RobotIds.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;
using namespace kiv::robots;

namespace {

constexpr COLORREF kGridColour = 0x000039;
constexpr COLORREF kBelowZero = 0x175C1A;
constexpr COLORREF kZero = 0xCDCDCD;
constexpr COLORREF kAboveZero = 0x0000A0;
constexpr COLORREF kMonthColour = 0x696969;
constexpr COLORREF kFundColour = 0x0BFFFF;
constexpr COLORREF kMarketColour = 0xCDCDCD;
constexpr COLORREF kRobotColour = 0x0000FF;
constexpr COLORREF kDateText = 0xCCCCCC;
constexpr COLORREF kDateBack = 0xC00000;
constexpr COLORREF kDateFrame = 0x999999;

// lParam of the curve's own WM_KIV_ROBOT_PERIOD: a new curve arrived, the
// period chosen stays.
constexpr LPARAM kCurveArrived = 1;

std::string CurvePercent(double fraction) { return PercentText(fraction * 100.0); }

std::string SlashMonth(int64_t time) {
  std::string month = LocalMonthText(time);
  std::replace(month.begin(), month.end(), '.', '/');
  return month;
}

// One day's width: nine tenths of the plot over the rows shown and two.
float ColumnWidth(int width, size_t rows, size_t start) {
  // Example: 200 rows from start 0 give 202 days, and a width of 1010 gives 1010 / 202 * 9 / 10 =
  // 4.5 pixels per day.
  const double days = static_cast<double>(rows) - static_cast<double>(start) + 2;
  return static_cast<float>(width / days * 9 / 10);
}

}  // namespace

CKivDesk_Kline_robot::CKivDesk_Kline_robot(CNetService& net) : RobotPanel(false), net_(net) {}

CKivDesk_Kline_robot::~CKivDesk_Kline_robot() { DestroyWindow(); }

PacketHandler CKivDesk_Kline_robot::ReplyHandler() { return BindAlive(this, &CKivDesk_Kline_robot::OnPacket); }

void CKivDesk_Kline_robot::SetStock(StockId stock) {
  stock_ = stock;
  if (StockCode(stock) != 0) return;  // the per-stock road has no server
  KivNetPack cached;
  // The cached curve shows at once when it loads and decodes, without rewriting the cache with its
  // own copy; anything else empties the curve so an old one does not stay on screen.
  const bool read = RobotKlineCache().Read(cached) == ListCacheResult::kLoaded && Take(cached, false);
  if (!read) {
    ScopedWriteLock write(&lock_);
    curve_.clear();
  }
  Invalidate(TRUE);
  // The timer is killed and set again around the request, so the next ask comes a full
  // kRobotCurveMs after this one.
  KillTimer(kRobotCurveTimer);
  RequestKLineRobotData(this, net_);
  SetTimer(kRobotCurveTimer, kRobotCurveMs);
}

bool CKivDesk_Kline_robot::OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t&) {
  if (type != DT_ROBOT_CURVE) return true;
  return Take(reply, true);
}

bool CKivDesk_Kline_robot::Take(KivNetPack& reply, bool store) {
  std::vector<RobotCurvePoint> points;
  if (!DecodeRobotCurve(reply, points)) return false;
  const bool rows = !points.empty();
  {
    ScopedWriteLock write(&lock_);
    curve_ = std::move(points);
  }
  // An empty curve still replaces curve_ but never overwrites the cache, so a good cached curve
  // outlives an empty reply.
  if (store && rows) RobotKlineCache().Store(reply);
  // The chosen period's start row is found again in the new curve, on the
  // UI thread, which owns the start row.
  ::PostMessage(m_hWnd, WM_KIV_ROBOT_PERIOD, 0, kCurveArrived);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

size_t CKivDesk_Kline_robot::RowCount() {
  OldReadLock read(&lock_);
  return curve_.size();
}

RobotCurveScale CKivDesk_Kline_robot::Scale() {
  OldReadLock read(&lock_);
  return ScaleOf(curve_, StartWithin(curve_.size()));
}

LRESULT CKivDesk_Kline_robot::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_ROBOT_PERIOD) {
    // kCurveArrived keeps period_; any other lParam is a tab's choice, carried in wParam.
    if (lParam != kCurveArrived) period_ = static_cast<int>(wParam);
    {
      OldReadLock read(&lock_);
      // With no curve yet start_ stays as it is; the chosen period is applied when the curve's own
      // post arrives.
      if (!curve_.empty()) start_ = PeriodStartRow(curve_, period_, start_);
    }
    Invalidate(TRUE);
    return 0;
  }
  return RobotPanel::OnMessage(msg, wParam, lParam);
}

void CKivDesk_Kline_robot::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  Invalidate(TRUE);
}

void CKivDesk_Kline_robot::OnTimer(UINT_PTR id) {
  if (id != kRobotCurveTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // While hidden, the timer keeps running but asks for nothing; the first tick after the panel
  // shows asks again.
  if (!shown_) return;
  KillTimer(kRobotCurveTimer);
  RequestKLineRobotData(this, net_);
  SetTimer(kRobotCurveTimer, kRobotCurveMs);
}

void CKivDesk_Kline_robot::OnMouseMove(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) return;
  const int m = client.Width() / 10;
  OldReadLock read(&lock_);
  // With fewer than two rows the legend and date box keep their last values.
  if (curve_.size() < 2) return;
  const int dx = point.x - m - client.left;
  if (dx < 0) return;
  Invalidate(TRUE);
  const size_t s = StartWithin(curve_.size());
  columnWidth_ = ColumnWidth(client.Width(), curve_.size(), s);
  // columnWidth_ is recomputed here because the client may have been resized since the last Draw;
  // a zero or NaN width stops before the division.
  if (!(columnWidth_ > 0)) return;
  const size_t c = static_cast<size_t>(dx / columnWidth_);
  // Example: with start 10 of 110 rows and a 4-pixel column, dx 85 gives column 21, which is row
  // 31; dx 400 gives column 100, past the 100 rows shown, and is ignored.
  if (c >= curve_.size() - s) return;
  legend_ = ChangesAt(curve_, s, s + c);
  cursorDay_ = curve_[s + c].day;
  cursorSeen_ = true;
  crossX_ = point.x;
}

void CKivDesk_Kline_robot::OnLButtonDown(UINT, CPoint) {}  // swallowed

void CKivDesk_Kline_robot::OnLButtonUp(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point) || RowCount() == 0) return;
  crossHair_ = !crossHair_;
  Invalidate(TRUE);
}

void CKivDesk_Kline_robot::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  // The left tenth of the width holds the percent labels, and the plot starts at L + m.
  const int m = (R - L) / 10;
  dc.FillSolidRect(&client, theme.clrBack);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(theme.clrBack);
  DrawRobotFrame(dc, client, theme.clrGrid);
  DrawRobotLine(dc, L + m, T, L + m, B, 1, theme.clrGrid);
  for (int k = 1; k <= 9; ++k) {
    const int y = T + k * ((B - T) / 10);
    DrawRobotLine(dc, L + m + 1, y, R - 1, y, k == 8 ? 3 : 1, kGridColour);
  }

  OldReadLock read(&lock_);
  const size_t n = curve_.size();
  const size_t s = StartWithin(n);
  const RobotCurveScale scale = ScaleOf(curve_, s);
  const double tf = (B - T) / 10.0;
  CFont arial;
  LOGFONT lf{};
  lf.lfHeight = 15;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
  arial.CreateFontIndirect(&lf);
  {
    gdi::ScopedSelect font(dc, &arial);
    // Label k shows (k - zeroTenth) * step: with zeroTenth 3 and step 0.05, label 5 reads
    // PercentText(10) in the above-zero colour.
    const int zeroTenth = std::max(scale.zeroTenth, 1);
    for (int k = 1; k <= 9; ++k) {
      const std::string text = CurvePercent((k - scale.zeroTenth) * scale.step);
      const CSize size = dc.GetTextExtent(text);
      dc.SetTextColor(k < zeroTenth ? kBelowZero : (k == zeroTenth ? kZero : kAboveZero));
      dc.TextOut(L + m - 1 - size.cx, static_cast<int>(B - k * tf - size.cy / 2.0), text);
    }
    columnWidth_ = ColumnWidth(R - L, n, s);
    if (n > 0) {
      dc.SetTextColor(kMonthColour);
      // d spaces eleven month labels over the rows: 200 rows from start 0 give d = 202 / 13 + 1 =
      // 16, so the labels fall at rows 0, 16, ..., 160.
      const size_t d = (n - s + 2) / 13 + 1;
      const int half = dc.GetTextExtent("2006.12").cx / 2;
      for (size_t k = 0; k <= 10; ++k) {
        // Steps past the last row repeat its month while x keeps moving right.
        const size_t r = std::min(s + k * d, n - 1);
        const int x = L + m + static_cast<int>(k * d * columnWidth_);
        dc.TextOut(x - half, B - 16, LocalMonthText(curve_[r].day));
      }
    }
  }
  // Fund, market, then the robots on top; each from its start at the zero
  // level.
  if (n > 0) {
    const int zeroY = static_cast<int>(B - scale.zeroTenth * tf);
    struct Series {
      COLORREF colour;
      float RobotCurveChanges::*change;
    } series[] = {{kFundColour, &RobotCurveChanges::fund},
                  {kMarketColour, &RobotCurveChanges::market},
                  {kRobotColour, &RobotCurveChanges::robot}};
    std::vector<POINT> points;
    points.reserve(n - s);
    for (const Series& one : series) {
      points.clear();
      // Each series starts at the zero level on the start row; later points come from ChangesAt
      // measured from that start row.
      points.push_back(POINT{L + m, zeroY});
      for (size_t i = s + 1; i < n; ++i) {
        const RobotCurveChanges c = ChangesAt(curve_, s, i);
        points.push_back(POINT{L + m + static_cast<int>((i - s) * columnWidth_), CurveY(scale, c.*one.change, T, B)});
      }
      CPen pen(PS_SOLID, 1, one.colour);
      gdi::ScopedSelect select(dc, &pen);
      dc.Polyline(points.data(), static_cast<int>(points.size()));
    }
  }
  // The date box at the cross-hair's x.
  gdi::ScopedSelect font(dc, font_.GetSafeHandle() ? &font_ : nullptr);
  // Before any mouse move the month is empty, and the frame is measured on a sample text so it
  // still has a size.
  const std::string month = cursorSeen_ ? SlashMonth(cursorDay_) : std::string();
  const CSize box = dc.GetTextExtent(month.empty() ? std::string("0000/00") : month);
  const int x0 = crossX_ - box.cx, y0 = B - box.cy - 2;
  // The date text is drawn only right of the label margin and once a row has been hovered; the
  // frame is drawn regardless.
  if (crossX_ >= m && !month.empty()) {
    dc.SetTextColor(kDateText);
    dc.SetBkColor(kDateBack);
    dc.TextOut(x0, y0, month);
    dc.SetBkColor(theme.clrBack);
  }
  {
    CPen pen(PS_SOLID, 1, kDateFrame);
    gdi::ScopedSelect select(dc, &pen);
    const POINT frame[] = {
        {x0 - 1, y0}, {x0 - 1, y0 + box.cy - 1}, {crossX_, y0 + box.cy - 1}, {crossX_, y0}, {x0 - 1, y0}};
    dc.Polyline(frame, 5);
  }
  if (crossHair_) DrawRobotLine(dc, crossX_, T + 1, crossX_, B, 1, theme.clrGrid);
  // The legend.
  const char* labels[] = {"衡弈机器人收益:", "大盘平均涨幅:", "基金平均收益:"};
  // The legend shows the changes at the last hovered row, not at the latest day.
  const float values[] = {legend_.robot, legend_.market, legend_.fund};
  const COLORREF colours[] = {kRobotColour, kMarketColour, kFundColour};
  // Each label and each value gets a slot as wide as the first label, so the six texts alternate
  // at steps of that width.
  const int a = dc.GetTextExtent(labels[0]).cx;
  for (int j = 0; j < 3; ++j) {
    dc.SetTextColor(colours[j]);
    dc.TextOut(L + m + 11 + (2 * j) * a, T + 7, labels[j]);
    dc.TextOut(L + m + 11 + (2 * j + 1) * a, T + 7, CurvePercent(values[j]));
  }
}
