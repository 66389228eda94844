// CRYKIVDeskDlg: the message map's program messages, the window states, the
// page switch, the open-stock road, the stock search, the keys, the wheel,
// WM_COPYDATA and the push handler.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "data/GlobalObjects.h"
#include "net/KivNetPack.h"
#include "platform/core/WinUser.h"
#include "platform/post/Posting.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Thread.h"
#include "platform/sys/Trace.h"
#include "platform/ui/MessageBox.h"
#include "shell/account/MZSMDlg.h"
#include "shell/account/ModifyPwdDlg.h"
#include "shell/chrome/KivDesk_Title.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/controls/KivDesk_Wnd_Tab2.h"
#include "shell/desk/DeskIds.h"
#include "shell/desk/RYKIVDeskDlg.h"
#include "shell/search/KivDesk_InputDlg.h"

namespace {

// The market a code implies: the first four security classes trade in
// Shanghai, every other in Shenzhen.
uint32_t ImpliedMarket(StockId stock) {
  const int32_t securityClass = ClassifyCode(static_cast<int32_t>(StockCode(stock)));
  return securityClass >= 0 && securityClass <= 3 ? kMarketShanghai : kMarketShenzhen;
}

// The key the stock table lists the stock under: the key itself when its
// market byte is set, else the first market (the implied one first) whose
// row has the code; 0 when the table lists none.
StockId ListedStock(StockId stock, CKivStockTable* table) {
  if (!table) return 0;
  StockRecord record;
  if (StockMarket(stock) != kMarketNone) return table->Find(stock, record) ? record.id : 0;
  for (uint32_t market :
       {ImpliedMarket(stock), kMarketShanghai, kMarketShenzhen, kMarketThirdBoard, kMarketFourthBoard}) {
    if (table->Find(MakeStockId(StockCode(stock), market), record)) return record.id;
  }
  return 0;
}

// A key of the open-stock road whose market byte is 0 gets the market the
// stock table lists it in: a sector such as 880001 has a market of its own
// that no rule on the code gives. A code the table does not list (yet)
// gets the market its code implies.
StockId WithMarket(StockId stock, CKivStockTable* table) {
  if (StockMarket(stock) != kMarketNone) return stock;
  const StockId listed = ListedStock(stock, table);
  return listed ? listed : MakeStockId(StockCode(stock), ImpliedMarket(stock));
}

// The copy-data text as a stock key: only a decimal number of at most 32
// bits whose code (low 24 bits) has one to six digits and whose market byte
// is 0 or a market that exists; 0 otherwise.
StockId CopyDataStock(const std::string& text) {
  if (text.empty() || text.size() > 10) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFull) return 0;
  const StockId stock = static_cast<StockId>(value);
  if (StockMarket(stock) != kMarketNone && !IsKnownMarket(StockMarket(stock))) return 0;
  return IsStockCode(stock) ? stock : 0;
}

}  // namespace

StockId CRYKIVDeskDlg::CopyDataOpens(const std::string& text, CKivStockTable* table) {
  const StockId stock = CopyDataStock(text);
  if (stock == 0 || StockMarket(stock) == kMarketHttp) return stock;
  return ListedStock(stock, table);
}

kiv::CopyDataVerdict CRYKIVDeskDlg::CopyDataVerdictOf(const std::string& text, CKivStockTable* table) {
  if (CopyDataOpens(text, table) != 0) return kiv::CopyDataVerdict::kTaken;
  // Before the first stock table arrives no code can be told known or not.
  if (CopyDataStock(text) != 0 && (!table || table->IsEmpty())) return kiv::CopyDataVerdict::kNotReady;
  return kiv::CopyDataVerdict::kUnknown;
}

// --- Program messages ----------------------------------------------------------

LRESULT CRYKIVDeskDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (OnTitleCommand(msg) || OnPageMessage(msg, wParam, lParam) || OnWatchMessage(msg, wParam, lParam)) return 0;
  switch (msg) {
    case WM_KIV_TRAY: OnTrayNotify(static_cast<UINT>(wParam), static_cast<UINT>(lParam)); return 0;
    case WM_KIV_FORCED_LOGOUT: OnForcedLogout(kiv::AdoptPosted<std::string>(wParam)); return 0;
    case WM_KIV_INSTANCE_RAISE: OnInstanceRaise(); return 0;
    case WM_KIV_INSTANCE_COPYDATA: OnInstanceCopyData(); return 0;
    default: return CKivDialogBase::OnMessage(msg, wParam, lParam);
  }
}

// The title bar's buttons and menu, through their messages.
bool CRYKIVDeskDlg::OnTitleCommand(UINT msg) {
  switch (msg) {
    case WM_KIV_EXIT: OnExitApp(); return true;
    case WM_KIV_MAXIMIZE: PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0); return true;
    case WM_KIV_RESTORE: PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0); return true;
    case WM_KIV_CHANGE_PASSWORD: {
      CModifyPwdDlg dialog(this);
      dialog.DoModal();
      return true;
    }
    case WM_KIV_RISK_NOTICE: {
      CMZSMDlg dialog(2, this);
      dialog.DoModal();
      return true;
    }
    case WM_KIV_MANUAL: OnOpenManual(0); return true;
    case WM_KIV_MANUAL_JUDGE: OnOpenManual(1); return true;
    case WM_KIV_TO_TRAY: OnMinimizeToTray(); return true;
    default: return false;
  }
}

// The page buttons, the stocks opened from a page or typed.
bool CRYKIVDeskDlg::OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_OPEN_STOCK: OnOpenStock(kiv::AdoptPosted<StockId>(wParam), lParam); return true;
    case WM_KIV_BUTTON_DOWN:
      // The buttons forget a press that another button took over (the
      // robot page's, never shown in the column, is left out).
      for (int slot = 0; slot < kPageButtonSlots; ++slot) {
        if (DeskPageOfButtonSlot(slot) == kPageRobot) continue;
        if (CKivDesk_Button* button = PageButton(slot)) button->PostMessage(msg, wParam, lParam);
      }
      return true;
    case WM_KIV_SELECT: OnSelectPage(static_cast<UINT>(wParam), static_cast<int>(lParam)); return true;
    case WM_KIV_STOCK_INPUT: OnStockInput(kiv::AdoptPosted<std::string>(wParam)); return true;
    default: return false;
  }
}

// The watch lists, the monitor window and the alert pop-ups.
bool CRYKIVDeskDlg::OnWatchMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_WATCH_FORWARD: {
      // The compact list's rows, a heap copy: to page 0's list, or freed.
      std::unique_ptr<KivNetPack> rows = kiv::AdoptPosted<KivNetPack>(wParam);
      if (rows && watchList_ && watchList_->Window().m_hWnd) {
        kiv::PostOwned(watchList_->Window().m_hWnd, WM_KIV_WATCH_FORWARD, std::move(rows), 0);
      }
      return true;
    }
    case WM_KIV_TIP_REFRESH: RefreshMonitor(wParam); return true;
    case WM_KIV_CLOSE_ALERT: OnCloseAlert(wParam); return true;
    case WM_KIV_SHOW_ALERT: OnShowAlert(kiv::AdoptPosted<WatchAlert>(wParam), lParam); return true;
    case WM_KIV_DELETE_OWN_STOCK: OnDeleteOwnStock(wParam); return true;
    default: return false;
  }
}

// A second start's "raise", served once however many came: as the tray's
// left click, then to the front with the last pop-up.
void CRYKIVDeskDlg::OnInstanceRaise() {
  if (!raiseRequests_ || !raiseRequests_->Take()) return;
  // A modal dialog over the shown window: only the dialog comes forward,
  // and nothing behind it is restored, moved or shown anew; when a window
  // of this one's is in front already (the dialog, or a box over it),
  // nothing changes at all.
  if (!IsWindowEnabled() && IsWindowVisible() && !m_bMinimized) {
    const HWND front = ::GetForegroundWindow();
    if (front && ::GetAncestor(front, GA_ROOTOWNER) == m_hWnd) return;
    const HWND last = ::GetLastActivePopup(m_hWnd);
    if (last && last != m_hWnd) ::SetForegroundWindow(last);
    return;
  }
  m_bMinimized = TRUE;
  SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  SetForegroundWindow();
  const HWND popup = ::GetLastActivePopup(m_hWnd);
  if (popup && popup != m_hWnd) ::SetForegroundWindow(popup);
}

// Another process's copy-data text, the newest only: handled as WM_COPYDATA.
// One taken just before a modal dialog opened reaches this window inside the
// dialog's loop: it changes nothing there, as one sent meanwhile would not.
void CRYKIVDeskDlg::OnInstanceCopyData() {
  std::optional<std::string> text = openRequests_ ? openRequests_->Take() : std::nullopt;
  if (!text) return;
  if (!IsWindowEnabled()) {
    KivTrace("desk: an open of %s came as a dialog opened: held off\n", text->c_str());
    return;
  }
  COPYDATASTRUCT data;
  data.cbData = static_cast<DWORD>(text->size());
  data.lpData = text->empty() ? nullptr : &(*text)[0];
  SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// --- Window states ---------------------------------------------------------------

void CRYKIVDeskDlg::OnSysCommand(UINT id, LPARAM lParam) {
  CWnd* side = m_pStockDlg && m_pStockDlg->Window().m_hWnd ? &m_pStockDlg->Window() : nullptr;
  switch (id & 0xFFF0) {
    case kAboutCommand: ShowAbout(); return;
    case SC_MAXIMIZE: {
      if (!m_bMinimized) m_nPage = m_nLastPage;
      if (side) side->ShowWindow(SW_HIDE);
      m_nWndState = 2;
      CRect work;
      ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
      MoveWindow(&work);
      if (m_pTitle) m_pTitle->SetMaximized(TRUE);
      m_bMinimized = FALSE;
      ShowWindow(SW_SHOW);
      SetForegroundWindow();
      // Only the page now current stays shown.
      ShowPage();
      return;
    }
    case SC_MINIMIZE:
      CKivDialogBase::OnSysCommand(id, lParam);
      m_bMinimized = TRUE;
      ShowWindow(SW_HIDE);
      if (side) side->ShowWindow(SW_HIDE);
      return;
    case SC_RESTORE:
      if (m_bMinimized) {
        if (m_nWndState != 1) {
          CKivDialogBase::OnSysCommand(id, lParam);
          PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        } else {
          if (side) side->ShowWindow(SW_SHOW);
          CKivDialogBase::OnSysCommand(id, lParam);
          m_bMinimized = FALSE;
          if (m_pTitle) m_pTitle->SetMaximized(FALSE);
          SetForegroundWindow();
        }
        return;
      }
      if (side) side->ShowWindow(SW_SHOW);
      m_nWndState = 1;
      m_bMinimized = FALSE;
      MoveWindow(&m_rcNormal);
      if (m_pTitle) m_pTitle->SetMaximized(FALSE);
      CKivDialogBase::OnSysCommand(id, lParam);
      DockSideDialog();
      return;
    default: CKivDialogBase::OnSysCommand(id, lParam); return;
  }
}

void CRYKIVDeskDlg::OnMove(int x, int y) {
  CKivDialogBase::OnMove(x, y);
  if (m_nWndState != 1 || m_bMinimized) return;
  GetWindowRect(&m_rcNormal);
  DockSideDialog();
}

LRESULT CRYKIVDeskDlg::OnNcHitTest(CPoint screenPoint) {
  if (m_nWndState == 1) return CKivDialogBase::OnNcHitTest(screenPoint);
  return CWnd::OnNcHitTest(screenPoint);
}

void CRYKIVDeskDlg::OnPaint() {
  if (m_nWndState != 1 && !m_bMinimized) {
    CRect work;
    CRect window;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(&window);
    if (window != work) MoveWindow(&work);
  }
  CKivDialogBase::OnPaint();
}

HCURSOR CRYKIVDeskDlg::OnQueryDragIcon() { return m_hIcon; }

BOOL CRYKIVDeskDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  return CKivDialogBase::OnSetCursor(wnd, hitTest, message);
}

// --- Page switch ---------------------------------------------------------------

void CRYKIVDeskDlg::OnSelectPage(UINT id, int item) {
  // The slot selected: of a page button, or given as a number; a strip's
  // item names the slot of its page.
  int slot;
  if (id == kIdcTabSmall) {
    if (item == 1) {
      if (m_pTab2) m_pTab2->ShowWindow(SW_SHOW);
      slot = kPagePool;
    } else {
      if (m_pTab2) m_pTab2->ShowWindow(SW_HIDE);
      slot = item == 2 ? kPageMarkRisk : kPageWatchList;
    }
  } else if (id == kIdcTabFull) {
    slot = item + 1;
  } else if (id > 9) {
    slot = static_cast<int>(id) - static_cast<int>(kIdcFirstPageButton);
  } else {
    slot = static_cast<int>(id);
  }
  if (slot < 0 || slot >= kPageButtonSlots) return;

  for (int other = 0; other < kPageButtonSlots; ++other) {
    if (CKivDesk_Button* button = PageButton(other)) button->SetActive(other == slot);
  }
  // A slot of no page shows the page shown again.
  const int page = DeskPageOfButtonSlot(slot);
  if (page >= 0) {
    if (m_pTab) m_pTab->SetCurSel(page >= kPagePool && page <= kPageMainForce ? 1 : 0);
    // The second strip's items are the pages from the pool page to the main
    // force's, in their numbers' order.
    if (page >= kPagePool && page <= kPageMainForce && m_pTab2) {
      m_pTab2->SetCurSel(page - kPagePool);
      m_pTab2->Invalidate(FALSE);
    }
  }
  ChoosePage(page >= 0 ? page : m_nPage);
  ShowPage();
}

// --- Open-stock road -------------------------------------------------------------

void CRYKIVDeskDlg::PostOpenStock(StockId stock, LPARAM origin) {
  kiv::PostOwned(m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(stock), origin);
}

void CRYKIVDeskDlg::OnOpenStock(std::unique_ptr<StockId> stock, LPARAM origin) {
  // A code that names no instrument is refused before anything changes:
  // neither the page, the side dialog nor any pane moves to it.
  if (!stock || !IsStockCode(*stock)) return;
  if (m_bMinimized) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  *stock = WithMarket(*stock, Globals() ? &Globals()->Stocks() : nullptr);
  if (m_nPage == kPageSectors) m_pLastGenreStock = std::make_unique<StockId>(*stock);
  if (m_pStockDlg && m_pStockDlg->Window().m_hWnd) {
    kiv::PostOwned(m_pStockDlg->Window().m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(*stock), origin);
  }
  if (m_nWndState == 1) return;

  if (m_pF10 && m_pF10->Window().m_hWnd) m_pF10->Window().ShowWindow(SW_HIDE);
  // Leaving the view (Esc, the compact panel) returns to the page the stock
  // was opened from.
  if (m_nPage != kPageStockView) m_nLastPage = m_nPage;
  m_nPage = kPageStockView;
  HideOtherPages(kPageStockView);
  if (!CreateKLineView()) return;
  CWnd* navigation = nullptr;
  if (origin == KIV_ORIGIN_WATCHLIST) {
    if (watchList_ && watchList_->Window().m_hWnd) {
      navigation = &watchList_->Window();
      if (watchList_->GetRowCount() > 0) watchList_->SetSelectedRow(0);
    }
  } else if (origin != KIV_ORIGIN_NONE && origin != 0) {
    navigation = CWnd::FromHandle(reinterpret_cast<HWND>(origin));
  }
  stockView_->SetNavigationList(navigation);
  {
    ScopedWriteLock write(&m_lock);
    if (m_bCopyDataTab) {
      stockView_->SelectTab(1);
      m_bCopyDataTab = FALSE;
    }
  }
  stockView_->Window().ShowWindow(SW_SHOW);
  stockView_->SetStock(stock.get());
}

BOOL CRYKIVDeskDlg::OnCopyData(CWnd* wnd, COPYDATASTRUCT* data) {
  ::OutputDebugStringA("---------------------收到消息\r\n");
  std::string text;
  if (data && data->lpData && data->cbData > 0) {
    const char* bytes = static_cast<const char*>(data->lpData);
    const size_t size = std::min<size_t>(data->cbData, 271);
    text.assign(bytes, std::find(bytes, bytes + size, '\0'));
  }
  if (text.empty()) {
    ::OutputDebugStringA("---------------------id为空\r\n");
    return FALSE;
  }
  // Only a number that names a stock the stock table lists opens one;
  // anything else leaves the view, its panes and the next ordinary open as
  // they were.
  const StockId stock = CopyDataOpens(text, Globals() ? &Globals()->Stocks() : nullptr);
  if (stock == 0) return FALSE;
  char line[64];
  std::snprintf(line, sizeof line, "---------------------stockid = %d \n", static_cast<int>(stock));
  ::OutputDebugStringA(line);
  {
    ScopedWriteLock write(&m_lock);
    m_bCopyDataTab = TRUE;
  }
  PostOpenStock(stock, 0);
  return CKivDialogBase::OnCopyData(wnd, data);
}

// --- Stock search ----------------------------------------------------------------

void CRYKIVDeskDlg::SetSearchOpen(BOOL open) {
  ScopedWriteLock write(&m_lock);
  m_bSearchOpen = open;
}

void CRYKIVDeskDlg::OnStockInput(std::unique_ptr<std::string> typed) {
  if (SearchOpen()) return;
  if (!Globals()) return;
  CKivDesk_InputDlg dialog(Globals()->Stocks(), typed ? *typed : std::string(), this);
  SetSearchOpen(TRUE);
  const INT_PTR result = dialog.DoModal();
  SetSearchOpen(FALSE);
  if (result != IDOK) return;
  const StockId chosen = dialog.GetStockId();
  if (StockMarket(chosen) != kMarketNone) {
    PostOpenStock(chosen, 0);
    return;
  }
  RunShortcut(dialog.GetShortcutNumber());
}

BOOL CRYKIVDeskDlg::ShownStockView() {
  return stockView_ && stockView_->Window().m_hWnd && stockView_->Window().IsWindowVisible() && stockView_->HasStock();
}

void CRYKIVDeskDlg::OpenRankingTab(int item) {
  ChoosePage(kPageRise);
  ShowPage();
  if (CWnd* rise = PageCWnd(kPageRise)) rise->PostMessage(WM_KIV_SELECT, kIdcRiseStrip, item);
}

void CRYKIVDeskDlg::RunShortcut(int code) {
  switch (code) {
    case 3: PostOpenStock(MakeStockId(1, kMarketShanghai), 0); break;
    case 4: PostOpenStock(MakeStockId(399001, kMarketShenzhen), 0); break;
    case 5:
      if (ShownStockView()) {
        if (StockMarket(stockView_->GetStock()) != kMarketFourthBoard) {
          stockView_->Window().PostMessage(WM_KIV_KLINE_KEY_TYPE, 0, 0);
        }
      } else if (watchList_) {
        // The selected row is a storage row: its own stock, however the list
        // is sorted; without one, the top row's.
        const int selected = watchList_->GetSelectedRow();
        const StockId stock = selected < 0 ? watchList_->StockAtPosition(0) : watchList_->StockAtRow(selected);
        if (stock != 0) PostOpenStock(stock, 0);
      }
      break;
    case 6:
      ChoosePage(kPageWatchList);
      ShowPage();
      break;
    case 10:
      if (ShownStockView()) {
        const uint32_t market = StockMarket(stockView_->GetStock());
        if (market != kMarketThirdBoard && market != kMarketFourthBoard) {
          stockView_->Window().PostMessage(WM_KIV_KLINE_KEY_F10, 0, 0);
        }
      } else {
        AfxMessageBox(kF10OnlyInViewText);
      }
      break;
    case 31:
      ChoosePage(kPageSectors);
      ShowPage();
      break;
    case 60:
    case 67: OpenRankingTab(6); break;
    case 61: OpenRankingTab(0); break;
    case 63: OpenRankingTab(2); break;
    default: break;
  }
}

// --- Keys ------------------------------------------------------------------------

void CRYKIVDeskDlg::PostStockInput(const std::string& text) {
  kiv::PostOwned(m_hWnd, WM_KIV_STOCK_INPUT, std::make_unique<std::string>(text));
}

void CRYKIVDeskDlg::FlushTyped() {
  if (!m_strTyped.empty()) PostStockInput(m_strTyped);
  m_strTyped.clear();
  m_nTypedPrev = 0;
  m_nTypedCount = 0;
}

BOOL CRYKIVDeskDlg::PreTranslateMessage(MSG* msg) {
  if (stockView_ && stockView_->Window().m_hWnd && stockView_->IsInputPopupOpen()) {
    return CKivDialogBase::PreTranslateMessage(msg);
  }
  // Typed bytes travel together: once a message passes without a new one,
  // what was typed goes to the search (a double-byte character's two
  // WM_CHARs arrive back to back).
  if (m_nTypedCount == m_nTypedPrev) {
    if (!m_strTyped.empty()) FlushTyped();
  }
  m_nTypedPrev = m_nTypedCount;

  switch (msg->message) {
    case WM_SYSKEYDOWN:
      if (msg->wParam == VK_F10) {
        if (ShownStockView()) {
          const uint32_t market = StockMarket(stockView_->GetStock());
          if (market != kMarketThirdBoard && market != kMarketFourthBoard) {
            stockView_->Window().PostMessage(WM_KIV_KLINE_KEY_F10, 0, 0);
          }
        }
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
      if (OnKeyDownMessage(msg)) return TRUE;
      break;
    case WM_KEYUP:
      if (OnKeyUpMessage(msg)) return TRUE;
      break;
    case WM_CHAR: OnCharMessage(msg); break;
    case WM_IME_COMPOSITION:
      if (msg->lParam & GCS_RESULTSTR) {
        HIMC context = ::ImmGetContext(msg->hwnd);
        const LONG size = ::ImmGetCompositionString(context, GCS_RESULTSTR, nullptr, 0);
        std::string text(static_cast<size_t>(std::max<LONG>(size, 0)), '\0');
        if (size > 0) ::ImmGetCompositionString(context, GCS_RESULTSTR, &text[0], static_cast<DWORD>(size));
        ::ImmReleaseContext(msg->hwnd, context);
        m_nSearchKey = 0;  // the input method typed for the key
        if (!text.empty()) PostStockInput(text);
        return TRUE;
      }
      break;
    default: break;
  }
  return CKivDialogBase::PreTranslateMessage(msg);
}

void CRYKIVDeskDlg::OnCharMessage(MSG* msg) {
  const unsigned ch = static_cast<unsigned>(msg->wParam) & 0xFF;
  if (m_nSearchKey != 0) {
    m_nSearchKey = 0;
    if (std::isalnum(static_cast<int>(ch))) {
      PostStockInput(std::string(1, static_cast<char>(ch)));
      return;
    }
  }
  // Digits and the period open the search from their WM_KEYDOWN already, a
  // letter from its key's character above; these would open it again.
  if (std::isalnum(static_cast<int>(ch)) || ch == '.') return;
  if ((ch >= 0x20 && ch <= 0x7E) || (ch & 0x80)) {
    m_strTyped.push_back(static_cast<char>(ch));
    ++m_nTypedCount;
    // A message must pass once the typing stops, so that what was typed
    // goes on even when nothing else happens.
    SetTimer(kTypedTimer, kTypedMs);
  }
}

BOOL CRYKIVDeskDlg::OnKeyDownMessage(MSG* msg) {
  const UINT vk = static_cast<UINT>(msg->wParam);
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (vk == VK_LEFT || vk == VK_RIGHT) {
    if (ShownStockView()) {
      const WPARAM how = ctrl ? (vk == VK_LEFT ? kCrosshairFastLeft : kCrosshairFastRight) : 0;
      stockView_->Window().PostMessage(vk == VK_LEFT ? WM_KIV_KLINE_KEY_LEFT : WM_KIV_KLINE_KEY_RIGHT, how, 0);
    }
    return FALSE;
  }
  if (vk >= 'A' && vk <= 'Z') {
    // The key names a letter, not its case (Shift, Caps Lock): the search
    // opens with the character the key types, which follows the press; a
    // screen that types none leaves the key's own letter to its release.
    if (!ctrl) m_nSearchKey = vk;
    return FALSE;
  }
  if (vk >= '0' && vk <= '9') {
    if (!ctrl) PostStockInput(std::string(1, static_cast<char>(vk)));
    return FALSE;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    PostStockInput(std::string(1, static_cast<char>('0' + (vk - VK_NUMPAD0))));
    return FALSE;
  }
  if (vk == VK_DECIMAL || vk == VK_OEM_PERIOD) {
    // The period lists the shortcut rows.
    PostStockInput(".");
    return FALSE;
  }
  if (vk == VK_INSERT) {
    if (m_nPage != kPageStockView || !ShownStockView() || !Globals()) return FALSE;
    const StockId stock = stockView_->GetStock();
    const uint32_t market = StockMarket(stock);
    if (market != kMarketShanghai && market != kMarketShenzhen) return FALSE;
    StockRecord record;
    if (!Globals()->Stocks().Find(stock, record)) return FALSE;
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, kAddStockPrefix, static_cast<int>(StockCode(stock)));
    const std::string name(record.name, strnlen(record.name, sizeof record.name));
    const std::string question = std::string(prefix) + name + kAddStockSuffix;
    if (AfxMessageBox(question, MB_YESNO) == IDYES) ChangeWatchList(true, stock);
    return FALSE;
  }
  if (vk == VK_DELETE) {
    if (m_nPage != kPageWatchList || !watchList_ || !Globals()) return FALSE;
    const int index = watchList_->GetSelectedRow();
    const std::vector<WatchEntry> entries = Globals()->WatchList().GetEntries();
    if (index >= 0 && index < static_cast<int>(entries.size())) {
      ChangeWatchList(false, entries[static_cast<size_t>(index)].id);
    }
    return FALSE;
  }
  if (vk == VK_F1 && ctrl && shift) {
    if (!Globals() || Globals()->Stocks().IsEmpty()) return FALSE;
    if (AfxMessageBox(kDownloadAllText, MB_OKCANCEL) == IDOK) {
      if (CWinThreadPtr worker = AfxBeginThread(kiv::RefreshAllStocks, Globals())) workers_.push_back(worker);
    }
    return FALSE;
  }
  if (vk == VK_F3) {
    OnOpenStock(std::make_unique<StockId>(MakeStockId(1, kMarketShanghai)), 0);
    return FALSE;
  }
  if (vk == VK_F4) {
    OnOpenStock(std::make_unique<StockId>(MakeStockId(399001, kMarketShenzhen)), 0);
    return FALSE;
  }
  return FALSE;
}

BOOL CRYKIVDeskDlg::OnKeyUpMessage(MSG* msg) {
  if (m_nSearchKey != 0 && static_cast<UINT>(msg->wParam) == m_nSearchKey) {
    // The letter typed no character.
    PostStockInput(std::string(1, static_cast<char>(m_nSearchKey)));
    m_nSearchKey = 0;
  }
  if (m_pStockDlg && m_pStockDlg->Window().m_hWnd && m_pStockDlg->IsShown()) return FALSE;
  const UINT vk = static_cast<UINT>(msg->wParam);
  const bool inView = m_nPage == kPageStockView && ShownStockView();
  switch (vk) {
    case VK_RETURN:
      if (stockView_ && stockView_->IsInputPopupOpen()) {
        stockView_->CloseInputPopup();
      } else if (SearchOpen()) {
        SetSearchOpen(FALSE);
      } else if (ShownStockView()) {
        stockView_->Window().PostMessage(WM_KIV_KLINE_KEY_MARKS, 0, 0);
      }
      break;
    case VK_ESCAPE:
      if (SearchOpen()) {
        SetSearchOpen(FALSE);
      } else if (m_nPage == kPageStockView) {
        CWnd* sectorList = genrePage_ ? genrePage_->SectorList() : nullptr;
        if (stockView_ && sectorList && stockView_->GetNavigationList() == sectorList && m_pLastGenreStock) {
          // A fresh key: the kept one stays for the next Esc.
          m_nPage = kPageSectors;
          PostOpenStock(*m_pLastGenreStock, reinterpret_cast<LPARAM>(sectorList->m_hWnd));
        } else {
          m_nPage = m_nLastPage;
          ShowPage();
        }
      } else if (m_nPage == kPageSectors) {
        if (CWnd* genre = PageCWnd(kPageSectors)) genre->PostMessage(WM_KIV_PAGE_OVERVIEW, 0, 0);
      } else if (m_nPage == kPageRobot) {
        ShowRobotOverview();
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (inView) OpenFromNavigation(vk == VK_PRIOR);
      break;
    case VK_UP:
      if (inView) stockView_->ZoomIn();
      break;
    case VK_DOWN:
      if (inView) stockView_->ZoomOut();
      break;
    case VK_F5:
      if (ShownStockView() && StockMarket(stockView_->GetStock()) != kMarketFourthBoard) {
        stockView_->Window().PostMessage(WM_KIV_KLINE_KEY_TYPE, 0, 0);
      }
      break;
    case VK_F6: {
      HideOtherPages(-1);
      m_nPage = kPageWatchList;
      CRect client;
      GetClientRect(&client);
      LayOut(client.Width(), client.Height());
      PostMessage(WM_KIV_SELECT, kIdcFirstPageButton, 0);
      break;
    }
    default: break;
  }
  return FALSE;
}

void CRYKIVDeskDlg::OpenFromNavigation(bool previous) {
  CWnd* navigation = stockView_ ? stockView_->GetNavigationList() : nullptr;
  if (auto* list = dynamic_cast<NavigationList*>(navigation)) {
    const int position = previous ? list->SelectPrevRow() : list->SelectNextRow();
    const StockId stock = list->StockAtPosition(position);
    if (stock != 0) PostOpenStock(stock, reinterpret_cast<LPARAM>(navigation->m_hWnd));
    return;
  }
  if (!Globals() || !stockView_) return;
  std::vector<StockRecord> records;
  Globals()->Stocks().CopyTo(records);
  if (records.empty()) return;
  const StockId current = stockView_->GetStock();
  const int count = static_cast<int>(records.size());
  // The whole key first: a code can stand in two markets (000001 is the
  // Shanghai index and a Shenzhen share).
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i) {
    if (records[static_cast<size_t>(i)].id == current) at = i;
  }
  for (int i = 0; i < count && at < 0; ++i) {
    if (SameStockCode(records[static_cast<size_t>(i)].id, current)) at = i;
  }
  const int next = at < 0 ? 0 : (previous ? (at + count - 1) % count : (at + 1) % count);
  PostOpenStock(records[static_cast<size_t>(next)].id, 0);
}

// --- Wheel -------------------------------------------------------------------------

BOOL CRYKIVDeskDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
  const DeskPageRow* row = DeskPageRowOf(m_nPage);
  const bool scrollsPage = row && row->wheel;
  if (scrollsPage) {
    if (CWnd* page = PageCWnd(m_nPage)) {
      CRect rect;
      page->GetWindowRect(&rect);
      if (rect.PtInRect(point)) {
        const UINT code = delta > 0 ? SB_PAGEDOWN : SB_PAGEUP;
        const WPARAM wParam = (static_cast<WPARAM>(std::abs(static_cast<int>(delta))) << 16) | code;
        const LPARAM lParam = (static_cast<LPARAM>(point.y) << 16) + point.x;
        page->PostMessage(WM_VSCROLL, wParam, lParam);
      }
    }
  } else if (m_nPage == kPageStockView && stockView_ && stockView_->Window().m_hWnd && !stockView_->HasOpenPopup()) {
    // One stock per second, however fast the wheel turns.
    const int64_t now = kiv::CurrentClock().UnixTimeMs() / 1000;
    if (now != m_tLastWheel) {
      CWnd* navigation = stockView_->GetNavigationList();
      auto* list = dynamic_cast<NavigationList*>(navigation);
      CRect view;
      stockView_->Window().GetWindowRect(&view);
      if (stockView_->HasStock() && list && view.PtInRect(point)) {
        m_tLastWheel = now;
        const int position = delta > 0 ? list->SelectPrevRow() : list->SelectNextRow();
        const StockId stock = list->StockAtPosition(position);
        if (stock != 0) PostOpenStock(stock, reinterpret_cast<LPARAM>(navigation->m_hWnd));
      }
    }
  }
  return CKivDialogBase::OnMouseWheel(flags, delta, point);
}

// --- Push --------------------------------------------------------------------------

bool CRYKIVDeskDlg::OnNetPack(KivNetPack& pack, const uint32_t& type, const uint32_t&) {
  if (type != kPushForcedLogoutType) return true;
  if (pack.GetInt32(static_cast<int32_t>(kPushReasonField), 0) != kPushReasonOtherLogin) return true;
  auto ip = std::make_unique<std::string>();
  if (!pack.GetString(*ip, static_cast<int32_t>(kPushIpField), 0)) ip->clear();
  if (net_) net_->StopConnection();
  const HWND hwnd = hwnd_.load();
  if (hwnd) kiv::PostOwned(hwnd, WM_KIV_FORCED_LOGOUT, std::move(ip), kPushReasonOtherLogin);
  return true;
}
