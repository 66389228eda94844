// CRYKIVDeskDlg: construction, lifetime, the single-instance hooks, the
// layout of both states and the page switch. Routing, keys and the wheel
// are in RYKIVDeskDlgCommands.cpp; the tray, alerts, manuals and exit in
// RYKIVDeskDlgTray.cpp.
#include "shell/desk/RYKIVDeskDlg.h"

#include <algorithm>

#include "data/GlobalObjects.h"
#include "net/BindAlive.h"
#include "platform/core/WinUser.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Resources.h"
#include "platform/post/Posting.h"
#include "platform/sys/KernelObjects.h"
#include "platform/sys/ProfileFile.h"
#include "platform/sys/SingleInstance.h"
#include "platform/sys/Trace.h"
#include "platform/ui/SystemMenu.h"
#include "shell/chrome/KivDesk_Dlg_Msg.h"
#include "shell/chrome/KivDesk_Dlg_Tip.h"
#include "shell/chrome/KivDesk_Title.h"
#include "shell/chrome/KivDesk_Wnd_HeadPhoto.h"
#include "shell/chrome/KivDesk_Wnd_ServerAddr.h"
#include "shell/chrome/KivDesk_Wnd_Toolbar.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/controls/KivDesk_Wnd_Tab2.h"
#include "shell/desk/DeskEnvironment.h"
#include "shell/desk/DeskIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/ShellPlugins.h"

namespace {

// What a page's constructor takes: its row's resources.
std::vector<UINT> PageResources(int page) {
  // An unknown page number gives an empty resource list rather than failing.
  const DeskPageRow* row = DeskPageRowOf(page);
  return row ? std::vector<UINT>(row->resources) : std::vector<UINT>();
}

// The rows of the pages with a button, from the top of the column down.
std::vector<const DeskPageRow*> ButtonColumn() {
  std::vector<const DeskPageRow*> column;
  for (const DeskPageRow& row : kDeskPageTable) {
    // Only rows whose button slot is non-negative get a button.
    if (row.button.slot >= 0) column.push_back(&row);
  }
  // The column is ordered by each button's place value, not by the table's row order.
  std::sort(column.begin(), column.end(),
            [](const DeskPageRow* a, const DeskPageRow* b) { return a->button.place < b->button.place; });
  return column;
}

// The F10 window has no page row, so its resources are listed here for MakeDeskF10Window in
// CreateF10.
const std::vector<UINT> kF10Resources = {kIdbPanelTabNormal,   kIdbPanelTabSelected,  kIdbPanelTabSeparator,
                                         kIdbCaptionFace,      kIdbCaptionFaceActive, kIdbIndexTabFace,
                                         kIdbIndexTabSeparator};

// Destroys a child's window, then its object.
template <class Window>
void DestroyChild(std::unique_ptr<Window>& child) {
  if (!child) return;
  // The window is destroyed only while its handle is live, so a child whose creation failed, or
  // whose window is already gone, is simply deleted.
  if (::IsWindow(child->m_hWnd)) child->DestroyWindow();
  child.reset();
}

template <class Page>
void DestroyPage(std::unique_ptr<Page>& page) {
  if (!page) return;
  // Pages reach their window through Window(). As with DestroyChild, the window goes first and
  // then the object.
  CWnd& window = page->Window();
  if (::IsWindow(window.m_hWnd)) window.DestroyWindow();
  page.reset();
}

int TextHeight(CWnd* wnd, const LOGFONT& logFont, const char* text) {
  CClientDC dc(wnd);
  CFont font;
  font.CreateFontIndirect(&logFont);
  // The ScopedSelect is declared after the font, so it puts the DC's old font back before the font
  // object is destroyed.
  kiv::gdi::ScopedSelect select(dc, &font);
  return dc.GetTextExtent(text).cy;
}

}  // namespace

CRYKIVDeskDlg::CRYKIVDeskDlg(CWnd* parent) : CKivDialogBase(kIddMainDialog, parent) {
  m_hIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiTray));
  if (Globals()) {
    net_ = &Globals()->Net();
    // Bound through life_, so once the destructor revokes it no push call runs. Without global
    // objects there is no network service and no handler, and net_ stays null.
    net_->SetPushHandler(kiv::BindAlive(life_.Ref(), this, &CRYKIVDeskDlg::OnNetPack));
    pushHandlerSet_ = true;
  } else {
    KivTrace("main dialog: no global objects, no push handler");
  }
}

CRYKIVDeskDlg::~CRYKIVDeskDlg() {
  // The push handler first: after Revoke none runs, and none starts.
  life_.Revoke();
  // An empty PacketHandler replaces the handler, and only when this dialog set one.
  if (pushHandlerSet_ && net_) net_->SetPushHandler(PacketHandler());
  // Each worker's thread handle is waited on without a time limit before the children go.
  WaitForWorkers();
  // m_nid.hWnd is cleared when NIM_ADD failed, so only an icon that was added is deleted.
  if (m_nid.hWnd) {
    Shell_NotifyIcon(NIM_DELETE, &m_nid);
    m_nid.hWnd = nullptr;
  }
  // Each child's window is destroyed before its object is deleted, and the dialog's own window
  // goes last.
  DestroyPage(m_pStockDlg);
  DestroyChild(m_pTipDlg);
  DestroyChild(m_pTitle);
  DestroyChild(m_pToolBar);
  DestroyPage(watchList_);
  DestroyPage(stockView_);
  for (auto& page : pages_) DestroyPage(page);
  DestroyPage(shortExPage_);
  DestroyPage(genrePage_);
  DestroyPage(robotPage_);
  for (auto& button : m_pButtons) DestroyChild(button);
  DestroyChild(m_pTab);
  DestroyChild(m_pTab2);
  DestroyPage(m_pMarket);
  DestroyChild(m_pServerAddr);
  DestroyChild(m_pHeadPhoto);
  DestroyPage(m_pF10);
  for (auto& alert : m_pAlertSlots) DestroyChild(alert);
  m_pAlertSlots.clear();
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CRYKIVDeskDlg::WaitForWorkers() {
  for (const CWinThreadPtr& worker : workers_) ::WaitForSingleObject(worker->m_hThread, INFINITE);
  workers_.clear();
}

BOOL CRYKIVDeskDlg::Create(CWnd* parent) { return CDialog::Create(kIddMainDialog, parent); }

// Read from the environment on every call; null when start-up set no global objects.
kiv::KivGlobalObjects* CRYKIVDeskDlg::Globals() const { return GetDeskEnvironment().globals; }

CNetService* CRYKIVDeskDlg::Net() const { return net_; }

// --- Window lifetime and the single-instance channel -------------------------

int CRYKIVDeskDlg::OnCreate(LPCREATESTRUCT cs) {
  if (CKivDialogBase::OnCreate(cs) == -1) return -1;
  // The property marks this window under kInstanceProperty until OnDestroy removes it, and hwnd_
  // holds the handle for the same span.
  SetProp(kInstanceProperty, reinterpret_cast<HANDLE>(1));
  hwnd_.store(m_hWnd);
  if (kiv::SingleInstance* instance = GetDeskEnvironment().instance) {
    // The channel's thread only posts: a second start's "raise", and the
    // text of a copy-data request for a listed stock, which the UI thread
    // sends on as WM_COPYDATA to the dialog.
    // Only the newest of each waits for the UI thread, however fast
    // another process sends them.
    raiseRequests_ = std::make_shared<kiv::CoalescedPost>(m_hWnd, WM_KIV_INSTANCE_RAISE);
    openRequests_ = std::make_shared<kiv::CoalescedPost>(m_hWnd, WM_KIV_INSTANCE_COPYDATA);
    // Each handler holds the CoalescedPost by shared pointer, so it stays alive for the channel's
    // thread whatever happens to the members. An empty payload is enough, because the message
    // itself is the request.
    instance->SetRaiseHandler([raises = raiseRequests_] { raises->Offer(std::string()); });
    // A code is looked up before the sender hears anything: one the stock
    // table does not list changes nothing, and its sender is told so. While
    // a modal dialog holds this window an open changes nothing either, as
    // a click would not: the dialog is brought forward and the sender told
    // that a dialog is open.
    CKivStockTable* table = Globals() ? &Globals()->Stocks() : nullptr;
    instance->SetCopyDataHandler(
        [opens = openRequests_, raises = raiseRequests_, held = heldByDialog_, table](const std::string& text) {
          kiv::CopyDataVerdict verdict = CopyDataVerdictOf(text, table);
          if (verdict == kiv::CopyDataVerdict::kTaken && held->load()) {
            raises->Offer(std::string());
            verdict = kiv::CopyDataVerdict::kBusy;
          }
          if (verdict == kiv::CopyDataVerdict::kTaken) opens->Offer(text);
          return verdict;
        });
  }
  return 0;
}

void CRYKIVDeskDlg::OnDestroy() {
  // The handlers are cleared while the window still exists, so the channel's thread stops offering
  // posts aimed at it.
  if (kiv::SingleInstance* instance = GetDeskEnvironment().instance) {
    instance->SetRaiseHandler(nullptr);
    instance->SetCopyDataHandler(nullptr);
  }
  hwnd_.store(nullptr);
  CKivDialogBase::OnDestroy();
  RemoveProp(kInstanceProperty);
}

// --- Initialisation ------------------------------------------------------------

BOOL CRYKIVDeskDlg::OnInitDialog() {
  CKivDialogBase::OnInitDialog();
  std::string about;
  const kiv::gdi::ResourceTable* table = kiv::gdi::GetResourceTable();
  // The About item is added only when the resource table yields a non-empty string.
  if (table && table->LoadString(kIdsAboutMenu, &about) && !about.empty()) {
    if (CMenu* menu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE))) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kAboutCommand, about.c_str());
    }
  }

  m_tLastWheel = 0;
  ModifyStyle(0, WS_MINIMIZEBOX);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowText(kMainWindowText);

  // The compact panel first, also when the last session ended maximised.
  CRect window;
  GetWindowRect(&window);
  // Compact size, 300 by 250, kept at the template's top-left corner.
  m_rcNormal = CRect(window.left, window.top, window.left + kCompactWidth, window.top + kCompactHeight);
  MoveWindow(&m_rcNormal);

  const char* ini = GetDeskEnvironment().systemIniPath.c_str();
  char placement[64] = {};
  ::GetPrivateProfileString(kInterfaceSection, kPlacementKey, kPlacementRestore, placement, sizeof placement, ini);
  // Maximising is posted, so it runs after initialisation and after the compact layout below. Any
  // other value, including the RESTORE default for a missing key, stays compact.
  if (std::string(placement) == kPlacementMaximize) PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  char notices[16] = {};
  ::GetPrivateProfileString(kInterfaceSection, kNoticesKey, "1", notices, sizeof notices, ini);
  {
    ScopedWriteLock write(&m_lock);
    // Notices are on when the key is absent. Any non-zero number turns them on, and text that is
    // not a number reads as 0 (off). NoticesOn reads the flag under the same lock.
    m_bNotices = std::atoi(notices) != 0;
  }

  CreateTitle();
  CreateToolBar();
  CRect client;
  GetClientRect(&client);
  const SIZE tab = kiv::gdi::ResourceBitmapSize(kIdbTabNormal);
  // tabHeight_ is only set later, in CreateTab, so the tab height is measured here. Example: a
  // title 30 high and a tab 20 high put the first button at client top + 115.
  CreatePageButtons(client.left + 1, client.top + titleHeight_ + tab.cy + kButtonColumnTop);
  CreateTab();
  CreateTab2();

  watchList_ = MakeDeskWatchList();
  // Laid out before PageArea first computes statusHeight_.
  CRect listRect(client.left + 1, client.top + tabHeight_ + titleHeight_, client.right, client.bottom - statusHeight_);
  const DeskPageRow& watch = kDeskPageTable[kPageWatchList];
  if (watchList_->CreatePage(watch.windowName, WS_CHILD | WS_VISIBLE, listRect, this, watch.controlId)) {
    watchList_->SetFontIndirect(UiTheme().lfSmall);
  }

  m_pMarket = MakeDeskStockTableWindow();
  // Created hidden with an empty rectangle.
  m_pMarket->CreatePage("Kiv_Wnd_Market", WS_CHILD, CRect(0, 0, 0, 0), this, kIdcStockTable);

  m_pStockDlg = MakeDeskSideDialog();
  if (m_pStockDlg->CreatePage("", WS_POPUP | WS_VISIBLE, CRect(0, 0, 0, 0), this, kIddSideDialog)) {
    m_pStockDlg->Window().ShowWindow(SW_SHOW);
  }

  m_pTipDlg = std::make_unique<CKivDesk_Dlg_Tip>(this);
  // A failure is only traced, and the dialog goes on without the monitor window.
  if (!m_pTipDlg->Create()) KivTrace("main dialog: the monitor window could not be made");

  // The tray icon. The icon record keeps its own picture: the handle loaded
  // here goes right after NIM_ADD.
  HICON trayIcon = ::LoadIcon(nullptr, MAKEINTRESOURCE(kIdiTray));
  m_nid = NOTIFYICONDATA();
  m_nid.cbSize = 508;
  m_nid.hWnd = m_hWnd;
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_nid.uCallbackMessage = WM_KIV_TRAY;
  m_nid.hIcon = trayIcon;
  // A failed add clears hWnd, which the destructor checks before deleting the icon.
  if (!Shell_NotifyIcon(NIM_ADD, &m_nid)) m_nid.hWnd = nullptr;
  ::DestroyIcon(trayIcon);

  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // One alert slot per kAlertSlotHeight pixels of work-area height: a work area 1040 high gives 8
  // slots. The slots hold null pointers until alerts fill them.
  m_nAlertSlots = std::max(0, static_cast<int>((work.bottom - work.top) / kAlertSlotHeight));
  m_pAlertSlots.clear();
  m_pAlertSlots.resize(static_cast<size_t>(m_nAlertSlots));

  GetClientRect(&client);
  // The layout uses the real client size now that the children exist.
  LayOut(client.Width(), client.Height());
  DockSideDialog();
  SetFocus();
  // Kept until LayOut first runs maximised, which posts it once as WM_KIV_SELECT.
  pendingPageButton_ = GetDeskEnvironment().startPageButton;
  // FALSE because focus was set explicitly just above.
  return FALSE;
}

BOOL CRYKIVDeskDlg::CreateTitle() {
  // Each Create* returns TRUE when its child already exists. A failed window creation deletes the
  // object, so a later call tries again.
  if (m_pTitle) return TRUE;
  titleHeight_ = kiv::gdi::ResourceBitmapSize(kIdbTitleHeight).cy;
  m_pTitle = std::make_unique<CKivDesk_Title>(
      kIdbTitleBackground, kIdbTitleLogo, kIdbTitleMeasure, kIdbTitleExit, kIdbTitleExitActive, kIdbTitleMaximize,
      kIdbTitleMaximizeActive, kIdbTitleRestore, kIdbTitleRestoreActive, kIdbTitleToTray, kIdbTitleToTrayActive);
  CRect client;
  GetClientRect(&client);
  if (!m_pTitle->Create(nullptr, "CKivDesk_Title", WS_CHILD | WS_VISIBLE,
                        CRect(client.left, client.top, client.right, client.top + titleHeight_), this, kIdcTitleBar)) {
    m_pTitle.reset();
    return FALSE;
  }
  // An m_nWndState of 1 is the compact state, and any other value counts as maximised, here as in
  // PageArea and LayOut.
  m_pTitle->SetMaximized(m_nWndState != 1);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateToolBar() {
  if (m_pToolBar) return TRUE;
  // The ticker needs the network service and is not made without it.
  if (!Net()) return FALSE;
  m_pToolBar = std::make_unique<CKivDesk_Wnd_Toolbar>(*Net());
  if (!m_pToolBar->Create(nullptr, "CKivDesk_ToolBar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kIdcTicker)) {
    m_pToolBar.reset();
    return FALSE;
  }
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreatePageButtons(int x, int y) {
  // An existing slot 0 button is taken to mean the column was already made.
  if (m_pButtons[0]) return TRUE;
  const SIZE skin = kiv::gdi::ResourceBitmapSize(kIdbPageButton);
  buttonColumnWidth_ = skin.cx;
  BOOL made = TRUE;
  int top = y;
  for (const DeskPageRow* row : ButtonColumn()) {
    const DeskPageButton& entry = row->button;
    auto button = std::make_unique<CKivDesk_Button>(entry.normal, entry.active);
    // Each id is kIdcFirstPageButton plus the slot.
    if (button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(x, top, x + skin.cx, top + skin.cy), this,
                       kIdcFirstPageButton + static_cast<UINT>(entry.slot))) {
      // Buttons start hidden, and LayOut shows them only in the maximised state.
      button->ShowWindow(SW_HIDE);
      if (entry.slot == 0) button->SetActive(TRUE);
      m_pButtons[static_cast<size_t>(entry.slot)] = std::move(button);
    } else {
      made = FALSE;
    }
    // top advances even when creation fails, so later buttons keep their places.
    top += skin.cy + kPageButtonStep;
  }
  return made;
}

BOOL CRYKIVDeskDlg::CreateTab() {
  if (m_pTab) return TRUE;
  tabHeight_ = kiv::gdi::ResourceBitmapSize(kIdbTabNormal).cy;
  // Equal-width items, no pass-through, and the selected caption drawn in the theme's text colour.
  m_pTab = std::make_unique<CKivDesk_Wnd_Tab>(kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, UiTheme().clrText,
                                              FALSE, FALSE);
  CRect client;
  GetClientRect(&client);
  const CRect rect(client.left, titleHeight_, client.right, titleHeight_ + tabHeight_);
  if (!m_pTab->Create(nullptr, "CKivDesk_Tab_Small", WS_CHILD | WS_VISIBLE, rect, this, kIdcTabSmall)) {
    m_pTab.reset();
    return FALSE;
  }
  // Four items but only two captions: items 2 and 3 draw without text and cannot be chosen by the
  // mouse.
  m_pTab->SetItemCount(4);
  m_pTab->SetItemText(0, kTabMyStocks);
  m_pTab->SetItemText(1, kTabPicks);
  m_pTab->ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateTab2() {
  if (m_pTab2) return TRUE;
  tab2Height_ = kTab2Height;
  m_pTab2 = std::make_unique<CKivDesk_Wnd_Tab2>();
  CRect client;
  GetClientRect(&client);
  const int top = titleHeight_ + tabHeight_;
  if (!m_pTab2->Create(nullptr, "CKivDesk_Wnd_PoolFull", WS_CHILD | WS_VISIBLE,
                       CRect(client.left, top, client.right, top + tab2Height_), this, kIdcTabFull)) {
    m_pTab2.reset();
    return FALSE;
  }
  m_pTab2->SetItemCount(6);
  // The six captions come from kTab2Texts in order.
  for (int i = 0; i < 6; ++i) m_pTab2->SetItemText(i, kTab2Texts[i]);
  m_pTab2->ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateServerAddr() {
  if (m_pServerAddr) return TRUE;
  // The server strip needs both the network service and the global objects.
  if (!Net() || !Globals()) return FALSE;
  m_pServerAddr = std::make_unique<CKivDesk_Wnd_ServerAddr>(kIdbServerIcon, *Net(), &Globals()->ServerLabel());
  if (!m_pServerAddr->Create(nullptr, "CKivDesk_ServerAddr", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                             kIdcServerStrip)) {
    m_pServerAddr.reset();
    return FALSE;
  }
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateHeadPhoto() {
  if (m_pHeadPhoto) return TRUE;
  m_pHeadPhoto = std::make_unique<CKivDesk_Wnd_HeadPhoto>(kIdbHeadPhoto);
  if (!m_pHeadPhoto->Create(nullptr, "CKivDesk_HeadPhoto", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                            kIdcHeadPhoto)) {
    m_pHeadPhoto.reset();
    return FALSE;
  }
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateKLineView() {
  if (stockView_) return TRUE;
  auto view = MakeDeskStockView(PageResources(kPageStockView));
  // The page object is kept only once its window exists. Otherwise it is destroyed, so the next
  // call retries.
  if (!CreateFromRow(*view, kPageStockView)) {
    DestroyPage(view);
    return FALSE;
  }
  stockView_ = std::move(view);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateGenre() {
  if (genrePage_) return TRUE;
  auto page = MakeDeskSectorPage(PageResources(kPageSectors));
  if (!CreateFromRow(*page, kPageSectors)) {
    DestroyPage(page);
    return FALSE;
  }
  genrePage_ = std::move(page);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateShortEx() {
  if (shortExPage_) return TRUE;
  auto page = MakeDeskMonitoringPage(PageResources(kPageMonitor));
  if (!CreateFromRow(*page, kPageMonitor)) {
    DestroyPage(page);
    return FALSE;
  }
  shortExPage_ = std::move(page);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateF10() {
  if (m_pF10) return TRUE;
  auto page = MakeDeskF10Window(kF10Resources);
  // Created without WS_VISIBLE, at the current page rectangle.
  if (!page->CreatePage("CKivDesk_Wnd_Invesment", WS_CHILD, PageRect(), this, kIdcF10)) {
    DestroyPage(page);
    return FALSE;
  }
  m_pF10 = std::move(page);
  return TRUE;
}

BOOL CRYKIVDeskDlg::CreateFromRow(DeskPage& made, int page) {
  const DeskPageRow* row = DeskPageRowOf(page);
  // The page is a visible child with its row's window name and control id. A page without a row
  // gives FALSE.
  return row && made.CreatePage(row->windowName, WS_CHILD | WS_VISIBLE, PageRect(), this, row->controlId);
}

BOOL CRYKIVDeskDlg::CreatePageWindow(int page) {
  switch (page) {
    // The watch list is made only in OnInitDialog. This only reports whether its window exists.
    case kPageWatchList: return watchList_ && watchList_->Window().m_hWnd;
    case kPageMonitor: return CreateShortEx();
    case kPageSectors: return CreateGenre();
    case kPageStockView: return CreateKLineView();
    case kPageRobot: {
      if (robotPage_) return TRUE;
      auto robot = MakeDeskRobotPage(PageResources(kPageRobot));
      if (!CreateFromRow(*robot, kPageRobot)) {
        DestroyPage(robot);
        return FALSE;
      }
      robotPage_ = std::move(robot);
      // InitPanes runs once, right after the robot page's window is first made.
      robotPage_->InitPanes();
      return TRUE;
    }
    default: {
      if (page < 0 || page >= kPageCount) return FALSE;
      // Other page numbers share pages_, indexed by page number.
      std::unique_ptr<DeskPage>& slot = pages_[static_cast<size_t>(page)];
      if (slot) return TRUE;
      auto made = MakeDeskPage(page, PageResources(page));
      if (!CreateFromRow(*made, page)) {
        DestroyPage(made);
        return FALSE;
      }
      slot = std::move(made);
      return TRUE;
    }
  }
}

// Returns page objects as they are and never creates one.
DeskPage* CRYKIVDeskDlg::PageWindow(int page) const {
  switch (page) {
    case kPageWatchList: return watchList_.get();
    case kPageMonitor: return shortExPage_.get();
    case kPageSectors: return genrePage_.get();
    case kPageStockView: return stockView_.get();
    case kPageRobot: return robotPage_.get();
    default:
      if (page < 0 || page >= kPageCount) return nullptr;
      return pages_[static_cast<size_t>(page)].get();
  }
}

CWnd* CRYKIVDeskDlg::PageCWnd(int page) const {
  DeskPage* window = PageWindow(page);
  // A page object without a window counts as no window.
  if (!window || !window->Window().m_hWnd) return nullptr;
  return &window->Window();
}

CKivDesk_Button* CRYKIVDeskDlg::PageButton(int slot) const {
  if (slot < 0 || slot >= kPageButtonSlots) return nullptr;
  return m_pButtons[static_cast<size_t>(slot)].get();
}

CKivDesk_Dlg_Msg* CRYKIVDeskDlg::AlertInSlot(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(m_pAlertSlots.size())) return nullptr;
  return m_pAlertSlots[static_cast<size_t>(slot)].get();
}

BOOL CRYKIVDeskDlg::NoticesOn() {
  OldReadLock read(&m_lock);
  return m_bNotices;
}

BOOL CRYKIVDeskDlg::SearchOpen() {
  OldReadLock read(&m_lock);
  return m_bSearchOpen;
}

BOOL CRYKIVDeskDlg::CopyDataTab() {
  OldReadLock read(&m_lock);
  return m_bCopyDataTab;
}

// --- Layout ----------------------------------------------------------------

CRect CRYKIVDeskDlg::PageRect() {
  CRect client;
  GetClientRect(&client);
  return PageArea(client.Width(), client.Height());
}

// Worked example: compact, with title 30, tab 25 and strip 24 on a page other than the watch list
// and news, gives top = 30 + 25 - 1 + 24 = 78. Maximised gives top 30 and left = button column
// width + 1.
CRect CRYKIVDeskDlg::PageArea(int cx, int cy) {
  // Below the title (and in the compact state the two tab rows), right of
  // the button column when maximised, above the status bar.
  CRect page(0, 0, cx, cy);
  const bool maximised = m_nWndState != 1;
  if (!maximised) {
    page.top += titleHeight_ + tabHeight_ - 1;
    if (m_nPage != kPageWatchList && m_nPage != kPageNews) page.top += tab2Height_;
  } else {
    page.top += titleHeight_;
    page.left += buttonColumnWidth_ + 1;
  }
  page.right -= 1;
  page.bottom -= 1;
  // Every call refreshes statusHeight_: text height + 8, in the normal font when maximised and the
  // small font when compact.
  statusHeight_ = TextHeight(this, maximised ? UiTheme().lfNormal : UiTheme().lfSmall, kStatusMeasureText) + 8;
  page.bottom -= statusHeight_;
  return page;
}

void CRYKIVDeskDlg::OnSize(UINT type, int cx, int cy) {
  CKivDialogBase::OnSize(type, cx, cy);
  LayOut(cx, cy);
}

void CRYKIVDeskDlg::LayOut(int cx, int cy) {
  // A zero width or height marks the window minimised and leaves every child where it was.
  if (cx == 0 || cy == 0) {
    m_bMinimized = TRUE;
    return;
  }
  if (m_pTitle) m_pTitle->MoveWindow(0, 0, cx, titleHeight_);
  // When the compact layout finds the stock view current, it hides the view and brings back
  // m_nLastPage, which is never the stock view.
  if (m_nWndState == 1 && m_nPage == kPageStockView && !m_bMinimized) {
    if (CWnd* view = PageCWnd(kPageStockView)) view->ShowWindow(SW_HIDE);
    m_nPage = m_nLastPage;
  }

  const bool maximised = m_nWndState != 1;
  if (!maximised) {
    // Compact: the button column, server strip and head photo are hidden, and both tab strips span
    // the full width.
    for (auto& button : m_pButtons) {
      if (button) button->ShowWindow(SW_HIDE);
    }
    if (m_pServerAddr) m_pServerAddr->ShowWindow(SW_HIDE);
    if (m_pHeadPhoto) m_pHeadPhoto->ShowWindow(SW_HIDE);
    if (m_pTab) {
      m_pTab->MoveWindow(0, titleHeight_, cx, tabHeight_);
      m_pTab->ShowWindow(SW_SHOW);
    }
    if (m_pTab2) {
      m_pTab2->MoveWindow(0, titleHeight_ + tabHeight_, cx, tab2Height_);
      m_pTab2->ShowWindow(SW_SHOW);
    }
  } else {
    for (int slot = 0; slot < kPageButtonSlots; ++slot) {
      CKivDesk_Button* button = PageButton(slot);
      if (!button) continue;
      // The robot page's button stays hidden even when maximised.
      button->ShowWindow(DeskPageOfButtonSlot(slot) == kPageRobot ? SW_HIDE : SW_SHOW);
    }
    // The button column: the head photo fills the gap between the title and
    // the first button, the server strip its bottom rows.
    CreateServerAddr();
    CreateHeadPhoto();
    const int columnWidth = buttonColumnWidth_;
    // Used only when there is no slot 0 button to measure.
    int firstButtonTop = titleHeight_ + tabHeight_ + kButtonColumnTop;
    if (CKivDesk_Button* first = PageButton(0)) {
      CRect rect;
      first->GetWindowRect(&rect);
      ScreenToClient(&rect);
      firstButtonTop = rect.top;
    }
    if (m_pHeadPhoto) {
      // Example: title 30 and first button at 120 give a photo 90 high.
      m_pHeadPhoto->MoveWindow(0, titleHeight_, columnWidth + 1, std::max(0, firstButtonTop - titleHeight_));
      m_pHeadPhoto->ShowWindow(SW_SHOW);
    }
    if (m_pServerAddr) {
      // The server strip takes the bottom 30 rows of the column.
      m_pServerAddr->MoveWindow(0, cy - kServerStripHeight, columnWidth + 1, kServerStripHeight);
      m_pServerAddr->ShowWindow(SW_SHOW);
    }
    if (m_pTab) m_pTab->ShowWindow(SW_HIDE);
    if (m_pTab2) m_pTab2->ShowWindow(SW_HIDE);
  }

  const CRect page = PageArea(cx, cy);

  // Mode 2 places a page maximised, mode 1 compact.
  PlaceCurrentPage(maximised ? 2 : 1, page);
  if (maximised && pendingPageButton_ != 0) {
    // Posted once, and clearing it makes later layouts skip it.
    PostMessage(WM_KIV_SELECT, pendingPageButton_, 0);
    pendingPageButton_ = 0;
  }

  // The stock view is resized whether or not it is shown.
  if (stockView_ && stockView_->Window().m_hWnd) stockView_->Window().MoveWindow(&page);
  if (m_pToolBar) {
    m_pToolBar->SetWideMode(maximised);
    // The ticker fills the space below the page down to the window's bottom: with cy 600 and
    // page.bottom 579 it sits at y 580 and is 20 high.
    m_pToolBar->MoveWindow(page.left, page.bottom + 1, cx - page.left, cy - page.bottom - 1);
    m_pToolBar->ShowWindow(SW_SHOW);
  }
  // The side dialog is docked under the window after every layout.
  DockSideDialog();
}

void CRYKIVDeskDlg::PlaceCurrentPage(int mode, const CRect& pageRect) {
  switch (m_nPage) {
    case kPageWatchList:
    case kPageNews:
      // These pages hide the second strip, matching PageArea, which leaves its height out for
      // them.
      if (m_pTab2) m_pTab2->ShowWindow(SW_HIDE);
      if (DeskPage* page = PageWindow(m_nPage)) page->PlacePane(mode, pageRect);
      break;
    case kPageMarkRisk:
    case kPageInvestment:
    case kPageRobot:
      if (mode == 1) {
        // These pages have no compact form: the compact panel shows the
        // watch list again.
        OnSelectPage(kIdcTabSmall, 0);
      } else if (m_nPage == kPageMarkRisk) {
        if (DeskPage* page = PageWindow(m_nPage)) page->PlacePane(mode, pageRect);
      }
      break;
    // The stock view is sized in LayOut instead.
    case kPageStockView: break;
    default:
      if (DeskPage* page = PageWindow(m_nPage)) page->PlacePane(mode, pageRect);
      break;
  }
}

void CRYKIVDeskDlg::DockSideDialog() {
  // Only a side dialog that is made and shown is moved.
  if (!m_pStockDlg || !m_pStockDlg->Window().m_hWnd || !m_pStockDlg->IsShown()) return;
  CRect window;
  GetWindowRect(&window);
  // Same size as the main window, one pixel below its bottom edge.
  m_pStockDlg->Window().MoveWindow(window.left, window.bottom + 1, window.Width(), window.Height());
}

void CRYKIVDeskDlg::HideOtherPages(int keep) {
  for (int page = 0; page < kPageCount; ++page) {
    if (page == keep) continue;
    // Pages without a window are skipped, and nothing is created.
    if (CWnd* window = PageCWnd(page)) window->ShowWindow(SW_HIDE);
  }
}

void CRYKIVDeskDlg::ShowRobotOverview() {
  if (!robotPage_ || !robotPage_->Window().m_hWnd) return;
  CWnd& robot = robotPage_->Window();
  // The overview message is posted, the page is set to its overview, its curve refreshed and its
  // timer stopped.
  robot.PostMessage(WM_KIV_PAGE_OVERVIEW, 0, 0);
  robotPage_->SetOverview();
  robotPage_->RefreshCurve();
  robot.KillTimer(kRobotPageTimer);
}

void CRYKIVDeskDlg::SwitchToPage(int page) {
  // A page number out of range is ignored.
  if (page < 0 || page >= kPageCount) return;
  ChoosePage(page);
  ShowPage();
}

void CRYKIVDeskDlg::ChoosePage(int page) {
  // The page chosen is also the one maximising and leaving the stock view
  // come back to; the stock view itself is never that page.
  m_nPage = page;
  if (page != kPageStockView) m_nLastPage = page;
}

void CRYKIVDeskDlg::ShowPage() {
  // F10 is made on the first switch and hidden on every later one.
  if (!m_pF10) {
    CreateF10();
  } else if (m_pF10->Window().m_hWnd) {
    m_pF10->Window().ShowWindow(SW_HIDE);
  }
  HideOtherPages(m_nPage);
  // Leaving the stock view clears its active flags.
  if (m_nPage != kPageStockView && stockView_) stockView_->ClearActiveFlags();

  switch (m_nPage) {
    case kPageStockView:
      // Shown only by opening a stock.
      if (CWnd* view = PageCWnd(kPageStockView)) view->ShowWindow(SW_SHOW);
      break;
    case kPageMonitor:
      if (CreateShortEx()) {
        shortExPage_->SetListFont(true);
        shortExPage_->Window().ShowWindow(SW_SHOW);
      }
      break;
    case kPageSectors:
      // An existing sector page is asked to show its list, while a new one is just created
      // visible.
      if (genrePage_) {
        genrePage_->ShowSectorList();
      } else {
        CreateGenre();
      }
      break;
    case kPageRobot:
      if (CreatePageWindow(kPageRobot)) {
        ShowRobotOverview();
        robotPage_->Window().ShowWindow(SW_SHOW);
      }
      break;
    default:
      if (CreatePageWindow(m_nPage)) {
        if (CWnd* window = PageCWnd(m_nPage)) window->ShowWindow(SW_SHOW);
      }
      break;
  }
  CRect client;
  GetClientRect(&client);
  // A fresh layout gives the newly shown page its rectangle through PlaceCurrentPage.
  LayOut(client.Width(), client.Height());
}
