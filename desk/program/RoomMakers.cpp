#include "desk/program/RoomMakers.h"

#include <memory>

#include "advisory/maker/AdvisoryMaker.h"
#include "chart/maker/StockViewMaker.h"
#include "chart/view/StockViewServices.h"
#include "data/CachePath.h"
#include "data/ServerConfig.h"
#include "desk/program/DeskPaneMaker.h"
#include "lists/common/ListServices.h"
#include "lists/maker/ListPageMaker.h"
#include "panes/common/QuotePaneServices.h"
#include "panes/maker/QuotePaneMaker.h"
#include "panes/side/StockSideServices.h"

namespace kiv {

namespace {

// The lists room's services of the running program. Formula picking asks
// blockServers, the configuration store's servers on the block port.
ListServices ProgramListServices(KivGlobalObjects& globals, DataServerSource* blockServers) {
  ListServices services;
  services.net = &globals.Net();
  services.stocks = &globals.Stocks();
  services.watchList = &globals.WatchList();
  services.config = &globals.Config();
  services.hosts = &globals.IpTable();
  services.dataFolder = GetDataFolder();
  services.dataServers = blockServers;
  services.serverLabel = &globals.ServerLabel();
  return services;
}

// The panes room's services of the running program: its network service,
// its mapped tables and the option and F10 hosts of its server table.
QuotePaneServices ProgramQuotePaneServices(KivGlobalObjects& globals) {
  QuotePaneServices services;
  services.net = &globals.Net();
  services.ticks = &globals.MapTick();
  services.trades = &globals.TradeInfo();
  services.books = &globals.MapShortFairy();
  services.markets = &globals.MapMarket();
  services.netFlows = &globals.NetFlow();
  CIpConfigTable* hosts = &globals.IpTable();
  services.optionHost = [hosts] {
    std::string host;
    hosts->GetOptionIp(host);
    return host;
  };
  services.f10Host = [hosts] {
    std::string host;
    hosts->GetF10Ip(host);
    return host;
  };
  return services;
}

// The chart's services of the running program.
ChartServices ProgramChartServices(KivGlobalObjects& globals) {
  ChartServices services;
  services.net = &globals.Net();
  services.stocks = &globals.Stocks();
  services.hosts = &globals.IpTable();
  return services;
}

}  // namespace

void RegisterRoomMakers(ShellPlugins& plugins, KivGlobalObjects& globals) {
  // The chart menu's dialogs, made for every chart of the program; kept for
  // the program's life, as the charts that use it are.
  static std::unique_ptr<ChartDialogMaker> chartDialogs;
  chartDialogs = MakeChartMenuDialogs(globals.Net());
  // The panes beside the chart, from the rooms that have them.
  static std::unique_ptr<DeskPaneMaker> panes;
  panes = std::make_unique<DeskPaneMaker>(QuotePaneMaker(ProgramQuotePaneServices(globals)));

  // The chart room: the stock view (page 9).
  plugins.stockView = [&globals](const std::vector<UINT>& resources) {
    StockViewServices services;
    services.chart = ProgramChartServices(globals);
    services.config = &globals.Config();
    services.dialogs = chartDialogs.get();
    services.panes = panes.get();
    return MakeStockView(resources, services);
  };

  // The panes room: the side dialog below the compact main window (its own
  // chart and panes, made with the same services as the stock view's) and
  // the main dialog's F10 page, made hidden and shown by no command.
  plugins.sideDialog = [&globals] {
    StockSideServices services;
    services.panes = ProgramQuotePaneServices(globals);
    services.chart = ProgramChartServices(globals);
    services.config = &globals.Config();
    services.dialogs = chartDialogs.get();
    return MakeSideDialog(services);
  };
  plugins.f10Window = [&globals](const std::vector<UINT>& resources) {
    return MakeF10Page(resources, ProgramQuotePaneServices(globals));
  };

  // The advisory room: the 投顾 button's two reports, run modally by the
  // mask (the service plan for an index, the investment proposal
  // otherwise), and the robot page (page 12).
  plugins.allAnalysis = [&globals](CWnd* parent) { return MakeServicePlanDialog(globals.Net(), parent); };
  plugins.personAnalysis = [&globals](CWnd* parent) {
    return MakeProposalDialog(globals.Net(), globals.MapTG(), parent);
  };
  plugins.robotPage = [&globals](const std::vector<UINT>& resources) {
    return MakeRobotPage(resources, globals.Net());
  };

  // The lists room: the hidden stock-table loader, the pages by number, the
  // two watch lists (page 0 of the main window and the monitor window's),
  // the sector page (5) and the monitoring page (3). The block servers live
  // as long as the program.
  static std::unique_ptr<CongfigDataServerSource> blockServers;
  blockServers = std::make_unique<CongfigDataServerSource>(globals.Config(), GetServerConfig().blockPort);
  const auto lists = [&globals] { return ProgramListServices(globals, blockServers.get()); };
  plugins.stockTableWindow = [lists] { return MakeStockTableWindow(lists()); };
  plugins.page = [lists](int page, const std::vector<UINT>& resources) {
    return MakeListPage(page, resources, lists());
  };
  plugins.watchList = [lists] { return MakeWatchList(lists()); };
  plugins.compactWatchList = [lists] { return MakeMonitorWatchList(lists()); };
  plugins.sectorPage = [lists](const std::vector<UINT>& resources) { return MakeSectorPage(resources, lists()); };
  plugins.monitoringPage = [lists](const std::vector<UINT>& resources) {
    return MakeMonitoringPage(resources, lists());
  };
}

}  // namespace kiv
