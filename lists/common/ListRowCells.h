// The cells every ranking list's rows and header share: the row number, the
// code and name coloured by the watch list, prices and changes coloured by
// the sign of the change, "--" for a missing value, and the header's
// captions. Every row cell carries the row's StockId, so a double-click on
// any cell opens the row's stock.
//
// Plain functions over values, any thread; the watch list guards itself.
#pragma once

#include <cstddef>
#include <string_view>

#include "net/StockId.h"
#include "shell/plugins/KivListCell.h"

class CKIVDesk_ZiXuan;

namespace kiv {

constexpr COLORREF kListNumberColour = 0x54FCFC;
constexpr COLORREF kListCaptionColour = 0xFCFC54;
// Code and name of a stock the watch list holds, and of any other.
constexpr COLORREF kListWatchedColour = 0xFCFC54;
constexpr COLORREF kListUnwatchedColour = 0x54FCFC;
// What a cell shows for a value the reply lacks.
constexpr const char* kListMissingText = "--";

// A header cell: the caption, "%s", centred.
KivListCell ListHeaderCell(const char* caption);
// Column 0: the row number, an integer ("%d"), right-aligned; the sort
// numbers the rows again.
KivListCell ListNumberCell(int number, StockId stock);
// The colour of the code and name cells: whether the watch list (none:
// nothing is watched) holds the stock's code, whatever its market.
COLORREF ListWatchColour(const CKIVDesk_ZiXuan* watchList, StockId stock);
// The six-digit code, as text, centred.
KivListCell ListCodeCell(StockId stock, COLORREF colour);
// A name, at most maxBytes of it, never half a character; centred.
KivListCell ListNameCell(std::string_view name, size_t maxBytes, StockId stock, COLORREF colour);
// The theme's rise, fall or flat colour by the sign of a change.
COLORREF ListChangeColour(double change);
// An integer ("%d"), centred.
KivListCell ListIntegerCell(int32_t value, COLORREF colour, StockId stock);
// A float shown through a printf format ("%.2f", "%.2f%%"), centred.
KivListCell ListFloatCell(float value, const char* format, COLORREF colour, StockId stock);
// A text shown as it is ("%s"), centred.
KivListCell ListTextCell(std::string_view text, COLORREF colour, StockId stock);
// "--" in the flat colour.
KivListCell ListMissingCell(StockId stock);

}  // namespace kiv
