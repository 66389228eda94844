/*
 * Shared base for the ranking panels. On WM_CREATE it sizes a tab strip from the first skin
 * bitmap, makes the strip from the subclass's StripLayout and then calls CreateLists, by which
 * time BelowStrip is already usable. Painting fills the background and then calls DrawOver. Wheel
 * scrolls go to WheelTargets and strip selections to OnSelect.
 */
#include "lists/ranking/RankingPanel.h"

#include <algorithm>

#include "lists/ListIds.h"
#include "lists/common/PanelParts.h"
#include "lists/grid/PanelRoutines.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Bitmap.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace kiv {

RankingPanel::RankingPanel(const std::vector<UINT>& resources, const ListServices& services)
    : resources_(resources), services_(services) {}

RankingPanel::~RankingPanel() = default;

BOOL RankingPanel::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CLIPCHILDREN keeps the buffered background fill from drawing over the strip and lists.
  return Create(nullptr, windowName, style | WS_CLIPCHILDREN, rect, parent, id);
}

CRect RankingPanel::BelowStrip() const {
  CRect client;
  GetClientRect(&client);
  // Top is clamped to bottom, so a client shorter than the strip gives an empty rectangle rather
  // than an inverted one.
  client.top = std::min(client.bottom, client.top + stripHeight_);
  return client;
}

void RankingPanel::PlaceStrip(bool show) {
  if (!strip_ || !strip_->m_hWnd) return;
  if (!show) {
    strip_->ShowWindow(SW_HIDE);
    return;
  }
  CRect client;
  GetClientRect(&client);
  strip_->MoveWindow(CRect(client.left, client.top, client.right, client.top + stripHeight_));
  strip_->ShowWindow(SW_SHOW);
}

void RankingPanel::PlaceStripShown(bool show) {
  if (strip_ && strip_->m_hWnd) strip_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void RankingPanel::ShowStripItem(int item) {
  if (!strip_ || !strip_->m_hWnd) return;
  strip_->SetCurSel(item);
  strip_->Invalidate(FALSE);
}

int RankingPanel::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Created visible, a window hears no WM_SHOWWINDOW.
  shown_ = (cs->style & WS_VISIBLE) != 0;
  // Fewer than three resources, or a negative height from the first bitmap, fails creation.
  if (resources_.size() < 3) return -1;
  stripHeight_ = PanelTabHeight(resources_[0]);
  if (stripHeight_ < 0) return -1;
  font_.CreateFontIndirect(&UiTheme().lfNormal);
  const StripItems layout = StripLayout();
  strip_ = std::make_unique<CKivDesk_Wnd_Tab>(resources_[0], resources_[1], resources_[2], kPanelTabSelectedText,
                                              FALSE, FALSE);
  CRect client;
  GetClientRect(&client);
  if (!strip_->Create(nullptr, layout.windowName, WS_CHILD | WS_VISIBLE,
                      CRect(client.left, client.top, client.right, client.top + stripHeight_), this, layout.id)) {
    return -1;
  }
  strip_->SetItemWidth(kPanelTabItemWidth);
  strip_->SetItemCount(layout.items);
  for (size_t i = 0; i < layout.captions.size(); ++i) strip_->SetItemText(static_cast<int>(i), layout.captions[i]);
  // The lists are made last, after stripHeight_ is known; if they fail, creating the window fails
  // too.
  return CreateLists() ? 0 : -1;
}

void RankingPanel::OnPaint() {
  PaintBuffered(this, [this](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, kPanelBackground);
    DrawOver(dc, client);
  });
}

void RankingPanel::OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) {
  // The main dialog packs the cursor's screen position where a scroll bar's
  // handle would be.
  ForwardWheel((static_cast<WPARAM>(pos) << 16) + sbCode, scrollBarOrPoint, WheelTargets());
  CWnd::OnVScroll(sbCode, pos, scrollBarOrPoint);
}

LRESULT RankingPanel::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    // A selection is acted on only when wParam names this panel's strip; the message is consumed
    // either way.
    if (strip_ && strip_->m_hWnd && wParam == static_cast<WPARAM>(strip_->GetDlgCtrlID())) OnSelect(static_cast<int>(lParam));
    return 0;
  }
  if (msg == WM_KIV_OPEN_STOCK) return ForwardOpenStock(this, wParam, lParam);
  return CWnd::OnMessage(msg, wParam, lParam);
}

}  // namespace kiv
