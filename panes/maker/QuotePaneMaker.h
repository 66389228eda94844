// QuotePaneMaker: makes the quote panes the stock view hosts (quote strip,
// order book, trade list, tick pane) with the services they share. The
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

 private:
  QuotePaneServices services_;
};

// The services of the running program: its network service, its mapped
// tables and the option host of its server address table.
QuotePaneServices ProgramQuotePaneServices(KivGlobalObjects& globals);

}  // namespace kiv
