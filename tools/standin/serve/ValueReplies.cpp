/*
 * Builds the value-list and finance-ranking replies from one snapshot of shares. Each quoted share
 * for which FinanceModel has scores at the clock is rated by CompositeScore. It is then sorted
 * best or worst first, with the stock code breaking ties. The requested rows of that order are
 * written into one pack, row by row, and wrapped in the reply's group. The two replies differ in
 * their row limit, the per-score fields, and the scale of the composite.
 */
#include "tools/standin/serve/ValueReplies.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

constexpr int32_t kValueListsGroup = 100010052;
constexpr int32_t kValueRankingGroup = 100010035;
constexpr int32_t kValueNameField = 700000005;
constexpr int32_t kValueSectorField = 700000017;
constexpr int32_t kValueChangeField = 300000074;  // percent x 100
constexpr int32_t kValueFirstScoreField = 300000045;
constexpr int32_t kValueCompositeField = 300000049;
constexpr int32_t kValueSectorFieldSize = 32;

// days points into the snapshot held by `all`, so a RatedShare is valid only during
// BuildValueReply.
struct RatedShare {
  const ShareDays* days;
  std::array<int32_t, kScoreCount> scores;
  int32_t composite;  // x 10000
};

}  // namespace

int32_t CompositeScore(const std::array<int32_t, kScoreCount>& s) {
  // Example: scores 8000, 6000, 7000, 5000 give 2800 + 1200 + 1750 + 1000 = 6750. The weights add
  // up to 1, so the result stays within the scores' range.
  return static_cast<int32_t>(std::lround(0.35 * s[0] + 0.20 * s[1] + 0.25 * s[2] + 0.20 * s[3]));
}

KivNetPack BuildValueReply(uint32_t type, const Universe& universe, AllShares& shares, const FinanceModel& finance,
                           const KivNetPack& request, int64_t nowUtc) {
  // Any type other than DT_VALUE builds the list. Of those, only DT_VALUE_RISK sorts worst first.
  const bool ranking = type == DT_VALUE;
  const auto all = shares.At(nowUtc);
  std::vector<RatedShare> rated;
  rated.reserve(all->size());
  for (const ShareDays& share : *all) {
    RatedShare r{&share, {}, 0};
    if (!share.quoted || !finance.LatestScores(*share.security, nowUtc, &r.scores)) continue;
    r.composite = CompositeScore(r.scores);
    rated.push_back(r);
  }
  const bool worstFirst = type == DT_VALUE_RISK;
  std::sort(rated.begin(), rated.end(), [worstFirst](const RatedShare& a, const RatedShare& b) {
    if (a.composite != b.composite) return worstFirst ? a.composite < b.composite : a.composite > b.composite;
    return StockCode(a.days->security->id) < StockCode(b.days->security->id);
  });
  // Cutting the list to its 100 rows before RequestedRows keeps a request from paging past them.
  if (!ranking && rated.size() > static_cast<size_t>(kValueListRows)) rated.resize(kValueListRows);
  const RowRange range = RequestedRows(request, rated.size(), ranking ? kValueRankingRows : kValueListRows);

  KivNetPack rows;
  for (size_t i = range.begin; i < range.end; ++i) {
    const RatedShare& r = rated[i];
    const Security& s = *r.days->security;
    const MarketQuote& quote = r.days->quote;
    // Row numbers restart at 0 for the first requested row.
    const int32_t row = static_cast<int32_t>(i - range.begin);
    const double change =
        quote.previousClose > 0 ? double(quote.last - quote.previousClose) / quote.previousClose : 0.0;
    const Security* industry =
        universe.Find(MakeStockId(880001 + static_cast<uint32_t>(std::max(s.industry, 0)), kMarketFourthBoard));
    rows.SetInt32(static_cast<int32_t>(s.id), FIELD_STOCK_ID, row);
    SetFixedText(rows, s.name, kStockNameFieldSize, kValueNameField, row);
    rows.SetInt32(static_cast<int32_t>(std::lround(change * 10000)), kValueChangeField, row);
    rows.SetInt32(quote.last, FIELD_LAST_PRICE, row);
    if (ranking) {
      for (int k = 0; k < kScoreCount; ++k) {
        // Scores are scaled from x 10000 to x 100 with rounding, e.g. 8765 becomes 88.
        rows.SetInt32(static_cast<int32_t>(std::lround(r.scores[static_cast<size_t>(k)] / 100.0)),
                      kValueFirstScoreField + k, row);
      }
    }
    SetFixedText(rows, industry ? industry->name : std::string(), kValueSectorFieldSize, kValueSectorField, row);
    // std::lround rounds half away from zero, so a composite of 6750 is written as 68 in the
    // lists.
    rows.SetInt32(ranking ? r.composite : static_cast<int32_t>(std::lround(r.composite / 100.0)), kValueCompositeField,
                  row);
  }
  return GroupReply(rows, ranking ? kValueRankingGroup : kValueListsGroup);
}

}  // namespace kiv::standin
