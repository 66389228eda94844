// CKIVBS5: the five-level order book of one stock: the five best asks over
// the five best bids, each with price and volume, and under them the outer
// and inner volume (外盘, 内盘) or, for a market-50 instrument, the days
// left to expiry (存续期). The view makes it as "BlockBS5"; the side dialog
// as "StockBS5".
//
// Each reply (20000043, or the market-50 text fetched on a worker) is
// stored in the order-book table under the stock it names and posted to
// the host twice (WM_KIV_BS5_UPDATED, WM_KIV_QUOTE_SNAPSHOT, heap copies
// the host owns); the pane keeps its own stock's stored record as its
// snapshot and paints it. Request timer pending-gated, repaint every
// second; a hidden pane stops asking after one request.
//
// Threads: UI thread; OnReply on the network I/O thread (bound to the
// pane's token), touching only the table, the snapshot under the lock,
// posts and the invalidation.
#pragma once

#include <memory>

#include "data/BS5Record.h"
#include "panes/common/BookSnapshotTarget.h"
#include "panes/common/SnapshotSlot.h"
#include "panes/common/StockPane.h"
#include "platform/sys/ThreadSafety.h"

class CKIVBS5 : public kiv::StockPane, public kiv::BookSnapshotTarget {
 public:
  explicit CKIVBS5(const kiv::QuotePaneServices& services);
  ~CKIVBS5() override;

  void SetStock(StockId stock) override;

  // BookSnapshotTarget
  StockId SnapshotStock() const override { return CurrentStock(); }
  void StoreSnapshot(const BS5Record& record) override;
  HWND SnapshotHost() const override { return host_; }

  // A copy of the snapshot (false: none yet). For tests.
  bool CopySnapshot(BS5Record& out) const { return snapshot_.Copy(out); }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  void OnFetched(const std::string& body) override;
  // The background, and the book only while shown.
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void DrawBook(CDC& dc, const CRect& client);

  kiv::SnapshotSlot snapshot_;
  HWND host_ = nullptr;
  CFont font_;
};
