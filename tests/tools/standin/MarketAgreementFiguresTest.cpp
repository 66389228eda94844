// One market, as a user checks its small figures against one another: F10
// gives a report's ratios at the price it pairs them with, a share's trades
// do not repeat one size, every insider change has a reason, a day's
// average price is its minutes' mean, and a sector's or an index's
// commentary quotes the level its quote shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "data/BS5Record.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "panes/model/AnalysisDecoders.h"
#include "panes/model/QuoteDecoders.h"
#include "platform/sys/CodePage.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/ShareFinance.h"
#include "tools/standin/serve/DataRoutes.h"
#include "tools/standin/serve/F10Replies.h"
#include "tools/standin/serve/F10Sections.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::agreement_figures_test {
namespace {

const int64_t kRunClock = BeijingTime(2026, 3, 19, 14, 5, 0);  // the README's run command

using testing::Arrived;

KivNetPack StockRequest(StockId stock) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

// A spread of A shares: 600000, 000001 and every 13th of the universe's.
std::vector<const Security*> SomeShares() {
  const Universe& u = Service().GetUniverse();
  std::vector<const Security*> out = {u.Find(MakeStockId(600000, kMarketShanghai)),
                                      u.Find(MakeStockId(1, kMarketShenzhen))};
  size_t n = 0;
  for (const Security& s : u.Securities()) {
    if (IsAShareGroup(s.group) && n++ % 13 == 0) out.push_back(&s);
  }
  return out;
}

// F10 writes each report's price beside its P/E and P/B at that price, not
// at the price at the clock: "期末股价6.74元，市盈率13.90，市净率1.63".
TEST(MarketAgreementTest, F10GivesAReportsRatiosAtItsOwnPrice) {
  const Universe& u = Service().GetUniverse();
  const std::regex periodEnd(u8"期末股价([0-9.]+)元，市盈率([0-9.]+|--)，市净率([0-9.]+)");
  const std::regex summary(u8"股价([0-9.]+)元  每股收益(-?[0-9.]+)元  每股净资产([0-9.]+)元  市净率([0-9.]+)");
  size_t checked = 0, periodEnds = 0;
  for (const Security* s : SomeShares()) {
    ASSERT_NE(s, nullptr);
    const std::vector<QuarterReport> reports = Service().Finance().Reports(s->id, kRunClock);
    if (reports.empty()) continue;
    SCOPED_TRACE(StockCode(s->id));
    // F10's pages and the long text's: its business page and the yearly
    // summaries.
    const F10Source source{u, *s, Service().Finance(), Service().Prices(), kRunClock};
    std::string gbk = F10Text(u, *s, Service().Finance(), Service().Prices(), kRunClock);
    for (int page = 1; page < 11; page += page == 1 ? 7 : 1) gbk += F10ExtraBody(source, page);
    const std::string text = GbkToUtf8(gbk);
    // The ratio of a price to a per-share figure, to the two decimals shown.
    // The price is shown to a cent and a per-share figure read from the
    // text to `step`: their rounding moves the ratio by up to half a cent,
    // and the ratio times half a step, over the per-share figure.
    auto expectRatio = [](double shown, double price, double perShare, double step, const char* what) {
      if (perShare == 0) return;
      EXPECT_NEAR(shown, price / perShare, 0.006 + (0.006 + std::fabs(shown) * step) / std::fabs(perShare))
          << what << " at " << price;
    };
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, periodEnd));
    ++periodEnds;
    const QuarterReport& newest = reports.back();
    EXPECT_NEAR(std::stod(m[1]), newest.priceX1000 / 1000.0, 0.006);
    // A loss-maker has no P/E, as the quote strip shows it.
    if (newest.earningsPerShare > 0) {
      expectRatio(std::stod(m[2]), newest.priceX1000 / 1000.0, newest.earningsPerShare, 0, "P/E");
    } else {
      EXPECT_EQ(m[2].str(), "--");
    }
    expectRatio(std::stod(m[3]), newest.priceX1000 / 1000.0, newest.bookPerShare, 0, "P/B");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), summary); it != std::sregex_iterator(); ++it) {
      expectRatio(std::stod((*it)[4]), std::stod((*it)[1]), std::stod((*it)[3]), 0.006, "summary P/B");
      ++checked;
    }
  }
  EXPECT_GT(checked, 10u);
  EXPECT_GE(periodEnds, 20u);
}

// 成交明细: no share trades one size three times running, all day.
TEST(MarketAgreementTest, NoShareTradesOneSizeThreeTimesRunning) {
  const uint64_t seed = Service().GetUniverse().Seed();
  size_t trades = 0;
  for (const int64_t now : {kRunClock, BeijingTime(2026, 3, 16, 15, 30, 0)}) {
    for (const Security* s : SomeShares()) {
      IntradaySession session;
      if (!Service().Prices().SessionAt(s->id, now, &session)) continue;
      const std::vector<SessionTrade> all = SessionTrades(seed, s->id, session, false);
      int64_t lots = 0;
      for (size_t i = 0; i < all.size(); ++i) {
        lots += all[i].volume;
        ASSERT_GE(all[i].volume, 1) << StockCode(s->id) << " trade " << i;
        if (i >= 2) {
          ASSERT_FALSE(all[i].volume == all[i - 1].volume && all[i].volume == all[i - 2].volume)
              << StockCode(s->id) << " " << all[i].volume << " three times at minute " << all[i].minute;
        }
      }
      trades += all.size();
      int64_t sessionLots = 0;
      for (int m = 0; m <= session.minutes && m < static_cast<int>(session.volumes.size()); ++m) {
        sessionLots += session.volumes[static_cast<size_t>(m)];
      }
      EXPECT_EQ(lots, sessionLots) << StockCode(s->id);
    }
  }
  EXPECT_GT(trades, 10000u);
}

// 董监高异动: every change, the market's and a share's, says why.
TEST(MarketAgreementTest, EveryInsiderChangeHasAReason) {
  const Universe& u = Service().GetUniverse();
  std::vector<std::string> texts = {RecentInsiderChangesText(u, Service().Prices(), kRunClock),
                                    RecentInsiderChangesText(u)};
  for (unsigned code : {600000u, 600037u, 1u, 2u}) {
    texts.push_back(InsiderChangesText(u, Service().Prices(), code, kRunClock));
    texts.push_back(InsiderChangesText(u, code));
  }
  size_t rows = 0;
  for (const std::string& text : texts) {
    const nlohmann::json parsed = nlohmann::json::parse(text);
    for (const nlohmann::json& r : parsed["Data"]) {
      EXPECT_FALSE(r["changereason"].get<std::string>().empty()) << r.dump();
      ++rows;
    }
  }
  EXPECT_GT(rows, 20u);
}

// The intraday chart's 均价: a share's day's amount over its lots, the
// chart's last average, lies within the prices of the day's minutes and is
// their mean weighted by each minute's lots, to a rounding step; the
// afternoon's minutes are not all below it when they trade as much.
TEST(MarketAgreementTest, ASharesAveragePriceIsItsMinutesMean) {
  size_t checked = 0;
  for (const int64_t now : {kRunClock, BeijingTime(2026, 3, 16, 15, 30, 0), BeijingTime(2026, 3, 19, 10, 45, 0)}) {
    for (const Security* s : SomeShares()) {
      SCOPED_TRACE(std::to_string(StockCode(s->id)) + " at " + FormatBeijingTime(now));
      KivNetPack reply = Arrived(Service().Reply(DT_TICKS, StockRequest(s->id), now));
      TickBlock ticks;
      ASSERT_TRUE(DecodeTickReply(reply, ticks));
      if (ticks.entries.empty()) continue;
      IntradaySession session;
      ASSERT_TRUE(Service().Prices().SessionAt(s->id, now, &session));
      double weighted = 0, lots = 0;
      int32_t low = INT32_MAX, high = 0;
      for (int m = 0; m <= session.minutes; ++m) {
        const size_t at = static_cast<size_t>(m);
        weighted += double(session.path[at]) * double(session.volumes[at]);
        lots += double(session.volumes[at]);
        low = std::min(low, session.path[at]);
        high = std::max(high, session.path[at]);
      }
      ASSERT_GT(lots, 0);
      const TickEntry& last = ticks.entries.back();
      EXPECT_GE(last.averagePrice, low);
      EXPECT_LE(last.averagePrice, high);
      // A tick, and the minutes' prices moving within them (each minute's
      // lots are priced at the mean of its two ends).
      const double step = std::max<double>(session.tick, 0.002 * weighted / lots);
      EXPECT_NEAR(last.averagePrice, weighted / lots, step) << "low " << low << " high " << high;
      // The chart's average at every minute lies within the prices so far.
      int32_t lowSoFar = INT32_MAX, highSoFar = 0;
      for (const TickEntry& e : ticks.entries) {
        lowSoFar = std::min(lowSoFar, e.price);
        highSoFar = std::max(highSoFar, e.price);
        EXPECT_GE(e.averagePrice, lowSoFar - session.tick);
        EXPECT_LE(e.averagePrice, highSoFar + session.tick);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50u) << SomeShares().size();
}

// A quarter's report is public weeks after its period ends, on a trading
// day of the exchanges' window for it, never before the report before it.
TEST(MarketAgreementTest, EveryReportIsDisclosedWithinItsWindowAfterItsPeriod) {
  const struct {
    int endMonth;
    int year;             // after the period's year
    int32_t first, last;  // mmdd
  } kWindows[] = {{3, 0, 410, 430}, {6, 0, 715, 831}, {9, 0, 1010, 1031}, {12, 1, 301, 430}};
  size_t periods = 0;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (!HasFinance(s)) continue;
    int64_t previous = 0;
    for (const PeriodFigures& f : SharePeriods(Service().Prices(), s)) {
      SCOPED_TRACE(std::to_string(StockCode(s.id)) + " " + std::to_string(f.quarterEnd));
      ++periods;
      const BeijingDateTime d = ToBeijing(CloseStampOf(f.disclosed));
      const int32_t mmdd = d.month * 100 + d.day;
      const int weekday = static_cast<int>((f.disclosed + 4) % 7);
      EXPECT_NE(weekday, 0);
      EXPECT_NE(weekday, 6);
      EXPECT_FALSE(testing::IsClosed(d.year * 10000 + mmdd));
      EXPECT_GE(f.disclosed, previous);
      previous = f.disclosed;
      for (const auto& w : kWindows) {
        if (f.quarterEnd / 100 % 100 != w.endMonth) continue;
        EXPECT_EQ(d.year, f.quarterEnd / 10000 + w.year);
        // A first quarter may come out with the year's, which lies in
        // the same window's span.
        EXPECT_LE(mmdd, w.last);
        if (w.endMonth != 3) EXPECT_GE(mmdd, w.first);
        if (w.endMonth == 3) EXPECT_GE(mmdd, 301);
      }
    }
  }
  EXPECT_GT(periods, 500u * 40);
}

// Served over the whole market: at the run clock (19 March) the year's
// report is out for some shares and not others, none is a quarter whose
// window has not opened, and F10's events date a report on its disclosure.
TEST(MarketAgreementTest, TheNewestServedReportIsTheNewestDisclosed) {
  const struct {
    int64_t now;
    std::vector<int32_t> newest;  // the quarter ends any newest row may have
  } kCases[] = {{kRunClock, {20250930, 20251231}},
                {BeijingTime(2026, 4, 8, 10, 0, 0), {20250930, 20251231}},
                {BeijingTime(2025, 11, 20, 9, 45, 0), {20250930}},
                {BeijingTime(2025, 8, 1, 10, 0, 0), {20250331, 20250630}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(FormatBeijingTime(c.now));
    std::map<int32_t, size_t> seen;
    for (const Security& s : Service().GetUniverse().Securities()) {
      if (!HasFinance(s) || s.listDate > 20240101) continue;
      KivNetPack request;
      request.SetInt16(0, FIELD_FIRST_ROW, 0);
      request.SetInt16(512, FIELD_ROW_COUNT, 0);
      request.SetInt32(static_cast<int32_t>(s.id), FIELD_STOCK_ID, 0);
      KivNetPack rows = testing::GroupOf(Service().Reply(DT_FINANCE, request, c.now), {100010072, 100010070});
      ASSERT_GT(rows.GetRecordCount(), 0u) << StockCode(s.id);
      const int32_t newest = rows.GetInt32(300000025, static_cast<int32_t>(rows.GetRecordCount() - 1));
      ++seen[newest];
    }
    for (const auto& [quarterEnd, count] : seen) {
      EXPECT_NE(std::find(c.newest.begin(), c.newest.end(), quarterEnd), c.newest.end())
          << quarterEnd << " newest for " << count;
    }
    EXPECT_EQ(seen.size(), c.newest.size()) << "each listed quarter is some share's newest";
  }
  // F10's events: no report dated on a quarter's end.
  for (const Security* s : SomeShares()) {
    const std::string f10 =
        GbkToUtf8(F10Text(Service().GetUniverse(), *s, Service().Finance(), Service().Prices(), kRunClock));
    for (const char* end : {"2025-03-31  ", "2025-06-30  ", "2025-09-30  ", "2025-12-31  "}) {
      const size_t at = f10.find(end);
      if (at == std::string::npos) continue;
      EXPECT_NE(f10.compare(at + std::strlen(end), std::strlen(u8"披露"), u8"披露"), 0) << StockCode(s->id);
    }
  }
}

// 解 quotes a sector's and an index's level as their quote (and 详) shows
// it, in points, and a share's price in yuan: "化工现报2114.61点，上涨0.07%".
TEST(MarketAgreementTest, TheCommentaryQuotesTheLevelAndChangeOfTheQuote) {
  const Universe& u = Service().GetUniverse();
  // A flat day ("与昨收持平") names no direction and no 0.00 %.
  const std::regex quoted(u8"现报([0-9.]+)(点|元)，(?:(上涨|下跌)([0-9.]+)%|与昨收持平)");
  struct Case {
    StockId id;
    const char* unit;
  };
  const Case cases[] = {{MakeStockId(880008, kMarketFourthBoard), u8"点"},
                        {MakeStockId(880001, kMarketFourthBoard), u8"点"},
                        {MakeStockId(1, kMarketShanghai), u8"点"},
                        {MakeStockId(399006, kMarketShenzhen), u8"点"},
                        {MakeStockId(600000, kMarketShanghai), u8"元"}};
  for (const int64_t now : {kRunClock, BeijingTime(2026, 3, 16, 10, 30, 0), BeijingTime(2026, 3, 21, 11, 0, 0)}) {
    for (const Case& c : cases) {
      ASSERT_NE(u.Find(c.id), nullptr);
      SCOPED_TRACE(std::to_string(StockCode(c.id)) + " at " + FormatBeijingTime(now));
      KivNetPack reply = Arrived(Service().Reply(DT_JIEPAN, StockRequest(c.id), now)), group;
      ASSERT_TRUE(reply.GetPack(group, kGroupCommentary, 0));
      std::string gbk;
      ASSERT_TRUE(DecodeCommentaryText(group, gbk));
      const std::string text = GbkToUtf8(gbk);
      std::smatch m;
      ASSERT_TRUE(std::regex_search(text, m, quoted)) << text;
      KivNetPack quoteReply = Arrived(Service().Reply(DT_QUOTE, StockRequest(c.id), now));
      BS5Record quote{};
      ASSERT_TRUE(DecodeBookReply(quoteReply, quote));
      char last[32], change[32];
      std::snprintf(last, sizeof last, "%.2f", quote.last / 10000.0);
      const double percent = (quote.last - quote.preClose) * 100.0 / quote.preClose;
      std::snprintf(change, sizeof change, "%.2f", std::fabs(percent));
      EXPECT_EQ(m[1].str(), last) << text;
      EXPECT_EQ(m[2].str(), c.unit) << text;
      if (std::string(change) == "0.00") {
        EXPECT_FALSE(m[3].matched) << text;
      } else {
        EXPECT_EQ(m[3].str(), percent >= 0 ? u8"上涨" : u8"下跌") << text;
        EXPECT_EQ(m[4].str(), change) << text;
      }
      // 详's open, high and low of a sector or an index are its levels', and
      // its float its members'.
      if (std::string(c.unit) == u8"点") {
        EXPECT_GT(quote.preClose, 0);
        EXPECT_GT(quote.circulating, 0);
        if (quote.volume > 0) {
          EXPECT_GE(quote.high, std::max(quote.open, quote.last));
          EXPECT_LE(quote.low, std::min(quote.open, quote.last));
          EXPECT_GT(quote.low, 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kiv::standin::agreement_figures_test
