// CKivDesk_F10StockInfo: the small quote panel in the top-left corner of
// the main dialog's F10 page: the name, code, last price, change and rate
// of the stock the page's local text is about (sh 600202).
//
// It asks for that stock's quote (20000043) when its page is first shown
// and then every 120 s while the page is shown; a page never shown asks
// nothing. It builds its quote record from its own reply, or takes one a
// host posts (0x487, a heap BS5Record it then owns). The change is shown
// in yuan.
//
// Threads: UI thread; OnReply on the network I/O thread (bound to the
// panel's token), storing the record under the panel's lock and
// invalidating.
#pragma once

#include <memory>

#include "data/BS5Record.h"
#include "net/KivRWLock.h"
#include "panes/common/StockPane.h"
#include "platform/sys/ThreadSafety.h"

class CKivDesk_F10StockInfo : public kiv::StockPane {
 public:
  explicit CKivDesk_F10StockInfo(const kiv::QuotePaneServices& services);
  ~CKivDesk_F10StockInfo() override;

  // The stock whose quote it asks for; asks nothing by itself.
  void SetStock(StockId stock) override { TakeStock(stock); }
  // The page's showing: the first starts the polling, which then runs
  // only while the page is shown.
  void OnPageShown(BOOL shown);

  // A copy of the kept record; false when there is none.
  bool CopyRecord(BS5Record& out);

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CKivRWLock lock_;
  std::unique_ptr<BS5Record> m_pRecord KIV_GUARDED_BY(lock_);
  bool polling_ = false;
  CFont nameFont_;
  CFont codeFont_;
  CFont priceFont_;
};
