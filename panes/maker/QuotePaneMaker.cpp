#include "panes/maker/QuotePaneMaker.h"

#include "data/GlobalObjects.h"
#include "panes/quote/KIVBS5.h"
#include "panes/quote/KIVDesk_Tick.h"
#include "panes/quote/KivDesk_BS20.h"
#include "panes/quote/KivDesk_StockInfo.h"

namespace kiv {

std::unique_ptr<StockViewPane> QuotePaneMaker::MakePane(StockViewPaneKind kind) const {
  switch (kind) {
    case StockViewPaneKind::kQuoteStrip: return std::make_unique<CKivDesk_StockInfo>(services_);
    case StockViewPaneKind::kOrderBook: return std::make_unique<CKIVBS5>(services_);
    case StockViewPaneKind::kTradeList: return std::make_unique<CKivDesk_BS20>(services_);
    case StockViewPaneKind::kTickPane: return std::make_unique<CKIVDesk_Tick>(services_, TRUE);
    default: return nullptr;
  }
}

QuotePaneServices ProgramQuotePaneServices(KivGlobalObjects& globals) {
  QuotePaneServices services;
  services.net = &globals.Net();
  services.ticks = &globals.MapTick();
  services.trades = &globals.TradeInfo();
  services.books = &globals.MapShortFairy();
  CIpConfigTable* hosts = &globals.IpTable();
  services.optionHost = [hosts] {
    std::string host;
    hosts->GetOptionIp(host);
    return host;
  };
  return services;
}

}  // namespace kiv
