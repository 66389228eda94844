// The robot page's replies of the market-data port, from the robot model
// (market/Robots.h). Each puts its group on payload row 0:
//
//   20000012  100010063 row 0 holds two groups: 100010023, one row per robot
//             ranked by total return (300000082 robot number 1..100,
//             300000083 total return, percent x 1000), and 100010045, the
//             income block: four rows, each with 300000083, 300000114,
//             300000115 for the three periods (from 2007-01-01, 2007-10-16,
//             2008-10-28): row 0 the market's change and row 1 the robots'
//             average return (percent x 1000), row 2 the share of robots
//             with a gain (percent x 100000), row 3 the funds' average
//             return (percent x 1000).
//   20000013  100010024: recent sales with a return above 30 % (200000009
//             side 1) and with an avoided fall between -99 % and -15 %
//             (side 2), newest first: 300000001, 700000005, 300000075 buy
//             time, 300000003 buy price, 300000076 sell time, 300000009 sell
//             price, 300000077 return (percent x 100), 300000079 the lowest
//             close after the sale, 300000080 the avoided fall (percent x 100).
//   20000014  100010046 row 0: 300000087 total return (percent x 100),
//             600000002 total assets and 600000001 cash (doubles, units of
//             100 yuan), and nested 100010025, the holdings (at most four):
//             700000005, 300000001, 300000085 shares, 300000003 buy price,
//             300000037 price, 300000074 change of the day (percent x 100).
//   20000015  100010026, the trades in buy order, open ones included:
//             300000001, 700000005, 300000075 buy time, 300000003 buy price,
//             300000076 sell time (0 while open), 300000009 sell price (the
//             last close while open), 300000077 return (percent x 100),
//             300000080 avoided fall (percent x 10), 300000081 shares.
//   20000039  100010043, one row per trading day from December 2006:
//             400000001 the day's close (seconds since 1970), 300000116
//             000001's level (points x 10000), 300000117 the robots' average
//             equity over their capital (x 1000000), 300000118 the fund
//             level (x 1000000).
//   20000053  100010065 row 0: 300000081 the positions all robots hold.
// Prices are yuan x 10000, times seconds since 1970 UTC, names 16 bytes.
//
// 300000001 of 20000014 and 20000015 names a robot when its market byte is
// 0 and its code 1..100; any other id is a security, whose rows across all
// robots are served (an account row of zeros for 20000014); one the
// universe does not list gets an empty payload. The request's first row and
// count select the list rows.
#pragma once

#include <cstdint>

#include "net/KivNetPack.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Robots.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

// The reply of one robot type (another type gets an empty payload).
KivNetPack BuildRobotReply(const Universe& universe, PriceHistory& prices, RobotModel& robots, uint32_t type,
                           const KivNetPack& request, int64_t nowUtc);

// Whether the type is one of the six robot types.
bool IsRobotType(uint32_t type);

}  // namespace kiv::standin
