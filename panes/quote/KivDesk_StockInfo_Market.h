// CKivDesk_StockInfo_Market: the quote block the stock view shows for an
// index or a board ("BlockMarketInfo", 511): name, last value, change, open,
// high, low, volume and amount; for the nine major indices also the bid and
// ask totals, the bid ratio, the turnover and the counts of advancing,
// declining and unchanged members. A board (market 4) gets four rows, a
// separator and the caption "股票列表" above the view's member list.
//
// Replies (20000030) are decoded on the I/O thread into MarketRecords and
// stored in the index quote table under the index they name; the pane reads
// its own index's record back at every repaint (every 200 ms). While shown
// it asks every second, from a short worker that only queues the request
// and holds the pane's liveness reference while it reads the pane; a
// SetStock while hidden only stops asking (the pane keeps its old index).
// Threads: UI thread; OnReply on the network I/O thread (the table only);
// CurrentStock and ReplyHandler also on the request worker.
#pragma once

#include "data/MarketRecord.h"
#include "panes/common/StockPane.h"

class CKivDesk_StockInfo_Market : public kiv::StockPane {
 public:
  explicit CKivDesk_StockInfo_Market(const kiv::QuotePaneServices& services);
  ~CKivDesk_StockInfo_Market() override;

  void SetStock(StockId stock) override;

  // The record the last paint drew (for the owner's tests).
  MarketRecord ShownRecord() const { return shown_; }
  // Request workers started by the timer.
  int WorkersStarted() const { return workersStarted_; }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  // The timer asks on a worker of its own (RequestStockMarketInfoThread).
  void RequestOnTimer() override;
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void DrawFull(CDC& dc, const CRect& client, const MarketRecord& r);
  void DrawBoard(CDC& dc, const CRect& client, const MarketRecord& r);
  void MakeFonts();

  MarketRecord shown_{};  // UI thread
  int workersStarted_ = 0;
  CFont priceFont_;
  CFont nameFont_;
  CFont rowFont_;
};
