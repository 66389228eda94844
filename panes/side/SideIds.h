// The stock side dialog's template, controls, skins and page names.
#pragma once

#include "platform/core/WinUser.h"

namespace kiv {

// Borderless pop-up, 187 x 120 dialog units of "System" 10, no controls:
// the dialog makes its children itself.
constexpr UINT kIddStockSide = 129;
constexpr UINT kIdcStockSideClose = 554;
constexpr UINT kIdcStockSideTab = 541;
constexpr UINT kIdbStockSideClose = 166;  // 20 x 24
constexpr UINT kIdbStockSideCloseActive = 167;
constexpr int kStockSideTabTextInset = 10;
// The strip's items: the nine pages and one that stays empty.
constexpr int kStockSideTabItems = 10;
constexpr int kStockSidePages = 9;

// The pages, by tab item.
enum StockSidePage {
  kSidePageTick = 0,
  kSidePageChart = 1,
  kSidePageQuote = 2,
  kSidePageBook = 3,
  kSidePageTrades = 4,
  kSidePageShortAlerts = 5,
  kSidePageMoneyFlow = 6,
  kSidePageFinance = 7,
  kSidePageCommentary = 8,
};

struct StockSidePageName {
  const char* tab;     // the strip's caption
  const char* window;  // the page's window name
  UINT id;             // its control id
};
constexpr StockSidePageName kStockSidePageNames[kStockSidePages] = {
    {"分", "TickData_Small", 544}, {"势", "StockBlock2", 543},   {"详", "StockInfo_Small", 545},
    {"委", "StockBS5", 546},       {"细", "StockBS20", 547},     {"短", "StockShort", 548},
    {"主", "StockNetFlow", 550},   {"财", "StockFinaAnly", 551}, {"解", "StockJiePan", 552},
};

}  // namespace kiv
