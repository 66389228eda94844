// The watch lists' record sets on untrusted bytes: the input is a reply to
// the watch list's quote request (20000024) or, from the first byte's low
// bit, a stored self.data row pack. Whatever comes in, the decoders read at
// most kMaxWatchRows rows, the quote pack built from them has exactly the
// watched rows, and carrying the signal bits keeps every row's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lists/model/WatchQuotePack.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

namespace {

std::vector<WatchEntry> WatchedEntries() {
  std::vector<WatchEntry> entries(3);
  entries[0].id = MakeStockId(600000, 1);
  entries[1].id = MakeStockId(2, 2);
  entries[2].id = MakeStockId(300750, 2);
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  KivNetPack loaded;
  if (!loaded.LoadFromString(input)) return 0;
  if (data[0] & 1) {
    KivNetPack none;
    const std::vector<kiv::WatchQuote> rows = kiv::ReadWatchQuotes(loaded);
    Check(rows.size() <= kiv::kMaxWatchRows);
    KivNetPack carried = kiv::CarryWatchRows(loaded, none);
    const std::vector<kiv::WatchQuote> again = kiv::ReadWatchQuotes(carried);
    Check(again.size() == rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      Check(again[i].stock == rows[i].stock);
      Check(again[i].quote.flags == rows[i].quote.flags);
      Check(again[i].previousFlags == 0);
      Check(again[i].name.size() < static_cast<size_t>(kiv::kWatchNameBytes));
    }
    return 0;
  }
  std::vector<kiv::OwnStockQuote> quotes;
  if (!kiv::DecodeOwnStockReply(loaded, &quotes)) {
    Check(quotes.empty());
    return 0;
  }
  Check(quotes.size() <= kiv::kMaxWatchRows);
  kiv::WatchRowSet set = kiv::BuildWatchRowSet(WatchedEntries());
  KivNetPack pack = kiv::BuildQuotePack(set.watchedPack, quotes);
  const std::vector<kiv::WatchQuote> rows = kiv::ReadWatchQuotes(pack);
  Check(rows.size() == 3);
  for (size_t i = 0; i < rows.size(); ++i) {
    Check(rows[i].stock == set.rows[i].stock);
    const kiv::OwnStockQuote* found = kiv::FindOwnStockQuote(quotes, rows[i].stock);
    Check(rows[i].quote.last == (found ? found->last : 0));
  }
  return 0;
}
