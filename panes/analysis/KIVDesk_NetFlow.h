// CKIVDesk_NetFlow: the main-force money flow of one stock in two tabs of
// its own strip: "主力分析" (today's turnover, inflow, outflow and net-inflow
// ratio with a half-disc gauge of their shares) and "主力趋势" (the net
// flows of 1, 5, 10 and 20 days as gradient bars). The view makes it as
// "BlockNetFlow" with its analysis-pane bitmaps for the strip.
//
// A stock change clears the figures of the stock left. It asks (20000034)
// at every stock change and then every five seconds;
// replies are decoded on the I/O thread, kept under the pane's lock, stored
// in the money-flow table and written to the stock's .in cache. While the
// chart's crosshair drives it (WM_KIV_CROSSHAIR_INFO: wParam a heap
// CrosshairBarSummary the pane adopts, lParam the bar's time) it stops
// asking until the next SetStock and shows the bar's figures, or today's
// when the bar is today's (or later) and the stock is no board. The
// handler is bound with the stock it asked for.
// Threads: UI thread; OnReply on the network I/O thread.
#pragma once

#include <memory>

#include "chart/engine/CrosshairBarSummary.h"
#include "net/KivRWLock.h"
#include "panes/common/StockPane.h"
#include "platform/sys/ThreadSafety.h"

class CKivDesk_Wnd_Tab;

namespace kiv {

// The figures both views draw: flows in yuan, ratios in 0.01 %; windows of
// 1, 5, 10 and 20 days.
struct NetFlowFigures {
  int64_t inflow[4] = {};
  int64_t outflow[4] = {};
  int32_t ratio[4] = {};
};

}  // namespace kiv

class CKIVDesk_NetFlow : public kiv::StockPane {
 public:
  CKIVDesk_NetFlow(const kiv::QuotePaneServices& services, UINT normalId, UINT selectedId, UINT separatorId);
  ~CKIVDesk_NetFlow() override;

  void SetStock(StockId stock) override;

  // For the owner's tests: 0 today's figures, 1 the crosshair bar's.
  int DisplayMode() const { return mode_; }
  bool HasReply();
  bool HasCrosshairRecord();
  kiv::NetFlowFigures ShownFigures();
  CKivDesk_Wnd_Tab* TabStrip() { return tab_.get(); }

 protected:
  bool OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked) override;
  void Request() override;
  // The shown tab's view.
  bool Draw(CDC& dc, const CRect& client) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCrosshair(std::unique_ptr<kiv::CrosshairBarSummary> record, LPARAM barTime);
  kiv::NetFlowFigures FiguresLocked() KIV_REQUIRES_SHARED(lock_);
  bool HasFiguresLocked() KIV_REQUIRES_SHARED(lock_);
  // Today's turnover in yuan: the quote's amount while today's figures
  // show, else what the inflow, outflow and ratio make.
  double TodaysTurnoverLocked(double inflow, double outflow, double ratio) KIV_REQUIRES_SHARED(lock_);
  void DrawAnalysis(CDC& dc, const CRect& client);
  void DrawTrend(CDC& dc, const CRect& client);

  const UINT normalId_, selectedId_, separatorId_;
  int tabHeight_ = 0;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  CFont font_;
  int mode_ = 0;                   // UI thread
  bool crosshairOnToday_ = false;  // UI thread: the last crosshair bar is today's
  CKivRWLock lock_;
  bool hasReply_ KIV_GUARDED_BY(lock_) = false;
  kiv::NetFlowFigures today_ KIV_GUARDED_BY(lock_);
  std::unique_ptr<kiv::CrosshairBarSummary> crosshair_ KIV_GUARDED_BY(lock_);
};
