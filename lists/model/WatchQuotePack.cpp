/*
 * Builds and reads the watch lists' record packs. BuildWatchRowSet turns watch entries into
 * display rows and a watched pack. BuildQuotePack joins that pack by StockId with the quotes
 * DecodeOwnStockReply read from a reply. CarryWatchRows rebuilds the main list's pack from a
 * posted quote pack and adds each stock's signal bits from the pack before it. Every writer sets
 * one field order on each row, and every reader stops at kMaxWatchRows rows.
 */
#include "lists/model/WatchQuotePack.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "net/FieldIds.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

// Below this a last price is no price: 0.001 yuan, x 10000.
constexpr int32_t kLeastPrice = 10;
constexpr int32_t kWholeFall = -10000;  // a change of -100 %, fraction x 10000
// Inclusive hhmm bounds for WatchQuotePending: 930 and 1429 pass, 1430 does not.
constexpr int kPendingFrom = 930, kPendingTo = 1429;

// The pack's own count, capped: a count of 5000 reads 1024 rows.
uint32_t BoundedRows(const KivNetPack& pack) { return std::min(pack.GetRecordCount(), kMaxWatchRows); }

// The name is cut at its first NUL, then to a GBK prefix of at most 15 bytes, so the zeroed 16th
// byte always ends it; eight two-byte characters (16 bytes) keep seven (14 bytes).
void SetName(KivNetPack& pack, std::string_view name, int32_t row) {
  char field[kWatchNameBytes] = {};
  name = name.substr(0, name.find('\0'));
  std::memcpy(field, name.data(), GbkPrefixLength(name, kWatchNameBytes - 1));
  pack.SetText(field, kWatchNameBytes, FIELD_STOCK_NAME, row);
}

std::string WatchNameOf(KivNetPack& pack, int32_t row) {
  // One byte beyond the size handed to GetText stays zero, so the string still ends when all 16
  // bytes are filled.
  char field[kWatchNameBytes + 1] = {};
  pack.GetText(field, kWatchNameBytes, FIELD_STOCK_NAME, row);
  return std::string(field);
}

// Every quote field of a row, in one order on every row, so that each row
// of a pack holds the same fields (the first row fixes them).
void SetQuoteFields(KivNetPack& pack, const OwnStockQuote& quote, int32_t row) {
  pack.SetInt32(quote.carried, FIELD_WATCH_CARRIED, row);
  pack.SetInt32(quote.last, FIELD_LAST_PRICE, row);
  pack.SetInt32(quote.change, FIELD_WATCH_CHANGE, row);
  pack.SetInt32(static_cast<int32_t>(quote.flags), FIELD_WATCH_SIGNAL_FLAGS, row);
  pack.SetInt32(quote.previousClose, FIELD_PREV_CLOSE, row);
  pack.SetInt32(quote.open, FIELD_WATCH_OPEN, row);
  pack.SetInt32(quote.low, FIELD_WATCH_LOW, row);
  pack.SetInt32(quote.high, FIELD_WATCH_HIGH, row);
  pack.SetInt32(quote.bid, FIELD_WATCH_BID, row);
  pack.SetInt32(quote.ask, FIELD_WATCH_ASK, row);
  pack.SetInt32(quote.state, FIELD_WATCH_SIGNAL_STATE, row);
}

// The inverse of SetQuoteFields plus the StockId; a field a row lacks reads through the checked
// getter.
OwnStockQuote ReadQuoteFields(KivNetPack& pack, int32_t row) {
  OwnStockQuote quote;
  quote.stock = static_cast<StockId>(pack.GetInt32(FIELD_STOCK_ID, row));
  quote.carried = pack.GetInt32(FIELD_WATCH_CARRIED, row);
  quote.last = pack.GetInt32(FIELD_LAST_PRICE, row);
  quote.change = pack.GetInt32(FIELD_WATCH_CHANGE, row);
  quote.flags = static_cast<uint32_t>(pack.GetInt32(FIELD_WATCH_SIGNAL_FLAGS, row));
  quote.previousClose = pack.GetInt32(FIELD_PREV_CLOSE, row);
  quote.open = pack.GetInt32(FIELD_WATCH_OPEN, row);
  quote.low = pack.GetInt32(FIELD_WATCH_LOW, row);
  quote.high = pack.GetInt32(FIELD_WATCH_HIGH, row);
  quote.bid = pack.GetInt32(FIELD_WATCH_BID, row);
  quote.ask = pack.GetInt32(FIELD_WATCH_ASK, row);
  quote.state = pack.GetInt32(FIELD_WATCH_SIGNAL_STATE, row);
  return quote;
}

}  // namespace

// Built once, on the first call; the two indexes follow the watched stocks on the compact list.
const std::vector<WatchIndexRow>& WatchIndexRows() {
  static const std::vector<WatchIndexRow> rows = {
      {MakeStockId(1, kMarketShanghai), "上证指数"},
      {MakeStockId(399001, kMarketShenzhen), "深圳指数"},
  };
  return rows;
}

int32_t WatchDateOf(int64_t epochSeconds) {
  // A missing or pre-1970 time stamp gives date 0 rather than a date near 1970.
  if (epochSeconds <= 0) return 0;
  return BeijingDateOf(epochSeconds);
}

WatchRowSet BuildWatchRowSet(const std::vector<WatchEntry>& entries) {
  WatchRowSet set;
  // Only the first kMaxWatchRows entries become watched rows; this count is also what set.watched
  // reports.
  const size_t watched = std::min<size_t>(entries.size(), kMaxWatchRows);
  for (size_t k = 0; k < watched; ++k) {
    const WatchEntry& entry = entries[k];
    WatchRowRecord record;
    record.stock = entry.id;
    const std::string_view name(entry.name, strnlen(entry.name, sizeof entry.name));
    std::memcpy(record.name, name.data(), GbkPrefixLength(name, kWatchNameBytes - 1));
    record.date = WatchDateOf(entry.timeline);
    // With value 0, field 300000090 is written as 0 on every watched row.
    record.value = 0;  // the web service's entries carry no value
    const int32_t row = static_cast<int32_t>(k);
    set.watchedPack.SetInt32(static_cast<int32_t>(record.stock), FIELD_STOCK_ID, row);
    SetName(set.watchedPack, record.name, row);
    set.watchedPack.SetInt32(record.date, FIELD_ROW_DATE, row);
    // The stored value is scaled to x 10000, matching the quote pack's layout.
    set.watchedPack.SetInt32(static_cast<int32_t>(record.value * 10000), FIELD_WATCH_VALUE, row);
    set.rows.push_back(record);
  }
  set.watched = static_cast<int>(watched);
  // Index rows go only into rows, never into watchedPack, so quotes are asked for the watched
  // stocks alone.
  for (const WatchIndexRow& index : WatchIndexRows()) {
    const bool isWatched =
        std::any_of(entries.begin(), entries.end(), [&](const WatchEntry& entry) { return entry.id == index.stock; });
    // An index that an entry already names would be listed twice, so it is skipped.
    if (isWatched) continue;
    WatchRowRecord record;
    record.stock = index.stock;
    // The record's name starts zeroed, so copying at most 15 bytes leaves its terminator in place.
    std::strncpy(record.name, index.name, kWatchNameBytes - 1);
    set.rows.push_back(record);
    ++set.indexRows;
  }
  return set;
}

bool DecodeOwnStockReply(KivNetPack& reply, std::vector<OwnStockQuote>* out) {
  // Cleared first, so a reply without the group leaves out empty along with the false result.
  out->clear();
  KivNetPack group;
  if (!reply.GetPack(group, GROUP_OWN_STOCK_QUOTES, 0)) return false;
  const uint32_t rows = BoundedRows(group);
  out->reserve(rows);
  for (uint32_t r = 0; r < rows; ++r) out->push_back(ReadQuoteFields(group, static_cast<int32_t>(r)));
  return true;
}

// A linear scan whose first match wins. The pointer is valid only while quotes is unchanged.
const OwnStockQuote* FindOwnStockQuote(const std::vector<OwnStockQuote>& quotes, StockId stock) {
  for (const OwnStockQuote& quote : quotes) {
    if (quote.stock == stock) return &quote;
  }
  return nullptr;
}

KivNetPack BuildQuotePack(KivNetPack& watchedPack, const std::vector<OwnStockQuote>& quotes) {
  KivNetPack pack;
  const uint32_t rows = BoundedRows(watchedPack);
  for (uint32_t r = 0; r < rows; ++r) {
    const int32_t row = static_cast<int32_t>(r);
    const StockId stock = static_cast<StockId>(watchedPack.GetInt32(FIELD_STOCK_ID, row));
    pack.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, row);
    SetName(pack, WatchNameOf(watchedPack, row), row);
    pack.SetInt32(watchedPack.GetInt32(FIELD_ROW_DATE, row), FIELD_ROW_DATE, row);
    pack.SetInt32(watchedPack.GetInt32(FIELD_WATCH_VALUE, row), FIELD_WATCH_VALUE, row);
    const OwnStockQuote* found = FindOwnStockQuote(quotes, stock);
    // A stock the reply lacks still gets every quote field, as zeros, so all rows keep the first
    // row's field set.
    SetQuoteFields(pack, found ? *found : OwnStockQuote(), row);
  }
  return pack;
}

std::vector<WatchQuote> ReadWatchQuotes(KivNetPack& pack) {
  std::vector<WatchQuote> out;
  const uint32_t rows = BoundedRows(pack);
  out.reserve(rows);
  for (uint32_t r = 0; r < rows; ++r) {
    const int32_t row = static_cast<int32_t>(r);
    WatchQuote quote;
    quote.quote = ReadQuoteFields(pack, row);
    quote.stock = quote.quote.stock;
    quote.name = WatchNameOf(pack, row);
    quote.date = pack.GetInt32(FIELD_ROW_DATE, row);
    quote.previousFlags = static_cast<uint32_t>(pack.GetInt32(FIELD_WATCH_PREVIOUS_FLAGS, row));
    out.push_back(std::move(quote));
  }
  return out;
}

KivNetPack CarryWatchRows(KivNetPack& posted, KivNetPack& old) {
  const std::vector<WatchQuote> before = ReadWatchQuotes(old);
  const std::vector<WatchQuote> now = ReadWatchQuotes(posted);
  KivNetPack pack;
  for (size_t r = 0; r < now.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    const WatchQuote& quote = now[r];
    pack.SetInt32(static_cast<int32_t>(quote.stock), FIELD_STOCK_ID, row);
    SetName(pack, quote.name, row);
    pack.SetInt32(quote.date, FIELD_ROW_DATE, row);
    // WatchQuote carries no value, so it is copied straight from the posted pack's same row.
    pack.SetInt32(posted.GetInt32(FIELD_WATCH_VALUE, row), FIELD_WATCH_VALUE, row);
    SetQuoteFields(pack, quote.quote, row);
    uint32_t previous = 0;
    // The first old row with the same StockId supplies the bits; a stock new to the list gets 0,
    // so every one of its set bits counts as new for NewAlertBits.
    for (const WatchQuote& old : before) {
      if (old.stock == quote.stock) {
        previous = old.quote.flags;
        break;
      }
    }
    pack.SetInt32(static_cast<int32_t>(previous), FIELD_WATCH_PREVIOUS_FLAGS, row);
  }
  return pack;
}

bool WatchQuoteValid(const OwnStockQuote& quote) {
  // For example, a last of 9 (0.0009 yuan), a change of -10000 or an open of 0 each make the quote
  // invalid.
  return quote.last >= kLeastPrice && quote.change > kWholeFall && quote.open > 0;
}

bool WatchQuotePending(const OwnStockQuote& quote, int hhmm) {
  return WatchQuoteValid(quote) && hhmm >= kPendingFrom && hhmm <= kPendingTo;
}

}  // namespace kiv
