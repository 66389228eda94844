// DeskPageCommands: what the main dialog (shell/desk) sends the pages of
// the rooms above the shell, named once for both sides: the messages it
// posts them, the values those messages carry, and the page timer it
// stops. The main dialog includes no page's room, and each page includes
// this seam, as it includes DeskPages.h, whose DeskPageNumber names the
// pages themselves.
//
// Threads: the main dialog posts them on the UI thread; the pages handle
// them there.
#pragma once

#include "platform/core/WinUser.h"

// --- The stock view (page 9) ------------------------------------------------
// The keys the main dialog passes to the shown stock view; the view hands
// them on to its chart and, the arrows, to its tick pane. None carries a
// payload; wParam and lParam are 0 unless said.
constexpr UINT WM_KIV_KLINE_KEY_TYPE = 0x09DF;     // F5 and "类型切换": time-share page <-> day chart
constexpr UINT WM_KIV_KLINE_KEY_MARKS = 0x09E1;    // Enter: the signal marks on or off
constexpr UINT WM_KIV_KLINE_KEY_LEFT = 0x09E2;     // cross-hair one bar left (wParam kCrosshairFastLeft: five)
constexpr UINT WM_KIV_KLINE_KEY_RIGHT = 0x09E3;    // cross-hair one bar right (wParam kCrosshairFastRight: five)
constexpr UINT WM_KIV_KLINE_KEY_REPAINT = 0x09E4;  // redraw the indicator pane in full
constexpr UINT WM_KIV_KLINE_KEY_F10 = 0x09EE;      // F10 information
constexpr WPARAM kCrosshairFastLeft = 12;          // wParam of a Ctrl+Left step
constexpr WPARAM kCrosshairFastRight = 11;         // wParam of a Ctrl+Right step

// --- The robot page (page 12) and the sector page (page 5) ------------------
// Back to the page's overview, from whatever detail it shows: posted on
// every selection of page 12, and on Esc there, where the robot page lays
// its overview of the robots out; posted on Esc on page 5, where the sector
// page hides a sector's stocks and shows its sector list again. 0 / 0.
constexpr UINT WM_KIV_PAGE_OVERVIEW = 0x09EB;
// The robot page's timer of a robot's holdings (every 5 s while a detail
// shows); the main dialog stops it when it brings the overview back.
constexpr UINT_PTR kRobotPageTimer = 10139;

// --- The rise page (page 2) -------------------------------------------------
// The control id of the rise page's segment strip: the main dialog selects
// a segment by posting the page WM_KIV_SELECT (this id, the segment's item).
constexpr UINT kIdcRiseStrip = 527;
