// CKivDesk_Wnd_Value: the value page (page 4) of the main window. A tab
// strip with two pages: "综合价值选股", the best- and worst-rated stocks side
// by side under a band with their captions ("价值优秀", "价值风险"), and
// "价值排行", the eleven-column finance ranking. Each list refreshes itself
// (CKivDesk_List_Value); the page only places and shows them, hands their
// open-stock requests to the main window and the wheel to the list under
// the pointer.
//
// Placement: 0 hides; 1 (compact) shows "价值优秀" alone over the whole
// page with the small list font; 2 (full) the tab strip and the selected
// tab's lists with the large font.
//
// The page's shape (strip, placement, shown flag, wheel) is ListPage's.
//
// Ownership: the main dialog makes it through the lists' page maker and
// destroys its window before the object; the page owns the strip and the
// three lists (their windows go with the page's). Threads: the UI thread.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/value/KivDesk_List_Value.h"

class CKivDesk_Wnd_Value final : public kiv::ListPage {
 public:
  // resources: the tab strip's skins (normal, selected, separator); the
  // first one's height is the strip's.
  CKivDesk_Wnd_Value(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_Value() override;

  // Seen from tests: list 0 "价值优秀", 1 "价值风险", 2 the ranking.
  CKivDesk_List_Value* List(int index) const;
  CKivDesk_Wnd_Tab* Tab() const { return Strip(); }
  int TabHeight() const { return StripHeight(); }

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  void OnPageShown(bool shown) override;
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override { return {lists_[0].get(), lists_[1].get(), lists_[2].get()}; }
  void DrawOver(CDC& dc, const CRect& client) override;
  // The full form keeps the rectangle it is given.
  CRect FullArea(const RECT& rect) const override { return CRect(rect); }

 private:
  void LayOutFull();
  CRect LeftHalf() const;
  CRect RightHalf() const;

  std::array<std::unique_ptr<CKivDesk_List_Value>, 3> lists_;
};
