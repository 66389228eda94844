// The stock view's arrangements as tables: the rectangles of the main
// children for two client sizes (one where every fraction truncates), and
// the rules every arrangement keeps, checked over all families, periods,
// modes and both sizes: which panes a family never shows, the button row
// right to left from its anchor, the period strip widening as the row
// narrows, a pane going where its row's place for the family says, and the
// three index tests that differ at 000000 and 399000.
#include "chart/view/StockViewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kiv {
namespace {

using K = StockViewPaneKind;
// Gives a pane kind's slot in the layout result's children array. Panes take the slots below
// kStockViewPaneKinds; the view's own children come after them.
constexpr int Pane(K kind) { return StockViewSlot(kind); }

// Tab-row height passed in every input. The tab-row test asserts that the chosen strip is exactly
// this tall. In the golden rows a share's row runs from 66 to 90, under the 66-pixel quote strip.
constexpr int kTabHeight = 24;
// With this width, W/5 is 273, so the left area ends at 1366 - 273 - 21 = 1072 and the right
// column starts at 1073.
const CRect kWide(0, 0, 1366, 700);
// For example, 1022/5 = 204 and 1022/3 = 340, so a share's left area ends at 1022 - 204 - 21 = 797
// and a sector's at 1022 - 340 - 1 = 681. Both match the golden rows.
const CRect kUneven(0, 0, 1022, 611);  // W/5, W/3, 2W/3 and every fraction of the heights truncate

// Item indexes on the period strip, as the layout reads periodItem. Item 0 is the time-share page,
// which swaps the chart and indicator pane for the tick pane. Item 9 is the F10 item, which an
// index leaves to the F10 switch.
constexpr int kTimeShare = 0;
constexpr int kDay = 1;
constexpr int kFiveMinute = 3;
constexpr int kHour = 6;
constexpr int kWeek = 7;
constexpr int kF10 = 9;
// Loop bounds in AllArrangements: a sector walks its four sector-strip items, and every other
// instrument walks the ten period items.
constexpr int kPeriodItems = 10;
constexpr int kSectorItems = 4;

// A pane by its slot and window name, the view's own children by name.
std::string ChildName(int child) {
  // Because panes come first in slot order, any slot below the pane count names a pane row of
  // kStockViewPanes.
  if (child < kStockViewPaneKinds) {
    return "pane " + std::to_string(child) + " " + kStockViewPanes[child].windowName;
  }
  // Names of the view's own children, indexed by slot minus the pane count. They are read in slot
  // order and used only in failure traces.
  static const char* const kViewChildren[kStockViewChildCount - kStockViewPaneKinds] = {
      "period tab", "sector tab", "industry list", "chart", "indicator", "短线机会 stocks", "短线机会 indices",
      "复权",       "+自选股",    "中线机会",      "投顾",  "enlarge",   "restore",         "holding toggle"};
  return kViewChildren[child - kStockViewPaneKinds];
}

// An input paired with the label that SCOPED_TRACE prints when a check on it fails.
struct NamedInput {
  std::string name;
  StockViewLayoutInput in;
};

// Fills one layout input. The same mode goes to the stock, index and sector fields, so mode 2
// enlarges whichever family the stock falls into. That is why the family test can compare against
// stockMode alone.
StockViewLayoutInput Input(const CRect& client, StockId stock, bool isIndex, int item, int sectorItem, int mode) {
  StockViewLayoutInput in;
  in.client = client;
  in.tabHeight = kTabHeight;
  in.stock = stock;
  in.isIndex = isIndex;
  in.periodItem = item;
  in.sectorItem = sectorItem;
  // Mode 1 is the normal arrangement and mode 2 the enlarged one, as the golden names with
  // "enlarged" show.
  in.stockMode = in.indexMode = in.sectorMode = mode;
  return in;
}

// Market 1 holds the shares and the two indices, market 4 the sector and market 50 the fourth
// family. These match the market checks in the family test below.
const StockId kStock = MakeStockId(600000, 1);
const StockId kMajorIndex = MakeStockId(1, 1);  // 000001
const StockId kMinorIndex = MakeStockId(2, 1);  // 000002
const StockId kSector = MakeStockId(880001, 4);
const StockId kHttpStock = MakeStockId(600000, 50);

// The instruments of the golden table, by name.
StockViewLayoutInput GoldenInput(const CRect& client, const std::string& name) {
  // One golden instrument: stock, index flag, period item, sector item and mode, looked up by the
  // name that a GoldenRow carries.
  struct Case {
    const char* name;
    StockId stock;
    bool isIndex;
    int item;
    int sectorItem;
    int mode;
  };
  // The names must match GoldenRow.input exactly. "sector 周K enlarged" is built from sectorItem 1
  // with the period item left on day, because the sector family takes its item from the sector
  // strip.
  static const Case kCases[] = {
      {"stock 日K", kStock, false, kDay, 0, 1},
      {"stock 分时", kStock, false, kTimeShare, 0, 1},
      {"stock 日K enlarged", kStock, false, kDay, 0, 2},
      {"index 000001 日K", kMajorIndex, true, kDay, 0, 1},
      {"index 000002 日K", kMinorIndex, true, kDay, 0, 1},
      {"index 000001 周K enlarged", kMajorIndex, true, kWeek, 0, 2},
      {"sector 日K", kSector, true, kDay, 0, 1},
      {"sector 周K enlarged", kSector, true, kDay, 1, 2},
      {"market 50 日K", kHttpStock, false, kDay, 0, 1},
      {"market 50 日K enlarged", kHttpStock, false, kDay, 0, 2},
  };
  // Linear search by name. An unknown name records a failure and returns a default input, so the
  // table loop goes on to the other rows.
  for (const Case& c : kCases) {
    if (name == c.name) return Input(client, c.stock, c.isIndex, c.item, c.sectorItem, c.mode);
  }
  ADD_FAILURE() << "no golden case " << name;
  return {};
}

// One expected placement. show is 1 for shown and 0 for hidden, and -1 means the layout leaves the
// child as it is. Every golden row expects the child to be moved.
struct GoldenRow {
  CRect client;
  const char* input;
  int child;  // its slot
  RECT rect;
  int show;
};

// Worked out from the arrangement's formulas with truncating division.
const GoldenRow kGolden[] = {
    {kWide, "stock 日K", Pane(K::kQuoteStrip), {0, 0, 1072, 66}, 1},
    {kWide, "stock 日K", Pane(K::kOrderBook), {1073, 0, 1366, 221}, 1},
    {kWide, "stock 日K", Pane(K::kTradeList), {1073, 222, 1366, 517}, 1},
    {kWide, "stock 日K", Pane(K::kShortAlerts), {1073, 518, 1366, 700}, 1},
    {kWide, "stock 日K", kViewPeriodTab, {0, 66, 726, 90}, 1},
    {kWide, "stock 日K", kViewChart, {0, 90, 1072, 456}, 1},
    {kWide, "stock 日K", kViewIndexPane, {0, 456, 1072, 578}, 1},
    {kWide, "stock 日K", Pane(K::kCommentary), {0, 579, 272, 700}, 1},
    {kWide, "stock 日K", Pane(K::kMoneyFlow), {274, 579, 656, 700}, 1},
    {kWide, "stock 日K", Pane(K::kFinance), {657, 579, 1072, 700}, 1},
    {kWide, "stock 日K", kViewButtonEnlarge, {1051, 66, 1072, 90}, 1},
    {kWide, "stock 日K", kViewButtonAdvice, {726, 66, 791, 90}, 1},
    {kWide, "stock 分时", Pane(K::kTickPane), {0, 90, 1072, 578}, 1},
    {kWide, "stock 分时", kViewPeriodTab, {0, 66, 942, 90}, 1},
    {kWide, "stock 分时", kViewButtonAddWatch, {1007, 66, 1072, 90}, 1},
    {kWide, "stock 分时", kViewButtonAdvice, {942, 66, 1007, 90}, 1},
    {kWide, "stock 日K enlarged", Pane(K::kQuoteStrip), {0, 0, 1366, 66}, 1},
    {kWide, "stock 日K enlarged", kViewChart, {0, 90, 1366, 578}, 1},
    {kWide, "stock 日K enlarged", kViewIndexPane, {0, 578, 1366, 700}, 1},
    {kWide, "stock 日K enlarged", kViewPeriodTab, {0, 66, 1019, 90}, 1},
    {kWide, "stock 日K enlarged", kViewButtonRestore, {1344, 66, 1365, 90}, 1},
    {kWide, "stock 日K enlarged", kViewButtonShortStocks, {1279, 66, 1344, 90}, 1},
    {kWide, "stock 日K enlarged", kViewButtonAdvice, {1019, 66, 1084, 90}, 1},
    {kWide, "index 000001 日K", Pane(K::kIndexQuote), {1073, 0, 1366, 261}, 1},
    {kWide, "index 000001 日K", Pane(K::kIndexContribution), {358, 579, 1072, 700}, 1},
    {kWide, "index 000001 日K", kViewPeriodTab, {0, 0, 811, 24}, 1},
    {kWide, "index 000001 日K", kViewChart, {0, 24, 1072, 456}, 1},
    {kWide, "index 000001 日K", Pane(K::kTickPane), {0, 24, 1072, 578}, 0},
    {kWide, "index 000001 日K", kViewIndexPane, {0, 456, 1072, 578}, 1},
    {kWide, "index 000001 日K", Pane(K::kTradeList), {1073, 262, 1366, 700}, 1},
    {kWide, "index 000001 日K", Pane(K::kMoneyFlow), {0, 579, 363, 700}, 1},
    {kWide, "index 000001 日K", kViewButtonEnlarge, {1051, 0, 1072, 24}, 1},
    {kWide, "index 000001 日K", kViewButtonAdvice, {791, 0, 856, 24}, 1},
    {kWide, "index 000002 日K", Pane(K::kIndexQuote), {1073, 0, 1366, 261}, 1},
    {kWide, "index 000002 日K", Pane(K::kIndexContribution), {358, 579, 1072, 700}, 0},
    {kWide, "index 000002 日K", kViewPeriodTab, {0, 0, 811, 24}, 1},
    {kWide, "index 000002 日K", kViewChart, {0, 24, 1072, 578}, 1},
    {kWide, "index 000002 日K", Pane(K::kTickPane), {0, 24, 1072, 700}, 0},
    {kWide, "index 000002 日K", kViewIndexPane, {0, 578, 1072, 700}, 1},
    {kWide, "index 000002 日K", Pane(K::kTradeList), {1073, 262, 1366, 700}, 1},
    {kWide, "index 000002 日K", Pane(K::kMoneyFlow), {0, 579, 363, 700}, 0},
    {kWide, "index 000002 日K", kViewButtonEnlarge, {1051, 0, 1072, 24}, 1},
    {kWide, "index 000002 日K", kViewButtonAdvice, {791, 0, 856, 24}, 1},
    {kWide, "index 000001 周K enlarged", kViewPeriodTab, {0, 0, 1279, 24}, 1},
    {kWide, "index 000001 周K enlarged", kViewChart, {0, 24, 1366, 564}, 1},
    {kWide, "index 000001 周K enlarged", kViewIndexPane, {0, 564, 1366, 700}, 1},
    {kWide, "index 000001 周K enlarged", kViewButtonRestore, {1344, 0, 1365, 24}, 1},
    {kWide, "index 000001 周K enlarged", kViewButtonAddWatch, {1279, 0, 1344, 24}, 1},
    {kWide, "sector 日K", kViewSectorTab, {0, 0, 759, 24}, 1},
    {kWide, "sector 日K", kViewChart, {0, 24, 910, 420}, 1},
    {kWide, "sector 日K", kViewIndexPane, {0, 420, 910, 560}, 1},
    {kWide, "sector 日K", Pane(K::kMoneyFlow), {0, 561, 455, 700}, 1},
    {kWide, "sector 日K", Pane(K::kFinance), {456, 561, 910, 700}, 1},
    {kWide, "sector 日K", Pane(K::kIndexQuote), {911, 0, 1366, 198}, 1},
    {kWide, "sector 日K", kViewIndustryList, {911, 198, 1366, 700}, 1},
    {kWide, "sector 日K", kViewButtonEnlarge, {889, 0, 910, 24}, 1},
    {kWide, "sector 日K", kViewButtonShortIndices, {824, 0, 889, 24}, 1},
    {kWide, "sector 日K", kViewButtonMidTerm, {759, 0, 824, 24}, 1},
    {kWide, "sector 周K enlarged", kViewSectorTab, {0, 0, 1344, 24}, 1},
    {kWide, "sector 周K enlarged", kViewChart, {0, 24, 1366, 564}, 1},
    {kWide, "sector 周K enlarged", kViewIndexPane, {0, 564, 1366, 700}, 1},
    {kWide, "sector 周K enlarged", kViewButtonRestore, {1344, 0, 1365, 24}, 1},
    {kWide, "market 50 日K", Pane(K::kQuoteStrip), {0, 0, 1072, 66}, 1},
    {kWide, "market 50 日K", Pane(K::kOrderBook), {1073, 0, 1366, 221}, 1},
    {kWide, "market 50 日K", kViewPeriodTab, {0, 66, 1051, 90}, 1},
    {kWide, "market 50 日K", kViewButtonEnlarge, {1051, 66, 1072, 90}, 1},
    {kWide, "market 50 日K", kViewChart, {0, 90, 1072, 578}, 1},
    {kWide, "market 50 日K", kViewIndexPane, {0, 578, 1072, 700}, 1},
    {kWide, "market 50 日K", Pane(K::kTickPane), {0, 90, 1072, 700}, 0},
    {kWide, "market 50 日K", Pane(K::kTradeList), {1073, 231, 1366, 700}, 1},
    {kWide, "market 50 日K enlarged", kViewPeriodTab, {0, 66, 1344, 90}, 1},
    {kWide, "market 50 日K enlarged", kViewButtonRestore, {1344, 66, 1365, 90}, 1},
    {kUneven, "stock 日K", Pane(K::kOrderBook), {798, 0, 1022, 194}, 1},
    {kUneven, "stock 日K", Pane(K::kTradeList), {798, 195, 1022, 454}, 1},
    {kUneven, "stock 日K", kViewChart, {0, 90, 797, 402}, 1},
    {kUneven, "stock 日K", Pane(K::kMoneyFlow), {205, 507, 491, 611}, 1},
    {kUneven, "stock 日K", Pane(K::kFinance), {492, 507, 797, 611}, 1},
    {kUneven, "index 000001 日K", Pane(K::kIndexQuote), {798, 0, 1022, 223}, 1},
    {kUneven, "index 000001 日K", Pane(K::kIndexContribution), {266, 507, 797, 611}, 1},
    {kUneven, "index 000001 日K", kViewIndexPane, {0, 402, 797, 506}, 1},
    {kUneven, "index 000001 日K", Pane(K::kMoneyFlow), {0, 507, 272, 611}, 1},
    {kUneven, "index 000001 周K enlarged", kViewChart, {0, 24, 1022, 493}, 1},
    {kUneven, "sector 日K", Pane(K::kMoneyFlow), {0, 489, 340, 611}, 1},
    {kUneven, "sector 日K", Pane(K::kFinance), {342, 489, 681, 611}, 1},
    {kUneven, "sector 日K", Pane(K::kIndexQuote), {682, 0, 1022, 172}, 1},
    {kUneven, "sector 日K", kViewIndustryList, {682, 172, 1022, 611}, 1},
    {kUneven, "market 50 日K", Pane(K::kOrderBook), {798, 0, 1022, 194}, 1},
    {kUneven, "market 50 日K", Pane(K::kTradeList), {798, 213, 1022, 611}, 1},
};

// Each row lays its named input out afresh and checks one child. For kWide "stock 日K", the content
// under 90 is 610 high: the chart ends at 90 + 610 - 610/5 = 456 and the indicator pane at 578.
TEST(StockViewLayoutTest, PlacesTheMainChildrenAsTheGoldenTableSays) {
  for (const GoldenRow& row : kGolden) {
    // The trace reads like "1366x700 stock 日K: chart". That is enough to find the row without an
    // index.
    SCOPED_TRACE(std::to_string(row.client.Width()) + "x" + std::to_string(row.client.Height()) + " " + row.input +
                 ": " + ChildName(row.child));
    // The layout is a pure function of its input, so laying the same input out again for each row
    // cannot carry state between rows.
    const StockViewLayoutResult r = LayOutStockView(GoldenInput(row.client, row.input));
    const ChildPlacement& p = r.children[row.child];
    EXPECT_TRUE(p.move);
    EXPECT_EQ(p.rect.left, row.rect.left);
    EXPECT_EQ(p.rect.top, row.rect.top);
    EXPECT_EQ(p.rect.right, row.rect.right);
    EXPECT_EQ(p.rect.bottom, row.rect.bottom);
    EXPECT_EQ(p.show, row.show);
  }
}

// Every family, period (or sector) item and mode, at both sizes.
std::vector<NamedInput> AllArrangements() {
  struct Instrument {
    const char* name;
    StockId stock;
    bool isIndex;
  };
  static const Instrument kInstruments[] = {
      {"stock", kStock, false},         {"major index", kMajorIndex, true}, {"index", kMinorIndex, true},
      {"market 50", kHttpStock, false}, {"sector", kSector, true},
  };
  std::vector<NamedInput> all;
  for (const CRect& client : {kWide, kUneven}) {
    for (const Instrument& instrument : kInstruments) {
      // A sector is decided here by market 4, not by the index flag that the sector instrument
      // also sets.
      const bool sector = StockMarket(instrument.stock) == 4;
      for (int item = 0; item < (sector ? kSectorItems : kPeriodItems); ++item) {
        for (int mode : {1, 2}) {
          NamedInput n;
          n.name = std::to_string(client.Width()) + " " + instrument.name + " item " + std::to_string(item) + " mode " +
                   std::to_string(mode);
          // A sector sweeps its sector item with the period item fixed on day. The other
          // instruments sweep the period item with sector item 0.
          n.in = Input(client, instrument.stock, instrument.isIndex, sector ? kDay : item, sector ? item : 0, mode);
          all.push_back(n);
        }
      }
    }
  }
  return all;
}

// Relies on the button slots being contiguous from the short-stocks button to the holding toggle.
bool IsButton(int child) { return child >= kViewButtonShortStocks && child <= kViewButtonHoldingToggle; }

// Keeps only buttons whose show is exactly 1, in ascending slot order. Buttons left as they are
// (-1) are not counted.
std::vector<int> ShownButtons(const StockViewLayoutResult& r) {
  std::vector<int> shown;
  for (int child = 0; child < kStockViewChildCount; ++child) {
    if (IsButton(child) && r.children[child].show == 1) shown.push_back(child);
  }
  return shown;
}

// The family checks run in order. Market 50 comes first and market 4 second, and only then does
// the index flag count. kSector sets the flag but still yields the sector family, and both the
// major and the minor index yield kIndex.
TEST(StockViewLayoutTest, EachFamilyKeepsItsFlagsAndEnlargesOnlyOffTheTimeShareItem) {
  for (const NamedInput& n : AllArrangements()) {
    SCOPED_TRACE(n.name);
    const StockViewLayoutResult r = LayOutStockView(n.in);
    const uint32_t market = StockMarket(n.in.stock);
    const StockViewFamily expected = market == 50   ? StockViewFamily::kMarket50
                                     : market == 4  ? StockViewFamily::kSector
                                     : n.in.isIndex ? StockViewFamily::kIndex
                                                    : StockViewFamily::kStock;
    ASSERT_EQ(r.family, expected);
    const bool sector = expected == StockViewFamily::kSector;
    // Mode 2 enlarges a sector on any item, but any other family only off the time-share item. A
    // share in mode 2 on item 0 therefore stays unenlarged.
    EXPECT_EQ(r.enlarged, n.in.stockMode == 2 && (sector || n.in.periodItem != kTimeShare));
    EXPECT_EQ(r.closesF10, expected == StockViewFamily::kStock || sector);
    EXPECT_EQ(r.requestsIndustry, sector);
    EXPECT_EQ(r.needsContribution, expected == StockViewFamily::kIndex);
    // The F10 item's viewer: hidden by the arrangements that close it, left
    // as the item set it by the others.
    EXPECT_EQ(r.children[Pane(K::kF10Viewer)].show, r.closesF10 ? 0 : -1);
  }
}

// Right to left from the anchor without gaps, 21 pixels for enlarge and
// restore, 65 for the captioned ones, each in the tab row; the others
// hidden; restore in place of enlarge exactly when enlarged.
TEST(StockViewLayoutTest, TheButtonRowRunsLeftFromItsAnchorInTheTabRow) {
  // Every arrangement's buttons must tile leftward from one anchor edge with no gaps, and each
  // must sit inside the strip's row.
  for (const NamedInput& n : AllArrangements()) {
    SCOPED_TRACE(n.name);
    const StockViewLayoutResult r = LayOutStockView(n.in);
    const CRect& c = n.in.client;
    // Worked anchors for kWide: enlarged 1366 - 1 = 1365; sector 1366 - 455 - 1 = 910; otherwise
    // 1366 - 273 - 21 = 1072. The golden rows end their restore and enlarge buttons on exactly
    // these edges.
    const LONG anchor = r.enlarged                             ? c.right - 1
                        : r.family == StockViewFamily::kSector ? c.right - c.Width() / 3 - 1
                                                               : c.right - c.Width() / 5 - 21;
    const int strip = r.family == StockViewFamily::kSector ? kViewSectorTab : kViewPeriodTab;
    const CRect tabRow = r.children[strip].rect;
    ASSERT_TRUE(r.children[strip].move);
    ASSERT_EQ(tabRow.Height(), kTabHeight);
    // stripRight reports the right edge of whichever strip this family uses, so callers need not
    // look it up per family.
    EXPECT_EQ(r.stripRight, tabRow.right);

    std::vector<int> shown = ShownButtons(r);
    // Sorts by right edge from high to low. The walk then requires each button to end where the
    // previous one began, so a gap or an overlap fails.
    std::sort(shown.begin(), shown.end(),
              [&](int a, int b) { return r.children[a].rect.right > r.children[b].rect.right; });
    LONG right = anchor;
    for (int button : shown) {
      SCOPED_TRACE(ChildName(button));
      const ChildPlacement& p = r.children[button];
      ASSERT_TRUE(p.move);
      const bool bitmap = button == kViewButtonEnlarge || button == kViewButtonRestore;
      EXPECT_EQ(p.rect.right, right);
      EXPECT_EQ(p.rect.Width(), bitmap ? 21 : 65);
      EXPECT_EQ(p.rect.top, tabRow.top);
      EXPECT_EQ(p.rect.bottom, tabRow.bottom);
      right = p.rect.left;
    }
    // Every button must be shown or hidden outright. A -1 here would leave a button from the
    // previous instrument on screen.
    for (int child = 0; child < kStockViewChildCount; ++child) {
      if (IsButton(child)) {
        EXPECT_NE(r.children[child].show, -1) << ChildName(child);
      }
    }
    // The holding toggle is hidden in every arrangement.
    EXPECT_EQ(r.children[kViewButtonHoldingToggle].show, 0);
    // Market 50 on the time-share item is the only arrangement that shows no button at all. Every
    // other arrangement shows at least one.
    const bool hasRow = !(r.family == StockViewFamily::kMarket50 && n.in.periodItem == kTimeShare);
    EXPECT_EQ(!shown.empty(), hasRow);
    // Whichever of enlarge and restore does not apply must be hidden, so the two never show
    // together.
    EXPECT_EQ(r.children[r.enlarged ? kViewButtonEnlarge : kViewButtonRestore].show, 0);
  }
}

// A share on five-minute bars shows three buttons instead of six. The check runs at both sizes and
// both modes, so the 196-pixel shift of the strip's right edge does not depend on width or
// enlargement.
TEST(StockViewLayoutTest, FromDayToFiveMinutesAStockLosesThreeButtonsAndItsStripGrows196Pixels) {
  for (const CRect& client : {kWide, kUneven}) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::to_string(client.Width()) + " mode " + std::to_string(mode));
      const StockViewLayoutResult day = LayOutStockView(Input(client, kStock, false, kDay, 0, mode));
      const StockViewLayoutResult five = LayOutStockView(Input(client, kStock, false, kFiveMinute, 0, mode));
      EXPECT_EQ(ShownButtons(day).size(), 6u);
      EXPECT_EQ(ShownButtons(five).size(), 3u);
      EXPECT_EQ(five.stripRight - day.stripRight, 196);
    }
  }
}

// Panes a family has no data for, and the other family's tab strip.
TEST(StockViewLayoutTest, NoFamilyShowsThePanesItHasNoDataFor) {
  // Market 50 never shows commentary, money flow, finance or short alerts. Each family also hides
  // the strip that belongs to the other.
  for (const NamedInput& n : AllArrangements()) {
    SCOPED_TRACE(n.name);
    const StockViewLayoutResult r = LayOutStockView(n.in);
    const auto& ch = r.children;
    if (r.family == StockViewFamily::kMarket50) {
      for (int pane : {Pane(K::kCommentary), Pane(K::kMoneyFlow), Pane(K::kFinance), Pane(K::kShortAlerts)}) {
        EXPECT_EQ(ch[pane].show, 0) << ChildName(pane);
      }
    }
    if (r.family == StockViewFamily::kSector) {
      EXPECT_EQ(ch[kViewPeriodTab].show, 0);
      EXPECT_EQ(ch[kViewSectorTab].show, 1);
    } else {
      EXPECT_EQ(ch[kViewSectorTab].show, 0);
      EXPECT_EQ(ch[kViewPeriodTab].show, 1);
      EXPECT_EQ(ch[kViewIndustryList].show, 0);
    }
    // A minor index hides money flow and contribution, so the indicator pane takes their band
    // across the whole left area.
    if (r.family == StockViewFamily::kIndex && !IsMajorIndex(&n.in.stock)) {
      EXPECT_EQ(ch[Pane(K::kMoneyFlow)].show, 0);
      EXPECT_EQ(ch[Pane(K::kIndexContribution)].show, 0);
      if (!r.enlarged) {
        // The bottom fifth of the content (measured below quote strip and
        // tab row), across the left area.
        const CRect& c = n.in.client;
        // y0 counts the 66-pixel quote strip as well as the tab row, even though an index's tab
        // row sits at the top. With kWide, y0 is 90, and the top is 90 + 4 * 610 / 5 = 578,
        // matching the golden rows for 000002.
        const LONG y0 = c.top + 66 + kTabHeight;
        EXPECT_EQ(ch[kViewIndexPane].rect.top, y0 + 4 * (c.bottom - y0) / 5);
        EXPECT_EQ(ch[kViewIndexPane].rect.bottom, c.bottom);
        EXPECT_EQ(ch[kViewIndexPane].rect.left, c.left);
        EXPECT_EQ(ch[kViewIndexPane].rect.right, c.right - c.Width() / 5 - 21);
      }
    }
    // A major index shows both bottom panes whenever it is not enlarged. Enlarged, this test
    // leaves them unchecked.
    if (r.family == StockViewFamily::kIndex && IsMajorIndex(&n.in.stock) && !r.enlarged) {
      EXPECT_EQ(ch[Pane(K::kMoneyFlow)].show, 1);
      EXPECT_EQ(ch[Pane(K::kIndexContribution)].show, 1);
    }
  }
}

// Whatever the instrument before left on screen, no pane stays over the
// chart page: each pane is shown or hidden by every arrangement (the F10
// item's own, the viewer and on an index the time-share page, aside), and
// what is shown never covers the chart or the indicator pane.
TEST(StockViewLayoutTest, NoPaneIsLeftOverTheChart) {
  // Checks every pane in every arrangement, so a pane shown by the previous instrument cannot stay
  // behind the new layout.
  for (const NamedInput& n : AllArrangements()) {
    SCOPED_TRACE(n.name);
    const StockViewLayoutResult r = LayOutStockView(n.in);
    const auto& ch = r.children;
    for (int pane = 0; pane < kStockViewPaneKinds; ++pane) {
      SCOPED_TRACE(ChildName(pane));
      // The index F10 item leaves the time-share page untouched, so the -1 rule cannot apply to
      // the tick pane there.
      const bool f10Item = r.family == StockViewFamily::kIndex && n.in.periodItem == kF10;
      if (kStockViewPanes[pane].shows == StockViewPaneShows::kOnF10) continue;
      if (f10Item && pane == Pane(K::kTickPane)) continue;
      ASSERT_NE(ch[pane].show, -1);
      // The tick pane shares the chart's area and is shown only when the chart is hidden, as the
      // next test checks, so the overlap check skips it.
      if (ch[pane].show == 0 || pane == Pane(K::kTickPane)) continue;
      ASSERT_TRUE(ch[pane].move);
      for (int page : {kViewChart, kViewIndexPane}) {
        if (ch[page].show != 1) continue;
        CRect overlap;
        // IntersectRect finds no overlap for rectangles that merely touch. A pane may therefore
        // start on the chart's bottom edge, but not one pixel inside it.
        EXPECT_FALSE(overlap.IntersectRect(ch[pane].rect, ch[page].rect)) << ChildName(page);
      }
    }
  }
}

// Whatever the instrument before left on screen, the chart page follows the
// period item: chart and indicator pane off 分时, the tick pane on it. The
// F10 item keeps what the F10 switch arranged, except for a stock, whose
// layout closes the viewer.
TEST(StockViewLayoutTest, TheChartPageFollowsThePeriodItem) {
  for (const NamedInput& n : AllArrangements()) {
    SCOPED_TRACE(n.name);
    const StockViewLayoutResult r = LayOutStockView(n.in);
    const auto& ch = r.children;
    // For an index on the F10 item, the chart and the tick pane both stay as the F10 switch left
    // them.
    if (r.family == StockViewFamily::kIndex && n.in.periodItem == kF10) {
      EXPECT_EQ(ch[kViewChart].show, -1);
      EXPECT_EQ(ch[Pane(K::kTickPane)].show, -1);
      continue;
    }
    // The sector strip has no time-share item, so only the other families can land on the tick
    // page.
    const bool timeShare = r.family != StockViewFamily::kSector && n.in.periodItem == kTimeShare;
    EXPECT_EQ(ch[kViewChart].show, timeShare ? 0 : 1);
    EXPECT_EQ(ch[kViewIndexPane].show, timeShare ? 0 : 1);
    EXPECT_EQ(ch[Pane(K::kTickPane)].show, timeShare ? 1 : 0);
  }
}

// The program's rows with `kind` moved to `place` of a family; the pane
// that held it (`displaced`, or -1) takes kind's place in exchange.
struct TrialRows {
  // A copy of the program's pane rows with one family's place column swapped, ready to pass to
  // LayOutStockView.
  StockViewPaneRow rows[kStockViewPaneKinds];
  // Stays -1 when no row holds the place, that is, when the place is empty in the program's own
  // rows.
  int displaced = -1;
};

// The member pointer picks which family's place column to edit. If kind already holds the place,
// displaced is kind itself and the swap changes nothing.
TrialRows MovePane(StockViewPlace StockViewPanePlaces::*family, int kind, StockViewPlace place) {
  TrialRows trial;
  std::copy(std::begin(kStockViewPanes), std::end(kStockViewPanes), trial.rows);
  for (int other = 0; other < kStockViewPaneKinds; ++other) {
    // If several rows held the same place, the last one found would count as displaced.
    if (trial.rows[other].places.*family == place) trial.displaced = other;
  }
  if (trial.displaced >= 0) trial.rows[trial.displaced].places.*family = trial.rows[kind].places.*family;
  trial.rows[kind].places.*family = place;
  return trial;
}

// Children are equal only when the move flag, the rectangle and the show state all agree.
bool SamePlacement(const ChildPlacement& a, const ChildPlacement& b) {
  return a.move == b.move && a.rect == b.rect && a.show == b.show;
}

// Each pane but the F10 viewer (which the F10 item shows) tried in each
// place of each family: it goes where the program's pane of that place
// goes, the pane it displaced where it went, every other child as before.
// A place no program row holds must still be laid out somewhere.
TEST(StockViewLayoutTest, APaneGoesToThePlaceItsRowNamesInEachFamily) {
  struct Family {
    StockViewFamily family;
    StockViewPlace StockViewPanePlaces::*field;
  };
  const Family kFamilies[] = {{StockViewFamily::kStock, &StockViewPanePlaces::stock},
                              {StockViewFamily::kIndex, &StockViewPanePlaces::index},
                              {StockViewFamily::kSector, &StockViewPanePlaces::sector},
                              {StockViewFamily::kMarket50, &StockViewPanePlaces::market50}};
  const StockViewPlace kPlaces[] = {StockViewPlace::kOverTabs,    StockViewPlace::kRightTop,
                                    StockViewPlace::kRightMiddle, StockViewPlace::kRightBottom,
                                    StockViewPlace::kBandLeft,    StockViewPlace::kBandMiddle,
                                    StockViewPlace::kBandRight,   StockViewPlace::kTimeShare};
  const std::vector<NamedInput> all = AllArrangements();
  for (const Family& f : kFamilies) {
    for (StockViewPlace place : kPlaces) {
      // Places that a family does not offer are skipped, since no row could be laid out there.
      if (!StockViewFamilyOffers(f.family, place)) continue;
      for (int kind = 0; kind < kStockViewPaneKinds; ++kind) {
        if (kStockViewPanes[kind].shows == StockViewPaneShows::kOnF10) continue;
        const TrialRows trial = MovePane(f.field, kind, place);
        SCOPED_TRACE("family " + std::to_string(static_cast<int>(f.family)) + " place " +
                     std::to_string(static_cast<int>(place)) + ": " + ChildName(kind));
        bool moved = false;
        for (const NamedInput& n : all) {
          const StockViewLayoutResult program = LayOutStockView(n.in);
          // The program's own layout both filters the inputs to this family and serves as the
          // reference placement.
          if (program.family != f.family) continue;
          SCOPED_TRACE(n.name);
          const StockViewLayoutResult r = LayOutStockView(n.in, trial.rows);
          // The moved pane must be placed in at least one arrangement of the family. This catches
          // a place that is offered but never laid out.
          moved = moved || r.children[kind].move;
          for (int child = 0; child < kStockViewChildCount; ++child) {
            // The moved pane is compared with the displaced pane's old placement, and vice versa.
            // With no displaced pane, the moved pane has nothing to compare with and is skipped.
            const int was = child == kind ? trial.displaced : child == trial.displaced ? kind : child;
            if (was < 0) continue;
            EXPECT_TRUE(SamePlacement(r.children[child], program.children[was])) << ChildName(child);
          }
        }
        EXPECT_TRUE(moved);
      }
    }
  }
}

// Market 1 code 0 counts as an index for SetStock but not for the layout. The result is family
// kNone, which moves nothing and shows only the period strip.
TEST(StockViewLayoutTest, MarketOneCodeZeroAsAnIndexOnlyShowsThePeriodStrip) {
  const StockId zero = MakeStockId(0, 1);
  ASSERT_TRUE(IsIndexForSetStock(zero));
  for (int item : {kTimeShare, kDay, kHour}) {
    for (int mode : {1, 2}) {
      const StockViewLayoutResult r = LayOutStockView(Input(kWide, zero, true, item, 0, mode));
      EXPECT_EQ(r.family, StockViewFamily::kNone);
      EXPECT_FALSE(r.enlarged);
      EXPECT_EQ(r.stripRight, -1);
      EXPECT_FALSE(r.closesF10 || r.requestsIndustry || r.needsContribution);
      for (int child = 0; child < kStockViewChildCount; ++child) {
        EXPECT_FALSE(r.children[child].move) << ChildName(child);
        EXPECT_EQ(r.children[child].show, child == kViewPeriodTab ? 1 : -1) << ChildName(child);
      }
    }
  }
}

// Code 399000 is not an index for SetStock, so opening it with its own flag gives a share layout.
// With the flag left set, as for code 0, a flag the layout's own test does not back gives kNone.
TEST(StockViewLayoutTest, ShenzhenCode399000IsLaidOutAsAStock) {
  const StockId id = MakeStockId(399000, 2);
  const StockViewLayoutResult opened = LayOutStockView(Input(kWide, id, IsIndexForSetStock(id), kDay, 0, 1));
  EXPECT_EQ(opened.family, StockViewFamily::kStock);
  // Even with the view's flag still set from an index before, the layout's
  // own test does not take it for an index.
  EXPECT_EQ(LayOutStockView(Input(kWide, id, true, kDay, 0, 1)).family, StockViewFamily::kNone);
}

// Each row gives the expected answers of the SetStock, layout and button tests. For example,
// 399000 counts only for buttons, 400000 for everything but buttons, and sector 880001 for
// SetStock alone.
TEST(StockViewLayoutTest, TheThreeIndexTestsDifferAtTheEdges) {
  struct Case {
    uint32_t market;
    uint32_t code;
    bool setStock;
    bool layout;
    bool buttons;
  };
  const Case kCases[] = {
      {1, 0, true, false, true},  // 000000
      {1, 1, true, true, true},         {1, 999, true, true, true},    {1, 1000, false, false, false},
      {1, 600000, false, false, false}, {2, 1, false, false, false},   {2, 398999, false, false, false},
      {2, 399000, false, false, true},  {2, 399001, true, true, true}, {2, 399999, true, true, true},
      {2, 400000, true, true, false},  // above 399000, but not 399xxx
      {4, 880001, true, false, false},  {3, 1, false, false, false},   {50, 1, false, false, false},
  };
  for (const Case& c : kCases) {
    const StockId id = MakeStockId(c.code, c.market);
    SCOPED_TRACE("market " + std::to_string(c.market) + " code " + std::to_string(c.code));
    EXPECT_EQ(IsIndexForSetStock(id), c.setStock);
    EXPECT_EQ(IsIndexForLayout(id), c.layout);
    EXPECT_EQ(IsIndexForButtons(id), c.buttons);
  }
}

// 投顾 beside a share only: a bond's or a fund's proposal has no industry
// and no finance to fill it with. The rest of the row keeps its places.
TEST(StockViewLayoutTest, TheAdviceButtonIsOfferedBesideSharesOnly) {
  // Every case is laid out as a non-index. The add-to-watch button's rectangle must match a
  // share's, so hiding 投顾 shifts nothing else in the row.
  struct Case {
    uint32_t market;
    uint32_t code;
    bool offered;
  };
  const Case kCases[] = {
      {1, 600000, true},  {1, 603999, true},  {1, 688001, true},  {1, 900901, true},  {2, 1, true},
      {2, 2528, true},    {2, 300498, true},  {2, 200002, true},  {1, 10107, false},  {1, 510050, false},
      {2, 111001, false}, {2, 159915, false}, {1, 110001, false}, {2, 131810, false},
  };
  for (const Case& c : kCases) {
    const StockId id = MakeStockId(c.code, c.market);
    SCOPED_TRACE("market " + std::to_string(c.market) + " code " + std::to_string(c.code));
    EXPECT_EQ(OffersProposal(id), c.offered);
    for (int item : {kTimeShare, kDay, kHour}) {
      for (int mode : {1, 2}) {
        const StockViewLayoutResult r = LayOutStockView(Input(kWide, id, false, item, 0, mode));
        const StockViewLayoutResult share = LayOutStockView(Input(kWide, kStock, false, item, 0, mode));
        EXPECT_EQ(r.children[kViewButtonAdvice].show, c.offered ? 1 : 0) << item << " " << mode;
        EXPECT_EQ(r.children[kViewButtonAddWatch].rect, share.children[kViewButtonAddWatch].rect) << item;
      }
    }
  }
}

// 1366 x 700, tab row 24: the left area ends at 1366 - 273 - 21 = 1072.
TEST(StockViewLayoutTest, TheF10ViewerCoversTheLeftAreaUnderTheTabRow) {
  // The F10 viewer's rectangle depends only on the family and the client, not on the period item
  // or mode given here.
  struct Case {
    const char* name;
    StockId stock;
    bool isIndex;
    CRect want;
  };
  // For the major index, 4 * 676 / 5 truncates to 540, so the bottom is 24 + 540 + 18 = 582. The
  // other index's bottom of 718 lies past the client's 700.
  const Case cases[] = {
      // Under the quote strip and the tab row: 90 .. 90 + 4/5 of 610.
      {"stock", kStock, false, CRect(0, 90, 1072, 578)},
      // Right under the tab row, 18 below four fifths of the rest.
      {"major index", kMajorIndex, true, CRect(0, 24, 1072, 24 + 4 * 676 / 5 + 18)},
      // Down to 18 below the client.
      {"other index", kMinorIndex, true, CRect(0, 24, 1072, 718)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StockViewF10Rect(Input(kWide, c.stock, c.isIndex, kDay, 0, 1)), c.want);
  }
}

// Major means these five market-1 codes and four market-2 codes. The same codes in another market
// are not major, and a null pointer is never major.
TEST(StockViewLayoutTest, ExactlyNineIndicesAreMajor) {
  const StockId kMajor[] = {MakeStockId(1, 1),      MakeStockId(300, 1),    MakeStockId(16, 1),
                            MakeStockId(905, 1),    MakeStockId(688, 1),    MakeStockId(399001, 2),
                            MakeStockId(399005, 2), MakeStockId(399006, 2), MakeStockId(399106, 2)};
  for (StockId id : kMajor) EXPECT_TRUE(IsMajorIndex(&id)) << id;
  const StockId kOthers[] = {MakeStockId(2, 1),   MakeStockId(1, 2), MakeStockId(399001, 1), MakeStockId(399002, 2),
                             MakeStockId(300, 2), MakeStockId(1, 4), MakeStockId(1, 50),     MakeStockId(1, 0)};
  for (StockId id : kOthers) EXPECT_FALSE(IsMajorIndex(&id)) << id;
  EXPECT_FALSE(IsMajorIndex(nullptr));
}

}  // namespace
}  // namespace kiv
