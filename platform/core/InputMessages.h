// What kind of input a message is, for code that reacts to the user's
// presses rather than to one message: the window system's input routing
// (a press queued before a posted message keeps that message waiting) and
// the tooltips (a press takes a tooltip down).
//
// Pure functions of the message id; any thread.
#pragma once

#include "platform/core/WinUser.h"

namespace kiv {

// A press of a mouse button, over a window's client area or its frame: the
// down or double-click message of the left, right or middle button, or its
// non-client form. Moves, releases and the wheel are not presses.
constexpr bool IsMouseButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK: return true;
    default: return false;
  }
}

}  // namespace kiv
