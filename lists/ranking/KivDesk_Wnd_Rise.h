// CKivDesk_Wnd_Rise: page 2, the change ranking. A strip of the market
// segments ("CKivDesk_Tab_Rise_Mark", 527) over the ranking list
// ("KIV_LIST_RISE", 524); choosing a segment, from the strip or the main
// dialog's search shortcuts (WM_KIV_SELECT with the strip's id), shows its
// cached rows at once and asks for it.
//
// Placement: 0 hides the page; 1 (compact) the list alone over the page in
// the small list font; 2 (full) the strip across the top and the list
// below it in the large font.
//
// Ownership: the main dialog. Threads: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/ranking/KivDesk_List_Rise.h"

class CKivDesk_Wnd_Rise final : public kiv::ListPage {
 public:
  CKivDesk_Wnd_Rise(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_Rise() override;

  CKivDesk_List_Rise* List() { return list_.get(); }
  int SelectedItem() const { return selected_; }

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override { return {list_.get()}; }
  void PlaceContent(int mode) override;
  void OnPageShown(bool shown) override;

 private:
  std::unique_ptr<CKivDesk_List_Rise> list_;
  int selected_ = 0;
};
