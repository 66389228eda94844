/*
 * Runs the main-force page. A tab strip's first two tabs switch the single pool list between its
 * two data types, and the next four set the period shared by both rankings. OnCreate builds the
 * strip and the three lists hidden, then selects tab 0. OnSelect records the tab, updates the
 * strip and the affected lists, and ShowChildren then decides what is visible from pageShown_,
 * mode_ and the tab. PlacePane and OnShowWindow keep pageShown_ current, and LayOut sizes the
 * children for mode 1 or 2.
 */
#include "lists/zhuli/KivDesk_Wnd_Zhuli.h"

#include "lists/ListIds.h"
#include "lists/common/PanelParts.h"
#include "lists/flows/MainForceLists.h"
#include "lists/grid/PanelRoutines.h"
#include "net/DataTypes.h"
#include "platform/core/PaintBuffered.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/ShellIds.h"

using namespace kiv;

namespace {

const char* const kTabTexts[CKivDesk_Wnd_Zhuli::kTabCount] = {"主力吸筹", "主力吐货", "1日排行", "5日排行",
                                                              "10日排行", "20日排行", ""};

template <class Window>
void ShowChild(const std::unique_ptr<Window>& child, bool show) {
  if (child && child->m_hWnd) child->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

CKivDesk_Wnd_Zhuli::CKivDesk_Wnd_Zhuli(const std::vector<UINT>& resources, const ListServices& services)
    : resources_(resources), services_(services) {
  // Pads the list with zeros to exactly three, or cuts it to three, so that OnCreate can index
  // 0..2.
  resources_.resize(3, 0);
}

CKivDesk_Wnd_Zhuli::~CKivDesk_Wnd_Zhuli() { DestroyWindow(); }

BOOL CKivDesk_Wnd_Zhuli::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

int32_t CKivDesk_Wnd_Zhuli::PoolTypeOfTab() const {
  // Tab 1 maps to DT_ZHULI_POOL_OUT and every other tab to DT_ZHULI_POOL_IN; both callers use it
  // only on a pool tab.
  return static_cast<int32_t>(selected_ == 1 ? DT_ZHULI_POOL_OUT : DT_ZHULI_POOL_IN);
}

int CKivDesk_Wnd_Zhuli::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Created visible, a window hears no WM_SHOWWINDOW.
  pageShown_ = (cs->style & WS_VISIBLE) != 0;
  CBitmap background;
  BITMAP info{};
  // The strip's height comes from the background bitmap; if that bitmap cannot be loaded or read,
  // creation fails with -1.
  if (!background.LoadBitmap(resources_[0]) || !background.GetBitmap(&info)) return -1;
  stripHeight_ = info.bmHeight;
  CRect client;
  GetClientRect(&client);
  const int half = client.Width() / 2;
  // A child is made only if absent, and one whose Create fails stays null, so every later use
  // checks it for null.
  if (!tab_) {
    auto tab = std::make_unique<CKivDesk_Wnd_Tab>(resources_[0], resources_[1], resources_[2], kSelectedTabText,
                                                  FALSE, FALSE);
    if (tab->Create(nullptr, "CKivDesk_Tab_Zhuli", WS_CHILD | WS_VISIBLE,
                    CRect(0, 0, client.Width(), stripHeight_), this, kIdcZhuliTab)) {
      tab->SetItemWidth(kTabWidth);
      tab->SetItemCount(kTabCount);
      for (int i = 0; i < kTabCount; ++i) tab->SetItemText(i, kTabTexts[i]);
      tab->SetCurSel(0);
      tab_ = std::move(tab);
    }
  }
  // Each list is made hidden, so it asks for nothing until it is shown.
  const CRect left(client.left, stripHeight_, client.right - 1 - half, client.bottom - 1);
  const CRect right(half, stripHeight_, client.right - 1, client.bottom - 1);
  if (!pool_) {
    auto pool = std::make_unique<CKivDesk_List_ZhuliPool>(services_);
    if (pool->Create(nullptr, "Kiv_List_Zhuli_Pool", WS_CHILD, left, this, kIdcZhuliPool)) pool_ = std::move(pool);
  }
  if (!inflow_) {
    auto inflow = std::make_unique<CKivDesk_List_Zhuli>(services_, kZhuliInflow);
    if (inflow->Create(nullptr, "Kiv_List_Zhuli_Down", WS_CHILD, left, this, kIdcZhuliInflow)) inflow_ = std::move(inflow);
  }
  if (!outflow_) {
    auto outflow = std::make_unique<CKivDesk_List_Zhuli>(services_, kZhuliOutflow);
    if (outflow->Create(nullptr, "Kiv_List_Zhuli_Up", WS_CHILD, right, this, kIdcZhuliOutflow)) {
      outflow_ = std::move(outflow);
    }
  }
  SetListFont(pool_.get(), true);
  SetListFont(inflow_.get(), true);
  SetListFont(outflow_.get(), true);
  // Selecting tab 0 sets the pool's data type and refreshes it; the lists stay hidden unless the
  // page was created visible.
  OnSelect(kIdcZhuliTab, 0);
  return 0;
}

void CKivDesk_Wnd_Zhuli::OnSelect(UINT id, int item) {
  // kTabCount - 1 shuts out the seventh, captionless tab, so only items 0..5 are accepted; any
  // other id or item is ignored.
  if (id != kIdcZhuliTab || item < 0 || item >= kTabCount - 1) return;
  selected_ = item;
  // The strip is changed and repainted only when its own selection differs.
  if (tab_ && tab_->GetCurSel() != item) {
    tab_->SetCurSel(item);
    tab_->Invalidate(FALSE);
  }
  if (PoolTab()) {
    if (pool_) {
      pool_->SetDataType(PoolTypeOfTab());
      pool_->Refresh();
    }
  } else {
    for (CKivDesk_List_Zhuli* list : {inflow_.get(), outflow_.get()}) {
      if (!list) continue;
      // Ranking tab 2 gives period 0 and tab 5 gives period 3; both rankings get the same period.
      list->SetPeriod(item - kFirstRankingTab);
      list->ApplyPeriod();
    }
  }
  ShowChildren();
}

void CKivDesk_Wnd_Zhuli::ShowChildren() {
  // A hidden page shows nothing: its lists stay hidden and ask for nothing.
  const bool page = pageShown_;
  // In mode 1 the strip and the outflow ranking stay hidden, so only the pool or the inflow
  // ranking shows.
  const bool compact = mode_ == 1;
  ShowChild(tab_, page && !compact);
  ShowChild(pool_, page && PoolTab());
  ShowChild(inflow_, page && !PoolTab());
  ShowChild(outflow_, page && !PoolTab() && !compact);
}

void CKivDesk_Wnd_Zhuli::LayOut() {
  CRect client;
  GetClientRect(&client);
  const bool compact = mode_ == 1;
  const int width = client.Width();
  const int top = compact ? 0 : stripHeight_;
  if (tab_ && !compact) tab_->MoveWindow(0, 0, width, stripHeight_);
  const CRect whole(0, top, width, client.bottom);
  const CRect left(0, top, width - 1 - width / 2, client.bottom);
  const CRect right(width / 2, top, width, client.bottom);
  if (pool_) pool_->MoveWindow(&whole);
  if (inflow_) inflow_->MoveWindow(compact ? &whole : &left);
  if (outflow_) outflow_->MoveWindow(&right);
  // Fonts are reapplied on each layout, large in mode 2 and small in mode 1; then columns are
  // refit and each list is marked dirty.
  for (CKivListCtrl* list : {static_cast<CKivListCtrl*>(pool_.get()), static_cast<CKivListCtrl*>(inflow_.get()),
                             static_cast<CKivListCtrl*>(outflow_.get())}) {
    if (!list) continue;
    SetListFont(list, !compact);
    list->SetAutoFitColumns(TRUE);
    list->SetDirty(TRUE);
  }
}

void CKivDesk_Wnd_Zhuli::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd) return;
  // Mode 0 hides the page and its lists but keeps mode_ at the last placement that showed the
  // page.
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    pageShown_ = false;
    ShowChildren();
    return;
  }
  // Any mode other than 0, 1 or 2 is ignored and changes nothing.
  if (mode != 1 && mode != 2) return;
  mode_ = mode;
  MoveWindow(&rect);
  // Brings the pool's data type back in line with the selected tab before showing it, and
  // refreshes only when they differ.
  if (PoolTab() && pool_ && pool_->ListKind() != PoolTypeOfTab()) {
    pool_->SetDataType(PoolTypeOfTab());
    pool_->Refresh();
  }
  LayOut();
  ShowWindow(SW_SHOW);
  // Set here as well because ShowWindow on an already visible window sends no WM_SHOWWINDOW, and
  // ShowChildren must see the page as shown.
  pageShown_ = true;
  ShowChildren();
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Zhuli::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  pageShown_ = show != FALSE;
  ShowChildren();
  if (pageShown_) Invalidate(FALSE);
}

void CKivDesk_Wnd_Zhuli::OnPaint() {
  PaintBuffered(this, [](CDC& dc, const CRect& client) { dc.FillSolidRect(&client, kBackground); });
}

void CKivDesk_Wnd_Zhuli::OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) {
  // Packs the position into the high word and the scroll code into the low word, as in a
  // WM_VSCROLL wParam.
  ForwardWheel((static_cast<WPARAM>(pos) << 16) + sbCode, scrollBarOrPoint,
               {pool_.get(), outflow_.get(), inflow_.get()});
  CWnd::OnVScroll(sbCode, pos, scrollBarOrPoint);
}

LRESULT CKivDesk_Wnd_Zhuli::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_OPEN_STOCK) return ForwardOpenStock(this, wParam, lParam);
  // WM_KIV_SELECT carries a control id and an item; OnSelect acts only on the strip's id.
  if (msg == WM_KIV_SELECT) {
    OnSelect(static_cast<UINT>(wParam), static_cast<int>(lParam));
    return 0;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}
