/*
 * Sets the theme's list font on a list and relays a panel's open-stock post to its parent window,
 * moving ownership of the posted StockId along with the message.
 */
#include "lists/grid/PanelRoutines.h"

#include <memory>

#include "lists/grid/KivListCtrl.h"
#include "platform/post/Posting.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"

void SetListFont(CKivListCtrl* list, bool large) {
  if (!list) return;
  const KivUiTheme& theme = UiTheme();
  list->SetFontIndirect(large ? &theme.lfNormal : &theme.lfSmall);
}

LRESULT ForwardOpenStock(CWnd* panel, WPARAM wParam, LPARAM lParam) {
  // Adopted before any check, so with no panel or no parent the StockId is freed when this
  // returns.
  std::unique_ptr<StockId> stock = kiv::AdoptPosted<StockId>(wParam);
  CWnd* parent = panel ? panel->GetParent() : nullptr;
  // PostOwned frees the key when the parent is gone or the post fails.
  if (parent) kiv::PostOwned(parent->m_hWnd, WM_KIV_OPEN_STOCK, std::move(stock), lParam);
  return 0;
}
