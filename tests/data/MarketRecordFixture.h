// A market table's record as the table tests put one: a stock's index-like
// row with its last price (and volume), every other field zero.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/MarketRecord.h"

inline MarketRecord MakeMarketRecord(StockId id, int32_t last, int64_t volume = 0) {
  MarketRecord record;
  std::memset(&record, 0, sizeof record);
  record.stock = id;
  record.key = id;
  std::strcpy(record.name, "index");
  record.last = last;
  record.volume = volume;
  return record;
}
