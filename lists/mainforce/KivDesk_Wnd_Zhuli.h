// CKivDesk_Wnd_Zhuli: the main-force page of the main window (page 6). A
// tab strip over three lists: the main-force pool (tabs "主力吸筹" and
// "主力吐货", the pool's two data types) and, side by side, the inflow and
// outflow rankings (tabs "1日排行" to "20日排行", their four periods). The
// seventh tab has no caption and is never selected.
//
// Placement (ListPage's, in the rectangle given): 0 hides the page; 1, the
// compact strip of the normal-sized window, shows the page's main list alone (the pool on a
// pool tab, the inflow ranking on a ranking tab) over the whole page in the
// small list font, without the tab strip; 2, the maximised window, shows
// the strip and, under it, the pool over the whole width or the two
// rankings side by side, in the large list font. Showing the page shows
// what its placement and tab say, never a ranking over the pool.
//
// The lists refresh themselves while shown; hiding the page hides them,
// which stops their requests, and keeps their rows. A list's double-click
// reaches the main dialog through the page (WM_KIV_OPEN_STOCK passed on);
// a scroll message with a screen point goes to the shown list under it.
//
// Ownership: the main dialog owns the page (destroys its window before
// deleting it); the page owns its strip and lists, destroyed with it.
// Threads: the UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/mainforce/KivDesk_List_Zhuli.h"
#include "lists/mainforce/KivDesk_List_ZhuliPool.h"

class CKivDesk_Wnd_Zhuli : public kiv::ListPage {
 public:
  static constexpr int kTabCount = 7;
  // Tabs 0 and 1 are the pools, 2..5 the ranking periods.
  static constexpr int kFirstRankingTab = 2;

  // resources: the strip's background, item and selected-item bitmaps.
  CKivDesk_Wnd_Zhuli(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_Zhuli() override;

  // Seen from tests.
  CKivDesk_Wnd_Tab* TabStrip() { return Strip(); }
  CKivDesk_List_Zhuli* InflowList() { return inflow_.get(); }
  CKivDesk_List_Zhuli* OutflowList() { return outflow_.get(); }
  CKivDesk_List_ZhuliPool* PoolList() { return pool_.get(); }
  int SelectedTab() const { return selected_; }

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  void OnPageShown(bool /*shown*/) override { LayOut(); }
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override { return {pool_.get(), outflow_.get(), inflow_.get()}; }
  // The full form keeps the rectangle it is given.
  CRect FullArea(const RECT& rect) const override { return CRect(rect); }

 private:
  bool PoolTab() const { return selected_ < kFirstRankingTab; }
  int32_t PoolTypeOfTab() const;
  // Shows the lists the placement and tab call for where they go, hides the
  // others; a hidden page shows none, so they ask for nothing.
  void LayOut();

  std::unique_ptr<CKivDesk_List_ZhuliPool> pool_;
  std::unique_ptr<CKivDesk_List_Zhuli> inflow_;
  std::unique_ptr<CKivDesk_List_Zhuli> outflow_;
  int selected_ = 0;
};
