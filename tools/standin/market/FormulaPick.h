// FormulaPick: the seventeen technical conditions of formula picking,
// evaluated on a share's daily series at its last bar, so the block port
// answers a condition mask with the shares that meet it. Bit i of a mask is
// condition i:
//    0 KDJ buy     K (9, 3, 3) crosses above D
//    1 KDJ sell    K crosses below D
//    2 MACD buy    DIF (EMA 12 - EMA 26) crosses above DEA (EMA 9 of DIF)
//    3 MACD sell   DIF crosses below DEA
//    4 MA bull     MA5 > MA10 > MA20 > MA60
//    5 MA bear     MA5 < MA10 < MA20 < MA60
//    6 MA buy      MA5 crosses above MA10
//    7 MA sell     MA5 crosses below MA10
//    8 RSI buy     RSI6 crosses above RSI12
//    9 RSI sell    RSI6 crosses below RSI12
//   10 BOLL buy    the close crosses above the lower band (MA20 - 2 sd)
//   11 BOLL sell   the close crosses below the upper band (MA20 + 2 sd)
//   12 volume surge  a rising day (close above open and above the day
//                  before) on at least twice the mean volume of the five
//                  days before
//   13 BIAS buy    BIAS6 rises through -5 %
//   14 BIAS sell   BIAS6 falls through +5 %
//   15 evening star  a long white day (body at least 2 % of its open), a
//                  small body (at most a third of it) opening and closing
//                  at or above its close, then a black day closing below
//                  the middle of the first body
//   16 morning star  the same turned over: long black, small body at or
//                  below its close, a white day closing above the middle
// "Crosses above" is: at or below on the bar before, above on the last. A
// condition whose windows the series cannot fill does not hold.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {

constexpr int kFormulaConditionBits = 17;
// The block request kind of a formula scan.
constexpr uint16_t kFormulaScanKind = 1;
// The most shares one reply lists.
constexpr size_t kFormulaMaxPicks = 200;

// The conditions that hold at the series' last bar (bars oldest first).
uint32_t FormulaConditionsMet(const std::vector<MarketBar>& bars);

// Whether a share meets a mask: any chosen condition holds.
inline bool FormulaPicked(const std::vector<MarketBar>& bars, uint32_t mask) {
  return (FormulaConditionsMet(bars) & mask) != 0;
}

// The shares a formula scan lists: of the A shares in the market the
// selector byte names (0 every market, 1 Shanghai, 2 Shenzhen), those that
// meet the mask on their day bars closed by nowUtc (a session's forming bar
// is not a close yet), ordered by code, at most kFormulaMaxPicks.
std::vector<uint32_t> FormulaPicks(const std::vector<ShareDays>& shares, int64_t nowUtc, uint8_t selector,
                                   uint32_t mask);

}  // namespace kiv::standin
