// The grid's data operations: columns, rows and cells, selection and
// stepping, the sort, and the double-click that opens a row's stock.
#include "lists/grid/KivListCtrl.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/post/Posting.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the layer's and the grid's vocabulary

CKivListCtrl::CKivListCtrl() { font_.CreateFontIndirect(&UiTheme().lfSmall); }

CKivListCtrl::~CKivListCtrl() {
  ReleaseArrow(up_);
  ReleaseArrow(down_);
  ReleaseArrow(left_);
  ReleaseArrow(right_);
}

// --- Columns ------------------------------------------------------------------

void CKivListCtrl::SetColumnCount(int n) {
  if (n < 1) return;
  {
    ScopedSpinWriteLock write(&rowLock_);
    store_.Reset(n);
    order_.clear();
    sortKey_ = n + 1;
    header_.assign(static_cast<size_t>(n), KivListCell());
    widths_.assign(static_cast<size_t>(n), kDefaultColumnWidth);
  }
  // A frozen count beyond the new columns would walk off the widths.
  frozen_ = std::min(frozen_, n);
  selected_ = -1;
  selectedStock_ = 0;
  relayout_ = true;
  dirty_ = true;
}

int CKivListCtrl::GetColumnCount() { return static_cast<int>(header_.size()); }

void CKivListCtrl::SetColumn(int col, const KivListCell& cell) {
  if (col < 0 || col >= static_cast<int>(header_.size())) return;
  header_[static_cast<size_t>(col)] = cell;
  dirty_ = true;
}

void CKivListCtrl::SetColumn(int col, const KivListCell* cell) {
  if (cell) SetColumn(col, *cell);
}

void CKivListCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= static_cast<int>(widths_.size()) || widths_[static_cast<size_t>(col)] == width) return;
  widths_[static_cast<size_t>(col)] = width;
  relayout_ = true;
  // The columns move on the picture too: the next paint rebuilds it, even
  // when no fill comes after (a page laying out its list anew).
  dirty_ = true;
}

int CKivListCtrl::GetColumnWidth(int col) const {
  return col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(col)] : 0;
}

void CKivListCtrl::SetFrozenColumnCount(int n) {
  const int columns = static_cast<int>(widths_.size());
  frozen_ = n < 1 ? 0 : std::min(n, columns);
  dirty_ = true;
}

// --- Rows and cells -------------------------------------------------------------

void CKivListCtrl::SetRowCount(int n) {
  ScopedSpinWriteLock write(&rowLock_);
  if (n < 1 || n == store_.Rows()) return;
  store_.Allocate(n);
  order_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order_[static_cast<size_t>(i)] = i;
  // A selection past the new rows would name a row that is not there; its
  // stock stays, for the fill's end to find.
  int selected = selected_.load();
  while (selected >= n && !selected_.compare_exchange_weak(selected, -1)) {
  }
  relayout_ = true;
  dirty_ = true;
}

// Without takeLock the caller holds the row lock for writing, which the
// analysis cannot see through the flag.
void CKivListCtrl::DeleteAllRows(BOOL takeLock) KIV_NO_THREAD_SAFETY_ANALYSIS {
  if (takeLock) {
    ScopedSpinWriteLock write(&rowLock_);
    DeleteAllRowsLocked();
  } else {
    DeleteAllRowsLocked();
  }
}

void CKivListCtrl::DeleteAllRowsLocked() {
  store_.Clear();
  order_.clear();
  dirty_ = true;
}

void CKivListCtrl::SetCell(int row, int col, const KivListCell& cell) {
  ScopedSpinWriteLock write(&rowLock_);
  if (store_.Set(row, col, cell)) dirty_ = true;
}

void CKivListCtrl::SetCell(int row, int col, const KivListCell* cell) {
  if (cell) SetCell(row, col, *cell);
}

bool CKivListCtrl::GetCellAt(int orderPos, int col, KivListCell* out) {
  ScopedSpinReadLock read(&rowLock_);
  if (orderPos < 0 || orderPos >= static_cast<int>(order_.size()) || col < 0 || col >= store_.Columns()) return false;
  store_.Get(order_[static_cast<size_t>(orderPos)], col, out);
  return true;
}

int CKivListCtrl::GetRowCount() {
  ScopedSpinReadLock read(&rowLock_);
  return store_.Rows();
}

void CKivListCtrl::BeginFill() {
  fillTurn_.Lock(CKivRWLock::kWrite, -1);
  filling_ = true;
  // The window's painting is held while the rows are half written, so the
  // UI thread is not asked for paints a fill makes moot. From another
  // thread the layer only sets the window's flag, never waiting for the UI
  // thread (which may be waiting in DestroyWindow for the very handler that
  // fills).
  if (HWND hwnd = GetSafeHwnd()) ::SendMessage(hwnd, WM_SETREDRAW, FALSE, 0);
}

void CKivListCtrl::EndFill() {
  FollowSelectedStock();
  // The flag before the fill closes: a paint that sees the fill closed sees
  // the flag too.
  dirty_ = true;
  filling_ = false;
  if (HWND hwnd = GetSafeHwnd()) {
    ::SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
    // Only marks, from any thread.
    ::InvalidateRect(hwnd, nullptr, FALSE);
  }
  fillTurn_.Unlock();
}

void CKivListCtrl::SetAutoFitColumns(BOOL on) {
  autoFit_ = on != FALSE;
  relayout_ = true;
  dirty_ = true;
}

void CKivListCtrl::SetFitsWidth(bool on) {
  fitsWidth_ = on;
  relayout_ = true;
  dirty_ = true;
}

void CKivListCtrl::SetFontIndirect(const LOGFONT* font) {
  if (!font) return;
  font_.DeleteObject();
  font_.CreateFontIndirect(font);
  // Widths and heights measured with the old font are stale: the next
  // picture measures the row and header heights in the new one, and lays
  // out the columns and bars for them. Until then the mouse keeps the
  // heights of the picture on the screen.
  measureRows_ = true;
  ScopedSpinWriteLock write(&rowLock_);
  store_.ForgetWidths();
  relayout_ = true;
  dirty_ = true;
}

size_t CKivListCtrl::CellBytes() {
  ScopedSpinReadLock read(&rowLock_);
  return store_.CellBytes() + order_.capacity() * sizeof(int);
}

// --- Selection ------------------------------------------------------------------

void CKivListCtrl::SetSelectedRow(int row) {
  {
    ScopedSpinWriteLock write(&rowLock_);
    if (row < -1 || row >= store_.Rows()) return;
    SelectLocked(row);
  }
  Redraw();
}

void CKivListCtrl::SelectLocked(int row) {
  const int col = StockColumn();
  selected_ = row;
  selectedStock_ =
      row >= 0 && row < store_.Rows() && col >= 0 && col < store_.Columns() ? store_.At(row, col).stock : 0;
}

int CKivListCtrl::RowOfStockLocked(StockId stock, int hint) {
  const int col = StockColumn();
  const int rows = store_.Rows();
  if (stock == 0 || col < 0 || col >= store_.Columns()) return -1;
  if (hint >= 0 && hint < rows && store_.At(hint, col).stock == stock) return hint;
  for (int r = 0; r < rows; ++r) {
    if (store_.At(r, col).stock == stock) return r;
  }
  return -1;
}

void CKivListCtrl::FollowSelectedStock() {
  ScopedSpinWriteLock write(&rowLock_);
  const StockId stock = selectedStock_.load();
  // A row without a stock has nothing to follow: it keeps its number.
  if (stock == 0) return;
  const int row = RowOfStockLocked(stock, selected_.load());
  selected_ = row;
  // A stock that left the list takes the selection with it: no other row
  // is lit in its place.
  if (row < 0) selectedStock_ = 0;
}

int CKivListCtrl::SelectNextRow() { return StepSelection(1); }

int CKivListCtrl::SelectPrevRow() { return StepSelection(-1); }

int CKivListCtrl::StepSelection(int direction) {
  ScopedSpinWriteLock write(&rowLock_);
  const int rows = static_cast<int>(order_.size());
  if (rows < 2) return -1;
  const int selected = selected_.load();
  const auto found = std::find(order_.begin(), order_.end(), selected);
  if (found == order_.end()) return -1;
  const int at = static_cast<int>(found - order_.begin());
  // Down the screen is up the order when the order is shown reversed.
  const int step = sortKey_ >= 0 ? direction : -direction;
  const int next = ((at + step) % rows + rows) % rows;
  SelectLocked(order_[static_cast<size_t>(next)]);
  // Not repainted now (the list may be hidden behind the stock view); the
  // next paint shows the new selection.
  dirty_ = true;
  return next;
}

StockId CKivListCtrl::StockAtPosition(int position) {
  ScopedSpinReadLock read(&rowLock_);
  const int col = StockColumn();
  if (position < 0 || position >= static_cast<int>(order_.size()) || col >= store_.Columns()) return 0;
  return store_.At(order_[static_cast<size_t>(position)], col).stock;
}

bool CKivListCtrl::DoubleClickedStock(CPoint point, StockId* stock) {
  if (!pressedRow_ || !rowsArea_.PtInRect(point) || !IsCursorOffScrollBar()) return false;
  *stock = pressedStock_;
  return true;
}

bool CKivListCtrl::OnRowDoubleClick(UINT, CPoint point, UINT message) {
  StockId stock = 0;
  if (!DoubleClickedStock(point, &stock)) return false;
  CWnd* parent = GetParent();
  if (!parent || !parent->m_hWnd) return false;
  // The final receiver frees the key; a failed post frees it here.
  PostOwned(parent->m_hWnd, message, std::make_unique<StockId>(stock), reinterpret_cast<LPARAM>(m_hWnd));
  return true;
}

BOOL CKivListCtrl::IsCursorOffScrollBar() {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  return !vBarRect_.PtInRect(cursor);
}

void CKivListCtrl::PlacePane(int, const RECT&) {}

// --- Sorting --------------------------------------------------------------------

int CKivListCtrl::GetSortKey() {
  ScopedSpinReadLock read(&rowLock_);
  return sortKey_;
}

void CKivListCtrl::SortByColumn(int col) {
  ScopedSpinWriteLock write(&rowLock_);
  SortLocked(col);
}

void CKivListCtrl::Resort() {
  // The flip and the sort in one step: a header click between them would
  // otherwise sort the other way round.
  ScopedSpinWriteLock write(&rowLock_);
  const int key = sortKey_;
  if (key == 0) return;
  sortKey_ = -key;
  SortLocked(key >= 1 ? key - 1 : -key - 1);
}

void CKivListCtrl::SortLocked(int col) {
  sortKey_ = sortKey_ == col + 1 ? -sortKey_ : col + 1;
  const int rows = store_.Rows();
  order_.resize(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) order_[static_cast<size_t>(i)] = i;
  dirty_ = true;
  const int columns = store_.Columns();
  const int key = sortKey_;
  const int magnitude = key < 0 ? -key : key;
  if (magnitude < 1 || magnitude > columns || rows == 0) return;
  std::vector<GridCellStore::SortKey> keys;
  store_.SortKeys(magnitude - 1, &keys);
  std::vector<int> scratch(static_cast<size_t>(rows));
  MergeSort(keys, order_, scratch, 0, rows - 1);
  // The top row shown is number 1 either way.
  for (int i = 0; i < rows; ++i) store_.SetNumber(order_[static_cast<size_t>(i)], 0, key > 0 ? i + 1 : rows - i);
  relayout_ = true;
}

void CKivListCtrl::MergeSort(const std::vector<GridCellStore::SortKey>& keys, std::vector<int>& order,
                             std::vector<int>& scratch, int lo, int hi) {
  if (lo >= hi) return;
  const int mid = (lo + hi) / 2;
  MergeSort(keys, order, scratch, lo, mid);
  MergeSort(keys, order, scratch, mid + 1, hi);
  int i = lo;
  int j = mid + 1;
  int k = lo;
  // Greatest first; on equal keys the right run's row comes first.
  while (i <= mid && j <= hi) {
    if (GridCellStore::Greater(keys[static_cast<size_t>(order[static_cast<size_t>(i)])],
                               keys[static_cast<size_t>(order[static_cast<size_t>(j)])])) {
      scratch[static_cast<size_t>(k++)] = order[static_cast<size_t>(i++)];
    } else {
      scratch[static_cast<size_t>(k++)] = order[static_cast<size_t>(j++)];
    }
  }
  while (i <= mid) scratch[static_cast<size_t>(k++)] = order[static_cast<size_t>(i++)];
  while (j <= hi) scratch[static_cast<size_t>(k++)] = order[static_cast<size_t>(j++)];
  std::copy(scratch.begin() + lo, scratch.begin() + hi + 1, order.begin() + lo);
}
