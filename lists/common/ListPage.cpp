/*
 * Gives each list page its shape on the UI thread. OnCreate makes the page font, then a strip as
 * high as its first skin bitmap when StripLayout names items, then the content through
 * CreateContent; if any step fails, the window fails. PlacePane either hides the page, or moves
 * it, places the strip and calls PlaceContent before showing it. shown_ follows both PlacePane and
 * WM_SHOWWINDOW, so OnPageShown hears each change. Strip choices, opened stocks and the wheel are
 * handed on by the free helpers at the end.
 */
#include "lists/common/ListPage.h"

#include <algorithm>

#include "lists/common/ListBase.h"
#include "lists/grid/KivListCtrl.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Bitmap.h"
#include "platform/post/Posting.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

namespace kiv {

namespace {

// The height of the skin bitmap (the strip's), -1 when it cannot be loaded.
int SkinHeight(UINT bitmapId) {
  CBitmap skin;
  BITMAP info{};
  // The checks short-circuit: an id of 0 loads nothing, and GetBitmap is only asked of a bitmap
  // that loaded.
  if (!bitmapId || !skin.LoadBitmap(bitmapId) || !skin.GetBitmap(&info)) return -1;
  return info.bmHeight;
}

}  // namespace

ListPage::ListPage(const std::vector<UINT>& resources, const ListServices& services)
    : resources_(resources), services_(services) {}

ListPage::~ListPage() = default;

BOOL ListPage::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CLIPCHILDREN keeps the page's background fill from painting over its strip and lists.
  return Create(nullptr, windowName, style | WS_CLIPCHILDREN, rect, parent, id);
}

CRect ListPage::Client() const {
  CRect client;
  GetClientRect(&client);
  return client;
}

CRect ListPage::BelowStrip() const {
  CRect client = Client();
  // Clamped so that a strip taller than the client leaves an empty rectangle: a client 0..20 with
  // a 24-pixel strip gives top 20, not 24.
  client.top = std::min(client.bottom, client.top + stripHeight_);
  return client;
}

CRect ListPage::FullArea(const RECT& rect) const {
  CRect area(rect);
  area.top -= 1;
  return area;
}

void ListPage::PlaceStrip(bool show) {
  if (!strip_ || !strip_->m_hWnd) return;
  if (!show) {
    strip_->ShowWindow(SW_HIDE);
    return;
  }
  const CRect client = Client();
  strip_->MoveWindow(CRect(client.left, client.top, client.right, client.top + stripHeight_));
  strip_->ShowWindow(SW_SHOW);
}

void ListPage::ShowStripItem(int item) {
  if (!strip_ || !strip_->m_hWnd) return;
  strip_->SetCurSel(item);
  strip_->Invalidate(FALSE);
}

void ListPage::PlaceList(CKivListCtrl* list, int mode, const RECT& rect) {
  // A ListBase places itself, so its shown flag, which gates its timer's requests, follows the
  // placement; any other grid is moved, shown and hidden directly.
  auto* page = dynamic_cast<ListBase*>(list);
  if (!list || !list->m_hWnd) return;
  if (mode == 0) {
    if (page) {
      page->PlacePane(0, rect);
    } else {
      list->ShowWindow(SW_HIDE);
    }
    return;
  }
  SetListFont(list, mode == 2);
  if (page) {
    page->PlacePane(mode, rect);
  } else {
    list->MoveWindow(&rect);
    list->ShowWindow(SW_SHOW);
  }
  // Done after the move, so the columns fit the new width.
  list->SetAutoFitColumns(TRUE);
}

void ListPage::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd) return;
  if (mode == 0) {
    ShowWindow(SW_HIDE);
    // A page hidden already heard no WM_SHOWWINDOW.
    if (shown_) {
      shown_ = false;
      PlaceStrip(false);
      OnPageShown(false);
    }
    return;
  }
  // Any other mode is ignored, leaving mode_ and the page as they were.
  if (mode != 1 && mode != 2) return;
  if (mode == 1 && !HasCompactForm()) return;
  // Set before ShowWindow, because the WM_SHOWWINDOW it sends to a hidden page reads Compact() to
  // choose the strip's state.
  mode_ = mode;
  const CRect area = mode == 2 ? FullArea(rect) : CRect(rect);
  MoveWindow(&area);
  PlaceStrip(mode == 2);
  // Set before PlaceContent, as that hook expects. It is also needed for a page that is already
  // visible, which hears no WM_SHOWWINDOW from the ShowWindow below.
  shown_ = true;
  PlaceContent(mode);
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

int ListPage::StripSkinHeight() const { return resources_.empty() ? -1 : SkinHeight(resources_[0]); }

std::unique_ptr<CKivDesk_Wnd_Tab> ListPage::MakeStrip(const StripItems& items, const RECT& rect) {
  // With fewer than three skin ids no strip is made, so OnCreate fails any page whose StripLayout
  // names items.
  if (resources_.size() < 3) return nullptr;
  auto strip = std::make_unique<CKivDesk_Wnd_Tab>(resources_[0], resources_[1], resources_[2], kPageTabSelectedText,
                                                  items.textSized ? TRUE : FALSE, FALSE);
  if (!strip->Create(nullptr, items.windowName, WS_CHILD | WS_VISIBLE, rect, this, items.id)) return nullptr;
  strip->SetItemWidth(kPageTabItemWidth);
  strip->SetItemCount(items.items);
  for (size_t i = 0; i < items.captions.size(); ++i) strip->SetItemText(static_cast<int>(i), items.captions[i]);
  if (items.textInset >= 0) strip->SetTextInset(items.textInset);
  strip->SetCurSel(0);
  return strip;
}

int ListPage::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Created visible, a window hears no WM_SHOWWINDOW.
  shown_ = (cs->style & WS_VISIBLE) != 0;
  font_.CreateFontIndirect(&UiTheme().lfNormal);
  const StripItems layout = StripLayout();
  if (layout.items > 0) {
    stripHeight_ = StripSkinHeight();
    // A page that wants a strip but whose first skin cannot be loaded is not created.
    if (stripHeight_ < 0) return -1;
    const CRect client = Client();
    strip_ = MakeStrip(layout, CRect(client.left, client.top, client.right, client.top + stripHeight_));
    if (!strip_) return -1;
  }
  return CreateContent() ? 0 : -1;
}

void ListPage::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  shown_ = show != FALSE;
  // Mode 0, before the first placement, is not compact, so the strip shows then.
  if (strip_ && strip_->m_hWnd) strip_->ShowWindow(shown_ && !Compact() ? SW_SHOW : SW_HIDE);
  OnPageShown(shown_);
  if (shown_) Invalidate(FALSE);
}

void ListPage::OnPaint() {
  PaintBuffered(this, [this](CDC& dc, const CRect& client) {
    dc.FillSolidRect(&client, kPageBackground);
    DrawOver(dc, client);
  });
}

void ListPage::OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) {
  // The main dialog packs the cursor's screen position where a scroll bar's
  // handle would be.
  ForwardWheel((static_cast<WPARAM>(pos & 0xFFFF) << 16) | (sbCode & 0xFFFF), scrollBarOrPoint, WheelTargets());
  CWnd::OnVScroll(sbCode, pos, scrollBarOrPoint);
}

LRESULT ListPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    // A WM_KIV_SELECT from any control other than this page's strip is consumed without reaching
    // OnSelect.
    if (strip_ && strip_->m_hWnd && wParam == static_cast<WPARAM>(strip_->GetDlgCtrlID())) {
      OnSelect(static_cast<int>(lParam));
    }
    return 0;
  }
  if (msg == WM_KIV_OPEN_STOCK) return ForwardOpenStock(this, wParam, lParam);
  return CWnd::OnMessage(msg, wParam, lParam);
}

void SetListFont(CKivListCtrl* list, bool large) {
  if (!list) return;
  const KivUiTheme& theme = UiTheme();
  list->SetFontIndirect(large ? &theme.lfNormal : &theme.lfSmall);
}

LRESULT ForwardOpenStock(CWnd* page, WPARAM wParam, LPARAM lParam) {
  // Adopted first, so the StockId is freed when this returns without a parent.
  std::unique_ptr<StockId> stock = AdoptPosted<StockId>(wParam);
  CWnd* parent = page ? page->GetParent() : nullptr;
  // PostOwned frees the key when the parent is gone or the post fails.
  if (parent) PostOwned(parent->m_hWnd, WM_KIV_OPEN_STOCK, std::move(stock), lParam);
  return 0;
}

void ForwardWheel(WPARAM wParam, LPARAM lParam, const std::vector<CWnd*>& lists) {
  // Read through short, so points on monitors left of or above the primary keep their sign: 0xFFF6
  // becomes -10.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  for (CWnd* list : lists) {
    // Only the first visible window holding the point gets the message; null, windowless and
    // hidden ones are skipped.
    if (!list || !list->m_hWnd || !list->IsWindowVisible()) continue;
    CRect rect;
    list->GetWindowRect(&rect);
    if (!rect.PtInRect(point)) continue;
    list->PostMessage(WM_VSCROLL, wParam, lParam);
    return;
  }
}

}  // namespace kiv
