// The chart room's maker: the windows of the room that the program hands
// the shell, made from the room's services: the stock view (page 9; the
// ShellPlugins table's `stockView`) and the chart menu's dialogs that every
// chart of the program, the stock view's and the side dialog's, is given.
// This is the one file of the room that includes its window folders.
//
// Threads: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "chart/engine/window/ChartDialogSeams.h"
#include "chart/view/StockViewServices.h"
#include "shell/plugins/DeskPages.h"

class CNetService;

namespace kiv {

std::unique_ptr<DeskStockView> MakeStockView(const std::vector<UINT>& resources, const StockViewServices& services);
// The interval statistics ask for a stock's share capital through net.
std::unique_ptr<ChartDialogMaker> MakeChartMenuDialogs(CNetService& net);

}  // namespace kiv
