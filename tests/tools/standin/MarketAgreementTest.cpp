// One market, as a user compares it: the stand-in's figures of a share, an
// index or a sector at one clock agree wherever they show, nothing is dated
// after the clock, and the price levels look like the market's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lists/model/RankingFields.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "panes/model/AnalysisDecoders.h"
#include "panes/model/QuoteDecoders.h"
#include "platform/sys/CodePage.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/Robots.h"
#include "tools/standin/market/ShareFinance.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/F10Replies.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

// The clocks the comparisons run at: a morning, an afternoon, after the
// close, a weekend, and the last trading day a year later.
std::vector<int64_t> Clocks() {
  return {BeijingTime(2026, 3, 16, 10, 30, 0), BeijingTime(2026, 3, 19, 14, 5, 0), BeijingTime(2026, 3, 19, 15, 30, 0),
          BeijingTime(2026, 3, 21, 11, 0, 0), BeijingTime(2026, 12, 10, 10, 0, 0)};
}

// Every A share's last price lies in the market's spread: most between 3
// and 60 yuan, a tail above it, a handful above 1,000, none at the pennies
// of a price that has run into its floor.
TEST(MarketAgreementTest, PriceLevelsFallInARealisticSpread) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    size_t shares = 0, usual = 0, dear = 0, cheap = 0, thousand = 0;
    for (const Security& s : Service().GetUniverse().Securities()) {
      if (!IsAShareGroup(s.group)) continue;
      MarketQuote quote;
      if (!Service().Prices().QuoteAt(s.id, now, &quote)) continue;
      const double yuan = quote.last / 10000.0;
      ++shares;
      usual += yuan >= 3 && yuan <= 60;
      dear += yuan > 60;
      thousand += yuan > 1000;
      cheap += yuan < 1.5;
      EXPECT_LT(yuan, 4000) << StockCode(s.id);
    }
    std::printf("%zu shares: %zu in 3-60, %zu above 60, %zu above 1000, %zu below 1.5\n", shares, usual, dear, thousand,
                cheap);
    EXPECT_GT(usual, shares * 3 / 4);
    EXPECT_GT(dear, 0u);
    EXPECT_LT(dear, shares / 10);
    EXPECT_GE(thousand, 1u);
    EXPECT_LE(thousand, 10u);
    EXPECT_LE(cheap, shares / 100);
  }
}

// The indices stand at their usual levels.
TEST(MarketAgreementTest, IndicesStandAtTheirUsualLevels) {
  struct Case {
    uint32_t code, market;
    double low, high;
  };
  const Case cases[] = {{1, kMarketShanghai, 2400, 4600},      {300, kMarketShanghai, 2800, 5400},
                        {16, kMarketShanghai, 1900, 3800},     {905, kMarketShanghai, 4000, 8200},
                        {688, kMarketShanghai, 600, 1500},     {399001, kMarketShenzhen, 7500, 14500},
                        {399005, kMarketShenzhen, 4800, 9500}, {399006, kMarketShenzhen, 1400, 3000},
                        {399106, kMarketShenzhen, 1350, 2800}};
  for (const int64_t now : Clocks()) {
    for (const Case& c : cases) {
      IndexQuote quote;
      ASSERT_TRUE(Service().Indices().QuoteAt(MakeStockId(c.code, c.market), now, &quote));
      const double level = quote.last / 10000.0;
      std::printf("%06u %s %.2f\n", c.code, FormatBeijingTime(now).c_str(), level);
      EXPECT_GE(level, c.low) << c.code;
      EXPECT_LE(level, c.high) << c.code;
    }
  }
}

using testing::Arrived;

KivNetPack StockRequest(StockId stock, int count = 0) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  if (count > 0) request.SetInt16(static_cast<int16_t>(count), 200000008, 0);
  return request;
}

KivNetPack RangeRequest(StockId stock, int first, int count) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  request.SetInt16(static_cast<int16_t>(first), FIELD_FIRST_ROW, 0);
  request.SetInt16(static_cast<int16_t>(count), FIELD_ROW_COUNT, 0);
  return request;
}

using testing::GroupOf;
using testing::ListRequest;

// The row of a stock in a row group, or -1.
int RowOf(KivNetPack& rows, StockId stock) {
  for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) {
    if (static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r))) == stock) return int(r);
  }
  return -1;
}

// The analysis pane's record of an index or sector (20000030).
bool DecodeMarketInfo(StockId stock, int64_t now, MarketRecord& out) {
  KivNetPack reply = Arrived(Service().Reply(DT_STOCK_MARKET_INFO, StockRequest(stock), now));
  return DecodeMarketInfoReply(reply, out);
}

// What its own quote reply (20000043) says: last, previous close, lots and
// amount (units of 10 000 yuan).
struct QuoteFigures {
  int32_t last = 0, previousClose = 0;
  int64_t lots = 0, amount = 0;
};
QuoteFigures QuoteOf(StockId stock, int64_t now) {
  KivNetPack group = GroupOf(Service().Reply(DT_QUOTE, StockRequest(stock), now), {100010037});
  QuoteFigures out;
  out.last = group.GetInt32(FIELD_LAST_PRICE, 0);
  out.previousClose = group.GetInt32(FIELD_PREV_CLOSE, 0);
  out.lots = group.GetInt64(500000010, 0);
  out.amount = group.GetInt64(500000011, 0);
  return out;
}

// The shares compared: the demo's three, the first of each board and every
// thirty-seventh A share.
std::vector<const Security*> SampleShares() {
  std::vector<const Security*> out;
  size_t i = 0;
  std::set<SecurityGroup> boards;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (!IsAShareGroup(s.group)) continue;
    const uint32_t code = StockCode(s.id);
    if (code == 600000 || code == 2 || code == 300750 || boards.insert(s.group).second || i % 37 == 0) {
      out.push_back(&s);
    }
    ++i;
  }
  return out;
}

// The change ranking of every A share (segment 53) at the clock.
KivNetPack RiseRows(int64_t now) {
  KivNetPack request;
  request.SetInt16(53, FIELD_RISE_SELECTOR, 0);
  return GroupOf(Service().Reply(DT_RISE, request, now), {GROUP_RISE_ROWS});
}

// A share's last price, change and day's lots and amount agree in its quote,
// its minute ticks, its latest trades, its day bar, the watch list's quote,
// the change ranking, its sector's member list and the market-wide model.
TEST(MarketAgreementTest, AShareShowsOneSetOfFiguresEverywhere) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    KivNetPack rise = RiseRows(now);
    ASSERT_GT(rise.GetRecordCount(), 0u);
    const auto all = Service().Shares().At(now);
    for (const Security* s : SampleShares()) {
      SCOPED_TRACE(StockCode(s->id));
      const QuoteFigures quote = QuoteOf(s->id, now);
      if (quote.last == 0) continue;  // not listed yet
      // The model every market-wide reply reads.
      for (const ShareDays& d : *all) {
        if (d.security != s) continue;
        EXPECT_EQ(d.quote.last, quote.last);
        EXPECT_EQ(d.quote.previousClose, quote.previousClose);
      }
      // The minute ticks and the latest trades end on the last price.
      KivNetPack ticks = GroupOf(Service().Reply(DT_TICKS, StockRequest(s->id), now), {100010047, 100010048});
      if (ticks.GetRecordCount() > 0) {
        const int32_t lastRow = static_cast<int32_t>(ticks.GetRecordCount()) - 1;
        EXPECT_EQ(ticks.GetInt32(FIELD_LAST_PRICE, lastRow), quote.last);
        EXPECT_EQ(ticks.GetInt64(500000010, lastRow), quote.lots);
        KivNetPack trades = GroupOf(Service().Reply(DT_BS20, StockRequest(s->id, 20), now), {100010060, 100010059});
        ASSERT_GT(trades.GetRecordCount(), 0u);
        EXPECT_EQ(trades.GetInt32(FIELD_LAST_PRICE, static_cast<int32_t>(trades.GetRecordCount()) - 1), quote.last);
      }
      // The day bar closes at it.
      const std::vector<int32_t> closes = testing::BarCloses(Service().Reply(20000017, StockRequest(s->id, 5), now));
      ASSERT_FALSE(closes.empty());
      EXPECT_EQ(closes.back(), quote.last);
      // The watch list's quote.
      KivNetPack asked;
      asked.SetInt32(static_cast<int32_t>(s->id), FIELD_STOCK_ID, 0);
      asked.SetInt32(20260101, FIELD_ROW_DATE, 0);
      KivNetPack ownRequest;
      ownRequest.SetPack(asked, FIELD_OWN_STOCK_ROWS, 0);
      KivNetPack own = GroupOf(Service().Reply(DT_OWN_STOCKS, ownRequest, now), {100010030});
      ASSERT_EQ(own.GetRecordCount(), 1u);
      EXPECT_EQ(own.GetInt32(FIELD_LAST_PRICE, 0), quote.last);
      EXPECT_EQ(own.GetInt32(FIELD_PREV_CLOSE, 0), quote.previousClose);
      // The change ranking: price, change (percent x 100 of the fraction),
      // the day's lots and amount.
      const int row = RowOf(rise, s->id);
      ASSERT_GE(row, 0);
      EXPECT_EQ(rise.GetInt32(FIELD_LAST_PRICE, row), quote.last);
      EXPECT_EQ(rise.GetInt32(FIELD_PREV_CLOSE, row), quote.previousClose);
      EXPECT_EQ(rise.GetInt64(FIELD_RISE_VOLUME, row), quote.lots);
      EXPECT_NEAR(rise.GetInt64(FIELD_RISE_AMOUNT, row) / 10000.0, double(quote.amount), 1.0);
      // Its industry's member list.
      const StockId industry = MakeStockId(880001 + static_cast<uint32_t>(s->industry), kMarketFourthBoard);
      KivNetPack members =
          GroupOf(Service().Reply(DT_STOCK_INDUSTRY, RangeRequest(industry, 0, 200), now), {100010022});
      const int member = RowOf(members, s->id);
      ASSERT_GE(member, 0);
      EXPECT_EQ(members.GetInt32(FIELD_LAST_PRICE, member), quote.last);
    }
  }
}

// An index's level, change, lots and turnover agree in its quote, the
// ticker's model, the market-risk cells and the analysis pane.
TEST(MarketAgreementTest, AnIndexShowsOneSetOfFiguresEverywhere) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    KivNetPack risk = GroupOf(Service().Reply(DT_MARKET_RISK, KivNetPack(), now), {GROUP_MARKET_RISK});
    for (const StockId index : {MakeStockId(1, kMarketShanghai), MakeStockId(399001, kMarketShenzhen),
                                MakeStockId(399006, kMarketShenzhen)}) {
      SCOPED_TRACE(StockCode(index));
      const QuoteFigures quote = QuoteOf(index, now);
      IndexQuote ticker;
      ASSERT_TRUE(Service().Indices().QuoteAt(index, now, &ticker));
      EXPECT_EQ(quote.last, ticker.last);
      EXPECT_EQ(quote.previousClose, ticker.previousClose);
      const int row = RowOf(risk, index);
      ASSERT_GE(row, 0);
      EXPECT_EQ(risk.GetInt32(FIELD_LAST_PRICE, row), quote.last);
      // One turnover: the quote block's, the market-risk cell's and the
      // analysis pane's.
      EXPECT_EQ(risk.GetInt64(FIELD_RISK_VOLUME, row), quote.lots * 100);  // shares
      EXPECT_NEAR(risk.GetInt64(FIELD_RISK_AMOUNT, row) / 10000.0, double(quote.amount), 1.0);
      EXPECT_LE(risk.GetInt64(FIELD_RISK_INFLOW, row) + risk.GetInt64(FIELD_RISK_OUTFLOW, row),
                risk.GetInt64(FIELD_RISK_AMOUNT, row));
      // One inflow and outflow: the market-risk cell's and 主力分析's (its
      // money flow's first window).
      KivNetPack flow = GroupOf(Service().Reply(DT_NET_FLOW, StockRequest(index), now), {100010062});
      EXPECT_EQ(risk.GetInt64(FIELD_RISK_INFLOW, row), flow.GetInt64(500000017, 0));
      EXPECT_EQ(risk.GetInt64(FIELD_RISK_OUTFLOW, row), flow.GetInt64(500000018, 0));
      MarketRecord pane;
      ASSERT_TRUE(DecodeMarketInfo(index, now, pane));
      // One level, carried x 1000 here and x 10000 by the ticker: the quote
      // block's 涨跌 (from thousandths) and the ticker's (from ten
      // thousandths) are the same text.
      EXPECT_EQ(pane.last * 10, quote.last);
      EXPECT_EQ(pane.preClose * 10, quote.previousClose);
      char block[32], tickerText[32];
      std::snprintf(block, sizeof block, "%.2f", (double(pane.last) - pane.preClose) / 1000.0);
      std::snprintf(tickerText, sizeof tickerText, "%.2f", (double(ticker.last) - ticker.previousClose) / 10000.0);
      EXPECT_STREQ(block, tickerText);
      EXPECT_EQ(pane.volume, quote.lots);
      EXPECT_NEAR(pane.amount / 10000.0, double(quote.amount), 1.0);
      // Its day bar (the chart's) counts the same lots and turnover.
      KivNetPack bars = GroupOf(Service().Reply(20000017, StockRequest(index, 5), now), {100010054, 100010028});
      ASSERT_GT(bars.GetRecordCount(), 0u);
      const int32_t today = static_cast<int32_t>(bars.GetRecordCount()) - 1;
      EXPECT_EQ(bars.GetInt64(500000010, today), quote.lots);
      EXPECT_NEAR(bars.GetInt64(500000011, today) / 10000.0, double(quote.amount), 1.0);
    }
  }
}

// A sector's change and turnover in the sector lists are its own quote's,
// and its chart, ticks and analysis pane show the same level and lots.
TEST(MarketAgreementTest, ASectorsQuoteAgreesWithItsRowInTheSectorLists) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    for (int kind = 0; kind < 3; ++kind) {
      KivNetPack rows = GroupOf(Service().Reply(DT_GENRE, ListRequest(kind, 200), now), {GROUP_GENRE_ROWS});
      ASSERT_GT(rows.GetRecordCount(), 0u);
      for (uint32_t r = 0; r < rows.GetRecordCount(); r += 7) {
        const StockId sector = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r)));
        SCOPED_TRACE(StockCode(sector));
        const QuoteFigures quote = QuoteOf(sector, now);
        ASSERT_GT(quote.previousClose, 0);
        const double change = (double(quote.last) / quote.previousClose - 1.0) * 10000.0;  // fraction x 10000
        EXPECT_NEAR(rows.GetInt32(FIELD_GENRE_CHANGE, static_cast<int32_t>(r)), change, 1.0);
        const std::vector<int32_t> closes = testing::BarCloses(Service().Reply(20000017, StockRequest(sector, 5), now));
        ASSERT_FALSE(closes.empty());
        EXPECT_EQ(closes.back(), quote.last);
        // Its day bar (what the chart and 主力分析 read) and its money flow
        // count the row's amount and net inflow.
        KivNetPack bars = GroupOf(Service().Reply(20000017, StockRequest(sector, 5), now), {100010054, 100010028});
        ASSERT_GT(bars.GetRecordCount(), 0u);
        const int32_t today = static_cast<int32_t>(bars.GetRecordCount()) - 1;
        const int64_t barAmount = bars.GetInt64(500000011, today);
        EXPECT_NEAR(barAmount / 10000.0, double(quote.amount), 1.0);
        EXPECT_EQ(bars.GetInt64(500000010, today), quote.lots);
        const int64_t barNet = bars.GetInt64(500000012, today) - bars.GetInt64(500000013, today);
        EXPECT_NEAR(rows.GetInt64(FIELD_GENRE_NET_INFLOW, static_cast<int32_t>(r)), barNet / 10000.0, 250.0);
        KivNetPack flow = GroupOf(Service().Reply(DT_NET_FLOW, StockRequest(sector), now), {100010062});
        EXPECT_EQ(flow.GetInt64(500000017, 0), bars.GetInt64(500000012, today));
        EXPECT_EQ(flow.GetInt64(500000018, 0), bars.GetInt64(500000013, today));
        // One turnover: the row's (its members' amounts summed), the quote
        // block's and the analysis pane's.
        EXPECT_GT(quote.amount, 0);
        EXPECT_NEAR(rows.GetInt64(FIELD_GENRE_AMOUNT, static_cast<int32_t>(r)) / 10000.0, double(quote.amount), 1.0);
        MarketRecord pane;
        ASSERT_TRUE(DecodeMarketInfo(sector, now, pane));
        EXPECT_NEAR(pane.last * 10.0, quote.last, 5.0);
        EXPECT_EQ(pane.volume, quote.lots);
        EXPECT_NEAR(pane.amount / 10000.0, double(quote.amount), 1.0);
        // The minute ticks count the same lots.
        KivNetPack ticks = GroupOf(Service().Reply(DT_TICKS, StockRequest(sector), now), {100010047, 100010048});
        ASSERT_GT(ticks.GetRecordCount(), 0u);
        EXPECT_EQ(ticks.GetInt64(500000010, static_cast<int32_t>(ticks.GetRecordCount()) - 1), quote.lots);
        // Its average line is on its level's scale, within a day's move of
        // it (the members' average share price would stretch the chart).
        for (int32_t t = 0; t < static_cast<int32_t>(ticks.GetRecordCount()); ++t) {
          const double average = ticks.GetInt32(300000140, t);
          EXPECT_NEAR(average / quote.last, 1.0, 0.2) << "minute " << t;
        }
      }
    }
  }
}

// The sectors compared on every day: every seventh of the universe.
std::vector<const Security*> SampleSectors() {
  std::vector<const Security*> out;
  size_t i = 0;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (IsSectorGroup(s.group) && i++ % 7 == 0) out.push_back(&s);
  }
  return out;
}

// The text every window prints of a ratio x 10000 (the finance quarters and
// the ranking) or x 1000 (the advice reply): "%.2f".
std::string RatioText(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ratio);
  return text;
}

// A share's valuation is one: the quote strip and the compact panel (the
// finance quarters' newest row), the change ranking, the side dialog and
// the proposal (the advice reply) show the same 市盈 and 市净, each its
// newest report's earnings and book value at the price at the clock; a
// loss-making share shows a loss in every one; F10's shareholder count is
// the advice reply's.
TEST(MarketAgreementTest, AShareShowsOneValuationEverywhere) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    KivNetPack rise = RiseRows(now);
    size_t losses = 0, compared = 0;
    for (const Security* s : SampleShares()) {
      SCOPED_TRACE(StockCode(s->id));
      const QuoteFigures quote = QuoteOf(s->id, now);
      PeriodFigures newest;
      if (quote.last == 0 || !NewestPeriod(Service().Prices(), *s, now, &newest)) continue;
      ++compared;
      const Valuation expected = ValuationAt(newest, quote.last);
      EXPECT_GT(newest.bookPerShare, 0);
      // The quote strip and the compact panel.
      KivNetPack finance;
      finance.SetInt16(0, FIELD_FIRST_ROW, 0);
      finance.SetInt16(512, FIELD_ROW_COUNT, 0);
      finance.SetInt32(static_cast<int32_t>(s->id), FIELD_STOCK_ID, 0);
      KivNetPack financeReply = Arrived(Service().Reply(DT_FINANCE, finance, now));
      FinanceRatios ratios;
      ASSERT_TRUE(DecodeFinanceReply(financeReply, ratios));
      EXPECT_EQ(ratios.priceToEarnings, expected.peX10000);
      EXPECT_EQ(ratios.priceToBook, expected.pbX10000);
      // The ranking and the advice reply.
      const int row = RowOf(rise, s->id);
      ASSERT_GE(row, 0);
      KivNetPack advice = GroupOf(Service().Reply(DT_STOCK_ANALYSIS, StockRequest(s->id), now), {100010056});
      const double rankPe = rise.GetInt32(FIELD_RISE_PE, row) / 10000.0,
                   rankPb = rise.GetInt32(FIELD_RISE_PB, row) / 10000.0;
      const double advicePe = advice.GetInt32(300000070, 0) / 1000.0, advicePb = advice.GetInt32(300000067, 0) / 1000.0;
      EXPECT_EQ(RatioText(rankPb), PriceToBookText(ratios, s->id));
      EXPECT_EQ(RatioText(advicePb), PanelPriceToBookText(ratios, s->id));
      if (newest.earningsPerShare > 0) {
        EXPECT_EQ(RatioText(rankPe), PriceToEarningsText(ratios, s->id));
        EXPECT_EQ(RatioText(advicePe), PanelPriceToEarningsText(ratios, s->id));
        // Within what a listed company trades at.
        EXPECT_GT(rankPe, 1.0);
        EXPECT_GT(rankPb, 0.2);
        EXPECT_LT(rankPb, 30.0);
      } else {
        // A loss: no ratio in the strip, the panel (a negative ratio not
        // valid: the strip shows a 0 as "0.00") and the ranking (0, which
        // its cell shows as "--"). The proposal shows any number it is
        // given, 0 as "0.00": there a loss stays a negative ratio.
        ++losses;
        EXPECT_EQ(PriceToEarningsText(ratios, s->id), "--");
        EXPECT_EQ(PanelPriceToEarningsText(ratios, s->id), "--");
        EXPECT_EQ(rankPe, 0);
        EXPECT_LT(advicePe, 0);
      }
      // One shareholder count: F10's and the advice reply's.
      const int32_t accounts = advice.GetInt32(300000043, 0);
      EXPECT_EQ(accounts, newest.shareholders);
      const std::string f10 = F10Text(Service().GetUniverse(), *s, Service().Finance(), Service().Prices(), now);
      EXPECT_NE(f10.find(Utf8ToGbk(u8"股东户数：") + std::to_string(accounts) + " "), std::string::npos);
    }
    EXPECT_GT(compared, 10u);
    EXPECT_LT(losses, compared / 4);
    // Over the whole ranking: no negative P/E, a loss-maker's 0.
    size_t lossRows = 0;
    for (uint32_t r = 0; r < rise.GetRecordCount(); ++r) {
      const StockId id = static_cast<StockId>(rise.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r)));
      const Security* s = Service().GetUniverse().Find(id);
      PeriodFigures newest;
      if (s == nullptr || !NewestPeriod(Service().Prices(), *s, now, &newest)) continue;
      const int32_t pe = rise.GetInt32(FIELD_RISE_PE, static_cast<int32_t>(r));
      EXPECT_GE(pe, 0) << StockCode(id);
      if (newest.earningsPerShare <= 0) {
        ++lossRows;
        EXPECT_EQ(pe, 0) << StockCode(id);
      }
    }
    EXPECT_GT(lossRows, 5u);
  }
}

// Sizes and prices a user believes: the largest companies on the main
// boards and none under special treatment, such a name small, a bank's or
// a utility's price low, and a profitable firm's P/E within what listed
// companies trade at.
TEST(MarketAgreementTest, TheLargestCompaniesAndThePricesAreBelievable) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    KivNetPack rise = RiseRows(now);
    struct Row {
      const Security* s;
      int64_t totalValue;  // 10 000 yuan
    };
    std::vector<Row> rows;
    for (uint32_t r = 0; r < rise.GetRecordCount(); ++r) {
      const int32_t row = static_cast<int32_t>(r);
      const Security* s = Service().GetUniverse().Find(static_cast<StockId>(rise.GetInt32(FIELD_STOCK_ID, row)));
      if (s == nullptr || !IsAShareGroup(s->group)) continue;
      rows.push_back({s, rise.GetInt64(FIELD_RISE_TOTAL_VALUE, row)});
      const int32_t pe = rise.GetInt32(FIELD_RISE_PE, row);
      EXPECT_LE(pe, 500 * 10000) << StockCode(s->id);
      if (s->special) EXPECT_LT(rows.back().totalValue, 200LL * 10000) << StockCode(s->id) << " under 200亿";
      MarketQuote quote;
      const bool steady = s->industry == 0 || s->industry == 9 || s->industry == 27;  // banks, power, utilities
      if (steady && Service().Prices().QuoteAt(s->id, now, &quote)) {
        EXPECT_LT(quote.last, 60 * 10000) << StockCode(s->id);
      }
    }
    ASSERT_GT(rows.size(), 400u);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.totalValue > b.totalValue; });
    for (size_t i = 0; i < 20; ++i) {
      SCOPED_TRACE(std::to_string(StockCode(rows[i].s->id)) + " " + std::to_string(rows[i].totalValue));
      EXPECT_FALSE(rows[i].s->special);
      EXPECT_TRUE(rows[i].s->group == SecurityGroup::kShShare || rows[i].s->group == SecurityGroup::kSzMainShare);
      EXPECT_LT(rows[i].totalValue, 40000LL * 10000) << "under 4 trillion";
    }
  }
}

// An index's and a sector's lots are their members' sums, as their amounts
// are, so that the amount over the shares traded is a price within the
// members' prices.
TEST(MarketAgreementTest, AnIndexsAndASectorsTurnoverIsItsMembers) {
  std::vector<const Security*> aggregates = SampleSectors();
  for (const StockId index : {MakeStockId(1, kMarketShanghai), MakeStockId(300, kMarketShanghai),
                              MakeStockId(399001, kMarketShenzhen), MakeStockId(399006, kMarketShenzhen)}) {
    aggregates.push_back(Service().GetUniverse().Find(index));
  }
  for (const int64_t now : {BeijingTime(2026, 3, 19, 14, 19, 0), BeijingTime(2026, 3, 21, 11, 0, 0)}) {
    SCOPED_TRACE(FormatBeijingTime(now));
    // The members that traded in the session shown (on a day without
    // trading one suspended in the last session shows an older one).
    const auto all = Service().Shares().At(now);
    int64_t newest = 0;
    for (const ShareDays& d : *all) {
      if (!d.bars.empty()) newest = std::max(newest, d.bars.back().time);
    }
    std::map<const Security*, QuoteFigures> quotes;
    for (const ShareDays& d : *all) {
      if (!d.bars.empty() && d.bars.back().time == newest) quotes[d.security] = QuoteOf(d.security->id, now);
    }
    for (const Security* aggregate : aggregates) {
      SCOPED_TRACE(StockCode(aggregate->id));
      const QuoteFigures quote = QuoteOf(aggregate->id, now);
      int64_t lots = 0;
      double amount = 0, lowest = 1e18, highest = 0;
      for (const Security* member : Service().Indices().Members(aggregate->id)) {
        const auto found = quotes.find(member);
        if (found == quotes.end() || found->second.lots <= 0) continue;
        const QuoteFigures& m = found->second;
        lots += m.lots;
        amount += double(m.amount);
        lowest = std::min(lowest, m.last / 10000.0);
        highest = std::max(highest, m.last / 10000.0);
      }
      ASSERT_GT(lots, 0);
      EXPECT_EQ(quote.lots, lots);
      // Each member's amount is rounded to 10 000 yuan on the wire.
      EXPECT_NEAR(double(quote.amount), amount, double(Service().Indices().Members(aggregate->id).size()));
      const double price = quote.amount * 10000.0 / (quote.lots * 100.0);
      EXPECT_GE(price, lowest * 0.9);
      EXPECT_LE(price, highest * 1.1);
    }
  }
}

// Every share's monthly chart over the last ten years moves within a range
// a real blue chip could (a few times up or down, never twentyfold), no
// month's close beyond 2.5 times the month before's (a bonus issue and a
// fall together), and ends at the quote.
TEST(MarketAgreementTest, EverySharesDecadeStaysWithinAFewTimes) {
  const int64_t now = BeijingTime(2026, 3, 19, 14, 5, 0);
  const int64_t decadeAgo = BeijingTime(2016, 3, 19, 15, 0, 0);
  std::vector<double> ranges;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (!IsAShareGroup(s.group)) continue;
    SCOPED_TRACE(StockCode(s.id));
    KivNetPack bars = GroupOf(Service().Reply(DT_KLINE_MONTH, StockRequest(s.id, 400), now), {100010054, 100010028});
    if (bars.GetRecordCount() == 0) continue;  // not listed yet
    double high = 0, low = 1e18;
    int32_t before = 0;
    for (int32_t r = 0; r < static_cast<int32_t>(bars.GetRecordCount()); ++r) {
      if (bars.GetInt64(400000001, r) < decadeAgo) continue;
      high = std::max(high, double(bars.GetInt32(300000007, r)));
      low = std::min(low, double(bars.GetInt32(300000008, r)));
      const int32_t close = bars.GetInt32(300000004, r);
      if (before > 0) {
        EXPECT_LT(double(close) / before, 2.5) << FormatBeijingTime(bars.GetInt64(400000001, r));
        EXPECT_GT(double(close) / before, 0.4) << FormatBeijingTime(bars.GetInt64(400000001, r));
      }
      before = close;
    }
    ASSERT_GT(low, 0);
    EXPECT_LT(high / low, 12.0);
    ranges.push_back(high / low);
    EXPECT_EQ(before, QuoteOf(s.id, now).last);
  }
  std::sort(ranges.begin(), ranges.end());
  ASSERT_GT(ranges.size(), 100u);
  const double median = ranges[ranges.size() / 2], tenth = ranges[ranges.size() * 9 / 10];
  std::printf("ten-year high over low: median %.2f, nine in ten below %.2f, widest %.2f\n", median, tenth,
              ranges.back());
  EXPECT_LT(median, 4.0);
  EXPECT_LT(tenth, 6.0);
}

// A sector's and an index's bars of any age count their members' days: a
// day bar and a month bar older than the newest days the market-wide model
// keeps carry the sums of the members' day bars, as the newest bars do.
TEST(MarketAgreementTest, ASectorsOldBarsCountItsMembersDays) {
  // An index trades what its members trade, as a sector does.
  std::vector<const Security*> aggregates = SampleSectors();
  for (const StockId index : {MakeStockId(1, kMarketShanghai), MakeStockId(399006, kMarketShenzhen)}) {
    aggregates.push_back(Service().GetUniverse().Find(index));
  }
  for (const int64_t now : {BeijingTime(2026, 3, 19, 14, 5, 0), BeijingTime(2026, 12, 10, 10, 0, 0)}) {
    SCOPED_TRACE(FormatBeijingTime(now));
    for (const Security* sector : aggregates) {
      SCOPED_TRACE(StockCode(sector->id));
      const std::vector<const Security*> members = Service().Indices().Members(sector->id);
      ASSERT_FALSE(members.empty());
      // The members' day bars, summed per day.
      std::map<int64_t, MarketBar> sums;
      for (const Security* member : members) {
        for (const MarketBar& bar : Service().Prices().Bars(member->id, BarPeriod::kDay, now, 1 << 20)) {
          MarketBar& sum = sums[bar.time];
          sum.volume += bar.volume;
          sum.amount += bar.amount;
          sum.flowIn += bar.flowIn;
          sum.flowOut += bar.flowOut;
        }
      }
      struct Case {
        uint32_t type;
        int count;  // the bar compared is the oldest of the reply
      };
      for (const Case c : {Case{20000017, 700}, Case{20000017, 20480}, Case{20000023, 40}}) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.count);
        KivNetPack bars =
            GroupOf(Service().Reply(c.type, StockRequest(sector->id, c.count), now), {100010054, 100010028});
        ASSERT_GT(bars.GetRecordCount(), 1u);
        // The oldest bar of the reply and one in the middle.
        for (const int32_t row : {0, static_cast<int32_t>(bars.GetRecordCount() / 2)}) {
          const int64_t time = bars.GetInt64(400000001, row);
          // A day bar is its day's sum, a month bar its month's.
          auto monthOf = [](int64_t stamp) {
            const BeijingDateTime t = ToBeijing(stamp);
            return t.year * 12 + t.month;
          };
          MarketBar expected;
          for (const auto& [day, sum] : sums) {
            if (c.type == 20000017 ? day != time : day > time || monthOf(day) != monthOf(time)) continue;
            expected.volume += sum.volume;
            expected.amount += sum.amount;
            expected.flowIn += sum.flowIn;
            expected.flowOut += sum.flowOut;
          }
          SCOPED_TRACE(FormatBeijingTime(time));
          EXPECT_EQ(bars.GetInt64(500000010, row), expected.volume);
          EXPECT_EQ(bars.GetInt64(500000011, row), expected.amount);
          EXPECT_EQ(bars.GetInt64(500000012, row), expected.flowIn);
          // A day bar carries the outflow, a longer one the net flow.
          EXPECT_EQ(bars.GetInt64(500000013, row),
                    c.type == 20000017 ? expected.flowOut : expected.flowIn - expected.flowOut);
        }
      }
    }
  }
}

// The advice reply's sector fields read the sector's day bars as its chart
// shows them, its members' lots included: a sector's own reply, and an
// industry's code in the reply of one of its shares.
TEST(MarketAgreementTest, TheAdvicesSectorFieldsReadItsMembersDays) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    for (const Security* sector : SampleSectors()) {
      SCOPED_TRACE(StockCode(sector->id));
      const std::vector<MarketBar> bars =
          ServedBars(Service().Prices(), &Service().Indices(), sector->id, BarPeriod::kDay, now, 130);
      ASSERT_FALSE(bars.empty());
      KivNetPack outer = GroupOf(Service().Reply(DT_STOCK_ANALYSIS, StockRequest(sector->id), now), {100010056});
      const uint64_t code = static_cast<uint64_t>(outer.GetInt64(500000008, 0));
      const int strength = static_cast<int>(AdviceFieldOf(code, kIndustryStrength));
      EXPECT_EQ(code, AdviceCodeOfBars(bars, strength, false, true));
      if (sector->group != SecurityGroup::kIndustrySector) continue;
      const std::vector<const Security*> members = Service().Indices().Members(sector->id);
      ASSERT_FALSE(members.empty());
      KivNetPack inner =
          GroupOf(Service().Reply(DT_STOCK_ANALYSIS, StockRequest(members.front()->id), now), {100010056, 100010021});
      EXPECT_EQ(static_cast<uint64_t>(inner.GetInt64(500000016, 0)), code);
    }
  }
}

// The robots trade at the close: every trade and holding shows the traded
// share's day bar close of its day, and none is dated after the clock.
TEST(MarketAgreementTest, TheRobotsTradeAtTheSharesPricesBeforeTheClock) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    const auto book = Service().Robots().BookAt(now);
    ASSERT_FALSE(book->robots.empty());
    size_t trades = 0, sold = 0;
    auto dayOf = [](int64_t stamp) { return (stamp + kBeijingOffsetSeconds) / 86400; };
    for (const RobotAccount& robot : book->robots) {
      for (const RobotTrade& t : robot.trades) {
        SCOPED_TRACE(::testing::Message() << "robot " << robot.number << " " << StockCode(t.stock) << " bought "
                                          << FormatBeijingTime(t.buyTime));
        ++trades;
        EXPECT_LE(t.buyTime, now);
        EXPECT_EQ(t.buyPrice, Service().Prices().CloseOnOrBefore(t.stock, dayOf(t.buyTime)));
        if (t.sellTime == 0) {
          EXPECT_EQ(t.sellPrice, Service().Prices().CloseOnOrBefore(t.stock, book->lastDay));
          continue;
        }
        ++sold;
        EXPECT_LE(t.sellTime, now);
        EXPECT_GE(t.sellTime, t.buyTime);
        EXPECT_EQ(t.sellPrice, Service().Prices().CloseOnOrBefore(t.stock, dayOf(t.sellTime)));
      }
      for (const RobotHolding& h : robot.holdings) {
        EXPECT_EQ(h.price, Service().Prices().CloseOnOrBefore(h.stock, book->lastDay));
      }
    }
    EXPECT_GT(trades, 100u);
    EXPECT_GT(sold, 50u);
    ASSERT_FALSE(book->curve.empty());
    EXPECT_LE(book->curve.back().time, now);
  }
}

// A day's money flows are its minutes' summed: the minute and hour bars of
// the day's session so far add up to its day bar's inflow, outflow, lots and
// amount, at the close to the whole day's, and the day before's to that
// day's; for a share, an index and a sector alike (a sector's minutes trade
// what its members' minutes trade, as its day bars are its members' days).
TEST(MarketAgreementTest, TheMinutesFlowsAddUpToTheDays) {
  std::vector<const Security*> sample = SampleShares();
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (s.group == SecurityGroup::kShIndex || s.group == SecurityGroup::kSzIndex) {
      if (Service().Indices().Computes(s.id)) sample.push_back(&s);
    }
  }
  for (const Security* sector : SampleSectors()) sample.push_back(sector);
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    for (const Security* s : sample) {
      SCOPED_TRACE(StockCode(s->id));
      const std::vector<MarketBar> days =
          ServedBars(Service().Prices(), &Service().Indices(), s->id, BarPeriod::kDay, now, 2);
      if (days.size() < 2) continue;
      const std::vector<MarketBar> minuteBars =
          ServedBars(Service().Prices(), &Service().Indices(), s->id, BarPeriod::kMinute1, now, 2 * 241);
      const std::vector<MarketBar> hourBars =
          ServedBars(Service().Prices(), &Service().Indices(), s->id, BarPeriod::kHour, now, 8);
      for (const MarketBar& day : days) {
        SCOPED_TRACE(FormatBeijingTime(day.time));
        const int64_t dayNumber = (day.time + kBeijingOffsetSeconds) / 86400;
        for (const std::vector<MarketBar>* intraday : {&minuteBars, &hourBars}) {
          SCOPED_TRACE(intraday == &minuteBars ? "minute bars" : "hour bars");
          int64_t in = 0, out = 0, lots = 0, amount = 0;
          size_t bars = 0;
          for (const MarketBar& m : *intraday) {
            if ((m.time + kBeijingOffsetSeconds) / 86400 != dayNumber) continue;
            ++bars;
            in += m.flowIn;
            out += m.flowOut;
            lots += m.volume;
            amount += m.amount;
          }
          if (bars == 0) continue;  // the day bar stands at the opening match
          EXPECT_EQ(in, day.flowIn);
          EXPECT_EQ(out, day.flowOut);
          EXPECT_EQ(lots, day.volume);
          EXPECT_EQ(amount, day.amount);
        }
        EXPECT_GT(day.flowIn + day.flowOut, 0);
        EXPECT_LE(day.flowIn + day.flowOut, day.amount);
      }
    }
  }
}

// The industry strength of the advice reply reads the industries as their
// charts show them: an industry whose 20-bar return on its own day bars is
// at least the 28 industries' median is strong (1), else weak (2), for each
// industry and for every share of it.
TEST(MarketAgreementTest, TheAdvicesIndustryStrengthReadsTheIndustriesCharts) {
  for (const int64_t now : Clocks()) {
    SCOPED_TRACE(FormatBeijingTime(now));
    std::vector<double> returns;
    for (uint32_t i = 0; i < 28; ++i) {
      const StockId industry = MakeStockId(880001 + i, kMarketFourthBoard);
      const std::vector<int32_t> closes =
          testing::BarCloses(Service().Reply(20000017, StockRequest(industry, 21), now));
      ASSERT_GT(closes.size(), 1u);
      returns.push_back(double(closes.back()) / closes.front() - 1);
    }
    std::vector<double> sorted = returns;
    std::sort(sorted.begin(), sorted.end());
    const double median = (sorted[13] + sorted[14]) / 2;
    auto strengthOf = [&](StockId stock) {
      KivNetPack outer = GroupOf(Service().Reply(DT_STOCK_ANALYSIS, StockRequest(stock), now), {100010056});
      return AdviceFieldOf(static_cast<uint64_t>(outer.GetInt64(500000008, 0)), kIndustryStrength);
    };
    for (uint32_t i = 0; i < 28; ++i) {
      SCOPED_TRACE(880001 + i);
      EXPECT_EQ(strengthOf(MakeStockId(880001 + i, kMarketFourthBoard)), returns[i] >= median ? 1u : 2u);
    }
    for (const Security* s : SampleShares()) {
      if (s->industry < 0 || s->industry >= 28) continue;
      SCOPED_TRACE(StockCode(s->id));
      if (QuoteOf(s->id, now).last == 0) continue;  // not listed yet
      EXPECT_EQ(strengthOf(s->id), returns[static_cast<size_t>(s->industry)] >= median ? 1u : 2u);
    }
  }
}

using testing::Closure;
using testing::Closures;
using testing::IsClosed;

int32_t DateOf(int64_t utc) {
  const BeijingDateTime t = ToBeijing(utc);
  return t.year * 10000 + t.month * 100 + t.day;
}
int64_t DayOfDate(int32_t date) { return DaysFromCivil(date / 10000, date / 100 % 100, date % 100); }

// The stamps (field 400000001) of a bar reply's rows, oldest first.
std::vector<int64_t> BarStamps(const KivNetPack& reply) {
  return testing::RowsOf<int64_t>(reply, {100010054, 100010028},
                                  [](KivNetPack& rows, int32_t r) { return rows.GetInt64(400000001, r); });
}

// Over the whole market after the closures: no security has a day, week or
// month bar or an ex-rights day on an exchange holiday (the bars every bar
// reply is cut from; an index's and a sector's replies reshape their
// values, not their days), a sample none of its served hour bars; the
// first day after a closure moves from the last close before it: the
// quote's previous close that morning is the close before, and a share's
// change stays within its daily band.
TEST(MarketAgreementTest, NothingTradesOrHappensOnAnExchangeHoliday) {
  const int64_t now = BeijingTime(2026, 3, 19, 14, 5, 0);
  std::set<StockId> sampled;
  for (const Security* s : SampleShares()) sampled.insert(s->id);
  size_t securities = 0, afterClosures = 0;
  std::set<SecurityGroup> groups;
  PriceHistory& prices = Service().Prices();
  auto quoteAt = [](const Security& s, int64_t clock) {
    MarketQuote quote;
    const bool found = Service().Indices().Computes(s.id) ? Service().Indices().QuoteAt(s.id, clock, &quote)
                                                          : Service().Prices().QuoteAt(s.id, clock, &quote);
    EXPECT_TRUE(found) << FormatBeijingTime(clock);
    return quote;
  };
  for (const Security& s : Service().GetUniverse().Securities()) {
    SCOPED_TRACE(StockCode(s.id));
    // Back to before the first closure: 400 days, 90 weeks, 24 months.
    const std::vector<MarketBar> days = prices.Bars(s.id, BarPeriod::kDay, now, 400);
    ASSERT_FALSE(days.empty());
    ++securities;
    groups.insert(s.group);
    ASSERT_LT(days.front().time, CloseStampOf(DayOfDate(Closures().front().before)));
    std::vector<int64_t> stamps;
    for (const auto& [period, count] :
         {std::pair{BarPeriod::kDay, 400}, {BarPeriod::kWeek, 90}, {BarPeriod::kMonth, 24}}) {
      for (const MarketBar& bar : prices.Bars(s.id, period, now, count)) stamps.push_back(bar.time);
    }
    if (sampled.count(s.id)) {
      const std::vector<int64_t> hours = BarStamps(Service().Reply(DT_KLINE_HOUR, StockRequest(s.id, 200), now));
      ASSERT_LT(hours.front(), CloseStampOf(DayOfDate(Closures().back().before)));
      stamps.insert(stamps.end(), hours.begin(), hours.end());
    }
    for (const ExRightsEvent& e : prices.ExRights(s.id, now)) stamps.push_back(CloseStampOf(e.day));
    for (const int64_t stamp : stamps) EXPECT_FALSE(IsClosed(DateOf(stamp))) << FormatBeijingTime(stamp);
    for (const Closure& c : Closures()) {
      auto after = std::find_if(days.begin(), days.end(),
                                [&](const MarketBar& bar) { return bar.time == CloseStampOf(DayOfDate(c.after)); });
      if (after == days.end() || after == days.begin() || (after - 1)->time != CloseStampOf(DayOfDate(c.before))) {
        continue;  // not trading on one of the two days
      }
      SCOPED_TRACE(c.after);
      ++afterClosures;
      const MarketQuote before = quoteAt(s, CloseStampOf(DayOfDate(c.before)) + 1800);
      const MarketQuote morning = quoteAt(s, CloseStampOf(DayOfDate(c.after)) - 5 * 3600);  // 10:00
      EXPECT_EQ(morning.previousClose, before.last);
      if (!IsAShareGroup(s.group)) continue;
      EXPECT_EQ((after - 1)->close, before.last);
      // Within the band, but for the tick the band's edge is rounded to.
      const double limit = (s.dailyLimitPercent > 0 ? s.dailyLimitPercent : 10) / 100.0;
      EXPECT_LE(std::abs(double(after->close) / before.last - 1), limit + 100.0 / before.last);
    }
  }
  std::printf("%zu securities, %zu days after a closure\n", securities, afterClosures);
  EXPECT_GT(securities, 600u);
  EXPECT_GE(groups.size(), 15u);
  EXPECT_GT(afterClosures, 4 * 600u);
}

// A clock on an exchange holiday serves the last trading day before it, as
// a clock on a weekend does: its quote, its day bars and its minutes are
// that day's after its close, for a share, an index and a sector.
TEST(MarketAgreementTest, AClockOnAHolidayServesTheLastTradingDay) {
  const struct {
    int32_t date;
    int hour, minute;
    int32_t served;
  } cases[] = {
      {20260214, 10, 0, 20260213},   // a Saturday
      {20260216, 9, 20, 20260213},   // a holiday before the open
      {20260217, 10, 0, 20260213},   // in the session's hours
      {20260220, 14, 30, 20260213},  // the closure's last day
      {20260222, 11, 0, 20260213},   // the Sunday after
      {20250101, 10, 0, 20241231},   // a holiday of one day
      {20250130, 13, 30, 20250127},  // after the lunch break
      {20241002, 10, 0, 20240930},   // the month after the last day's
  };
  const StockId stocks[] = {MakeStockId(600000, kMarketShanghai), MakeStockId(2, kMarketShenzhen),
                            MakeStockId(1, kMarketShanghai), MakeStockId(880001, kMarketFourthBoard)};
  for (const auto& c : cases) {
    const int64_t now = BeijingTime(c.date / 10000, c.date / 100 % 100, c.date % 100, c.hour, c.minute, 0);
    const int64_t closed = BeijingTime(c.served / 10000, c.served / 100 % 100, c.served % 100, 15, 30, 0);
    SCOPED_TRACE(FormatBeijingTime(now));
    EXPECT_FALSE(MarketInstantOf(now).tradingDay);
    for (const StockId stock : stocks) {
      SCOPED_TRACE(StockCode(stock));
      const QuoteFigures quote = QuoteOf(stock, now), then = QuoteOf(stock, closed);
      ASSERT_GT(then.last, 0);
      EXPECT_EQ(quote.last, then.last);
      EXPECT_EQ(quote.previousClose, then.previousClose);
      EXPECT_EQ(quote.lots, then.lots);
      EXPECT_EQ(quote.amount, then.amount);
      for (const DataType type : {DT_KLINE_DAY, DT_KLINE_MIN1}) {
        const std::vector<int64_t> stamps = BarStamps(Service().Reply(type, StockRequest(stock, 5), now));
        ASSERT_FALSE(stamps.empty());
        EXPECT_EQ(DateOf(stamps.back()), c.served) << type;
        EXPECT_EQ(stamps.back() % 86400, CloseStampOf(0) % 86400) << type;  // at its 15:00
      }
    }
  }
}

}  // namespace
}  // namespace kiv::standin
