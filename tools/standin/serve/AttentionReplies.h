// The institution-attention lists (20000016: the monitoring page's six
// lists). Payload row 0 holds group 100010027, ten rows per list kind, the
// kinds in order 1 to 6, each kind's rows by rank:
//
//   200000012  int16  list kind: 1, 2, 3 the shares institutions reported on
//                     most in the last month, half month and week; 4, 5, 6
//                     the sectors of market 4 likewise
//   300000001  int32  the share's or sector's StockId
//   200000010  int16  rank, 1 to 10
//   200000011  int16  the number of institution reports
//
// The counts are hashes of the security and the week of the clock, so a
// list changes slowly (on Mondays) and the same instant always gives the
// same rows. A week's reports are among the half month's, and those among
// the month's. Shares count only once listed by the clock. Ties rank by
// ascending code. The request's fields are not read: every request gets the
// same six lists.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int kAttentionKinds = 6;
constexpr int kAttentionRowsPerKind = 10;

// The reports on a security within the window of a list kind (1..6; 1 and
// 4 a month, 2 and 5 half a month, 3 and 6 a week) as of the week of
// nowUtc.
int32_t AttentionCount(uint64_t seed, StockId id, int kind, int64_t nowUtc);

KivNetPack BuildAttentionReply(const Universe& universe, int64_t nowUtc);

}  // namespace kiv::standin
