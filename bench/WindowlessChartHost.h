// WindowlessChartHost: the chart model's host for a benchmark that drives
// the model itself: no window, no timers, no workers; what the model posts
// to its chart is dropped, and the benchmark hands it the series and
// messages directly. Now() is the benchmark's clock.
#pragma once

#include <cstdint>

#include "chart/engine/ChartModel.h"

class WindowlessChartHost : public kiv::ChartModelHost {
 public:
  HWND ChartHwnd() const override { return nullptr; }
  BOOL PostToChart(UINT, WPARAM, LPARAM) override { return FALSE; }
  LRESULT SendToParent(UINT, WPARAM, LPARAM) override { return 0; }
  void SetChartTimer(UINT, UINT) override {}
  void KillChartTimer(UINT) override {}
  CWinThreadPtr StartWorker(AFX_THREADPROC, void*) override { return nullptr; }
  int64_t Now() const override { return now; }
  void InvalidateChart() override {}
  int64_t now = 2000000000;
};
