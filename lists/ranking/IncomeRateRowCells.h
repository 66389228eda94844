// The return-rate lists' rows (CKivDesk_List_IncomeRate): per stock the
// compounded return of its signal trades over a year, a half year and a
// quarter, fractions x 10000 in 300000103..300000105. Each list colours
// the column of its own period by sign; the other two stay plain. A
// return below -0.9999 (all lost) shows "--".
//
// The lists sit left to right as slots 0, 1, 2 and show the quarter, the
// half year and the year: slot n asks for period 2 - n (0 the year).
//
// Plain functions; any thread.
#pragma once

#include <array>

#include "net/KivNetPack.h"
#include "shell/plugins/KivListCell.h"

class CKIVDesk_ZiXuan;

namespace kiv {

constexpr int kIncomeRateColumns = 6;
extern const char* const kIncomeRateCaptions[kIncomeRateColumns];
using IncomeRateRow = std::array<KivListCell, kIncomeRateColumns>;

// The period a slot shows (0 year, 1 half year, 2 quarter); -1 outside 0..2.
constexpr int IncomeRatePeriodOfSlot(int slot) { return slot >= 0 && slot <= 2 ? 2 - slot : -1; }
// The column of a period's return: 3, 4 or 5.
constexpr int IncomeRateColumnOfPeriod(int period) { return 3 + period; }

void IncomeRateRowCells(KivNetPack& group, int r, int period, const CKIVDesk_ZiXuan* watchList, IncomeRateRow& out);

}  // namespace kiv
