// The intraday alert model: which events of a minute path raise which kind,
// with which text; that an earlier clock sees exactly the day's alerts up to
// its minute; that indices raise only their two kinds and shares every other.
#include "tools/standin/market/Alerts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/market/MarketTime.h"

namespace kiv::standin {
namespace {

constexpr uint64_t kAlertSeed = 20050104;
constexpr int32_t kClose = 100000;  // 10 yuan x 10000

// A whole session flat at the previous close, 100 lots a minute, a 10 % band.
IntradaySession FlatSession() {
  IntradaySession session;
  session.day = DaysFromCivil(2026, 3, 19);
  session.opened = true;
  session.minutes = 240;
  session.previousClose = kClose;
  session.limitUp = 110000;
  session.limitDown = 90000;
  session.path.assign(PriceHistory::kPathPoints, kClose);
  session.volumes.assign(PriceHistory::kPathPoints, 100);
  session.amounts.assign(PriceHistory::kPathPoints, 100 * 100 * 10);
  session.dayVolume = 100 * 240;
  return session;
}

Security ShareOf(SecurityGroup group) {
  Security security;
  security.id = MakeStockId(600000, kMarketShanghai);
  security.group = group;
  return security;
}

struct PathStep {
  int from;       // path points from this one on
  int32_t price;  // take this price
};

struct AlertCase {
  const char* name;
  SecurityGroup group;
  std::vector<PathStep> steps;
  std::vector<std::pair<int, int32_t>> expected;  // (minute, kind) of the path's kinds
  std::string firstText;
};

class AlertKindTest : public ::testing::TestWithParam<AlertCase> {};

// Hashed book and trade alerts (10 to 15) come on their own; the table
// checks the kinds a path raises.
bool PathKind(int32_t kind) { return kind < kAlertBigAsk || kind > kAlertBigSell; }

TEST_P(AlertKindTest, RaisesTheKindsOfItsPath) {
  const AlertCase& c = GetParam();
  IntradaySession session = FlatSession();
  for (const PathStep& step : c.steps) {
    for (int m = step.from; m < PriceHistory::kPathPoints; ++m) session.path[static_cast<size_t>(m)] = step.price;
  }
  std::vector<std::pair<int, int32_t>> kinds;
  std::string firstText;
  for (const IntradayAlert& alert : AlertsOfSession(kAlertSeed, ShareOf(c.group), session)) {
    if (!PathKind(alert.kind)) continue;
    if (kinds.empty()) firstText = alert.text;
    kinds.emplace_back(alert.minute, alert.kind);
  }
  EXPECT_EQ(kinds, c.expected);
  EXPECT_EQ(firstText, c.firstText);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AlertKindTest,
    ::testing::Values(
        AlertCase{"RiseFromTheCloseIsARocket", SecurityGroup::kShShare, {{10, 102000}}, {{10, kAlertRocket}}, "+2.00%"},
        AlertCase{"RiseFromBelowIsARebound",
                  SecurityGroup::kShShare,
                  {{1, 97000}, {10, 99000}},
                  {{1, kAlertDrop}, {10, kAlertRebound}},
                  "-3.00%"},
        AlertCase{
            "FallFromAboveIsADive", SecurityGroup::kShShare, {{1, 101000}, {10, 99000}}, {{10, kAlertDive}}, "-2.00%"},
        AlertCase{"FallFromTheCloseIsADrop", SecurityGroup::kShShare, {{10, 98000}}, {{10, kAlertDrop}}, "-2.00%"},
        AlertCase{"SmallMovesRaiseNothing", SecurityGroup::kShShare, {{10, 101000}, {30, 100000}}, {}, ""},
        AlertCase{"TouchingAndLeavingTheUpperLimit",
                  SecurityGroup::kShShare,
                  {{20, 110000}, {40, 109000}},
                  {{20, kAlertLimitUp}, {20, kAlertRocket}, {40, kAlertLimitUpOpened}},
                  "+10.00%"},
        AlertCase{"TouchingAndLeavingTheLowerLimit",
                  SecurityGroup::kShShare,
                  {{20, 90000}, {40, 91000}},
                  {{20, kAlertLimitDown}, {20, kAlertDrop}, {40, kAlertLimitDownOpened}},
                  "-10.00%"},
        AlertCase{"IndexRiseLiftsTheIndex", SecurityGroup::kShIndex, {{130, 100400}}, {{130, kAlertIndexUp}}, "+0.40%"},
        AlertCase{
            "SectorFallPressesIt", SecurityGroup::kIndustrySector, {{130, 99600}}, {{130, kAlertIndexDown}}, "-0.40%"},
        AlertCase{"KindDoesNotRepeatWithinItsCooldown",
                  SecurityGroup::kShShare,
                  {{10, 102000}, {12, 104000}},
                  {{10, kAlertRocket}, {16, kAlertRocket}},
                  "+2.00%"}),
    [](const ::testing::TestParamInfo<AlertCase>& info) { return std::string(info.param.name); });

// A heavy minute raises 8 or 9 by the sign of its main-force net, and only
// when that net is a large share of it; a minute of ordinary lots never.
TEST(HeavyMinuteAlertTest, FollowsTheMinutesMainForceNet) {
  const IntradaySession flat = FlatSession();
  const Security share = ShareOf(SecurityGroup::kShShare);
  int buying = 0, selling = 0, quiet = 0;
  for (int m = 30; m < 200 && (buying == 0 || selling == 0 || quiet == 0); ++m) {
    const double net = MinuteFlowShare(kAlertSeed, share.id, flat.day, m, kClose, kClose);
    int32_t expected = -1;
    if (net >= kHeavyFlowShare) expected = kAlertHeavyBuying;
    if (net <= -kHeavyFlowShare) expected = kAlertHeavySelling;
    if (std::abs(net) < kHeavyFlowShare / 2) expected = -2;
    if (expected == -1) continue;
    for (int64_t lots : {int64_t(100), int64_t(1000)}) {
      IntradaySession session = flat;
      session.volumes[static_cast<size_t>(m)] = lots;
      session.dayVolume += lots - 100;
      bool raised = false;
      for (const IntradayAlert& alert : AlertsOfSession(kAlertSeed, share, session)) {
        if (alert.kind != kAlertHeavyBuying && alert.kind != kAlertHeavySelling) continue;
        EXPECT_EQ(alert.minute, m);
        EXPECT_EQ(alert.kind, expected);
        // It carries the net that raised it, in lots.
        const int64_t netLots =
            std::llround(std::fabs(MinuteFlowShare(kAlertSeed, share.id, flat.day, m, kClose, kClose)) * lots);
        EXPECT_EQ(alert.text, std::to_string(netLots) + "\xca\xd6");
        raised = true;
      }
      EXPECT_EQ(raised, lots == 1000 && expected >= 0) << m << " " << lots;
    }
    (expected == kAlertHeavyBuying ? buying : expected == kAlertHeavySelling ? selling : quiet) += 1;
  }
  EXPECT_GT(buying, 0);
  EXPECT_GT(selling, 0);
  EXPECT_GT(quiet, 0);
}

TEST(AlertTimeTest, PathPointsMapOntoBothSessions) {
  const std::vector<std::pair<int, int32_t>> cases = {{0, 930},    {1, 931},    {30, 1000}, {120, 1130},
                                                      {121, 1301}, {180, 1400}, {240, 1500}};
  for (const auto& [minute, hhmm] : cases) EXPECT_EQ(HhmmOfPathPoint(minute), hhmm) << minute;
}

TEST(AlertSessionTest, NothingBeforeTheOpenOrFromAMalformedSession) {
  IntradaySession closed = FlatSession();
  closed.opened = false;
  EXPECT_TRUE(AlertsOfSession(kAlertSeed, ShareOf(SecurityGroup::kShShare), closed).empty());
  IntradaySession shortPath = FlatSession();
  shortPath.path.resize(100);
  EXPECT_TRUE(AlertsOfSession(kAlertSeed, ShareOf(SecurityGroup::kShShare), shortPath).empty());
  IntradaySession noClose = FlatSession();
  noClose.previousClose = 0;
  EXPECT_TRUE(AlertsOfSession(kAlertSeed, ShareOf(SecurityGroup::kShShare), noClose).empty());
}

// The synthetic market: an earlier clock shows a prefix of the day, shares
// raise every kind but the indices' over a few days, and indices only theirs.
class ModelAlertsTest : public ::testing::Test {
 protected:
  static Universe& Market() {
    static Universe universe(kAlertSeed);
    return universe;
  }
  static PriceHistory& Prices() {
    static PriceHistory prices(Market());
    return prices;
  }
};

TEST_F(ModelAlertsTest, EarlierClockSeesTheDaySoFar) {
  const Security& share = *Market().Find(MakeStockId(600000, kMarketShanghai));
  IntradaySession whole;
  ASSERT_TRUE(Prices().SessionAt(share.id, BeijingTime(2026, 3, 19, 15, 30, 0), &whole));
  const std::vector<IntradayAlert> day = AlertsOfSession(kAlertSeed, share, whole);
  ASSERT_FALSE(day.empty());
  for (const auto& [hour, minute] : std::vector<std::pair<int, int>>{{9, 45}, {11, 0}, {12, 0}, {14, 5}}) {
    IntradaySession session;
    ASSERT_TRUE(Prices().SessionAt(share.id, BeijingTime(2026, 3, 19, hour, minute, 0), &session));
    const std::vector<IntradayAlert> sofar = AlertsOfSession(kAlertSeed, share, session);
    size_t expected = 0;
    while (expected < day.size() && day[expected].minute <= session.minutes) ++expected;
    ASSERT_EQ(sofar.size(), expected) << hour << ":" << minute;
    for (size_t i = 0; i < sofar.size(); ++i) {
      EXPECT_EQ(sofar[i].minute, day[i].minute);
      EXPECT_EQ(sofar[i].kind, day[i].kind);
      EXPECT_EQ(sofar[i].text, day[i].text);
    }
  }
}

TEST_F(ModelAlertsTest, SharesRaiseEveryShareKind) {
  std::set<int32_t> kinds;
  size_t shares = 0;
  for (const Security& security : Market().Securities()) {
    if (!IsAShareGroup(security.group) || ++shares > 240) continue;
    // Seven sessions, so that the rare kinds (a limit-down touched) show too.
    for (int day : {11, 12, 13, 16, 17, 18, 19}) {
      IntradaySession session;
      if (!Prices().SessionAt(security.id, BeijingTime(2026, 3, day, 15, 30, 0), &session)) continue;
      for (const IntradayAlert& alert : AlertsOfSession(kAlertSeed, security, session)) kinds.insert(alert.kind);
    }
  }
  std::set<int32_t> expected;
  for (int32_t k = 0; k < kAlertIndexUp; ++k) expected.insert(k);
  EXPECT_EQ(kinds, expected);
}

}  // namespace
}  // namespace kiv::standin
