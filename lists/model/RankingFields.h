// The fields of the ranking replies the lists read: the change ranking
// (20000036), the stock pools (20000006, 20000025, 20000026, 20000027 and
// the hourly pools built from the HTTP reply), the return rates (20000037)
// and the sectors (20000038). One id can mean different things in
// different replies; each name says which reply it belongs to and its
// scale. Shared by the lists and the stand-in that answers them.
#pragma once

#include <cstdint>

#include "net/DataTypes.h"
#include "net/FieldIds.h"

namespace kiv {

// --- Row groups -----------------------------------------------------------
constexpr int32_t GROUP_RISE_ROWS = 100010040;         // 20000036: one row per security
constexpr int32_t GROUP_POOL_ROWS = 100010018;         // the four TCP pools
constexpr int32_t GROUP_INCOME_RATE_ROWS = 100010036;  // 20000037
constexpr int32_t GROUP_GENRE_ROWS = 100010042;        // 20000038

// --- The change ranking (20000036); prices x 10000 unless said ------------
constexpr int32_t FIELD_RISE_CHANGE = 300000074;  // change, percent x 10000
constexpr int32_t FIELD_RISE_BID = 300000003;     // best bid
constexpr int32_t FIELD_RISE_ASK = 300000009;     // best ask
constexpr int32_t FIELD_RISE_OPEN = 300000006;
constexpr int32_t FIELD_RISE_HIGH = 300000007;          // x 1000
constexpr int32_t FIELD_RISE_LOW = 300000008;           // x 1000
constexpr int32_t FIELD_RISE_VOLUME = 500000010;        // int64, lots
constexpr int32_t FIELD_RISE_AMOUNT = 500000011;        // int64, yuan
constexpr int32_t FIELD_RISE_LAST_LOTS = 300000112;     // the last trade's lots
constexpr int32_t FIELD_RISE_TURNOVER = 300000113;      // percent x 100
constexpr int32_t FIELD_RISE_PB = 300000067;            // x 10000
constexpr int32_t FIELD_RISE_PE = 300000070;            // x 10000
constexpr int32_t FIELD_RISE_VOLUME_RATIO = 300000110;  // x 10000
constexpr int32_t FIELD_RISE_BID_RATIO = 300000111;     // percent x 10000
constexpr int32_t FIELD_RISE_TOTAL_VALUE = 500000014;   // int64, units of 10 000 yuan
constexpr int32_t FIELD_RISE_FLOAT_VALUE = 500000015;   // int64, units of 10 000 yuan

// --- The stock pools --------------------------------------------------------
constexpr int32_t FIELD_POOL_CHANGE = 300000074;      // change, fraction x 10000
constexpr int32_t FIELD_POOL_ENTRY_TIME = 400000001;  // int64, seconds since 1970
// Pre-selection pools (20000026): the planned buy or sell price x 10000;
// short pool (20000027): the return since entry, percent x 100.
constexpr int32_t FIELD_POOL_PLAN_OR_RETURN = 300000127;
constexpr int32_t FIELD_POOL_ENTERED = 300000003;      // pre-selection: > 0 entered the pool
constexpr int32_t FIELD_POOL_STYLE = 300000040;        // opportunity pool: style masks below
constexpr int32_t FIELD_POOL_ENTRY_COUNT = 300000128;  // hourly pools: rows in the group

// Style masks of the opportunity pool: size, then manner.
constexpr int32_t kPoolStyleLarge = 8;
constexpr int32_t kPoolStyleMid = 16;
constexpr int32_t kPoolStyleGrowth = 1;
constexpr int32_t kPoolStyleBalanced = 2;
constexpr int32_t kPoolStyleValue = 4;

// --- The return rates (20000037), fractions x 10000 ------------------------
constexpr int32_t FIELD_RETURN_YEAR = 300000103;
constexpr int32_t FIELD_RETURN_HALF_YEAR = 300000104;
constexpr int32_t FIELD_RETURN_QUARTER = 300000105;

// --- The sectors (20000038) -------------------------------------------------
constexpr int32_t FIELD_GENRE_REPLY_TIME = 400000001;   // payload row 0: seconds since 1970
constexpr int32_t FIELD_GENRE_SIGNAL = 300000035;       // low 4 bits: 1 pre-long, 4 long, 3 pre-short, 2 short
constexpr int32_t FIELD_GENRE_CHANGE = 300000074;       // fraction x 10000
constexpr int32_t FIELD_GENRE_AMOUNT = 500000011;       // int64, yuan
constexpr int32_t FIELD_GENRE_NET_INFLOW = 500000012;   // int64, units of 10 000 yuan
constexpr int32_t FIELD_GENRE_FLOAT_VALUE = 500000014;  // int64, units of 10 million yuan

// The name fields' sizes: names of the hourly pools keep 11 bytes.
constexpr int32_t kHourPoolNameField = 12;

}  // namespace kiv
