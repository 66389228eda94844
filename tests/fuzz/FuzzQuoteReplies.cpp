// The quote panes' decoders on untrusted bytes. The first byte picks the
// decoder: 0 to 3 a market-data reply (a serialised record set): quote with
// five levels, intraday ticks, latest trades, finance block; 4 to 6 a
// market-50 text: ticks, order book, trades. Whatever comes in, nothing
// crashes, and every record made holds at most the entries a table keeps,
// its count saying exactly how many, and a terminated name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/KivNetPack.h"
#include "panes/model/QuoteDecoders.h"

namespace {

void CheckName(const char* name, size_t size) {
  if (std::memchr(name, 0, size) == nullptr) __builtin_trap();
}

template <class Block>
void CheckBlock(const Block& block) {
  if (block.entries.size() > static_cast<size_t>(kiv::kMaxListEntries)) __builtin_trap();
  if (static_cast<size_t>(block.head.count) != block.entries.size()) __builtin_trap();
  CheckName(block.head.name, sizeof block.head.name);
  if (block.Bytes().size() < sizeof block.head + sizeof(block.entries[0])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int which = data[0] % 7;
  if (which < 4) {
    KivNetPack reply;
    if (!reply.LoadFromString(input)) return 0;
    switch (which) {
      case 0: {
        BS5Record record;
        if (kiv::DecodeBookReply(reply, record)) CheckName(record.name, sizeof record.name);
        break;
      }
      case 1: {
        kiv::TickBlock block;
        if (kiv::DecodeTickReply(reply, block)) CheckBlock(block);
        break;
      }
      case 2: {
        kiv::TradeBlock block;
        if (kiv::DecodeTradeReply(reply, block)) CheckBlock(block);
        break;
      }
      default: {
        kiv::FinanceRatios ratios;
        if (kiv::DecodeFinanceReply(reply, ratios)) {
          kiv::PriceToBookText(ratios, ratios.stock);
          kiv::PriceToEarningsText(ratios, ratios.stock);
        }
        break;
      }
    }
    return 0;
  }
  switch (which) {
    case 4: {
      kiv::TickBlock block;
      if (kiv::ParseTickJson(input, block)) CheckBlock(block);
      break;
    }
    case 5: {
      BS5Record record;
      if (kiv::ParseBookJson(input, record)) CheckName(record.name, sizeof record.name);
      break;
    }
    default: {
      kiv::TradeBlock block;
      float settlement = 0;
      if (kiv::ParseTradeJson(input, block, settlement)) CheckBlock(block);
      break;
    }
  }
  return 0;
}
