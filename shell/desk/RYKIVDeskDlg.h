// CRYKIVDeskDlg: the terminal's main window, a modal dialog (template 102)
// that the start-up runs once the user is logged in. It hosts everything the
// user sees: the title bar, the status toolbar, the column of page buttons,
// two tab strips, the watch list, the stock side dialog, the monitor window,
// the alert pop-ups, the tray icon and the pages of the window rooms, each
// made through the ShellPlugins table on first use.
//
// Two states: normal (m_nWndState 1: a 300 x 250 panel with the watch list
// and the tab strips, the side dialog docked below it) and maximised (2:
// the work area, page buttons left, the current page right of them).
//
// What it reaches of the program comes from DeskEnvironment (the global
// objects, the single-instance channel, system.ini), set by start-up before
// construction.
//
// Ownership: every child window and pop-up is the dialog's, made on first
// use and destroyed (window first, then the object) by the destructor. The
// dialog's own object belongs to start-up, which destroys the window before
// deleting it, after the network service has stopped.
//
// Threads: everything runs on the UI thread except OnNetPack, the network
// service's push handler, which runs on its I/O thread through the dialog's
// lifeline (revoked and unregistered first thing in the destructor) and
// only stops the connection and posts. The single-instance handlers run on
// the channel's thread: the copy-data one looks its code up in the stock
// table (which has its own lock), and both only offer to a CoalescedPost,
// so that however many requests come, one raise and one open (the newest)
// wait at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "net/StockId.h"
#include "platform/gdi/GdiObject.h"
#include "platform/post/CoalescedPost.h"
#include "platform/post/Lifeline.h"
#include "platform/sys/SingleInstance.h"
#include "platform/sys/Thread.h"
#include "platform/sys/TrayIcon.h"
#include "shell/look/KivDialogBase.h"
#include "shell/plugins/DeskPages.h"
#include "shell/plugins/WatchAlert.h"

class CKivDesk_Button;
class CKivDesk_Dlg_Msg;
class CKivDesk_Dlg_Tip;
class CKivDesk_Title;
class CKivDesk_Wnd_HeadPhoto;
class CKivDesk_Wnd_ServerAddr;
class CKivDesk_Wnd_Tab;
class CKivDesk_Wnd_Tab2;
class CKivDesk_Wnd_Toolbar;
class CKivStockTable;
class CNetService;
namespace kiv {
class KivGlobalObjects;
}

// A manual download's end: whether the file is in place, and which manual
// (0 the user manual, 1 the second).
struct ManualFetch {
  bool ok = false;
  int which = 0;
};

class CRYKIVDeskDlg : public CKivDialogBase {
 public:
  // Registers the push handler with the network service of the
  // environment's global objects.
  explicit CRYKIVDeskDlg(CWnd* parent = nullptr);
  // Unregisters the push handler (revoking the lifeline first), removes the
  // tray icon, destroys every child and pop-up.
  ~CRYKIVDeskDlg() override;

  // The program runs the dialog with DoModal (CDialog's). Create makes it
  // modeless, for a host that runs its own loop (the tests).
  BOOL Create(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Shows m_nPage (making its window on first use), hides the others and
  // lays the window out again.
  void ShowPage();
  // Shows a page by its number (0-12). No command of the window selects
  // pages 10 and 11; this is their way in.
  void SwitchToPage(int page);

  // Child creators: nonzero on success; nothing when the child exists.
  BOOL CreateTitle();
  BOOL CreateToolBar();
  BOOL CreatePageButtons(int x, int y);
  BOOL CreateTab();
  BOOL CreateTab2();
  BOOL CreateServerAddr();
  BOOL CreateHeadPhoto();
  BOOL CreateKLineView();
  BOOL CreateGenre();
  BOOL CreateShortEx();
  BOOL CreateF10();

  // The push handler (a PacketHandler): type 101 with 300001 = 6 stops the
  // connection and posts the forced-logout notice to the dialog; any other
  // push is ignored. Always true. The network I/O thread.
  bool OnNetPack(KivNetPack& pack, const uint32_t& type, const uint32_t& extra);

  // Waits for the dialog's workers (watch-list changes, manual downloads)
  // to end; their results are posted, so handle them afterwards.
  void WaitForWorkers();

  // --- State, for the program's other windows and the tests ---------------
  int WndState() const { return m_nWndState; }
  int Page() const { return m_nPage; }
  int LastPage() const { return m_nLastPage; }
  BOOL IsMinimized() const { return m_bMinimized; }
  BOOL NoticesOn();
  BOOL HoverMonitor() const { return m_bHoverMonitor; }
  BOOL MonitorAlways() const { return (m_nMonitorFlags & 1) != 0; }
  BOOL SearchOpen();
  BOOL CopyDataTab();
  int AlertSlotCount() const { return m_nAlertSlots; }
  CKivDesk_Dlg_Msg* AlertInSlot(int slot) const;
  CRect NormalRect() const { return m_rcNormal; }
  int TitleHeight() const { return titleHeight_; }
  int TabHeight() const { return tabHeight_; }
  int ButtonColumnWidth() const { return buttonColumnWidth_; }

  CKivDesk_Title* Title() const { return m_pTitle.get(); }
  CKivDesk_Wnd_Toolbar* ToolBar() const { return m_pToolBar.get(); }
  CKivDesk_Button* PageButton(int slot) const;
  CKivDesk_Wnd_Tab* Tab() const { return m_pTab.get(); }
  CKivDesk_Wnd_Tab2* Tab2() const { return m_pTab2.get(); }
  CKivDesk_Wnd_ServerAddr* ServerAddr() const { return m_pServerAddr.get(); }
  CKivDesk_Wnd_HeadPhoto* HeadPhoto() const { return m_pHeadPhoto.get(); }
  CKivDesk_Dlg_Tip* TipDlg() const { return m_pTipDlg.get(); }
  DeskSideDialog* StockDlg() const { return m_pStockDlg.get(); }
  DeskWatchList* WatchList() const { return watchList_.get(); }
  DeskStockView* KLineView() const { return stockView_.get(); }
  DeskPage* MarketWindow() const { return m_pMarket.get(); }
  DeskPage* F10Window() const { return m_pF10.get(); }
  // The window object of a page (0-12), null before it exists.
  DeskPage* PageWindow(int page) const;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnTimer(UINT_PTR id) override;
  // The monitor window and the alert pop-ups, top-level windows of no
  // owner, take input only while this window does: a modal dialog that
  // disables this window disables them too (an alert that comes meanwhile
  // as well), and each comes back with this window when it was enabled
  // before.
  void OnEnable(BOOL enable) override;
  void DisableWithMe(HWND follower);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnPaint() override;
  HCURSOR OnQueryDragIcon() override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data) override;
  void OnCancel() override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  kiv::KivGlobalObjects* Globals() const;
  CNetService* Net() const;
  // What a copy-data text opens: its stock as the stock table lists it
  // (market 50's as sent: the table holds none of them); 0 for a text that
  // names no stock, or one the table does not list. Any thread: the
  // channel's handler asks before it answers the sender.
  static StockId CopyDataOpens(const std::string& text, CKivStockTable* table);
  // The channel's answer to the text: taken when it opens a stock; not
  // ready for a stock number while the table is still empty; else unknown.
  static kiv::CopyDataVerdict CopyDataVerdictOf(const std::string& text, CKivStockTable* table);

  // Layout and pages.
  void LayOut(int cx, int cy);
  void PlaceCurrentPage(int mode, const CRect& pageRect);
  CRect PageRect();
  // The page area of a client of this size in the current state (sets the
  // status bar's height).
  CRect PageArea(int cx, int cy);
  BOOL CreatePageWindow(int page);
  // Creates a page's window as its row says (window name, control id), a
  // visible child over the page area.
  BOOL CreateFromRow(DeskPage& made, int page);
  void HideOtherPages(int keep);
  void DockSideDialog();
  void ShowRobotOverview();
  CWnd* PageCWnd(int page) const;

  // Commands and routing. OnMessage hands each group of program messages
  // to its own handler, which says whether the message was one of its.
  bool OnTitleCommand(UINT msg);
  bool OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool OnWatchMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInstanceRaise();
  void OnInstanceCopyData();
  void OnSelectPage(UINT id, int item);
  void OnOpenStock(std::unique_ptr<StockId> stock, LPARAM origin);
  void OnStockInput(std::unique_ptr<std::string> typed);
  void RunShortcut(int code);
  void OpenRankingTab(int item);
  // Makes `page` the current page and the one to come back to.
  void ChoosePage(int page);
  void PostOpenStock(StockId stock, LPARAM origin);
  void OnExitApp();
  void OnMinimizeToTray();
  void OnTrayNotify(UINT id, UINT mouseMessage);
  void ShowTrayMenu();
  // The About box, modal over the main dialog: the tray menu's 关于 and the
  // system menu's About item.
  void ShowAbout();
  void ShowMonitorAtTray();
  void OnShowAlert(std::unique_ptr<WatchAlert> alert, LPARAM flags);
  void OnCloseAlert(WPARAM slot);
  void OnDeleteOwnStock(WPARAM index);
  void OnForcedLogout(std::unique_ptr<std::string> ip);
  void OnOpenManual(int which);
  // The workers' ends, on the UI thread (RunOnWorker).
  void OnManualFetched(std::unique_ptr<ManualFetch> fetch);
  void OpenManualFile(const std::string& name);
  void ChangeWatchList(bool add, StockId stock);
  void OnWatchListChanged();
  void RefreshMonitor(WPARAM how);
  void SetSearchOpen(BOOL open);
  BOOL ShownStockView();
  void OpenFromNavigation(bool previous);

  // Keys.
  BOOL OnKeyDownMessage(MSG* msg);
  BOOL OnKeyUpMessage(MSG* msg);
  void OnCharMessage(MSG* msg);
  void FlushTyped();
  void PostStockInput(const std::string& text);

  // --- The main dialog's fixed members (m_ names) ---------------------------
  CRect m_rcNormal;
  int m_nWndState = 1;
  int m_nPage = 0;
  int m_nLastPage = 0;
  CFont m_font;
  CPoint m_ptTrayCursor;
  int m_nMonitorFlags = 0;
  BOOL m_bHoverMonitor = TRUE;
  BOOL m_bNotices KIV_GUARDED_BY(m_lock) = TRUE;
  NOTIFYICONDATA m_nid;
  int64_t m_tLastWheel = 0;  // seconds
  CKivRWLock m_lock;
  BOOL m_bSearchOpen KIV_GUARDED_BY(m_lock) = FALSE;
  BOOL m_bCopyDataTab KIV_GUARDED_BY(m_lock) = FALSE;
  BOOL m_bTrayMenuOpen = FALSE;
  std::vector<HWND> disabledWithMe_;  // the windows OnEnable (or DisableWithMe) disabled
  std::string m_strTyped;             // GBK bytes typed, not yet handed to the search
  int m_nTypedPrev = 0;
  int m_nTypedCount = 0;
  UINT m_nSearchKey = 0;  // a letter key pressed whose character opens the search
  std::unique_ptr<DeskSideDialog> m_pStockDlg;
  std::unique_ptr<CKivDesk_Dlg_Tip> m_pTipDlg;
  std::unique_ptr<CKivDesk_Title> m_pTitle;
  std::unique_ptr<CKivDesk_Wnd_Toolbar> m_pToolBar;
  // By slot (ids kIdcFirstPageButton + slot); every row's slot fits.
  std::array<std::unique_ptr<CKivDesk_Button>, kPageButtonSlots> m_pButtons;
  static_assert(DeskButtonsFit(kDeskPageTable, std::tuple_size<decltype(m_pButtons)>::value),
                "the page buttons' array holds every row's slot");
  // Pages 0, 3, 5, 9 and 12, each held through its seam, have names of our
  // own; they stand here among the other children (pages_ below holds the
  // rest).
  std::unique_ptr<DeskWatchList> watchList_;         // page 0
  std::unique_ptr<DeskMonitoringPage> shortExPage_;  // page 3
  std::unique_ptr<DeskSectorPage> genrePage_;        // page 5
  std::unique_ptr<DeskStockView> stockView_;         // page 9
  std::unique_ptr<DeskRobotPage> robotPage_;         // page 12
  std::unique_ptr<CKivDesk_Wnd_Tab> m_pTab;
  std::unique_ptr<CKivDesk_Wnd_Tab2> m_pTab2;
  std::unique_ptr<DeskPage> m_pMarket;
  std::unique_ptr<CKivDesk_Wnd_ServerAddr> m_pServerAddr;
  std::unique_ptr<CKivDesk_Wnd_HeadPhoto> m_pHeadPhoto;
  std::unique_ptr<DeskPage> m_pF10;
  std::vector<std::unique_ptr<CKivDesk_Dlg_Msg>> m_pAlertSlots;
  int m_nAlertSlots = 0;
  unsigned pendingPageButton_ = 0;  // pressed at the first maximised layout (DeskEnvironment)
  BOOL m_bMinimized = FALSE;
  std::unique_ptr<StockId> m_pLastGenreStock;

  // --- Ours -----------------------------------------------------------------
  // The layout's measures, from the scale and the skins.
  int buttonColumnWidth_ = 0;
  int titleHeight_ = 0;
  int tabHeight_ = 0;
  int tab2Height_ = 24;
  int statusHeight_ = 0;
  // The pages without a member of their own: 1, 2, 4, 6, 7, 8, 10, 11.
  std::array<std::unique_ptr<DeskPage>, kPageCount> pages_;
  CNetService* net_ = nullptr;  // whose push handler is ours
  // Read by the push handler. The handler is set once, in the constructor,
  // and lives as long as the object, not its window (it stops the link on a
  // forced logout with or without one), so it is bound to life_ rather than
  // to the window's token, and reads the handle it posts to from here.
  std::atomic<HWND> hwnd_{nullptr};
  bool pushHandlerSet_ = false;
  // What the single-instance channel hands on, the newest of each only:
  // made in OnCreate, shared with the channel's handlers.
  std::shared_ptr<kiv::CoalescedPost> raiseRequests_;
  std::shared_ptr<kiv::CoalescedPost> openRequests_;
  // Whether a modal dialog holds this window (it is disabled): set by
  // OnEnable on the UI thread, read by the channel's copy-data handler,
  // which then holds an open off and has the dialog brought forward.
  std::shared_ptr<std::atomic<bool>> heldByDialog_ = std::make_shared<std::atomic<bool>>(false);
  // Workers that change the watch list or fetch a manual: joined by the
  // destructor, since they use the global watch list.
  std::vector<CWinThreadPtr> workers_;
  kiv::Lifeline life_;  // last: revoked before the members above go
};
