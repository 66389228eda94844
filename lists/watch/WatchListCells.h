// The cells of the two watch lists' rows, from one quote each: the main
// window's eleven columns (row number, signal text, code, name, last,
// change, change percent, previous close, bid, ask, date added) and the
// monitor window's four (code, name, last, change percent).
//
// Plain functions over values; any thread (the theme's colours are read).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "lists/model/WatchQuotePack.h"
#include "shell/plugins/KivListCell.h"

namespace kiv {

constexpr int kWatchListColumns = 11;
constexpr int kCompactWatchColumns = 4;
// Code and name of both lists.
constexpr COLORREF kWatchCodeColour = 0x54FCFC;
// The date added.
constexpr COLORREF kWatchDateColour = 0xCCCCCC;

// The signal column's text of a state 1..4 ("预多", "多", "预空", "空"),
// empty for any other; a state 1 or 3 reads "预" while the quote is pending
// at hhmm (local hour x 100 + minute).
std::string WatchSignalText(const OwnStockQuote& quote, int hhmm);

// The main window's row: number is the row's number in column 0.
std::array<KivListCell, kWatchListColumns> WatchListRowCells(const WatchQuote& row, int number, int hhmm);

// The monitor window's row of a stock and its quote (null: no quote yet).
std::array<KivListCell, kCompactWatchColumns> CompactWatchRowCells(StockId stock, std::string_view name,
                                                                   const OwnStockQuote* quote);

}  // namespace kiv
