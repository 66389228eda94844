/*
 * Builds the list cells for each row of the robot page's grids from decoded reply rows. Raw
 * integers are scaled here: prices by 10000, returns by 100 or 1000, and avoided falls by 100 or
 * 10. Colour follows the sign through RiseElseFall and BySign. The local helpers Price, Integer,
 * Percent and TradeFall each make one cell, and PutTradeHead fills the four columns that all three
 * trade lists share.
 */
#include "advisory/robots/RobotRowCells.h"

#include "advisory/model/RobotCellText.h"
#include "lists/common/ListRowCells.h"
#include "shell/look/KivUiTheme.h"

namespace kiv::robots {

namespace {

constexpr COLORREF kFirstColumn = 0x54FCFC;
constexpr COLORREF kNeutral = 0xCCCCCC;

// RiseElseFall gives zero the fall colour, while BySign gives it kNeutral.
COLORREF RiseElseFall(double v) { return v > 0 ? UiTheme().clrRise : UiTheme().clrFall; }
COLORREF BySign(double v) { return v > 0 ? UiTheme().clrRise : (v < 0 ? UiTheme().clrFall : kNeutral); }

KivListCell Price(int32_t price, bool zeroMissing, COLORREF colour, StockId stock) {
  // A negative price, or a zero one when zeroMissing is set, shows "--". Otherwise 123400 shows as
  // 12.34.
  if (price < 0 || (zeroMissing && price == 0)) return ListTextCell("--", colour, stock);
  return ListFloatCell(static_cast<float>(price / 10000.0), "%.2f", colour, stock);
}

KivListCell Integer(int32_t value, COLORREF colour, StockId stock) {
  KivListCell cell = ListNumberCell(value, stock);
  cell.colour = colour;
  // The number cell's own colour and alignment are replaced: it is centred and drawn in the given
  // colour.
  cell.flags = DT_CENTER;
  return cell;
}

KivListCell Percent(double percent, COLORREF colour, StockId stock) {
  return ListFloatCell(static_cast<float>(percent), "%.2f%%", colour, stock);
}

// An avoided fall of a trade (percent x 10): "--" below -99 %.
KivListCell TradeFall(int32_t fallPct1, StockId stock) {
  const double v = fallPct1 / 10.0;
  // The value is in tenths of a percent: -305 shows -30.50%, while -1000 (-100 %) is below -99 and
  // shows "--".
  if (v < -99.0) return ListTextCell("--", BySign(v), stock);
  return Percent(v, BySign(v), stock);
}

// Columns 0 to 3 of the trade lists: the row's number, the stock's code and
// name, and the date that opens the row (bought, or sold in the avoided
// falls).
template <size_t N>
void PutTradeHead(std::array<KivListCell, N>& cells, const RobotTradeRow& t, int index, int64_t time) {
  cells[0] = ListNumberCell(index + 1, t.stock);
  cells[1] = ListCodeCell(t.stock, kFirstColumn);
  cells[2] = ListNameCell(t.name, kRobotNameBytes, t.stock, kFirstColumn);
  cells[3] = ListTextCell(LocalDateText(time), kFirstColumn, t.stock);
}

}  // namespace

RankingRowCells RankingCells(const RobotRankRow& row, int index) {
  const StockId robot = static_cast<StockId>(row.number);
  // totalPct3 is in thousandths of a percent: 12340 becomes 12.34 and shows "12.34%" in the rise
  // colour.
  const double total = row.totalPct3 / 1000.0;
  return {
      ListNumberCell(index + 1, robot),
      ListTextCell(RankingRobotName(row.number), kFirstColumn, robot),
      Percent(total, RiseElseFall(total), robot),
      ListTextCell("", kFirstColumn, robot),
  };
}

ShowcaseRowCells ShowcaseCells(const RobotTradeRow& t, int side) {
  const StockId s = t.stock;
  ShowcaseRowCells cells;
  cells[0] = ListNameCell(t.name, kRobotNameBytes, s, kFirstColumn);
  // Side 0 reads the buy date, the buy then sell price, and the return. Any other side reads the
  // sell date, the sell price, shownBuyPrice, and the avoided fall, here in hundredths.
  if (side == 0) {
    const double ret = t.returnPct2 / 100.0;
    cells[1] = ListTextCell(LocalDateText(t.buyTime), kNeutral, s);
    cells[2] = Price(t.buyPrice, false, kNeutral, s);
    cells[3] = Price(t.sellPrice, false, kNeutral, s);
    cells[4] = Percent(ret, RiseElseFall(ret), s);
  } else {
    const double fall = t.avoidedFall / 100.0;
    cells[1] = ListTextCell(LocalDateText(t.sellTime), kNeutral, s);
    cells[2] = Price(t.sellPrice, false, kNeutral, s);
    cells[3] = Price(t.shownBuyPrice, false, kNeutral, s);
    cells[4] = Percent(fall, RiseElseFall(fall), s);
  }
  return cells;
}

HoldingRowCells HoldingCells(const RobotHoldingRow& h) {
  const StockId s = h.stock;
  const double buy = h.buyPrice / 10000.0, price = h.price / 10000.0;
  const double change = h.changePct2 / 100.0;
  // value is counted in units of 10000 for the 万 suffix. 2000 shares at 150000 (15.00) give 30000,
  // shown as 3.00万. At a buy of 140000 the profit is 2000.00, in the rise colour.
  const double value = h.shares * price / 10000.0;
  const double profit = (price - buy) * h.shares;
  return {
      ListNameCell(h.name, kRobotNameBytes, s, kFirstColumn),
      Integer(h.shares, kFirstColumn, s),
      Price(h.buyPrice, true, kFirstColumn, s),
      ListFloatCell(static_cast<float>(price), "%.2f", kFirstColumn, s),
      Percent(change, BySign(change), s),
      value == 0 ? ListTextCell("--", kNeutral, s) : ListFloatCell(static_cast<float>(value), "%.2f万", kNeutral, s),
      profit == 0 ? ListTextCell("--", kNeutral, s)
                  : ListFloatCell(static_cast<float>(profit), "%.2f", BySign(profit), s),
  };
}

TradeRowCells TradeCells(const RobotTradeRow& t, int index) {
  const StockId s = t.stock;
  const double ret = t.returnPct2 / 100.0;
  TradeRowCells cells;
  PutTradeHead(cells, t, index, t.buyTime);
  cells[4] = Price(t.buyPrice, false, kFirstColumn, s);
  // Only sellTime is checked, so an open trade's stored sellPrice never appears in this list.
  cells[5] = t.sellTime < 1 ? ListTextCell("--", kFirstColumn, s) : Price(t.sellPrice, false, kFirstColumn, s);
  cells[6] = Integer(t.shares, kFirstColumn, s);
  cells[7] = Percent(ret, BySign(ret), s);
  cells[8] = TradeFall(t.avoidedFall, s);
  return cells;
}

SideTradeRowCells AvoidedFallCells(const RobotTradeRow& t, int index) {
  const StockId s = t.stock;
  SideTradeRowCells cells;
  // Here the head's date is sellTime, and columns 4 and 5 hold the sell price, then the buy price.
  PutTradeHead(cells, t, index, t.sellTime);
  cells[4] = Price(t.sellPrice, false, kFirstColumn, s);
  cells[5] = Price(t.buyPrice, false, kFirstColumn, s);
  cells[6] = Integer(t.shares, kFirstColumn, s);
  cells[7] = TradeFall(t.avoidedFall, s);
  return cells;
}

SideTradeRowCells CaughtRiseCells(const RobotTradeRow& t, int index) {
  const StockId s = t.stock;
  const double ret = t.returnPct2 / 100.0;
  SideTradeRowCells cells;
  PutTradeHead(cells, t, index, t.buyTime);
  cells[4] = Price(t.buyPrice, false, kFirstColumn, s);
  cells[5] = Price(t.sellPrice, false, kFirstColumn, s);
  cells[6] = Integer(t.shares, kFirstColumn, s);
  // The return is coloured by sign, so a zero return takes kNeutral.
  cells[7] = Percent(ret, BySign(ret), s);
  return cells;
}

}  // namespace kiv::robots
