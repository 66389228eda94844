// ReferencePane: the stock-view pane that docs/writing-a-window.md quotes, a
// quote pane in every respect but its folder. It shows the last price of
// its stock, from the quote with five levels (20000043), and asks for it
// when its stock changes and every five seconds after, shown or not.
//
// Its base (StockPane) keeps the stock, runs the request timer it is made
// with, binds the one reply handler with the stock asked for and paints on
// its kept canvas through Draw. The pane writes only what is its own: its
// SetStock, Request, OnReply and Draw.
//
// Ownership: its host (the stock view, through the panes' maker) creates the
// window and destroys it before the object. Threads: the UI thread; OnReply
// on the network I/O thread, under the pane's lock.
#pragma once

#include <cstdint>

#include "net/KivRWLock.h"
#include "panes/common/StockPane.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

class ReferencePane final : public StockPane {
 public:
  explicit ReferencePane(const QuotePaneServices& services);
  ~ReferencePane() override;

  void SetStock(StockId stock) override;

  // The price shown, x 10000; 0 before the first reply for the stock.
  int32_t ShownPrice();

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  bool Draw(CDC& dc, const CRect& client) override;

 private:
  CKivRWLock lock_;
  int32_t price_ KIV_GUARDED_BY(lock_) = 0;  // x 10000
};

}  // namespace kiv
