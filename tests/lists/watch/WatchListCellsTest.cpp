// The watch lists' cells from one quote: the main window's eleven columns
// (a valid quote, one without a price, a whole fall, the signal texts before
// and after 14:30, the date added, the colours) and the monitor window's
// four (down to -99 % shown, below it "--").
#include "lists/watch/WatchListCells.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/look/KivUiTheme.h"
#include "tests/support/CaseName.h"

using kiv::test::CaseName;

namespace kiv::test::watch_cells_test {
namespace {

// Prices in these quotes are in ten-thousandths of a unit, so 105000 is expected as "10.50".
const StockId kSh600000 = MakeStockId(600000, kMarketShanghai);
const StockId kFund = MakeStockId(510050, kMarketShanghai);  // three decimals

// Formats integer and float cells with the cell's own printf format; any other kind returns its
// stored text unchanged, so the result matches what the list would draw.
std::string TextOf(const KivListCell& cell) {
  char text[300] = {};
  switch (cell.kind) {
    case KivListCell::kInteger: std::snprintf(text, sizeof text, cell.format, cell.Integer()); break;
    case KivListCell::kFloat: std::snprintf(text, sizeof text, cell.format, cell.Float()); break;
    default: return cell.value;
  }
  return text;
}

// COLORREF keeps blue in the high byte, so kRise is a red, kFall a green and kFlat a grey.
constexpr COLORREF kRise = 0x0000E2, kFall = 0x2BA631, kFlat = 0xCCCCCC;

// One row of the main list: the quote's integer fields, the clock as hours×100+minutes (1430 is
// 14:30), and the texts and colours expected.
struct RowCase {
  std::string name;
  StockId stock;
  // change is in hundredths of a percent: 500 is expected as "5.00%", while the price difference
  // column shows (105000−100000)/10000 = "0.50".
  int32_t last, previousClose, change, open, bid, ask, state;
  int hhmm;
  // Columns 1, 4, 5, 6, 7, 8, 9 and 10.
  std::vector<std::string> texts;
  COLORREF lastColour, changeColour;
};

class WatchListRowCellsTest : public ::testing::TestWithParam<RowCase> {};

// The name is padded with spaces and the date given as 20150307, to check that column 3 comes back
// trimmed and column 10 as "2015-03-07".
TEST_P(WatchListRowCellsTest, ShowsTheQuote) {
  const RowCase& c = GetParam();
  WatchQuote row;
  row.stock = c.stock;
  row.name = "  鹏帆银行 ";
  row.date = 20150307;
  // OwnStockQuote is filled by position: stock, last, change, previous close, open, two zeros,
  // bid, ask, state, two zeros.
  row.quote = OwnStockQuote{c.stock, c.last, c.change, c.previousClose, c.open, 0, 0, c.bid, c.ask, c.state, 0, 0};
  // The 3 passed here is the row number expected in column 0.
  const auto cells = WatchListRowCells(row, 3, c.hhmm);
  EXPECT_EQ(TextOf(cells[0]), "3");
  char code[12];
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(StockCode(c.stock)));
  EXPECT_EQ(TextOf(cells[2]), code);
  EXPECT_EQ(TextOf(cells[3]), "鹏帆银行");
  EXPECT_EQ(cells[2].colour, 0x54FCFCu);
  // Eight columns for the eight texts each case lists, matched by index.
  const int columns[] = {1, 4, 5, 6, 7, 8, 9, 10};
  for (size_t i = 0; i < c.texts.size(); ++i) {
    EXPECT_EQ(TextOf(cells[static_cast<size_t>(columns[i])]), c.texts[i]) << "column " << columns[i];
  }
  EXPECT_EQ(cells[4].colour, c.lastColour);
  EXPECT_EQ(cells[5].colour, c.changeColour);
  EXPECT_EQ(cells[6].colour, c.changeColour);
  // Column 7, the previous close, stays flat whatever the quote does.
  EXPECT_EQ(cells[7].colour, kFlat);
  EXPECT_EQ(cells[10].colour, 0xCCCCCCu);
  for (const KivListCell& cell : cells) EXPECT_EQ(cell.stock, c.stock);
}

// A case to two lines: its quote, then the texts and colours it shows.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchListRowCellsTest,
    ::testing::Values(
        RowCase{"RisingAndPendingLongAt1015", kSh600000, 105000, 100000, 500, 100500, 104900, 105100, 1, 1015,
                {"预多", "10.50", "0.50", "5.00%", "10.00", "10.49", "10.51", "2015-03-07"}, kRise, kRise},
        RowCase{"LongAt1430", kSh600000, 105000, 100000, 500, 100500, 104900, 105100, 1, 1430,
                {"多", "10.50", "0.50", "5.00%", "10.00", "10.49", "10.51", "2015-03-07"}, kRise, kRise},
        RowCase{"FallingAndPendingShort", kSh600000, 95000, 100000, -500, 99000, 94900, 95100, 3, 1100,
                {"预空", "9.50", "-0.50", "-5.00%", "10.00", "9.49", "9.51", "2015-03-07"}, kFall, kFall},
        RowCase{"ShortAfter1430", kSh600000, 95000, 100000, -500, 99000, 94900, 95100, 3, 1445,
                {"空", "9.50", "-0.50", "-5.00%", "10.00", "9.49", "9.51", "2015-03-07"}, kFall, kFall},
        RowCase{"NoPriceShowsDashesAndStillThePreviousClose", kSh600000, 0, 100000, 0, 0, 0, 0, 4, 1000,
                {"多", "--", "--", "--", "10.00", "--", "--", "2015-03-07"}, kFlat, kFlat},
        RowCase{"AuctionWithoutAnOpenShowsDashes", kSh600000, 100000, 100000, 0, 0, 99900, 100100, 2, 925,
                {"空", "--", "--", "--", "10.00", "--", "--", "2015-03-07"}, kFlat, kFlat},
        RowCase{"AWholeFallIsNoQuote", kSh600000, 10, 100000, -10000, 100000, 0, 0, 0, 1000,
                {"", "--", "--", "--", "10.00", "--", "--", "2015-03-07"}, kFlat, kFlat},
        RowCase{"NoBidOrAskShowsDashes", kSh600000, 100000, 100000, 0, 100000, 0, 0, 5, 1000,
                {"", "10.00", "0.00", "0.00%", "10.00", "--", "--", "2015-03-07"}, kFlat, kFlat},
        RowCase{"ASmallRiseLeavesTheLastFlat", kSh600000, 100080, 100000, 8, 100000, 100070, 100090, 0, 1000,
                {"", "10.01", "0.01", "0.08%", "10.00", "10.01", "10.01", "2015-03-07"}, kFlat, kRise},
        RowCase{"ThreeDecimals", kFund, 25010, 25000, 4, 25000, 25000, 25020, 0, 1000,
                {"", "2.501", "0.001", "0.04%", "2.500", "2.500", "2.502", "2015-03-07"}, kFlat, kRise}),
    CaseName());
// clang-format on

TEST(WatchListCells, SignalTextsAndTheirColours) {
  // At 15:00, after 14:30, no state gives the pending texts that states 1 and 3 show before it.
  WatchQuote row;
  row.stock = kSh600000;
  row.quote = OwnStockQuote{kSh600000, 100000, 0, 100000, 100000, 0, 0, 0, 0, 0, 0, 0};
  // Indexed by state: 1 and 4 read "多" in the rise colour, 2 and 3 read "空" in the fall colour, 0
  // and 5 stay blank and flat.
  const COLORREF expected[] = {kFlat, kRise, kFall, kFall, kRise, kFlat};
  const char* texts[] = {"", "多", "空", "空", "多", ""};
  for (int state = 0; state <= 5; ++state) {
    row.quote.state = state;
    const auto cells = WatchListRowCells(row, 1, 1500);
    EXPECT_EQ(TextOf(cells[1]), texts[state]) << state;
    EXPECT_EQ(cells[1].colour, expected[state]) << state;
  }
}

// One compact row: last price and change, with the price text, percent text and colour expected
// for both cells.
struct CompactCase {
  std::string name;
  int32_t last, change;
  std::string price, percent;
  COLORREF colour;
};

class CompactWatchRowCellsTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactWatchRowCellsTest, ShowsThePriceAndTheChange) {
  const CompactCase& c = GetParam();
  // The previous close is fixed at 100000, so a last of 1000 with change −9900 gives "0.10" and
  // "-99.00%" in the fall colour, while −9910 with a last of 900 keeps "0.09" but shows "--" and
  // turns flat.
  OwnStockQuote quote{kSh600000, c.last, c.change, 100000, 100000, 0, 0, 0, 0, 0, 0, 0};
  // The quote goes by pointer so that the case without a quote can pass nullptr.
  const auto cells = CompactWatchRowCells(kSh600000, "鹏帆银行", &quote);
  EXPECT_EQ(TextOf(cells[0]), "600000");
  EXPECT_EQ(TextOf(cells[1]), "鹏帆银行");
  EXPECT_EQ(TextOf(cells[2]), c.price);
  EXPECT_EQ(TextOf(cells[3]), c.percent);
  EXPECT_EQ(cells[2].colour, c.colour);
  EXPECT_EQ(cells[3].colour, c.colour);
}

// In "NoPrice" a last of 10 is expected as "--", not as a rounded "0.00".
INSTANTIATE_TEST_SUITE_P(Cases, CompactWatchRowCellsTest,
                         ::testing::Values(CompactCase{"Rise", 105000, 500, "10.50", "5.00%", kRise},
                                           CompactCase{"Flat", 100000, 0, "10.00", "0.00%", kFlat},
                                           CompactCase{"Minus99IsShown", 1000, -9900, "0.10", "-99.00%", kFall},
                                           CompactCase{"BelowMinus99IsADash", 900, -9910, "0.09", "--", kFlat},
                                           CompactCase{"NoPrice", 10, 0, "--", "--", kFlat}),
                         CaseName());

// With no quote at all the price and change cells fall back to "--"; the code and name cells are
// not checked here.
TEST(WatchListCells, ACompactRowWithoutAQuoteShowsDashes) {
  const auto cells = CompactWatchRowCells(kSh600000, "鹏帆银行", nullptr);
  EXPECT_EQ(TextOf(cells[2]), "--");
  EXPECT_EQ(TextOf(cells[3]), "--");
}

}  // namespace
}  // namespace kiv::test::watch_cells_test
