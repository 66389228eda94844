/*
 * Fills one stock's six cells for a return-rate list: the rank, then the code and name coloured by
 * watch-list membership, then the year, half-year and quarter returns, each in column 3 plus its
 * period.
 */
#include "lists/ranking/IncomeRateRowCells.h"

#include <string>

#include "lists/common/ListRowCells.h"
#include "lists/model/RankingFields.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

const char* const kIncomeRateCaptions[kIncomeRateColumns] = {" ",        "代码",       "名称",
                                                             "年收益率", "半年收益率", "季度收益率"};

void IncomeRateRowCells(KivNetPack& g, int r, int period, const CKIVDesk_ZiXuan* watchList, IncomeRateRow& out) {
  const StockId id = static_cast<StockId>(g.GetInt32(FIELD_STOCK_ID, r));
  std::string name;
  g.GetString(name, FIELD_STOCK_NAME, r);
  const COLORREF watch = ListWatchColour(watchList, id);
  out[0] = ListNumberCell(r + 1, id);
  out[1] = ListCodeCell(id, watch);
  out[2] = ListNameCell(name, 16, id, watch);
  // Indexed by period, so fields[p] lands in column IncomeRateColumnOfPeriod(p): period 2, the
  // quarter, fills column 5.
  const int32_t fields[] = {FIELD_RETURN_YEAR, FIELD_RETURN_HALF_YEAR, FIELD_RETURN_QUARTER};
  for (int p = 0; p < 3; ++p) {
    const double value = g.GetInt32(fields[p], r) / 10000.0;  // a fraction
    KivListCell& cell = out[static_cast<size_t>(IncomeRateColumnOfPeriod(p))];
    if (value < -0.9999) {
      cell = ListMissingCell(id);
      continue;
    }
    // Only the list's own period is coloured by sign; with period 2, the year and half-year cells
    // stay in the level colour.
    const COLORREF colour = p == period ? ListChangeColour(value) : UiTheme().clrLevel;
    cell = ListFloatCell(static_cast<float>(value * 100.0), "%.2f%%", colour, id);
  }
}

}  // namespace kiv
