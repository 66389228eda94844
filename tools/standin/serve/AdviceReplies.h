// The advice reply of the market-data port (20000009: the personal advice
// report of a stock and the market advice report of an index). Payload row
// 0 holds group 100010056, whose row 0 holds group 100010021. The terminal
// names only 300000001 per group (the outer one the security asked for, the
// inner one its industry), so every other field stands in both groups,
// with the same value:
//
//   300000001  outer: the StockId as listed; inner: the industry sector
//              (880001 + industry, market 4; 0 without one)
//   700000005  the security's name (16 bytes)
//   700000017  the industry's name (14 bytes; empty without one)
//   500000008  the security's AdviceCode (an index's is its market's code)
//   500000009  the AdviceCode of its market's index
//   500000016  the AdviceCode of its industry (0 without one)
//   500000007  its GradeCode (0 without reports)
//   300000042  its market's index: 000001 (market 1), 399001, 399005 or
//              399006 (market 2); an index itself
//   300000043  shareholder accounts; 300000044 float shares per account
//   700000015  the accounts' change against the quarter before (40 bytes)
//   700000016  the chip concentration (20 bytes)
//   300000045..300000060, 300000155, 300000062..300000072
//              the 28 finance values in thousandths (market/Advice.h)
//
// Codes, grades and figures are AdviceModel's (market/Advice.h). A
// security the universe does not list gets an empty payload: without the
// groups the reports stay empty.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

KivNetPack BuildAdviceReply(const Universe& universe, AdviceModel& advice, const KivNetPack& request, int64_t nowUtc);

}  // namespace kiv::standin
