// The stand-in's bar data: the K-line replies of the market-data port
// (20000017-20000023, 20000111 and the ex-rights reply 20000029) and the
// HTTP bar texts of the chart's loaders:
//
//   /data&4354&{StockId}&0&{count}&         JSON A, hour bars (yuan)
//   /data&8193&2&{StockId}&0&{count}&       JSON B, 1-minute bars: base64 of a
//                                           tagged record table (price x 1000)
//   /data&8208&{code+10000000}&0&{count}&   JSON C, market-50 daily bars
//                                           (price x 10000), whatever period
//
// Every reply holds the newest `count` bars (1 to 20480) up to the market
// clock, oldest first. Hour and minute texts never contain "error" unless
// the test switch asks for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/KivNetPack.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"

namespace kiv::standin {

class HttpServer;

constexpr int32_t kMaxServedBars = 20480;

// Ways a bar reply can be broken for a test.
enum class BarFault {
  kNone,
  kNoContainer,   // the reply lacks container 100010054
  kZeroCloseRow,  // one more row, newest, whose close is 0
};

// Payload of a bar reply to `request` (fields 200000008 count, 300000001
// stock); a stock the market does not list gets the container with no bars.
KivNetPack BuildBarReply(PriceHistory& history, uint32_t type, const KivNetPack& request, int64_t nowUtc,
                         BarFault fault = BarFault::kNone);
// The same, the bars of the nine indices made from their levels: the day,
// week and month bars through IndexLevels::ShapeDayBar, the intraday ones
// along IndexLevels::MinutePath, so that the last bar closes at the index's
// quote.
KivNetPack BuildBarReply(PriceHistory& history, IndexLevels& indices, uint32_t type, const KivNetPack& request,
                         int64_t nowUtc, BarFault fault = BarFault::kNone);
// The bars a bar reply of the period serves for the stock (indices and
// sectors from their levels when `indices` is given, a sector's lots,
// amounts and flows its members', its minute and hour bars' included),
// newest `count`, oldest first.
std::vector<MarketBar> ServedBars(PriceHistory& history, IndexLevels* indices, StockId stock, BarPeriod period,
                                  int64_t nowUtc, int count);
// Payload of the ex-rights reply: 100010057 with the stock and, when it has
// events, 100010032 with one row per event in ascending date.
KivNetPack BuildExRightsReply(PriceHistory& history, const KivNetPack& request, int64_t nowUtc);

// With `indices`, the nine indices' bars follow their own levels
// (IndexLevels::MinutePath), as their bars on the market-data port do.
std::string HourBarsJson(PriceHistory& history, StockId stock, int count, int64_t nowUtc,
                         IndexLevels* indices = nullptr);
std::string MinuteBarsJson(PriceHistory& history, StockId stock, int count, int64_t nowUtc,
                           IndexLevels* indices = nullptr);
std::string OptionBarsJson(PriceHistory& history, uint32_t code, int count, int64_t nowUtc);
// Standard base64 with "=" padding.
std::string Base64Encode(const std::string& bytes);

// Routes the three URLs on `server`. `indices`, when set, gives the nine
// indices' and the sectors' hour and minute bars their levels (and a
// sector's its members' minutes, as ServedBars does). `errorText`, when set, makes
// the hour and minute replies a text holding "error". All must outlive the
// server's use of them.
void RegisterBarRoutes(HttpServer& server, PriceHistory& history, IndexLevels* indices, std::function<int64_t()> now,
                       const std::atomic<bool>* errorText);

}  // namespace kiv::standin
