#include "lists/value/KivDesk_Wnd_Value.h"

#include "lists/ListIds.h"
#include "lists/common/PanelParts.h"
#include "lists/grid/PanelRoutines.h"
#include "net/DataTypes.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

using namespace kiv;

namespace {

struct ValueListSlot {
  const char* name;
  UINT id;
  int32_t dataType;
};
constexpr ValueListSlot kValueLists[3] = {
    {"Kiv_List_Value0", kIdcValueGood, DT_VALUE_GOOD},
    {"Kiv_List_Value1", kIdcValueRisk, DT_VALUE_RISK},
    {"Kiv_List_Value2", kIdcValueRanking, DT_VALUE},
};

constexpr const char* kGoodCaption = "价值优秀";
constexpr const char* kRiskCaption = "价值风险";
constexpr int kCaptionIndent = 10;

}  // namespace

CKivDesk_Wnd_Value::CKivDesk_Wnd_Value(const std::vector<UINT>& resources, const ListServices& services)
    : resources_(resources), services_(services) {}

CKivDesk_Wnd_Value::~CKivDesk_Wnd_Value() { DestroyWindow(); }

BOOL CKivDesk_Wnd_Value::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style | WS_CLIPCHILDREN, rect, parent, id);
}

CKivDesk_List_Value* CKivDesk_Wnd_Value::List(int index) const {
  return index >= 0 && index < 3 ? lists_[static_cast<size_t>(index)].get() : nullptr;
}

CRect CKivDesk_Wnd_Value::BelowTab() const {
  CRect client;
  GetClientRect(&client);
  client.top = std::min(client.bottom, client.top + tabHeight_);
  return client;
}

CRect CKivDesk_Wnd_Value::LeftHalf() const {
  CRect area = BelowTab();
  area.top = std::min(area.bottom, area.top + kValueCaptionBand);
  area.right = (area.left + area.right) / 2;
  return area;
}

CRect CKivDesk_Wnd_Value::RightHalf() const {
  CRect area = BelowTab();
  area.top = std::min(area.bottom, area.top + kValueCaptionBand);
  area.left = (area.left + area.right) / 2 + 1;
  return area;
}

int CKivDesk_Wnd_Value::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  tabHeight_ = PanelTabHeight(resources_.empty() ? 0 : resources_[0]);
  if (tabHeight_ < 0) return -1;
  shown_ = (cs->style & WS_VISIBLE) != 0;
  CRect client;
  GetClientRect(&client);
  tab_ = MakePanelTab(resources_, this, "CKivDesk_Tab_Value", kIdcValueTab,
                      CRect(0, 0, client.Width(), tabHeight_), {"综合价值选股", "价值排行", ""});
  for (size_t i = 0; i < lists_.size(); ++i) {
    const ValueListSlot& slot = kValueLists[i];
    auto list = std::make_unique<CKivDesk_List_Value>(services_, slot.dataType);
    const bool ranking = i == 2;
    const CRect rect = ranking ? BelowTab() : (i == 0 ? LeftHalf() : RightHalf());
    if (!list->CreateList(slot.name, WS_CHILD | (ranking ? 0 : WS_VISIBLE), rect, this, slot.id)) break;
    lists_[i] = std::move(list);
  }
  captionFont_.CreateFontIndirect(&UiTheme().lfNormal);
  return 0;
}

void CKivDesk_Wnd_Value::SelectTab(int item) {
  if (item != 0 && item != 1) return;
  if (tab_) tab_->SetCurSel(item);
  LayOutFull();
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Value::LayOutFull() {
  const bool first = !tab_ || tab_->GetCurSel() == 0;
  if (lists_[0]) lists_[0]->PlacePane(first ? 2 : 0, LeftHalf());
  if (lists_[1]) lists_[1]->PlacePane(first ? 2 : 0, RightHalf());
  if (lists_[2]) lists_[2]->PlacePane(first ? 0 : 2, BelowTab());
}

void CKivDesk_Wnd_Value::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd) return;
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    return;
  }
  if (mode != 1 && mode != 2) return;
  mode_ = mode;
  MoveWindow(&rect);
  CRect client;
  GetClientRect(&client);
  if (mode == 1) {
    if (tab_) tab_->ShowWindow(SW_HIDE);
    if (lists_[1]) lists_[1]->PlacePane(0, client);
    if (lists_[2]) lists_[2]->PlacePane(0, client);
    if (lists_[0]) {
      SetListFont(lists_[0].get(), false);
      lists_[0]->PlacePane(1, client);
    }
  } else {
    if (tab_) {
      tab_->MoveWindow(0, 0, client.Width(), tabHeight_);
      tab_->ShowWindow(SW_SHOW);
    }
    for (auto& list : lists_) SetListFont(list.get(), true);
    LayOutFull();
  }
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Value::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  shown_ = show != FALSE;
  if (show) {
    // The compact placement keeps its one list; the full one its tab's.
    if (mode_ == 2) {
      if (tab_) tab_->ShowWindow(SW_SHOW);
      LayOutFull();
    }
    Invalidate(FALSE);
  } else {
    if (tab_) tab_->ShowWindow(SW_HIDE);
    if (lists_[0]) lists_[0]->ShowWindow(SW_HIDE);
    if (lists_[1]) lists_[1]->ShowWindow(SW_HIDE);
  }
}

void CKivDesk_Wnd_Value::OnPaint() {
  PaintBuffered(this, [this](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, kPanelBackground);
    if (!shown_ || mode_ != 2 || (tab_ && tab_->GetCurSel() != 0)) return;
    const CRect band(client.left, client.top + tabHeight_, client.right, client.top + tabHeight_ + kValueCaptionBand);
    dc.FillSolidRect(&band, 0x000000);
    gdi::ScopedSelect font(dc, &captionFont_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kPanelCaptionText);
    CRect left = band;
    left.left = LeftHalf().left + kCaptionIndent;
    dc.DrawText(kGoodCaption, &left, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    CRect right = band;
    right.left = RightHalf().left + kCaptionIndent;
    dc.DrawText(kRiskCaption, &right, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  });
}

void CKivDesk_Wnd_Value::OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) {
  const WPARAM wheel = (static_cast<WPARAM>(pos & 0xFFFF) << 16) | (sbCode & 0xFFFF);
  ForwardWheel(wheel, scrollBarOrPoint, {lists_[0].get(), lists_[1].get(), lists_[2].get()});
  CWnd::OnVScroll(sbCode, pos, scrollBarOrPoint);
}

LRESULT CKivDesk_Wnd_Value::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_OPEN_STOCK) return ForwardOpenStock(this, wParam, lParam);
  if (msg == WM_KIV_SELECT) {
    if (wParam == kIdcValueTab) SelectTab(static_cast<int>(lParam));
    return 0;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}
