// The shell's constants, named once: the messages its controls post to their
// parents, their timers, and the skins and controls of the shell's look.
#pragma once

#include "platform/core/WinUser.h"
#include "platform/sys/WinTypes.h"

// Posted by the skinned controls to their parent window.
// wParam the button's control id / lParam 0. A parent that hosts a group of
// buttons re-posts it to each of them, so that the others forget their press.
constexpr UINT WM_KIV_BUTTON_DOWN = 0x0FEC;
// wParam the control id / lParam 0 for a button, the chosen item's index for
// a tab strip.
constexpr UINT WM_KIV_SELECT = 0x0FED;

// The keyboard stock search pop-up (CKivDesk_InputDlg): its template, the
// list of rows and the edit line of the typed text.
constexpr UINT kIddStockInput = 174;
constexpr int kIdcStockInputList = 1005;
constexpr int kIdcStockInputEdit = 1006;

// Timers (ids are per window).
constexpr UINT_PTR kButtonHoverTimer = 10114;  // polls whether the pointer left a hover button
constexpr UINT kButtonHoverMs = 50;
constexpr UINT_PTR kBusyBarTimer = 1;  // moves the busy bar's block one step
constexpr UINT kBusyBarMs = 60;

// Skins of the tab strips: normal, selected and separator bitmaps; the
// normal bitmap's height is the strip's. The main window's strip (and the
// stock view's and the robot page's), 24 high:
constexpr UINT kIdbTabNormal = 165;
constexpr UINT kIdbTabSelected = 163;
constexpr UINT kIdbTabSeparator = 164;
// The panels' strip (the list pages', the F10 window's), 22 high:
constexpr UINT kIdbPanelTabNormal = 161;
constexpr UINT kIdbPanelTabSelected = 160;
constexpr UINT kIdbPanelTabSeparator = 162;
// The analysis panes' strip, 24 high (the formula page's header band too):
constexpr UINT kIdbPaneTabNormal = 229;
constexpr UINT kIdbPaneTabSelected = 228;
constexpr UINT kIdbPaneTabSeparator = 230;
// The indicator strip: one face for normal and selected items (the selected
// one differs by its caption colour) and the separator between items, as
// high as the indicator pane's strip (kIndexTabHeight,
// chart/indicators/IndicatorIds.h).
constexpr UINT kIdbIndexTabFace = 182;
constexpr UINT kIdbIndexTabSeparator = 181;

// The 65 x 24 button face that captioned buttons write their caption on
// (the stock view's caption buttons, the formula page's), normal and lit.
constexpr UINT kIdbCaptionFace = 215;
constexpr UINT kIdbCaptionFaceActive = 214;

// The product logo of the title bar and of the account dialogs' title
// bands.
constexpr UINT kIdbTitleLogo = 330;

// The program's hand cursor, over clickable skins.
constexpr UINT kIdcHandCursor = 188;
