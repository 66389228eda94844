// The stand-in's money-flow replies read with the terminal's own decoders:
// the rankings in their order and period, the pools by their rules, the
// market-risk cells at the ticker's levels; and a ranking asked over the
// link, as the terminal asks it, logged with its direction and period.
#include "tools/standin/serve/FlowReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "lists/model/MainForceRows.h"
#include "lists/model/MarketRiskCell.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

const int64_t kAfternoon = BeijingTime(2026, 3, 19, 14, 5, 0);

KivNetPack RankingRequest(int16_t direction, int period) {
  KivNetPack request;
  request.SetInt16(direction, FIELD_FIRST_ROW, 0);
  request.SetInt16(512, FIELD_ROW_COUNT, 0);
  request.SetInt16(static_cast<int16_t>(period), FIELD_SELECTOR, 0);
  return request;
}

class FlowRepliesTest : public ::testing::Test {
 protected:
  static MarketService& Service() {
    static MarketService service(20260319);
    return service;
  }
  // Every share quoted at the clock that traded within the period's
  // newest sessions of the market (one suspended through them has no flow
  // to rank), up to a list's rows.
  static size_t ListedShares(int period) {
    const int days[4] = {1, 5, 10, 20};
    const auto shares = Service().Shares().At(kAfternoon);
    std::set<int64_t> sessions;
    for (const ShareDays& s : *shares) {
      for (const MarketBar& bar : s.bars) sessions.insert(bar.time);
    }
    const int64_t oldest = *std::next(sessions.rbegin(), days[period] - 1);
    size_t quoted = 0;
    for (const ShareDays& s : *shares) quoted += s.quoted && !s.bars.empty() && s.bars.back().time >= oldest;
    return std::min<size_t>(quoted, kFlowListRows);
  }
};

TEST_F(FlowRepliesTest, RanksTheSharesByTheirPeriodsNetInflowShare) {
  for (int16_t direction : {int16_t{0}, int16_t{-1}}) {
    for (int period = 0; period < 4; ++period) {
      SCOPED_TRACE(::testing::Message() << "direction " << direction << ", period " << period);
      KivNetPack reply = Service().Reply(DT_ZHULI, RankingRequest(direction, period), kAfternoon);
      std::vector<kiv::FlowRow> rows;
      ASSERT_TRUE(kiv::DecodeFlowRows(reply, rows));
      ASSERT_EQ(rows.size(), ListedShares(period));
      ASSERT_GT(rows.size(), 100u);
      for (size_t r = 1; r < rows.size(); ++r) {
        if (direction < 0) {
          ASSERT_LE(rows[r - 1].share, rows[r].share) << r;
        } else {
          ASSERT_GE(rows[r - 1].share, rows[r].share) << r;
        }
      }
      EXPECT_FALSE(rows[0].name.empty());
      EXPECT_GT(rows[0].price, 0);
      EXPECT_NE(rows[0].share, 0);
      EXPECT_EQ(direction < 0, rows[0].share < 0);
    }
  }
  // The periods differ: the 1-day and 20-day leaders are not one list.
  KivNetPack one = Service().Reply(DT_ZHULI, RankingRequest(0, 0), kAfternoon);
  KivNetPack twenty = Service().Reply(DT_ZHULI, RankingRequest(0, 3), kAfternoon);
  std::vector<kiv::FlowRow> a, b;
  ASSERT_TRUE(kiv::DecodeFlowRows(one, a));
  ASSERT_TRUE(kiv::DecodeFlowRows(twenty, b));
  bool differ = false;
  for (size_t r = 0; r < 10; ++r) differ = differ || a[r].stock != b[r].stock;
  EXPECT_TRUE(differ);
}

TEST_F(FlowRepliesTest, PoolsTheSharesByTheirFiveAndTwentyDayShares) {
  for (uint32_t type : {DT_ZHULI_POOL_IN, DT_ZHULI_POOL_OUT}) {
    SCOPED_TRACE(type);
    KivNetPack reply = Service().Reply(type, KivNetPack(), kAfternoon);
    std::vector<kiv::PoolRow> rows;
    ASSERT_TRUE(kiv::DecodePoolRows(reply, rows));
    ASSERT_FALSE(rows.empty());
    ASSERT_LE(rows.size(), static_cast<size_t>(kFlowListRows));
    for (const kiv::PoolRow& row : rows) {
      if (type == DT_ZHULI_POOL_IN) {
        ASSERT_GT(row.shares[1], 500);  // 5-day share above 5 %, percent x 100
        ASSERT_GT(row.shares[3], 0);
      } else {
        ASSERT_LT(row.shares[1], -500);
        ASSERT_LT(row.shares[3], 0);
      }
      // Today's change in percent x 10000: within the widest daily limit.
      ASSERT_LE(std::abs(row.change), 200000);
    }
  }
}

TEST_F(FlowRepliesTest, ShowsTheEightIndicesAtTheTickersLevels) {
  KivNetPack reply = Service().Reply(DT_MARKET_RISK, KivNetPack(), kAfternoon);
  KivNetPack group;
  ASSERT_TRUE(reply.GetPack(group, GROUP_MARKET_RISK, 0));
  std::vector<kiv::RiskRow> rows;
  kiv::DecodeRiskRows(group, rows);
  const StockId order[] = {MakeStockId(1, 1),      MakeStockId(399001, 2), MakeStockId(300, 1), MakeStockId(399005, 2),
                           MakeStockId(399006, 2), MakeStockId(16, 1),     MakeStockId(905, 1), MakeStockId(399106, 2)};
  ASSERT_EQ(rows.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const kiv::RiskRow& row = rows[i];
    EXPECT_EQ(row.stock, order[i]);
    EXPECT_FALSE(row.name.empty());
    IndexQuote quote;
    ASSERT_TRUE(Service().Indices().QuoteAt(order[i], kAfternoon, &quote));
    EXPECT_EQ(row.value, quote.last);
    EXPECT_GT(row.volume, 0);
    EXPECT_GT(row.amount, 0);
    // The flows split the amount: the panel draws its disc.
    EXPECT_TRUE(kiv::RiskDrawsDisc(row.amount, row.inflow, row.outflow));
    EXPECT_LE(row.signal & 0xF, 4);
  }
  // 000001 sums all Shanghai shares: more than 上证50's fifty.
  EXPECT_GT(rows[0].amount, rows[5].amount);
}

TEST(FlowRepliesLinkTest, AnswersARankingAskedAsTheTerminalAsksIt) {
  StandinServer server(kiv::test::StandinAt(kAfternoon));
  CNetService service(NetTimings::Fast());
  ASSERT_NO_FATAL_FAILURE(kiv::test::ConnectToStandin(server, service));
  auto rows = std::make_shared<std::vector<kiv::FlowRow>>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(service.RequestZhuli(
      [rows, done](KivNetPack& payload, const uint32_t& type, const uint32_t&) {
        if (type == DT_ZHULI) kiv::DecodeFlowRows(payload, *rows);
        *done = true;
        return true;
      },
      -1, 512, 2));
  ASSERT_TRUE(kiv::test::WaitUntil([&] { return done->load(); }));
  EXPECT_GT(rows->size(), 100u);
  EXPECT_LE(rows->size(), static_cast<size_t>(kFlowListRows));
  const std::vector<LoggedRequest> logged = server.RequestsOfType(DT_ZHULI);
  ASSERT_EQ(logged.size(), 1u);
  KivNetPack payload(logged[0].payload);
  EXPECT_EQ(static_cast<int16_t>(payload.GetUInt16(FIELD_FIRST_ROW, 0)), -1);
  EXPECT_EQ(payload.GetUInt16(FIELD_SELECTOR, 0), 2);
  kiv::test::DisconnectFromStandin(server, service);
}

}  // namespace
}  // namespace kiv::standin
