// The value lists (20000046 / 20000047) and the finance ranking (20000033):
// the best and worst hundred by composite, every rated share in the
// ranking, each share's scores those of its newest report, its price the
// quote at the same clock, the composite x 100 in the lists and x 10000 in
// the ranking.
#include "tools/standin/serve/ValueReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::standin::value_reply_test {
namespace {

// The one clock every request here is answered at; the expected reports, quotes and listing dates
// are read at this same moment so they match the replies.
const int64_t kAfternoon = BeijingTime(2026, 3, 19, 14, 5, 0);

// One decoded reply row, in the order Rows reads it: change, price and composite, then four scores
// and the sector name.
struct ValueRow {
  StockId id;
  int32_t change, price, composite;
  std::array<int32_t, 4> scores;
  std::string sector;
};

// Decodes every row of the given group through testing::RowsOf; the lambda builds one ValueRow
// from row r.
std::vector<ValueRow> Rows(const KivNetPack& reply, int32_t group) {
  return testing::RowsOf<ValueRow>(reply, {group}, [](KivNetPack& rows, int32_t r) {
    ValueRow v{StockId(rows.GetInt32(FIELD_STOCK_ID, r)),
               rows.GetInt32(300000074, r),
               rows.GetInt32(300000037, r),
               rows.GetInt32(300000049, r),
               {},
               {}};
    // The four scores come from four consecutive field ids starting at 300000045, in score order.
    for (int k = 0; k < 4; ++k) v.scores[size_t(k)] = rows.GetInt32(300000045 + k, r);
    // The sector is read into v.sector through an out parameter.
    rows.GetString(v.sector, 700000017, r);
    return v;
  });
}

class ValueReplyTest : public ::testing::Test {
 protected:
  // Built once, on the first call, and shared by every test of the fixture, so the universe,
  // finance and prices the expectations read are the ones that answered.
  static MarketService& Service() {
    static MarketService service(20050104);
    return service;
  }
  // Sends an empty request at kAfternoon and reads the ranking's row group for DT_VALUE, the
  // lists' group for either list.
  std::vector<ValueRow> Reply(uint32_t type) {
    return Rows(Service().Reply(type, KivNetPack(), kAfternoon), type == DT_VALUE ? 100010035 : 100010052);
  }
};

TEST_F(ValueReplyTest, ListsTheBestAndWorstHundredByComposite) {
  const std::vector<ValueRow> best = Reply(DT_VALUE_GOOD);
  const std::vector<ValueRow> worst = Reply(DT_VALUE_RISK);
  const std::vector<ValueRow> ranking = Reply(DT_VALUE);
  ASSERT_EQ(best.size(), 100u);
  ASSERT_EQ(worst.size(), 100u);
  // Every share listed by the clock with a report out.
  size_t rated = 0;
  // Recounts the ranking's expected length: each security in an A-share group, listed on or before
  // the day of kAfternoon and with a report out by then, adds one through the bool sum.
  for (const Security& s : Service().GetUniverse().Securities()) {
    std::array<int32_t, kScoreCount> scores;
    rated +=
        IsAShareGroup(s.group) && s.listDate <= 20260319 && Service().Finance().LatestScores(s, kAfternoon, &scores);
  }
  // More than a hundred rated shares, so both lists are really cut to a hundred.
  ASSERT_GT(rated, 100u);
  ASSERT_EQ(ranking.size(), rated);
  for (size_t i = 1; i < 100; ++i) {
    EXPECT_LE(best[i].composite, best[i - 1].composite);
    EXPECT_GE(worst[i].composite, worst[i - 1].composite);
  }
  for (size_t i = 1; i < ranking.size(); ++i) ASSERT_LE(ranking[i].composite, ranking[i - 1].composite);
  // The lists carry the composite x 100, the ranking x 10000.
  EXPECT_EQ(best[0].id, ranking[0].id);
  // A tolerance of 50 accepts the list's value rounded to the nearest: 734567 in the ranking lists
  // as 7346, and 7346 x 100 = 734600 is 33 off.
  EXPECT_NEAR(best[0].composite * 100, ranking[0].composite, 50);
  EXPECT_EQ(worst[0].id, ranking.back().id);
}

TEST_F(ValueReplyTest, ScoresAreTheNewestReportsAndPricesTheQuotes) {
  const std::vector<ValueRow> ranking = Reply(DT_VALUE);
  // Samples the first, middle and last rows of the ranking.
  for (size_t i : {size_t(0), ranking.size() / 2, ranking.size() - 1}) {
    SCOPED_TRACE(i);
    const ValueRow& row = ranking[i];
    const std::vector<QuarterReport> reports = Service().Finance().Reports(row.id, kAfternoon);
    ASSERT_FALSE(reports.empty());
    // Reply scores are the report's divided by 100 and rounded: 8765 shows as 88, and 8800 is 35
    // off.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(row.scores[size_t(k)] * 100, reports.back().scores[size_t(k)], 50);
    EXPECT_EQ(row.composite, CompositeScore(reports.back().scores));
    MarketQuote quote;
    ASSERT_TRUE(Service().Prices().QuoteAt(row.id, kAfternoon, &quote));
    EXPECT_EQ(row.price, quote.last);
    // Change as a fraction of the previous close: last 1050 over 1000 gives 0.05, which the row
    // carries as 500.
    const double change = double(quote.last - quote.previousClose) / quote.previousClose;
    EXPECT_NEAR(row.change, change * 10000, 1);
    const Security* s = Service().GetUniverse().Find(row.id);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(IsAShareGroup(s->group));
    // The sector is the name of the security at MakeStockId(880001 + industry, 4): industry 3
    // looks up 880004.
    EXPECT_EQ(row.sector, Service().GetUniverse().Find(MakeStockId(880001 + s->industry, 4))->name);
  }
}

// A first row of 10 and a count of 5 select rows 10 to 14 of the full best list.
TEST_F(ValueReplyTest, TakesTheRowsTheRequestSelects) {
  KivNetPack request;
  request.SetInt16(10, FIELD_FIRST_ROW, 0);
  request.SetInt16(5, FIELD_ROW_COUNT, 0);
  const std::vector<ValueRow> all = Reply(DT_VALUE_GOOD);
  const std::vector<ValueRow> some = Rows(Service().Reply(DT_VALUE_GOOD, request, kAfternoon), 100010052);
  ASSERT_EQ(some.size(), 5u);
  EXPECT_EQ(some[0].id, all[10].id);
}

}  // namespace
}  // namespace kiv::standin::value_reply_test
