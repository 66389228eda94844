// CKivDesk_Wnd_MarkRisk: the market-risk page of the main window (page 7,
// shown maximised only). Up to eight index cells, four across and two
// down, each with the index's level, change, volume, amount, net inflow,
// long/short signal and a disc splitting the day's amount into big-order
// inflow, outflow and the rest. A click on a cell opens its index in the
// stock view (WM_KIV_OPEN_STOCK to the parent, a heap StockId, lParam 0):
// the index the last picture drew there, whatever rows came since.
//
// It asks for the cells (20000028) at creation and every 5 s while shown,
// keeps the last rows and stores the reply's rows as markrise.data in the
// data folder (the bare pack, replaced whole through a temporary file by
// the program's file writer, off the UI thread, and only when it changed);
// a stored file shorter than 104 bytes is not loaded. The stored rows are
// read at creation on a worker and shown unless a reply came first. The picture is kept
// off screen and redrawn only when the rows or the size changed.
//
// Ownership: the main dialog owns the page (destroys its window before
// deleting it; the destructor destroys it too). Threads: OnPacket runs on
// the network I/O thread and swaps the rows in under the lock; painting
// and clicks read them under the same lock on the UI thread; the stored
// file is read on a worker, whose rows the UI thread swaps in.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/common/ListServices.h"
#include "lists/model/MainForceRows.h"
#include "lists/model/MarketRiskCell.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "platform/core/Wnd.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestWindows.h"

class CKivDesk_Wnd_MarkRisk : public kiv::ListPage, public kiv::RequestWindow {
 public:
  explicit CKivDesk_Wnd_MarkRisk(const kiv::ListServices& services);
  ~CKivDesk_Wnd_MarkRisk() override;

  // Placement (ListPage): 0 hides; 2 shows the page over rect (its top
  // row left to the strip above) and redraws at the new size; 1 changes
  // nothing.

  // RequestWindow
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;

  // A reply of 20000028: the rows swapped in, the page invalidated, the
  // file rewritten. Any other type changes nothing.
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra);

  // Seen from tests.
  int RowCount();
  bool IsShown() const { return IsPageShown(); }
  // The cell rectangle of a row in client coordinates (empty beyond the
  // eighth).
  CRect CellRect(int index);
  // Redraws the whole picture now, as a paint after a change does, and
  // hands it back; null when there is no client area. For benchmarks.
  CDC* RedrawNow();
  // The disc the last redraw drew in a cell (not drawn: none).
  kiv::RiskDisc LastDisc(int index) const;
  // Whether the stored rows' worker has ended (UI thread).
  bool StoredRowsRead() const { return storedRowsRead_; }

 protected:
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  bool HasCompactForm() const override { return false; }
  CRect FullArea(const RECT& rect) const override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnPaint() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Request();
  struct StoredRows;
  void LoadCache();
  void OnStoredRows(std::unique_ptr<StoredRows> stored);
  // Swaps the rows in; stored ones only while no reply has filled.
  void ShowRows(std::vector<kiv::RiskRow> rows, bool stored = false);
  void DrawAll(CDC& dc, const CRect& client);
  void DrawCell(CDC& dc, const CRect& cell, const kiv::RiskRow& row, int hhmm, int index);
  // Draws the disc in area, and makes area the disc's box when it is drawn.
  void DrawFlowGauge(CDC& dc, CRect& area, const kiv::RiskRow& row, int index);
  void MakeFonts();

  CKivRWLock lock_;
  std::vector<kiv::RiskRow> rows_ KIV_GUARDED_BY(lock_);
  bool replied_ KIV_GUARDED_BY(lock_) = false;  // a reply's rows are in
  bool storedRowsRead_ = false;                 // UI thread
  std::atomic<bool> dirty_{true};
  kiv::gdi::KeptCanvas canvas_;
  std::array<kiv::RiskDisc, kiv::kRiskCells> discs_{};  // UI thread
  std::vector<StockId> drawn_;                          // the cells' indexes as last drawn (UI thread)
  CFont nameFont_;
  CFont labelFont_;
  CFont percentFont_;
  kiv::CKivBlockingSocket socket_;
};
