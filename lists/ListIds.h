// The constants of the ranking lists and market panels, named once: the
// grid's art and timers, the stock-table loader's timers and file, the
// messages the lists post. The art is registered in the terminal's resource
// table (res/DeskResources.cpp) under these ids.
#pragma once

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

// --- The watch lists (CKivDesk_List_Zixuan3, CKivDesk_List_Zixuan4) --------
// The main window's list keeps its last rows here, in the data folder, so
// that they show at the next start before the first quotes.
constexpr const char* kWatchStoredRowsFile = "self.data";
// Its busy bar, shown until the first fill when there are no stored rows.
constexpr UINT kIdcWatchBusyBar = 607;
constexpr int kWatchBusyBarWidth = 200;
constexpr int kWatchBusyBarHeight = 16;
constexpr short kWatchBusyBarMax = 1000;
// Its right-click menu's one command, "删除自选股".
constexpr UINT kWatchDeleteCommand = 60001;
// The compact list's quote timer: every 5 s while the list is shown, 10 s
// after its rows were rebuilt.
constexpr UINT_PTR kWatchQuoteTimer = 10101;
constexpr UINT kWatchQuoteMs = 5000;
constexpr UINT kWatchQuoteAfterRebuildMs = 10000;
// Its synchronisation with the web service: every 10 minutes, one second
// after a failure.
constexpr UINT_PTR kWatchSyncTimer = 10129;
constexpr UINT kWatchSyncMs = 600000;
constexpr UINT kWatchSyncRetryMs = 1000;
// What its synchronisation worker posts to it: the watch list is current,
// or the web service could not be reached.
constexpr UINT WM_KIV_WATCH_SYNCED = 0x0BFF;
constexpr UINT WM_KIV_WATCH_SYNC_FAILED = 0x0C00;
