// Constants of the indicator pane, named once: its window and its tab
// strip's names and control ids and the strip's look.
#pragma once

#include "platform/gdi/ColorRef.h"
#include "platform/sys/Geometry.h"
#include "platform/sys/WinTypes.h"
#include "shell/look/ShellIds.h"

namespace kiv {

// The pane as its host creates it.
constexpr UINT kIdcIndexPane = 502;
constexpr const char* kIndexPaneWindowName = "StockIndex";

// The indicator tab strip along the pane's bottom edge.
constexpr UINT kIdcIndexTab = 557;
constexpr const char* kIndexTabWindowName = "CKivDesk_Tab_Index";
constexpr int kIndexTabHeight = 24;  // pixels, from the pane's bottom edge
constexpr COLORREF kIndexTabSelectedText = 0xE39F00;
// Twelve indicators and one item without caption, which never becomes the
// selection by a click.
constexpr int kIndexTabItems = 13;
constexpr int kIndexCount = 12;

// The strip's skin is the shared look's (kIdbIndexTabFace and
// kIdbIndexTabSeparator, shell/look/ShellIds.h): the main dialog hands it
// to the stock view, which hands it to the pane.

}  // namespace kiv
