// The cells of the robot page's rows (CKivDesk_Wnd_Robot's grids), from the
// decoded rows of its replies (advisory/model/RobotReplyDecode.h): the
// ranking, the two showcases, the held shares and the three trade lists.
// Every cell carries the row's StockId (the ranking's: the robot's number),
// which a double-click on the row opens. Rises and falls take the theme's
// colours, the first columns the page's yellow, the rest its grey.
//
// Plain functions; any thread (the page fills on the network I/O thread).
#pragma once

#include <array>

#include "advisory/model/RobotReplyDecode.h"
#include "shell/plugins/KivListCell.h"

namespace kiv::robots {

using RankingRowCells = std::array<KivListCell, 4>;
using ShowcaseRowCells = std::array<KivListCell, 5>;
using HoldingRowCells = std::array<KivListCell, 7>;
using TradeRowCells = std::array<KivListCell, 9>;
using SideTradeRowCells = std::array<KivListCell, 8>;

// Row `index` (from 0; column 0 shows index + 1) of the ranking: the
// robot's name and its total return.
RankingRowCells RankingCells(const RobotRankRow& row, int index);
// A showcase's row: side 0 the caught rises (bought, its return), side 1
// the avoided falls (sold, the fall avoided).
ShowcaseRowCells ShowcaseCells(const RobotTradeRow& trade, int side);
// A held share: a missing buy price, a zero value or profit show "--".
HoldingRowCells HoldingCells(const RobotHoldingRow& held);
// Row `index` of the list of every trade: an open position's sell price
// is "--", its avoided fall "--" below -99 %.
TradeRowCells TradeCells(const RobotTradeRow& trade, int index);
// Row `index` of the avoided-fall list (sold first) and of the caught-rise
// list (the raw sell price, open positions included).
SideTradeRowCells AvoidedFallCells(const RobotTradeRow& trade, int index);
SideTradeRowCells CaughtRiseCells(const RobotTradeRow& trade, int index);

}  // namespace kiv::robots
