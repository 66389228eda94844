// The quote panes' timers, periods and their own message.
#pragma once

#include "platform/core/WinUser.h"

namespace kiv {

// Request timers (ids are per window: the compact panel and the order book
// both use 10104) and repaint timers.
constexpr UINT_PTR kTickRequestTimer = 10103;
constexpr UINT_PTR kPanelRequestTimer = 10104;
constexpr UINT_PTR kBookRequestTimer = 10104;
constexpr UINT_PTR kTradeRequestTimer = 10108;
constexpr UINT_PTR kBookRepaintTimer = 10149;
constexpr UINT_PTR kStripRepaintTimer = 10146;
constexpr UINT_PTR kStripRequestTimer = 10154;

constexpr UINT kPaneRequestMs = 5000;      // every pane's normal request period
constexpr UINT kPaneFirstRequestMs = 500;  // the tick pane's and quote strip's first
constexpr UINT kPanePendingMs = 1000;      // a pending-gated pane's re-arm; the hidden book's first
constexpr UINT kBookRepaintMs = 1000;
constexpr UINT kStripRepaintMs = 200;

// The view's arrow keys reach the shown tick pane as the chart's
// WM_KIV_KLINE_KEY_LEFT and _RIGHT (shell/plugins/DeskPageCommands.h): its
// cross-hair one minute left or right.

}  // namespace kiv
