/*
 * Builds the 21 cells of a change-ranking row. RiseColumns resolves each field's column once per
 * reply, so RiseRowCells reads row r by index. Prices come in ten-thousandths, except the high and
 * low, which come in thousandths, and most figures that read 0 show as missing. RiseCellText turns
 * a built cell back into text, scaling large floats into 亿.
 */
#include "lists/ranking/RiseRowCells.h"

#include <cstdio>

#include "lists/common/ListRowCells.h"
#include "lists/model/RankingFields.h"
#include "platform/gdi/GdiTypes.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

const char* const kRiseCaptions[kRiseColumns] = {" ",      "代码",   "名称",   "现价", "涨幅",   "买入价",   "卖出价",
                                                 "昨收",   "开盘",   "最高",   "最低", "成交量", "成交额",   "现手",
                                                 "换手 %", "市净率", "市盈率", "量比", "委比 %", "流通市值", "总市值"};

namespace {

// The same as a float cell but right-aligned, overriding whatever flags ListFloatCell set.
KivListCell RightFloat(double value, const char* format, COLORREF colour, StockId stock) {
  KivListCell cell = ListFloatCell(static_cast<float>(value), format, colour, stock);
  cell.flags = DT_RIGHT;
  return cell;
}

KivListCell RightMissing(StockId stock) {
  KivListCell cell = ListMissingCell(stock);
  cell.flags = DT_RIGHT;
  return cell;
}

// Rise, flat or fall against the previous close. In 64 bits: the high and
// low are compared at ten times their value, beyond 32 bits for any value a
// reply may carry.
COLORREF AgainstClose(int64_t value, int64_t prevClose) {
  if (value > prevClose) return UiTheme().clrRise;
  if (value < prevClose) return UiTheme().clrFall;
  return UiTheme().clrLevel;
}

}  // namespace

RiseColumns::RiseColumns(KivNetPack& g)
    : stock(g.GetColumn(FIELD_STOCK_ID)),
      name(g.GetColumn(FIELD_STOCK_NAME)),
      last(g.GetColumn(FIELD_LAST_PRICE)),
      change(g.GetColumn(FIELD_RISE_CHANGE)),
      bid(g.GetColumn(FIELD_RISE_BID)),
      ask(g.GetColumn(FIELD_RISE_ASK)),
      prevClose(g.GetColumn(FIELD_PREV_CLOSE)),
      open(g.GetColumn(FIELD_RISE_OPEN)),
      high(g.GetColumn(FIELD_RISE_HIGH)),
      low(g.GetColumn(FIELD_RISE_LOW)),
      volume(g.GetColumn(FIELD_RISE_VOLUME)),
      amount(g.GetColumn(FIELD_RISE_AMOUNT)),
      lastLots(g.GetColumn(FIELD_RISE_LAST_LOTS)),
      turnover(g.GetColumn(FIELD_RISE_TURNOVER)),
      pb(g.GetColumn(FIELD_RISE_PB)),
      pe(g.GetColumn(FIELD_RISE_PE)),
      volumeRatio(g.GetColumn(FIELD_RISE_VOLUME_RATIO)),
      bidRatio(g.GetColumn(FIELD_RISE_BID_RATIO)),
      floatValue(g.GetColumn(FIELD_RISE_FLOAT_VALUE)),
      totalValue(g.GetColumn(FIELD_RISE_TOTAL_VALUE)) {}

void RiseRowCells(KivNetPack& g, const RiseColumns& c, int r, const CKIVDesk_ZiXuan* watchList, RiseRow& out) {
  const StockId id = static_cast<StockId>(g.GetInt32(c.stock, r));
  std::string name;
  g.GetString(name, c.name, r);
  const COLORREF watch = ListWatchColour(watchList, id);
  // The change is a percent times 10000, so 52300 shows 5.23%.
  const int32_t change = g.GetInt32(c.change, r);  // percent x 10000
  const int32_t prevClose = g.GetInt32(c.prevClose, r);
  const COLORREF byChange = ListChangeColour(change);
  const COLORREF level = UiTheme().clrLevel;
  const COLORREF highlight = UiTheme().clrHighlight;
  const COLORREF text = UiTheme().clrText;

  out[0] = ListNumberCell(r + 1, id);
  out[1] = ListCodeCell(id, watch);
  out[2] = ListNameCell(name, KivListCell::kValueBytes - 1, id, watch);
  out[3] = RightFloat(g.GetInt32(c.last, r) / 10000.0, "%.2f", byChange, id);
  // A change of -100% or below shows as missing.
  out[4] = change <= -100 * 10000 ? RightMissing(id) : RightFloat(change / 10000.0, "%.2f%%", byChange, id);
  const int32_t bid = g.GetInt32(c.bid, r);
  const int32_t ask = g.GetInt32(c.ask, r);
  // A bid or ask at or under 0 means no order. Otherwise it is coloured against the previous
  // close, which is in the same unit.
  out[5] = bid <= 0 ? RightMissing(id) : RightFloat(bid / 10000.0, "%.2f", AgainstClose(bid, prevClose), id);
  out[6] = ask <= 0 ? RightMissing(id) : RightFloat(ask / 10000.0, "%.2f", AgainstClose(ask, prevClose), id);
  out[7] = RightFloat(prevClose / 10000.0, "%.2f", level, id);
  // A figure that does not exist (no trade today: a suspended share; no
  // book value, earnings, turnover or share capital: a bond) comes as 0 and
  // shows "--", as the bid and ask without an order do.
  const int32_t open = g.GetInt32(c.open, r);
  out[8] = open == 0 ? RightMissing(id) : RightFloat(open / 10000.0, "%.2f", AgainstClose(open, prevClose), id);
  // The high and low in thousandths, compared with the close in the same unit.
  const int32_t high = g.GetInt32(c.high, r);
  const int32_t low = g.GetInt32(c.low, r);
  out[9] =
      high == 0 ? RightMissing(id) : RightFloat(high / 1000.0, "%.2f", AgainstClose(int64_t{high} * 10, prevClose), id);
  out[10] =
      low == 0 ? RightMissing(id) : RightFloat(low / 1000.0, "%.2f", AgainstClose(int64_t{low} * 10, prevClose), id);
  // Volume and amount are divided by 10000 and shown with the 万 unit.
  out[11] = RightFloat(g.GetInt64(c.volume, r) / 10000.0, "%.02f 万", highlight, id);
  out[12] = RightFloat(g.GetInt64(c.amount, r) / 10000.0, "%.01f 万", highlight, id);
  // The last lots keep the number cell's layout but take the plain text colour.
  KivListCell lots = ListNumberCell(g.GetInt32(c.lastLots, r), id);
  lots.colour = text;
  out[13] = lots;
  // A zero scaled value shows as missing. The volume ratio and the bid ratio do not use this, so
  // they are shown even at 0.
  auto unlessZero = [&](double value, const char* format) {
    return value == 0 ? RightMissing(id) : RightFloat(value, format, text, id);
  };
  // Turnover is in hundredths, so 325 shows 3.25.
  out[14] = unlessZero(g.GetInt32(c.turnover, r) / 100.0, "%.2f");
  out[15] = unlessZero(g.GetInt32(c.pb, r) / 10000.0, "%.2f");
  out[16] = unlessZero(g.GetInt32(c.pe, r) / 10000.0, "%.2f");
  out[17] = RightFloat(g.GetInt32(c.volumeRatio, r) / 10000.0, "%.2f", text, id);
  const int32_t bidRatio = g.GetInt32(c.bidRatio, r);
  out[18] = RightFloat(bidRatio / 10000.0, "%.2f", ListChangeColour(bidRatio), id);
  out[19] = unlessZero(g.GetInt64(c.floatValue, r) / 10000.0, "%.01f");
  out[20] = unlessZero(g.GetInt64(c.totalValue, r) / 10000.0, "%.01f");
}

std::string RiseCellText(const KivListCell& cell) {
  char text[KivListCell::kValueBytes + 32];
  switch (cell.kind) {
    case KivListCell::kInteger: std::snprintf(text, sizeof text, "%d", cell.Integer()); return text;
    case KivListCell::kFloat: {
      const float value = cell.Float();
      // Floats of 10000 or more are shown in 亿, since 10000 万 make one 亿: 25000 becomes 2.50 亿.
      if (value >= 10000.0f) {
        std::snprintf(text, sizeof text, "%.02f 亿", value / 10000.0);
      } else {
        std::snprintf(text, sizeof text, "%.2f", value);
      }
      return text;
    }
    // Text cells are copied up to their first null or the whole array, whichever comes first.
    default: return std::string(cell.value, strnlen(cell.value, sizeof cell.value));
  }
}

}  // namespace kiv
