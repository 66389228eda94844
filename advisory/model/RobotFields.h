// The robot page's reply groups and fields, named once. Prices are yuan x
// 10000, times seconds since 1970; the scale of each value is in its name.
#pragma once

#include <cstdint>

namespace kiv::robots {

// Groups (nested packs on row 0 of their parent).
constexpr int32_t GROUP_ROBOT_RANKING_REPLY = 100010063;  // holds the two below
constexpr int32_t GROUP_ROBOT_RANKING = 100010023;        // one row per robot
constexpr int32_t GROUP_ROBOT_INCOME = 100010045;         // four rows of three periods
constexpr int32_t GROUP_ROBOT_SHOWCASE = 100010024;
constexpr int32_t GROUP_ROBOT_ACCOUNT = 100010046;  // row 0 the account; holds the holdings
constexpr int32_t GROUP_ROBOT_HOLDINGS = 100010025;
constexpr int32_t GROUP_ROBOT_TRADES = 100010026;
constexpr int32_t GROUP_ROBOT_CURVE = 100010043;
constexpr int32_t GROUP_ROBOT_POSITION = 100010065;

// Fields.
constexpr int32_t FIELD_ROBOT_NUMBER = 300000082;
constexpr int32_t FIELD_ROBOT_TOTAL_PCT3 = 300000083;  // also the income block's first period
constexpr int32_t FIELD_ROBOT_PERIOD2 = 300000114;
constexpr int32_t FIELD_ROBOT_PERIOD3 = 300000115;
constexpr int32_t FIELD_ROBOT_BUY_PRICE = 300000003;
constexpr int32_t FIELD_ROBOT_SELL_PRICE = 300000009;
constexpr int32_t FIELD_ROBOT_PRICE = 300000037;
constexpr int32_t FIELD_ROBOT_CHANGE_PCT2 = 300000074;
constexpr int32_t FIELD_ROBOT_BUY_TIME = 300000075;
constexpr int32_t FIELD_ROBOT_SELL_TIME = 300000076;
constexpr int32_t FIELD_ROBOT_RETURN_PCT2 = 300000077;
constexpr int32_t FIELD_ROBOT_SHOWN_BUY_PRICE = 300000079;  // the avoided-fall side's buy price
constexpr int32_t FIELD_ROBOT_AVOIDED_FALL = 300000080;     // percent x 100 (showcase), x 10 (trades)
constexpr int32_t FIELD_ROBOT_SHARES = 300000081;           // shares (trades), positions (20000053)
constexpr int32_t FIELD_ROBOT_HELD_SHARES = 300000085;
constexpr int32_t FIELD_ROBOT_ACCOUNT_PCT2 = 300000087;
constexpr int32_t FIELD_ROBOT_CURVE_DAY = 400000001;
constexpr int32_t FIELD_ROBOT_MARKET_LEVEL = 300000116;
constexpr int32_t FIELD_ROBOT_ROBOT_LEVEL = 300000117;
constexpr int32_t FIELD_ROBOT_FUND_LEVEL = 300000118;
constexpr int32_t FIELD_ROBOT_CASH = 600000001;    // real, units of 100 yuan
constexpr int32_t FIELD_ROBOT_ASSETS = 600000002;  // real, units of 100 yuan
constexpr int32_t FIELD_ROBOT_SIDE = 200000009;    // 16-bit: 1 caught rise, 2 avoided fall

}  // namespace kiv::robots
