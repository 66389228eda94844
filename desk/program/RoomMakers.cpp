#include "desk/program/RoomMakers.h"

#include <memory>

#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "chart/dialogs/ChartMenuDialogMaker.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "data/CachePath.h"
#include "data/ServerConfig.h"
#include "lists/maker/ListPageMaker.h"
#include "lists/common/ListServices.h"
#include "lists/market/KivDesk_Wnd_Market.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/watch/KivDesk_List_Zixuan3.h"
#include "lists/watch/KivDesk_List_Zixuan4.h"
#include "desk/program/DeskPaneMaker.h"
#include "panes/f10/KivDesk_F10Wnd.h"
#include "panes/side/KivDesk_Dlg_Stock.h"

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

  // The side dialog below the compact main window: its own chart and panes,
  // made with the same services as the stock view's.
  plugins.sideDialog = [&globals]() -> std::unique_ptr<DeskSideDialog> {
    StockSideServices services;
    services.panes = ProgramQuotePaneServices(globals);
    services.chart.net = &globals.Net();
    services.chart.stocks = &globals.Stocks();
    services.chart.hosts = &globals.IpTable();
    services.config = &globals.Config();
    services.dialogs = chartDialogs.get();
    return std::make_unique<CKivDesk_Dlg_Stock>(services);
  };

  // The main dialog's F10 page: made hidden, shown by no command.
  plugins.f10Window = [&globals](const std::vector<UINT>& resources) -> std::unique_ptr<DeskPage> {
    return std::make_unique<CKivDesk_F10Wnd>(resources, ProgramQuotePaneServices(globals));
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
  // Formula picking asks the configuration store's servers on the block
  // port; the source lives as long as the program.
  static std::unique_ptr<CongfigDataServerSource> blockServers;
  blockServers = std::make_unique<CongfigDataServerSource>(globals.Config(), GetServerConfig().blockPort);
  const auto listServices = [&globals] {
    ListServices services;
    services.net = &globals.Net();
    services.stocks = &globals.Stocks();
    services.watchList = &globals.WatchList();
    services.config = &globals.Config();
    services.hosts = &globals.IpTable();
    services.dataFolder = GetDataFolder();
    services.dataServers = blockServers.get();
    services.serverLabel = &globals.ServerLabel();
    return services;
  };
  plugins.stockTableWindow = [listServices]() -> std::unique_ptr<DeskPage> {
    return std::make_unique<CKivDesk_Wnd_Market>(listServices());
  };
  plugins.page = [listServices](int page, const std::vector<UINT>& resources) {
    return MakeListPage(page, resources, listServices());
  };
  // The two watch lists: page 0 of the main window and the monitor window's.
  plugins.watchList = [listServices]() -> std::unique_ptr<DeskWatchList> {
    return std::make_unique<CKivDesk_List_Zixuan3>(listServices());
  };
  plugins.compactWatchList = [listServices]() -> std::unique_ptr<CompactWatchList> {
    return std::make_unique<CKivDesk_List_Zixuan4>(listServices());
  };
  plugins.sectorPage = [listServices](const std::vector<UINT>& resources) {
    return MakeSectorPage(resources, listServices());
  };
  plugins.monitoringPage = [listServices](const std::vector<UINT>& resources) -> std::unique_ptr<DeskMonitoringPage> {
    return std::make_unique<CKivDesk_Wnd_ShortEx>(resources, listServices());
  };
}

}  // namespace kiv
