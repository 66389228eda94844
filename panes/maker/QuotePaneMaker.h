// QuotePaneMaker: makes the quote and analysis panes the stock view hosts
// (quote strip, order book, trade list, tick pane, index quote block,
// finance, money flow, index contribution, commentary, short signals) with
// the services they share and the view's bitmaps. The
// program's StockViewPaneMaker asks it; the sibling rooms' panes come from
// their own makers. UI thread.
#pragma once

#include <memory>

#include "panes/common/QuotePaneServices.h"
#include "shell/plugins/StockViewPanes.h"

class KivGlobalObjects;

namespace kiv {

class QuotePaneMaker {
 public:
  explicit QuotePaneMaker(QuotePaneServices services) : services_(std::move(services)) {}
  // Null for a kind this room does not make.
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind) const;
  // With the view's bitmap ids: the analysis panes' title bands (tab bitmap
  // 1) and tab strips (the three analysis-pane bitmaps).
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind, const UINT (&bitmaps)[kStockViewBitmapCount]) const;

 private:
  QuotePaneServices services_;
};

// The services of the running program: its network service, its mapped
// tables and the option host of its server address table.
QuotePaneServices ProgramQuotePaneServices(KivGlobalObjects& globals);

}  // namespace kiv
