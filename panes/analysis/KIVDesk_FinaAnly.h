// CKIVDesk_FinaAnly: the finance analysis of one stock in two tabs of its
// own strip: "财务分析" draws one quarter's four scores (profitability,
// solvency, growth, valuation) as gradient bars beside their sector
// averages; "财务趋势" draws the quarter-end price and one chosen score over
// every quarter, the score picked by clicking its legend entry. The quarter
// follows the chart's crosshair (WM_KIV_CROSSHAIR_INFO: wParam the
// crosshair's StockId word, lParam the bar's time): the last quarter that
// ended on or before the bar. The view makes it as "BlockFinaAnly" with its
// analysis-pane bitmaps for the strip.
//
// It asks (20000055) at every stock change and then every five seconds,
// shown or not; replies are decoded on the I/O thread and kept under the
// pane's lock. The handler is bound with the stock it asked for.
// Threads: UI thread; OnReply on the network I/O thread.
#pragma once

#include <memory>

#include "net/KivRWLock.h"
#include "panes/common/StockPane.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/sys/ThreadSafety.h"

class CKivDesk_Wnd_Tab;

class CKIVDesk_FinaAnly : public kiv::StockPane {
 public:
  CKIVDesk_FinaAnly(const kiv::QuotePaneServices& services, UINT normalId, UINT selectedId, UINT separatorId);
  ~CKIVDesk_FinaAnly() override;

  void SetStock(StockId stock) override;

  // For the owner's tests.
  int SelectedQuarter() const { return selectedQuarter_; }
  int64_t CrosshairTime() const { return crosshairTime_; }
  int TrendMetric() const { return trendMetric_; }
  const RECT& LegendRect(int j) const { return legend_[j]; }
  kiv::FinanceView KeptView();
  CKivDesk_Wnd_Tab* TabStrip() { return tab_.get(); }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  // The shown tab's view; the background alone without the strip.
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ResetLegend();
  void DrawAnalysis(CDC& dc, const CRect& client);
  void DrawBar(CDC& dc, int slot, int32_t value, COLORREF c1, COLORREF c2, COLORREF label, int cl, int ct, int cb,
               int th, double f1, double f2);
  void DrawTrend(CDC& dc, const CRect& client);

  const UINT normalId_, selectedId_, separatorId_;
  int tabHeight_ = 0;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  CFont font_;
  int64_t crosshairTime_ = 0;  // 0: the latest quarter
  int selectedQuarter_ = 0;
  int trendMetric_ = 0;
  RECT legend_[5];
  CKivRWLock lock_;
  bool hasReply_ KIV_GUARDED_BY(lock_) = false;
  kiv::FinanceView view_ KIV_GUARDED_BY(lock_);
};
