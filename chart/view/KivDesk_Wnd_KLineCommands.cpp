// The stock view's commands: switching the instrument, the period pages,
// the caption buttons, the mark toggles and F10.
#include "chart/engine/ChartIds.h"
#include "chart/engine/window/KIVKLineBlock.h"
#include "chart/indicators/KivDesk_Wnd_Index.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "chart/view/StockViewIds.h"
#include "net/KivMessages.h"
#include "shell/look/ShellIds.h"

using namespace kiv;  // NOLINT: the chart's and the layout's vocabulary

namespace {

constexpr DataType kDay = 20000017;
constexpr DataType kWeek = 20000022;
constexpr DataType kMonth = 20000023;
// The periods of tab items 1-8.
constexpr DataType kTabPeriods[8] = {kDay, 20000111, 20000018, 20000019, 20000020, 20000021, kWeek, kMonth};

// Markets whose instruments have no company text (the F10 key does
// nothing there either).
bool HasF10Text(StockId stock) {
  const uint32_t market = StockMarket(stock);
  return market != kMarketThirdBoard && market != kMarketFourthBoard;
}

// The periods the short-term and mid-term buttons act on.
bool HasSignalMarks(DataType period) {
  return period == kDay || period == 20000111 || period == 20000018 || period == 20000021;
}

}  // namespace

// ---- display bits and their buttons ----------------------------------------------

uint8_t CKivDesk_Wnd_KLine::DisplayBits() const { return chart_ ? chart_->Model().DisplayOptions() : 0; }

void CKivDesk_Wnd_KLine::SetDisplayBits(uint8_t bits) {
  if (chart_) chart_->Model().SetDisplayOptions(bits);
}

void CKivDesk_Wnd_KLine::SetButtonActive(UINT id, BOOL active) {
  if (CKivDesk_Button* button = Button(id)) button->SetActive(active);
}

BOOL CKivDesk_Wnd_KLine::IsButtonActive(UINT id) const {
  CKivDesk_Button* button = Button(id);
  return button && button->IsActive();
}

void CKivDesk_Wnd_KLine::ShowBit(UINT buttonId, uint8_t bit) { SetButtonActive(buttonId, (DisplayBits() & bit) != 0); }

// ---- switching the instrument ------------------------------------------------------

void CKivDesk_Wnd_KLine::SetStock(const StockId* stock) {
  // The header and every pane move together or not at all: a code that
  // names no instrument leaves the view on the stock it shows.
  if (!stock || !IsStockCode(*stock)) return;
  {
    // The member list's handler compares the sector it asked for with this.
    ScopedWriteLock write(&lock_);
    m_StockId = *stock;
  }
  hasStock_ = TRUE;
  // Market 1's 000000 counts as an index here, not in the layout's own test.
  const bool index = IsIndexForSetStock(m_StockId);
  if (index) {
    if (chart_) {
      if (chart_->MidTermMarks()) SetButtonActive(kIdcViewMidTerm, TRUE);
      chart_->ToggleIndexMarks();
      if (!chart_->MidTermMarks() && IsButtonActive(kIdcViewShortIndices)) {
        SetDisplayBits(kiv::kIndexMarksBit);
      }
      if (chart_->MidTermMarks() && (IsButtonActive(kIdcViewShortIndices) || (DisplayBits() & kiv::kIndexMarksBit))) {
        SetDisplayBits(DisplayBits() & static_cast<uint8_t>(~kiv::kIndexMarksBit));
        SetButtonActive(kIdcViewShortIndices, FALSE);
      }
    }
    Layout(TRUE);
  } else {
    Layout(FALSE);
  }

  StockId id = m_StockId;
  if (StockViewPane* f10 = Pane(StockViewPaneKind::kF10Viewer)) {
    f10->SetStock(id);
    // F10 still on screen: the new instrument's text replaces the old one
    // where this arrangement puts the viewer; an instrument without
    // company text closes the page instead.
    if (f10Shown_ && !HasF10Text(m_StockId)) {
      CloseF10Page();
      Layout(isIndex_);
    } else if (f10Shown_) {
      f10->Window().MoveWindow(StockViewF10Rect(LayoutInput(isIndex_)));
      f10->Window().PostMessage(WM_KIV_F10_LOAD, 0, 0);
    }
  }
  if (ChartShown()) {
    chart_->SetStock(&id, 0);
    FollowChartPeriod();
  }
  for (const StockViewFanOutStep& step : kStockViewFanOut) {
    StockViewPane* pane = Pane(step.kind);
    if (!pane) continue;
    if (step.when == StockViewPaneHanded::kForIndex && !isIndex_) continue;
    if (step.when == StockViewPaneHanded::kWhileShown && !pane->IsShownFlag()) continue;
    pane->SetStock(m_StockId);
  }

  // The buttons carry the user's mark choices from one instrument to the
  // next.
  if (!index) {
    uint8_t bits = DisplayBits();
    if (IsButtonActive(kIdcViewShortStocks)) bits |= kiv::kShortMarksBit;
    if (IsButtonActive(kIdcViewExRights)) bits |= kiv::kExRightsBit;
    SetDisplayBits(bits);
  } else if (IsButtonActive(kIdcViewShortIndices)) {
    SetDisplayBits(DisplayBits() | kiv::kIndexMarksBit);
  }
}

// ---- pages -----------------------------------------------------------------------

void CKivDesk_Wnd_KLine::ShowChartPage(int item, DataType period) {
  HideF10Viewer();
  if (StockViewPane* tick = Pane(StockViewPaneKind::kTickPane)) tick->Window().ShowWindow(SW_HIDE);
  if (indexPane_) indexPane_->ShowWindow(SW_SHOW);
  if (!chart_) return;
  chart_->SendMessage(WM_KIV_PERIOD_SLOT, static_cast<WPARAM>(item), 0);
  StockId id = m_StockId;
  chart_->SetStock(&id, period);
  chart_->InvalidateChart();
  chart_->ShowWindow(SW_SHOW);
  StockViewPane* flow = Pane(StockViewPaneKind::kMoneyFlow);
  if (flow && period != kDay) flow->SetStock(m_StockId);
  if (flow) flow->Window().ShowWindow(SW_SHOW);
  if (StockViewPane* trades = Pane(StockViewPaneKind::kTradeList)) trades->Window().ShowWindow(SW_SHOW);
}

void CKivDesk_Wnd_KLine::ShowTickPage() {
  HideF10Viewer();
  if (chart_) chart_->ShowWindow(SW_HIDE);
  if (indexPane_) indexPane_->ShowWindow(SW_HIDE);
  CreatePaneOf(StockViewPaneKind::kTickPane);
  if (StockViewPane* tick = Pane(StockViewPaneKind::kTickPane)) {
    tick->SetStock(m_StockId);
    tick->Window().ShowWindow(SW_SHOW);
  }
  if (StockViewPane* flow = Pane(StockViewPaneKind::kMoneyFlow)) flow->SetStock(m_StockId);
}

void CKivDesk_Wnd_KLine::OnSelect(UINT id, int item) {
  switch (id) {
    case kIdcViewPeriodTab:
      if (item == kViewTabTick) {
        ShowTickPage();
      } else if (item >= 1 && item <= 8) {
        ShowChartPage(item, kTabPeriods[item - 1]);
      } else if (item == kViewTabF10) {
        PostMessage(WM_KIV_SELECT, kIdcViewF10Toggle, 0);
      } else {
        return;
      }
      Layout(isIndex_);
      return;
    case kIdcViewSectorTab:
      if (StockMarket(m_StockId) != kMarketFourthBoard) return;
      if (item >= 0 && item <= 2) {
        static constexpr DataType kSectorPeriods[3] = {kDay, kWeek, kMonth};
        ShowChartPage(item, kSectorPeriods[item]);
        Layout(isIndex_);
      }
      return;
    case kIdcViewAddWatch:
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_KEYDOWN, VK_INSERT, 0);
      return;
    case kIdcViewShortStocks: OnShortStocks(); return;
    case kIdcViewShortIndices: OnShortIndices(); return;
    case kIdcViewExRights: OnExRights(); return;
    case kIdcViewMidTerm: OnMidTerm(); return;
    case kIdcViewAdvice: OnAdvice(); return;
    case kIdcViewEnlarge: OnEnlarge(); return;
    case kIdcViewRestore: OnRestore(); return;
    case kIdcViewHoldingToggle: OnHoldingToggle(); return;
    case kIdcViewF10Toggle: ToggleF10(); return;
    default: return;
  }
}

// ---- the mark buttons ------------------------------------------------------------

void CKivDesk_Wnd_KLine::ToggleSignalMarks(WPARAM wParam) {
  if (Button(kIdcViewShortStocks) && Button(kIdcViewShortIndices)) {
    const int item = PeriodItem();
    if (item == kViewTabDay || item == kViewTabMinute || item == kViewTabHour) {
      SetButtonActive(kIdcViewShortStocks, (DisplayBits() & kiv::kShortMarksBit) == 0);
    }
    if (item == kViewTabDay) SetButtonActive(kIdcViewShortIndices, (DisplayBits() & kiv::kIndexMarksBit) == 0);
  }
  if (!ChartShown()) return;
  if (isIndex_) {
    chart_->ToggleIndexMarks();
    if (DisplayBits() & kiv::kIndexMarksBit) {
      chart_->SetMidTermMarks(0);
      SetButtonActive(kIdcViewMidTerm, FALSE);
    }
  } else {
    chart_->ToggleShortMarks();
    if ((DisplayBits() & kiv::kShortMarksBit) && wParam == 0) {
      chart_->SetMidTermMarks(0);
      SetButtonActive(kIdcViewMidTerm, FALSE);
    }
  }
}

void CKivDesk_Wnd_KLine::OnShortStocks() {
  if (!chart_ || !HasSignalMarks(chart_->Model().GetDataType())) return;
  ToggleSignalMarks(0);
  ShowBit(kIdcViewShortStocks, kiv::kShortMarksBit);
  ShowBit(kIdcViewShortIndices, kiv::kIndexMarksBit);
  markKind_ = 0;
}

void CKivDesk_Wnd_KLine::OnShortIndices() {
  if (!chart_ || chart_->Model().GetDataType() != kDay) return;
  chart_->ToggleIndexMarks();
  ShowBit(kIdcViewShortStocks, kiv::kShortMarksBit);
  ShowBit(kIdcViewShortIndices, kiv::kIndexMarksBit);
  if (DisplayBits() & kiv::kIndexMarksBit) {
    chart_->SetMidTermMarks(0);
    SetButtonActive(kIdcViewMidTerm, FALSE);
  }
  markKind_ = 0;
}

void CKivDesk_Wnd_KLine::OnExRights() {
  if (!chart_ || chart_->Model().GetDataType() != kDay) return;
  chart_->ToggleExRights();
  ShowBit(kIdcViewShortStocks, kiv::kShortMarksBit);
  ShowBit(kIdcViewShortIndices, kiv::kIndexMarksBit);
  ShowBit(kIdcViewExRights, kiv::kExRightsBit);
}

void CKivDesk_Wnd_KLine::OnMidTerm() {
  if (!chart_) return;
  if (HasSignalMarks(chart_->Model().GetDataType())) {
    if ((DisplayBits() & kiv::kShortMarksBit) && !chart_->MidTermMarks()) {
      SetDisplayBits(DisplayBits() & static_cast<uint8_t>(~kiv::kShortMarksBit));
    }
    chart_->ToggleMidTermMarks();
    ShowBit(kIdcViewShortStocks, kiv::kShortMarksBit);
    ShowBit(kIdcViewExRights, kiv::kExRightsBit);
    const int on = chart_->MidTermMarks() ? 0 : 1;
    chart_->SetMidTermMarks(on);
    SetButtonActive(kIdcViewMidTerm, on);
    if (on) {
      SetDisplayBits(DisplayBits() & static_cast<uint8_t>(~kiv::kIndexMarksBit));
      ShowBit(kIdcViewShortIndices, kiv::kIndexMarksBit);
    }
  }
  markKind_ = 1;
}

void CKivDesk_Wnd_KLine::OnHoldingToggle() {
  if (!chart_) return;
  chart_->SetHoldingView((chart_->MenuOptions() & kiv::kHoldingViewBit) == 0);
}

// ---- advice, enlarge and restore ------------------------------------------------

void CKivDesk_Wnd_KLine::OnAdvice() {
  // A bond's or a fund's proposal would be empty: the row does not offer
  // 投顾 there, nor does a command that reaches it.
  if (!maskDialog_.m_hWnd || (!IsIndexForButtons(m_StockId) && !kiv::OffersProposal(m_StockId))) return;
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  maskDialog_.MoveWindow(&client);
  maskDialog_.ShowWindow(SW_SHOW);
  maskDialog_.SetStock(m_StockId);
  popupOpen_ = TRUE;
  if (IsIndexForButtons(m_StockId)) {
    maskDialog_.ShowAllAnalysis();
  } else {
    maskDialog_.ShowPersonAnalysis();
  }
  popupOpen_ = FALSE;
}

// The chart zooms in two steps when it takes the whole width and back when
// it is restored; laying out again in either mode (a resize, another
// stock) leaves the zoom alone.
void CKivDesk_Wnd_KLine::OnEnlarge() {
  const bool sector = StockMarket(m_StockId) == kMarketFourthBoard;
  if (IsIndexForButtons(m_StockId)) {
    if (indexMode_ == 1) {
      indexMode_ = 2;
      Layout(isIndex_);
    } else {
      indexMode_ = 1;
      Layout(isIndex_);
    }
    Invalidate();
  } else if (sector) {
    if (sectorMode_ == 1) {
      sectorMode_ = 2;
      Layout(isIndex_);
      Invalidate();
    }
  } else {
    int steps = 2;
    if (stockMode_ == 1) {
      stockMode_ = 2;
      Layout(isIndex_);
      if (chart_) chart_->ZoomIn(&steps);
    } else {
      stockMode_ = 1;
      Layout(isIndex_);
      if (chart_) chart_->ZoomOut(&steps);
    }
    if (services_.config) services_.config->SetViewMode(stockMode_);
    RepaintIndexPane();
  }
}

void CKivDesk_Wnd_KLine::OnRestore() {
  bool zoomBack = false;
  if (IsIndexForButtons(m_StockId)) {
    indexMode_ = 1;
  } else if (StockMarket(m_StockId) == kMarketFourthBoard) {
    sectorMode_ = 1;
  } else if (stockMode_ != 1) {
    stockMode_ = 1;
    zoomBack = true;
  }
  Layout(isIndex_);
  if (zoomBack && chart_) {
    int steps = 2;
    chart_->ZoomOut(&steps);
  }
  RepaintIndexPane();
  Invalidate();
}

// ---- F10 ----------------------------------------------------------------------------

void CKivDesk_Wnd_KLine::HideF10Viewer() {
  StockViewPane* f10 = Pane(StockViewPaneKind::kF10Viewer);
  if (f10) f10->Window().ShowWindow(SW_HIDE);
  if (f10Shown_ && focusBeforeF10_ && ::IsWindow(focusBeforeF10_)) ::SetFocus(focusBeforeF10_);
  f10Shown_ = FALSE;
}

void CKivDesk_Wnd_KLine::ToggleF10() {
  StockViewPane* f10 = Pane(StockViewPaneKind::kF10Viewer);
  // Without an F10 viewer the key and the tab leave the page as it is.
  if (!f10) {
    if (periodTab_ && periodTab_->GetCurSel() == kViewTabF10) periodTab_->SetCurSel(kViewTabDay);
    return;
  }
  if (!f10Shown_) {
    {
      ScopedWriteLock write(&lock_);
      savedTab_ = PeriodItem();
    }
    // The key lights the item and arranges the strip's buttons as a click
    // on it does.
    SelectPeriodItem(kViewTabF10);
    Layout(isIndex_);
    if (chart_) chart_->ShowWindow(SW_HIDE);
    if (indexPane_) indexPane_->ShowWindow(SW_HIDE);
    if (StockViewPane* tick = Pane(StockViewPaneKind::kTickPane)) tick->Window().ShowWindow(SW_HIDE);
    const CRect viewer = StockViewF10Rect(LayoutInput(isIndex_));
    const HWND focus = ::GetFocus();
    f10->SetStock(m_StockId);
    f10->Window().PostMessage(WM_KIV_F10_LOAD, 0, 0);
    f10->Window().MoveWindow(&viewer);
    f10->Window().ShowWindow(SW_SHOW);
    f10Shown_ = TRUE;
    focusBeforeF10_ = focus;
    return;
  }
  PostMessage(WM_KIV_SELECT, kIdcViewPeriodTab, CloseF10Page());
  Invalidate();
}

int CKivDesk_Wnd_KLine::CloseF10Page() {
  HideF10Viewer();
  int saved;
  {
    ScopedWriteLock write(&lock_);
    saved = savedTab_;
  }
  if (saved == kViewTabF10) saved = kViewTabDay;
  SelectPeriodItem(saved);
  return saved;
}
