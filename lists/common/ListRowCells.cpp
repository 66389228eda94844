/*
 * Builds list cells from plain values. Each cell starts from RowCellOf with its StockId, colour
 * and alignment, then gets its value and the printf format that shows it. Text is cut at a
 * character boundary so it fits the cell.
 */
#include "lists/common/ListRowCells.h"

#include <cstdio>
#include <string>

#include "data/KIVDesk_ZiXuan.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/sys/GbkText.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

namespace {

KivListCell RowCellOf(StockId stock, COLORREF colour, UINT flags) {
  KivListCell cell;
  cell.stock = stock;
  cell.colour = colour;
  cell.flags = flags;
  return cell;
}

}  // namespace

KivListCell ListHeaderCell(const char* caption) {
  KivListCell cell = RowCellOf(0, kListCaptionColour, DT_CENTER);
  cell.SetText(caption);
  cell.SetFormat("%s");
  return cell;
}

KivListCell ListNumberCell(int number, StockId stock) {
  KivListCell cell = RowCellOf(stock, kListNumberColour, DT_RIGHT);
  cell.SetInteger(number);
  cell.SetFormat("%d");
  return cell;
}

COLORREF ListWatchColour(const CKIVDesk_ZiXuan* watchList, StockId stock) {
  // A null watch list watches nothing, so every stock gets the unwatched colour.
  return watchList && watchList->Contains(&stock) ? kListWatchedColour : kListUnwatchedColour;
}

KivListCell ListCodeCell(StockId stock, COLORREF colour) {
  char code[16];
  // Zero-padded to six digits: code 1 shows as 000001.
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(StockCode(stock)));
  return ListTextCell(code, colour, stock);
}

KivListCell ListNameCell(std::string_view name, size_t maxBytes, StockId stock, COLORREF colour) {
  // Stops at the first NUL, so a fixed-size name field shows only its text; with no NUL the whole
  // view is kept.
  name = name.substr(0, name.find('\0'));
  return ListTextCell(name.substr(0, GbkPrefixLength(name, maxBytes)), colour, stock);
}

COLORREF ListChangeColour(double change) {
  // Zero and NaN, for which both comparisons are false, take the flat colour.
  if (change > 0) return UiTheme().clrRise;
  if (change < 0) return UiTheme().clrFall;
  return UiTheme().clrLevel;
}

KivListCell ListIntegerCell(int32_t value, COLORREF colour, StockId stock) {
  KivListCell cell = RowCellOf(stock, colour, DT_CENTER);
  cell.SetInteger(value);
  cell.SetFormat("%d");
  return cell;
}

KivListCell ListFloatCell(float value, const char* format, COLORREF colour, StockId stock) {
  KivListCell cell = RowCellOf(stock, colour, DT_CENTER);
  cell.SetFloat(value);
  cell.SetFormat(format);
  return cell;
}

KivListCell ListTextCell(std::string_view text, COLORREF colour, StockId stock) {
  KivListCell cell = RowCellOf(stock, colour, DT_CENTER);
  // Copied into a string so SetText gets terminated text, at most one byte less than the cell
  // holds.
  const std::string kept(text.substr(0, GbkPrefixLength(text, KivListCell::kValueBytes - 1)));
  cell.SetText(kept.c_str());
  cell.SetFormat("%s");
  return cell;
}

KivListCell ListMissingCell(StockId stock) { return ListTextCell(kListMissingText, UiTheme().clrLevel, stock); }

}  // namespace kiv
