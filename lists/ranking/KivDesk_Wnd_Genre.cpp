/*
 * Hosts the sector page: a strip of the three sector kinds above one CKivDesk_List_Genre. Choosing
 * a strip item sets the list's kind. The list's double-click message is forwarded to open the
 * sector, and the overview message brings the list and the strip back into view.
 */
#include "lists/ranking/KivDesk_Wnd_Genre.h"

#include "lists/ListIds.h"
#include "lists/ranking/GenreRowCells.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/plugins/DeskPageCommands.h"

using namespace kiv;

CKivDesk_Wnd_Genre::CKivDesk_Wnd_Genre(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services) {}

CKivDesk_Wnd_Genre::~CKivDesk_Wnd_Genre() { DestroyWindow(); }

ListPage::StripItems CKivDesk_Wnd_Genre::StripLayout() const {
  return {"CKivDesk_Tab_Genre_Type", kIdcGenreStrip,
          std::vector<const char*>(std::begin(kGenreTabCaptions), std::end(kGenreTabCaptions)), kGenreKinds + 1};
}

bool CKivDesk_Wnd_Genre::CreateContent() {
  auto list = std::make_unique<CKivDesk_List_Genre>(Services());
  // If Create fails, the new list is freed on return and list_ stays null, which every later
  // method checks.
  if (!list->Create(nullptr, "KIV_LIST_GENRE", WS_CHILD | WS_VISIBLE, BelowStrip(), this, kIdcGenreList)) return false;
  SetListFont(list.get(), true);
  list_ = std::move(list);
  return true;
}

void CKivDesk_Wnd_Genre::OnSelect(int item) {
  if (item < 0 || item >= kGenreKinds || !list_) return;
  ShowStripItem(item);
  list_->SetKind(item);
}

void CKivDesk_Wnd_Genre::ShowSectorList() {
  if (!m_hWnd) return;
  // In compact mode only the list shows; the strip is hidden.
  if (Strip()) Strip()->ShowWindow(Compact() ? SW_HIDE : SW_SHOW);
  if (list_) list_->ShowWindow(SW_SHOW);
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Genre::PlaceContent(int mode) {
  if (!list_) return;
  // Moved, never shown here: the list stays hidden while a sector's stocks
  // are shown in its place.
  const bool listShown = list_->IsWindowVisible() != FALSE || list_->IsShown();
  SetListFont(list_.get(), mode == 2);
  list_->MoveWindow(mode == 2 ? BelowStrip() : Client());
  list_->SetAutoFitColumns(TRUE);
  if (listShown) list_->ShowWindow(SW_SHOW);
}

void CKivDesk_Wnd_Genre::OnPageShown(bool shown) {
  if (list_ && list_->m_hWnd) list_->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

LRESULT CKivDesk_Wnd_Genre::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_OPEN_SECTOR) {
    // The sector opens in the stock view as a stock does; the key travels
    // on, and is freed here when the post fails.
    return ForwardOpenStock(this, wParam, lParam);
  }
  if (msg == WM_KIV_PAGE_OVERVIEW) {
    ShowSectorList();
    return 0;
  }
  return ListPage::OnMessage(msg, wParam, lParam);
}
