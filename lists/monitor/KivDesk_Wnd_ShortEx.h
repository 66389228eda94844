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
// The attention lists are filled once per creation: from PJ.data, read and
// filled on a worker (its rows dropped when the reply filled the lists
// first), and from one request (20000016, RequestShortExWindowData), whose
// reply is kept in PJ.data by the program's file writer, off the UI
// thread, when its extra word is 0. Their names come from the stock table
// (which lists the sectors too); a security it does not know shows its
// code.
//
// Placement (ListPage): 0 hides; 1 (compact) the alert list alone over the
// page with the small list font; 2 (full), one pixel lower, the strip and
// the selected item's lists.
//
// Ownership: the main dialog makes it through the ShellPlugins table
// (monitoringPage) and destroys its window before the object; the page
// owns the strip and the lists. Threads: OnPacket on the network I/O
// thread and on a worker for PJ.data (both bound to the window's token),
// filling the grade lists through KivListFill under fillLock_, so that the
// two take turns; the rest on the UI thread.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/common/ListServices.h"
#include "lists/grid/KivDesk_List_Grade.h"
#include "lists/model/ListCacheFile.h"
#include "lists/monitor/KivDesk_List_ShortEx.h"
#include "net/BlockingSocket.h"
#include "net/KivNetPack.h"
#include "platform/sys/ThreadSafety.h"
#include "requests/RequestWindows.h"

class CKivDesk_Wnd_ShortEx final : public kiv::ListPage, public DeskMonitoringPage, public kiv::StockWindow {
 public:
  static constexpr int kAttentionLists = 6;

  // resources: the tab strip's skins (normal, selected, separator).
  CKivDesk_Wnd_ShortEx(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_ShortEx() override;

  void SetListFont(bool large) override;

  // StockWindow, what the attention request reads: its stock is always 0.
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override { return stock_; }

  // The attention reply (20000016): true for another type, false without
  // its group.
  bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra);

  // Seen from tests.
  CKivDesk_List_ShortEx* AlertList() const { return list_.get(); }
  // Reads of PJ.data whose worker has ended (UI thread).
  int AttentionLoadsDone() const { return attentionLoadsDone_; }
  CKivDesk_List_Grade* AttentionList(int index) const;
  CKivDesk_Wnd_Tab* Tab() const { return Strip(); }
  int TabHeight() const { return StripHeight(); }
  // The attention lists' rectangles in the client area (the layout).
  static CRect AttentionRect(int index, int width, int height, int tabHeight);

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  void OnPageShown(bool shown) override;
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override { return {list_.get()}; }
  void DrawOver(CDC& dc, const CRect& client) override;
  // The full form sits one pixel lower, its height unchanged.
  CRect FullArea(const RECT& rect) const override;

 private:
  void ShowAttention(bool show);
  void LayOutFull();
  void LoadAttention();
  // PJ.data's pack, on the worker that read it: filled as a reply unless
  // the reply filled the lists first; never written back.
  bool OnCachedPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra);
  void OnAttentionLoaded() { ++attentionLoadsDone_; }
  // Fills the six lists from the reply's group; false without it.
  bool FillAll(KivNetPack& payload);
  void FillAttention(int list, KivNetPack& group, const std::vector<int>& rows);

  const kiv::ListCacheFile attentionCache_;
  const StockId stock_ = 0;  // sent with the attention request
  kiv::CKivBlockingSocket socket_;
  std::unique_ptr<CKivDesk_List_ShortEx> list_;
  std::array<std::unique_ptr<CKivDesk_List_Grade>, kAttentionLists> attention_;
  // Fills of the six lists take turns; a reply's fill marks the lists live,
  // after which the cached rows are dropped.
  kiv::Mutex fillLock_;
  bool replyFilled_ KIV_GUARDED_BY(fillLock_) = false;
  int attentionLoadsDone_ = 0;  // UI thread
};
