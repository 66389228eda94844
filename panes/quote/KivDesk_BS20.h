// CKivDesk_BS20: the pane titled "成交明细": the latest trades of one stock,
// newest at the bottom, with time, price and volume, and for a market-50
// instrument the trade's nature (双开, 多换, ...). The view makes it as
// "BlockBS20"; the side dialog as "StockBS20".
//
// Replies (20000049, or the market-50 text fetched on a worker) go into
// the trade table under the stock they name; the painter takes a copy of
// its stock's record at every paint. It asks only while shown: a SetStock
// while hidden neither asks nor arms the timer.
//
// Threads: UI thread; OnReply on the network I/O thread, touching only
// the table and the invalidation.
#pragma once

#include "panes/common/StockPane.h"

class CKivDesk_BS20 : public kiv::StockPane {
 public:
  explicit CKivDesk_BS20(const kiv::QuotePaneServices& services);
  ~CKivDesk_BS20() override;

  void SetStock(StockId stock) override;

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  void OnFetched(const std::string& body) override;
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  CFont font_;
  float previousSettlement_ = 0.0f;  // x 10000, from the market-50 text; UI thread
};
