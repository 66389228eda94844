// Ids of the stock view (CKivDesk_Wnd_KLine): its children's control ids,
// its timer, the tab items it knows by number and the industry cache file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/Wnd.h"
#include "shell/plugins/StockViewPanes.h"

// Children (the panes' ids are in their kinds' rows, shell/plugins/StockViewPanes.h).
constexpr UINT kIdcViewPeriodTab = 556;
constexpr UINT kIdcViewSectorTab = 587;
constexpr UINT kIdcViewIndustryList = 586;
constexpr UINT kIdcViewShortStocks = 568;   // 短线机会 (stocks)
constexpr UINT kIdcViewShortIndices = 569;  // 短线机会 (indices)
constexpr UINT kIdcViewExRights = 571;      // 复权
constexpr UINT kIdcViewAddWatch = 567;      // +自选股
constexpr UINT kIdcViewMidTerm = 577;       // 中线机会
constexpr UINT kIdcViewAdvice = 600;        // 投顾
constexpr UINT kIdcViewEnlarge = 601;
constexpr UINT kIdcViewRestore = 602;
constexpr UINT kIdcViewHoldingToggle = 603;
constexpr UINT kIdcViewChart = 501;
constexpr UINT kIdcViewIndexPane = 502;
// The F10 on/off command the view posts to itself (WM_KIV_SELECT wParam).
constexpr UINT kIdcViewF10Toggle = 121;

// Every child of the view has an id of its own: the panes (by their rows)
// and the view's own children above.
constexpr std::array<UINT, kStockViewPaneKinds + 14> StockViewChildIds() {
  constexpr UINT own[] = {kIdcViewPeriodTab,    kIdcViewSectorTab, kIdcViewIndustryList, kIdcViewShortStocks,
                          kIdcViewShortIndices, kIdcViewExRights,  kIdcViewAddWatch,     kIdcViewMidTerm,
                          kIdcViewAdvice,       kIdcViewEnlarge,   kIdcViewRestore,      kIdcViewHoldingToggle,
                          kIdcViewChart,        kIdcViewIndexPane};
  std::array<UINT, kStockViewPaneKinds + 14> ids{};
  const std::array<UINT, kStockViewPaneKinds> panes = StockViewPaneIds();
  for (size_t i = 0; i < panes.size(); ++i) ids[i] = panes[i];
  for (size_t i = 0; i < 14; ++i) ids[panes.size() + i] = own[i];
  return ids;
}
static_assert(kiv::IdsDistinct(StockViewChildIds()),
              "the stock view's children (its panes, tab strips, industry list, buttons, chart and index pane) "
              "have distinct control ids");

// Buttons are made with this style, the F10 viewer's: WS_CHILD | WS_VISIBLE
// | BS_OWNERDRAW.
constexpr DWORD kViewButtonStyle = kStockViewOwnerDrawnStyle;

// Bitmaps of the mark buttons (normal, active) and the window buttons.
constexpr UINT kIdbViewMarkButton = 253;
constexpr UINT kIdbViewMarkButtonActive = 252;
constexpr UINT kIdbViewEnlarge = 282;
constexpr UINT kIdbViewEnlargeActive = 283;
constexpr UINT kIdbViewRestore = 284;
constexpr UINT kIdbViewRestoreActive = 285;
constexpr UINT kIdbViewHoldingToggle = 294;
constexpr UINT kIdbViewHoldingToggleActive = 295;
constexpr UINT kIdiViewTip = 62010;  // the icon of the enlarge and restore tips

// Period tab items.
constexpr int kViewTabTick = 0;    // 分时
constexpr int kViewTabDay = 1;     // 日K
constexpr int kViewTabMinute = 2;  // 1分钟
constexpr int kViewTabFive = 3;    // 5分钟
constexpr int kViewTabHour = 6;    // 1小时
constexpr int kViewTabF10 = 9;
constexpr int kViewPeriodTabItems = 11;
constexpr int kViewSectorTabItems = 4;

// Timers.
constexpr UINT_PTR kViewIndustryTimer = 10140;
constexpr UINT kViewIndustryMs = 10000;

// The sector member list: rows asked for, and its cache.
constexpr int32_t kViewIndustryRows = 200;
constexpr uint32_t kIndustryCacheHeader = 34562;         // 0x8702, the file's first word
constexpr const char* kIndustryCacheFile = "IDUS.data";  // in the data folder

// Colours.
constexpr COLORREF kViewTabSelectedText = 0xE0A000;
constexpr COLORREF kIndustryHeaderColour = 0xFCFC54;
constexpr COLORREF kIndustryNumberColour = 0x54FCFC;
