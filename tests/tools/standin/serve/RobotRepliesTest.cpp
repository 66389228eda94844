// The robot replies (20000012-15, 20000039, 20000053) as the terminal reads
// them: one book of the hundred robots behind all six, so the ranking, the
// accounts, the trades, the showcase and the position count agree, and the
// filtered panels each have rows to show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::standin::robot_reply_test {
namespace {

const int64_t kAfternoon = BeijingTime(2026, 3, 19, 14, 5, 0);

// Builds a paged list request from row first for count rows with selector 0; both values go into
// 16-bit fields, so callers keep them within 32767.
KivNetPack ListRequest(int first, int count) {
  KivNetPack request;
  request.SetInt16(static_cast<int16_t>(first), FIELD_FIRST_ROW, 0);
  request.SetInt16(static_cast<int16_t>(count), FIELD_ROW_COUNT, 0);
  request.SetInt16(0, FIELD_SELECTOR, 0);
  return request;
}

// Row 0 with a 10000-row count asks for the whole trade or holding list in one reply; the same
// request carries either a robot number or a security id, as the last test uses both.
KivNetPack RobotRequest(StockId id) {  // the per-robot senders put the id first
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(id), FIELD_STOCK_ID, 0);
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(10000, FIELD_ROW_COUNT, 0);
  request.SetInt16(0, FIELD_SELECTOR, 0);
  return request;
}

// The group path of a reply, loaded as it arrives.
KivNetPack GroupOf(const KivNetPack& reply, std::initializer_list<int32_t> path) {
  // The reply is loaded the way the terminal reads it before the path is walked.
  KivNetPack current = testing::Arrived(reply);
  for (int32_t id : path) {
    KivNetPack next;
    // A missing group is a non-fatal failure that reports the pack's error text, and the walk goes
    // on with whatever next holds, so the caller's own checks on counts still run and report.
    EXPECT_TRUE(current.GetPack(next, id, 0)) << id << ": " << current.GetErrorText();
    current = next;
  }
  return current;
}

// One MarketService is built per suite and shared by every test, because building it computes the
// whole market's days; every reply is taken at kAfternoon, so all tests see one book of robots.
class RobotRepliesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new MarketService(20050104); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  KivNetPack Reply(uint32_t type, const KivNetPack& request) { return service_->Reply(type, request, kAfternoon); }
  // The trade rows for a robot number or, as the last test shows, for a security id across robots.
  KivNetPack Trades(StockId id) { return GroupOf(Reply(DT_ROBOT_TRADES, RobotRequest(id)), {100010026}); }

  static MarketService* service_;
};
MarketService* RobotRepliesTest::service_ = nullptr;

TEST_F(RobotRepliesTest, RanksEveryRobotOnceByTotalReturn) {
  // The ranking rows sit two groups deep; 200 rows are asked so all hundred robots fit in one
  // page.
  KivNetPack ranking = GroupOf(Reply(DT_ROBOT_RANKING, ListRequest(0, 200)), {100010063, 100010023});
  ASSERT_EQ(ranking.GetRecordCount(), 100u);
  std::set<int32_t> numbers;
  for (int32_t r = 0; r < 100; ++r) {
    numbers.insert(ranking.GetInt32(300000082, r));
    if (r > 0) {
      EXPECT_GE(ranking.GetInt32(300000083, r - 1), ranking.GetInt32(300000083, r));
    }
  }
  // A hundred distinct integers whose smallest is 1 and largest is 100 must be exactly 1 to 100,
  // so each robot number appears once.
  EXPECT_EQ(numbers.size(), 100u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 100);
}

TEST_F(RobotRepliesTest, IncomeBlockHoldsFourRowsOfThreePeriods) {
  KivNetPack income = GroupOf(Reply(DT_ROBOT_RANKING, ListRequest(0, 200)), {100010063, 100010045});
  // Row 2 of each of the three fields must lie between 0 and 10000000, which is 0 to 100 % at
  // percent x 100000.
  ASSERT_EQ(income.GetRecordCount(), 4u);
  for (int32_t field : {300000083, 300000114, 300000115}) {
    const int32_t share = income.GetInt32(field, 2);  // percent x 100000
    EXPECT_GE(share, 0);
    EXPECT_LE(share, 10000000);
    EXPECT_NE(income.GetInt32(field, 0), 0) << "the market moved over every period";
  }
  EXPECT_EQ(income.GetErrorFlag(), 0) << income.GetErrorText();
}

TEST_F(RobotRepliesTest, AccountHoldingsAndOpenTradesAgree) {
  int positions = 0;
  // Three robots, the first, a middle one and the last, are checked in detail; the count over all
  // hundred follows below.
  for (StockId robot : {1u, 7u, 100u}) {
    SCOPED_TRACE(robot);
    KivNetPack account = GroupOf(Reply(DT_ROBOT_HOLDINGS, RobotRequest(robot)), {100010046});
    KivNetPack holdings;
    ASSERT_TRUE(account.GetPack(holdings, 100010025, 0));
    EXPECT_LE(holdings.GetRecordCount(), 4u);
    const double assets = account.GetDouble(600000002, 0), cash = account.GetDouble(600000001, 0);
    EXPECT_EQ(account.GetErrorFlag(), 0) << account.GetErrorText();
    EXPECT_GT(assets, 0.0);
    EXPECT_GE(cash, 0.0);
    EXPECT_LE(cash, assets);
    // Total return against the 500 000 yuan start, percent x 100.
    EXPECT_NEAR(account.GetInt32(300000087, 0), (assets * 100.0 / 500000.0 - 1.0) * 10000.0, 1.0);

    KivNetPack trades = Trades(robot);
    std::set<int32_t> open;
    for (uint32_t r = 0; r < trades.GetRecordCount(); ++r) {
      // A trade whose sell time is below 1 has not been sold, so its security is open; sets
      // collapse several open trades in one security into one entry.
      if (trades.GetInt32(300000076, int32_t(r)) < 1) open.insert(trades.GetInt32(300000001, int32_t(r)));
    }
    std::set<int32_t> held;
    for (uint32_t r = 0; r < holdings.GetRecordCount(); ++r) held.insert(holdings.GetInt32(300000001, int32_t(r)));
    // Every open trade's security must be held and every holding must come from an open trade.
    EXPECT_EQ(open, held);
  }
  // The position reply must count every holding of every robot, so all hundred accounts are summed
  // here.
  for (StockId robot = 1; robot <= 100; ++robot) {
    KivNetPack account = GroupOf(Reply(DT_ROBOT_HOLDINGS, RobotRequest(robot)), {100010046});
    KivNetPack holdings;
    ASSERT_TRUE(account.GetPack(holdings, 100010025, 0));
    positions += static_cast<int>(holdings.GetRecordCount());
  }
  KivNetPack position = GroupOf(Reply(DT_ROBOT_POSITION, KivNetPack()), {100010065});
  EXPECT_EQ(position.GetInt32(300000081, 0), positions);
  EXPECT_GT(positions, 0);
  // 400 is a hundred robots at the four holdings per account that the loop above checks for three
  // of them.
  EXPECT_LE(positions, 400);
}

TEST_F(RobotRepliesTest, SomeTradesPassEachFilteredPanel) {
  int caughtRises = 0, avoidedFalls = 0, openTrades = 0, acrossExRights = 0;
  for (StockId robot = 1; robot <= 100; ++robot) {
    KivNetPack trades = Trades(robot);
    for (uint32_t r = 0; r < trades.GetRecordCount(); ++r) {
      const int32_t row = static_cast<int32_t>(r);
      // 3000 at percent x 100 is a rise of more than 30 %.
      if (trades.GetInt32(300000077, row) > 3000) ++caughtRises;  // percent x 100
      const int32_t fall = trades.GetInt32(300000080, row);       // percent x 10
      // At percent x 10, this keeps falls between 30 % and 99 %.
      if (fall < -300 && fall > -990) ++avoidedFalls;
      if (trades.GetInt32(300000076, row) < 1) {
        ++openTrades;
      } else {
        // A sold trade cannot be sold before it was bought.
        EXPECT_GE(trades.GetInt32(300000076, row), trades.GetInt32(300000075, row));
      }
      const int32_t buy = trades.GetInt32(300000003, row);
      ASSERT_GT(buy, 0);
      // The return is the sell price (the last close while open) over the
      // buy price, but for a holding across an ex-rights day, whose bonus
      // shares and cash it counts.
      const StockId stock = static_cast<StockId>(trades.GetInt32(FIELD_STOCK_ID, row));
      // Shifting by the Beijing offset before dividing by 86400 gives the Beijing calendar day; an
      // open trade's sell day is INT64_MAX, so every ex-rights day after its buy day counts.
      const int64_t buyDay = (int64_t(trades.GetInt32(300000075, row)) + kBeijingOffsetSeconds) / 86400;
      const int64_t sold = trades.GetInt32(300000076, row);
      const int64_t sellDay = sold < 1 ? INT64_MAX : (sold + kBeijingOffsetSeconds) / 86400;
      bool exRights = false;
      for (const ExRightsEvent& e : service_->Prices().ExRights(stock, kAfternoon)) {
        // An event counts only when it falls strictly after the buy day and no later than the sell
        // day.
        exRights = exRights || (e.day > buyDay && e.day <= sellDay);
      }
      // In ten-thousandths, like the return field: a buy at 1000 and a sell at 1100 give (1.1 - 1)
      // x 10000 = 1000, which is 10 % at percent x 100.
      const double priceReturn = (double(trades.GetInt32(300000009, row)) / buy - 1) * 10000;
      if (exRights) {
        ++acrossExRights;
        // Bonus shares and cash can only add to the price return; the 1 allows for rounding.
        EXPECT_GE(trades.GetInt32(300000077, row), priceReturn - 1) << "robot " << robot << " row " << row;
      } else {
        ASSERT_NEAR(trades.GetInt32(300000077, row), priceReturn, 1) << "robot " << robot << " row " << row;
      }
      // Each row's value in this field must be a whole multiple of 100.
      EXPECT_EQ(trades.GetInt32(300000081, row) % 100, 0);
    }
  }
  EXPECT_GT(caughtRises, 0);
  EXPECT_GT(avoidedFalls, 0);
  EXPECT_GT(openTrades, 0);
  // Printed rather than checked, since how many holdings cross an ex-rights day depends on the
  // generated market.
  std::printf("%d trades held across an ex-rights day\n", acrossExRights);
}

TEST_F(RobotRepliesTest, ShowcaseRowsPassTheirSidesFilter) {
  // Page by page, newest sale first, until both sides have shown: a sale
  // followed by a fall of 30 % is rarer than a rise of as much, as in the
  // market (its crashes).
  std::set<int> sides;
  int32_t previousSellTime = INT32_MAX;
  // Pages of 200 up to row 20000, stopping once both sides have appeared or a page comes back
  // empty.
  for (int32_t first = 0; first < 20000 && sides.size() < 2; first += 200) {
    KivNetPack showcase = GroupOf(Reply(DT_ROBOT_SHOWCASE, ListRequest(first, 200)), {100010024});
    if (first == 0) {
      ASSERT_GT(showcase.GetRecordCount(), 0u);
    }
    EXPECT_LE(showcase.GetRecordCount(), 200u);
    EXPECT_EQ(showcase.GetErrorFlag(), 0) << showcase.GetErrorText();
    if (showcase.GetRecordCount() == 0) break;
    for (uint32_t r = 0; r < showcase.GetRecordCount(); ++r) {
      const int32_t row = static_cast<int32_t>(r);
      const int side = showcase.GetUInt16(200000009, row);
      sides.insert(side);
      if (side == 1) {
        // Side 1 rows are rises above 30 % at percent x 100.
        EXPECT_GT(showcase.GetInt32(300000077, row), 3000);
      }
      if (side == 2) {
        EXPECT_LT(showcase.GetInt32(300000080, row), -1500);  // percent x 100 here
        EXPECT_GT(showcase.GetInt32(300000080, row), -9900);
      }
      // previousSellTime carries across pages, so sell times must never increase over the whole
      // walk, not only within a page.
      EXPECT_GE(previousSellTime, showcase.GetInt32(300000076, row));
      previousSellTime = showcase.GetInt32(300000076, row);
    }
  }
  EXPECT_EQ(sides, (std::set<int>{1, 2}));
}

TEST_F(RobotRepliesTest, CurveRunsDailyFromDecember2006WithPositiveLevels) {
  KivNetPack request = ListRequest(0, 10000);
  // The curve request carries 10000 in the stock-id field.
  request.SetInt32(10000, FIELD_STOCK_ID, 0);
  KivNetPack curve = GroupOf(Reply(DT_ROBOT_CURVE, request), {100010043});
  ASSERT_GT(curve.GetRecordCount(), 4000u);
  std::set<std::string> months;
  int64_t before = 0;
  for (uint32_t r = 0; r < curve.GetRecordCount(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    const int64_t day = curve.GetTime64(400000001, row);
    // Days must strictly increase, so no day repeats.
    EXPECT_GT(day, before);
    before = day;
    const BeijingDateTime t = ToBeijing(day);
    char month[16];
    // Months are keyed as year.month, for example 2006.12, so the set's first entry is the
    // earliest month.
    std::snprintf(month, sizeof month, "%d.%02d", t.year, t.month);
    months.insert(month);
    // Each of the three levels must be positive on every day.
    for (int32_t field : {300000116, 300000117, 300000118}) ASSERT_GT(curve.GetInt32(field, row), 0) << row;
  }
  EXPECT_EQ(*months.begin(), "2006.12");
  for (const char* tab : {"2007.10", "2008.10", "2026.03"}) EXPECT_EQ(months.count(tab), 1u) << tab;
}

TEST_F(RobotRepliesTest, SecurityIdsServeThatStocksRowsAcrossRobots) {
  // A stock some robot has traded: its rows, and only its, from every robot.
  KivNetPack own = Trades(7);
  ASSERT_GT(own.GetRecordCount(), 0u);
  const int32_t stock = own.GetInt32(300000001, 0);
  // Robot numbers run only to 100, so their bits above the 24th are zero; a nonzero value there
  // shows the id cannot be read as a robot number.
  ASSERT_NE(stock >> 24, 0);
  KivNetPack across = Trades(static_cast<StockId>(stock));
  ASSERT_GT(across.GetRecordCount(), 0u);
  // Every row must be this security's, whichever robot traded it.
  for (uint32_t r = 0; r < across.GetRecordCount(); ++r) EXPECT_EQ(across.GetInt32(300000001, int32_t(r)), stock);

  struct Case {
    const char* what;
    StockId id;
  } unknown[] = {{"robot number 0", 0}, {"a code no market lists", MakeStockId(999999, kMarketShanghai)}};
  for (const Case& c : unknown) {
    SCOPED_TRACE(c.what);
    for (uint32_t type : {DT_ROBOT_HOLDINGS, DT_ROBOT_TRADES}) {
      // An unknown robot number or an unlisted code must give a reply with no fields at all, not
      // an empty group.
      EXPECT_EQ(Reply(type, RobotRequest(c.id)).GetFieldCount(), 0u);
    }
  }
}

}  // namespace
}  // namespace kiv::standin::robot_reply_test
