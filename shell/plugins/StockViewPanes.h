// StockViewPanes: how the stock view (chart/view) sees the windows of the
// rooms beside it that it hosts: the quote and analysis panes, the tick
// pane and the F10 viewer (panes/), and the sector's member grid (lists/).
// The view includes none of those rooms' headers; each room's window
// implements the interface of its kind here, and the program hands the
// view a StockViewPaneMaker that makes them. A kind the maker does not make
// (null) is an empty slot: the view skips it everywhere and frees what was
// meant for it. Each kind has one row (kStockViewPanes): the window name,
// control id and style the view makes its pane with, when the view makes
// it, which of the view's showings show and hide it, and the place the
// view's layout gives it in each family's arrangement; the fan-out
// (kStockViewFanOut) says when the view hands it an instrument.
//
// Ownership: the view owns what a maker returns and destroys the window
// (Window().DestroyWindow()) before it deletes the object. Threads: the UI
// thread only, except the grid's row and cell operations, which lock the
// grid's own rows and may run on the network I/O thread.
#pragma once

#include <array>
#include <memory>

#include "net/StockId.h"
#include "platform/core/Wnd.h"
#include "platform/ui/UiTypes.h"
#include "shell/plugins/ControlIdChecks.h"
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

// The places where the view's arrangements put a pane. The layout
// (chart/view/StockViewLayout) works out each place's rectangle from the
// view's size, per family, and says which places each family offers
// (StockViewFamilyOffers); the enlarged arrangements hide the right column
// and the band, which give the chart their room.
enum class StockViewPlace {
  kNone,         // the family's arrangement hides the pane (a kOnF10 pane,
                 // the F10 item's: only an arrangement that closes the F10
                 // viewer does; the others leave it as the item set it)
  kOverTabs,     // the quote strip over the tab row, left of the right column
  kRightTop,     // the right column, from the top of the view
  kRightMiddle,  // the right column's middle
  kRightBottom,  // the right column, down to the bottom of the view
  kBandLeft,     // the band under the chart and indicator pane
  kBandMiddle,
  kBandRight,
  kTimeShare,  // over the chart and indicator pane, shown in their stead on 分时
};

// A pane's place in each family's arrangement (StockViewFamily's).
struct StockViewPanePlaces {
  StockViewPlace stock;
  StockViewPlace index;
  StockViewPlace sector;
  StockViewPlace market50;
};

// One kind's pane in the view: the window name and control id the view
// makes it with, its style, when it is made, which showings touch it and
// where the layout puts it. A pane's slot in the layout's result is its
// kind's number.
struct StockViewPaneRow {
  StockViewPaneKind kind;
  const char* windowName;
  UINT id;
  DWORD style;
  StockViewPaneMade made;
  StockViewPaneShows shows;
  StockViewPanePlaces places;
};

constexpr DWORD kStockViewPaneStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kStockViewOwnerDrawnStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;

// clang-format off
constexpr StockViewPaneRow kStockViewPanes[kStockViewPaneKinds] = {
    // kind, window name, control id, style, made, shows,
    // {stock, index, sector, market 50}
    {StockViewPaneKind::kQuoteStrip, "StockInfo", 510, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kWithView,
     {StockViewPlace::kOverTabs, StockViewPlace::kNone, StockViewPlace::kNone, StockViewPlace::kOverTabs}},
    {StockViewPaneKind::kIndexQuote, "BlockMarketInfo", 511, kStockViewPaneStyle, StockViewPaneMade::kFirst, StockViewPaneShows::kByLayout,
     {StockViewPlace::kNone, StockViewPlace::kRightTop, StockViewPlace::kRightTop, StockViewPlace::kNone}},
    {StockViewPaneKind::kOrderBook, "BlockBS5", 508, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart,
     {StockViewPlace::kRightTop, StockViewPlace::kNone, StockViewPlace::kNone, StockViewPlace::kRightTop}},
    {StockViewPaneKind::kTradeList, "BlockBS20", 509, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart,
     {StockViewPlace::kRightMiddle, StockViewPlace::kRightBottom, StockViewPlace::kNone, StockViewPlace::kRightBottom}},
    {StockViewPaneKind::kShortAlerts, "BlockShort", 507, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart,
     {StockViewPlace::kRightBottom, StockViewPlace::kNone, StockViewPlace::kNone, StockViewPlace::kNone}},
    {StockViewPaneKind::kCommentary, "BlockJiePan", 512, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart,
     {StockViewPlace::kBandLeft, StockViewPlace::kNone, StockViewPlace::kNone, StockViewPlace::kNone}},
    {StockViewPaneKind::kMoneyFlow, "BlockNetFlow", 513, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart,
     {StockViewPlace::kBandMiddle, StockViewPlace::kBandLeft, StockViewPlace::kBandLeft, StockViewPlace::kNone}},
    {StockViewPaneKind::kFinance, "BlockFinaAnly", 514, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kBesideChart,
     {StockViewPlace::kBandRight, StockViewPlace::kNone, StockViewPlace::kBandRight, StockViewPlace::kNone}},
    {StockViewPaneKind::kIndexContribution, "BlockGXD", 516, kStockViewPaneStyle, StockViewPaneMade::kForIndex, StockViewPaneShows::kByLayout,
     {StockViewPlace::kNone, StockViewPlace::kBandRight, StockViewPlace::kNone, StockViewPlace::kNone}},
    {StockViewPaneKind::kTickPane, "BlockTick", 517, kStockViewPaneStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kOnTickPage,
     {StockViewPlace::kTimeShare, StockViewPlace::kTimeShare, StockViewPlace::kNone, StockViewPlace::kTimeShare}},
    {StockViewPaneKind::kF10Viewer, "", 70003, kStockViewOwnerDrawnStyle, StockViewPaneMade::kAfter, StockViewPaneShows::kOnF10,
     {StockViewPlace::kNone, StockViewPlace::kNone, StockViewPlace::kNone, StockViewPlace::kNone}},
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

// No two rows take one place of a family.
constexpr bool StockViewPlacesTakenOnce(StockViewPlace StockViewPanePlaces::*family) {
  for (int i = 0; i < kStockViewPaneKinds; ++i) {
    for (int j = i + 1; j < kStockViewPaneKinds; ++j) {
      const StockViewPlace place = kStockViewPanes[i].places.*family;
      if (place != StockViewPlace::kNone && place == kStockViewPanes[j].places.*family) return false;
    }
  }
  return true;
}
static_assert(StockViewPlacesTakenOnce(&StockViewPanePlaces::stock) &&
                  StockViewPlacesTakenOnce(&StockViewPanePlaces::index) &&
                  StockViewPlacesTakenOnce(&StockViewPanePlaces::sector) &&
                  StockViewPlacesTakenOnce(&StockViewPanePlaces::market50),
              "each place of a family holds one pane at most");

// The panes' control ids, by kind.
constexpr std::array<UINT, kStockViewPaneKinds> StockViewPaneIds() {
  std::array<UINT, kStockViewPaneKinds> ids{};
  for (int i = 0; i < kStockViewPaneKinds; ++i) ids[static_cast<size_t>(i)] = kStockViewPanes[i].id;
  return ids;
}
static_assert(kiv::IdsDistinct(StockViewPaneIds()), "each of the stock view's panes has a control id of its own");

// When the view hands a pane the instrument it opens.
enum class StockViewPaneHanded {
  kAlways,
  kForIndex,    // only when the instrument is laid out as an index
  kWhileShown,  // only while the pane's shown flag is set
};

struct StockViewFanOutStep {
  StockViewPaneKind kind;
  StockViewPaneHanded when;
};

// The order in which the view hands an instrument it opens to its panes,
// after the F10 viewer (whose own handling may close the F10 page) and the
// chart: every kind but the F10 viewer, once.
constexpr StockViewFanOutStep kStockViewFanOut[] = {
    {StockViewPaneKind::kFinance, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kIndexQuote, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kOrderBook, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kTradeList, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kShortAlerts, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kCommentary, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kMoneyFlow, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kIndexContribution, StockViewPaneHanded::kForIndex},
    {StockViewPaneKind::kQuoteStrip, StockViewPaneHanded::kAlways},
    {StockViewPaneKind::kTickPane, StockViewPaneHanded::kWhileShown},
};

constexpr bool StockViewFanOutHandsEachPaneOnce() {
  for (const StockViewPaneRow& row : kStockViewPanes) {
    int steps = 0;
    for (const StockViewFanOutStep& step : kStockViewFanOut) steps += step.kind == row.kind ? 1 : 0;
    if (steps != (row.shows == StockViewPaneShows::kOnF10 ? 0 : 1)) return false;
  }
  return true;
}
static_assert(StockViewFanOutHandsEachPaneOnce(), "the fan-out hands every pane but the F10 viewer, once");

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
