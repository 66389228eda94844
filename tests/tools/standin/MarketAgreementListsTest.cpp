// One market, as a new user waits and reads it: the default watch list
// raises alerts as the session moves, names fit their sectors, every F10
// section is written from the share's own figures, and the lists that
// describe one another agree (pools and their flags, the hourly change, the
// market's alerts and their sizes, the insiders' names).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lists/model/RankingFields.h"
#include "lists/model/WatchQuotePack.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/sys/CodePage.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/Executives.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/Pools.h"
#include "tools/standin/serve/AlertReplies.h"
#include "tools/standin/serve/DataRoutes.h"
#include "tools/standin/serve/F10Replies.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/RankingReplies.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::agreement_lists_test {
namespace {

const int64_t kRunClock = BeijingTime(2026, 3, 19, 14, 5, 0);  // the README's run command

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

using testing::GroupOf;
using testing::ListRequest;

std::set<StockId> Members(KivNetPack rows) {
  std::set<StockId> out;
  for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) out.insert(StockId(rows.GetInt32(FIELD_STOCK_ID, int32_t(r))));
  return out;
}

// The watch list every account starts with, as the terminal asks for it.
std::vector<OwnStockQuote> DefaultWatchQuotes(int64_t now) {
  KivNetPack asked;
  int32_t row = 0;
  for (const WatchItem& item : Accounts(kRunClock).WatchList(10001)) {
    asked.SetInt32(static_cast<int32_t>(item.stockId), FIELD_STOCK_ID, row);
    asked.SetInt32(20260319, FIELD_ROW_DATE, row++);
  }
  KivNetPack request;
  request.SetPack(asked, FIELD_OWN_STOCK_ROWS, 0);
  KivNetPack reply = testing::Arrived(Service().Reply(DT_OWN_STOCKS, request, now));
  std::vector<OwnStockQuote> quotes;
  EXPECT_TRUE(DecodeOwnStockReply(reply, &quotes));
  return quotes;
}

// A user who waits sees pop-ups: within half an hour of the run command's
// clock a stock of the default list raises a signal it lacked a minute
// before (the terminal's own rule), and over the rest of the afternoon more
// than one of them does.
TEST(MarketAgreementTest, TheDefaultWatchListRaisesAlertsAsTheSessionMoves) {
  std::vector<OwnStockQuote> before = DefaultWatchQuotes(kRunClock);
  ASSERT_EQ(before.size(), 3u);
  int firstAt = -1;
  std::set<StockId> raised;
  for (int minute = 1; minute <= 55; ++minute) {
    const std::vector<OwnStockQuote> now = DefaultWatchQuotes(kRunClock + 60 * minute);
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (NewAlertBits(now[i].flags, before[i].flags) == 0) continue;
      raised.insert(now[i].stock);
      if (firstAt < 0) firstAt = minute;
    }
    before = now;
  }
  std::printf("first new signal %d minutes after 14:05; %zu of 3 stocks raised one by 15:00\n", firstAt, raised.size());
  EXPECT_GE(firstAt, 1);
  EXPECT_LE(firstAt, 30);
  EXPECT_GE(raised.size(), 2u);
}

// A name carries its own industry's word or none; the sectors are named.
TEST(MarketAgreementTest, NamesFitTheirIndustries) {
  size_t shares = 0, withWord = 0;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (s.industry < 0) continue;
    ++shares;
    for (int k = 0; k < kIndustryCount; ++k) {
      for (const std::string& word : IndustryWords(k)) {
        if (s.name.find(word) == std::string::npos) continue;
        EXPECT_EQ(k, s.industry) << GbkToUtf8(s.name) << " in " << GbkToUtf8(IndustryName(s.industry));
        withWord += k == s.industry;
      }
    }
  }
  EXPECT_GT(withWord, shares / 2) << "most names say their trade";
  for (int k = 0; k < kIndustryCount; ++k) {
    const Security* sector = Service().GetUniverse().Find(MakeStockId(880001 + uint32_t(k), kMarketFourthBoard));
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(sector->name, IndustryName(k));
  }
}

// The body of a marked section (up to the next mark), or empty.
std::string Section(const std::string& text, const std::string& title) {
  const std::string mark = "☆" + title + "☆";
  const size_t at = text.find(mark);
  if (at == std::string::npos) return std::string();
  const size_t from = at + mark.size();
  const size_t end = text.find("☆", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Every F10 section is written from the share's own figures: the sector
// names, dates no later than the clock, the dividends of the ex-rights
// table, no placeholder, and no section the same for two shares.
TEST(MarketAgreementTest, EveryF10SectionIsWrittenFromTheSharesFigures) {
  const Universe& u = Service().GetUniverse();
  std::vector<const Security*> shares = {u.Find(MakeStockId(600000, kMarketShanghai)), u.Find(MakeStockId(2, 2)),
                                         u.Find(MakeStockId(300750, 2)), u.Find(F10LongTextStock(u))};
  std::map<std::string, std::string> seen;  // section body -> the share that had it
  const std::regex date("(\\d{4})-(\\d{2})-(\\d{2})");
  for (const Security* s : shares) {
    ASSERT_NE(s, nullptr);
    SCOPED_TRACE(StockCode(s->id));
    const std::string text = F10Text(u, *s, Service().Finance(), Service().Prices(), kRunClock);
    EXPECT_EQ(text.find("部分资料"), std::string::npos);
    EXPECT_EQ(text.find("示例"), std::string::npos);
    EXPECT_NE(Section(text, "公司概况")
                  .find("所属行业：" + IndustryName(s->industry) + "  所属地区：" + RegionName(s->region)),
              std::string::npos);
    const std::string utf8 = GbkToUtf8(text);
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), date); it != std::sregex_iterator(); ++it) {
      const int ymd = std::stoi((*it)[1]) * 10000 + std::stoi((*it)[2]) * 100 + std::stoi((*it)[3]);
      EXPECT_LE(ymd, 20260319) << it->str();
    }
    // 分红控股 lists the ex-rights table's events, as 股本股改 does.
    const std::string dividends = Section(text, "分红控股");
    for (const ExRightsEvent& e : Service().Prices().ExRights(s->id, kRunClock)) {
      const BeijingDateTime t = ToBeijing(e.day * 86400 + 12 * 3600);
      char day[16];
      std::snprintf(day, sizeof day, "%04d-%02d-%02d", t.year, t.month, t.day);
      if (!dividends.empty()) {
        EXPECT_NE(dividends.find(day), std::string::npos) << day;
      }
      EXPECT_NE(Section(text, e.cashX1000 > 0 ? "派现" : "分红").find(day), std::string::npos) << day;
    }
    for (const std::string& title : F10SectionTitles(u, *s)) {
      const std::string body = Section(text, title);
      EXPECT_GT(body.size(), 8u) << GbkToUtf8(title);
      const auto [at, fresh] = seen.emplace(body, GbkToUtf8(s->name));
      EXPECT_TRUE(fresh || at->second == GbkToUtf8(s->name)) << GbkToUtf8(title) << " the same as " << at->second;
    }
  }
}

// A pre-selection's flag says whether its member is in that side's pool;
// the hourly pools' change is the last hour's, in the pool's direction.
TEST(MarketAgreementTest, PoolsFlagsAgreeWithTheirMembers) {
  for (const int64_t now : {kRunClock, BeijingTime(2026, 3, 19, 10, 0, 0), BeijingTime(2026, 3, 20, 15, 30, 0)}) {
    SCOPED_TRACE(FormatBeijingTime(now));
    const std::set<StockId> longPool =
        Members(GroupOf(Service().Reply(DT_POOL_BUY, ListRequest(100, 600), now), {GROUP_POOL_ROWS}));
    const std::set<StockId> shortPool =
        Members(GroupOf(Service().Reply(DT_POOL_RISK, ListRequest(100, 600), now), {GROUP_POOL_ROWS}));
    for (const int selector : {1, 3}) {
      KivNetPack pre = GroupOf(Service().Reply(DT_POOL_FORE, ListRequest(selector, 600), now), {GROUP_POOL_ROWS});
      ASSERT_GT(pre.GetRecordCount(), 0u);
      const std::set<StockId>& pool = selector == 1 ? longPool : shortPool;
      for (uint32_t r = 0; r < pre.GetRecordCount(); ++r) {
        const StockId id = StockId(pre.GetInt32(FIELD_STOCK_ID, int32_t(r)));
        EXPECT_EQ(pre.GetInt32(FIELD_POOL_ENTERED, int32_t(r)) > 0, pool.count(id) == 1) << StockCode(id);
      }
    }
  }
  for (const int side : {1, 2}) {
    const nlohmann::json pool = nlohmann::json::parse(HourPoolJson(Service().Shares(), side, 2000, kRunClock));
    ASSERT_GT(pool["count"].get<int>(), 0);
    size_t unlikeTheDay = 0;
    for (const nlohmann::json& v : pool["values"]) {
      const StockId id = v["stockId"].get<StockId>();
      IntradaySession session;
      ASSERT_TRUE(Service().Prices().SessionAt(id, kRunClock, &session));
      EXPECT_DOUBLE_EQ(v["lastPrice"].get<double>(), session.path[size_t(session.minutes - kHourPoolMinutes)] / 1e4);
      unlikeTheDay += v["lastPrice"].get<double>() != session.previousClose / 1e4;
    }
    // Not the day's change: only a price back at the previous close an hour
    // ago (on the tick grid, a few of them) gives the same.
    EXPECT_GT(unlikeTheDay, pool["values"].size() / 2);
  }
}

// The market's alert list reaches back over the session, and every order
// or trade alert is of its kind's size.
TEST(MarketAgreementTest, TheMarketsAlertsSpreadOverTheSessionAtTheirKindsSizes) {
  KivNetPack rows = GroupOf(Service().Reply(DT_SHORT_EX_LIST, KivNetPack(), kRunClock), {100010041});
  ASSERT_EQ(rows.GetRecordCount(), size_t(kAlertReplyRows));
  std::map<int32_t, int> perMinute;
  std::set<int32_t> kinds;
  for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) {
    ++perMinute[rows.GetInt32(300000025, int32_t(r))];
    kinds.insert(rows.GetInt32(300000109, int32_t(r)));
  }
  EXPECT_GE(perMinute.size(), 20u);
  for (const auto& [hhmm, count] : perMinute) EXPECT_LE(count, kAlertsPerMinute) << hhmm;
  EXPECT_GE(kinds.size(), 6u);
  size_t checked = 0;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (!IsAShareGroup(s.group) || StockCode(s.id) % 7 != 0) continue;
    IntradaySession session;
    if (!Service().Prices().SessionAt(s.id, kRunClock, &session)) continue;
    for (const IntradayAlert& a : AlertsOfSession(kDefaultSeed, s, session)) {
      const double yuan = double(a.lots) * 100 * session.path[size_t(a.minute)] / 1e4;
      ++checked;
      switch (a.kind) {
        case kAlertBigAsk:
        case kAlertBigBid: EXPECT_GE(yuan, kAlertBigOrderYuan); break;
        case kAlertInstitutionBuy:
        case kAlertInstitutionSell: EXPECT_GE(yuan, kAlertInstitutionYuan); break;
        case kAlertBigBuy:
        case kAlertBigSell:
          EXPECT_GE(a.lots, kAlertBigTradeLots);
          EXPECT_GE(yuan, kAlertBigTradeYuan);
          break;
        default: break;
      }
    }
  }
  EXPECT_GT(checked, 100u);
}

// An insider change names an executive of its company (with the duty the
// F10 text gives) and the person who traded: the executive, or a spouse or
// a child with the executive's surname.
TEST(MarketAgreementTest, InsiderChangesNamePeople) {
  const Universe& u = Service().GetUniverse();
  const nlohmann::json recent = nlohmann::json::parse(RecentInsiderChangesText(u, Service().Prices(), kRunClock));
  ASSERT_GT(recent["Data"].size(), 0u);
  for (const nlohmann::json& r : recent["Data"]) {
    const Security* s = u.Find(
        MakeStockId(std::stoul(r["stockid"].get<std::string>()), std::stoul(r["markettype"].get<std::string>())));
    ASSERT_NE(s, nullptr);
    const std::string insider = Utf8ToGbk(r["djgname"].get<std::string>());
    const std::string trader = Utf8ToGbk(r["changename"].get<std::string>());
    bool executive = false;
    for (const Executive& e : ExecutivesOf(u.Seed(), *s)) {
      executive |= e.name == insider && GbkToUtf8(e.duty) == r["djgduty"].get<std::string>();
    }
    EXPECT_TRUE(executive) << r.dump();
    const std::string relation = r["djgrelation"].get<std::string>();
    EXPECT_EQ(trader == insider, relation == u8"本人") << r.dump();
    if (relation == u8"子女") {
      EXPECT_EQ(SurnameOf(trader), SurnameOf(insider));
    }
    EXPECT_TRUE(relation == u8"本人" || relation == u8"配偶" || relation == u8"子女") << relation;
    for (const char* notAName : {u8"增持", u8"减持", u8"董监高"}) {
      EXPECT_EQ(r["changename"].get<std::string>().find(notAName), std::string::npos) << r.dump();
      EXPECT_EQ(r["djgname"].get<std::string>().find(notAName), std::string::npos) << r.dump();
    }
    EXPECT_GE(trader.size(), 4u);
    EXPECT_LE(trader.size(), 6u);
  }
}

}  // namespace
}  // namespace kiv::standin::agreement_lists_test
