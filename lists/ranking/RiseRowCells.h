// The cells of one row of the change ranking (CKivDesk_List_Rise): 21
// columns from a row of the reply's group 100010040 (RankingFields.h for
// the fields and scales), and the text of the three columns the list
// draws its own way. The high and low come in thousandths of a yuan,
// every other price in ten-thousandths; volume and amount are shown in
// units of 10 000.
//
// Plain functions over a pack the caller holds; any thread (the watch list
// guards itself).
#pragma once

#include <array>
#include <string>

#include "net/KivNetPack.h"
#include "shell/plugins/KivListCell.h"

class CKIVDesk_ZiXuan;

namespace kiv {

constexpr int kRiseColumns = 21;
// The captions, column 0 first.
extern const char* const kRiseCaptions[kRiseColumns];
// Columns whose text is drawn top-aligned, a float of 10000 or more shown
// in units of 100 million (RiseCellText).
constexpr bool IsRiseHundredMillionColumn(int col) { return col == 10 || col == 17 || col == 18; }

using RiseRow = std::array<KivListCell, kRiseColumns>;

// The group's fields resolved once for every row.
struct RiseColumns {
  explicit RiseColumns(KivNetPack& group);
  PackColumn stock, name, last, change, bid, ask, prevClose, open, high, low, volume, amount, lastLots, turnover, pb,
      pe, volumeRatio, bidRatio, floatValue, totalValue;
};

// The cells of row r; every cell carries the row's StockId.
void RiseRowCells(KivNetPack& group, const RiseColumns& columns, int r, const CKIVDesk_ZiXuan* watchList, RiseRow& out);
// The text a cell of those three columns shows: its own format,
// or for a float of 10000 or more the value / 10000 as "%.02f 亿".
std::string RiseCellText(const KivListCell& cell);

}  // namespace kiv
