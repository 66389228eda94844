// CKivDesk_Wnd_Zhuli: the main-force page of the main window (page 6). A
// tab strip over three lists: the main-force pool (tabs "主力吸筹" and
// "主力吐货", the pool's two data types) and, side by side, the inflow and
// outflow rankings (tabs "1日排行" to "20日排行", their four periods). The
// seventh tab has no caption and is never selected.
//
// Placement (PlacePane): 0 hides the page; 1, the compact strip of the
// normal-sized window, shows the page's main list alone (the pool on a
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

#include "lists/common/ListServices.h"
#include "lists/zhuli/KivDesk_List_Zhuli.h"
#include "lists/zhuli/KivDesk_List_ZhuliPool.h"
#include "platform/core/Wnd.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"

class CKivDesk_Wnd_Zhuli : public CWnd, public DeskPage {
 public:
  static constexpr COLORREF kBackground = 0x202020;
  static constexpr COLORREF kSelectedTabText = 0xE0A000;
  static constexpr int kTabWidth = 106;
  static constexpr int kTabCount = 7;
  // Tabs 0 and 1 are the pools, 2..5 the ranking periods.
  static constexpr int kFirstRankingTab = 2;

  // resources: the strip's background, item and selected-item bitmaps.
  CKivDesk_Wnd_Zhuli(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_Zhuli() override;

  // DeskPage
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;

  // Seen from tests.
  CKivDesk_Wnd_Tab* TabStrip() { return tab_.get(); }
  CKivDesk_List_Zhuli* InflowList() { return inflow_.get(); }
  CKivDesk_List_Zhuli* OutflowList() { return outflow_.get(); }
  CKivDesk_List_ZhuliPool* PoolList() { return pool_.get(); }
  int SelectedTab() const { return selected_; }
  int StripHeight() const { return stripHeight_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool PoolTab() const { return selected_ < kFirstRankingTab; }
  int32_t PoolTypeOfTab() const;
  void OnSelect(UINT id, int item);
  // Shows the strip and lists the placement and tab call for, hides the
  // others.
  void ShowChildren();
  void LayOut();

  std::vector<UINT> resources_;
  kiv::ListServices services_;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  std::unique_ptr<CKivDesk_List_ZhuliPool> pool_;
  std::unique_ptr<CKivDesk_List_Zhuli> inflow_;
  std::unique_ptr<CKivDesk_List_Zhuli> outflow_;
  int stripHeight_ = 0;
  int selected_ = 0;
  int mode_ = 2;  // the last placement that showed the page
  bool pageShown_ = false;  // the page's own show state (WM_SHOWWINDOW, PlacePane)
};
