// The lists room's maker: every window of the room that the program hands
// the shell, made from the room's services. The main dialog's pages come
// by page number (MakeListPage, the ShellPlugins table's `page`; a page the
// room does not make is null, and the main dialog shows its dark stand-in
// in its place); the pages and windows the main dialog commands further
// through an interface of their own have a maker each. This is the one
// file of the room that includes its window folders.
//
// Threads: the UI thread, as the shell makes its windows.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListServices.h"
#include "shell/plugins/DeskPages.h"
#include "shell/plugins/ShellPlugins.h"
#include "shell/plugins/StockViewPanes.h"

namespace kiv {

// Pages 1, 2, 4, 6, 7, 8, 10 and 11.
std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services);
// The sector page (page 5; the table's `sectorPage`).
std::unique_ptr<DeskSectorPage> MakeSectorPage(const std::vector<UINT>& resources, const ListServices& services);
// The monitoring page (page 3; `monitoringPage`).
std::unique_ptr<DeskMonitoringPage> MakeMonitoringPage(const std::vector<UINT>& resources,
                                                       const ListServices& services);
// The main window's watch list (page 0; `watchList`).
std::unique_ptr<DeskWatchList> MakeWatchList(const ListServices& services);
// The monitor window's compact watch list (`compactWatchList`).
std::unique_ptr<CompactWatchList> MakeMonitorWatchList(const ListServices& services);
// The hidden window that keeps the stock table current (`stockTableWindow`).
std::unique_ptr<DeskPage> MakeStockTableWindow(const ListServices& services);
// The stock view's grid of a sector's members, the plain grade list
// (StockViewPaneMaker's MakeIndustryList).
std::unique_ptr<StockViewIndustryList> MakeMemberGrid();

}  // namespace kiv
