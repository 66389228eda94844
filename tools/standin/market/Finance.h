// Finance: the quarterly reports of the synthetic market's shares (A and B
// shares), one per quarter from the quarter of the listing date to the
// price model's last day, each made public at the close of its disclosure
// day (DisclosureDay: some weeks after its period's end).
//
// Per quarter a share has its figures of that period (ShareFinance: the
// return on equity, book value and trailing earnings per share, shareholder
// accounts and four scores), its industry's averages of the scores (the
// means over the shares of its industry listed by then), its price at the
// quarter end (the last close on or before it; 0, no price, before its
// first bar, the ratios then at the level), the price-to-book and
// price-to-earnings ratios, the share capital and the float:
// Security::totalShares and floatShares at the market clock, and before
// each bonus issue up to the clock the counts after it divided by (1 + the
// bonus ratio), as the ex-rights records give them. The ratios of the newest
// report public at the clock are at the price at the clock (its quote's
// last), what every window showing them shows; an older report's at its
// quarter end's price.
//
// Everything but the capital and the newest ratios is memoised per share
// and per industry. Thread-safe: the memo takes its own lock; the rest is
// pure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "net/StockId.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/ShareFinance.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

struct QuarterReport {
  int32_t quarterEnd = 0;                             // yyyymmdd
  int64_t day = 0;                                    // the quarter end, days since 1970
  int64_t disclosed = 0;                              // made public (at 15:00), days since 1970
  int32_t priceX1000 = 0;                             // price at the quarter end, yuan x 1000
  std::array<int32_t, kScoreCount> scores{};          // x 10000: 0 .. 1 000 000
  std::array<int32_t, kScoreCount> sectorAverages{};  // likewise
  int64_t shareCapital = 0;                           // shares
  int64_t floatCapital = 0;                           // the float, shares (what a turnover divides)
  int32_t pbX10000 = 0;                               // price to book value
  int32_t pbValid = 0;                                // 1 when the book value is positive
  int32_t peX10000 = 0;                               // price to trailing earnings (negative on losses)
  int32_t peValid = 0;                                // 1 when the trailing earnings are positive
  // The two ratios at priceX1000, the quarter end's price: the newest
  // report's pbX10000 and peX10000 move to the price at the clock, these
  // stay with the price they are of.
  int32_t periodPbX10000 = 0;
  int32_t periodPeX10000 = 0;
  double bookPerShare = 0;      // yuan (ShareFinance)
  double earningsPerShare = 0;  // trailing four quarters, yuan; negative: a loss
  int64_t shareholders = 0;     // accounts
};

class FinanceModel {
 public:
  FinanceModel(const Universe& universe, PriceHistory& prices);

  // The reports of a share public at nowUtc (its disclosure day's 15:00
  // Beijing passed), oldest first, the newest one's ratios at the price at
  // nowUtc; empty for any other security.
  std::vector<QuarterReport> Reports(StockId stock, int64_t nowUtc);

  // The four scores (x 10000) of the share's newest report public at
  // nowUtc, the same as its last Reports row's, from the hashes alone: no
  // price history is read or kept, so the lists over every share may ask
  // for each. False for a share without a report yet, and for any other
  // security.
  bool LatestScores(const Security& share, int64_t nowUtc, std::array<int32_t, kScoreCount>* out) const;

 private:
  using Averages = std::vector<std::array<int32_t, kScoreCount>>;  // per quarter from kFirstQuarter
  std::shared_ptr<const std::vector<QuarterReport>> ReportsOf(const Security& share);
  std::shared_ptr<const Averages> AveragesOf(int industry);

  const Universe& universe_;
  PriceHistory& prices_;
  Mutex mutex_;
  std::map<StockId, std::shared_ptr<const std::vector<QuarterReport>>> reports_ KIV_GUARDED_BY(mutex_);
  std::map<int, std::shared_ptr<const Averages>> averages_ KIV_GUARDED_BY(mutex_);
};

}  // namespace kiv::standin
