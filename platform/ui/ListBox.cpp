// The list box.
#include "platform/ui/ListBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/RedrawState.h"

namespace {

// Folds each byte with tolower before comparing; when one string is a prefix of the other, the
// shorter sorts first, so "ab" against "Abc" gives -1.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", "", style | WS_CHILD, rect, parent, id);
}

namespace {
// Casts away const so that the const getters can send their query messages.
template <typename T>
T* Mut(const T* p) {
  return const_cast<T*>(p);
}
}  // namespace

int CListBox::AddString(LPCSTR text) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetCount() const { return static_cast<int>(Mut(this)->SendMessage(LB_GETCOUNT)); }
// Asks for the length first so that the buffer can hold the terminator that OnGetText copies, then
// trims the string back to that length; an invalid index leaves the string empty and returns
// LB_ERR.
int CListBox::GetText(int index, std::string& text) const {
  int n = GetTextLen(index);
  if (n == LB_ERR) {
    text.clear();
    return LB_ERR;
  }
  text.assign(static_cast<size_t>(n) + 1, '\0');
  Mut(this)->SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(n));
  return n;
}
int CListBox::GetTextLen(int index) const {
  return static_cast<int>(Mut(this)->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}
int CListBox::GetCurSel() const { return static_cast<int>(Mut(this)->SendMessage(LB_GETCURSEL)); }
int CListBox::SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
int CListBox::GetSel(int index) const {
  return static_cast<int>(Mut(this)->SendMessage(LB_GETSEL, static_cast<WPARAM>(index)));
}
int CListBox::SetSel(int index, BOOL select) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
int CListBox::GetSelCount() const { return static_cast<int>(Mut(this)->SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int maxItems, int* indexes) const {
  return static_cast<int>(
      Mut(this)->SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(indexes)));
}
uintptr_t CListBox::GetItemData(int index) const {
  return static_cast<uintptr_t>(Mut(this)->SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::SetItemData(int index, uintptr_t data) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CListBox::FindString(int startAfter, LPCSTR prefix) const {
  return static_cast<int>(
      Mut(this)->SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CListBox::FindStringExact(int startAfter, LPCSTR text) const {
  return static_cast<int>(
      Mut(this)->SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::GetTopIndex() const { return static_cast<int>(Mut(this)->SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) {
  return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index)));
}
int CListBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}
int CListBox::GetItemHeight(int index) const {
  return static_cast<int>(Mut(this)->SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

// Never less than 1; for example, a 50-pixel client with 16-pixel rows gives 3 rows, and the
// partly shown fourth row is not counted.
int CListBox::VisibleRows() const {
  CRect client;
  GetClientRect(&client);
  return std::max(1, static_cast<int>(client.Height()) / itemHeight_);
}

// Scrolls as little as needed: with top_ 0 and 3 visible rows, index 10 sets top_ to 8, which
// makes it the bottom row. A negative index leaves top_ alone.
void CListBox::EnsureVisible(int index) {
  if (index < 0) return;
  if (index < top_) top_ = index;
  if (index >= top_ + VisibleRows()) top_ = index - VisibleRows() + 1;
}

// Gives -1 for a point above the list or below its last item, and UserSelect ignores -1.
int CListBox::IndexAt(int y) const {
  if (y < 0) return -1;
  int index = top_ + y / itemHeight_;
  return index < static_cast<int>(items_.size()) ? index : -1;
}

// Visits every item once, starting just after startAfter and wrapping around to end on it. For
// example, with 5 items and startAfter 3 it checks 4, 0, 1, 2 and 3; a negative startAfter starts
// at 0. The modulo needs at least one item, and OnFindString checks for that.
int CListBox::Find(int startAfter, const char* text, bool exact) const {
  if (!text) return LB_ERR;
  int n = static_cast<int>(items_.size());
  std::string wanted = text;
  for (int k = 1; k <= n; ++k) {
    int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
    const std::string& s = items_[static_cast<size_t>(i)].text;
    // A prefix search compares only the item's first bytes, so an item shorter than the prefix
    // matches only if it equals it, and an empty prefix matches the first item visited.
    if (exact ? CompareNoCase(s, wanted) == 0 : CompareNoCase(s.substr(0, wanted.size()), wanted) == 0) return i;
  }
  return LB_ERR;
}

// Lists without LBS_NOTIFY send no notifications to the parent.
void CListBox::NotifyIf(UINT code) {
  if (GetStyle() & LBS_NOTIFY) Notify(code);
}

// In a multi-select list, a toggle flips the item and moves the focus to it, while a move alone
// shifts only the focus and sends no LBN_SELCHANGE. In a single-select list, the selection
// changes, and is reported, only when the index differs. Both kinds scroll the item into view and
// repaint, because the focus rectangle may have moved.
void CListBox::UserSelect(int index, bool toggle) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  bool changed = false;
  if (Multi()) {
    if (toggle) {
      items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
      changed = true;
    }
    cur_ = index;
  } else if (cur_ != index) {
    cur_ = index;
    changed = true;
  }
  EnsureVisible(index);
  Changed();
  if (changed) NotifyIf(LBN_SELCHANGE);
}

// --- Standard messages ---------------------------------------------------------

void CListBox::OnLButtonDown(UINT, CPoint point) {
  ::SetFocus(m_hWnd);
  // The focus is taken before selecting; toggle only matters in a multi-select list.
  UserSelect(IndexAt(point.y), true);
}

void CListBox::OnLButtonDblClk(UINT, CPoint point) {
  if (IndexAt(point.y) >= 0) NotifyIf(LBN_DBLCLK);
}

BOOL CListBox::OnMouseWheel(UINT, short delta, CPoint) {
  // Three rows per wheel notch, with a positive delta scrolling up: 120 gives -3. Integer division
  // turns a partial notch such as 60 into 0.
  int rows = -delta / WHEEL_DELTA * 3;
  // The last top row still keeps a full page of items shown; it is 0 when every item fits.
  int last = std::max(0, static_cast<int>(items_.size()) - VisibleRows());
  top_ = std::max(0, std::min(top_ + rows, last));
  Changed();
  return FALSE;
}

void CListBox::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  int n = static_cast<int>(items_.size());
  int at = cur_;
  switch (ch) {
    // With no current item (cur_ -1), both Up and Down land on item 0.
    case VK_UP: at = std::max(0, cur_ - 1); break;
    case VK_DOWN: at = std::min(n - 1, cur_ + 1); break;
    case VK_HOME: at = 0; break;
    case VK_END: at = n - 1; break;
    case VK_PRIOR: at = std::max(0, cur_ - VisibleRows()); break;
    case VK_NEXT: at = std::min(n - 1, cur_ + VisibleRows()); break;
    case VK_SPACE:
      // In a single-select list, Space does nothing.
      if (Multi()) UserSelect(cur_, true);  // toggles the focused item
      return;
    default: CUiControl::OnKeyDown(ch, repeat, flags); return;
  }
  // An empty list makes `at` -1 for End and Down, so nothing is selected.
  if (n > 0) UserSelect(at, false);
}

void CListBox::OnSetFocus(CWnd*) {
  focused_ = true;
  Changed();
  NotifyIf(LBN_SETFOCUS);
}

void CListBox::OnKillFocus(CWnd*) {
  focused_ = false;
  Changed();
  NotifyIf(LBN_KILLFOCUS);
}

// --- The list's own messages -------------------------------------------------------

LRESULT CListBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The value is read through intptr_t so that an index of -1 arrives as negative.
  auto index = static_cast<int>(static_cast<intptr_t>(wParam));
  auto text = reinterpret_cast<LPCSTR>(lParam);
  switch (msg) {
    case LB_ADDSTRING: return OnAddString(text);
    case LB_INSERTSTRING: return OnInsertString(index, text);
    case LB_DELETESTRING: return OnDeleteString(index);
    case LB_RESETCONTENT: OnResetContent(); return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(items_.size());
    case LB_GETTEXTLEN: return OnGetTextLen(index);
    case LB_GETTEXT: return OnGetText(index, reinterpret_cast<char*>(lParam));
    case LB_GETCURSEL: return cur_ >= 0 ? cur_ : LB_ERR;
    case LB_SETCURSEL: return OnSetCurSel(index);
    case LB_GETSEL: return OnGetSel(index);
    // The selection flag comes in wParam and the index in lParam.
    case LB_SETSEL: return OnSetSel(wParam != 0, static_cast<int>(lParam));
    case LB_GETSELCOUNT: return OnGetSelCount();
    case LB_GETSELITEMS: return OnGetSelItems(index, reinterpret_cast<int*>(lParam));
    case LB_GETITEMDATA: return OnGetItemData(index);
    case LB_SETITEMDATA: return OnSetItemData(index, static_cast<uintptr_t>(lParam));
    case LB_FINDSTRING: return OnFindString(index, text, false);
    case LB_FINDSTRINGEXACT: return OnFindString(index, text, true);
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX: return OnSetTopIndex(index);
    // Only the low word of lParam is read, and one height serves every row.
    case LB_SETITEMHEIGHT: return OnSetItemHeight(LOWORD(static_cast<uintptr_t>(lParam)));
    case LB_GETITEMHEIGHT: return itemHeight_;
    // The list keeps the arrow keys and characters inside a dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW: {
      // The base handles the message first, so redraw is already on when the held repaint is
      // flushed.
      const LRESULT result = CUiControl::DefWindowProc(msg, wParam, lParam);
      if (wParam && repaintHeld_) {
        repaintHeld_ = false;
        Invalidate();  // once for every change made while redraw was off
      }
      return result;
    }
    default: return CUiControl::DefWindowProc(msg, wParam, lParam);
  }
}

void CListBox::Changed() {
  // With redraw off a change costs no invalidation: a list filled row by
  // row with redraw off is repainted once, when redraw is turned on.
  if (!kiv::IsRedrawOn(m_hWnd)) {
    // Records the change so that WM_SETREDRAW with redraw on repaints it later.
    repaintHeld_ = true;
    return;
  }
  repaintHeld_ = false;
  Invalidate();
}

// Shifts cur_ so it keeps naming the same item: with cur_ 2, an insert at 1 moves it to 3. No
// selection (-1) stays -1, and top_ is left as it is.
int CListBox::InsertAt(int at, LPCSTR text) {
  Item item;
  item.text = text ? text : "";
  items_.insert(items_.begin() + at, item);
  if (cur_ >= at) ++cur_;
  Changed();
  return at;
}

LRESULT CListBox::OnAddString(LPCSTR text) {
  int at = static_cast<int>(items_.size());
  if (GetStyle() & LBS_SORT) {
    std::string wanted = text ? text : "";
    // upper_bound places the new text after any items that compare equal to it, so equal texts
    // keep the order they were added in. For example, adding "b" to "a","B","c" puts it at 2. The
    // binary search assumes the items are already in sorted order.
    at = static_cast<int>(
        std::upper_bound(items_.begin(), items_.end(), wanted,
                         [](const std::string& a, const Item& b) { return CompareNoCase(a, b.text) < 0; }) -
        items_.begin());
  }
  return InsertAt(at, text);
}

LRESULT CListBox::OnInsertString(int index, LPCSTR text) {
  int n = static_cast<int>(items_.size());
  if (index > n) return LB_ERR;
  // Any negative index appends, and an index equal to the count does too.
  return InsertAt(index >= 0 ? index : n, text);  // -1 appends
}

LRESULT CListBox::OnDeleteString(int index) {
  if (!Valid(index)) return LB_ERR;
  items_.erase(items_.begin() + index);
  // Deleting the current item leaves no selection, and a later current item moves down one index.
  // Multi-select flags leave with their items.
  if (cur_ == index) cur_ = -1;
  else if (cur_ > index) --cur_;
  // Clamps top_ to the last remaining index, or to 0 when the list is now empty.
  top_ = std::max(0, std::min(top_, static_cast<int>(items_.size()) - 1));
  Changed();
  // The result is the number of items left.
  return static_cast<LRESULT>(items_.size());
}

void CListBox::OnResetContent() {
  items_.clear();
  cur_ = -1;
  top_ = 0;
  Changed();
}

LRESULT CListBox::OnGetTextLen(int index) const {
  return Valid(index) ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].text.size()) : LB_ERR;
}

LRESULT CListBox::OnGetText(int index, char* buffer) const {
  if (!Valid(index)) return LB_ERR;
  const std::string& s = items_[static_cast<size_t>(index)].text;
  // The buffer must hold the text plus its terminator, as GetText sizes it. A null buffer gets
  // only the length.
  if (buffer) std::memcpy(buffer, s.c_str(), s.size() + 1);
  return static_cast<LRESULT>(s.size());
}

LRESULT CListBox::OnSetCurSel(int index) {
  // A multi-select list keeps its selection in the item flags, so this message is refused there.
  if (Multi()) return LB_ERR;
  bool valid = Valid(index);
  // An invalid index such as -1 clears the selection and still returns LB_ERR.
  cur_ = valid ? index : -1;
  EnsureVisible(cur_);
  Changed();
  return valid ? index : LB_ERR;
}

LRESULT CListBox::OnGetSel(int index) const {
  if (!Valid(index)) return LB_ERR;
  return Multi() ? (items_[static_cast<size_t>(index)].selected ? 1 : 0) : (cur_ == index ? 1 : 0);
}

LRESULT CListBox::OnSetSel(bool select, int index) {
  if (!Multi()) return LB_ERR;
  // An index of -1 sets or clears every item at once.
  if (index == -1) {
    for (auto& item : items_) item.selected = select;
  } else if (Valid(index)) {
    items_[static_cast<size_t>(index)].selected = select;
  } else {
    return LB_ERR;
  }
  Changed();
  return 0;
}

LRESULT CListBox::OnGetSelCount() const {
  if (!Multi()) return LB_ERR;
  return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; });
}

LRESULT CListBox::OnGetSelItems(int maxItems, int* indexes) const {
  if (!Multi()) return LB_ERR;
  int count = 0;
  // Stops after maxItems items, so a maxItems of 0 or less gives 0; a null array only counts.
  for (int i = 0; i < static_cast<int>(items_.size()) && count < maxItems; ++i) {
    if (items_[static_cast<size_t>(i)].selected) {
      if (indexes) indexes[count] = i;
      ++count;
    }
  }
  return count;
}

LRESULT CListBox::OnGetItemData(int index) const {
  return Valid(index) ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].data) : LB_ERR;
}

LRESULT CListBox::OnSetItemData(int index, uintptr_t data) {
  if (!Valid(index)) return LB_ERR;
  items_[static_cast<size_t>(index)].data = data;
  return 0;
}

LRESULT CListBox::OnFindString(int startAfter, LPCSTR text, bool exact) const {
  return items_.empty() ? LB_ERR : Find(startAfter, text, exact);
}

LRESULT CListBox::OnSetTopIndex(int index) {
  if (!Valid(index)) return LB_ERR;
  // top_ is not clamped, so the last item may end up alone at the top.
  top_ = index;
  Changed();
  return 0;
}

LRESULT CListBox::OnSetItemHeight(UINT height) {
  if (height == 0) return LB_ERR;
  itemHeight_ = static_cast<int>(height);
  Changed();
  return 0;
}

void CListBox::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Fills the client with the brush the parent returns for WM_CTLCOLORLISTBOX, which also sets the
  // text colour that unselected rows use.
  PrepareAndFill(dc, WM_CTLCOLORLISTBOX, client, kiv::ui::kEditBack);
  COLORREF text = dc.GetTextColor();
  // Rows are drawn while their top edge lies inside the client, so a partly shown last row is
  // drawn and clipped.
  for (int i = top_, y = 0; i < static_cast<int>(items_.size()) && y < client.bottom; ++i, y += itemHeight_) {
    CRect row(0, y, client.right, y + itemHeight_);
    bool selected = Multi() ? items_[static_cast<size_t>(i)].selected : i == cur_;
    if (selected) dc.FillSolidRect(&row, kiv::ui::kSelectionBack);
    dc.SetTextColor(selected ? kiv::ui::kSelectionText : text);
    CRect textRow = row;
    textRow.left += 2;
    dc.DrawText(items_[static_cast<size_t>(i)].text, &textRow, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Only a multi-select list outlines the focused item, because in a single-select list that
    // item is already highlighted.
    if (focused_ && Multi() && i == cur_) dc.DrawFocusRect(&row);
  }
}
