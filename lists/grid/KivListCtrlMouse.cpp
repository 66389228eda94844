// The grid under the mouse: the scroll bars and their repeating arrows,
// thumb drags, column resizing by the header's edges, click-to-sort, row
// selection and the wheel (forwarded as WM_VSCROLL).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "lists/ListIds.h"
#include "lists/grid/KivListCtrl.h"

using namespace kiv;  // NOLINT: the layer's and the grid's vocabulary

namespace {

void ShowResizeCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE)); }

// Wheel codes in WM_VSCROLL's low word: towards the user, away.
constexpr UINT kWheelTowardsUser = 2;
constexpr UINT kWheelAway = 3;
constexpr int kWheelRows = 5;

}  // namespace

void CKivListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  vDrag_ = false;
  hDrag_ = false;
  pressedRow_ = false;
  // The first part of the grid that takes the press has it.
  if (!PressVerticalBar(client, point) && !PressHorizontalBar(client, point) && !PressHeader(client, point)) {
    PressRow(client, point);
  }
  CWnd::OnLButtonDown(flags, point);
}

bool CKivListCtrl::PressVerticalBar(const CRect& client, CPoint point) {
  if (!vBar_) return false;
  const CRect bar = VerticalBarRect(client);
  vBarRect_ = bar;
  if (UpArrowRect(client).PtInRect(point)) {
    ScrollVertically(-RowStep(client));
    pressedArrow_ = 1;
    SetTimer(kGridArrowRepeatTimer, kGridArrowRepeatMs);
    Redraw();
    return true;
  }
  if (DownArrowRect(client).PtInRect(point)) {
    ScrollVertically(RowStep(client));
    pressedArrow_ = 2;
    SetTimer(kGridArrowRepeatTimer, kGridArrowRepeatMs);
    Redraw();
    return true;
  }
  if (!bar.PtInRect(point)) return false;
  const int thumbTop =
      static_cast<int>((bar.bottom - arrow_ - vThumb_ - (bar.top + arrow_)) * vPos_ / 100.0f + bar.top + arrow_);
  if (point.y >= thumbTop && point.y < thumbTop + vThumb_) {
    vDrag_ = true;
    press_ = point;
    return true;
  }
  int rows;
  {
    ScopedSpinReadLock read(&rowLock_);
    rows = store_.Rows();
  }
  if (rows > 0 && rowH_ > 0) {
    const float page = static_cast<float>(bar.Height() / rowH_) * 100.0f / static_cast<float>(rows);
    ScrollVertically(point.y < thumbTop ? -page : page);
  }
  Redraw();
  return true;
}

bool CKivListCtrl::PressHorizontalBar(const CRect& client, CPoint point) {
  if (!hBar_) return false;
  const CRect bar = HorizontalBarRect(client);
  if (LeftArrowRect(client).PtInRect(point)) {
    ScrollHorizontally(-ColumnStep());
    pressedArrow_ = 3;
    SetTimer(kGridArrowRepeatTimer, kGridArrowRepeatMs);
    Redraw();
    return true;
  }
  if (RightArrowRect(client).PtInRect(point)) {
    ScrollHorizontally(ColumnStep());
    pressedArrow_ = 4;
    SetTimer(kGridArrowRepeatTimer, kGridArrowRepeatMs);
    Redraw();
    return true;
  }
  if (!bar.PtInRect(point)) return false;
  const int thumbLeft = static_cast<int>((bar.right - hThumb_ - bar.left) * hPos_ / 100.0f + bar.left);
  const int span = bar.Width() - hThumb_;
  if (point.x >= thumbLeft && point.x < thumbLeft + hThumb_) {
    hDrag_ = true;
    press_ = point;
  } else if (span > 0) {
    const int edge = point.x < thumbLeft ? thumbLeft - hThumb_ : thumbLeft + hThumb_;
    hPos_ = static_cast<float>(edge - client.left) * 100.0f / static_cast<float>(span);
    ClampPositions();
    Redraw();
  }
  return true;
}

CKivListCtrl::HeaderHit CKivListCtrl::HitHeader(const CRect& client, CPoint point) const {
  HeaderHit hit;
  if (headerH_ <= 0 || point.y < client.top || point.y >= client.top + headerH_) return hit;
  const int n = static_cast<int>(widths_.size());
  std::vector<int> shown;
  for (int c = 0; c < frozen_ && c < n; ++c) shown.push_back(c);
  for (int c = FirstScrollColumn(client); c < n; ++c) shown.push_back(c);
  // A caption's text sorts its column, also where an edge's grip would
  // reach over it: a narrow column's grips cover its caption otherwise.
  int x0 = client.left;
  for (int c : shown) {
    const int w = widths_[static_cast<size_t>(c)];
    const std::pair<int, int> span = CaptionSpan(c);
    const int from = std::max(span.first, x0 + kEdgeKept);
    const int to = std::min(span.second, x0 + w - kEdgeKept);
    if (point.x >= from && point.x < to) {
      hit.column = c;
      return hit;
    }
    x0 += w;
  }
  x0 = client.left;
  for (int c : shown) {
    const bool scrolling = c >= frozen_;
    const int w = widths_[static_cast<size_t>(c)];
    if (point.x > x0 + kEdgeGrip && point.x < x0 + w - kEdgeGrip) {
      hit.column = c;
      return hit;
    }
    const int edge = x0 + w;
    if ((!scrolling || edge > 0) && std::abs(point.x - edge) <= kEdgeGrip) {
      hit.column = c;
      hit.edge = true;
      return hit;
    }
    x0 += w;
  }
  return hit;
}

bool CKivListCtrl::PressHeader(const CRect& client, CPoint point) {
  if (headerH_ <= 0 || point.y < client.top || point.y >= client.top + headerH_) return false;
  const HeaderHit hit = HitHeader(client, point);
  if (hit.column >= 0 && hit.edge) {
    ShowResizeCursor();
    resizeCol_ = hit.column;
    press_ = point;
    resizePoint_ = point;
  } else if (hit.column > 0) {  // the row-number column never sorts
    SortByColumn(hit.column);
    Redraw();
  }
  return true;  // a press on the header between columns selects no row either
}

void CKivListCtrl::PressRow(const CRect&, CPoint point) {
  // The row the picture shows under the pointer: the rows may have been
  // refilled or re-sorted since it was drawn, and the user picks what was
  // shown.
  if (rowH_ <= 0 || point.y < drawnTop_) return;
  const size_t line = static_cast<size_t>((point.y - drawnTop_) / rowH_);
  if (line >= drawnLines_.size()) return;
  const DrawnLine drawn = drawnLines_[line];
  pressedRow_ = true;
  pressedStock_ = drawn.stock;
  bool changed = false;
  {
    ScopedSpinWriteLock write(&rowLock_);
    // The row holding the drawn stock now; a row without a stock is taken
    // by its number.
    int row = drawn.stock != 0 ? RowOfStockLocked(drawn.stock, drawn.row) : drawn.row;
    if (row >= store_.Rows()) row = -1;
    changed = row != selected_.load() || drawn.stock != selectedStock_.load();
    selected_ = row;
    // Kept while a fill is open even when its rows do not hold the stock
    // yet: the fill's end finds it.
    selectedStock_ = drawn.stock;
  }
  if (changed) Redraw();
}

void CKivListCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const bool onBars =
      (vBar_ && VerticalBarRect(client).PtInRect(point)) || (hBar_ && HorizontalBarRect(client).PtInRect(point));
  const bool onHeader = headerH_ > 0 && point.y >= client.top && point.y < client.top + headerH_;
  if (onBars || onHeader) {
    OnLButtonDown(flags, point);
    return;
  }
  CWnd::OnLButtonDblClk(flags, point);
}

void CKivListCtrl::OnMouseMove(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (vDrag_) {
    if (!(flags & MK_LBUTTON)) {
      vDrag_ = false;
    } else if (point.y != press_.y) {
      const int span = client.Height() - 2 * arrow_ - vThumb_ - headerH_ - (hBar_ ? kScrollBarSize : 0);
      if (span > 0) ScrollVertically(static_cast<float>(point.y - press_.y) * 100.0f / static_cast<float>(span));
      press_ = point;
      Redraw();
    }
  } else if (hDrag_) {
    if (!(flags & MK_LBUTTON)) {
      hDrag_ = false;
    } else if (point.x != press_.x) {
      const int span = client.Width() - 2 * arrow_ - hThumb_ - (vBar_ ? kScrollBarSize : 0);
      if (span > 0) ScrollHorizontally(static_cast<float>(point.x - press_.x) * 100.0f / static_cast<float>(span));
      press_ = point;
      Redraw();
    }
  } else if ((flags & MK_LBUTTON) && resizeCol_ >= 0) {
    ShowResizeCursor();
    resizePoint_ = point;
    // Only the guide line moves: the kept picture is copied again.
    Invalidate(FALSE);
  } else if (HitHeader(client, point).edge) {
    ShowResizeCursor();
  }
  CWnd::OnMouseMove(flags, point);
}

void CKivListCtrl::OnLButtonUp(UINT flags, CPoint point) {
  pressedArrow_ = 0;
  if (resizeCol_ < 0) {
    vDrag_ = false;
    hDrag_ = false;
  } else {
    if (resizeCol_ < static_cast<int>(widths_.size())) {
      int& width = widths_[static_cast<size_t>(resizeCol_)];
      width = std::max(kMinColumnWidth, width + point.x - press_.x);
    }
    press_.x = point.x;
    // A column sized by hand keeps its width: auto-fit is off from now on.
    autoFit_ = false;
    relayout_ = true;
    resizeCol_ = -1;
    Redraw();
  }
  CWnd::OnLButtonUp(flags, point);
}

void CKivListCtrl::OnTimer(UINT_PTR id) {
  if (id != kGridArrowRepeatTimer) {
    CWnd::OnTimer(id);
    return;
  }
  CRect client;
  GetClientRect(&client);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  if (pressedArrow_ != 0 && !client.PtInRect(cursor)) pressedArrow_ = 0;
  if (pressedArrow_ == 0) {
    KillTimer(kGridArrowRepeatTimer);
    return;
  }
  // Off the arrow the repetition pauses; back on it, it goes on.
  bool stepped = true;
  switch (pressedArrow_) {
    case 1:
      if ((stepped = UpArrowRect(client).PtInRect(cursor))) ScrollVertically(-RowStep(client));
      break;
    case 2:
      if ((stepped = DownArrowRect(client).PtInRect(cursor))) ScrollVertically(RowStep(client));
      break;
    case 3:
      if ((stepped = LeftArrowRect(client).PtInRect(cursor))) ScrollHorizontally(-ColumnStep());
      break;
    case 4:
      if ((stepped = RightArrowRect(client).PtInRect(cursor))) ScrollHorizontally(ColumnStep());
      break;
    default: stepped = false; break;
  }
  if (stepped) Redraw();
}

void CKivListCtrl::OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) {
  // The owners forward the wheel here with the cursor's screen position.
  CPoint point(static_cast<short>(LOWORD(scrollBarOrPoint)), static_cast<short>(HIWORD(scrollBarOrPoint)));
  ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  const UINT code = LOWORD(sbCode);
  if (headerH_ > 0 && client.PtInRect(point) && point.y >= client.top + headerH_ &&
      (code == kWheelTowardsUser || code == kWheelAway)) {
    const float step = RowStep(client) * kWheelRows;
    ScrollVertically(code == kWheelTowardsUser ? step : -step);
    Redraw();
  }
  CWnd::OnVScroll(sbCode, pos, scrollBarOrPoint);
}
