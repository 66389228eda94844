// CKivListCtrl: the program's dark grid, under every list (the ranking
// lists, the watch lists, the robot ranking, the stock view's member grid).
// A child window showing a header row and rows of cells, with frozen leading
// columns, its own painted scroll bars with repeating arrows, column resizing
// by the header's edges, click-to-sort and one selected row. Subclasses fill
// the cells (usually from a reply handler, through KivListFill) and may
// override how a header cell and a row cell are drawn, how the columns are
// fitted and how a page places the list.
//
// Redrawing: the grid keeps its picture (a kept canvas) and one flag that
// says the picture no longer shows it. Every change made through the grid
// (columns, captions, widths, fonts, fitting, rows, cells, the order, the
// selection, scrolling, a new size) sets the flag itself, and the next
// paint draws the picture anew; nobody outside tells the grid it changed.
// A fill (KivListFill, BeginFill to EndFill) replaces the rows in several
// steps: while it is open the grid holds its window's painting (a paint
// that comes all the same shows the last whole picture), and its end sets
// the flag and invalidates the grid. Fills of one grid take turns, so a
// window that keeps nothing beside its grid needs no lock of its own.
//
// Cells come in as KivListCell values and are kept compactly
// (GridCellStore); DrawCell gets a KivListCell made for the call.
//
// Positions: "row" is a storage index (the order the filler wrote), an
// "order position" is an index into the sorted order. With a negative sort
// key the order is shown bottom up, so the top shown row is the last order
// position. SelectNextRow/SelectPrevRow return order positions, and
// StockAtPosition takes one.
//
// Selection: the selected row is a storage row, and the selection also
// keeps that row's stock (its stock column's). A fill's end moves the
// selection to the row that holds the stock in the new rows (none when the
// stock left the list), so a list whose reply re-sorts or refills its rows
// keeps its stock or sector lit; a row without a stock keeps its number.
// The row itself serves keyboard stepping and GetSelectedRow's callers. A
// press on the rows selects what the last picture drew under the pointer,
// and a double-click opens that stock: the one drawn under the first click.
//
// Ownership: the owner creates the window (Create with no class name, style
// WS_CHILD | WS_VISIBLE) and destroys it before deleting the object.
// Threads: the fill and the row and cell operations (BeginFill, EndFill,
// SetRowCount, DeleteAllRows, SetCell, Resort, GetCellAt) may run on any
// thread; they hold the row lock, and the flags they set are atomic.
// Everything else, the header, widths, fonts, scrolling and the mouse, is
// the UI thread's.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "lists/grid/GridCellStore.h"
#include "net/KivRWLock.h"
#include "net/RWSpinLock.h"
#include "net/StockId.h"
#include "platform/core/Wnd.h"
#include "platform/gdi/Canvas.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/plugins/DeskPages.h"
#include "shell/plugins/KivListCell.h"
#include "shell/plugins/KivListFill.h"

class CKivListCtrl : public CWnd, public virtual KivListGrid, public virtual NavigationList {
 public:
  // Colours of the grid.
  static constexpr COLORREF kEvenRow = 0x0F0F0F;  // also the background and the bar tracks
  static constexpr COLORREF kOddRow = 0x181818;
  static constexpr COLORREF kHeaderBack = 0x000000;
  static constexpr COLORREF kSelectedRow = 0x333333;
  static constexpr COLORREF kAscendingMark = 0x2BA631;
  static constexpr COLORREF kDescendingMark = 0x0000E2;
  static constexpr COLORREF kFrame = 0x555455;
  static constexpr COLORREF kResizeGuide = 0x555555;
  static constexpr COLORREF kChannel = 0x333333;
  static constexpr COLORREF kThumb = 0x999999;

  static constexpr int kDefaultColumnWidth = 60;
  static constexpr int kScrollBarSize = 10;
  static constexpr int kMinColumnWidth = 12;
  static constexpr int kEdgeGrip = 5;  // pixels either side of a column edge that resize it
  // A caption's text sorts its column wherever the grip of an edge would
  // reach over it, except for this many pixels inside each of the column's
  // edges (a column narrower than its caption can still be grabbed).
  static constexpr int kEdgeKept = 2;
  static constexpr int kCellInset = 5;
  static constexpr int kFitPadding = 10;    // auto-fit: pixels added to the widest text
  static constexpr int kFitMinPadding = 2;  // what a width-fitted column keeps of them
  // Cells of a column measured at most at each fit (about): the longest
  // texts (GridCellStore::WidthCandidates), not every cell of a big list.
  static constexpr size_t kFitMeasured = 32;

  CKivListCtrl();
  ~CKivListCtrl() override;

  // --- Columns (UI thread) ---------------------------------------------------
  // n < 1 is ignored; else every row and header cell goes, n default header
  // cells and widths come, and no column is the sort column.
  void SetColumnCount(int n);
  int GetColumnCount();
  void SetColumn(int col, const KivListCell& cell);
  void SetColumn(int col, const KivListCell* cell);
  void SetColumnWidth(int col, int width);
  int GetColumnWidth(int col) const;
  void SetFrozenColumnCount(int n);
  int GetFrozenColumnCount() const { return frozen_; }

  // --- Rows and cells (any thread) -------------------------------------------
  // n < 1, or n equal to the present count, changes nothing; otherwise n
  // rows of default cells replace the old ones (order: as stored). A
  // selection beyond the new rows is cleared.
  void SetRowCount(int n) override;
  void DeleteAllRows(BOOL takeLock) override;
  // Out-of-range rows and columns are ignored; a cell equal to the stored
  // one is not copied.
  void SetCell(int row, int col, const KivListCell& cell);
  void SetCell(int row, int col, const KivListCell* cell) override;
  // The cell of the row at order position orderPos; false out of range.
  bool GetCellAt(int orderPos, int col, KivListCell* out);
  int GetRowCount() override;
  // A fill's beginning and end (KivListFill calls them): BeginFill waits
  // for the fill before it to end and holds the window's painting; EndFill
  // sets the redraw flag, lets the painting go and invalidates the grid.
  // Any thread: neither waits for the UI thread.
  void BeginFill() override;
  void EndFill() override;
  // The redraw flag: the picture is to be drawn anew at the next paint.
  BOOL IsDirty() const { return dirty_.load(); }
  void SetAutoFitColumns(BOOL on);
  // Auto-fit of a list of a few columns: where the measured columns overrun
  // the width less the scroll bar by no more than their padding, the overrun
  // comes out of the padding (each keeps its text and kFitMinPadding pixels,
  // the text's insets shrinking to match), so every column shows without a
  // horizontal bar. Off by default: the measured widths stay and the columns
  // scroll.
  void SetFitsWidth(bool on);
  // The list font; the next picture measures the row and header heights in
  // it, so a list placed in another font takes that font's rows.
  void SetFontIndirect(const LOGFONT* font);

  // --- Selection and sorting ----------------------------------------------
  int GetSelectedRow() override { return selected_.load(); }
  // The selection's stock (0 for none, or a row without one).
  StockId GetSelectedStock() const { return selectedStock_.load(); }
  // Rows outside -1..rows-1 are ignored.
  void SetSelectedRow(int row) override;
  int SelectNextRow() override;
  int SelectPrevRow() override;
  StockId StockAtPosition(int position) override;
  // Sorts by col; the same column again turns the direction round.
  void SortByColumn(int col);
  // Sorts again by the sort column in its direction; the flip and the sort
  // are one write-locked step.
  void Resort() override;
  // The sort key: 0 never set, k > 0 column k-1 greatest on top, -k
  // smallest on top, columns + 1 none.
  int GetSortKey();
  BOOL IsCursorOffScrollBar();

  CWnd& Window() override { return *this; }
  // The pages' placement (0 hide, 1 compact, 2 full); the plain grid is
  // placed by its owner and does nothing here.
  virtual void PlacePane(int mode, const RECT& rect);

  // --- Seen from tests and benchmarks ----------------------------------------
  float VerticalPosition() const { return vPos_; }
  float HorizontalPosition() const { return hPos_; }
  bool VerticalBarShown() const { return vBar_; }
  bool HorizontalBarShown() const { return hBar_; }
  int RowHeight() const { return rowH_; }
  // The list font's text height ("国") in the last picture.
  int LineHeight() const { return lineH_; }
  int HeaderHeight() const { return headerH_; }
  int ArrowSize() const { return arrow_; }
  CRect RowsArea() const { return rowsArea_; }
  // Where the last picture drew column col's caption text: its left and
  // right client x (right exclusive); (0, 0) for a column not shown or
  // without a caption.
  std::pair<int, int> CaptionSpan(int col) const;
  // Bytes the rows hold, texts included, and the styles they share.
  size_t CellBytes();
  // Rebuilds the kept picture now when the redraw flag is set (as a paint
  // would) and hands it back; null when it cannot be built, or while a fill
  // is open on a picture not yet drawn.
  CDC* RebuildNow();

 protected:
  // sortState 1: sorted by this column greatest on top, -1 smallest on top.
  virtual void DrawHeaderCell(CDC* dc, int col, RECT rect, const KivListCell& cell, int sortState);
  virtual void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                        BOOL selected);
  // Fits every column to its widest text (with the row lock held for
  // reading).
  virtual void AutoFitColumns(CDC* dc) KIV_REQUIRES_SHARED(rowLock_);

  // Which column's stock a row stands for (selection, double-click,
  // stepping).
  virtual int StockColumn() const { return 0; }
  // A double-click's open: posts WM_KIV_OPEN_STOCK (or the message given)
  // with the stock of DoubleClickedStock (a heap StockId) to the parent,
  // origin this list. Lists that open stocks call it from OnLButtonDblClk.
  // False when DoubleClickedStock is.
  bool OnRowDoubleClick(UINT flags, CPoint point, UINT message = WM_KIV_OPEN_STOCK);
  // The stock a double-click at point opens: the one the picture showed
  // under the pointer at the last press (the first click), whatever the
  // rows have become since. False when the point is off the rows or on the
  // scroll bar, or the last press was not on a drawn row.
  bool DoubleClickedStock(CPoint point, StockId* stock);

  // The text of a header cell as measured (its value in its own format).
  static std::string HeaderText(const KivListCell& cell);
  // The pixels a cell's text keeps from each side of the cell: kCellInset,
  // less in a list that fits its width where the text would not fit inside
  // them (it is then centred in the whole cell rather than cut).
  int TextInset(CDC* dc, const RECT& rect, const std::string& text) const;
  // The cached width of (row, col)'s display text with the current font
  // (row lock held for reading, UI thread).
  int MeasuredWidth(CDC* dc, int row, int col) KIV_REQUIRES_SHARED(rowLock_);
  // The width of the widest display text of column col among rows
  // 0..rows-1 (0 for none), measured only on the cells that decide it
  // (kFitMeasured of the longest texts; widths measured before count as
  // they are). Row lock held for reading, UI thread.
  int WidestText(CDC* dc, int col, int rows) KIV_REQUIRES_SHARED(rowLock_);

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  // The second of a quick pair of clicks: on the header or a scroll bar it is
  // a second press (a header clicked twice sorts twice); over the rows,
  // lists that open stocks call OnRowDoubleClick first.
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT, CPoint) override {}
  void OnRButtonUp(UINT, CPoint) override {}
  void OnTimer(UINT_PTR id) override;
  void OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) override;

  CFont font_;

 private:
  struct ArrowImage {
    CBitmap bitmap;
    CDC dc;
    CBitmap* previous = nullptr;
    bool loaded = false;
    CSize size;
  };

  // The kept picture as the grid is now: drawn anew when the redraw flag is
  // set or the canvas is new, kept while a fill is open. False when there
  // is nothing to show.
  bool DrawPicture(CDC& dc, const CRect& client);
  bool Rebuild(CDC& dc, const CRect& client) KIV_REQUIRES_SHARED(rowLock_);
  void Layout(CDC& dc, const CRect& client) KIV_REQUIRES_SHARED(rowLock_);
  bool LoadArrow(ArrowImage& image, UINT id, bool useHeight);
  void ReleaseArrow(ArrowImage& image);
  void DrawVerticalBar(CDC& dc, const CRect& client);
  void DrawHorizontalBar(CDC& dc, const CRect& client);
  void DeleteAllRowsLocked() KIV_REQUIRES(rowLock_);
  void SortLocked(int col) KIV_REQUIRES(rowLock_);
  static void MergeSort(const std::vector<kiv::GridCellStore::SortKey>& keys, std::vector<int>& order,
                        std::vector<int>& scratch, int lo, int hi);
  int StepSelection(int direction);
  // Selects a storage row (-1 none) and the stock it holds.
  void SelectLocked(int row) KIV_REQUIRES(rowLock_);
  // The storage row holding stock in the stock column: hint when it does,
  // else the first that does; -1 for none.
  int RowOfStockLocked(StockId stock, int hint) KIV_REQUIRES_SHARED(rowLock_);
  // A fill's end: the selection moves to the row holding its stock.
  void FollowSelectedStock();
  // A press, offered to the grid's parts in turn: each is true when the
  // press was on it (and handled there), and the row takes what is left.
  bool PressVerticalBar(const CRect& client, CPoint point);
  bool PressHorizontalBar(const CRect& client, CPoint point);
  bool PressHeader(const CRect& client, CPoint point);
  // What of the header is at a point: a column to sort by, or a column whose
  // right edge resizes it (edge), or nothing (column -1).
  struct HeaderHit {
    int column = -1;
    bool edge = false;
  };
  HeaderHit HitHeader(const CRect& client, CPoint point) const;
  // Where DrawHeaderCell puts a caption's text in its cell.
  std::pair<int, int> CaptionTextSpan(CDC& dc, const CRect& cellRect, const KivListCell& cell, int sortState) const;
  void PressRow(const CRect& client, CPoint point);

  int Extent(const CRect& client) const;
  int VerticalOffset(const CRect& client) const;
  int FirstScrollColumn(const CRect& client) const;
  float RowStep(const CRect& client) const;
  float ColumnStep() const;
  void ClampPositions();
  void ScrollVertically(float delta);
  void ScrollHorizontally(float delta);

  CRect UpArrowRect(const CRect& c) const;
  CRect DownArrowRect(const CRect& c) const;
  CRect LeftArrowRect(const CRect& c) const;
  CRect RightArrowRect(const CRect& c) const;
  CRect VerticalBarRect(const CRect& c) const;
  CRect HorizontalBarRect(const CRect& c) const;
  void Redraw();

  kiv::gdi::KeptCanvas canvas_;
  CRWSpinLock rowLock_;
  kiv::GridCellStore store_ KIV_GUARDED_BY(rowLock_);
  std::vector<int> order_ KIV_GUARDED_BY(rowLock_);
  int sortKey_ KIV_GUARDED_BY(rowLock_) = 0;
  // Header cells and widths: written on the UI thread, SetColumnCount
  // under the row lock.
  std::vector<KivListCell> header_;
  std::vector<int> widths_;
  int frozen_ = 0;
  // Each column's caption text as the last picture drew it (UI thread).
  std::vector<std::pair<int, int>> captionSpans_;

  // The one redraw flag: set by every change, cleared when a rebuild
  // begins (a change made during it sets it again).
  std::atomic<bool> dirty_{true};
  // A fill is open (BeginFill to EndFill); fillTurn_, held for writing from
  // BeginFill to EndFill, makes fills take turns in the order they asked.
  std::atomic<bool> filling_{false};
  CKivRWLock fillTurn_;
  std::atomic<bool> relayout_{true};
  std::atomic<bool> autoFit_{false};
  std::atomic<bool> fitsWidth_{false};
  std::atomic<int> selected_{-1};
  // The selected row's stock when it was selected; written with selected_
  // under the row lock held for writing.
  std::atomic<StockId> selectedStock_{0};
  // What the last picture drew (UI thread): the client y of its first row
  // and, from the top down, each drawn row's storage row and stock.
  struct DrawnLine {
    int row;
    StockId stock;
  };
  std::vector<DrawnLine> drawnLines_;
  int drawnTop_ = 0;
  // The last press of the left button: whether it was on a drawn row, and
  // that row's stock (UI thread).
  bool pressedRow_ = false;
  StockId pressedStock_ = 0;

  ArrowImage up_, down_, left_, right_;
  CRect rowsArea_;
  CRect vBarRect_;  // recorded at a press while the vertical bar is shown
  int headerH_ = -1;
  int rowH_ = -1;
  // Set at construction and by each font change: the next picture measures
  // the row height in the list font ("国" + 5 pixels).
  bool measureRows_ = true;
  int lineH_ = 0;      // the list font's text height, measured at each rebuild
  int paintRows_ = 0;  // the rows and the sort key of the rebuild under way
  int paintKey_ = 0;
  int frozenWidth_ = 0;
  int scrollWidth_ = 0;
  int contentH_ = 0;
  int arrow_ = 0;
  bool vBar_ = false;
  bool hBar_ = false;
  float vPos_ = 0.0f;
  float hPos_ = 0.0f;
  int vThumb_ = 0;
  int hThumb_ = 0;
  int resizeCol_ = -1;
  bool vDrag_ = false;
  bool hDrag_ = false;
  CPoint press_;
  CPoint resizePoint_;
  int pressedArrow_ = 0;  // 0 none, 1 up, 2 down, 3 left, 4 right
};
