// The constants of the ranking lists and market panels, named once: the
// grid's art and timers, the stock-table loader's timers and file, the
// messages the lists post. The art is registered in the terminal's resource
// table (res/DeskResources.cpp) under these ids.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/WinUser.h"

// --- The grid's scroll-bar arrows (bitmaps) ---------------------------------
constexpr UINT kIdbGridArrowDown = 247;   // 10 x 11
constexpr UINT kIdbGridArrowLeft = 248;   // 11 x 10
constexpr UINT kIdbGridArrowRight = 249;  // 11 x 10
constexpr UINT kIdbGridArrowUp = 250;     // 10 x 11

// --- The grid's timers ------------------------------------------------------
// Repeats a held scroll arrow's step while the button stays down on it.
constexpr UINT_PTR kGridArrowRepeatTimer = 11201;
constexpr UINT kGridArrowRepeatMs = 200;

// --- The stock-table loader (CKivDesk_Wnd_Market) --------------------------
// Its one timer: the next stock-table request.
constexpr UINT_PTR kMarketRequestTimer = 10117;
// The second request follows the first this soon, and so does the next one
// after a failed or ended request.
constexpr UINT kMarketRetryMs = 1000;
// Then one request a minute.
constexpr UINT kMarketRefreshMs = 60000;
// wParam of the main dialog's WM_KIV_TIP_REFRESH (0xFF2) that the loader
// posts after a reply refilled the stock table: the names are current.
constexpr WPARAM kStockTableRefilled = 100;

// --- The main-force page (CKivDesk_Wnd_Zhuli) -------------------------------
// Its children's control ids.
constexpr UINT kIdcZhuliInflow = 534;   // "Kiv_List_Zhuli_Down", direction 0
constexpr UINT kIdcZhuliOutflow = 535;  // "Kiv_List_Zhuli_Up", direction -1
constexpr UINT kIdcZhuliPool = 536;     // "Kiv_List_Zhuli_Pool"
constexpr UINT kIdcZhuliTab = 560;      // "CKivDesk_Tab_Zhuli"
// Each list's refresh: one request every 10 s while shown.
constexpr UINT_PTR kZhuliRefreshTimer = 10119;
constexpr UINT kZhuliRefreshMs = 10000;

// --- The market-risk page (CKivDesk_Wnd_MarkRisk) ---------------------------
// One request every 5 s while shown.
constexpr UINT_PTR kMarkRiskTimer = 10113;
constexpr UINT kMarkRiskRefreshMs = 5000;
// Its cache file (the bare pack) and the least size of one worth loading.
constexpr const char* kMarkRiskFile = "markrise.data";
constexpr size_t kMarkRiskFileMinimum = 104;
