// The market-50 options' intraday texts (codes 1 to 8, OptionIp host), all
// from the option's session (PriceHistory::OptionSessionAt: its price along
// the underlying's minute path, ending on the close of its day bar) and the
// trades and book made from it (market/Intraday.h, on a 0.0001 yuan tick):
//
//   /data&8193&{code+10000000}&      JSON D ticks: "count", "stockId", "name",
//                                    "preJS", "values" [{"price", "average"
//                                    (yuan), "volume" (cumulative), "position"}]
//                                    one per minute slot as 20000010's
//   /data&8194&{code+10000000}&      JSON E quote and five levels: "stockId",
//                                    "name" ("50ETF" first), "syDay", "jieSuan",
//                                    "open", "high", "low", "close", "preJS",
//                                    "volume", "amount" (yuan), "position",
//                                    "cangc", "BuySell5" [5 x {"buyPrice",
//                                    "buyVolume", "sellPrice", "sellVolume"}]
//   /data&8195&{code+10000000}&{n}&  JSON F the newest n trades (at most 20),
//                                    oldest first: "stockId", "name", "count",
//                                    "preJS", "values" [{"time" (seconds since
//                                    09:00), "price", "volume", "type" (+1 at
//                                    the ask, -1 at the bid), "zengc",
//                                    "xingzhi" (0..7)}]
//
// Prices in yuan, "stockId" the whole StockId word (market 50 on top). The
// settlement ("jieSuan") is the previous close, as "preJS". Before the open
// the texts hold no rows and the quote the previous close. A code outside
// 1..8 gets "stockId" 0, which the terminal ignores. No text holds "error".
// Kept per (path, minute).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {

class HttpServer;

std::string OptionTicksJson(PriceHistory& history, uint32_t code, int64_t nowUtc);
std::string OptionBookJson(PriceHistory& history, uint32_t code, int64_t nowUtc);
std::string OptionTradesJson(PriceHistory& history, uint32_t code, int count, int64_t nowUtc);

void RegisterOptionRoutes(HttpServer& server, PriceHistory& history, std::function<int64_t()> now);

}  // namespace kiv::standin
