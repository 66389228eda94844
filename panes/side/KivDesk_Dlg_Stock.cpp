#include "panes/side/KivDesk_Dlg_Stock.h"

#include "chart/engine/ChartIds.h"
#include "chart/engine/CrosshairBarSummary.h"
#include "chart/engine/KLineViewState.h"
#include "data/BS5Record.h"
#include "net/KivMessages.h"
#include "panes/maker/QuotePaneMaker.h"
#include "panes/side/SideIds.h"
#include "platform/gdi/Bitmap.h"
#include "platform/post/Posting.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

// The chart's index marks are for the indices: Shanghai codes up to 999,
// Shenzhen codes from 399001.
bool TakesIndexMarks(StockId stock) {
  return (StockMarket(stock) == kMarketShanghai && StockCode(stock) <= 999) ||
         (StockMarket(stock) == kMarketShenzhen && StockCode(stock) >= 399001);
}

CSize BitmapSize(UINT id) {
  CBitmap bitmap;
  BITMAP info{};
  if (!bitmap.LoadBitmap(id) || !bitmap.GetBitmap(&info)) return CSize(0, 0);
  return CSize(info.bmWidth, info.bmHeight);
}

}  // namespace

CKivDesk_Dlg_Stock::CKivDesk_Dlg_Stock(StockSideServices services, CWnd* parent)
    : CKivDialogBase(kIddStockSide, parent), services_(std::move(services)) {}

CKivDesk_Dlg_Stock::~CKivDesk_Dlg_Stock() {
  DestroyChildren();
  DestroyWindow();
}

void CKivDesk_Dlg_Stock::DestroyChildren() {
  // Each child's window goes before its object.
  const auto destroy = [](auto& child) {
    if (!child) return;
    CWnd& window = child->Window();
    if (window.m_hWnd) window.DestroyWindow();
    child.reset();
  };
  if (closeButton_ && closeButton_->m_hWnd) closeButton_->DestroyWindow();
  closeButton_.reset();
  if (chart_ && chart_->m_hWnd) chart_->DestroyWindow();
  chart_.reset();
  destroy(panes_[kSidePageTick]);
  if (tab_ && tab_->m_hWnd) tab_->DestroyWindow();
  tab_.reset();
  for (int page : {kSidePageQuote, kSidePageBook, kSidePageTrades, kSidePageShortAlerts, kSidePageMoneyFlow,
                   kSidePageFinance, kSidePageCommentary}) {
    destroy(panes_[static_cast<size_t>(page)]);
  }
}

BOOL CKivDesk_Dlg_Stock::CreatePage(LPCSTR, DWORD, const RECT&, CWnd* parent, UINT id) {
  // The main dialog passes the template's id (129).
  return Create(id != 0 ? id : kIddStockSide, parent);
}

void CKivDesk_Dlg_Stock::PlacePane(int mode, const RECT& rect) {
  // The main dialog docks the dialog below itself; a page placement only
  // hides it (mode 0) or moves it.
  if (!m_hWnd) return;
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    return;
  }
  MoveWindow(&rect);
}

BOOL CKivDesk_Dlg_Stock::OnInitDialog() {
  CKivDialogBase::OnInitDialog();
  const CSize button = BitmapSize(kIdbStockSideClose);
  if (button.cx == 0) return FALSE;
  buttonWidth_ = button.cx;
  buttonHeight_ = button.cy;
  CRect client;
  GetClientRect(&client);
  auto close = std::make_unique<CKivDesk_Button>(kIdbStockSideClose, kIdbStockSideCloseActive, "");
  if (!close->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                     CRect(client.right - buttonWidth_, 0, client.right, buttonHeight_), this, kIdcStockSideClose)) {
    if (close->m_hWnd) close->DestroyWindow();
    return FALSE;
  }
  close->EnableHover(TRUE);
  closeButton_ = std::move(close);

  tabHeight_ = BitmapSize(kIdbTabNormal).cy;
  auto tab = std::make_unique<CKivDesk_Wnd_Tab>(kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, UiTheme().clrText,
                                                TRUE, TRUE);
  if (tab->Create(nullptr, "CKivDesk_Tab_Stock", WS_CHILD | WS_VISIBLE,
                  CRect(0, 0, client.right - buttonWidth_, tabHeight_), this, kIdcStockSideTab)) {
    tab->SetTextInset(kStockSideTabTextInset);
    tab->SetItemCount(kStockSideTabItems);
    for (int i = 0; i < kStockSidePages; ++i) tab->SetItemText(i, kStockSidePageNames[i].tab);
    tab->ShowWindow(SW_SHOW);
    tab_ = std::move(tab);
  } else if (tab->m_hWnd) {
    tab->DestroyWindow();
  }
  MakePage(kSidePageTick, CRect(0, tabHeight_, client.right, client.bottom));
  return TRUE;
}

bool CKivDesk_Dlg_Stock::MakePage(int page, const CRect& rect) {
  const StockSidePageName& name = kStockSidePageNames[page];
  const DWORD style = WS_CHILD | WS_VISIBLE;
  if (page == kSidePageChart) {
    auto chart = std::make_unique<CKIVKLineBlock>(services_.chart, services_.config, services_.dialogs);
    if (!chart->Create(nullptr, name.window, style, rect, this, name.id)) {
      if (chart->m_hWnd) chart->DestroyWindow();
      return false;
    }
    chart_ = std::move(chart);
    return true;
  }
  if (!name.kind) return false;
  // The dialog's tab bitmaps stand where the view's title band (slot 0) and
  // analysis strips (slots 5-7) do.
  const UINT bitmaps[kStockViewBitmapCount] = {kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, 0, 0,
                                               kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, 0, 0};
  std::unique_ptr<StockViewPane> pane = QuotePaneMaker(services_.panes).MakeSidePane(*name.kind, bitmaps);
  if (!pane) return false;
  if (!pane->CreatePane(name.window, style, rect, this, name.id)) {
    if (pane->Window().m_hWnd) pane->Window().DestroyWindow();
    return false;
  }
  panes_[static_cast<size_t>(page)] = std::move(pane);
  return true;
}

CWnd* CKivDesk_Dlg_Stock::PageWindow(int page) const {
  if (page == kSidePageChart) return chart_.get();
  if (page < 0 || page >= kStockSidePages || !panes_[static_cast<size_t>(page)]) return nullptr;
  return &panes_[static_cast<size_t>(page)]->Window();
}

void CKivDesk_Dlg_Stock::GivePageTheStock(int page) {
  // Before the first opened stock there is nothing to show.
  if (StockCode(m_StockId) == 0) return;
  if (page == kSidePageChart) {
    StockId stock = m_StockId;
    chart_->SetStock(&stock, 0);  // period 0: the chart keeps its own
    return;
  }
  panes_[static_cast<size_t>(page)]->SetStock(m_StockId);
}

void CKivDesk_Dlg_Stock::ShowPage() {
  if (!m_hWnd) return;
  for (int page = 0; page < kStockSidePages; ++page) {
    if (page == m_nPage) continue;
    if (CWnd* window = PageWindow(page); window && window->m_hWnd) window->ShowWindow(SW_HIDE);
  }
  if (m_nPage >= 0 && m_nPage < kStockSidePages) {
    CRect client;
    GetClientRect(&client);
    const bool exists = PageWindow(m_nPage) || MakePage(m_nPage, CRect(0, tabHeight_, client.right, client.bottom));
    if (exists) {
      // Every showing refreshes the page, whether or not its stock changed.
      GivePageTheStock(m_nPage);
      PageWindow(m_nPage)->ShowWindow(SW_SHOW);
    }
  }
  CRect window;
  GetWindowRect(&window);
  Layout(window.Width(), window.Height());
}

void CKivDesk_Dlg_Stock::Layout(int width, int height) {
  if (closeButton_ && closeButton_->m_hWnd) {
    closeButton_->MoveWindow(width - buttonWidth_, 0, buttonWidth_, buttonHeight_);
  }
  if (tab_ && tab_->m_hWnd) tab_->MoveWindow(0, 0, width - buttonWidth_, tabHeight_);
  // The other pages keep the rectangle they were made with.
  if (CWnd* tick = PageWindow(kSidePageTick); tick && tick->m_hWnd) {
    tick->MoveWindow(0, tabHeight_, width, height - tabHeight_);
  }
}

void CKivDesk_Dlg_Stock::OnSize(UINT type, int cx, int cy) {
  CKivDialogBase::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CKivDesk_Dlg_Stock::OnShowWindow(BOOL show, UINT status) {
  CKivDialogBase::OnShowWindow(show, status);
  m_bShown = show;
  if (show) ShowPage();
}

bool CKivDesk_Dlg_Stock::ChartShown() const { return chart_ && chart_->m_hWnd && chart_->IsWindowVisible(); }

LRESULT CKivDesk_Dlg_Stock::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_OPEN_STOCK: {
      const std::unique_ptr<StockId> stock = AdoptPosted<StockId>(wParam);
      // A code that names no instrument leaves the dialog on its stock.
      if (!stock || !IsStockCode(*stock)) return 0;
      m_StockId = *stock;
      if (m_bShown) {
        if (tab_) tab_->Invalidate(TRUE);
        ShowPage();
      }
      return 0;
    }
    case WM_KIV_SELECT: {
      const int page = wParam == kIdcStockSideTab ? static_cast<int>(lParam) : static_cast<int>(wParam);
      if (page >= 0 && page < kStockSidePages) m_nPage = page;
      // The close button (no page) re-shows, and so refreshes, the page.
      ShowPage();
      return 0;
    }
    case WM_KIV_BS5_UPDATED: {
      std::unique_ptr<BS5Record> record = AdoptPosted<BS5Record>(wParam);
      StockViewPane* panel = panes_[kSidePageQuote].get();
      if (record && panel && panel->IsShownFlag() && panel->Window().m_hWnd) {
        PostOwned(panel->Window().m_hWnd, WM_KIV_QUOTE_SNAPSHOT, std::move(record), lParam);
      }
      return 0;
    }
    case WM_KIV_QUOTE_SNAPSHOT:
      // The order book's second copy: no page here keeps it.
      AdoptPosted<BS5Record>(wParam);
      return 0;
    case WM_KIV_CHART_MOUSE:
      // The chart repainted itself before it told; no pane here follows its
      // crosshair. Asking the chart to repaint its crosshair again would
      // bring this notice back, and the two would post each other for ever.
      AdoptPosted<CrosshairBarSummary>(wParam);
      return 0;
    default: return CKivDialogBase::OnMessage(msg, wParam, lParam);
  }
}

BOOL CKivDesk_Dlg_Stock::PreTranslateMessage(MSG* msg) {
  if (!m_bShown || msg->message != WM_KEYDOWN) return CKivDialogBase::PreTranslateMessage(msg);
  switch (msg->wParam) {
    case VK_RETURN:
      if (ChartShown()) {
        if (TakesIndexMarks(m_StockId)) {
          chart_->ToggleIndexMarks();
        } else {
          chart_->ToggleShortMarks();
        }
      }
      break;
    case VK_UP:
      DecreaseDisplayLevel(1);
      if (ChartShown()) chart_->InvalidateChart();
      break;
    case VK_DOWN:
      IncreaseDisplayLevel(1);
      if (ChartShown()) chart_->InvalidateChart();
      break;
    default: break;
  }
  // Dispatched as usual: the dialog's own key handling does not see it.
  return FALSE;
}
