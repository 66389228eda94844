/*
 * Builds the cells of the two watch lists' rows from one quote each. Prices are integers in
 * ten-thousandths of a yuan: they are divided into floats and printed with two or three decimals,
 * taken from the stock's code. Values are coloured by sign with the theme's rise, fall and level
 * colours. WatchListRowCells fills the main window's eleven columns and CompactWatchRowCells the
 * monitor window's four; each puts the missing cell in any value column that has no usable quote.
 */
#include "lists/watch/WatchListCells.h"

#include <cstdio>

#include "lists/common/ListRowCells.h"
#include "platform/gdi/GdiTypes.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

namespace {

// Change fractions (x 10000) beyond which a last price is coloured as
// rising or falling: 0.1 %.
constexpr int32_t kColourChange = 10;
// The compact list's change, percent x 100: beyond 0.0001 % coloured; at or
// above -99 % shown.
constexpr int32_t kLeastShownChange = -9900;

// Any decimals value of three or more prints three places; anything below three, zero included,
// prints two.
const char* DecimalsFormat(int decimals) { return decimals >= 3 ? "%.3f" : "%.2f"; }

int DecimalsOf(StockId stock) { return PriceDecimals(static_cast<int32_t>(StockCode(stock))); }

// 123400 ten-thousandths gives 12.34.
float Yuan(int32_t price) { return static_cast<float>(price / 10000.0); }

// Takes int64_t so that callers can pass the difference of two int32_t prices, widened first,
// without wrapping.
COLORREF SignColour(int64_t value) {
  if (value > 0) return UiTheme().clrRise;
  if (value < 0) return UiTheme().clrFall;
  return UiTheme().clrLevel;
}

KivListCell RightAligned(KivListCell cell) {
  cell.flags = DT_RIGHT;
  return cell;
}

// Strips spaces only, not other whitespace; an empty or all-space name gives an empty view. For "
// ab " first is 2 and the last non-space is 3, so the length is 2.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Bid or ask: "--" without one, else coloured against the previous close.
KivListCell SideCell(int32_t price, int32_t previousClose, const char* format, StockId stock) {
  // A zero or negative price stands for no bid or ask and gives the missing cell.
  if (price <= 0) return ListMissingCell(stock);
  return ListFloatCell(Yuan(price), format, SignColour(int64_t{price} - previousClose), stock);
}

}  // namespace

std::string WatchSignalText(const OwnStockQuote& quote, int hhmm) {
  const bool pending = WatchQuotePending(quote, hhmm);
  switch (quote.state) {
    case 4: return "多";
    case 2: return "空";
    case 1: return pending ? "预多" : "多";
    case 3: return pending ? "预空" : "空";
    default: return "";
  }
}

std::array<KivListCell, kWatchListColumns> WatchListRowCells(const WatchQuote& row, int number, int hhmm) {
  const StockId stock = row.stock;
  const OwnStockQuote& q = row.quote;
  const char* format = DecimalsFormat(DecimalsOf(stock));
  std::array<KivListCell, kWatchListColumns> cells;
  cells[0] = ListNumberCell(number, stock);
  COLORREF signalColour = UiTheme().clrLevel;
  // The signal colour follows the state alone: 1 and 4 rise, 2 and 3 fall, any other state is
  // level, whatever the price did.
  if (q.state == 1 || q.state == 4) signalColour = UiTheme().clrRise;
  if (q.state == 2 || q.state == 3) signalColour = UiTheme().clrFall;
  cells[1] = RightAligned(ListTextCell(WatchSignalText(q, hhmm), signalColour, stock));
  cells[2] = ListCodeCell(stock, kWatchCodeColour);
  cells[3] = ListTextCell(Trimmed(row.name), kWatchCodeColour, stock);
  // Without a valid quote, last, change, change percent, bid and ask show as missing; the previous
  // close and the date are still filled.
  if (WatchQuoteValid(q)) {
    COLORREF lastColour = UiTheme().clrLevel;
    // Dead band of ±10 on the change fraction: 10 stays level, 11 rises, -11 falls.
    if (q.change > kColourChange) lastColour = UiTheme().clrRise;
    if (q.change < -kColourChange) lastColour = UiTheme().clrFall;
    cells[4] = ListFloatCell(Yuan(q.last), format, lastColour, stock);
    const int64_t difference = int64_t{q.last} - q.previousClose;
    char text[32];
    // Uses the stock's own decimals: last 125000 and previous close 120000 give a difference of
    // 5000, printed "0.50".
    std::snprintf(text, sizeof text, format, difference / 10000.0);
    cells[5] = ListTextCell(text, SignColour(difference), stock);
    // change is percent x 100, so 250 prints "2.50%". It is coloured by the price difference, not
    // by change itself.
    cells[6] = ListFloatCell(static_cast<float>(q.change / 100.0), "%.2f%%", SignColour(difference), stock);
    cells[8] = SideCell(q.bid, q.previousClose, format, stock);
    cells[9] = SideCell(q.ask, q.previousClose, format, stock);
  } else {
    for (int col : {4, 5, 6, 8, 9}) cells[static_cast<size_t>(col)] = ListMissingCell(stock);
  }
  cells[7] = ListFloatCell(Yuan(q.previousClose), format, UiTheme().clrLevel, stock);
  char date[32];
  // row.date is an eight-digit year-month-day integer, split by division and remainder into its
  // three parts.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.date / 10000, row.date / 100 % 100, row.date % 100);
  cells[10] = ListTextCell(date, kWatchDateColour, stock);
  return cells;
}

std::array<KivListCell, kCompactWatchColumns> CompactWatchRowCells(StockId stock, std::string_view name,
                                                                   const OwnStockQuote* quote) {
  std::array<KivListCell, kCompactWatchColumns> cells;
  cells[0] = ListCodeCell(stock, kWatchCodeColour);
  cells[1] = ListNameCell(name, kWatchNameBytes - 1, stock, kWatchCodeColour);
  // A last price of 10 or less, at most 0.001 yuan, is treated like a null quote, so last and
  // change both show as missing.
  if (quote == nullptr || quote->last <= 10) {
    cells[2] = ListMissingCell(stock);
    cells[3] = ListMissingCell(stock);
    return cells;
  }
  // The change in percent x 100 (the reply's fraction x 10000).
  const int32_t change = quote->change;
  // Below -9900, under -99 %, the price takes the level colour and the change column shows the
  // missing text. For example, -150 is coloured as falling and prints "-1.50%".
  const COLORREF colour = change < kLeastShownChange ? UiTheme().clrLevel : SignColour(change);
  cells[2] = ListFloatCell(Yuan(quote->last), DecimalsFormat(DecimalsOf(stock)), colour, stock);
  if (change >= kLeastShownChange) {
    cells[3] = ListFloatCell(static_cast<float>(change / 100.0), "%.2f%%", colour, stock);
  } else {
    cells[3] = ListTextCell(kListMissingText, colour, stock);
  }
  return cells;
}

}  // namespace kiv
