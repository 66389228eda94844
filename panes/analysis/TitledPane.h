// TitledPane: a quote pane under a title band, the commentary ("个股解盘")
// and the short-term alerts ("短线精灵"). It keeps what the two share: the
// band's bitmap (the id the pane is made with, loaded at its first paint),
// the small font of the title and rows (made at WM_CREATE and again at
// every size), and the lock under which the pane's reply handler writes
// what its Draw reads (the derived pane names it on those members).
// Threads: UI thread; the lock is taken on the network I/O thread too.
#pragma once

#include "net/KivRWLock.h"
#include "panes/common/StockPane.h"
#include "platform/gdi/Bitmap.h"

namespace kiv {

class TitledPane : public StockPane {
 protected:
  TitledPane(const QuotePaneServices& services, RequestTimer timer, BOOL shownAtStart, UINT titleBitmapId)
      : StockPane(services, timer, shownAtStart, true), titleBitmapId_(titleBitmapId) {}

  // The band's bitmap, loaded the first time; false when it cannot be.
  bool LoadTitle() { return title_.GetSafeHandle() || title_.LoadBitmap(titleBitmapId_); }
  CBitmap& Title() { return title_; }
  CFont& Font() { return font_; }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

  CKivRWLock lock_;

 private:
  const UINT titleBitmapId_;
  CBitmap title_;
  CFont font_;
};

}  // namespace kiv
