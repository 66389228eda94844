// CKIVDesk_ShortFairy: the pane titled "短线精灵": today's short-term alerts
// of one stock, newest at the bottom, each with its time, its kind's
// caption in the kind's colour and its value (a row whose value is "0" is
// not shown). The view makes it as "BlockShort" with its tab bitmap 1 as
// the title band.
//
// It asks at every stock change and then every five seconds while shown,
// one request at a time (a pending one re-arms the timer at one second);
// it repaints every second and paints only while shown. The reply (20000040)
// is decoded on the I/O thread and kept under the pane's lock; the handler
// is bound with the stock it asked for, and a reply for a stock the pane
// has left is dropped.
// Threads: UI thread; OnReply on the network I/O thread.
#pragma once

#include "panes/analysis/TitledPane.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/sys/ThreadSafety.h"

class CKIVDesk_ShortFairy : public kiv::TitledPane {
 public:
  CKIVDesk_ShortFairy(const kiv::QuotePaneServices& services, UINT titleBitmapId);
  ~CKIVDesk_ShortFairy() override;

  void SetStock(StockId stock) override;

  // The alerts kept (for the owner's tests).
  kiv::ShortAlerts KeptAlerts();

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  // Paints only while shown.
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;

 private:
  kiv::ShortAlerts alerts_ KIV_GUARDED_BY(lock_);
};
