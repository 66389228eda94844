// Pure decoders of the quote panes' data: the four market-data replies
// (quote with five levels, intraday ticks, latest trades, finance block)
// and the three JSON texts of the market-50 data URLs (ticks, order book,
// trades). No window and no table: each turns untrusted bytes into the
// record the panes store, or says it could not.
//
// Every count is bounded by what is present and by the record's own limit
// (at most the newest kMaxListEntries entries, a 16-bit count), every name
// is cut on a GBK character boundary, every number is truncated toward zero
// and clamped to its field's range. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/BS5Record.h"
#include "data/EntryListRecords.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv {

// The newest entries a tick or trade record keeps (the tables keep as many).
constexpr int kMaxListEntries = 1000;
// Text bytes of a name: the quote's and the trade head's 16-byte field, and
// the tick head's, whose table copies only 16 bytes of it.
constexpr size_t kNameTextBytes = 15;

// A tick or trade record as the tables store it: the head, then its entries
// (room for one when there are none).
template <class Head, class Entry>
struct EntryListBlock {
  Head head{};
  std::vector<Entry> entries;
  std::vector<unsigned char> Bytes() const;
};
using TickBlock = EntryListBlock<TickHead, TickEntry>;
using TradeBlock = EntryListBlock<TradeHead, TradeEntry>;

// Copies text into field (fieldSize bytes, zero-filled first), at most
// maxBytes of it and never half a GBK character.
void CopyGbkName(char* field, size_t fieldSize, std::string_view text, size_t maxBytes);

// A double truncated toward zero into the 32-bit (64-bit) range; NaN is 0.
int32_t TruncToInt32(double value);
int64_t TruncToInt64(double value);

// 20000043: false (out untouched) when the quote group or its level group
// is missing.
bool DecodeBookReply(KivNetPack& reply, BS5Record& out);
// 20000010: false when the tick group is missing; a missing minute group
// gives no entries. The cumulative volume is clamped to 32 bits.
bool DecodeTickReply(KivNetPack& reply, TickBlock& out);
// 20000049: false when the trade group is missing; a missing row group
// gives no entries.
bool DecodeTradeReply(KivNetPack& reply, TradeBlock& out);

// What the quote panes read of 20000055: the stock the figures belong to
// and the last quarter's valuation ratios.
struct FinanceRatios {
  bool hasRows = false;
  StockId stock = 0;
  int32_t priceToBook = 0;       // x 10000
  int32_t priceToBookValid = 0;  // 1 or more: valid
  int32_t priceToEarnings = 0;   // x 10000
  int32_t priceToEarningsValid = 0;
};
// False (out untouched) when the finance group is missing.
bool DecodeFinanceReply(KivNetPack& reply, FinanceRatios& out);
// "%.2f" of the ratio, or "--" when the figures are of another stock than
// quoteStock, absent, or not valid.
// The quote strip's rules: the book ratio when valid and not negative, the
// earnings ratio unless it is negative without being valid.
std::string PriceToBookText(const FinanceRatios& ratios, StockId quoteStock);
std::string PriceToEarningsText(const FinanceRatios& ratios, StockId quoteStock);
// The compact quote panel's rules: each ratio exactly when its own validity
// field says so (book: 1 or more; earnings: not 0).
std::string PanelPriceToBookText(const FinanceRatios& ratios, StockId quoteStock);
std::string PanelPriceToEarningsText(const FinanceRatios& ratios, StockId quoteStock);

// The market-50 texts, already fetched. False (out untouched) for a text
// that is no JSON object or whose "stockId" is below 1; the tick text is
// also refused when it contains "error" anywhere.
bool ParseTickJson(std::string_view text, TickBlock& out);
bool ParseBookJson(std::string_view text, BS5Record& out);
// previousSettlement: "preJS" x 10000.
bool ParseTradeJson(std::string_view text, TradeBlock& out, float& previousSettlement);

}  // namespace kiv
