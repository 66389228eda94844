// StockSideServices: what the stock side dialog (CKivDesk_Dlg_Stock) makes
// its pages with: the quote panes' services and, for its own chart, the
// chart's services, settings and menu dialogs. The program fills it from its
// global objects, a test from its own.
//
// Ownership: the objects pointed to are the program's (or the test's) and
// outlive the dialog. Threads: copied on the UI thread.
#pragma once

#include "chart/engine/ChartModel.h"
#include "panes/common/QuotePaneServices.h"

class CCongfig;

namespace kiv {

class ChartDialogMaker;

struct StockSideServices {
  QuotePaneServices panes;
  ChartServices chart;
  CCongfig* config = nullptr;           // the chart's settings; may be null
  ChartDialogMaker* dialogs = nullptr;  // the chart menu's dialogs; may be null
};

}  // namespace kiv
