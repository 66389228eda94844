// ReferencePage: the page that docs/writing-a-window.md quotes, a page of
// the main dialog in every respect but its folder. A strip of the list's
// segments ("Reference_Tab", kIdcReferenceStrip) over the list
// (ReferenceList, "Reference_List", kIdcReferenceList); choosing a segment,
// from the strip or as WM_KIV_SELECT with the strip's id, shows its cached
// rows at once and asks for its own.
//
// The page base (ListPage) makes the strip from the first three resource
// ids, keeps the shown flag and the mode and places the page: 0 hides it;
// 1 (compact) the list alone over the page, in the small list font;
// 2 (full) one pixel higher, the strip across the top and the list below it
// in the large font. The page writes only what is its own: its strip's
// items, its list, where the list goes in each form, what a choice does.
//
// Ownership: the main dialog, through the room's maker
// (ReferencePageMaker.h); it destroys the window before the object. Threads:
// the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "tests/guide/ReferenceList.h"

namespace kiv {

class ReferencePage final : public ListPage {
 public:
  // resources: the strip's three skins (normal, selected, separator).
  ReferencePage(const std::vector<UINT>& resources, const ListServices& services);
  ~ReferencePage() override;

  ReferenceList* List() { return list_.get(); }

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  void OnPageShown(bool shown) override;
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override { return {list_.get()}; }

 private:
  std::unique_ptr<ReferenceList> list_;
};

}  // namespace kiv
