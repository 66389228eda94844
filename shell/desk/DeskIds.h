// The main dialog's constants, named once: its template, the messages it
// handles beyond the chrome's (shell/chrome/ChromeIds.h), the control ids of
// its children, its timers, its tray menu and its texts; the pages' numbers
// and its commands to them are the seams' (included below). The terminal's
// resource table registers the template under kIddMainDialog.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/WinUser.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/DeskPageCommands.h"
#include "shell/plugins/DeskPages.h"

// --- Template, icons, strings ------------------------------------------------

constexpr UINT kIddMainDialog = 102;
constexpr UINT kIdiTray = 179;       // the program's icon, in the tray and on the window
constexpr UINT kIdsAboutMenu = 101;  // the system menu's About item

// --- Messages to the main dialog ---------------------------------------------

// The title bar's commands (WM_KIV_EXIT, WM_KIV_MAXIMIZE, ...) are named in
// shell/chrome/ChromeIds.h, which the title bar that posts them sees too.
// wParam a heap std::string (GBK) with the first typed text, or 0; the
// receiver frees it (AdoptPosted<std::string>).
constexpr UINT WM_KIV_STOCK_INPUT = 0x09E9;
// The tray icon's callback: wParam the icon id, lParam the mouse message.
constexpr UINT WM_KIV_TRAY = 0x09EA;
// wParam a heap std::string with the other login's IP address
// (AdoptPosted<std::string>: the layer's owned posts carry their payload in
// wParam), lParam 6.
constexpr UINT WM_KIV_FORCED_LOGOUT = 0x0FFA;
// A second start asked for the window (posted through the dialog's
// CoalescedPost by the single-instance channel's thread; one waits at most).
constexpr UINT WM_KIV_INSTANCE_RAISE = WM_USER + 0x0A12;
// Another process's open-stock text waits in the dialog's CoalescedPost (the
// newest only), taken by the UI thread and sent on as WM_COPYDATA.
constexpr UINT WM_KIV_INSTANCE_COPYDATA = WM_USER + 0x0A13;

// --- Pages and their commands -------------------------------------------------
// The pages' numbers, and each page's window name, control id, skins and
// button (DeskPageTable, shell/plugins/DeskPageTable.h), and the commands
// the dialog posts them (shell/plugins/DeskPageCommands.h) are named in the
// seams, which the pages include too.

// Control ids of the dialog's other children (its pages' are in their rows;
// the page buttons are kIdcFirstPageButton + their slot, 154..163, with no
// window of slot 8; the title bar's, the ticker's and the server strip's are
// the chrome's, shell/chrome/ChromeIds.h).
constexpr UINT kIdcStockTable = 175;
constexpr UINT kIdcF10 = 70003;
constexpr UINT kIdcTabSmall = 540;
constexpr UINT kIdcTabFull = 542;
constexpr UINT kIdcHeadPhoto = 62041;

// Every child of the main dialog has an id of its own: the pages and their
// buttons (by their rows) and these.
constexpr std::array<UINT, 8> kDeskOtherChildIds = {kIdcTitleBar,   kIdcTicker, kIdcTabSmall,    kIdcTabFull,
                                                    kIdcStockTable, kIdcF10,    kIdcServerStrip, kIdcHeadPhoto};
static_assert(DeskChildIdsDistinct(kDeskPageTable, kDeskOtherChildIds),
              "the main dialog's children (pages, page buttons, title bar, ticker, tab strips, stock table, F10 page, "
              "server strip, head photo) have distinct control ids");

// Templates of the windows the dialog makes through the plug-in table.
constexpr UINT kIddSideDialog = 129;

// Bitmaps the layout measures: the page buttons' size is the first's.
constexpr UINT kIdbPageButton = kIdbWatchListButton;

// --- Tray --------------------------------------------------------------------

constexpr UINT kTrayIconId = 102;
constexpr UINT kTrayMenuShow = 32773;
constexpr UINT kTrayMenuToTray = 32775;
constexpr UINT kTrayMenuMonitor = 32774;
constexpr UINT kTrayMenuMonitorAlways = 32778;
constexpr UINT kTrayMenuNotices = 32770;
constexpr UINT kTrayMenuAbout = 32771;
constexpr UINT kTrayMenuExit = 32772;

// Monitor window timer and its periods.
constexpr UINT_PTR kMonitorTimer = 10118;
constexpr UINT kMonitorHoverMs = 200;
constexpr UINT kMonitorAlwaysOffMs = 5000;
constexpr UINT kMonitorToTrayMs = 20;

// Typed bytes go to the stock search once this long passed without another.
constexpr UINT_PTR kTypedTimer = 10119;
constexpr UINT kTypedMs = 50;

// --- Layout --------------------------------------------------------------------

constexpr int kCompactWidth = 300;
constexpr int kCompactHeight = 250;
constexpr int kTab2Height = 24;
constexpr int kButtonColumnTop = 65;  // below the title and tab heights
constexpr int kPageButtonStep = 20;   // gap between two page buttons
constexpr int kAlertSlotHeight = 130;
constexpr int kServerStripHeight = 30;

// --- Settings file -------------------------------------------------------------

constexpr const char* kSystemIni = "system.ini";
constexpr const char* kInterfaceSection = "InterFace";
constexpr const char* kPlacementKey = "Placement";
constexpr const char* kNoticesKey = "jwuNotice";
constexpr const char* kPlacementRestore = "RESTORE";
constexpr const char* kPlacementMaximize = "MAXIMIZE";

// --- Texts (GBK at run time) -------------------------------------------------

constexpr const char* kMainWindowText = "翠溪证券投顾咨询";
constexpr const char* kTabMyStocks = "我的股票";
constexpr const char* kTabPicks = "选股";
constexpr const char* kTab2Texts[] = {"推荐", "排行榜", "盯盘", "价值排行", "热点板块", "主力动向"};
constexpr const char* kStatusMeasureText = "上证";
constexpr const char* kTrayShow = "显示主窗口";
constexpr const char* kTrayToTray = "最小化到托盘";
constexpr const char* kTrayMonitor = "显示监视窗口";
constexpr const char* kTrayMonitorDefault = "缺省设置显示监视窗口";
constexpr const char* kTrayMonitorAlways = "一直显示监视窗口";
constexpr const char* kTrayNotices = "翠溪证券提醒";
constexpr const char* kTrayAbout = "关于";
constexpr const char* kTrayExit = "退出";
constexpr const char* kAddStockPrefix = "是否要将股票 [%06d]";
constexpr const char* kAddStockSuffix = " 加入到自选股?";
constexpr const char* kDownloadAllText = "是否下载全部数据";
constexpr const char* kF10OnlyInViewText = "请在个股界面中使用该命令！";
constexpr const char* kForcedLogoutBefore = "您的帐号从IP ";
constexpr const char* kForcedLogoutAfter = "登录软件，您被迫下线！";
constexpr int kForcedLogoutSeconds = 10;
constexpr const char* kManualName = "翠溪证券投顾咨询1.1—使用手册.pdf";
constexpr const char* kJudgeManualName = "翠溪证券投顾咨询1.1—软件优缺点.pdf";
constexpr const char* kManualPath = "/data/products/rymanual1.1.pdf";
constexpr const char* kJudgeManualPath = "/data/products/ryjudge1.1.pdf";
constexpr const char* kOpenManualText = "是否打开%s？";
constexpr const char* kDownloadManualText = "是否下载%s？";
constexpr const char* kOpenCaption = "翠溪提醒";
constexpr const char* kDownloadCaption = "翠溪下载";
constexpr const char* kInstanceProperty = "KivDesk";

// Push: the forced logout.
constexpr uint32_t kPushForcedLogoutType = 101;
constexpr uint32_t kPushReasonField = 300001;
constexpr int32_t kPushReasonOtherLogin = 6;
constexpr uint32_t kPushIpField = 200001;
