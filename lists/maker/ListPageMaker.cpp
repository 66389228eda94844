/*
 * Maps each page number to the window that fills that page, and gives every other window the main
 * dialog asks for a maker of its own. Most pages take the strip bitmaps and the list services. The
 * news page instead gets the web host's authority from the server configuration, and the formula
 * page gets only the data servers and the label, copied into its own scan services. A page number
 * without a case yields null.
 */
#include "lists/maker/ListPageMaker.h"

#include "data/ServerConfig.h"
#include "lists/formula/KivDesk_Wnd_ZHXG.h"
#include "lists/grid/KivDesk_List_Grade.h"
#include "lists/invest/KivDesk_Wnd_Invesment.h"
#include "lists/mainforce/KivDesk_Wnd_Zhuli.h"
#include "lists/market/KivDesk_Wnd_Market.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "lists/ranking/KivDesk_Wnd_Genre.h"
#include "lists/ranking/KivDesk_Wnd_PoolEx.h"
#include "lists/ranking/KivDesk_Wnd_Rise.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "lists/value/KivDesk_Wnd_Value.h"
#include "lists/watch/KivDesk_List_Zixuan3.h"
#include "lists/watch/KivDesk_List_Zixuan4.h"

namespace kiv {

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services) {
  switch (page) {
    case kPagePool: return std::make_unique<CKivDesk_Wnd_PoolEx>(resources, services);
    case kPageRise: return std::make_unique<CKivDesk_Wnd_Rise>(resources, services);
    case kPageValue: return std::make_unique<CKivDesk_Wnd_Value>(resources, services);
    case kPageMainForce: return std::make_unique<CKivDesk_Wnd_Zhuli>(resources, services);
    // The risk page is made from the services alone, without strip bitmaps.
    case kPageMarkRisk: return std::make_unique<CKivDesk_Wnd_MarkRisk>(services);
    case kPageNews: {
      // The configuration is read each time the page is made, so the news page takes the host as
      // it stands at that moment.
      const ServerConfig config = GetServerConfig();
      return std::make_unique<CKivDesk_Wnd_Zixun>(services, config.HttpAuthority(config.webHost));
    }
    case kPageFormula: {
      FormulaScanServices scan;
      scan.servers = services.dataServers;
      scan.label = services.serverLabel;
      return std::make_unique<CKivDesk_Wnd_ZHXG>(resources, scan);
    }
    // The investment page takes neither bitmaps nor services.
    case kPageInvestment: return std::make_unique<CKivDesk_Wnd_Invesment>();
    // Any other number gets null; pages 0, 3 and 5 come from their own makers below.
    default: return nullptr;
  }
}

// Each of these makers builds one fixed class, whatever the services hold.
std::unique_ptr<DeskSectorPage> MakeSectorPage(const std::vector<UINT>& resources, const ListServices& services) {
  return std::make_unique<CKivDesk_Wnd_Genre>(resources, services);
}

std::unique_ptr<DeskMonitoringPage> MakeMonitoringPage(const std::vector<UINT>& resources,
                                                       const ListServices& services) {
  return std::make_unique<CKivDesk_Wnd_ShortEx>(resources, services);
}

std::unique_ptr<DeskWatchList> MakeWatchList(const ListServices& services) {
  return std::make_unique<CKivDesk_List_Zixuan3>(services);
}

std::unique_ptr<CompactWatchList> MakeMonitorWatchList(const ListServices& services) {
  return std::make_unique<CKivDesk_List_Zixuan4>(services);
}

std::unique_ptr<DeskPage> MakeStockTableWindow(const ListServices& services) {
  return std::make_unique<CKivDesk_Wnd_Market>(services);
}

std::unique_ptr<StockViewIndustryList> MakeMemberGrid() { return std::make_unique<CKivDesk_List_Grade>(); }

}  // namespace kiv
