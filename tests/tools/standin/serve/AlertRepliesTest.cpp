// The intraday alerts of the whole market (20000035): the newest fifty,
// newest first, each one of its security's own alerts of the day (kinds 16
// and 17 for indices alone), priced as the quote at the same clock; and the
// sessions over every share the reply is made from, which agree with each
// share's own at any clock.
#include "tools/standin/serve/AlertReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::standin::alert_reply_test {
namespace {

// 14:05, which bounds the hhmm of every row (1405) in the first test.
const int64_t kAfternoon = BeijingTime(2026, 3, 19, 14, 5, 0);

struct AlertRow {
  StockId id;
  int32_t price, change, hhmm, kind;
  std::string text;
};

// Reads each row of the 100010041 table; the text field is read with GetString after the numeric
// fields are set.
std::vector<AlertRow> Rows(const KivNetPack& reply) {
  return testing::RowsOf<AlertRow>(reply, {100010041}, [](KivNetPack& rows, int32_t r) {
    AlertRow a{StockId(rows.GetInt32(FIELD_STOCK_ID, r)),
               rows.GetInt32(300000037, r),
               rows.GetInt32(300000074, r),
               rows.GetInt32(300000025, r),
               rows.GetInt32(300000109, r),
               {}};
    rows.GetString(a.text, 700000018, r);
    return a;
  });
}

// One service shared by every test as a function-local static, built on first use.
MarketService& Service() {
  static MarketService service(20050104);
  return service;
}

TEST(AlertReplyTest, ListsTheNewestFiftyOfTheMarketAsItsSecuritiesOwnAlerts) {
  const std::vector<AlertRow> rows = Rows(Service().Reply(DT_SHORT_EX_LIST, KivNetPack(), kAfternoon));
  ASSERT_EQ(rows.size(), size_t(kAlertReplyRows));
  for (size_t i = 0; i < rows.size(); ++i) {
    const AlertRow& row = rows[i];
    SCOPED_TRACE(i);
    if (i > 0) {
      // Equal minutes are allowed, since several alerts can share one hhmm.
      EXPECT_LE(row.hhmm, rows[i - 1].hhmm) << "newest first";
    }
    EXPECT_LE(row.hhmm, 1405);
    const Security* s = Service().GetUniverse().Find(row.id);
    ASSERT_NE(s, nullptr);
    const bool index = IsIndexGroup(s->group);
    EXPECT_EQ(row.kind >= 16, index) << "kinds 16 and 17 are the indices'";
    // The rest is read from each security's whole history: the first ten
    // rows (and every index's) stand for all.
    if (i >= 10 && !index) continue;
    IntradaySession session;
    ASSERT_TRUE(Service().Prices().SessionAt(row.id, kAfternoon, &session));
    // An index's session is shaped by Indices before its alerts are drawn; only then is it
    // compared with the row.
    if (index) Service().Indices().ShapeSession(row.id, kAfternoon, session);
    bool found = false;
    for (const IntradayAlert& a : AlertsOfSession(20050104, *s, session)) {
      // A row matches when any alert of the session has the same minute, kind and text; |= keeps
      // scanning, but one match is enough.
      found |= a.hhmm == row.hhmm && a.kind == row.kind && a.text == row.text;
    }
    EXPECT_TRUE(found) << row.id << " " << row.hhmm << " " << row.kind;
    if (!index) {
      MarketQuote quote;
      ASSERT_TRUE(Service().Prices().QuoteAt(row.id, kAfternoon, &quote));
      EXPECT_EQ(row.price, quote.last);
      // change is in hundredths of a percent: a previous close of 100000 and a last price of
      // 101000 give 100. The tolerance of 1 covers rounding.
      EXPECT_NEAR(row.change, double(quote.last - quote.previousClose) / quote.previousClose * 10000, 1);
    }
  }
}

TEST(AlertReplyTest, NoAlertIsLaterThanTheClock) {
  const int64_t morning = BeijingTime(2026, 3, 19, 9, 45, 0);
  for (const AlertRow& row : Rows(Service().Reply(DT_SHORT_EX_LIST, KivNetPack(), morning))) {
    EXPECT_LE(row.hhmm, 945);
    // At 9:45, every alert must fall between 9:31 and 9:45.
    EXPECT_GE(row.hhmm, 931);
  }
}

struct Clock {
  const char* name;
  int64_t at;
};

TEST(AlertReplyTest, EveryShareSessionIsItsOwnAtAnyClock) {
  MarketService& service = Service();
  const Clock clocks[] = {
      {"afternoon", kAfternoon},
      {"before the open", BeijingTime(2026, 3, 19, 9, 10, 0)},
      {"lunch", BeijingTime(2026, 3, 19, 12, 0, 0)},
      {"after the close", BeijingTime(2026, 3, 19, 16, 0, 0)},
      {"a Saturday", BeijingTime(2026, 3, 21, 10, 0, 0)},
  };
  for (const Clock& clock : clocks) {
    SCOPED_TRACE(clock.name);
    // SessionsAt gives one session per share, in the order of Shares(). Three positions are
    // sampled: the first share, one a third of the way in, and the last.
    const std::vector<IntradaySession> sessions = service.Shares().SessionsAt(clock.at);
    const std::vector<const Security*>& shares = service.Shares().Shares();
    ASSERT_EQ(sessions.size(), shares.size());
    for (size_t i : {size_t(0), shares.size() / 3, shares.size() - 1}) {
      IntradaySession own;
      ASSERT_TRUE(service.Prices().SessionAt(shares[i]->id, clock.at, &own));
      EXPECT_EQ(sessions[i].day, own.day);
      EXPECT_EQ(sessions[i].opened, own.opened);
      EXPECT_EQ(sessions[i].minutes, own.minutes);
      EXPECT_EQ(sessions[i].previousClose, own.previousClose);
      EXPECT_EQ(sessions[i].limitUp, own.limitUp);
      EXPECT_EQ(sessions[i].path, own.path);
      EXPECT_EQ(sessions[i].volumes, own.volumes);
      EXPECT_EQ(sessions[i].amounts, own.amounts);
    }
  }
}

}  // namespace
}  // namespace kiv::standin::alert_reply_test
