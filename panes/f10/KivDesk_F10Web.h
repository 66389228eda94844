// CKivDesk_F10Web: the F10 web page of a stock. No window of the program
// makes one and no browser control exists here; what is kept is the rule
// of the page it would show: "/webf10/stock/sh/%06d/index.html" on the F10
// web server for Shanghai, ".../sz/..." for every other market, asked only
// when the stock changes. Any thread may build URLs; an object is its
// owner's.
#pragma once

#include <string>

#include "net/StockId.h"

class CKivDesk_F10Web {
 public:
  // host: "host[:port]" of the F10 web server.
  explicit CKivDesk_F10Web(std::string host) : host_(std::move(host)) {}

  // The page to go to for this stock; empty when it is the stock already
  // shown (or there is no server).
  std::string NavigateStock(StockId stock);

  static std::string PageUrl(const std::string& host, StockId stock);

 private:
  std::string host_;
  StockId m_StockId = 0;
};
