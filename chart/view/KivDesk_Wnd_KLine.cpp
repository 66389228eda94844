/*
 * Hosts the stock view. It builds the period and sector strips, the buttons, the chart, the
 * indicator pane, the industry list and the service-made panes, places them through the layout
 * function, and routes the program's messages among them. Creation runs OnCreate, then
 * CreateChildren, then Layout, then InitMarkButtons. Every later resize, show or period change
 * goes back through Layout, which reads the strips' selections and the modes and applies one
 * placement to each child slot. Messages go to the chart/pane relay first. For the rest, objects
 * posted on the heap are adopted into unique_ptr and then either posted on to a pane or freed.
 * OnDestroy removes each child's window before its object.
 */
#include "chart/view/KivDesk_Wnd_KLine.h"

#include <algorithm>
#include <iterator>

#include "chart/engine/ChartIds.h"
#include "chart/engine/CrosshairBarSummary.h"
#include "chart/engine/window/KIVKLineBlock.h"
#include "chart/indicators/KivDesk_Wnd_Index.h"
#include "chart/view/IndustryRowCells.h"
#include "chart/view/StockViewIds.h"
#include "data/BS5Record.h"
#include "net/KivMessages.h"
#include "platform/gdi/Bitmap.h"
#include "platform/post/Posting.h"
#include "platform/sys/ByteOrder.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/DeskPageCommands.h"

using namespace kiv;  // NOLINT: the chart's and the layout's vocabulary

namespace {

using kiv::AdoptPosted;
using kiv::PostOwned;

// The buttons in the order the view makes them, with their layout slots.
struct ViewButton {
  // The control id, and the key Button looks up.
  UINT id;
  // The layout slot ChildWindow matches against.
  int slot;
  const char* caption;
  bool markSkin;  // the mark buttons' skin (253/252), else the caption-button bitmaps
};
// Button and ChildWindow read buttons_[i] beside kButtons[i], so this order is the order buttons_
// is stored in, and buttons_ may hold no more entries than this table.
constexpr ViewButton kButtons[] = {
    {kIdcViewShortStocks, kViewButtonShortStocks, "短线机会", true},
    {kIdcViewShortIndices, kViewButtonShortIndices, "短线机会", true},
    {kIdcViewExRights, kViewButtonExRights, "复权", false},
    {kIdcViewAddWatch, kViewButtonAddWatch, "+自选股", false},
    {kIdcViewMidTerm, kViewButtonMidTerm, "中线机会", true},
    {kIdcViewAdvice, kViewButtonAdvice, "投顾", false},
    {kIdcViewEnlarge, kViewButtonEnlarge, nullptr, false},
    {kIdcViewRestore, kViewButtonRestore, nullptr, false},
    {kIdcViewHoldingToggle, kViewButtonHoldingToggle, nullptr, false},
};

// A pane kind is both its index in panes_ and, in ChildWindow, its layout slot.
constexpr size_t PaneIndex(StockViewPaneKind kind) { return static_cast<size_t>(kind); }

}  // namespace

// Copies at most kStockViewBitmapCount ids. Extra ids are ignored, and slots past a short list
// keep their default.
CKivDesk_Wnd_KLine::CKivDesk_Wnd_KLine(const std::vector<UINT>& bitmapIds, StockViewServices services)
    : services_(services) {
  for (size_t i = 0; i < kStockViewBitmapCount && i < bitmapIds.size(); ++i) bitmapIds_[i] = bitmapIds[i];
}

// DestroyWindow runs OnDestroy, which takes down the children while their objects still exist.
CKivDesk_Wnd_KLine::~CKivDesk_Wnd_KLine() {
  // Children first (each window before its object), then the view's own.
  DestroyWindow();
}

BOOL CKivDesk_Wnd_KLine::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

void CKivDesk_Wnd_KLine::PlacePane(int mode, const RECT& rect) { PlaceOrHide(*this, mode, rect); }

// ---- creation ----------------------------------------------------------------

int CKivDesk_Wnd_KLine::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  maskDialog_.Create(this);
  // The tab bitmap's height becomes the strip band's height. A zero id or a failed load keeps the
  // earlier tabHeight_.
  SetFocus();
  {
    CBitmap tab;
    BITMAP info{};
    if (bitmapIds_[0] && tab.LoadBitmap(bitmapIds_[0]) && tab.GetBitmap(&info)) tabHeight_ = info.bmHeight;
  }
  // The tooltip attaches to buttons made here, and InitMarkButtons needs the chart, so the
  // children come first.
  CreateChildren();
  CreateToolTip();
  Layout(isIndex_);
  InitMarkButtons();
  return 0;
}

// Each child is made only while its pointer is empty, so a second call adds only the missing ones.
// All start at an empty rectangle, and Layout places them.
void CKivDesk_Wnd_KLine::CreateChildren() {
  const CRect none(0, 0, 0, 0);
  if (!periodTab_) {
    auto tab = std::make_unique<CKivDesk_Wnd_Tab>(bitmapIds_[0], bitmapIds_[1], bitmapIds_[2], kViewTabSelectedText,
                                                  TRUE, FALSE);
    // On a failed Create the strip object is dropped at the end of the scope, and periodTab_ stays
    // null. Every later use checks for that.
    if (tab->Create(nullptr, "StockTab", WS_CHILD | WS_VISIBLE, none, this, kIdcViewPeriodTab)) {
      tab->SetTextInset(20);
      tab->SetItemCount(kViewPeriodTabItems);
      static const char* const kTexts[] = {"分时",   "日K",   "1分钟", "5分钟", "15分钟",
                                           "30分钟", "1小时", "周K",   "月K",   "F10"};
      for (int i = 0; i < 10; ++i) tab->SetItemText(i, kTexts[i]);
      // The time-share page needs the tick pane: the strip starts on the
      // day chart and goes to item 0 once the tick pane is made (below).
      tab->SetCurSel(kViewTabDay);
      periodTab_ = std::move(tab);
    }
  }
  CreateIndustryList();
  CreatePanesMade(StockViewPaneMade::kFirst);
  if (!sectorTab_) {
    auto tab = std::make_unique<CKivDesk_Wnd_Tab>(bitmapIds_[0], bitmapIds_[1], bitmapIds_[2], kViewTabSelectedText,
                                                  TRUE, FALSE);
    if (tab->Create(nullptr, "StockTab", WS_CHILD | WS_VISIBLE, none, this, kIdcViewSectorTab)) {
      tab->SetTextInset(20);
      tab->SetItemCount(kViewSectorTabItems);
      tab->SetItemText(0, "日K");
      tab->SetItemText(1, "周K");
      tab->SetItemText(2, "月K");
      sectorTab_ = std::move(tab);
    }
  }
  CreateButtons();
  if (!chart_) {
    auto chart = std::make_unique<CKIVKLineBlock>(services_.chart, services_.config, services_.dialogs);
    if (chart->Create(nullptr, "StockBlock1", WS_CHILD | WS_VISIBLE, none, this, kIdcViewChart)) {
      // The chart starts hidden, and OnShowWindow decides whether it shows.
      chart->ShowWindow(SW_HIDE);
      chart_ = std::move(chart);
    }
  }
  if (!indexPane_) {
    // The pane opens on KDJ and takes its strip face and separator from bitmap slots 3 and 4.
    auto pane = std::make_unique<CKivDesk_Wnd_Index>("KDJ", bitmapIds_[3], bitmapIds_[4]);
    if (pane->Create(nullptr, "StockIndex", WS_CHILD | WS_VISIBLE, none, this, kIdcViewIndexPane)) {
      pane->ShowWindow(SW_HIDE);
      indexPane_ = std::move(pane);
    }
  }
  CreatePanesMade(StockViewPaneMade::kAfter);
  // The relay is rebuilt over the pointers as they stand now. The lambda reads chart_ each time it
  // is called.
  relay_ = ChartPaneRelay(chart_.get(), indexPane_.get(), [this] { return ChartShown(); });
  // With a tick pane the view opens its stocks on the time-share page.
  if (periodTab_ && Pane(StockViewPaneKind::kTickPane)) periodTab_->SetCurSel(kViewTabTick);
}

// Stops at the first button that fails to create and returns FALSE, which leaves the later slots
// empty. Button then returns null for those.
BOOL CKivDesk_Wnd_KLine::CreateButtons() {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]) continue;
    const ViewButton& made = kButtons[i];
    UINT normal = made.markSkin ? kIdbViewMarkButton : bitmapIds_[8];
    UINT active = made.markSkin ? kIdbViewMarkButtonActive : bitmapIds_[9];
    // The three captionless buttons replace the shared skins with their own bitmap pairs.
    if (made.id == kIdcViewEnlarge) normal = kIdbViewEnlarge, active = kIdbViewEnlargeActive;
    if (made.id == kIdcViewRestore) normal = kIdbViewRestore, active = kIdbViewRestoreActive;
    if (made.id == kIdcViewHoldingToggle) normal = kIdbViewHoldingToggle, active = kIdbViewHoldingToggleActive;
    // Owner-drawn: the view leaves WM_DRAWITEM to the default, which hands
    // it to the button, and the button paints itself.
    auto button = std::make_unique<CKivDesk_Button>(normal, active, made.caption);
    if (!button->Create("", kViewButtonStyle, CRect(0, 0, 0, 0), this, made.id)) return FALSE;
    // Captionless buttons light on hover. Of these, only enlarge is visible at first, and the
    // others wait for a layout to show them.
    if (made.caption == nullptr) {
      button->EnableHover(TRUE);
      if (made.id != kIdcViewEnlarge) button->ShowWindow(SW_HIDE);
    }
    buttons_[i] = std::move(button);
  }
  return TRUE;
}

// Makes every pane of kStockViewPanes that belongs to this stage, in table order.
void CKivDesk_Wnd_KLine::CreatePanesMade(StockViewPaneMade made) {
  for (const StockViewPaneRow& row : kStockViewPanes) {
    if (row.made == made) CreatePaneOf(row.kind);
  }
}

void CKivDesk_Wnd_KLine::CreatePaneOf(StockViewPaneKind kind) {
  std::unique_ptr<StockViewPane>& slot = panes_[PaneIndex(kind)];
  // A filled slot or a missing factory does nothing. A null from the factory also leaves the slot
  // empty, so callers of Pane must check for null.
  if (slot || !services_.panes) return;
  const StockViewPaneRow& row = StockViewPaneRowOf(kind);
  std::unique_ptr<StockViewPane> pane = services_.panes->MakePane(kind, bitmapIds_);
  if (!pane) return;
  // A half-made window is destroyed before its object is dropped.
  if (!pane->CreatePane(row.windowName, row.style, CRect(0, 0, 0, 0), this, row.id)) {
    if (pane->Window().m_hWnd) pane->Window().DestroyWindow();
    return;
  }
  // The F10 viewer waits hidden for its item.
  if (row.shows == StockViewPaneShows::kOnF10) pane->Window().ShowWindow(SW_HIDE);
  slot = std::move(pane);
}

// Builds the four-column member list under the header cells. The first three columns stay frozen,
// and the list stays hidden until a layout shows it.
void CKivDesk_Wnd_KLine::CreateIndustryList() {
  if (industryList_ || !services_.panes) return;
  std::unique_ptr<StockViewIndustryList> list = services_.panes->MakeIndustryList();
  if (!list) return;
  if (!list->CreateList("KIV_LIST_Idus", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kIdcViewIndustryList)) {
    if (list->Window().m_hWnd) list->Window().DestroyWindow();
    return;
  }
  list->SetFontIndirect(&UiTheme().lfNormal);
  list->SetColumnCount(4);
  const std::array<KivListCell, 4> header = kiv::IndustryHeaderCells();
  for (int i = 0; i < 4; ++i) list->SetColumn(i, &header[static_cast<size_t>(i)]);
  list->SetAutoFitColumns(TRUE);
  list->SetFrozenColumnCount(3);
  list->Window().ShowWindow(SW_HIDE);
  industryList_ = std::move(list);
}

void CKivDesk_Wnd_KLine::CreateToolTip() {
  // Without a tooltip window the buttons simply have no tips. PreTranslateMessage checks for the
  // window before relaying.
  if (!toolTip_.Create(this, TRUE)) return;
  if (CKivDesk_Button* enlarge = Button(kIdcViewEnlarge)) {
    toolTip_.AddTool(enlarge, "<b>点击可以放大K线图,方便查看", kIdiViewTip);
  }
  if (CKivDesk_Button* restore = Button(kIdcViewRestore)) {
    toolTip_.AddTool(restore, "<b>点击可以还原K线图,以便了解更多信息", kIdiViewTip);
  }
  toolTip_.EnableNotify(TRUE);
  toolTip_.SetDefaultFont();
  toolTip_.SetColor(18, 0xDFFFFF);
  toolTip_.SetColor(19, 0xACC0C0);
  toolTip_.SetColor(20, 0x708080);
  toolTip_.SetFillEffect(13, 10);
  toolTip_.SetToolOption(0x01);
}

// The chart starts on day bars with ex-rights prices, short-term marks and
// index marks on; the buttons show that.
void CKivDesk_Wnd_KLine::InitMarkButtons() {
  if (!chart_) return;
  chart_->ToggleExRights();
  ShowBit(kIdcViewExRights, kiv::kExRightsBit);
  chart_->ToggleShortMarks();
  ShowBit(kIdcViewShortStocks, kiv::kShortMarksBit);
  // Index marks are set as a bit rather than toggled, so setting them again leaves them on.
  SetDisplayBits(DisplayBits() | kiv::kIndexMarksBit);
  ShowBit(kIdcViewShortIndices, kiv::kIndexMarksBit);
}

void CKivDesk_Wnd_KLine::OnDestroy() {
  // The timer stops first, so no industry request fires while the children are going.
  KillTimer(kViewIndustryTimer);
  // Each child's window goes before its object; the network's handlers
  // bound to this view stopped when its token was revoked.
  for (auto& pane : panes_) {
    if (pane && pane->Window().m_hWnd) pane->Window().DestroyWindow();
    pane.reset();
  }
  if (industryList_ && industryList_->Window().m_hWnd) industryList_->Window().DestroyWindow();
  industryList_.reset();
  // The relay is cleared before the pane and the chart go. A message relayed in between finds null
  // pointers and is dropped.
  relay_.SetWindows(nullptr, nullptr);
  if (indexPane_) indexPane_->DestroyWindow();
  indexPane_.reset();
  if (chart_) chart_->DestroyWindow();
  chart_.reset();
  for (auto& button : buttons_) {
    if (button) button->DestroyWindow();
    button.reset();
  }
  if (sectorTab_) sectorTab_->DestroyWindow();
  sectorTab_.reset();
  if (periodTab_) periodTab_->DestroyWindow();
  periodTab_.reset();
  // The tooltip and the mask dialog are members, destroyed here only when they have a window.
  if (toolTip_.m_hWnd) toolTip_.DestroyWindow();
  if (maskDialog_.m_hWnd) maskDialog_.DestroyWindow();
  CWnd::OnDestroy();
}

// ---- children --------------------------------------------------------------------

CKivDesk_Button* CKivDesk_Wnd_KLine::Button(UINT id) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (kButtons[i].id == id) return buttons_[i].get();
  }
  return nullptr;
}

StockViewPane* CKivDesk_Wnd_KLine::Pane(StockViewPaneKind kind) const { return panes_[PaneIndex(kind)].get(); }

// Fixed children are checked first, then button slots, then pane kinds, so a pane of the same
// number as a fixed or button slot is never returned. A null result makes Layout skip the slot.
CWnd* CKivDesk_Wnd_KLine::ChildWindow(int slot) const {
  switch (slot) {
    case kViewPeriodTab: return periodTab_.get();
    case kViewSectorTab: return sectorTab_.get();
    case kViewIndustryList: return industryList_ ? &industryList_->Window() : nullptr;
    case kViewChart: return chart_.get();
    case kViewIndexPane: return indexPane_.get();
    default: break;
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (kButtons[i].slot == slot) return buttons_[i].get();
  }
  if (slot >= 0 && slot < kStockViewPaneKinds) {
    StockViewPane* pane = Pane(static_cast<StockViewPaneKind>(slot));
    return pane ? &pane->Window() : nullptr;
  }
  return nullptr;
}

// With no strip this reads as item 0, the first item.
int CKivDesk_Wnd_KLine::PeriodItem() const { return periodTab_ ? periodTab_->GetCurSel() : 0; }

// This reads the chart model's own shown flag, not the window's visibility.
bool CKivDesk_Wnd_KLine::ChartShown() const { return chart_ && chart_->Model().IsShown(); }

bool CKivDesk_Wnd_KLine::PaneShown() const { return relay_.PaneShown(); }

// ---- layout ----------------------------------------------------------------------

kiv::StockViewLayoutInput CKivDesk_Wnd_KLine::LayoutInput(BOOL isIndex) const {
  kiv::StockViewLayoutInput in;
  GetClientRect(&in.client);
  in.tabHeight = tabHeight_;
  in.isIndex = isIndex != FALSE;
  in.stock = m_StockId;
  in.periodItem = PeriodItem();
  in.sectorItem = sectorTab_ ? sectorTab_->GetCurSel() : 0;
  in.stockMode = stockMode_;
  in.indexMode = indexMode_;
  in.sectorMode = sectorMode_;
  return in;
}

void CKivDesk_Wnd_KLine::Layout(BOOL isIndex) {
  // Before the window exists there is nothing to place, and isIndex_ keeps its old value.
  if (!m_hWnd) return;
  kiv::StockViewLayoutInput in = LayoutInput(isIndex);
  isIndex_ = isIndex;
  kiv::StockViewLayoutResult result = kiv::LayOutStockView(in);
  // An arrangement that closes the F10 viewer while its tab is selected
  // (a resize, another stock) goes back to the page F10 was opened from,
  // so the strip never shows F10 over a chart.
  if (result.closesF10 && f10Shown_ && in.periodItem == kViewTabF10 && periodTab_) {
    CloseF10Page();
    in.periodItem = PeriodItem();
    result = kiv::LayOutStockView(in);
  }
  // The index arrangement makes its contribution pane on first use; a
  // program without one leaves the slot empty and lays out the rest.
  if (result.needsContribution) {
    // This pane comes after the result is computed. ChildWindow now finds it, so the loop below
    // places it in this same pass.
    CreatePanesMade(StockViewPaneMade::kForIndex);
  }
  if (result.closesF10) HideF10Viewer();
  // A placement with move false keeps the child's rectangle, and one with show below 0 keeps its
  // visibility.
  for (int slot = 0; slot < kiv::kStockViewChildCount; ++slot) {
    const kiv::ChildPlacement& place = result.children[static_cast<size_t>(slot)];
    CWnd* child = ChildWindow(slot);
    if (!child || !child->m_hWnd) continue;
    if (place.move) child->MoveWindow(&place.rect);
    if (place.show >= 0) child->ShowWindow(place.show ? SW_SHOW : SW_HIDE);
  }
  // One request goes out now. The timer then repeats the request every kViewIndustryMs while
  // OnTimer allows it.
  if (result.requestsIndustry && services_.chart.net) {
    kiv::RequestKLineIndustryLocked(this, *services_.chart.net);
    SetTimer(kViewIndustryTimer, kViewIndustryMs);
  }
  lastLayout_ = result;
}

void CKivDesk_Wnd_KLine::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(isIndex_);
}

void CKivDesk_Wnd_KLine::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  // Panes shown beside the chart appear only in stock mode 1 or on the time-share page.
  const bool besideChart = show && (stockMode_ == 1 || PeriodItem() == kViewTabTick);
  ShowPanes(StockViewPaneShows::kBesideChart, besideChart);
  if (periodTab_) periodTab_->ShowWindow(show ? SW_SHOW : SW_HIDE);
  ShowPanes(StockViewPaneShows::kWithView, show);
  // The F10 viewer is hidden both on show and on hide.
  HideF10Viewer();
  // Coming back after leaving on F10 lands on the time-share page (the day
  // chart while the program has no tick pane).
  if (periodTab_ && periodTab_->GetCurSel() == kViewTabF10) {
    periodTab_->SetCurSel(Pane(StockViewPaneKind::kTickPane) ? kViewTabTick : kViewTabDay);
  }
  if (show) {
    // Layout runs before the chart and the pane are shown or hidden, so the time-share page's
    // choice below wins over the layout's.
    Layout(isIndex_);
    const bool tickPage = PeriodItem() == kViewTabTick;
    if (chart_) chart_->ShowWindow(tickPage ? SW_HIDE : SW_SHOW);
    if (indexPane_) indexPane_->ShowWindow(tickPage ? SW_HIDE : SW_SHOW);
    ShowPanes(StockViewPaneShows::kOnTickPage, tickPage);
  } else {
    if (chart_) chart_->ShowWindow(SW_HIDE);
    if (indexPane_) indexPane_->ShowWindow(SW_HIDE);
    ShowPanes(StockViewPaneShows::kOnTickPage, false);
  }
  // RelayStepKey passes step keys on only while this is set.
  shown_ = show;
}

// Touches only rows of the given kind whose pane was made.
void CKivDesk_Wnd_KLine::ShowPanes(StockViewPaneShows shows, bool shown) {
  for (const StockViewPaneRow& row : kStockViewPanes) {
    StockViewPane* pane = row.shows == shows ? Pane(row.kind) : nullptr;
    if (pane) pane->Window().ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
}

// ---- painting and input ----------------------------------------------------------

BOOL CKivDesk_Wnd_KLine::OnEraseBkgnd(CDC*) { return TRUE; }

// Fills the whole client with the theme background, and OnEraseBkgnd skips the erase for that
// reason.
void CKivDesk_Wnd_KLine::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, UiTheme().clrBack);
}

// Returning TRUE decides the cursor for the view and its children alike. Only the seven captioned
// and enlarge buttons get the hand, and the others get the arrow.
BOOL CKivDesk_Wnd_KLine::OnSetCursor(CWnd* wnd, UINT, UINT) {
  static constexpr UINT kHandOver[] = {kIdcViewShortStocks, kIdcViewShortIndices, kIdcViewExRights, kIdcViewAddWatch,
                                       kIdcViewMidTerm,     kIdcViewAdvice,       kIdcViewEnlarge};
  bool hand = false;
  for (UINT id : kHandOver) {
    CKivDesk_Button* button = Button(id);
    if (wnd && button && wnd->m_hWnd == button->m_hWnd) hand = true;
  }
  ::SetCursor(hand ? ::LoadCursor(nullptr, MAKEINTRESOURCE(kIdcHandCursor)) : ::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

void CKivDesk_Wnd_KLine::OnLButtonUp(UINT flags, CPoint point) {
  // The point goes on in this view's own client coordinates.
  if (ChartShown()) chart_->PostMessage(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
  CWnd::OnLButtonUp(flags, point);
}

void CKivDesk_Wnd_KLine::OnTimer(UINT_PTR id) {
  if (id != kViewIndustryTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // Only fourth-board stocks keep refreshing. For any other stock the timer stops at its next
  // tick.
  if (StockMarket(m_StockId) == kMarketFourthBoard) {
    if (services_.chart.net) kiv::RequestKLineIndustry(this, *services_.chart.net);
    SetTimer(kViewIndustryTimer, kViewIndustryMs);
  } else {
    KillTimer(kViewIndustryTimer);
  }
}

BOOL CKivDesk_Wnd_KLine::PreTranslateMessage(MSG* msg) {
  if (toolTip_.m_hWnd) toolTip_.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

// ---- relays ---------------------------------------------------------------------

void CKivDesk_Wnd_KLine::RepaintIndexPane() { relay_.RepaintPane(); }

// The pane is asked to redraw even without a chart. RepaintPane does nothing while the pane is
// hidden.
void CKivDesk_Wnd_KLine::ZoomIn() {
  if (chart_) {
    int steps = 1;
    chart_->ZoomIn(&steps);
  }
  RepaintIndexPane();
}

void CKivDesk_Wnd_KLine::ZoomOut() {
  if (chart_) {
    int steps = 1;
    chart_->ZoomOut(&steps);
  }
  RepaintIndexPane();
}

void CKivDesk_Wnd_KLine::SelectTab(int item) {
  if (periodTab_) periodTab_->SetCurSel(item);
}

void CKivDesk_Wnd_KLine::OnChartMouse(WPARAM wParam, LPARAM lParam) {
  // The summary is this view's from the post on: handed to the money-flow
  // pane when it shows, freed here otherwise.
  std::unique_ptr<kiv::CrosshairBarSummary> summary = AdoptPosted<kiv::CrosshairBarSummary>(wParam);
  relay_.FollowChartCrosshair();
  StockViewPane* finance = Pane(StockViewPaneKind::kFinance);
  // The finance pane gets only the stock code, read little-endian from the summary, or 0 without a
  // summary. It gets it only when lParam is nonzero.
  if (lParam != 0 && finance && finance->IsShownFlag()) {
    const uint32_t stock = summary ? kiv::LoadLe32(summary->bytes + kiv::CrosshairBarSummary::kStockOffset) : 0;
    finance->Window().PostMessage(WM_KIV_CROSSHAIR_INFO, stock, lParam);
  }
  if (!summary) return;
  StockViewPane* flow = Pane(StockViewPaneKind::kMoneyFlow);
  // PostOwned takes the summary. When the money-flow pane is absent or hidden, the summary is
  // freed as the function returns.
  if (flow && flow->IsShownFlag()) PostOwned(flow->Window().m_hWnd, WM_KIV_CROSSHAIR_INFO, std::move(summary), lParam);
}

// Returns true only when a strip's selection changed, and callers lay the view out again only
// then.
bool CKivDesk_Wnd_KLine::OnChartPeriod(WPARAM wParam, LPARAM lParam) {
  const auto period = static_cast<DataType>(wParam);
  // lParam 4 marks a sector instrument. Its three known data types map to sector items 0 to 2, and
  // any other type changes nothing.
  if (lParam == 4) {
    int item = -1;
    if (period == 20000017) item = 0;
    if (period == 20000022) item = 1;
    if (period == 20000023) item = 2;
    if (item < 0 || !sectorTab_ || sectorTab_->GetCurSel() == item) return false;
    sectorTab_->SetCurSel(item);
    sectorTab_->Invalidate();
    return true;
  }
  // A series that arrives for the chart while the time-share page or F10
  // shows (the day bars the chart asked for before the user went to 分时)
  // leaves the strip alone: it marks the page that shows, and a click on
  // the chart's item must still switch to it.
  if (!periodTab_ || !ChartShown()) return false;
  // Entry i selects period item i + 1, leaving the first item to the time-share page. For example,
  // 20000018 is entry 2, which is item 3.
  static constexpr DataType kOrder[] = {20000017, 20000111, 20000018, 20000019, 20000020, 20000021, 20000022, 20000023};
  for (int i = 0; i < 8; ++i) {
    if (kOrder[i] == period && periodTab_->GetCurSel() != i + 1) {
      SelectPeriodItem(i + 1);
      return true;
    }
  }
  return false;
}

void CKivDesk_Wnd_KLine::SelectPeriodItem(int item) {
  if (!periodTab_ || periodTab_->GetCurSel() == item) return;
  periodTab_->SetCurSel(item);
  periodTab_->Invalidate();
}

void CKivDesk_Wnd_KLine::FollowChartPeriod() {
  if (!chart_) return;
  // Fourth-board stocks take OnChartPeriod's sector branch through the same lParam 4 the chart's
  // notice uses.
  const LPARAM sector = StockMarket(m_StockId) == kMarketFourthBoard ? 4 : 0;
  // The button row and the strip's right edge go with the item.
  if (OnChartPeriod(chart_->Model().GetDataType(), sector)) Layout(isIndex_);
}

void CKivDesk_Wnd_KLine::RelayStepKey(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!shown_) return;
  if (ChartShown()) chart_->PostMessage(msg, wParam, lParam);
  StockViewPane* tick = Pane(StockViewPaneKind::kTickPane);
  // The tick pane gets the key's message with wParam and lParam both 0.
  if (tick && tick->IsShownFlag()) tick->Window().PostMessage(msg, 0, 0);
}

// The time-share page goes to the day chart, and any other item goes to the time-share page. The
// strip changes at once, and the posted WM_KIV_SELECT makes the switch later through OnSelect.
void CKivDesk_Wnd_KLine::OnToggleChartType() {
  if (!periodTab_) return;
  if (periodTab_->GetCurSel() == kViewTabTick) {
    periodTab_->SetCurSel(kViewTabDay);
    PostMessage(WM_KIV_SELECT, kIdcViewPeriodTab, kViewTabDay);
  } else {
    periodTab_->SetCurSel(kViewTabTick);
    PostMessage(WM_KIV_SELECT, kIdcViewPeriodTab, kViewTabTick);
  }
  Invalidate();
}

LRESULT CKivDesk_Wnd_KLine::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages the relay handles stop here.
  if (relay_.Relay(msg, wParam, lParam)) return 0;
  switch (msg) {
    case WM_KIV_QUOTE_SNAPSHOT: {
      // With no quote pane, the record is freed as the case returns.
      std::unique_ptr<BS5Record> record = AdoptPosted<BS5Record>(wParam);
      if (StockViewPane* quote = Pane(StockViewPaneKind::kQuoteStrip)) {
        PostOwned(quote->Window().m_hWnd, msg, std::move(record), lParam);
      }
      return 0;
    }
    case WM_KIV_BS5_UPDATED:
      // The adopted pointer is a temporary, so the record is freed at once.
      AdoptPosted<BS5Record>(wParam);  // only the snapshot is passed on
      return 0;
    case WM_KIV_CHART_MOUSE: OnChartMouse(wParam, lParam); return 0;
    case WM_KIV_KLINE_PERIOD:
      // The button row and the strip's right edge go with the item.
      if (OnChartPeriod(wParam, lParam)) Layout(isIndex_);
      return 0;
    case WM_KIV_KLINE_KEY_MARKS: ToggleSignalMarks(wParam); return 0;
    case WM_KIV_KLINE_KEY_LEFT:
    case WM_KIV_KLINE_KEY_RIGHT: RelayStepKey(msg, wParam, lParam); return 0;
    // The F10 key becomes a posted selection of the F10 toggle, handled later by OnSelect.
    case WM_KIV_KLINE_KEY_F10: PostMessage(WM_KIV_SELECT, kIdcViewF10Toggle, 0); return 0;
    case WM_KIV_KLINE_KEY_TYPE: OnToggleChartType(); return 0;
    case WM_KIV_SELECT: OnSelect(static_cast<UINT>(wParam), static_cast<int>(lParam)); return 0;
    case WM_KIV_OPEN_STOCK: {
      // A list inside the view opened a stock: the main dialog opens it.
      std::unique_ptr<StockId> stock = AdoptPosted<StockId>(wParam);
      // Without a parent, the adopted stock id is freed here.
      if (CWnd* parent = GetParent()) PostOwned(parent->m_hWnd, WM_KIV_OPEN_STOCK, std::move(stock), lParam);
      return 0;
    }
    default: return CWnd::OnMessage(msg, wParam, lParam);
  }
}
