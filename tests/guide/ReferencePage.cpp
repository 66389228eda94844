/*
 * Supplies the page base's hooks: the strip's items from the list's segment table, the list
 * created under the strip, where it goes in each mode, its visibility and what a strip choice
 * does. OnPageShown and OnSelect do nothing while list_ is null, that is before CreateContent
 * succeeds.
 */
#include "tests/guide/ReferencePage.h"

#include "tests/guide/ReferenceIds.h"

namespace kiv {

ReferencePage::ReferencePage(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services) {}

// Nothing derives from the page: its window goes first thing.
ReferencePage::~ReferencePage() { DestroyWindow(); }

ListPage::StripItems ReferencePage::StripLayout() const {
  StripItems items{"Reference_Tab", kIdcReferenceStrip, {}, ReferenceList::kSegments};
  for (const ReferenceList::Segment& s : ReferenceList::kSegmentTable) items.captions.push_back(s.caption);
  return items;
}

bool ReferencePage::CreateContent() {
  auto list = std::make_unique<ReferenceList>(Services());
  if (!list->Create(nullptr, "Reference_List", WS_CHILD | WS_VISIBLE, BelowStrip(), this, kIdcReferenceList)) {
    return false;
  }
  // list_ is kept only once Create succeeds, so a failed creation leaves it null.
  list_ = std::move(list);
  return true;
}

void ReferencePage::PlaceContent(int mode) { PlaceList(list_.get(), mode, mode == 2 ? BelowStrip() : Client()); }

void ReferencePage::OnPageShown(bool shown) {
  if (list_ && list_->m_hWnd) list_->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void ReferencePage::OnSelect(int item) {
  // Items outside 0 to kSegments - 1 are ignored.
  if (item < 0 || item >= ReferenceList::kSegments || !list_) return;
  ShowStripItem(item);
  list_->ChooseSegment(ReferenceList::kSegmentTable[item].key);
}

}  // namespace kiv
