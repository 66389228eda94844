// The panes room's maker: every window of the room that the program hands
// the shell or the stock view, made from the room's services. This is the
// one file of the room that includes its window folders.
//
// QuotePaneMaker makes the quote and analysis panes the stock view hosts
// (quote strip, order book, trade list, tick pane, index quote block,
// finance, money flow, index contribution, commentary, short signals, F10
// viewer) with the services they share and the view's bitmaps; the
// program's StockViewPaneMaker asks it. MakeSideDialog and MakeF10Page make
// the main dialog's stock side dialog and F10 page. UI thread.
#pragma once

#include <memory>
#include <vector>

#include "panes/common/QuotePaneServices.h"
#include "panes/side/StockSideServices.h"
#include "shell/plugins/DeskPages.h"
#include "shell/plugins/StockViewPanes.h"

namespace kiv {

class QuotePaneMaker {
 public:
  explicit QuotePaneMaker(QuotePaneServices services) : services_(std::move(services)) {}
  // Null for a kind this room does not make.
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind) const;
  // With the view's bitmap ids: the analysis panes' title bands (tab bitmap
  // 1) and tab strips (the three analysis-pane bitmaps).
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind, const UINT (&bitmaps)[kStockViewBitmapCount]) const;
  // The stock side dialog's pane of a kind, with the dialog's bitmaps in the
  // view's slots: the compact panel for the quote strip, the narrow tick
  // pane, the others as the view's.
  std::unique_ptr<StockViewPane> MakeSidePane(StockViewPaneKind kind,
                                              const UINT (&bitmaps)[kStockViewBitmapCount]) const;

 private:
  QuotePaneServices services_;
};

// The stock side dialog below the compact main window (the ShellPlugins
// table's `sideDialog`).
std::unique_ptr<DeskSideDialog> MakeSideDialog(const StockSideServices& services);
// The main dialog's F10 page (`f10Window`), with the main dialog's bitmaps.
std::unique_ptr<DeskPage> MakeF10Page(const std::vector<UINT>& resources, const QuotePaneServices& services);

}  // namespace kiv
