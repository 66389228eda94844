#include "desk/program/RoomMakers.h"

#include <memory>

#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "chart/dialogs/ChartMenuDialogMaker.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "data/CachePath.h"
#include "lists/common/ListPages.h"
#include "lists/common/ListServices.h"
#include "lists/market/KivDesk_Wnd_Market.h"
#include "desk/program/DeskPaneMaker.h"

namespace kiv {

void RegisterRoomMakers(ShellPlugins& plugins, KivGlobalObjects& globals) {
  // The chart menu's dialogs, made for every chart of the program; kept for
  // the program's life, as the charts that use it are.
  static std::unique_ptr<kiv::ChartMenuDialogMaker> chartDialogs;
  chartDialogs = std::make_unique<kiv::ChartMenuDialogMaker>(globals.Net());
  // The panes beside the chart, from the rooms that have them so far.
  static std::unique_ptr<DeskPaneMaker> panes;
  panes = std::make_unique<DeskPaneMaker>(QuotePaneMaker(ProgramQuotePaneServices(globals)));

  plugins.stockView = [&globals](const std::vector<UINT>& resources) -> std::unique_ptr<DeskStockView> {
    StockViewServices services;
    services.chart.net = &globals.Net();
    services.chart.stocks = &globals.Stocks();
    services.chart.hosts = &globals.IpTable();
    services.config = &globals.Config();
    services.dialogs = chartDialogs.get();
    services.panes = panes.get();
    return std::make_unique<CKivDesk_Wnd_KLine>(resources, services);
  };

  // The advisory room: the 投顾 button's two reports, run modally by the
  // mask: the service plan for an index, the investment proposal otherwise.
  plugins.allAnalysis = [&globals](CWnd* parent) -> std::unique_ptr<AdviceDialog> {
    return std::make_unique<CAnalysisallDlg>(globals.Net(), parent);
  };
  plugins.personAnalysis = [&globals](CWnd* parent) -> std::unique_ptr<AdviceDialog> {
    return std::make_unique<CAnalysispersonDlg>(globals.Net(), globals.MapTG(), parent);
  };

  // The robot page (page 12).
  plugins.robotPage = [&globals](const std::vector<UINT>& resources) -> std::unique_ptr<DeskRobotPage> {
    return std::make_unique<CKivDesk_Wnd_Robot>(resources, globals.Net());
  };

  // The lists' room: the hidden stock-table loader and the pages it makes.
  const auto listServices = [&globals] {
    ListServices services;
    services.net = &globals.Net();
    services.stocks = &globals.Stocks();
    services.watchList = &globals.WatchList();
    services.dataFolder = GetDataFolder();
    return services;
  };
  plugins.stockTableWindow = [listServices]() -> std::unique_ptr<DeskPage> {
    return std::make_unique<CKivDesk_Wnd_Market>(listServices());
  };
  plugins.page = [listServices](int page, const std::vector<UINT>& resources) {
    return MakeListPage(page, resources, listServices());
  };
}

}  // namespace kiv
