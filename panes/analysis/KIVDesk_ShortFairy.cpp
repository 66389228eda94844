/*
 * Runs the short-term alerts pane. SetStock clears the kept alerts only on a real stock change,
 * then asks at once and arms the request timer. OnReply decodes the alerts group on the I/O thread
 * and swaps it in under the write lock unless the pane has left the stock asked. Draw reads the
 * same alerts under the read lock and lists them bottom-up under the title band. A second timer
 * only repaints, whether or not a reply came.
 */
#include "panes/analysis/KIVDesk_ShortFairy.h"

#include "net/DataTypes.h"
#include "net/KivMessages.h"
#include "panes/analysis/AnalysisIds.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/AnalysisRules.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {
constexpr char kShortAlertsTitle[] = "短线精灵";
}  // namespace

CKIVDesk_ShortFairy::CKIVDesk_ShortFairy(const QuotePaneServices& services, UINT titleBitmapId)
    : TitledPane(services, {kShortAlertsRequestTimer, TimerForm::kShownPendingGated, kPaneRequestMs}, TRUE,
                 titleBitmapId) {}

CKIVDesk_ShortFairy::~CKIVDesk_ShortFairy() { DestroyWindow(); }

int CKIVDesk_ShortFairy::OnCreate(LPCREATESTRUCT cs) {
  if (TitledPane::OnCreate(cs) == -1) return -1;
  SetTimer(kShortAlertsRepaintTimer, kShortAlertsRepaintMs);
  return 0;
}

void CKIVDesk_ShortFairy::SetStock(StockId stock) {
  // Asked before TakeStock, because once the stock is stored it equals the current one and every
  // call would look like no change.
  const bool another = ChangesStock(stock);
  // A code naming no instrument changes nothing: no clear, no request.
  if (!TakeStock(stock)) return;
  if (another) {
    {
      // The clear comes after the new stock is stored, so a reply for the old stock that checks
      // Late under this lock either lands before the clear or is dropped.
      ScopedWriteLock write(&lock_);
      alerts_ = ShortAlerts();
    }
    Invalidate(TRUE);
  }
  // A request still out for the stock just left no longer holds back the pending-gated timer.
  SetRequestPending(FALSE);
  Request();
  ArmRequestTimer(kPaneRequestMs);
}

void CKIVDesk_ShortFairy::Request() {
  if (Services().net) RequestShortFairyData(this, *Services().net);
}

bool CKIVDesk_ShortFairy::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  // Reply types other than the alerts are reported handled and ignored.
  if (type != DT_SHORT_FAIRY) return true;
  KivNetPack group;
  // A reply without the alerts group is one the pane cannot read.
  if (!reply.GetPack(group, kGroupShortAlerts, 0)) return false;
  ShortAlerts alerts;
  DecodeShortAlerts(group, alerts);
  {
    ScopedWriteLock write(&lock_);
    // Returning here drops the decoded alerts and posts no message.
    if (Late(asked)) return true;  // the pane has moved on
    alerts_ = std::move(alerts);
  }
  // Posted, not set: the flag is the UI thread's.
  ::PostMessage(m_hWnd, WM_KIV_REQUEST_ENDED, 0, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

ShortAlerts CKIVDesk_ShortFairy::KeptAlerts() {
  OldReadLock read(&lock_);
  return alerts_;
}

void CKIVDesk_ShortFairy::OnTimer(UINT_PTR id) {
  // Only the repaint timer is handled here; every other id, the request timer included, goes to
  // StockPane.
  if (id == kShortAlertsRepaintTimer) {
    Invalidate(TRUE);
    return;
  }
  StockPane::OnTimer(id);
}

bool CKIVDesk_ShortFairy::Draw(CDC& dc, const CRect& client) {
  // False while hidden, so the screen keeps its last picture.
  if (!IsShownFlag()) return false;
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  // Without the band's bitmap only the background is painted.
  if (!LoadTitle()) return true;
  SetRequestPending(FALSE);
  const int H = DrawTitleBand(dc, Title(), client);
  gdi::ScopedSelect font(dc, &Font());
  dc.SetBkMode(TRANSPARENT);
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int h = dc.GetTextExtent(kShortAlertsTitle).cy;
  // Each row takes the text height plus 5 pixels.
  const int step = h + 5;
  {
    CPen frame(PS_SOLID, 1, theme.clrGrid);
    gdi::ScopedSelect pen(dc, &frame);
    DrawLine(dc, L, T + H - 1, R, T + H - 1);
  }
  dc.SetTextColor(theme.clrText);
  // Centres the title text vertically in the band of height H.
  const int titleY = T + 1 + (H - h) / 2;
  dc.TextOut(L + 9, titleY, kShortAlertsTitle);
  {
    OldReadLock read(&lock_);
    // With no alerts, the no-data text takes the first line under the band.
    if (alerts_.count < 1) {
      dc.TextOut(L + 9, titleY + H, kNoDataText);
    } else {
      // Rows are drawn newest first, from one step above the bottom upward; with B 300 and h 12
      // the step is 17, so rows sit at 282, 265, 248 and so on. The loop stops once a row would
      // rise above the first line under the band, so the oldest rows drop off.
      int y = B - step - 1;
      for (auto row = alerts_.rows.rbegin(); row != alerts_.rows.rend() && y >= titleY + H; ++row) {
        // A row valued "0" is skipped without using up a line.
        if (row->text == "0") continue;
        const ShortSignalKind kind = ShortSignalKindOf(row->kind);
        dc.SetTextColor(theme.clrText);
        dc.TextOut(L + 9, y, AlertTimeText(row->hhmm));
        dc.SetTextColor(kind.colour);
        TextCentredAt(dc, (L + R) / 2, y, kind.caption);
        dc.SetTextColor(theme.clrText);
        TextRightAt(dc, R - 10, y, row->text);
        y -= step;
      }
    }
  }
  DrawPaneFrame(dc, client, theme.clrGrid);
  return true;
}
