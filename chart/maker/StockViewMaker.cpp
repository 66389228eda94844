/*
 * Builds the stock view as a CKivDesk_Wnd_KLine and builds the chart menu's dialog maker over the
 * network service. The caller owns each one.
 */
#include "chart/maker/StockViewMaker.h"

#include "chart/dialogs/ChartMenuDialogMaker.h"
#include "chart/view/KivDesk_Wnd_KLine.h"

namespace kiv {

std::unique_ptr<DeskStockView> MakeStockView(const std::vector<UINT>& resources, const StockViewServices& services) {
  return std::make_unique<CKivDesk_Wnd_KLine>(resources, services);
}

std::unique_ptr<ChartDialogMaker> MakeChartMenuDialogs(CNetService& net) {
  return std::make_unique<ChartMenuDialogMaker>(net);
}

}  // namespace kiv
