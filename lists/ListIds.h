// The constants of the ranking lists and market pages, named once: the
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

// --- The ranking lists and their pages --------------------------------------
// Refresh timers and periods while shown.
constexpr UINT_PTR kRiseListTimer = 10107;
constexpr UINT kRiseListPeriodMs = 10000;
constexpr UINT_PTR kGenreListTimer = 10111;
constexpr UINT kGenreListPeriodMs = 10000;
constexpr UINT_PTR kPoolListTimer = 10113;
constexpr UINT kPoolListPeriodMs = 5000;
constexpr UINT_PTR kIncomeRateListTimer = 10120;  // + the list's slot
constexpr UINT kIncomeRateListPeriodMs = 60000;

// Child windows of the pages.
constexpr UINT kIdcRiseList = 524;
// The rise strip, kIdcRiseStrip (527), is the seam's: the main dialog
// selects its segments (shell/plugins/DeskPageCommands.h).
constexpr UINT kIdcGenreList = 518;
constexpr UINT kIdcGenreStrip = 529;
constexpr UINT kIdcPoolStrip = 561;
constexpr UINT kIdcPoolLeftList = 562;
constexpr UINT kIdcPoolRightList = 563;
constexpr UINT kIdcIncomeRateList = 564;  // + the list's slot
constexpr UINT kIdcOpportunityList = 578;

// The pages' background, and the pool page's band under its strip.
constexpr COLORREF kPageBackground = 0x202020;
constexpr int kPoolBandHeight = 25;

// The sector list's double-click: wParam a heap StockId (the sector), lParam
// the list; its page posts it on as WM_KIV_OPEN_STOCK.
constexpr UINT WM_KIV_OPEN_SECTOR = 0x07F4;
// The main dialog's Esc on the sector page, WM_KIV_PAGE_OVERVIEW, is the
// seam's (shell/plugins/DeskPageCommands.h): show the sector list again.

// --- The value page (CKivDesk_Wnd_Value, CKivDesk_List_Value) ---------------
// Each value list's refresh: asks while shown.
constexpr UINT_PTR kValueRefreshTimer = 10115;
constexpr UINT kValueRefreshMs = 10000;
// The page's tab strip and its three lists: the best and worst rated
// stocks side by side on tab 0, the finance ranking on tab 1.
constexpr UINT kIdcValueTab = 533;
constexpr UINT kIdcValueGood = 530;
constexpr UINT kIdcValueRisk = 531;
constexpr UINT kIdcValueRanking = 532;
// The band above the two side-by-side lists that holds their captions.
constexpr int kValueCaptionBand = 25;

// --- The monitoring page (CKivDesk_Wnd_ShortEx, CKivDesk_List_ShortEx) -----
// The alert list's refresh: every 10 s while shown, 1 s after a fetch that
// failed or ended without data.
constexpr UINT_PTR kShortExRefreshTimer = 10113;
constexpr UINT kShortExRefreshMs = 10000;
constexpr UINT kShortExRetryMs = 1000;
constexpr UINT kIdcShortExTab = 559;
constexpr UINT kIdcShortExList = 525;
// The six attention lists, in list order.
constexpr UINT kIdcFirstAttentionList = 585;

// --- The news page (CKivDesk_Wnd_Zixun, CKivDesk_List_Zixun) ---------------
constexpr UINT kIdcZixunLeft = 537;
constexpr UINT kIdcZixunRight = 538;
// The page's one timer id; nothing sets it, and a tick is ignored.
constexpr UINT_PTR kZixunTimer = 10116;
// A news list got the focus: wParam its control id / lParam 0, to the page.
constexpr UINT WM_KIV_LIST_FOCUSED = 0x0FEE;
// Runs the news dialog modally (CKivDesk_Dlg_Zixun); nothing posts it.
constexpr UINT WM_KIV_NEWS_DIALOG = 0x0FEF;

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

// --- Formula picking (page 10) ---------------------------------------------
// The condition-set dialog (CKivDesk_Dlg_GSXG): its template and controls.
constexpr UINT kIddFormulaConditions = 244;
constexpr UINT kIdcFormulaPageTab = 1018;    // 多头公式 / 空头公式
constexpr UINT kIdcFormulaAvailable = 1021;  // 未选择: several items selectable
constexpr UINT kIdcFormulaChosen = 1022;     // 已选择
constexpr UINT kIdcFormulaAddAll = 1023;     // ">>"
constexpr UINT kIdcFormulaAdd = 1024;        // ">"
constexpr UINT kIdcFormulaRemove = 1025;     // "<"
constexpr UINT kIdcFormulaRemoveAll = 1026;  // "<<"
constexpr UINT kIdcFormulaAvailableLabel = 1027;
constexpr UINT kIdcFormulaChosenLabel = 1028;
// The page's pictures, left under the buttons.
constexpr UINT kIdcFormulaPictureFirst = 80001;  // 80001..80003
constexpr UINT kIdbFormulaPictures[3] = {259, 261, 260};
constexpr int kFormulaPictureWidth = 250;
constexpr int kFormulaPictureHeight = 44;
// The result list's child id inside the page.
constexpr UINT kIdcFormulaResultList = 80004;
// The result list's refresh timers, stopped when a scan starts (it has none
// running of its own; a scan must not be overtaken by one).
constexpr UINT_PTR kFormulaRefreshTimer = 10132;
constexpr UINT_PTR kFormulaSecondTimer = 10133;
// The block request of a scan: kind 1 (formula picking), sub-kind 0, and the
// selector byte 0 (every market).
constexpr uint16_t kFormulaRequestKind = 1;
constexpr uint16_t kFormulaRequestSubKind = 0;
constexpr uint8_t kFormulaRequestSelector = 0;

// --- The investment page (page 11) -----------------------------------------
constexpr UINT kIdbInvestTitleFirst = 291;   // band 1
constexpr UINT kIdbInvestTitleSecond = 289;  // band 2
constexpr UINT kIdbInvestTitleThird = 290;   // band 3
