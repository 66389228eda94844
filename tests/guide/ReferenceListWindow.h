// ReferenceListWindow: the window that docs/writing-a-window.md quotes, a
// program window in every respect but its folder. A modeless dialog made
// from the program's template kIddReferenceList that lists the first rows
// of the stock table, code and name, each with a mark in its market's
// colour, under a skinned header band.
//
// Where its rows come from:
// - at once, the stored copy of the stock table, read on a worker thread
//   (StoredRowsJob.h) whose rows RunOnWorker hands back to the window;
// - then the stock-table request (CNetService::RequestMarketOverview), sent
//   at creation, on every refresh timer and on the refresh button. Its
//   reply handler is bound to the window's liveness token and to the
//   request's number (BindAlive) and runs on the network service's I/O
//   thread: a reply that comes after DestroyWindow is dropped, and so is
//   one for an older request than the rows shown.
// Once served rows have arrived, a stored copy that comes late is dropped.
// Where its owner gives it a grid (the list control a list window shows its
// rows in), the same rows go into the grid, in the one fill every list
// window makes (KivListFill).
//
// Ownership: the owner makes it on the UI thread with
// Create(kIddReferenceList, parent) and calls DestroyWindow before deleting
// it. The service, and the grid when there is one, must outlive the window.
//
// Threads: rows_, servedRows_, shownRequest_ and the grid's rows are written
// by the reply handler (I/O thread) and by the stored rows' member (UI
// thread) under rowsLock_ for writing, and rows_ is read by the paint under
// it for reading. Everything else is the UI thread's. RowCount may be called
// from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/StockTable.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/NetService.h"
#include "platform/sys/Thread.h"
#include "platform/ui/Dialog.h"
#include "shell/plugins/KivListFill.h"

namespace kiv {

class ReferenceListWindow : public CDialog {
 public:
  // Layout of the client area, in pixels: the header band, then one row
  // per security, its mark at the left, its code and name after it.
  static constexpr int kHeaderHeight = 24;
  static constexpr int kRowHeight = 20;
  static constexpr int kMaxRows = 8;
  static constexpr int kMarkLeft = 6;
  static constexpr int kMarkWidth = 6;
  static constexpr int kMarkTop = 4;  // within the row
  static constexpr int kMarkHeight = 12;
  static constexpr int kCodeLeft = 20;
  static constexpr int kNameLeft = 80;

  static constexpr COLORREF kBackground = RGB(0x1A, 0x1A, 0x1A);
  static constexpr COLORREF kText = RGB(0xCC, 0xCC, 0xCC);
  static constexpr COLORREF kShanghaiMark = RGB(0xE2, 0x00, 0x00);
  static constexpr COLORREF kShenzhenMark = RGB(0x31, 0xA6, 0x2B);
  static constexpr COLORREF kOtherMark = RGB(0x00, 0xA0, 0xDE);

  // The mark colour of a security's market.
  static COLORREF MarkColour(StockId id);

  // The code and name cells of a row in the grid.
  static std::array<KivListCell, 2> RowCells(const StockRecord& row);

  // grid: where the rows are listed besides the window's own paint; null
  // for none.
  ReferenceListWindow(CNetService& service, std::string storedTablePath, KivListGrid* grid = nullptr);

  // Rows shown now.
  int RowCount();
  // The reply handler of the next request: bound to the window's token and
  // numbered after the last one. UI thread, once the window exists.
  PacketHandler ReplyHandler();
  // Reads the stored copy on a worker (at creation, and again when asked);
  // the worker, null when none could start. UI thread.
  CWinThreadPtr StartStoredRowsLoad();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;

 private:
  void RequestRows();
  // The stock-table reply to request number `asked`; the I/O thread, under
  // the window's token.
  bool OnStockTable(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, uint32_t asked);
  // The stored rows, on the UI thread.
  void OnStoredRows(std::unique_ptr<std::vector<StockRecord>> rows);
  // Makes `rows` the rows shown, in the window and in the grid; inside a
  // fill, which holds rowsLock_.
  void ShowRows(KivListFill& fill, std::vector<StockRecord> rows) KIV_REQUIRES(rowsLock_);
  void DrawHeader(CDC& dc, const CRect& client);
  void DrawRows(CDC& dc);

  CNetService& service_;
  const std::string storedTablePath_;
  KivListGrid* const grid_;  // the owner's; may be null
  CBitmap headerSkin_;       // loaded at the first paint and kept
  uint32_t requestsMade_ = 0;  // numbers the requests (UI thread)

  CKivRWLock rowsLock_;
  std::vector<StockRecord> rows_ KIV_GUARDED_BY(rowsLock_);
  bool servedRows_ KIV_GUARDED_BY(rowsLock_) = false;        // rows_ came from a reply
  uint32_t shownRequest_ KIV_GUARDED_BY(rowsLock_) = 0;      // the request whose reply rows_ is
};

}  // namespace kiv
