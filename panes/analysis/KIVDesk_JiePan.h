// CKIVDesk_JiePan: the pane titled "个股解盘": the server's closing
// commentary on one stock, word-wrapped under a title band. The view makes
// it as "BlockJiePan" with its tab bitmap 1 as the band; it asks every five
// seconds, shown or not.
//
// The reply (20000054) is converted from UTF-16 on the I/O thread and the
// text kept under the pane's lock; the handler is bound with the stock it
// asked for, and a reply for a stock the pane has left is dropped.
// Threads: UI thread; OnReply on the network I/O thread.
#pragma once

#include <string>

#include "panes/analysis/TitledPane.h"
#include "platform/sys/ThreadSafety.h"

class CKIVDesk_JiePan : public kiv::TitledPane {
 public:
  CKIVDesk_JiePan(const kiv::QuotePaneServices& services, UINT titleBitmapId);
  ~CKIVDesk_JiePan() override;

  void SetStock(StockId stock) override;

  // What the pane shows (for its owner's tests): whether a reply came, and its text.
  bool HasCommentary();
  std::string CommentaryText();

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  bool Draw(CDC& dc, const CRect& client) override;

 private:
  bool hasReply_ KIV_GUARDED_BY(lock_) = false;
  std::string text_ KIV_GUARDED_BY(lock_);  // GBK
};
