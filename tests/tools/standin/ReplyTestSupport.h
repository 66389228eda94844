// Reading a stand-in reply as the terminal does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"
#include "tests/support/PackRoundTrip.h"

namespace kiv::standin::testing {

// The exchange closures the market keeps (IsExchangeHoliday): the last trading day
// before each and the first after it (yyyymmdd), and its days.
struct Closure {
  int32_t before, after;
  std::vector<int32_t> days;
};
inline const std::vector<Closure>& Closures() {
  static const std::vector<Closure> closures = {
      {20240930, 20241008, {20241001, 20241002, 20241003, 20241004, 20241007}},
      {20241231, 20250102, {20250101}},
      {20250127, 20250205, {20250128, 20250129, 20250130, 20250131, 20250203, 20250204}},
      {20260213, 20260223, {20260216, 20260217, 20260218, 20260219, 20260220}},
  };
  return closures;
}
inline bool IsClosed(int32_t date) {
  for (const Closure& c : Closures()) {
    if (std::find(c.days.begin(), c.days.end(), date) != c.days.end()) return true;
  }
  return false;
}

// The payload serialised and loaded again, as it arrives.
using kiv::test::Arrived;

// A nested group of a reply as it arrives (empty when missing).
inline KivNetPack GroupOf(const KivNetPack& reply, std::initializer_list<int32_t> path) {
  KivNetPack at = Arrived(reply);
  for (int32_t id : path) {
    KivNetPack inner;
    if (!at.GetPack(inner, id, 0)) return KivNetPack();
    at = inner;
  }
  return at;
}

// A request's range: first row 0, `count` rows.
inline KivNetPack FirstRowsRequest(int count) {
  KivNetPack request;
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(static_cast<int16_t>(count), FIELD_ROW_COUNT, 0);
  return request;
}

// A list's request: the range, then the selector.
inline KivNetPack ListRequest(int selector, int count) {
  KivNetPack request = FirstRowsRequest(count);
  request.SetInt16(static_cast<int16_t>(selector), FIELD_SELECTOR, 0);
  return request;
}

// A stock's request for its newest `count` rows: the range, then the stock
// (the bar and finance senders' order).
inline KivNetPack StockRowsRequest(StockId stock, int count) {
  KivNetPack request = FirstRowsRequest(count);
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

// Each row of the group at `path` of a reply as it arrives, as `read(rows,
// row)` makes it; none when the group is missing.
template <typename Row, typename Read>
std::vector<Row> RowsOf(const KivNetPack& reply, std::initializer_list<int32_t> path, Read read) {
  KivNetPack rows = GroupOf(reply, path);
  std::vector<Row> out;
  for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) out.push_back(read(rows, static_cast<int32_t>(i)));
  return out;
}

// The closes of a bar reply's rows (100010054 > 100010028), oldest first.
inline std::vector<int32_t> BarCloses(const KivNetPack& reply) {
  return RowsOf<int32_t>(reply, {100010054, 100010028},
                         [](KivNetPack& rows, int32_t r) { return rows.GetInt32(300000004, r); });
}

}  // namespace kiv::standin::testing
