/*
 * Builds a stock's F10 web page URL from the server host, and NavigateStock hands it out only when
 * the stock differs from the last one asked.
 */
#include "panes/f10/KivDesk_F10Web.h"

#include <cstdio>

std::string CKivDesk_F10Web::PageUrl(const std::string& host, StockId stock) {
  if (host.empty()) return std::string();
  char path[64];
  std::snprintf(path, sizeof path, "/webf10/stock/%s/%06u/index.html",
                StockMarket(stock) == kMarketShanghai ? "sh" : "sz", StockCode(stock));
  return "http://" + host + path;
}

std::string CKivDesk_F10Web::NavigateStock(StockId stock) {
  if (stock == m_StockId) return std::string();
  m_StockId = stock;
  return PageUrl(host_, stock);
}
