// The watch lists' record sets, window-free: the rows the compact watch list
// asks quotes for, the quotes of its reply (20000024), the quote pack it
// hands to the main window's watch list, and that list's own row pack with
// the signal bits of the fill before (kept in Data/self.data).
//
// Quote pack (one row per watched stock, in the watch list's order; prices
// x 10000):
//   300000001 StockId          700000005 name (16 bytes)
//   300000025 date added, yyyymmdd   300000090 the entry's value x 10000
//   and from the reply row of the same StockId, when there is one:
//   300000037 last             300000074 change, a fraction x 10000
//   300000005 previous close   300000006 open (> 0 for a valid quote)
//   300000007 high, 300000008 low    300000003 bid, 300000009 ask
//   300000035 signal state 1..4      300000088 signal bits
//   300000124 carried
// The main list's row pack adds 300000089: the signal bits its row of the
// same StockId had in the fill before.
//
// Every reader bounds what it reads (kMaxWatchRows rows) and reads through
// the pack's checked getters: a reply or file of any bytes gives rows of
// plain values or none, never a fault. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/KIVDesk_ZiXuan.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv {

// The reply's group: one row per quoted security.
constexpr int32_t GROUP_OWN_STOCK_QUOTES = 100010030;

constexpr int32_t FIELD_WATCH_BID = 300000003;
constexpr int32_t FIELD_WATCH_OPEN = 300000006;
constexpr int32_t FIELD_WATCH_HIGH = 300000007;
constexpr int32_t FIELD_WATCH_LOW = 300000008;
constexpr int32_t FIELD_WATCH_ASK = 300000009;
constexpr int32_t FIELD_WATCH_SIGNAL_STATE = 300000035;
constexpr int32_t FIELD_WATCH_CHANGE = 300000074;
constexpr int32_t FIELD_WATCH_SIGNAL_FLAGS = 300000088;
constexpr int32_t FIELD_WATCH_PREVIOUS_FLAGS = 300000089;
constexpr int32_t FIELD_WATCH_VALUE = 300000090;
constexpr int32_t FIELD_WATCH_CARRIED = 300000124;

// More rows than any watch list holds: a reply, a posted pack or a stored
// file is read this far and no further.
constexpr uint32_t kMaxWatchRows = 1024;
constexpr int kWatchNameBytes = 16;

// The signal bits an alert can show: bits 0 to 14 and bit 16.
constexpr uint32_t kWatchAlertBits = 0x17FFF;

// A row of the compact watch list: watched stocks first, then index rows.
struct WatchRowRecord {
  StockId stock = 0;
  char name[kWatchNameBytes] = {};  // GBK, zero-terminated
  int32_t date = 0;                 // yyyymmdd the stock was added; 0 for an index row
  float value = 0;                  // the watch entry's value
};

struct WatchRowSet {
  std::vector<WatchRowRecord> rows;
  int watched = 0;
  int indexRows = 0;
  // One row per watched stock: 300000001, 700000005, 300000025, 300000090.
  KivNetPack watchedPack;
};

// The Shanghai composite and the Shenzhen component index, with their names.
struct WatchIndexRow {
  StockId stock;
  const char* name;  // GBK at run time
};
const std::vector<WatchIndexRow>& WatchIndexRows();

// yyyymmdd of seconds since 1970 in Beijing time (whatever the machine's
// zone); 0 for a time at or before 0.
int32_t WatchDateOf(int64_t epochSeconds);

// The rows of a watch list: every entry (name cut to 15 bytes on a
// character boundary, its time stamp as the date added), then each index
// row whose StockId no entry has.
WatchRowSet BuildWatchRowSet(const std::vector<WatchEntry>& entries);

// One row of the reply.
struct OwnStockQuote {
  StockId stock = 0;
  int32_t last = 0;
  int32_t change = 0;
  int32_t previousClose = 0;
  int32_t open = 0;
  int32_t high = 0;
  int32_t low = 0;
  int32_t bid = 0;
  int32_t ask = 0;
  int32_t state = 0;
  uint32_t flags = 0;
  int32_t carried = 0;
};

// The reply's rows (at most kMaxWatchRows); false, out empty, without the
// group.
bool DecodeOwnStockReply(KivNetPack& reply, std::vector<OwnStockQuote>* out);
// The first quote of a stock, or null.
const OwnStockQuote* FindOwnStockQuote(const std::vector<OwnStockQuote>& quotes, StockId stock);
// The quote pack: a row per watched row, with its quote when the reply has
// one (a stock without one keeps its quote fields at 0: "--").
KivNetPack BuildQuotePack(KivNetPack& watchedPack, const std::vector<OwnStockQuote>& quotes);

// A row of the quote pack or of the main list's row pack.
struct WatchQuote {
  StockId stock = 0;
  std::string name;  // GBK, without trailing zeros
  int32_t date = 0;
  OwnStockQuote quote;
  uint32_t previousFlags = 0;
};
// The pack's rows (at most kMaxWatchRows).
std::vector<WatchQuote> ReadWatchQuotes(KivNetPack& pack);
// The main list's new row pack from a posted quote pack: every row's fields
// copied, and 300000089 the signal bits of the old pack's row of the same
// stock (0 when it had none).
KivNetPack CarryWatchRows(KivNetPack& posted, KivNetPack& old);

// The signal bits of flags that previous lacks, among those an alert shows.
constexpr uint32_t NewAlertBits(uint32_t flags, uint32_t previous) { return flags & ~previous & kWatchAlertBits; }
// A quote counts when its last is at least 0.001 yuan, its change above
// -100 % and its open above 0.
bool WatchQuoteValid(const OwnStockQuote& quote);
// A valid quote inside 09:30..14:29 (local time of day as hour x 100 +
// minute): a signal of state 1 or 3 is still forming.
bool WatchQuotePending(const OwnStockQuote& quote, int hhmm);

}  // namespace kiv
