#include "tests/guide/ReferenceListWindow.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "net/BindAlive.h"
#include "net/FieldIds.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "platform/post/RunOnWorker.h"
#include "tests/guide/ReferenceIds.h"
#include "tests/guide/StoredRowsJob.h"

namespace kiv {

COLORREF ReferenceListWindow::MarkColour(StockId id) {
  switch (StockMarket(id)) {
    case kMarketShanghai: return kShanghaiMark;
    case kMarketShenzhen: return kShenzhenMark;
    default: return kOtherMark;
  }
}

std::array<KivListCell, 2> ReferenceListWindow::RowCells(const StockRecord& row) {
  std::array<KivListCell, 2> cells;
  cells[0].SetInteger(static_cast<int32_t>(StockCode(row.id)));
  cells[0].SetFormat("%06d");
  cells[0].colour = MarkColour(row.id);
  cells[1].SetText(row.name);
  cells[1].colour = kText;
  for (KivListCell& cell : cells) cell.stock = row.id;
  return cells;
}

ReferenceListWindow::ReferenceListWindow(CNetService& service, std::string storedTablePath, KivListGrid* grid)
    : CDialog(kIddReferenceList), service_(service), storedTablePath_(std::move(storedTablePath)), grid_(grid) {}

int ReferenceListWindow::RowCount() {
  OldReadLock read(&rowsLock_);
  return static_cast<int>(rows_.size());
}

// --- Asking for data ---------------------------------------------------------

BOOL ReferenceListWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(kReferenceRefreshTimer, kReferenceRefreshMs);
  StartStoredRowsLoad();
  RequestRows();
  return TRUE;
}

void ReferenceListWindow::RequestRows() {
  // Refused while the same request is still out: its reply is on the way.
  service_.RequestMarketOverview(ReplyHandler());
}

PacketHandler ReferenceListWindow::ReplyHandler() {
  return BindAlive(this, &ReferenceListWindow::OnStockTable, ++requestsMade_);
}

CWinThreadPtr ReferenceListWindow::StartStoredRowsLoad() {
  // The job holds copies, never the window; its rows come back to
  // OnStoredRows on this thread, or are freed when the window went first.
  const std::string path = storedTablePath_;
  return RunOnWorker(this, [path] { return LoadStoredRows(path, kMaxRows); }, &ReferenceListWindow::OnStoredRows);
}

void ReferenceListWindow::OnTimer(UINT_PTR id) {
  if (id == kReferenceRefreshTimer) {
    RequestRows();
    return;
  }
  CDialog::OnTimer(id);
}

BOOL ReferenceListWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdcReferenceRefresh && HIWORD(wParam) == BN_CLICKED) {
    RequestRows();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// --- Receiving it ------------------------------------------------------------

bool ReferenceListWindow::OnStockTable(KivNetPack& payload, const uint32_t&, const uint32_t&, uint32_t asked) {
  // Decoded outside the lock, so the paint waits only for the copy. A reply
  // without usable rows leaves the rows shown as they are.
  KivNetPack group;
  CKivStockTable decoded;
  if (!payload.GetPack(group, GROUP_STOCK_TABLE, 0) || !decoded.FillFromPack(group)) return true;
  std::vector<StockRecord> all;
  decoded.CopyTo(all);
  all.resize(std::min<size_t>(all.size(), kMaxRows));
  {
    // The grid keeps its last picture until the end of this scope, however
    // it is left, and the window's lock is held for writing.
    KivListFill fill(grid_, &rowsLock_);
    if (asked < shownRequest_) return true;  // a later request's rows are shown
    shownRequest_ = asked;
    servedRows_ = true;
    ShowRows(fill, std::move(all));
  }
  // Like a post, it does not wait for the UI thread: the paint comes later,
  // on that thread.
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

void ReferenceListWindow::ShowRows(KivListFill& fill, std::vector<StockRecord> rows) {
  rows_ = std::move(rows);
  fill.SetRowCount(static_cast<int>(rows_.size()));
  for (size_t r = 0; r < rows_.size(); ++r) fill.SetRow(static_cast<int>(r), RowCells(rows_[r]));
  fill.Resort();
}

void ReferenceListWindow::OnStoredRows(std::unique_ptr<std::vector<StockRecord>> rows) {
  if (!rows) return;
  {
    KivListFill fill(grid_, &rowsLock_);
    if (servedRows_) return;  // the served rows are newer
    ShowRows(fill, std::move(*rows));
  }
  Invalidate(FALSE);
}

// --- Painting ----------------------------------------------------------------

BOOL ReferenceListWindow::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers every pixel
}

void ReferenceListWindow::OnPaint() {
  // The picture is made on a canvas of the client size and shown with one
  // copy, so the screen never shows half of it.
  PaintBuffered(this, [this](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, kBackground);
    // The dialog's font for every text, the canvas's own back at the end.
    gdi::ScopedSelect font(dc, GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    DrawHeader(dc, client);
    DrawRows(dc);
  });
}

void ReferenceListWindow::DrawHeader(CDC& dc, const CRect& client) {
  if (!headerSkin_.GetSafeHandle()) headerSkin_.LoadBitmap(kIdbReferenceHeader);
  // One column of the skin, stretched across the header.
  gdi::StretchBitmap(dc, headerSkin_, CRect(0, 0, client.Width(), kHeaderHeight), 1);
  std::string caption;
  GetWindowText(caption);
  CRect title(kMarkLeft, 0, client.right, kHeaderHeight);
  dc.DrawText(caption, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ReferenceListWindow::DrawRows(CDC& dc) {
  OldReadLock read(&rowsLock_);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const StockRecord& row = rows_[i];
    const int top = kHeaderHeight + static_cast<int>(i) * kRowHeight;
    dc.FillSolidRect(kMarkLeft, top + kMarkTop, kMarkWidth, kMarkHeight, MarkColour(row.id));
    char code[12];  // a 24-bit code has at most 8 digits
    std::snprintf(code, sizeof code, "%06u", StockCode(row.id));
    CRect codeBox(kCodeLeft, top, kNameLeft, top + kRowHeight);
    dc.DrawText(code, -1, &codeBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect nameBox(kNameLeft, top, kNameLeft + 200, top + kRowHeight);
    dc.DrawText(row.name, -1, &nameBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

}  // namespace kiv
