// CKIVDesk_FinaAnly: the finance analysis of one stock in two tabs of its
// own strip: "财务分析" draws one quarter's four scores (profitability,
// solvency, growth, valuation) as gradient bars beside their sector
// averages; "财务趋势" draws the quarter-end price and one chosen score over
// every quarter, the score picked by clicking its legend entry. Each bar's
// score stands over it; the two labels of a score's pair of bars that would
// run into each other (or out of the pair's room, which reaches halfway to
// the next pair) stand apart inside that room, in a font two pixels smaller
// when the pane font's labels cannot, and one above the other when neither
// can. Trend quarters without a price (0) break the price line. The quarter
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
  // Where the last analysis paint drew the score label of bar slot s (0 to
  // 7: the stock's score k at 2k, its sector's at 2k + 1), and whether it
  // took the smaller label font; an empty rectangle when none was drawn.
  const RECT& ScoreLabelRect(int slot) const { return scoreLabels_[slot].rect; }
  bool ScoreLabelSmaller(int slot) const { return scoreLabels_[slot].smaller; }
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
  // The pane font (the small list font) and the label font two pixels
  // smaller.
  void CreateFonts();
  void DrawAnalysis(CDC& dc, const CRect& client);
  // The bar of a slot, without its label; returns the bar's left, right
  // (exclusive) and top.
  RECT DrawBar(CDC& dc, int slot, int32_t value, COLORREF c1, COLORREF c2, int cl, int ct, int cb, int th, double f1,
               double f2);
  // The labels of one group's two bars (the stock's score over bars[0], its
  // sector's over bars[1]), kept inside the group's room.
  void DrawScoreLabels(CDC& dc, int group, const RECT (&bars)[2], const int32_t (&values)[2],
                       const COLORREF (&colours)[2], int roomLeft, int roomRight);
  void DrawTrend(CDC& dc, const CRect& client);

  const UINT normalId_, selectedId_, separatorId_;
  int tabHeight_ = 0;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  CFont font_;
  CFont labelFont_;  // the pane font two pixels smaller: labels that cannot stand apart in font_
  struct ScoreLabel {
    RECT rect{0, 0, 0, 0};
    bool smaller = false;
  };
  ScoreLabel scoreLabels_[8];
  int64_t crosshairTime_ = 0;  // 0: the latest quarter
  int selectedQuarter_ = 0;
  int trendMetric_ = 0;
  RECT legend_[5];
  CKivRWLock lock_;
  bool hasReply_ KIV_GUARDED_BY(lock_) = false;
  kiv::FinanceView view_ KIV_GUARDED_BY(lock_);
};
