// The constants of the main window's chrome, named once: the title bar, the
// server-address strip, the index ticker, the mask, the head photo, the
// monitor window, the About box and the alert pop-ups. Their dialog
// templates and skins are registered in the terminal's resource table
// (res/DeskResources.cpp) under these ids; the messages they post to the
// main dialog keep the values every page dispatches on.
#pragma once

#include <cstdint>

#include "platform/core/WinUser.h"
#include "shell/look/ShellIds.h"

// --- Messages to the main dialog ---------------------------------------------

// Opens a stock. wParam a heap StockId (new StockId) that the final receiver
// deletes (AdoptPosted<StockId>); lParam the origin: one of the two below,
// the sending list window, or 0.
constexpr UINT WM_KIV_OPEN_STOCK = 0x07F3;
constexpr LPARAM KIV_ORIGIN_WATCHLIST = 10212;  // step through the own-stock list
constexpr LPARAM KIV_ORIGIN_NONE = 10213;       // no navigation list

// Title-bar commands to the main dialog (wParam 0, lParam 0).
constexpr UINT WM_KIV_EXIT = 0x09E5;
constexpr UINT WM_KIV_MAXIMIZE = 0x09E6;
constexpr UINT WM_KIV_RESTORE = 0x09E7;
constexpr UINT WM_KIV_TO_TRAY = 0x09E8;
constexpr UINT WM_KIV_CHANGE_PASSWORD = 0x09EF;
constexpr UINT WM_KIV_RISK_NOTICE = 0x09F0;
constexpr UINT WM_KIV_MANUAL = 0x09F1;
constexpr UINT WM_KIV_MANUAL_JUDGE = 0x09F2;

// The compact watch list's quote rows, passed on by the monitor window and
// the main dialog to the main watch list: wParam a heap KivNetPack
// (PostOwned; each receiver adopts it), lParam 0.
constexpr UINT WM_KIV_WATCH_FORWARD = 0x0BE2;
// The monitor window's list to refresh (wParam 100: reload its names first).
constexpr UINT WM_KIV_TIP_REFRESH = 0x0FF2;
// A watch-list stock raised signals: wParam a heap WatchAlert (the receiver
// frees it), lParam its AlertSignalFlags.
constexpr UINT WM_KIV_SHOW_ALERT = 0x0FF8;
// Sent by the main window's watch list: wParam the storage row of the stock
// to remove from the watch list (-1: none selected).
constexpr UINT WM_KIV_DELETE_OWN_STOCK = 0x0488;
// An alert pop-up ended: wParam its slot, lParam 0. Posted once per pop-up.
constexpr UINT WM_KIV_CLOSE_ALERT = 0x0FF7;

// --- Dialog templates ----------------------------------------------------------

constexpr UINT kIddAbout = 100;    // CKiv_Dlg_About
constexpr UINT kIddMonitor = 184;  // CKivDesk_Dlg_Tip
constexpr UINT kIddAlert = 237;    // CKivDesk_Dlg_Msg: a pop-up without controls
constexpr UINT kIddMask = 271;     // CMENGBANDLG
constexpr UINT kIddZixun = 539;    // CKivDesk_Dlg_Zixun: the news panel's plain dialog

// --- Control ids -------------------------------------------------------------

// The title bar's id is its own among the main dialog's children (163 is
// the robot page's button's, shell/desk/DeskIds.h checks them all).
constexpr UINT kIdcTitleBar = 170;
constexpr UINT kIdcServerStrip = 247;
constexpr UINT kIdcTicker = 214;
constexpr UINT kIdcTitleExit = 520;
constexpr UINT kIdcTitleMaximize = 521;
constexpr UINT kIdcTitleRestore = 522;
constexpr UINT kIdcTitleToTray = 523;
constexpr UINT kIdcTitlePassword = 603;
constexpr UINT kIdcTitleRisk = 604;
constexpr UINT kIdcTitleManual1 = 605;
constexpr UINT kIdcTitleManual2 = 606;
constexpr UINT kIdcMonitorList = 558;
constexpr UINT kIdcAboutClose = 1020;
constexpr UINT kIdcAlertClose = 1021;

// --- Skins -------------------------------------------------------------------

// Title bar: its height, background column, left caption (the logo), the
// picture whose width places the slogans, and the caption buttons.
constexpr UINT kIdbTitleHeight = 147;
constexpr UINT kIdbTitleBackground = 151;
constexpr UINT kIdbTitleMeasure = 245;
constexpr UINT kIdbTitleExit = 152;
constexpr UINT kIdbTitleExitActive = 153;
constexpr UINT kIdbTitleMaximize = 232;
constexpr UINT kIdbTitleMaximizeActive = 233;
constexpr UINT kIdbTitleRestore = 234;
constexpr UINT kIdbTitleRestoreActive = 235;
constexpr UINT kIdbTitleToTray = 156;
constexpr UINT kIdbTitleToTrayActive = 157;
constexpr UINT kIdbTitlePassword = 333;
constexpr UINT kIdbTitlePasswordActive = 332;
constexpr UINT kIdbTitleRisk = 344;
constexpr UINT kIdbTitleRiskActive = 343;
constexpr UINT kIdbTitleManual1 = 336;
constexpr UINT kIdbTitleManual1Active = 337;
constexpr UINT kIdbTitleManual2 = 345;
constexpr UINT kIdbTitleManual2Active = 346;

constexpr UINT kIdbServerIcon = 246;
constexpr UINT kIdbHeadPhoto = 327;

// Dialog title strip (one column, 1 x 22), its logo (35 x 22) and the close
// pair (19 x 22); the product picture of the About box and the rule that
// must load with it.
constexpr UINT kIdbDialogStrip = 217;
constexpr UINT kIdbDialogLogo = 323;
constexpr UINT kIdbDialogClose = 220;
constexpr UINT kIdbDialogCloseActive = 221;
constexpr UINT kIdbProductPicture = 329;
constexpr UINT kIdbProductRule = 210;

// The mask's icon (and the program's).
constexpr UINT kIdiProgram = 120;

// --- Timers (ids per window) and their periods -------------------------------

constexpr UINT_PTR kServerStripTimer = 10212;
constexpr UINT kServerStripMs = 5000;
constexpr UINT_PTR kTickerTimer = 10124;
constexpr UINT kTickerMs = 5000;            // after an answered (or failed) request
constexpr UINT kTickerUnansweredMs = 1000;  // while the last request is unanswered
constexpr uint64_t kDiskNoticeMs = 60000;   // the full-disk notice, from its first paint
constexpr UINT_PTR ALERT_TIMER_HOLD = 10130;
constexpr UINT kAlertHoldMs = 10000;
constexpr UINT_PTR ALERT_TIMER_SHRINK = 10131;
constexpr UINT kAlertShrinkMs = 50;

// --- Files -------------------------------------------------------------------

// The ticker's last reply, in the data folder.
constexpr const char* kTickerFrameFile = "Frame.dat";

// --- Texts (GBK at run time) -------------------------------------------------

constexpr const char* kTitleSlogan1 = "简单选股";
constexpr const char* kTitleSlogan2 = "理性投资";
constexpr const char* kResourceErrorText = "程序资源错误!";
constexpr const char* kResourceErrorTextFullWidth = "程序资源错误！";
constexpr const char* kAboutTitle = "关于翠溪";
// The status line's notice that the disk is full.
constexpr const char* kDiskFullNotice = "磁盘空间不足";
constexpr const char* kAlertTitle = "翠溪证券提醒";
