// CKivDesk_Wnd_KLine: the single-stock view, page 9 of the main dialog.
// For the instrument on view it hosts the period tab strip with its row of
// caption buttons, the K-line chart and the indicator pane beneath it, and
// the panes around them (quote strip, order book, trade list, alerts,
// commentary, money flow, finance, index contribution, tick pane, F10
// viewer) and, for a sector instrument, the sector tab strip and the
// member grid. It decides which of them show and where (StockViewLayout),
// hands a newly opened stock to each, switches the chart's period, relays
// the chart's and the pane's notices to each other and takes the keys the
// main dialog forwards.
//
// The panes and the member grid live in rooms beside this one: the view
// gets them from the StockViewPaneMaker it is given, and a kind the maker
// does not make is an empty slot, skipped everywhere (what was posted for
// it is freed here). Each kind's row (kStockViewPanes) gives its window
// name, id and style, when the view makes it, which showings show it and
// the place the layout gives it in each family's arrangement.
//
// Ownership: the main dialog (through its maker) owns the view, creates
// its window (window name "CKivDesk_Wnd_KLine", control id 162) and
// destroys it before deleting the object. The view owns every child, the
// mask dialog, the tooltip and the last member list; the services and the
// makers it is given outlive it.
//
// Threads: the UI thread, except OnPacket (the member list's reply), which
// runs on the network I/O thread under the view's liveness token: it
// replaces the member list and fills the grid in one fill under lock_
// (KivListFill), through the grid's own locked row and cell operations.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "chart/engine/ChartModel.h"
#include "chart/engine/window/ChartDialogSeams.h"
#include "chart/view/ChartPaneRelay.h"
#include "chart/view/StockViewLayout.h"
#include "chart/view/StockViewServices.h"
#include "data/Congfig.h"
#include "net/KivNetPack.h"
#include "net/KivRWLock.h"
#include "platform/sys/ThreadSafety.h"
#include "requests/RequestWindows.h"
#include "shell/chrome/MENGBANDLG.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"
#include "shell/plugins/StockViewPanes.h"
#include "shell/tooltip/PPToolTip.h"

class CKivDesk_Wnd_Index;

namespace kiv {

class CKIVKLineBlock;

}  // namespace kiv

class CKivDesk_Wnd_KLine : public CWnd, public DeskStockView, public kiv::LockedStockWindow {
 public:
  // The ten bitmap ids in their order (the main dialog passes 165, 163,
  // 164, 182, 181, 229, 228, 230, 215, 214); missing ones are 0.
  CKivDesk_Wnd_KLine(const std::vector<UINT>& bitmapIds, kiv::StockViewServices services);
  ~CKivDesk_Wnd_KLine() override;

  // ---- DeskPage / DeskStockView (the main dialog) ----
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;
  void SetStock(const StockId* stock) override;
  StockId GetStock() override { return m_StockId; }
  BOOL HasStock() override { return hasStock_; }
  void ZoomIn() override;
  void ZoomOut() override;
  void SetNavigationList(CWnd* list) override { navList_ = list; }
  CWnd* GetNavigationList() override { return navList_; }
  void SelectTab(int item) override;
  void ClearActiveFlags() override { active_ = FALSE; }
  BOOL HasOpenPopup() override { return popupOpen_; }
  BOOL IsInputPopupOpen() override { return FALSE; }
  void CloseInputPopup() override {}

  // ---- LockedStockWindow (the member-list requests) ----
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  // Bound to the view's token and to the sector on view when it is taken:
  // a late reply for another sector is dropped.
  PacketHandler ReplyHandler() override;
  StockId CurrentStock() const override { return m_StockId; }
  CKivRWLock& ViewLock() override KIV_RETURN_CAPABILITY(lock_) { return lock_; }

  // The member list's reply handler (I/O thread): `asked` is the sector
  // the request was for.
  bool OnPacket(KivNetPack& reply, const uint32_t& type, const uint32_t& extra, StockId asked);
  // Hands the last member list to the file writer for Data/IDUS.data,
  // which it replaces whole on its own thread; false when the list cannot
  // be serialised.
  bool SaveIndustryCache();

  // Chart page for a period tab item and its data type.
  void ShowChartPage(int item, DataType period);

  // ---- what the main dialog and the tests read ----
  kiv::CKIVKLineBlock* Chart() const { return chart_.get(); }
  CKivDesk_Wnd_Index* IndexPane() const { return indexPane_.get(); }
  CKivDesk_Wnd_Tab* PeriodTab() const { return periodTab_.get(); }
  CKivDesk_Wnd_Tab* SectorTab() const { return sectorTab_.get(); }
  CKivDesk_Button* Button(UINT id) const;
  StockViewPane* Pane(StockViewPaneKind kind) const;
  CMENGBANDLG& Mask() { return maskDialog_; }
  BOOL IsIndexLayout() const { return isIndex_; }
  int StockMode() const { return stockMode_; }
  int IndexMode() const { return indexMode_; }
  BOOL IsF10Shown() const { return f10Shown_; }
  BOOL IsShownFlag() const { return shown_; }
  int TabHeight() const { return tabHeight_; }
  // The chart's mark kind: 0 after a 短线机会 button, 1 after 中线机会.
  int MarkKind() const { return markKind_; }
  // Rows of the last member list (under the lock).
  int IndustryRowCount();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateChildren();
  BOOL CreateButtons();
  // Makes the panes whose kind's row says they are made then.
  void CreatePanesMade(StockViewPaneMade made);
  // Makes the pane of a kind (its window name, id and style from its kind's
  // row) unless it exists or the maker has none.
  void CreatePaneOf(StockViewPaneKind kind);
  // Shows or hides the panes whose rows say a showing of this kind touches them.
  void ShowPanes(StockViewPaneShows shows, bool shown);
  void CreateIndustryList();
  void CreateToolTip();
  void InitMarkButtons();

  // What the layout is computed from, now.
  kiv::StockViewLayoutInput LayoutInput(BOOL isIndex) const;
  // Lays the children out for the instrument on view.
  void Layout(BOOL isIndex);
  CWnd* ChildWindow(int slot) const;

  // Click dispatch of WM_KIV_SELECT.
  void OnSelect(UINT id, int item);
  void ShowTickPage();
  void OnEnlarge();
  void OnRestore();
  void OnShortStocks();
  void OnShortIndices();
  void OnExRights();
  void OnMidTerm();
  void OnAdvice();
  void OnHoldingToggle();
  void ToggleSignalMarks(WPARAM wParam);
  void ToggleF10();
  void HideF10Viewer();
  // Closes the F10 page and puts the strip back on the page F10 was opened
  // from (the day chart when that was F10 itself); returns that item.
  int CloseF10Page();
  // Selects a period strip item and repaints the strip when it changed.
  void SelectPeriodItem(int item);
  // The strips mark the period the chart now draws: the chart keeps its
  // period from one instrument to the next (a sector turns the intraday
  // ones into day bars).
  void FollowChartPeriod();
  void RepaintIndexPane();
  void OnChartMouse(WPARAM wParam, LPARAM lParam);
  // Marks the tab of a period; true when a strip's item changed.
  bool OnChartPeriod(WPARAM wParam, LPARAM lParam);
  void OnToggleChartType();
  void RelayStepKey(UINT msg, WPARAM wParam, LPARAM lParam);

  // The chart's display bits and the buttons showing them.
  uint8_t DisplayBits() const;
  void SetDisplayBits(uint8_t bits);
  void ShowBit(UINT buttonId, uint8_t bit);
  void SetButtonActive(UINT id, BOOL active);
  BOOL IsButtonActive(UINT id) const;
  bool ChartShown() const;
  bool PaneShown() const;
  int PeriodItem() const;

  CMENGBANDLG maskDialog_;
  UINT bitmapIds_[kStockViewBitmapCount] = {};
  int tabHeight_ = 0;
  BOOL isIndex_ = FALSE;
  int stockMode_ = 1;
  int indexMode_ = 1;
  int sectorMode_ = 1;

  std::unique_ptr<CKivDesk_Wnd_Tab> periodTab_;                            // periods, 556
  std::unique_ptr<CKivDesk_Wnd_Tab> sectorTab_;                            // day, week, month of market 4, 587
  std::unique_ptr<StockViewIndustryList> industryList_;                    // 586
  std::array<std::unique_ptr<CKivDesk_Button>, 9> buttons_;                // 568 569 571 567 577 600 601 602 603
  std::unique_ptr<kiv::CKIVKLineBlock> chart_;                             // 501
  std::unique_ptr<CKivDesk_Wnd_Index> indexPane_;                          // 502
  std::array<std::unique_ptr<StockViewPane>, kStockViewPaneKinds> panes_;  // by StockViewPaneKind

  StockId m_StockId = 0;
  CKivRWLock lock_;  // the member list and the saved tab
  CPPToolTip toolTip_;
  BOOL shown_ = FALSE;
  BOOL hasStock_ = FALSE;
  BOOL active_ = FALSE;
  BOOL popupOpen_ = FALSE;
  CWnd* navList_ = nullptr;
  HWND focusBeforeF10_ = nullptr;  // had the focus before the F10 viewer
  BOOL f10Shown_ = FALSE;
  int savedTab_ KIV_GUARDED_BY(lock_) = 0;
  uint32_t cacheHeader_ = 34562;
  KivNetPack industryPack_ KIV_GUARDED_BY(lock_);
  StockId industryStock_ = 0;  // the sector last written to the cache (I/O thread)
  int markKind_ = 0;

  kiv::StockViewServices services_;
  kiv::CKivBlockingSocket socket_;
  kiv::StockViewLayoutResult lastLayout_;
  kiv::ChartPaneRelay relay_;  // between the chart and the pane
};
