#include "lists/ranking/KivDesk_Wnd_Genre.h"

#include "lists/ListIds.h"
#include "lists/grid/PanelRoutines.h"
#include "lists/ranking/GenreRowCells.h"
#include "shell/chrome/ChromeIds.h"

using namespace kiv;

CKivDesk_Wnd_Genre::CKivDesk_Wnd_Genre(const std::vector<UINT>& resources, const ListServices& services)
    : RankingPanel(resources, services) {}

CKivDesk_Wnd_Genre::~CKivDesk_Wnd_Genre() { DestroyWindow(); }

RankingPanel::StripItems CKivDesk_Wnd_Genre::StripLayout() const {
  return {"CKivDesk_Tab_Genre_Type", kIdcGenreStrip,
          std::vector<const char*>(std::begin(kGenreTabCaptions), std::end(kGenreTabCaptions)), kGenreKinds + 1};
}

bool CKivDesk_Wnd_Genre::CreateLists() {
  auto list = std::make_unique<CKivDesk_List_Genre>(Services());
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
  PlaceStripShown(mode_ != 1);
  if (list_) list_->ShowWindow(SW_SHOW);
  SetShownFlag(true);
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Genre::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd) return;
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    return;
  }
  mode_ = mode;
  CRect area(rect);
  if (mode == 2) area.top -= 1;
  MoveWindow(&area);
  if (list_) {
    CRect client;
    GetClientRect(&client);
    const bool listShown = list_->IsWindowVisible() != FALSE || list_->IsShown();
    SetListFont(list_.get(), mode == 2);
    list_->MoveWindow(mode == 2 ? BelowStrip() : client);
    list_->SetAutoFitColumns(TRUE);
    list_->SetDirty(TRUE);
    if (listShown) list_->ShowWindow(SW_SHOW);
  }
  PlaceStrip(mode == 2);
  ShowWindow(SW_SHOW);
  SetShownFlag(true);
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Genre::OnShowWindow(BOOL show, UINT status) {
  RankingPanel::OnShowWindow(show, status);
  SetShownFlag(show != FALSE);
  PlaceStripShown(show != FALSE && mode_ != 1);
  if (list_ && list_->m_hWnd) list_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

LRESULT CKivDesk_Wnd_Genre::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_OPEN_SECTOR) {
    // The sector opens in the stock view as a stock does; the key travels
    // on, and is freed here when the post fails.
    return ForwardOpenStock(this, wParam, lParam);
  }
  if (msg == WM_KIV_SHOW_SECTOR_LIST) {
    ShowSectorList();
    return 0;
  }
  return RankingPanel::OnMessage(msg, wParam, lParam);
}
