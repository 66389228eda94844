/*
 * Shared helpers for the panels with a tab strip. One reads the strip's height from a skin bitmap.
 * One builds the strip from three skin ids with a fixed item width and selected colour. One passes
 * a wheel message to the first visible child list under the pointer.
 */
#include "lists/common/PanelParts.h"

#include "platform/gdi/Bitmap.h"

namespace kiv {

int PanelTabHeight(UINT bitmapId) {
  CBitmap skin;
  BITMAP info{};
  // A zero id, a failed load and a failed size query all give -1.
  if (!bitmapId || !skin.LoadBitmap(bitmapId) || !skin.GetBitmap(&info)) return -1;
  return info.bmHeight;
}

std::unique_ptr<CKivDesk_Wnd_Tab> MakePanelTab(const std::vector<UINT>& skins, CWnd* parent, LPCSTR windowName,
                                               UINT id, const RECT& rect, std::initializer_list<const char*> captions) {
  // Fewer than three ids gives null before any window is made; ids past the third are ignored.
  if (skins.size() < 3) return nullptr;
  auto tab = std::make_unique<CKivDesk_Wnd_Tab>(skins[0], skins[1], skins[2], kPanelTabSelectedText, FALSE, FALSE);
  if (!tab->Create(nullptr, windowName, WS_CHILD | WS_VISIBLE, rect, parent, id)) return nullptr;
  tab->SetItemWidth(kPanelTabItemWidth);
  tab->SetItemCount(static_cast<int>(captions.size()));
  int item = 0;
  for (const char* caption : captions) tab->SetItemText(item++, caption);
  tab->SetCurSel(0);
  return tab;
}

void ForwardWheel(WPARAM wParam, LPARAM lParam, const std::vector<CWnd*>& lists) {
  // Each coordinate goes through short so that negative screen positions keep their sign.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  for (CWnd* list : lists) {
    if (!list || !list->m_hWnd || !list->IsWindowVisible()) continue;
    CRect rect;
    list->GetWindowRect(&rect);
    if (!rect.PtInRect(point)) continue;
    // Only the first list that holds the point gets the message; the rest are not checked.
    list->PostMessage(WM_VSCROLL, wParam, lParam);
    return;
  }
}

}  // namespace kiv
