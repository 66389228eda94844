// CKivDesk_Wnd_ShortEx: the monitoring page (page 3) of the main window. A
// tab strip ("行情监控", "董监高异动" and an item without caption) over the
// alert and insider-change list (CKivDesk_List_ShortEx), whose mode the
// first two items choose, and six institution-attention lists (grade
// lists) that share the page with it: the shares institutions reported on
// most in the last month, half month and week on an upper row, the sectors
// likewise on a lower one, each under its painted caption. The strip never
// selects the captionless item, so the attention lists show only when code
// selects it.
//
// The attention lists are filled once per creation: from PJ.data at once,
// then from one request (20000016), whose reply is kept in PJ.data when
// its extra word is 0. Their names come from the stock table (which lists
// the sectors too); a security it does not know shows its code.
//
// Placement: 0 hides; 1 (compact) the alert list alone over the panel with
// the small list font; 2 (full) the strip and the selected item's lists.
//
// Ownership: the main dialog makes it through the ShellPlugins table
// (monitoringPage) and destroys its window before the object; the panel
// owns the strip and the lists. Threads: OnPacket on the network I/O
// thread (bound to the window's token; on the UI thread for PJ.data),
// filling the grade lists through KivListFill; the rest on the UI thread.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lists/cache/ListCacheFile.h"
#include "lists/common/ListServices.h"
#include "lists/grid/KivDesk_List_Grade.h"
#include "lists/monitor/KivDesk_List_ShortEx.h"
#include "net/KivNetPack.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"

class CKivDesk_Wnd_ShortEx final : public CWnd, public DeskMonitoringPage {
 public:
  static constexpr int kAttentionLists = 6;

  // resources: the tab strip's skins (normal, selected, separator).
  CKivDesk_Wnd_ShortEx(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_ShortEx() override;

  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;
  void SetListFont(bool large) override;

  // The attention reply (20000016): true for another type, false without
  // its group.
  bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra);

  // Seen from tests.
  CKivDesk_List_ShortEx* AlertList() const { return list_.get(); }
  CKivDesk_List_Grade* AttentionList(int index) const;
  CKivDesk_Wnd_Tab* Tab() const { return tab_.get(); }
  int TabHeight() const { return tabHeight_; }
  // The attention lists' rectangles in the client area (the layout).
  static CRect AttentionRect(int index, int width, int height, int tabHeight);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnShowWindow(BOOL show, UINT status) override;
  void OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Select(int item);
  void ShowAttention(bool show);
  void LayOutFull();
  CRect BelowTab() const;
  void LoadAttention();
  void FillAttention(int list, KivNetPack& group, const std::vector<int>& rows);

  const std::vector<UINT> resources_;
  const kiv::ListServices services_;
  const kiv::ListCacheFile attentionCache_;
  const StockId stock_ = 0;  // sent with the attention request
  int tabHeight_ = 0;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  std::unique_ptr<CKivDesk_List_ShortEx> list_;
  std::array<std::unique_ptr<CKivDesk_List_Grade>, kAttentionLists> attention_;
  CFont captionFont_;
  bool shown_ = false;
  int mode_ = 2;
};
