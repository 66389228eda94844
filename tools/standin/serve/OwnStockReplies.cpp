/*
 * Builds the watch list's quote reply: for each security id the request names, it finds the
 * security, takes its quote from the index levels or the price history at the clock, reads the
 * last day bars, and writes one row. Each row holds the last price, previous close, change,
 * today's open, high and low, book level 1, the signal state and the signal bits. Ids the universe
 * does not find and securities with no quote are skipped, and row numbers stay dense. The daily
 * alert bits come from the bars and the quarter reports. Intraday alert bits are added for a share
 * with a session at the clock.
 */
#include "tools/standin/serve/OwnStockReplies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/FieldIds.h"
#include "tools/standin/market/AlertSignalFlags.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/Pools.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/ReplyBuilder.h"

namespace kiv::standin {

namespace {

constexpr int32_t kGroupOwnStockQuotes = 100010030;
constexpr int32_t kOwnFieldChange = 300000074;
constexpr int32_t kOwnFieldOpen = 300000006, kOwnFieldHigh = 300000007, kOwnFieldLow = 300000008;
constexpr int32_t kOwnFieldBid = 300000003, kOwnFieldAsk = 300000009;
constexpr int32_t kOwnFieldSignalState = 300000035, kOwnFieldSignalFlags = 300000088;
constexpr int32_t kOwnFieldCarried = 300000124;
// Day bars read for the rules: the 18-bar average and the 5-day flow (the
// signal words are computed over the whole series whatever the count).
constexpr int kOwnRuleBars = 30;

// Change as a fraction scaled by 10000, rounded. For example, a last of 110000 over a previous
// close of 100000 gives 0.1, which becomes 1000. The clamp to [-1, 10] keeps the product at most
// 100000 in size.
int32_t OwnChangeFraction(const MarketQuote& quote) {
  // A previous close of zero or less would divide by zero, so the change is reported as 0.
  if (quote.previousClose <= 0) return 0;
  const double change = static_cast<double>(quote.last) / quote.previousClose - 1.0;
  return static_cast<int32_t>(std::lround(std::clamp(change, -1.0, 10.0) * 10000.0));
}

void AddOwnStockRow(KivNetPack& rows, int32_t row, const Security& security, const MarketQuote& quote,
                    const std::vector<MarketBar>& bars, bool todayOpened, const ListBook& book, uint32_t flags) {
  rows.SetInt32(static_cast<int32_t>(security.id), FIELD_STOCK_ID, row);
  rows.SetInt32(quote.last, FIELD_LAST_PRICE, row);
  rows.SetInt32(quote.previousClose, FIELD_PREV_CLOSE, row);
  rows.SetInt32(OwnChangeFraction(quote), kOwnFieldChange, row);
  // bars.back() is used only when todayOpened, which already requires a non-empty series.
  // Otherwise a default MarketBar supplies the open, high, low and lots, so a previous day's bar
  // never shows as today's.
  const MarketBar today = todayOpened ? bars.back() : MarketBar();
  rows.SetInt32(today.open, kOwnFieldOpen, row);
  rows.SetInt32(today.high, kOwnFieldHigh, row);
  rows.SetInt32(today.low, kOwnFieldLow, row);
  rows.SetInt32(book.bid, kOwnFieldBid, row);
  rows.SetInt32(book.ask, kOwnFieldAsk, row);
  rows.SetInt32(static_cast<int32_t>(ShortSignalStateOf(bars)), kOwnFieldSignalState, row);
  rows.SetInt32(static_cast<int32_t>(flags), kOwnFieldSignalFlags, row);
  // The day's lots are an int64 narrowed into a 32-bit field, so they are capped at INT32_MAX
  // rather than wrapping.
  rows.SetInt32(static_cast<int32_t>(std::min<int64_t>(today.volume, INT32_MAX)), kOwnFieldCarried, row);
}

// The bits of the share's intraday alerts at the clock: the same alerts its
// analysis pane (20000040) and the market list (20000035) show.
uint32_t IntradayFlags(uint64_t seed, const Security& security, const IntradaySession& session) {
  // Before the session opens there are no intraday alerts to add.
  if (!session.opened) return 0;
  return IntradayAlertFlagsOf(AlertsOfSession(seed, security, session), session.minutes);
}

}  // namespace

KivNetPack BuildOwnStockQuotesReply(const Universe& universe, PriceHistory& history, IndexLevels& indices,
                                    FinanceModel& finance, const KivNetPack& request, int64_t nowUtc) {
  KivNetPack query(request);
  KivNetPack asked;
  // A request without the rows group gets an empty pack, not an empty group.
  if (!query.GetPack(asked, FIELD_OWN_STOCK_ROWS, 0)) return KivNetPack();
  // Any requested rows past kMaxOwnStockRows are dropped.
  const uint32_t count = std::min(asked.GetRecordCount(), kMaxOwnStockRows);
  const MarketInstant now = MarketInstantOf(nowUtc);
  KivNetPack rows;
  int32_t row = 0;
  for (uint32_t r = 0; r < count; ++r) {
    const Security* security =
        universe.Find(static_cast<StockId>(asked.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r))));
    // An unknown id writes no row, and the row counter does not advance.
    if (security == nullptr) continue;
    const bool index = indices.Computes(security->id);
    MarketQuote quote;
    const bool quoted =
        index ? indices.QuoteAt(security->id, nowUtc, &quote) : history.QuoteAt(security->id, nowUtc, &quote);
    // Indices are quoted from their computed levels, everything else from the price history.
    // Without a quote, no row is written.
    if (!quoted) continue;
    const std::vector<MarketBar> bars =
        ServedBars(history, &indices, security->id, BarPeriod::kDay, nowUtc, kOwnRuleBars);
    // The last bar counts as today's only on a trading day and only when it is stamped with
    // today's close. Otherwise it is an earlier day's bar.
    const bool todayOpened = now.tradingDay && !bars.empty() && bars.back().time == CloseStampOf(now.day);
    const std::vector<QuarterReport> reports =
        index ? std::vector<QuarterReport>() : finance.Reports(security->id, nowUtc);
    uint32_t flags = AlertSignalFlagsOf(bars, reports, universe.Seed(), security->id);
    // A share's book is its quote reply's; an index, a sector or a share
    // suspended today has none.
    ListBook book;
    IntradaySession session;
    // Indices get neither intraday bits nor a book. A suspended share keeps its intraday bits but
    // keeps the default book.
    if (!index && history.SessionAt(security->id, nowUtc, &session)) {
      flags |= IntradayFlags(universe.Seed(), *security, session);
      if (!history.SuspendedAt(security->id, nowUtc)) book = ListBookOf(universe.Seed(), *security, session);
    }
    // row++ numbers the written rows 0, 1, 2… in request order, independent of r.
    AddOwnStockRow(rows, row++, *security, quote, bars, todayOpened, book, flags);
  }
  return GroupReply(rows, kGroupOwnStockQuotes);
}

}  // namespace kiv::standin
