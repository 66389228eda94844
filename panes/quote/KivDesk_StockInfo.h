// CKivDesk_StockInfo: the one-line quote strip at the top of the stock
// view ("StockInfo"): name and code, last price with change and percentage,
// and five columns of figures (open and previous close, high and low with
// the daily limits, volume and amount, float and turnover, price-to-book
// and price-to-earnings; market-50 instruments show their average,
// open interest and settlement prices instead).
//
// The quote is its own stock's record in the order-book table, which the
// order book keeps; the ratios come from its own request (20000055). The
// host's WM_KIV_QUOTE_SNAPSHOT payloads are kept (owned, one at a time)
// and only trigger a repaint. Repaints five times a second while shown.
//
// Threads: UI thread; OnReply on the network I/O thread (bound to the
// pane's token), replacing the ratios under the pane's lock.
#pragma once

#include <memory>

#include "data/BS5Record.h"
#include "net/KivRWLock.h"
#include "panes/common/SnapshotSlot.h"
#include "panes/common/StockPane.h"
#include "panes/model/QuoteDecoders.h"
#include "platform/sys/ThreadSafety.h"

class CKivDesk_StockInfo : public kiv::StockPane {
 public:
  explicit CKivDesk_StockInfo(const kiv::QuotePaneServices& services);
  ~CKivDesk_StockInfo() override;

  void SetStock(StockId stock) override;

  // How many snapshots the pane has taken over (for tests).
  int SnapshotsTaken() const { return snapshotsTaken_; }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  // The background, and the quote only while shown (once the fonts are made).
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void DrawQuote(CDC& dc, const CRect& client);
  void DrawColumns(CDC& dc, const CRect& client, int x2, const BS5Record& quote, int decimals)
      KIV_REQUIRES_SHARED(lock_);

  kiv::SnapshotSlot snapshot_;  // the host's last payload: kept, not painted
  CKivRWLock lock_;
  kiv::FinanceRatios finance_ KIV_GUARDED_BY(lock_);
  int snapshotsTaken_ = 0;
  CFont priceFont_;
  CFont nameFont_;
  CFont rowFont_;
};
