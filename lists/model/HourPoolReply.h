// The hourly pools' reply: a JSON text from the data host's
// "/data&4353&{side}&{budget}&" route, turned into the pack the pool list
// reads, as a reply of data type 6 (the hourly long pool) or 7 (short):
//
//   {"total": next budget, "count": n,
//    "values": [{"stockId", "stockName" (UTF-8), "time" (seconds since
//                1970), "price", "lastPrice" (yuan)} x n]}
//
//   payload row 0:  300000128  the entry count
//                   <kind>     the rows, nested (field id 6 or 7)
//   rows:           300000001  StockId
//                   700000005  name, GBK, at most 11 bytes, whole characters
//                   400000001  the time the stock entered the pool
//                   300000037  price x 10000, rounded
//                   300000074  change (price - lastPrice) / lastPrice,
//                              fraction x 10000; 0 when lastPrice is 0
//
// The text comes from the network: the reply is taken whole or not at all. A
// text that does not parse, a key missing or of the wrong JSON type, a "count"
// beyond the entries present, a price out of range: the reply is refused and
// nothing changes. "total" becomes the next request's budget, held to
// 1 .. kHourPoolMaxBudget.
//
// Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/KivNetPack.h"

namespace kiv {

// The pool kinds served over HTTP, and the side each asks for.
constexpr int kHourPoolLongKind = 6;
constexpr int kHourPoolShortKind = 7;
// The row budget before the first reply, and the most any reply may ask
// the next request for.
constexpr int kHourPoolFirstBudget = 100;
constexpr int kHourPoolMaxBudget = 2000;

struct HourPoolReply {
  KivNetPack payload;  // as described above
  int rows = 0;
  int nextBudget = kHourPoolFirstBudget;
};

// The side of the URL for a kind (1 long, 2 short); 0 for any other kind.
int HourPoolSide(int kind);
// "http://{host}/data&4353&{side}&{budget}&".
std::string HourPoolUrl(const std::string& host, int kind, int budget);
// False, out untouched, when the text is refused (see above).
bool ParseHourPoolReply(std::string_view text, int kind, HourPoolReply& out);

}  // namespace kiv
