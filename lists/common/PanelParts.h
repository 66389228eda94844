// What the lists' panels with a tab strip share: the strip's height from
// its skin, the strip made as every panel makes it (selected caption
// 0xE0A000, items 106 pixels wide), and the wheel handed on to the child
// lists under the pointer.
//
// UI thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "lists/ListIds.h"  // kPanelBackground
#include "platform/core/Wnd.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"

namespace kiv {

constexpr COLORREF kPanelTabSelectedText = 0xE0A000;
constexpr int kPanelTabItemWidth = 106;
constexpr COLORREF kPanelCaptionText = 0xAAAAAA;

// The height of the skin bitmap (the strip's), -1 when it cannot be loaded.
int PanelTabHeight(UINT bitmapId);

// The strip from the panel's three skin ids (normal, selected, separator),
// as a child of parent at the top of rect's width and height, with these
// captions (an empty one is an item the user never selects). Null when the
// window cannot be made.
std::unique_ptr<CKivDesk_Wnd_Tab> MakePanelTab(const std::vector<UINT>& skins, CWnd* parent, LPCSTR windowName,
                                               UINT id, const RECT& rect, std::initializer_list<const char*> captions);

// The main dialog's wheel (WM_VSCROLL with a screen point in lParam):
// posted on, unchanged, to the first shown window whose rectangle holds the
// point (a list hidden under another tab's hears nothing).
void ForwardWheel(WPARAM wParam, LPARAM lParam, const std::vector<CWnd*>& lists);
inline void ForwardWheel(WPARAM wParam, LPARAM lParam, std::initializer_list<CWnd*> lists) {
  ForwardWheel(wParam, lParam, std::vector<CWnd*>(lists));
}

}  // namespace kiv
