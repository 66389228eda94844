// CKIVDesk_GXD: the index contribution pane: the members that pushed an
// index up ("上涨指数贡献度", left) and those that pulled it down
// ("下跌指数贡献度", right), each a name and its points. The view makes it
// as "BlockGXD" for the nine major indices, with its tab bitmap 1 as the
// header band.
//
// Each refresh asks for both lists (20000041, selectors 0 and -1); it
// refreshes at a stock change, whenever it is shown, and every six minutes
// while shown. Each list is kept as its group and saved to <Data>/%06d.up
// and .dwn (AnalysisCaches.h), so a stock change shows the last known lists
// at once. The handler is bound with the index it asked for: a reply for an
// index the pane has left changes neither the lists nor the files.
// Threads: UI thread; OnReply on the network I/O thread.
#pragma once

#include <vector>

#include "net/KivRWLock.h"
#include "panes/common/StockPane.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/sys/ThreadSafety.h"

class CKIVDesk_GXD : public kiv::StockPane {
 public:
  CKIVDesk_GXD(const kiv::QuotePaneServices& services, UINT headerBitmapId);
  ~CKIVDesk_GXD() override;

  void SetStock(StockId stock) override;

  // The kept lists in list order (for the owner's tests).
  std::vector<kiv::ContributionRow> RisingList();
  std::vector<kiv::ContributionRow> FallingList();

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  // Paints only while shown.
  bool Draw(CDC& dc, const CRect& client) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  const UINT headerBitmapId_;
  CBitmap header_;
  CFont font_;
  CKivRWLock lock_;
  std::vector<kiv::ContributionRow> rising_ KIV_GUARDED_BY(lock_);
  std::vector<kiv::ContributionRow> falling_ KIV_GUARDED_BY(lock_);
};
