/*
 * Turns the hourly pool JSON reply into the pack the pool list reads, all or nothing. Every entry
 * up to "count" is read and checked first, and only then are they all written as nested rows; out
 * is touched only once every step has passed. ReadEntry scales price and change to fixed point
 * through Scaled, which refuses values that are not finite or do not fit 32 bits. It also converts
 * the name to GBK and cuts it to whole characters.
 */
#include "lists/model/HourPoolReply.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "data/JsonRoot.h"
#include "lists/model/RankingFields.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

// One checked entry, held until every entry passes, so that a bad one later in the array leaves no
// partial pack.
struct Entry {
  uint32_t stock = 0;
  std::string name;  // GBK, cut
  int64_t time = 0;
  int32_t price = 0;   // x 10000
  int32_t change = 0;  // fraction x 10000
};

// A value x 10000 that fits a 32-bit field; empty beyond it.
std::optional<int32_t> Scaled(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Truncates toward zero, so 0.12345 gives 1234; callers add half a unit first where they need
  // rounding.
  const double scaled = std::trunc(value * 10000.0);
  if (scaled < std::numeric_limits<int32_t>::min() || scaled > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(scaled);
}

std::optional<Entry> ReadEntry(const nlohmann::json* value) {
  const std::optional<int64_t> stock = JsonInt64(value, "stockId");
  const std::optional<std::string> name = JsonString(value, "stockName");
  const std::optional<int64_t> time = JsonInt64(value, "time");
  const std::optional<double> price = JsonNumber(value, "price");
  const std::optional<double> lastPrice = JsonNumber(value, "lastPrice");
  if (!stock || !name || !time || !price || !lastPrice) return std::nullopt;
  // A stock id of 0 or one beyond 32 bits refuses the whole reply.
  if (*stock < 1 || *stock > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  Entry entry;
  entry.stock = static_cast<uint32_t>(*stock);
  entry.time = *time;
  // Rounded to the nearest ten-thousandth of a yuan.
  const std::optional<int32_t> scaledPrice = Scaled(*price + 0.00005);
  // A negative price refuses the entry; with the half unit added, 12.34567 scales to 123457.
  if (!scaledPrice || *scaledPrice < 0) return std::nullopt;
  entry.price = *scaledPrice;
  // A zero last price leaves the change at 0 rather than dividing by it; a price of 15 over a last
  // price of 10 gives 0.5, stored as 5000.
  if (*lastPrice != 0) {
    const std::optional<int32_t> change = Scaled((*price - *lastPrice) / *lastPrice);
    if (!change) return std::nullopt;
    entry.change = *change;
  }
  const std::string gbk = Utf8ToGbk(*name);
  std::string_view cut(gbk);
  // The name stops at any NUL in the converted text, then keeps whole GBK characters within the
  // field less one byte for the terminator.
  cut = cut.substr(0, cut.find('\0'));
  entry.name.assign(cut.substr(0, GbkPrefixLength(cut, kHourPoolNameField - 1)));
  return entry;
}

}  // namespace

int HourPoolSide(int kind) {
  if (kind == kHourPoolLongKind) return 1;
  if (kind == kHourPoolShortKind) return 2;
  return 0;
}

std::string HourPoolUrl(const std::string& host, int kind, int budget) {
  // For example, host h, the long kind and budget 100 give the route data&4353&1&100& on host h.
  return "http://" + host + "/data&4353&" + std::to_string(HourPoolSide(kind)) + "&" + std::to_string(budget) + "&";
}

bool ParseHourPoolReply(std::string_view text, int kind, HourPoolReply& out) {
  if (HourPoolSide(kind) == 0) return false;
  const CJsonRoot root(text);
  const nlohmann::json* doc = root.Get();
  const std::optional<int64_t> total = JsonInt64(doc, "total");
  const std::optional<int64_t> count = JsonInt64(doc, "count");
  const nlohmann::json* values = JsonArray(doc, "values");
  if (!total || !count || !values) return false;
  // A count larger than the array refuses the reply; array elements beyond count are ignored.
  if (*count < 0 || static_cast<uint64_t>(*count) > values->size()) return false;
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(*count));
  for (size_t i = 0; i < static_cast<size_t>(*count); ++i) {
    std::optional<Entry> entry = ReadEntry(JsonElement(values, i));
    if (!entry) return false;
    entries.push_back(std::move(*entry));
  }

  KivNetPack rows;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const int32_t r = static_cast<int32_t>(i);
    // The zeroed buffer gives each name its terminator, since the name is at least one byte
    // shorter than the field.
    char name[kHourPoolNameField] = {};
    std::copy(e.name.begin(), e.name.end(), name);
    if (!rows.SetInt32(static_cast<int32_t>(e.stock), FIELD_STOCK_ID, r) ||
        !rows.SetText(name, kHourPoolNameField, FIELD_STOCK_NAME, r) ||
        !rows.SetInt64(e.time, FIELD_POOL_ENTRY_TIME, r) || !rows.SetInt32(e.price, FIELD_LAST_PRICE, r) ||
        !rows.SetInt32(e.change, FIELD_POOL_CHANGE, r)) {
      return false;
    }
  }
  KivNetPack payload;
  if (!payload.SetInt32(static_cast<int32_t>(entries.size()), FIELD_POOL_ENTRY_COUNT, 0) ||
      !payload.SetPack(rows, kind, 0)) {
    return false;
  }
  out.payload = std::move(payload);
  out.rows = static_cast<int>(entries.size());
  // A total of 0 or less asks for 1 row next time, and one over 2000 asks for 2000.
  out.nextBudget = static_cast<int>(std::clamp<int64_t>(*total, 1, kHourPoolMaxBudget));
  return true;
}

}  // namespace kiv
