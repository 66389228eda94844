// The stock side dialog's template, controls, skins and page names; constants,
// read from any thread.
#pragma once

#include <optional>

#include "platform/core/WinUser.h"
#include "shell/plugins/StockViewPanes.h"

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
  // The pane's kind, made by the panes' maker for the dialog (the quote
  // strip's is the compact panel); none for the chart, the dialog's own.
  std::optional<StockViewPaneKind> kind;
};
// clang-format off
constexpr StockSidePageName kStockSidePageNames[kStockSidePages] = {
    {"分", "TickData_Small", 544, StockViewPaneKind::kTickPane},
    {"势", "StockBlock2", 543, std::nullopt},
    {"详", "StockInfo_Small", 545, StockViewPaneKind::kQuoteStrip},
    {"委", "StockBS5", 546, StockViewPaneKind::kOrderBook},
    {"细", "StockBS20", 547, StockViewPaneKind::kTradeList},
    {"短", "StockShort", 548, StockViewPaneKind::kShortAlerts},
    {"主", "StockNetFlow", 550, StockViewPaneKind::kMoneyFlow},
    {"财", "StockFinaAnly", 551, StockViewPaneKind::kFinance},
    {"解", "StockJiePan", 552, StockViewPaneKind::kCommentary},
};
// clang-format on

}  // namespace kiv
