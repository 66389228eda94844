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
// The panel's pictures, left under the buttons.
constexpr UINT kIdcFormulaPictureFirst = 80001;  // 80001..80003
constexpr UINT kIdbFormulaPictures[3] = {259, 261, 260};
constexpr int kFormulaPictureWidth = 250;
constexpr int kFormulaPictureHeight = 44;
// The result list's child id inside the panel.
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
