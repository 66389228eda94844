/*
 * Change-ranking page: a strip of market segments sits over one ranking list. The strip gets one
 * more item than the segment table has captions, but OnSelect accepts only indexes within the
 * table, so the extra item does nothing here. A valid choice moves the list below the strip and
 * hands it the segment's code.
 */
#include "lists/ranking/KivDesk_Wnd_Rise.h"

#include "lists/ListIds.h"
#include "shell/plugins/DeskPageCommands.h"

using namespace kiv;

CKivDesk_Wnd_Rise::CKivDesk_Wnd_Rise(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services) {}

CKivDesk_Wnd_Rise::~CKivDesk_Wnd_Rise() { DestroyWindow(); }

ListPage::StripItems CKivDesk_Wnd_Rise::StripLayout() const {
  StripItems items{"CKivDesk_Tab_Rise_Mark", kIdcRiseStrip, {}, CKivDesk_List_Rise::kSegments + 1};
  for (const CKivDesk_List_Rise::Segment& s : CKivDesk_List_Rise::kSegmentTable) items.captions.push_back(s.caption);
  return items;
}

bool CKivDesk_Wnd_Rise::CreateContent() {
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

// Full mode puts the list under the strip; compact mode gives it the whole client.
void CKivDesk_Wnd_Rise::PlaceContent(int mode) { PlaceList(list_.get(), mode, mode == 2 ? BelowStrip() : Client()); }

void CKivDesk_Wnd_Rise::OnPageShown(bool shown) {
  if (list_ && list_->m_hWnd) list_->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}
