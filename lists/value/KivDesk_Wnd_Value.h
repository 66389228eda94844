// CKivDesk_Wnd_Value: the value page (page 4) of the main window. A tab
// strip with two pages: "综合价值选股", the best- and worst-rated stocks side
// by side under a band with their captions ("价值优秀", "价值风险"), and
// "价值排行", the eleven-column finance ranking. Each list refreshes itself
// (CKivDesk_List_Value); the panel only places and shows them, hands their
// open-stock requests to the main window and the wheel to the list under
// the pointer.
//
// Placement: 0 hides; 1 (compact) shows "价值优秀" alone over the whole
// panel with the small list font; 2 (full) the tab strip and the selected
// tab's lists with the large font.
//
// Ownership: the main dialog makes it through the lists' page maker and
// destroys its window before the object; the panel owns the strip and the
// three lists (their windows go with the panel's). Threads: the UI thread.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lists/common/ListServices.h"
#include "lists/value/KivDesk_List_Value.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"

class CKivDesk_Wnd_Value final : public CWnd, public DeskPage {
 public:
  // resources: the tab strip's skins (normal, selected, separator); the
  // first one's height is the strip's.
  CKivDesk_Wnd_Value(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_Value() override;

  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;

  // Seen from tests: list 0 "价值优秀", 1 "价值风险", 2 the ranking.
  CKivDesk_List_Value* List(int index) const;
  CKivDesk_Wnd_Tab* Tab() const { return tab_.get(); }
  int TabHeight() const { return tabHeight_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnShowWindow(BOOL show, UINT status) override;
  void OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void SelectTab(int item);
  void LayOutFull();
  CRect LeftHalf() const;
  CRect RightHalf() const;
  CRect BelowTab() const;

  const std::vector<UINT> resources_;
  const kiv::ListServices services_;
  int tabHeight_ = 0;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  std::array<std::unique_ptr<CKivDesk_List_Value>, 3> lists_;
  CFont captionFont_;
  bool shown_ = false;
  int mode_ = 2;
};
