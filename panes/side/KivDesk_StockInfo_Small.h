// CKivDesk_StockInfo_Small: the compact quote panel, the "详" page of the
// stock side dialog ("StockInfo_Small"): name, last price and change, then
// open, previous close, high, low, volume, amount, float, turnover and the
// valuation ratios in two columns.
//
// It asks for the quote with five levels itself and handles the reply as
// the order book does (BookSnapshotTarget: stored in the order-book table,
// posted to its host, its own stock's record kept as its snapshot); it
// also keeps what its host passes on as WM_KIV_QUOTE_SNAPSHOT (owned, one
// at a time), and asks for the ratios (20000055). Shown-gated timer; a
// SetStock asks whether shown or not. Until the side dialog exists it
// lives in a test host.
//
// Threads: UI thread; OnReply on the network I/O thread (bound to the
// panel's token), touching the table, the snapshot and the ratios under
// the lock, posts and the invalidation.
#pragma once

#include <memory>

#include "data/BS5Record.h"
#include "net/KivRWLock.h"
#include "panes/common/BookSnapshotTarget.h"
#include "panes/common/SnapshotSlot.h"
#include "panes/common/StockPane.h"
#include "panes/model/QuoteDecoders.h"
#include "platform/sys/ThreadSafety.h"

class CKivDesk_StockInfo_Small : public kiv::StockPane, public kiv::BookSnapshotTarget {
 public:
  explicit CKivDesk_StockInfo_Small(const kiv::QuotePaneServices& services);
  ~CKivDesk_StockInfo_Small() override;

  void SetStock(StockId stock) override;

  // BookSnapshotTarget
  StockId SnapshotStock() const override { return CurrentStock(); }
  void StoreSnapshot(const BS5Record& record) override;
  HWND SnapshotHost() const override { return host_; }

  bool CopySnapshot(BS5Record& out) const { return snapshot_.Copy(out); }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  kiv::SnapshotSlot snapshot_;
  CKivRWLock lock_;
  kiv::FinanceRatios finance_ KIV_GUARDED_BY(lock_);
  HWND host_ = nullptr;
  CFont titleFont_;
  CFont textFont_;
};
