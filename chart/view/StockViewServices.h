// StockViewServices: what the stock view (CKivDesk_Wnd_KLine) is built with
// besides its bitmaps: the chart's services and settings, the chart menu's
// dialogs and the maker of the panes of the rooms beside it. The program
// fills it from its global objects and its makers, a test from its own.
//
// Ownership: everything pointed to outlives the view. Threads: copied on
// the UI thread.
#pragma once

#include "chart/engine/ChartModel.h"
#include "chart/engine/window/ChartDialogSeams.h"
#include "shell/plugins/StockViewPanes.h"

class CCongfig;

namespace kiv {

struct StockViewServices {
  ChartServices chart;                  // the chart's network, stock table and hosts
  CCongfig* config = nullptr;           // the chart's settings; may be null
  ChartDialogMaker* dialogs = nullptr;  // the chart menu's dialogs; may be null
  StockViewPaneMaker* panes = nullptr;  // the panes of the rooms beside; may be null
};

}  // namespace kiv
