/*
 * Turns quote replies into the fixed records the quote panes keep. Binary KivNetPack groups carry
 * the book, minute ticks, trades and finance ratios; JSON texts carry ticks, the book and trades.
 * Every decoder builds a fresh record and assigns it to out only when it returns true, so a
 * refused reply leaves out as it was. Lists keep the newest kMaxListEntries rows, counts are
 * bounded by the rows present, and names are copied as whole characters within a byte limit.
 * Doubles are saturated into integer ranges. The ratio texts format the finance ratios only when
 * those ratios belong to the quoted stock.
 */
#include "panes/model/QuoteDecoders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "data/JsonRoot.h"
#include "data/TextConvert.h"
#include "net/FieldIds.h"
#include "panes/model/QuoteFields.h"
#include "platform/sys/GbkText.h"

namespace kiv {

// Lays out the head and then the entries as one contiguous byte block. An empty list still gets
// room for one zero-filled entry, so the block is never head-only.
template <class Head, class Entry>
std::vector<unsigned char> EntryListBlock<Head, Entry>::Bytes() const {
  const size_t room = std::max<size_t>(entries.size(), 1);
  std::vector<unsigned char> bytes(sizeof(Head) + room * sizeof(Entry), 0);
  std::memcpy(bytes.data(), &head, sizeof(Head));
  if (!entries.empty()) std::memcpy(bytes.data() + sizeof(Head), entries.data(), entries.size() * sizeof(Entry));
  return bytes;
}
// The two block types the decoders build; instantiating them here lets the template body live in
// this file.
template struct EntryListBlock<TickHead, TickEntry>;
template struct EntryListBlock<TradeHead, TradeEntry>;

// The whole field is zeroed first, so the copy is terminated whenever the limit is below
// fieldSize. Then the longest prefix is copied that stops before a NUL, fits min(maxBytes,
// fieldSize) and ends between characters. Example: with a limit of 15 and a two-byte character at
// offset 14, 14 bytes are copied.
void CopyGbkName(char* field, size_t fieldSize, std::string_view text, size_t maxBytes) {
  std::memset(field, 0, fieldSize);
  const size_t limit = std::min(maxBytes, fieldSize);
  size_t length = 0;
  while (length < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[length]);
    if (byte == 0) break;
    const size_t width = IsGbkLeadByte(byte) ? 2 : 1;
    // A lead byte at the very end of the text has no trail byte, so it is dropped instead of
    // copied alone.
    if (length + width > limit || length + width > text.size()) break;
    length += width;
  }
  std::memcpy(field, text.data(), length);
}

// Saturates instead of casting a value that is out of range. NaN gives 0, 3e9 or infinity gives
// INT32_MAX, and a finite value in range truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The same saturation for 64 bits: NaN gives 0, a value at or beyond a bound gives that bound's
// int64 extreme, and anything else truncates toward zero.
int64_t TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547748e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

namespace {

// Keeps a 64-bit count inside 32 bits instead of wrapping.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The rows to read of a group of `rows`: the newest kMaxListEntries.
uint32_t FirstKeptRow(uint32_t rows) {
  // With N = kMaxListEntries, N + 5 rows start reading at row 5 and keep the newest N; N rows or
  // fewer start at row 0.
  return rows > static_cast<uint32_t>(kMaxListEntries) ? rows - static_cast<uint32_t>(kMaxListEntries) : 0;
}

// Whatever JsonNumber cannot supply reads as 0.0.
double NumberOr0(const nlohmann::json* object, std::string_view key) { return JsonNumber(object, key).value_or(0.0); }

// The "name" string, empty when absent, is run through ConvertCodePage in place; callers then copy
// it with CopyGbkName.
std::string Utf8NameOf(const nlohmann::json* root) {
  std::string name = JsonString(root, "name").value_or(std::string());
  ConvertCodePage(name, false);
  return name;
}

// The root object and its "stockId" (truncated), or null when there is no
// object or the id is below 1.
const nlohmann::json* RootWithStock(const CJsonRoot& json, int32_t& stock) {
  const nlohmann::json* root = json.Get();
  if (!root || !root->is_object()) return nullptr;
  // A fractional id truncates, so 600000.7 gives 600000, while 0.9 truncates to 0 and is refused.
  stock = TruncToInt32(NumberOr0(root, "stockId"));
  return stock >= 1 ? root : nullptr;
}

}  // namespace

// Both the quote group and its levels subgroup are needed; if either is missing, nothing is
// written. The memset zeroes the whole record, including its padding and openInterest, which only
// the JSON path sets.
bool DecodeBookReply(KivNetPack& reply, BS5Record& out) {
  KivNetPack quote;
  KivNetPack levels;
  if (!reply.GetPack(quote, GROUP_BOOK_QUOTE, 0) || !quote.GetPack(levels, GROUP_BOOK_LEVELS, 0)) return false;
  BS5Record record;
  std::memset(&record, 0, sizeof record);
  CopyGbkName(record.name, sizeof record.name, quote.GetValueText(FIELD_STOCK_NAME, 0), kNameTextBytes);
  record.stock = static_cast<StockId>(quote.GetInt32(FIELD_STOCK_ID, 0));
  record.extra16 = quote.GetUInt16(FIELD_MINUTE_INDEX, 0);
  record.extra32 = quote.GetInt32(FIELD_TRADE_VOLUME, 0);
  record.outer = quote.GetInt32(FIELD_OUTER_VOLUME, 0);
  record.inner = quote.GetInt32(FIELD_INNER_VOLUME, 0);
  record.open = quote.GetInt32(FIELD_PRICE_OPEN, 0);
  record.high = quote.GetInt32(FIELD_PRICE_HIGH, 0);
  record.low = quote.GetInt32(FIELD_PRICE_LOW, 0);
  record.last = quote.GetInt32(FIELD_LAST_PRICE, 0);
  record.volume = quote.GetInt64(FIELD_TOTAL_VOLUME, 0);
  record.amount = quote.GetInt64(FIELD_TOTAL_AMOUNT, 0);
  record.circulating = quote.GetInt32(FIELD_CIRCULATING, 0);
  record.preClose = quote.GetInt32(FIELD_PREV_CLOSE, 0);
  // Exactly five levels, read from rows 0 to 4 of the levels group.
  for (int32_t i = 0; i < 5; ++i) {
    BS5Level& level = record.levels[i];
    level.bidPrice = levels.GetInt32(FIELD_BID_PRICE, i);
    level.bidVolume = levels.GetInt32(FIELD_BID_VOLUME, i);
    level.askPrice = levels.GetInt32(FIELD_ASK_PRICE, i);
    level.askVolume = levels.GetInt32(FIELD_ASK_VOLUME, i);
  }
  out = record;
  return true;
}

// The minutes subgroup is optional: without it the block still carries the head, with a count of
// 0. head.count is the number of entries actually pushed, which is at most kMaxListEntries.
bool DecodeTickReply(KivNetPack& reply, TickBlock& out) {
  KivNetPack head;
  if (!reply.GetPack(head, GROUP_TICKS, 0)) return false;
  KivNetPack minutes;
  const uint32_t rows = head.GetPack(minutes, GROUP_TICK_MINUTES, 0) ? minutes.GetRecordCount() : 0;
  TickBlock block;
  block.head.stock = static_cast<StockId>(head.GetInt32(FIELD_STOCK_ID, 0));
  CopyGbkName(block.head.name, sizeof block.head.name, head.GetValueText(FIELD_STOCK_NAME, 0), kNameTextBytes);
  block.head.previousClose = head.GetInt32(FIELD_PREV_CLOSE, 0);
  for (uint32_t r = FirstKeptRow(rows); r < rows; ++r) {
    const int32_t row = static_cast<int32_t>(r);
    // position is not read from the binary reply, so it stays 0 from the value-initialised entry.
    TickEntry entry{};
    entry.price = minutes.GetInt32(FIELD_LAST_PRICE, row);
    // A day's volume beyond 32 bits stays at the largest count instead of
    // wrapping to a negative one.
    entry.volume = ClampToInt32(minutes.GetInt64(FIELD_TOTAL_VOLUME, row));
    entry.averagePrice = minutes.GetInt32(FIELD_AVERAGE_PRICE, row);
    block.entries.push_back(entry);
  }
  block.head.count = static_cast<int16_t>(block.entries.size());
  out = std::move(block);
  return true;
}

// Same shape as DecodeTickReply, over the trade rows. time is the 16-bit minute index taken as
// int16.
bool DecodeTradeReply(KivNetPack& reply, TradeBlock& out) {
  KivNetPack head;
  if (!reply.GetPack(head, GROUP_TRADES, 0)) return false;
  KivNetPack trades;
  const uint32_t rows = head.GetPack(trades, GROUP_TRADE_ROWS, 0) ? trades.GetRecordCount() : 0;
  TradeBlock block;
  CopyGbkName(block.head.name, sizeof block.head.name, head.GetValueText(FIELD_STOCK_NAME, 0), kNameTextBytes);
  block.head.stock = static_cast<StockId>(head.GetInt32(FIELD_STOCK_ID, 0));
  for (uint32_t r = FirstKeptRow(rows); r < rows; ++r) {
    const int32_t row = static_cast<int32_t>(r);
    TradeEntry entry{};
    entry.bid = trades.GetInt32(FIELD_BID_PRICE, row);
    entry.volume = trades.GetInt32(FIELD_TRADE_VOLUME, row);
    entry.price = trades.GetInt32(FIELD_LAST_PRICE, row);
    entry.ask = trades.GetInt32(FIELD_ASK_PRICE, row);
    entry.time = static_cast<int16_t>(trades.GetUInt16(FIELD_MINUTE_INDEX, row));
    block.entries.push_back(entry);
  }
  block.head.count = static_cast<int16_t>(block.entries.size());
  out = std::move(block);
  return true;
}

// Returns true whenever the finance group exists, even an empty one; hasRows is then false and
// every ratio stays 0. rows - 1 picks the newest quarter, and an empty quarter group reads row 0.
bool DecodeFinanceReply(KivNetPack& reply, FinanceRatios& out) {
  KivNetPack group;
  if (!reply.GetPack(group, GROUP_FINANCE, 0)) return false;
  FinanceRatios ratios;
  ratios.hasRows = group.GetRecordCount() > 0;
  if (ratios.hasRows) {
    ratios.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, 0));
    KivNetPack quarters;
    if (group.GetPack(quarters, GROUP_FINANCE_QUARTERS, 0)) {
      const uint32_t rows = quarters.GetRecordCount();
      const int32_t last = rows > 0 ? static_cast<int32_t>(rows - 1) : 0;
      ratios.priceToBook = quarters.GetInt32(FIELD_PRICE_TO_BOOK, last);
      ratios.priceToEarnings = quarters.GetInt32(FIELD_PRICE_TO_EARNINGS, last);
      ratios.priceToBookValid = quarters.GetInt32(FIELD_PB_VALID, last);
      ratios.priceToEarningsValid = quarters.GetInt32(FIELD_PE_VALID, last);
    }
  }
  out = ratios;
  return true;
}

namespace {
// Ratios arrive multiplied by 10000, so 123456 prints "12.35".
std::string RatioText(int32_t ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ratio / 10000.0);
  return text;
}
}  // namespace

// The four ratio texts differ only in their tests. This one needs a valid flag of 1 or more and a
// non-negative value. The earnings text refuses only a negative value whose flag is 0. The panel
// texts check the flag alone, so a negative ratio can show there.
std::string PriceToBookText(const FinanceRatios& ratios, StockId quoteStock) {
  const bool matches = ratios.hasRows && ratios.stock == quoteStock;
  if (matches && ratios.priceToBookValid >= 1 && ratios.priceToBook >= 0) return RatioText(ratios.priceToBook);
  return "--";
}

// A negative value with a nonzero flag still prints: -52000 gives "-5.20".
std::string PriceToEarningsText(const FinanceRatios& ratios, StockId quoteStock) {
  const bool matches = ratios.hasRows && ratios.stock == quoteStock;
  if (matches && !(ratios.priceToEarningsValid == 0 && ratios.priceToEarnings < 0)) {
    return RatioText(ratios.priceToEarnings);
  }
  return "--";
}

std::string PanelPriceToBookText(const FinanceRatios& ratios, StockId quoteStock) {
  const bool matches = ratios.hasRows && ratios.stock == quoteStock;
  return matches && ratios.priceToBookValid >= 1 ? RatioText(ratios.priceToBook) : "--";
}

std::string PanelPriceToEarningsText(const FinanceRatios& ratios, StockId quoteStock) {
  const bool matches = ratios.hasRows && ratios.stock == quoteStock;
  return matches && ratios.priceToEarningsValid != 0 ? RatioText(ratios.priceToEarnings) : "--";
}

bool ParseTickJson(std::string_view text, TickBlock& out) {
  // An "error" substring anywhere in the text refuses the reply before any parsing.
  if (text.find("error") != std::string_view::npos) return false;
  const CJsonRoot json(text);
  int32_t stock = 0;
  const nlohmann::json* root = RootWithStock(json, stock);
  if (!root) return false;
  TickBlock block;
  block.head.stock = static_cast<StockId>(stock);
  CopyGbkName(block.head.name, sizeof block.head.name, Utf8NameOf(root), kNameTextBytes);
  block.head.previousClose = TruncToInt32(NumberOr0(root, "preJS") * 10000.0);
  const nlohmann::json* values = JsonArray(root, "values");
  // "count" says how many minutes there are; never more than the array holds.
  const int64_t said = std::max<int64_t>(JsonInt64(root, "count").value_or(0), 0);
  // The said count is also capped at 1 << 20 before it is converted to size_t.
  const size_t count =
      std::min<size_t>(values ? values->size() : 0, static_cast<size_t>(std::min<int64_t>(said, 1 << 20)));
  for (size_t i = count > static_cast<size_t>(kMaxListEntries) ? count - kMaxListEntries : 0; i < count; ++i) {
    const nlohmann::json* minute = JsonElement(values, i);
    TickEntry entry{};
    entry.price = TruncToInt32(NumberOr0(minute, "price") * 10000.0);
    const double average = NumberOr0(minute, "average");
    // An average below 10 is taken as yuan and scaled by 10000; a larger one is taken as already
    // scaled. So 8.5 gives 85000, and 85000 stays 85000.
    entry.averagePrice = TruncToInt32(average < 10.0 ? average * 10000.0 : average);
    entry.volume = TruncToInt32(NumberOr0(minute, "volume"));
    // position is filled only on this JSON path.
    entry.position = TruncToInt32(NumberOr0(minute, "position"));
    block.entries.push_back(entry);
  }
  block.head.count = static_cast<int16_t>(block.entries.size());
  out = std::move(block);
  return true;
}

bool ParseBookJson(std::string_view text, BS5Record& out) {
  const CJsonRoot json(text);
  int32_t stock = 0;
  const nlohmann::json* root = RootWithStock(json, stock);
  if (!root) return false;
  BS5Record record;
  std::memset(&record, 0, sizeof record);
  record.stock = static_cast<StockId>(stock);
  // The name comes after a five-byte prefix; whole characters only.
  const std::string name = Utf8NameOf(root);
  // skip advances by whole characters, so it can pass 5 by one. Four ASCII bytes followed by a
  // two-byte character give a skip of 6.
  size_t skip = 0;
  while (skip < 5 && skip < name.size()) skip += IsGbkLeadByte(static_cast<unsigned char>(name[skip])) ? 2 : 1;
  // A name no longer than its prefix leaves the zeroed field empty.
  if (skip < name.size())
    CopyGbkName(record.name, sizeof record.name, std::string_view(name).substr(skip), kNameTextBytes);
  // outer holds "syDay" unscaled, and inner holds the "jieSuan" price scaled by 10000.
  record.outer = TruncToInt32(NumberOr0(root, "syDay"));
  record.inner = TruncToInt32(NumberOr0(root, "jieSuan") * 10000.0);
  record.open = TruncToInt32(NumberOr0(root, "open") * 10000.0);
  record.high = TruncToInt32(NumberOr0(root, "high") * 10000.0);
  record.low = TruncToInt32(NumberOr0(root, "low") * 10000.0);
  record.last = TruncToInt32(NumberOr0(root, "close") * 10000.0);
  record.preClose = TruncToInt32(NumberOr0(root, "preJS") * 10000.0);
  // volume and amount are scaled by 100 into 64 bits and saturate at the int64 bounds.
  record.volume = TruncToInt64(NumberOr0(root, "volume") * 100.0);
  record.amount = TruncToInt64(NumberOr0(root, "amount") * 100.0);
  record.openInterest = TruncToInt32(NumberOr0(root, "position"));
  record.circulating = TruncToInt32(NumberOr0(root, "cangc"));
  // Five levels are always written; any field NumberOr0 cannot read becomes 0.
  const nlohmann::json* levels = JsonArray(root, "BuySell5");
  for (size_t i = 0; i < 5; ++i) {
    const nlohmann::json* level = JsonElement(levels, i);
    record.levels[i].bidPrice = TruncToInt32(NumberOr0(level, "buyPrice") * 10000.0);
    record.levels[i].bidVolume = TruncToInt32(NumberOr0(level, "buyVolume"));
    record.levels[i].askPrice = TruncToInt32(NumberOr0(level, "sellPrice") * 10000.0);
    record.levels[i].askVolume = TruncToInt32(NumberOr0(level, "sellVolume"));
  }
  out = record;
  return true;
}

// previousSettlement is written only on success, together with out.
bool ParseTradeJson(std::string_view text, TradeBlock& out, float& previousSettlement) {
  const CJsonRoot json(text);
  int32_t stock = 0;
  const nlohmann::json* root = RootWithStock(json, stock);
  if (!root) return false;
  TradeBlock block;
  block.head.stock = static_cast<StockId>(stock);
  CopyGbkName(block.head.name, sizeof block.head.name, Utf8NameOf(root), kNameTextBytes);
  const nlohmann::json* values = JsonArray(root, "values");
  // "count" is bounded by the array and by the record's 16-bit count before
  // anything is sized by it.
  const int64_t said = std::clamp<int64_t>(JsonInt64(root, "count").value_or(0), 0, 32767);
  const size_t count = std::min<size_t>(values ? values->size() : 0, static_cast<size_t>(said));
  for (size_t i = count > static_cast<size_t>(kMaxListEntries) ? count - kMaxListEntries : 0; i < count; ++i) {
    const nlohmann::json* trade = JsonElement(values, i);
    TradeEntry entry{};
    // The time is truncated to int32 first and then cast to int16.
    entry.time = static_cast<int16_t>(TruncToInt32(NumberOr0(trade, "time")));
    entry.price = TruncToInt32(NumberOr0(trade, "price") * 10000.0);
    // The volume takes the sign of "type". The product is formed in 64 bits, so 2147483647 x -1
    // fits, and is then clamped back to 32 bits; a type of 0 zeroes the volume.
    const int64_t signedVolume =
        static_cast<int64_t>(TruncToInt32(NumberOr0(trade, "volume"))) * TruncToInt32(NumberOr0(trade, "type"));
    entry.volume = ClampToInt32(signedVolume);
    // bid and ask take the "zengc" and "xingzhi" numbers unscaled.
    entry.bid = TruncToInt32(NumberOr0(trade, "zengc"));
    entry.ask = TruncToInt32(NumberOr0(trade, "xingzhi"));
    block.entries.push_back(entry);
  }
  block.head.count = static_cast<int16_t>(block.entries.size());
  previousSettlement = static_cast<float>(NumberOr0(root, "preJS") * 10000.0);
  out = std::move(block);
  return true;
}

}  // namespace kiv
