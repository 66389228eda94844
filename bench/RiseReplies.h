// The change ranking's replies for the benchmarks: the stand-in's reply for
// segment 53 (its A shares at 14:05 on 19 March 2026), or that many rows
// made from its rows over again, codes made unique. A salt moves every
// price and amount a little, so that two replies of one size differ in
// every row as two refreshes of a trading minute do.
#pragma once

#include <cstdint>

#include "lists/model/RankingFields.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/RankingReplies.h"

namespace bench {

inline kiv::standin::MarketService& RiseMarket() {
  static kiv::standin::MarketService service(20050104);
  return service;
}

inline KivNetPack RiseRequest() {
  KivNetPack request;
  request.SetInt16(53, FIELD_RISE_SELECTOR, 0);
  return request;
}

inline KivNetPack StandinRiseReply() {
  const int64_t clock = kiv::standin::BeijingTime(2026, 3, 19, 14, 5, 0);
  return kiv::standin::BuildRankingReply(RiseMarket().GetUniverse(), RiseMarket().Prices(), RiseMarket().Shares(),
                                         DT_RISE, RiseRequest(), clock);
}

// rows <= 0: the stand-in's reply itself.
inline KivNetPack RiseReply(int rows, int32_t salt = 0) {
  KivNetPack reply = StandinRiseReply();
  if (rows <= 0) return reply;
  KivNetPack served;
  reply.GetPack(served, kiv::GROUP_RISE_ROWS, 0);
  const int have = static_cast<int>(served.GetRecordCount());
  KivNetPack grown;
  const int32_t ints[] = {FIELD_LAST_PRICE,
                          kiv::FIELD_RISE_CHANGE,
                          kiv::FIELD_RISE_BID,
                          kiv::FIELD_RISE_ASK,
                          FIELD_PREV_CLOSE,
                          kiv::FIELD_RISE_OPEN,
                          kiv::FIELD_RISE_HIGH,
                          kiv::FIELD_RISE_LOW,
                          kiv::FIELD_RISE_LAST_LOTS,
                          kiv::FIELD_RISE_TURNOVER,
                          kiv::FIELD_RISE_PB,
                          kiv::FIELD_RISE_PE,
                          kiv::FIELD_RISE_VOLUME_RATIO,
                          kiv::FIELD_RISE_BID_RATIO};
  const int32_t wides[] = {kiv::FIELD_RISE_VOLUME, kiv::FIELD_RISE_AMOUNT, kiv::FIELD_RISE_FLOAT_VALUE,
                           kiv::FIELD_RISE_TOTAL_VALUE};
  for (int r = 0; r < rows; ++r) {
    const int from = r % have;
    grown.SetInt32(static_cast<int32_t>(MakeStockId(static_cast<uint32_t>(100000 + r), kMarketShenzhen)),
                   FIELD_STOCK_ID, r);
    char name[16] = {};
    served.GetText(name, sizeof name, FIELD_STOCK_NAME, from);
    grown.SetText(name, sizeof name, FIELD_STOCK_NAME, r);
    for (int32_t id : ints) {
      const int32_t value = served.GetInt32(id, from);
      grown.SetInt32(value == 0 ? 0 : value + salt * 100, id, r);
    }
    for (int32_t id : wides) grown.SetInt64(served.GetInt64(id, from) + salt * 1000, id, r);
  }
  KivNetPack out;
  out.SetPack(grown, kiv::GROUP_RISE_ROWS, 0);
  return out;
}

}  // namespace bench
