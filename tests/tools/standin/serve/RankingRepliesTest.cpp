// The ranking replies as the terminal reads them, at one clock: the change
// ranking of each segment holds exactly its securities, ordered by change,
// each at the last price its own quote gives, high and low in thousandths;
// the pools hold the shares their signal words put there; the return rates
// are ordered by the period asked; the sectors are market 4's of the kind
// asked with the reply's clock. Anything else asked gets an empty group.
// The hourly pools' JSON keeps within the budget asked. The peak memory of
// the whole-market replies is measured in a child, and a ranking whose
// first build outlasts the client's inactivity time-out leaves the link up.
#include "tools/standin/serve/RankingReplies.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lists/model/RankingFields.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "tests/support/CaseName.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/StandinLink.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/Pools.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::ranking_reply_test {
namespace {

const int64_t kAfternoon = BeijingTime(2026, 3, 19, 14, 5, 0);  // a Thursday

using testing::Arrived;

KivNetPack ListRequest(int selector, int count = 600) { return testing::ListRequest(selector, count); }

KivNetPack RiseRequest(int segment) {
  KivNetPack request;
  request.SetInt16(static_cast<int16_t>(segment), FIELD_RISE_SELECTOR, 0);
  return request;
}

// The reply's row group, as it arrives; found false without it.
KivNetPack Group(const KivNetPack& reply, int32_t group, bool* found) {
  KivNetPack loaded = Arrived(reply);
  KivNetPack rows;
  *found = loaded.GetPack(rows, group, 0);
  return rows;
}

// One service for the file: the whole-market days are computed once.
MarketService& Service() {
  static MarketService service(20050104);
  return service;
}

struct SegmentCase {
  const char* name;
  int segment;
};

class RiseSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(RiseSegmentTest, ListsTheSegmentsSecuritiesByChange) {
  MarketService& service = Service();
  const int segment = GetParam().segment;
  bool found = false;
  KivNetPack rows = Group(service.Reply(DT_RISE, RiseRequest(segment), kAfternoon), GROUP_RISE_ROWS, &found);
  ASSERT_TRUE(found);
  std::set<StockId> expected;
  const int32_t today = 20260319;
  for (const Security& s : service.GetUniverse().Securities()) {
    if (InRiseSegment(s, segment) && s.listDate <= today) expected.insert(s.id);
  }
  std::set<StockId> listed;
  int32_t previous = INT32_MAX;
  for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    listed.insert(static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r)));
    const int32_t change = rows.GetInt32(FIELD_RISE_CHANGE, r);
    EXPECT_LE(change, previous) << "row " << r;
    previous = change;
  }
  EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(Segments, RiseSegmentTest,
                         ::testing::Values(SegmentCase{"shanghai_a", 17}, SegmentCase{"shanghai_bonds", 19},
                                           SegmentCase{"shenzhen_a", 33}, SegmentCase{"shenzhen_bonds", 35},
                                           SegmentCase{"chinext", 65}, SegmentCase{"sme", 67},
                                           SegmentCase{"all_a", 53}),
                         ::kiv::test::CaseName());

TEST(RankingRepliesTest, RankingRowsAgreeWithTheSharesOwnQuoteAndDayBar) {
  MarketService& service = Service();
  bool found = false;
  KivNetPack rows = Group(service.Reply(DT_RISE, RiseRequest(67), kAfternoon), GROUP_RISE_ROWS, &found);
  ASSERT_TRUE(found);
  ASSERT_GT(rows.GetRecordCount(), 5u);
  // A few rows, first and last: each share's own history is memoised.
  for (int32_t r : {0, 1, static_cast<int32_t>(rows.GetRecordCount()) - 1}) {
    SCOPED_TRACE(r);
    const StockId id = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r));
    MarketQuote quote;
    ASSERT_TRUE(service.Prices().QuoteAt(id, kAfternoon, &quote));
    EXPECT_EQ(rows.GetInt32(FIELD_LAST_PRICE, r), quote.last);
    EXPECT_EQ(rows.GetInt32(FIELD_PREV_CLOSE, r), quote.previousClose);
    const std::vector<MarketBar> day = service.Prices().Bars(id, BarPeriod::kDay, kAfternoon, 1);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(rows.GetInt32(FIELD_RISE_HIGH, r), day[0].high / 10);  // thousandths
    EXPECT_EQ(rows.GetInt32(FIELD_RISE_LOW, r), day[0].low / 10);
    EXPECT_EQ(rows.GetInt32(FIELD_RISE_OPEN, r), day[0].open);
    EXPECT_EQ(rows.GetInt64(FIELD_RISE_AMOUNT, r), day[0].amount);
    EXPECT_LT(rows.GetInt32(FIELD_RISE_BID, r), rows.GetInt32(FIELD_RISE_ASK, r));
  }
}

TEST(RankingRepliesTest, AnswersWhatItDoesNotKnowWithAnEmptyGroup) {
  MarketService& service = Service();
  const struct {
    uint32_t type;
    KivNetPack request;
    int32_t group;
  } cases[] = {{DT_RISE, RiseRequest(18), GROUP_RISE_ROWS},
               {DT_POOL_FORE, ListRequest(2), GROUP_POOL_ROWS},
               {DT_GENRE, ListRequest(3), GROUP_GENRE_ROWS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    bool found = false;
    KivNetPack rows = Group(service.Reply(c.type, c.request, kAfternoon), c.group, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(rows.GetRecordCount(), 0u);
  }
}

// The days the pools were cut from, by share.
const ShareDays* DaysOf(const std::vector<ShareDays>& all, StockId id) {
  for (const ShareDays& s : all) {
    if (s.security->id == id) return &s;
  }
  return nullptr;
}

TEST(RankingRepliesTest, PoolsHoldTheSharesTheirSignalsPutThere) {
  MarketService& service = Service();
  const std::shared_ptr<const std::vector<ShareDays>> all = service.Shares().At(kAfternoon);
  const struct {
    uint32_t type;
    int selector;
    uint32_t entryState;  // the entry bar's short-term state, 0: none checked
  } cases[] = {{DT_POOL_BUY, 100, 1},
               {DT_POOL_RISK, 100, 3},
               {DT_POOL_FORE, 1, 0},
               {DT_POOL_FORE, 3, 0},
               {DT_POOL_CHANCE, 0, 0}};
  std::set<StockId> longPre, shortPre;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.selector);
    bool found = false;
    KivNetPack rows = Group(service.Reply(c.type, ListRequest(c.selector), kAfternoon), GROUP_POOL_ROWS, &found);
    ASSERT_TRUE(found);
    EXPECT_GT(rows.GetRecordCount(), 0u);
    EXPECT_LE(rows.GetRecordCount(), 600u);
    for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
      const int32_t r = static_cast<int32_t>(i);
      const StockId id = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r));
      const ShareDays* days = DaysOf(*all, id);
      ASSERT_NE(days, nullptr);
      EXPECT_EQ(rows.GetInt32(FIELD_LAST_PRICE, r), days->quote.last);
      std::string name;
      ASSERT_TRUE(rows.GetString(name, FIELD_STOCK_NAME, r));
      EXPECT_LE(name.size(), 11u);
      if (c.entryState != 0) {
        const int64_t entry = rows.GetInt64(FIELD_POOL_ENTRY_TIME, r);
        const auto bar =
            std::find_if(days->bars.begin(), days->bars.end(), [entry](const MarketBar& b) { return b.time == entry; });
        ASSERT_NE(bar, days->bars.end());
        EXPECT_EQ(bar->signal & 0xF, c.entryState);
      }
      if (c.type == DT_POOL_CHANCE) {
        const int32_t style = rows.GetInt32(FIELD_POOL_STYLE, r);
        EXPECT_TRUE((style & ~0x1F) == 0 && (style & 0x18) != 0x18) << style;
        EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(style & 7)), 1) << style;
      }
      if (c.type == DT_POOL_FORE) (c.selector == 1 ? longPre : shortPre).insert(id);
    }
  }
  for (StockId id : longPre) EXPECT_EQ(shortPre.count(id), 0u);
}

TEST(RankingRepliesTest, ReturnRatesAreOrderedByThePeriodAsked) {
  MarketService& service = Service();
  const int32_t fields[] = {FIELD_RETURN_YEAR, FIELD_RETURN_HALF_YEAR, FIELD_RETURN_QUARTER};
  for (int period = 0; period < 3; ++period) {
    SCOPED_TRACE(period);
    bool found = false;
    KivNetPack rows =
        Group(service.Reply(DT_INCOME_RATE, ListRequest(period, 2000), kAfternoon), GROUP_INCOME_RATE_ROWS, &found);
    ASSERT_TRUE(found);
    EXPECT_GT(rows.GetRecordCount(), 100u);
    for (uint32_t i = 1; i < rows.GetRecordCount(); ++i) {
      EXPECT_GE(rows.GetInt32(fields[period], static_cast<int32_t>(i - 1)),
                rows.GetInt32(fields[period], static_cast<int32_t>(i)));
    }
    // A total loss is the worst a long trade gives.
    for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
      EXPECT_GE(rows.GetInt32(fields[period], static_cast<int32_t>(i)), -10000);
    }
  }
}

TEST(RankingRepliesTest, SectorsAreMarketFoursOfTheKindWithTheReplysClock) {
  MarketService& service = Service();
  const struct {
    int kind;
    uint32_t count;
    uint32_t firstCode;
  } cases[] = {{0, 28, 880001}, {1, 31, 881001}, {2, 20, 882001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    KivNetPack reply = Arrived(service.Reply(DT_GENRE, ListRequest(c.kind, 200), kAfternoon));
    EXPECT_EQ(reply.GetInt64(FIELD_GENRE_REPLY_TIME, 0), kAfternoon);
    KivNetPack rows;
    ASSERT_TRUE(reply.GetPack(rows, GROUP_GENRE_ROWS, 0));
    ASSERT_EQ(rows.GetRecordCount(), c.count);
    int32_t previous = INT32_MAX;
    for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
      const int32_t r = static_cast<int32_t>(i);
      const StockId id = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r));
      EXPECT_EQ(StockMarket(id), kMarketFourthBoard);
      EXPECT_GE(StockCode(id), c.firstCode);
      EXPECT_LT(StockCode(id), c.firstCode + c.count);
      EXPECT_LE(rows.GetInt32(FIELD_GENRE_CHANGE, r), previous);
      previous = rows.GetInt32(FIELD_GENRE_CHANGE, r);
      EXPECT_GT(rows.GetInt64(FIELD_GENRE_AMOUNT, r), 0);
    }
  }
}

TEST(RankingRepliesTest, HourlyPoolsKeepWithinTheBudgetAsked) {
  MarketService& service = Service();
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    const nlohmann::json all = nlohmann::json::parse(HourPoolJson(service.Shares(), side, 2000, kAfternoon));
    const nlohmann::json few = nlohmann::json::parse(HourPoolJson(service.Shares(), side, 3, kAfternoon));
    ASSERT_GT(all["count"].get<int>(), 3);
    EXPECT_EQ(all["count"].get<int>(), static_cast<int>(all["values"].size()));
    EXPECT_EQ(few["count"].get<int>(), 3);
    EXPECT_EQ(few["values"].size(), 3u);
    EXPECT_EQ(few["total"], all["total"]);
    for (const nlohmann::json& v : all["values"]) {
      const double price = v["price"].get<double>();
      const double last = v["lastPrice"].get<double>();
      EXPECT_TRUE(side == 1 ? price > last : price < last);
    }
  }
  EXPECT_EQ(nlohmann::json::parse(HourPoolJson(service.Shares(), 5, 100, kAfternoon))["count"].get<int>(), 0);
}

TEST(RankingRepliesTest, WholeMarketRepliesStayWithinTheirMemory) {
  const kiv::test::ChildRun run = kiv::test::RunInChild([] {
    MarketService service(20050104);
    size_t rows = 0;
    KivNetPack reply = service.Reply(DT_RISE, RiseRequest(53), kAfternoon);
    KivNetPack group;
    if (reply.GetPack(group, GROUP_RISE_ROWS, 0)) rows += group.GetRecordCount();
    for (int kind = 0; kind < 3; ++kind) {
      KivNetPack sectors = service.Reply(DT_GENRE, ListRequest(kind, 200), kAfternoon);
      if (sectors.GetPack(group, GROUP_GENRE_ROWS, 0)) rows += group.GetRecordCount();
    }
    return std::to_string(rows);
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  std::printf("whole-market replies: %s\n", run.Describe().c_str());
  if (kiv::test::kPeakBoundsHold) {
    EXPECT_LT(run.peakGrowth, 64u * kiv::test::kMiB);
  }
}

TEST(RankingRepliesTest, TheLinkKeepsItsHeartbeatWhileARankingIsBuilt) {
  using namespace std::chrono_literals;
  StandinServer server(StandinOptions{});
  // The client closes a link that hears nothing for a whole time-out. It is
  // ten heartbeats long, so that a loaded machine stalling the client's
  // heartbeat for a moment never closes the link (a time-out of 500 ms
  // against heartbeats every 200 ms did, now and then, in a full parallel
  // run); the build below outlasts two of them.
  NetTimings timings = NetTimings::Fast();
  timings.inactivityTimeout = 10 * timings.heartbeatInterval;
  CNetService service(timings);
  ASSERT_NO_FATAL_FAILURE(kiv::test::ConnectToStandin(server, service));
  std::atomic<bool> building{false};
  std::atomic<uint64_t> heardWhileBuilding{0};
  // The build lasts two time-outs and until the server has answered ten
  // heartbeats meanwhile, which it can only do while its I/O thread is free
  // (bounded, so that a link that is not answered fails the test instead of
  // hanging it).
  server.SetReplyOverride(DT_RISE, [&](const LoggedRequest&) {
    building = true;
    const uint64_t before = server.HeartbeatsReceived();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2 * timings.inactivityTimeout);
    server.WaitForHeartbeats(before + 10, 60s);
    heardWhileBuilding = server.HeartbeatsReceived() - before;
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * timings.inactivityTimeout);
    return KivNetPack();
  });
  std::atomic<bool> answered{false};
  ASSERT_TRUE(service.RequestRise(
      [&](KivNetPack&, const uint32_t&, const uint32_t&) {
        answered = true;
        return true;
      },
      53));
  ASSERT_TRUE(kiv::test::WaitUntil([&] { return building.load(); }));
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return answered.load(); }));
  EXPECT_GE(heardWhileBuilding.load(), 10u) << "heartbeats answered while the ranking was built";
  EXPECT_EQ(server.AcceptedConnectionCount(), 1u) << "the link was closed and made again";
  kiv::test::DisconnectFromStandin(server, service);
}

}  // namespace
}  // namespace kiv::standin::ranking_reply_test
