/*
 * Keeps an index's rising and falling contribution lists and paints them side by side under one
 * header band. A stock change first fills both lists from their cache files, so the last known
 * rows show at once, then asks the server again. Each reply carries one list: it is decoded off
 * the lock, then swapped in and saved back to that list's cache file under the write lock, only if
 * the reply is for the index still shown. Painting and the test accessors read the lists under the
 * read lock.
 */
#include "panes/analysis/KIVDesk_GXD.h"

#include "net/DataTypes.h"
#include "panes/analysis/AnalysisIds.h"
#include "panes/common/PaneDrawing.h"
#include "panes/model/AnalysisCaches.h"
#include "panes/model/AnalysisRules.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

constexpr char kRisingTitle[] = "上涨指数贡献度";
constexpr char kFallingTitle[] = "下跌指数贡献度";

// A missing or unreadable cache file gives an empty list, so an index never cached shows the
// no-data text instead of the rows of the index just left.
std::vector<ContributionRow> RowsOfCache(uint32_t code, bool rising) {
  KivNetPack group;
  if (!LoadContributionCache(ContributionCachePath(code, rising), group)) return {};
  return ContributionRows(group);
}

}  // namespace

CKIVDesk_GXD::CKIVDesk_GXD(const QuotePaneServices& services, UINT headerBitmapId)
    : StockPane(services, {kContributionRequestTimer, TimerForm::kShownGated, kContributionPeriodMs}, TRUE, true),
      headerBitmapId_(headerBitmapId) {}

CKIVDesk_GXD::~CKIVDesk_GXD() { DestroyWindow(); }

void CKIVDesk_GXD::SetStock(StockId stock) {
  if (!TakeStock(stock)) return;
  // Both files are read before the lock is taken, so the write lock covers only the two moves.
  std::vector<ContributionRow> falling = RowsOfCache(StockCode(stock), false);
  std::vector<ContributionRow> rising = RowsOfCache(StockCode(stock), true);
  {
    ScopedWriteLock write(&lock_);
    rising_ = std::move(rising);
    falling_ = std::move(falling);
  }
  Invalidate(TRUE);
  // The timer is stopped and re-armed with the first delay around the request, and no second
  // request is sent while one is still pending.
  StopRequestTimer();
  if (!IsRequestPending()) Request();
  ArmRequestTimer(kContributionFirstMs);
}

void CKIVDesk_GXD::Request() {
  if (Services().net) RefreshGXD(this, *Services().net);
}

bool CKIVDesk_GXD::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId asked) {
  // Replies of other types are accepted and ignored; false comes only from a DT_GXD reply that
  // fails to decode.
  if (type != DT_GXD) return true;
  KivNetPack group;
  ContributionList list = ContributionList::kNeither;
  if (!DecodeContributionReply(reply, group, list)) return false;
  if (list == ContributionList::kNeither) return true;
  const bool rising = list == ContributionList::kRising;
  std::vector<ContributionRow> rows = ContributionRows(group);
  {
    ScopedWriteLock write(&lock_);
    // The late check, the swap and the save share one write lock, so a stock change cannot land
    // between them. Returning here leaves the scope and releases the lock.
    if (Late(asked)) return true;  // a late reply for the index the pane has left
    (rising ? rising_ : falling_) = std::move(rows);
    SaveContributionCache(ContributionCachePath(StockCode(asked), rising), group);
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

// Returns a copy, so the caller can use it after the lock is released.
std::vector<ContributionRow> CKIVDesk_GXD::RisingList() {
  OldReadLock read(&lock_);
  return rising_;
}

std::vector<ContributionRow> CKIVDesk_GXD::FallingList() {
  OldReadLock read(&lock_);
  return falling_;
}

void CKIVDesk_GXD::OnShowWindow(BOOL show, UINT status) {
  StockPane::OnShowWindow(show, status);
  // Showing the pane refreshes at once, but only when an index is set.
  if (show && StockCode(CurrentStock()) != 0) Request();
}

void CKIVDesk_GXD::OnSize(UINT type, int cx, int cy) {
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  StockPane::OnSize(type, cx, cy);
}

bool CKIVDesk_GXD::Draw(CDC& dc, const CRect& client) {
  if (!IsShownFlag()) return false;
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  // Without the header bitmap only the background is painted.
  if (!header_.GetSafeHandle() && !header_.LoadBitmap(headerBitmapId_)) return true;
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int xm = L + (R - L) / 2;
  const int bh = DrawTitleBand(dc, header_, client);
  dc.FillSolidRect(xm, T, 1, bh, theme.clrBack);  // the two headers' gap
  gdi::ScopedSelect font(dc, &font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  const int th = dc.GetTextExtent(kRisingTitle).cy;
  const int y0 = T + (bh - th) / 2;
  dc.TextOut(L + 9, y0, kRisingTitle);
  dc.TextOut(xm + 9, y0, kFallingTitle);
  const int y1 = y0 + bh;
  // Rows are as many th + 5 pixel lines as fit, with the spare room spread over them: room 110 and
  // th 15 give 110 / 20 = 5 rows at a step of 22.
  const int room = (B - 5) - y1;
  const int rows = th + 5 > 0 ? std::max(0, room / (th + 5)) : 0;
  const int step = rows > 0 ? room / rows : 0;
  {
    OldReadLock read(&lock_);
    if (rising_.empty()) {
      dc.TextOut(L + 9, y1, kNoDataText);
    } else {
      int y = y1;
      for (const ContributionRow& row : RisingRows(rising_, rows)) {
        dc.SetTextColor(theme.clrText);
        dc.TextOut(L + 9, y, row.name);
        dc.SetTextColor(theme.clrRise);
        TextRightAt(dc, xm - 9, y, RisingContributionText(row.thousandths));
        y += step;
      }
    }
    if (falling_.empty()) {
      dc.SetTextColor(theme.clrText);
      // The falling side starts one pixel right of the middle, in step with the right frame below.
      dc.TextOut(xm + 1 + 9, y1, kNoDataText);
    } else {
      int y = y1;
      for (const ContributionRow& row : FallingRows(falling_, rows)) {
        dc.SetTextColor(theme.clrText);
        dc.TextOut(xm + 1 + 9, y, row.name);
        dc.SetTextColor(theme.clrFall);
        TextRightAt(dc, R - 9, y, FallingContributionText(row.thousandths));
        y += step;
      }
    }
  }
  CPen frame(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect pen(dc, &frame);
  // The left frame ends at xm - 1 and the right one starts at xm + 1, so column xm stays as the
  // gap between the two boxes.
  const POINT left[] = {{L, T}, {L, B - 1}, {xm - 1, B - 1}, {xm - 1, T}, {L, T}};
  const POINT right[] = {{xm + 1, T}, {xm + 1, B - 1}, {R - 1, B - 1}, {R - 1, T}, {xm + 1, T}};
  dc.Polyline(left, 5);
  dc.Polyline(right, 5);
  return true;
}
