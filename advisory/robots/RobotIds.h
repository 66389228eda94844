// The robot page's constants: its children's control ids and window names,
// its timers, its messages and the skin bitmaps it draws itself.
#pragma once

#include "platform/core/WinUser.h"

namespace kiv::robots {

// The page (its control id is the main dialog's: kIdcRobotPage,
// shell/plugins/DeskPageTable.h).
constexpr const char* kRobotPageClass = "CKivDesk_Wnd_Robot";

// Children (two pairs share an id: the ranking and the "避免大跌" button,
// the "Valuefloat2" showcase and the income panel; the page keeps its
// children by pointer).
constexpr UINT kIdcRobotRanking = 586;
constexpr UINT kIdcRobotCurve = 900;
constexpr UINT kIdcRobotFallPanel = 901;
constexpr UINT kIdcRobotRisePanel = 902;
constexpr UINT kIdcRobotAccount = 903;
constexpr UINT kIdcRobotOverviewTabs = 904;
constexpr UINT kIdcRobotDetailTabs = 905;
constexpr UINT kIdcRobotHoldings = 906;
constexpr UINT kIdcRobotRiseTrades = 907;
constexpr UINT kIdcRobotFallTrades = 908;
constexpr UINT kIdcRobotAllTrades = 909;
constexpr UINT kIdcRobotRiseCaption = 912;
constexpr UINT kIdcRobotFallCaption = 913;
constexpr UINT kIdcRobotPosition = 914;
constexpr UINT kIdcRobotRiseShowcase = 850;
constexpr UINT kIdcRobotFallShowcase = 851;
constexpr UINT kIdcRobotIncome = 851;
constexpr UINT kIdcRobotRiseButton = 585;
constexpr UINT kIdcRobotFallButton = 586;
constexpr UINT kIdcRobotAllButton = 587;

// Timers (per window).
// kRobotPageTimer (10139), the detail's holdings every 5 s, is the seam's:
// the main dialog stops it (shell/plugins/DeskPageCommands.h).
constexpr UINT kRobotPageMs = 5000;
constexpr UINT_PTR kRobotIncomeTimer = 10134;  // the income table, every 5 minutes while shown
constexpr UINT kRobotIncomeMs = 300000;
constexpr UINT_PTR kRobotCurveTimer = 10135;  // the curve, every 5 minutes while shown
constexpr UINT kRobotCurveMs = 300000;
constexpr UINT_PTR kRobotAccountTimer = 10136;  // nothing arms it: the account refreshes through the page

// Messages.
// WM_KIV_PAGE_OVERVIEW (the main dialog: lay the overview out) is the
// seam's (shell/plugins/DeskPageCommands.h).
constexpr UINT WM_KIV_ROBOT_PERIOD = 0x0483;      // to the curve: wParam 1, 2, 3 the period
constexpr UINT WM_KIV_ROBOT_AVOID_FILE = 0x0485;  // to the catch-rise panel: wParam a heap Avoidown.data image
constexpr UINT WM_KIV_ROBOT_ROW_OPEN = 0x0486;    // from a robot list: wParam a heap StockId, lParam the list
// The page's own: a trades reply was filled, the three trade lists are to be
// hidden on the UI thread (the reply handler touches no window).
constexpr UINT WM_KIV_ROBOT_TRADES_FILLED = WM_USER + 0x0B40;

// Skins the panels draw themselves.
constexpr UINT kIdbRobotCaption = 309;  // the caption strips' background
constexpr UINT kIdbRobotHeldBar = 310;  // the held-share bar's fill

}  // namespace kiv::robots
