// StockViewPanes: how the stock view (chart/view) sees the windows of the
// rooms beside it that it hosts: the quote and analysis panes, the tick
// pane and the F10 viewer (panes/), and the sector's member grid (lists/).
// The view includes none of those rooms' headers; each room's window
// implements the interface of its kind here, and the program hands the
// view a StockViewPaneMaker that makes them. A kind the maker does not make
// (null) is an empty slot: the view skips it everywhere and frees what was
// meant for it. Each kind has one row (kStockViewPanes): the window name,
// control id and style the view makes its pane with, when the view makes
// it, and which of the view's showings show and hide it; the view's layout
// places it by its kind.
//
// Ownership: the view owns what a maker returns and destroys the window
// (Window().DestroyWindow()) before it deletes the object. Threads: the UI
// thread only, except the grid's row and cell operations, which lock the
// grid's own rows and may run on the network I/O thread.
#pragma once

#include <memory>

#include "net/StockId.h"
#include "platform/core/Wnd.h"
#include "shell/plugins/KivListCell.h"
#include "shell/plugins/KivListFill.h"

enum class StockViewPaneKind {
  kQuoteStrip,
  kIndexQuote,
  kOrderBook,
  kTradeList,
  kShortAlerts,
  kCommentary,
  kMoneyFlow,
  kFinance,
  kIndexContribution,
  kTickPane,
  kF10Viewer,
};
constexpr int kStockViewPaneKinds = 11;

// When the view makes a kind's pane.
enum class StockViewPaneMade {
  kFirst,     // at the view's WM_CREATE, before its tab strips, buttons and chart
  kAfter,     // at WM_CREATE, after the chart and indicator pane, in the kinds' order
  kForIndex,  // when an index is first laid out (the layout asks for it)
};

// Which of the view's showings, beside its layout, show or hide the pane.
enum class StockViewPaneShows {
  kByLayout,     // only the layout shows and hides it
  kWithView,     // shown and hidden with the view
  kBesideChart,  // shown with the view while its chart is not enlarged (or on
                 // the time-share page), hidden in the enlarged stock arrangement
  kOnTickPage,   // shown with the view on the time-share page only
  kOnF10,        // made hidden; hidden with every showing (the F10 item shows it)
};

// One kind's pane in the view: the window name and control id the view
// makes it with, its style, when it is made and which showings touch it.
// The view's layout places each kind by its kind (its slot of the layout).
struct StockViewPaneRow {
  StockViewPaneKind kind;
  const char* windowName;
  UINT id;
  DWORD style;
  StockViewPaneMade made;
  StockViewPaneShows shows;
};

constexpr DWORD kStockViewPaneStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kStockViewOwnerDrawnStyle = 0x5000000B;  // WS_CHILD | WS_VISIBLE | BS_OWNERDRAW

// clang-format off
constexpr StockViewPaneRow kStockViewPanes[kStockViewPaneKinds] = {
    {StockViewPaneKind::kQuoteStrip, "StockInfo", 510, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kWithView},
    {StockViewPaneKind::kIndexQuote, "BlockMarketInfo", 511, kStockViewPaneStyle, StockViewPaneMade::kFirst, StockViewPaneShows::kByLayout},
    {StockViewPaneKind::kOrderBook, "BlockBS5", 508, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart},
    {StockViewPaneKind::kTradeList, "BlockBS20", 509, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart},
    {StockViewPaneKind::kShortAlerts, "BlockShort", 507, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart},
    {StockViewPaneKind::kCommentary, "BlockJiePan", 512, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart},
    {StockViewPaneKind::kMoneyFlow, "BlockNetFlow", 513, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart},
    {StockViewPaneKind::kFinance, "BlockFinaAnly", 514, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart},
    {StockViewPaneKind::kIndexContribution, "BlockGXD", 516, kStockViewPaneStyle, StockViewPaneMade::kForIndex, StockViewPaneShows::kByLayout},
    {StockViewPaneKind::kTickPane, "BlockTick", 517, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kOnTickPage},
    {StockViewPaneKind::kF10Viewer, "", 70003, kStockViewOwnerDrawnStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kOnF10},
};
// clang-format on

constexpr const StockViewPaneRow& StockViewPaneRowOf(StockViewPaneKind kind) {
  return kStockViewPanes[static_cast<int>(kind)];
}

constexpr bool StockViewPanesInKindOrder() {
  for (int i = 0; i < kStockViewPaneKinds; ++i) {
    if (static_cast<int>(kStockViewPanes[i].kind) != i) return false;
  }
  return true;
}
static_assert(StockViewPanesInKindOrder(), "one row for every kind, in the kinds' order");

// A pane of one stock.
class StockViewPane {
 public:
  virtual ~StockViewPane() = default;
  virtual BOOL CreatePane(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) = 0;
  virtual CWnd& Window() = 0;
  // Switches the pane to a stock; it asks for its own data.
  virtual void SetStock(StockId stock) = 0;
  // The pane's own shown flag (it follows WM_SHOWWINDOW).
  virtual BOOL IsShownFlag() = 0;
};

// The member grid of a sector instrument: a grid the view fills through
// KivListFill (its window, rows and cells are KivListGrid's).
class StockViewIndustryList : public virtual KivListGrid {
 public:
  virtual BOOL CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) = 0;
  virtual void SetFontIndirect(const LOGFONT* font) = 0;
  virtual void SetColumnCount(int count) = 0;
  virtual void SetColumn(int column, const KivListCell* cell) = 0;
  virtual void SetAutoFitColumns(BOOL on) = 0;
  virtual void SetFrozenColumnCount(int count) = 0;
};

// The ten bitmap ids the view was built with, in its order: three tab-strip
// bitmaps, two indicator-pane bitmaps, three analysis-pane bitmaps, the
// caption-button normal and active bitmaps.
constexpr int kStockViewBitmapCount = 10;

class StockViewPaneMaker {
 public:
  virtual ~StockViewPaneMaker() = default;
  // Null for a kind the maker does not make (the view leaves that slot empty).
  virtual std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind,
                                                  const UINT (&bitmaps)[kStockViewBitmapCount]) = 0;
  virtual std::unique_ptr<StockViewIndustryList> MakeIndustryList() = 0;
};
