#include "lists/ranking/KivDesk_Wnd_Rise.h"

#include "lists/ListIds.h"
#include "lists/grid/PanelRoutines.h"

using namespace kiv;

CKivDesk_Wnd_Rise::CKivDesk_Wnd_Rise(const std::vector<UINT>& resources, const ListServices& services)
    : RankingPanel(resources, services) {}

CKivDesk_Wnd_Rise::~CKivDesk_Wnd_Rise() { DestroyWindow(); }

RankingPanel::StripItems CKivDesk_Wnd_Rise::StripLayout() const {
  StripItems items{"CKivDesk_Tab_Rise_Mark", kIdcRiseStrip, {}, CKivDesk_List_Rise::kSegments + 1};
  for (const CKivDesk_List_Rise::Segment& s : CKivDesk_List_Rise::kSegmentTable) items.captions.push_back(s.caption);
  return items;
}

bool CKivDesk_Wnd_Rise::CreateLists() {
  auto list = std::make_unique<CKivDesk_List_Rise>(Services());
  if (!list->Create(nullptr, "KIV_LIST_RISE", WS_CHILD | WS_VISIBLE, BelowStrip(), this, kIdcRiseList)) return false;
  SetListFont(list.get(), true);
  list_ = std::move(list);
  return true;
}

void CKivDesk_Wnd_Rise::OnSelect(int item) {
  if (item < 0 || item >= CKivDesk_List_Rise::kSegments || !list_) return;
  selected_ = item;
  ShowStripItem(item);
  list_->MoveWindow(BelowStrip());
  list_->SetSegment(CKivDesk_List_Rise::kSegmentTable[item].code);
}

void CKivDesk_Wnd_Rise::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd) return;
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    return;
  }
  mode_ = mode;
  CRect area(rect);
  if (mode == 2) area.top -= 1;
  MoveWindow(&area);
  if (!list_) {
    ShowWindow(SW_SHOW);
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (mode == 1) {
    PlaceStrip(false);
    SetListFont(list_.get(), false);
    list_->PlacePane(1, client);
  } else {
    PlaceStrip(true);
    SetListFont(list_.get(), true);
    list_->PlacePane(2, BelowStrip());
  }
  list_->SetAutoFitColumns(TRUE);
  list_->SetDirty(TRUE);
  ShowWindow(SW_SHOW);
  SetShownFlag(true);
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Rise::OnShowWindow(BOOL show, UINT status) {
  RankingPanel::OnShowWindow(show, status);
  SetShownFlag(show != FALSE);
  PlaceStripShown(show != FALSE && mode_ != 1);
  if (list_ && list_->m_hWnd) list_->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show) Invalidate(FALSE);
}
