// CKivDesk_Dlg_Stock: the stock side dialog, the single-stock panel docked
// below the compact main window. A borderless modeless dialog (template
// 129) that shows the stock last opened on one of nine pages, chosen on a
// strip of one-character tabs (分 势 详 委 细 短 主 财 解): the tick pane, a
// chart of its own, the compact quote panel, the order book, the trades,
// the short-term alerts, the money flow, the finance and the commentary.
//
// The main dialog makes it through its sideDialog plug-in, shows it, docks
// it below itself and posts it every opened stock (WM_KIV_OPEN_STOCK, a
// heap StockId the dialog frees). A page is made the first time it is
// shown and then lives as long as the dialog; every showing of a page, a
// close-button click included, gives it the dialog's stock again, so it
// refreshes. A stock opened while the dialog is hidden waits for the next
// showing. Its panes come from the panes' maker (QuotePaneMaker's
// MakeSidePane), by the kind of their page's row (SideIds.h).
//
// Relays: the order book's WM_KIV_BS5_UPDATED goes on to the compact
// quote panel, when it exists and is shown, as WM_KIV_QUOTE_SNAPSHOT (the
// same heap record); the chart's WM_KIV_CHART_MOUSE summary is freed and
// the shown chart repaints its crosshair. Every heap payload that reaches
// the dialog is freed exactly once, here or by the page it is passed to.
// Keys while shown: Enter toggles the chart's index or short-term marks,
// Up and Down zoom the shared chart view.
//
// Ownership: the main dialog owns it and destroys its window before
// deleting it (its destructor destroys it first too); it owns its button,
// strip and pages and destroys them in a fixed order. Threads: UI thread.
#pragma once

#include <array>
#include <memory>

#include "chart/engine/ChartModel.h"
#include "chart/engine/window/KIVKLineBlock.h"
#include "net/StockId.h"
#include "panes/side/StockSideServices.h"
#include "shell/look/KivDialogBase.h"
#include "shell/plugins/DeskPages.h"
#include "shell/plugins/StockViewPanes.h"

class CKivDesk_Button;
class CKivDesk_Wnd_Tab;

class CKivDesk_Dlg_Stock : public CKivDialogBase, public DeskSideDialog {
 public:
  explicit CKivDesk_Dlg_Stock(kiv::StockSideServices services, CWnd* parent = nullptr);
  ~CKivDesk_Dlg_Stock() override;

  // DeskPage: made from the template `id` (129; 0 means it too) with the
  // main dialog as parent (the name, style and rectangle are the
  // template's; the main dialog places it itself).
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;
  // DeskSideDialog
  BOOL IsShown() override { return m_bShown; }

  // Shows the current page (making it first), gives it the stock, lays out.
  void ShowPage();
  // Enter, Up and Down while shown (and dispatched as usual after).
  BOOL PreTranslateMessage(MSG* msg) override;

  // What tests read.
  int CurrentPage() const { return m_nPage; }
  StockId Stock() const { return m_StockId; }
  CWnd* PageWindow(int page) const;
  kiv::CKIVKLineBlock* Chart() const { return chart_.get(); }
  CKivDesk_Button* CloseButton() const { return closeButton_.get(); }
  CKivDesk_Wnd_Tab* Tab() const { return tab_.get(); }

 protected:
  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(int width, int height);
  // Makes page `page`; false when its window could not be made.
  bool MakePage(int page, const CRect& rect);
  void GivePageTheStock(int page);
  bool ChartShown() const;
  void DestroyChildren();

  const kiv::StockSideServices services_;
  int m_nPage = 0;
  int buttonWidth_ = 0;
  int buttonHeight_ = 0;
  int tabHeight_ = 0;
  StockId m_StockId = 0;
  BOOL m_bShown = FALSE;
  std::unique_ptr<CKivDesk_Button> closeButton_;
  std::unique_ptr<CKivDesk_Wnd_Tab> tab_;
  std::unique_ptr<kiv::CKIVKLineBlock> chart_;
  // The pane pages by page number (the chart's slot stays empty).
  std::array<std::unique_ptr<StockViewPane>, 9> panes_;
};
