// The analysis panes' replies as the terminal decodes them: the index quote
// agrees with the ticker and counts its members as their own quotes move;
// the contribution lists echo their selector and add up to the index's
// change; the money flow is today's bar's and the window sums of the bars
// the chart gets; the commentary is UTF-16 text the terminal converts; the
// alerts are the model's; the big trades are the session's large ones.
#include "tools/standin/serve/AnalysisReplies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "panes/model/AnalysisDecoders.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Alerts.h"
#include "tools/standin/market/Intraday.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::analysis_reply_test {
namespace {

using testing::Arrived;

// A fixed afternoon moment inside the trading day; every request below is answered as of this
// instant, so replies and the models they are checked against describe the same state.
const int64_t kAfternoon = BeijingTime(2026, 3, 19, 14, 5, 0);
const StockId kShare = MakeStockId(600000, kMarketShanghai);

KivNetPack StockRequest(StockId stock) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

// The selector is written into both the first-row field and the selector field, and the row count
// is fixed at 20.
KivNetPack ContributionRequest(StockId index, int16_t selector) {
  KivNetPack request;  // as the terminal sends it: first row, count, stock, selector
  request.SetInt16(selector, FIELD_FIRST_ROW, 0);
  request.SetInt16(20, FIELD_ROW_COUNT, 0);
  request.SetInt32(static_cast<int32_t>(index), FIELD_STOCK_ID, 0);
  request.SetInt16(selector, FIELD_SELECTOR, 0);
  return request;
}

// One service is built on first use with the default seed and shared by every test in the file, so
// the replies and the `Indices()`/`Prices()` models the tests query come from the same seeded
// market.
MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

struct IndexCase {
  const char* name;
  StockId index;
};

class IndexMarketReplyTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexMarketReplyTest, QuotesTheTickerAndCountsEveryMember) {
  const StockId index = GetParam().index;
  // `Arrived` wraps the reply before decoding, as in every test here that expects a payload.
  KivNetPack reply = Arrived(Service().Reply(DT_STOCK_MARKET_INFO, StockRequest(index), kAfternoon));
  MarketRecord record;
  ASSERT_TRUE(DecodeMarketInfoReply(reply, record));
  EXPECT_EQ(record.stock, index);
  EXPECT_EQ(record.key, index);
  IndexQuote ticker;
  ASSERT_TRUE(Service().Indices().QuoteAt(index, kAfternoon, &ticker));
  // The decoded price is in units ten times coarser than the ticker's, so it is scaled by ten;
  // rounding to the coarser unit can be off by at most half a unit, hence the tolerance of 5
  // (ticker 30000004 against record 3000000 passes).
  EXPECT_NEAR(record.last * 10.0, ticker.last, 5.0);
  EXPECT_NEAR(record.preClose * 10.0, ticker.previousClose, 5.0);
  EXPECT_LE(record.low, record.last);
  EXPECT_GE(record.high, record.last);
  const size_t members = Service().Indices().Members(index).size();
  // Rising, falling, unchanged and the extra count together account for every member of the index,
  // with none left over or counted twice.
  EXPECT_EQ(size_t(record.rising) + record.falling + record.unchanged + record.extraCount, members);
  EXPECT_GT(record.rising, 0);
  EXPECT_GT(record.falling, 0);
  // Guards the ratio below against a zero denominator.
  ASSERT_GT(record.bidTotal + int64_t(record.askTotal), 0);
  // The bid ratio is the book imbalance in hundred-thousandths, truncated toward zero: bid 600 and
  // ask 400 give (200 / 1000) x 100000 = 20000, and bid 400 and ask 600 give -20000.
  EXPECT_EQ(record.bidRatio, static_cast<int32_t>(std::trunc(double(record.bidTotal - record.askTotal) /
                                                             (double(record.bidTotal) + record.askTotal) * 100000.0)));
  EXPECT_GT(record.turnover, 0);
  EXPECT_GT(record.amount, record.volume);  // yuan against lots of shares priced above a yuan
}

// Each case's name becomes the test's suffix through the lambda, so a failure names the index it
// concerns.
INSTANTIATE_TEST_SUITE_P(NineIndices, IndexMarketReplyTest,
                         ::testing::Values(IndexCase{"ShanghaiComposite", MakeStockId(1, kMarketShanghai)},
                                           IndexCase{"Csi300", MakeStockId(300, kMarketShanghai)},
                                           IndexCase{"Sse50", MakeStockId(16, kMarketShanghai)},
                                           IndexCase{"ShenzhenComponent", MakeStockId(399001, kMarketShenzhen)},
                                           IndexCase{"ChiNext", MakeStockId(399006, kMarketShenzhen)}),
                         [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// Rebuilds the SSE 50 reply's breadth and book totals from each member's own price model and
// compares them field by field.
TEST(IndexMarketBreadthTest, CountsAndBookTotalsAreTheMembersOwnQuotes) {
  const StockId sse50 = MakeStockId(16, kMarketShanghai);
  KivNetPack reply = Arrived(Service().Reply(DT_STOCK_MARKET_INFO, StockRequest(sse50), kAfternoon));
  MarketRecord record;
  ASSERT_TRUE(DecodeMarketInfoReply(reply, record));
  int rising = 0, falling = 0, unchanged = 0;
  int64_t bid = 0, ask = 0;
  // The session quotes below must use the same seed as the service, or the recomputed books would
  // differ from the reply's.
  const uint64_t seed = Service().Prices().Seed();
  for (const Security* member : Service().Indices().Members(sse50)) {
    MarketQuote quote;
    ASSERT_TRUE(Service().Prices().QuoteAt(member->id, kAfternoon, &quote));
    // Each comparison adds 0 or 1, so every member lands in exactly one of the three counts.
    rising += quote.last > quote.previousClose;
    falling += quote.last < quote.previousClose;
    unchanged += quote.last == quote.previousClose;
    // The book its own quote reply shows.
    IntradaySession session;
    // A member with no session, or one not yet opened, still counts in the breadth above but adds
    // nothing to the book totals.
    if (!Service().Prices().SessionAt(member->id, kAfternoon, &session) || !session.opened) continue;
    const SessionQuote book =
        QuoteOfSession(seed, member->id, session, SessionTrades(seed, member->id, session, false), false);
    for (const SessionBookLevel& level : book.levels) {
      bid += level.bidVolume;
      ask += level.askVolume;
    }
  }
  EXPECT_GT(bid + ask, 0);
  EXPECT_EQ(record.bidTotal, bid);
  EXPECT_EQ(record.askTotal, ask);
  EXPECT_EQ(record.rising, rising);
  EXPECT_EQ(record.falling, falling);
  // The reply splits the members whose quotes are unchanged between its unchanged count and its
  // extra count, so only their sum is checked.
  EXPECT_EQ(record.unchanged + record.extraCount, unchanged);
}

// A sector is made from its members as an index is: its pane quotes its
// level and counts its members' breadth; a share gets nothing.
TEST(IndexMarketBreadthTest, SectorQuotesItsOwnLevelWithItsMembersBreadthAndAShareNothing) {
  // A sector security, requested the same way as an index.
  const StockId sector = MakeStockId(880001, kMarketFourthBoard);
  KivNetPack reply = Arrived(Service().Reply(DT_STOCK_MARKET_INFO, StockRequest(sector), kAfternoon));
  MarketRecord record;
  ASSERT_TRUE(DecodeMarketInfoReply(reply, record));
  // The sector's own quote reply, whose group holds the last price the pane should agree with.
  KivNetPack quote = Arrived(Service().Reply(DT_QUOTE, StockRequest(sector), kAfternoon)), group;
  ASSERT_TRUE(quote.GetPack(group, 100010037, 0));
  // Same tenfold scaling and half-unit tolerance as for the index ticker.
  EXPECT_NEAR(record.last * 10.0, group.GetInt32(FIELD_LAST_PRICE, 0), 5.0);
  EXPECT_EQ(size_t(record.rising) + record.falling + record.unchanged + record.extraCount,
            Service().GetUniverse().SectorMembers(sector).size());
  EXPECT_GT(record.rising + record.falling, 0);
  // A plain share is not wrapped in `Arrived` and must not decode as a market-info reply.
  KivNetPack share = Service().Reply(DT_STOCK_MARKET_INFO, StockRequest(kShare), kAfternoon);
  EXPECT_FALSE(DecodeMarketInfoReply(share, record));
}

TEST(ContributionReplyTest, EchoesTheSelectorAndListsBothSidesDescending) {
  const StockId index = MakeStockId(1, kMarketShanghai);
  // Selector 0 asks for the rising list and -1 for the falling one; the reply must report which
  // list it holds.
  const std::pair<int16_t, ContributionList> cases[] = {{0, ContributionList::kRising},
                                                        {-1, ContributionList::kFalling}};
  for (const auto& [selector, expected] : cases) {
    KivNetPack reply = Arrived(Service().Reply(DT_GXD, ContributionRequest(index, selector), kAfternoon)), group;
    ContributionList list = ContributionList::kNeither;
    ASSERT_TRUE(DecodeContributionReply(reply, group, list));
    EXPECT_EQ(list, expected);
    const std::vector<ContributionRow> rows = ContributionRows(group);
    // Although 20 rows are requested, the decoded list holds 40, twenty on each side, as the next
    // checks confirm.
    ASSERT_EQ(rows.size(), 40u);
    // The whole list descends by contribution, so the rising rows come first and the falling rows
    // follow.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].thousandths, rows[i].thousandths);
    EXPECT_EQ(RisingRows(rows, 100).size(), 20u);
    EXPECT_EQ(FallingRows(rows, 100).size(), 20u);
    for (const ContributionRow& row : rows) EXPECT_FALSE(row.name.empty());
  }
}

// Checks each listed member's sign against that member's own quote: a positive contribution
// exactly when its last price is above its previous close.
TEST(ContributionReplyTest, AListedMemberMovesAsItsOwnQuoteDoes) {
  const StockId index = MakeStockId(16, kMarketShanghai);
  KivNetPack reply = Arrived(Service().Reply(DT_GXD, ContributionRequest(index, 0), kAfternoon)), group;
  ContributionList list;
  ASSERT_TRUE(DecodeContributionReply(reply, group, list));
  std::map<std::string, MarketQuote> quoteOf;
  for (const Security* member : Service().Indices().Members(index)) {
    MarketQuote quote;
    ASSERT_TRUE(Service().Prices().QuoteAt(member->id, kAfternoon, &quote));
    // Keyed by name because the decoded contribution rows carry names, not ids.
    quoteOf[member->name] = quote;
  }
  const std::vector<ContributionRow> rows = ContributionRows(group);
  ASSERT_FALSE(rows.empty());
  for (const ContributionRow& row : rows) {
    // Every listed row must match exactly one member name.
    ASSERT_EQ(quoteOf.count(row.name), 1u) << "a member of the index";
    const MarketQuote& quote = quoteOf[row.name];
    EXPECT_EQ(row.thousandths > 0, quote.last > quote.previousClose) << row.thousandths;
  }
}

TEST(ContributionReplyTest, MembersContributionsAddUpToTheIndexChange) {
  for (StockId index : {MakeStockId(1, kMarketShanghai), MakeStockId(399006, kMarketShenzhen)}) {
    IndexMoves moves;
    ASSERT_TRUE(Service().Indices().MovesAt(index, kAfternoon, &moves));
    double points = 0;
    // A member's contribution in points is the level before the move times its share of the total
    // weight times its change. With before 3000, weight 2 of 100 and change 0.01, that gives 0.6
    // points.
    for (const MemberMove& m : moves.members) points += moves.before * m.weight * m.change / moves.totalWeight;
    IndexQuote ticker;
    ASSERT_TRUE(Service().Indices().QuoteAt(index, kAfternoon, &ticker));
    // The ticker holds points times 10000, so a move from 29994000 to 30000000 is 0.6 points; the
    // summed contributions must come within 0.01 of it.
    EXPECT_NEAR(points, (ticker.last - ticker.previousClose) / 10000.0, 0.01) << StockCode(index);
  }
  // A share is not an index, so its contribution reply carries no records.
  EXPECT_EQ(Service().Reply(DT_GXD, ContributionRequest(kShare, 0), kAfternoon).GetRecordCount(), 0u);
}

TEST(NetFlowReplyTest, TodayAndItsWindowsAreTheDayBarsFlows) {
  // Twenty day bars of the share; the net-flow reply's windows must equal sums over the last bars
  // of this same reply.
  KivNetPack bars = Arrived(Service().Reply(20000017, testing::StockRowsRequest(kShare, 20), kAfternoon)), barGroup,
             rows;
  ASSERT_TRUE(bars.GetPack(barGroup, 100010054, 0) && barGroup.GetPack(rows, 100010028, 0));
  const int n = static_cast<int>(rows.GetRecordCount());
  ASSERT_EQ(n, 20);
  KivNetPack reply = Arrived(Service().Reply(DT_NET_FLOW, StockRequest(kShare), kAfternoon)), group;
  NetFlowRecord record;
  ASSERT_TRUE(DecodeNetFlowReply(reply, group, record));
  EXPECT_EQ(record.stock, kShare);
  // Copied out by name: the record's 64-bit members are not 8-byte aligned.
  const int64_t inflows[4] = {record.inflow1, record.inflow5, record.inflow10, record.inflow20};
  const int64_t outflows[4] = {record.outflow1, record.outflow5, record.outflow10, record.outflow20};
  const int32_t ratios[4] = {record.ratio1, record.ratio5, record.ratio10, record.ratio20};
  // Window sizes in bars, matching the record's 1, 5, 10 and 20 fields in order.
  const int windows[4] = {1, 5, 10, 20};
  for (int w = 0; w < 4; ++w) {
    double in = 0, out = 0, amount = 0;
    // Sums the newest bars of each window: the 5-bar window reads rows 15 to 19 of the 20.
    for (int i = n - windows[w]; i < n; ++i) {
      in += rows.GetInt64(500000012, i);
      out += rows.GetInt64(500000013, i);
      amount += rows.GetInt64(500000011, i);
    }
    // The sums are accumulated as doubles and truncated back to integers before comparing.
    EXPECT_EQ(inflows[w], static_cast<int64_t>(in)) << windows[w];
    EXPECT_EQ(outflows[w], static_cast<int64_t>(out)) << windows[w];
    // The ratio is net inflow over traded amount in ten-thousandths, truncated: inflow 300,
    // outflow 200 and amount 10000 give 100.
    EXPECT_EQ(ratios[w], static_cast<int32_t>(std::trunc((in - out) / amount * 10000))) << windows[w];
  }
  EXPECT_GT(record.inflow1, 0);
}

TEST(CommentaryReplyTest, TextsConvertAndSomeLoseAnAsciiTail) {
  int cut = 0, whole = 0;
  for (const Security& security : Service().GetUniverse().Securities()) {
    // Only A-share groups are sampled; once 30 have been checked the loop keeps walking but skips
    // the rest.
    if (!IsAShareGroup(security.group) || cut + whole >= 30) continue;
    KivNetPack reply = Arrived(Service().Reply(DT_JIEPAN, StockRequest(security.id), kAfternoon)), group;
    ASSERT_TRUE(reply.GetPack(group, kGroupCommentary, 0));
    // The commentary field always occupies the fixed byte size, however long its text.
    EXPECT_EQ(group.GetFieldSize(700000021), static_cast<uint32_t>(kCommentaryFieldBytes));
    std::vector<char> raw(kCommentaryFieldBytes);
    ASSERT_TRUE(group.GetText(raw.data(), kCommentaryFieldBytes, 700000021, 0));
    size_t units = 0;
    while (units * 2 < raw.size() && (raw[2 * units] || raw[2 * units + 1])) ++units;
    ASSERT_GT(units, 20u);
    ASSERT_LT(units * 2, raw.size());  // terminated inside the field
    const bool asciiTail =
        static_cast<unsigned char>(raw[2 * units - 1]) == 0 && static_cast<unsigned char>(raw[2 * units - 2]) < 128;
    std::string text;
    ASSERT_TRUE(DecodeCommentaryText(group, text));
    ASSERT_FALSE(text.empty());
    // However the raw text ends, the decoded string holds no space.
    EXPECT_EQ(text.find(' '), std::string::npos) << "the tail after the blank is dropped";
    (asciiTail ? cut : whole) += 1;
  }
  // Both kinds must appear among the sampled stocks, so the decoder is exercised on texts with and
  // without an ASCII tail.
  EXPECT_GT(cut, 0);
  EXPECT_GT(whole, 0);
}

// Every alert carries the figure that raised it: none is "0" (which the
// pane would show as no figure), the heavy-minute ones their net in lots.
TEST(ShortAlertsReplyTest, RowsAreTheModelsAlertsEachWithItsFigure) {
  // Counts heavy buying and selling alerts across all stocks, so the suffix check below is known
  // to have run.
  int heavy = 0;
  // Two indices first, then A-shares until the list holds 40 stocks.
  std::vector<StockId> stocks = {MakeStockId(1, kMarketShanghai), MakeStockId(399006, kMarketShenzhen)};
  for (const Security& security : Service().GetUniverse().Securities()) {
    if (IsAShareGroup(security.group) && stocks.size() < 40) stocks.push_back(security.id);
  }
  for (const StockId stock : stocks) {
    const Security* security = Service().GetUniverse().Find(stock);
    KivNetPack reply = Arrived(Service().Reply(DT_SHORT_FAIRY, StockRequest(stock), kAfternoon)), group;
    ASSERT_TRUE(reply.GetPack(group, kGroupShortAlerts, 0));
    ShortAlerts alerts;
    DecodeShortAlerts(group, alerts);
    IntradaySession session;
    ASSERT_TRUE(Service().Prices().SessionAt(stock, kAfternoon, &session));
    // For an index the service computes, the session is reshaped from its members before alerts
    // are modelled, as the reply's session is; a share keeps its own session.
    if (Service().Indices().Computes(stock)) Service().Indices().ShapeSession(stock, kAfternoon, session);
    // The model is run with the same default seed as the shared service, so its alerts must match
    // the reply row for row.
    const std::vector<IntradayAlert> model = AlertsOfSession(kDefaultSeed, *security, session);
    ASSERT_EQ(alerts.count, model.size());
    ASSERT_EQ(alerts.rows.size(), model.size());
    for (size_t i = 0; i < model.size(); ++i) {
      EXPECT_EQ(alerts.rows[i].hhmm, model[i].hhmm);
      EXPECT_EQ(alerts.rows[i].kind, model[i].kind);
      EXPECT_EQ(alerts.rows[i].text, model[i].text);
      // No alert may be stamped later than the request's 14:05.
      EXPECT_LE(alerts.rows[i].hhmm, 1405);
      EXPECT_NE(alerts.rows[i].text, "0");
      if (model[i].kind == kAlertHeavyBuying || model[i].kind == kAlertHeavySelling) {
        ++heavy;
        // Heavy-minute texts must end in this two-byte suffix: `rfind` finds it at exactly two
        // bytes before the end.
        EXPECT_EQ(alerts.rows[i].text.rfind("\xca\xd6"), alerts.rows[i].text.size() - 2) << alerts.rows[i].text;
      }
    }
  }
  EXPECT_GT(heavy, 0);
  // At 9:20 on the same day the share's reply carries an alert count of zero.
  KivNetPack early = Arrived(Service().Reply(DT_SHORT_FAIRY, StockRequest(kShare), BeijingTime(2026, 3, 19, 9, 20, 0)));
  KivNetPack group;
  ASSERT_TRUE(early.GetPack(group, kGroupShortAlerts, 0));
  ShortAlerts none;
  DecodeShortAlerts(group, none);
  EXPECT_EQ(none.count, 0);
}

TEST(BigVolumeReplyTest, NamesTheStockInTheFirstRowFieldAndKeepsLargeTrades) {
  KivNetPack request;
  // The big-trade request carries the stock id in the first-row field rather than the stock-id
  // field.
  request.SetInt32(static_cast<int32_t>(kShare), FIELD_FIRST_ROW, 0);
  KivNetPack reply = Arrived(Service().Reply(DT_BIG_VOLUME, request, kAfternoon)), rows;
  ASSERT_TRUE(reply.GetPack(rows, 100010061, 0));
  ASSERT_GT(rows.GetRecordCount(), 0u);
  int previous = -1;
  for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
    const int32_t row = static_cast<int32_t>(i);
    // Every row's size is at least the large-trade threshold, so smaller trades are left out.
    EXPECT_GE(rows.GetInt32(300000128, row), kBigTradeLots);
    // Rows come in non-decreasing order of this field; `previous` starts at -1 so the first row
    // always passes.
    EXPECT_GE(rows.GetInt32(200000019, row), previous);
    previous = rows.GetInt32(200000019, row);
    const int32_t side = rows.GetInt32(200000009, row);
    // Each trade's side is one of exactly two values.
    EXPECT_TRUE(side == 1 || side == 2);
  }
}

TEST(AnalysisRepliesTest, UnknownSecuritiesGetEmptyPayloadsAndEveryTypeIsServed) {
  const StockId unknown = MakeStockId(999999, kMarketShanghai);
  // Each analysis type is listed as served, and for an unknown security its reply carries no
  // fields at all.
  for (uint32_t type : {DT_STOCK_MARKET_INFO, DT_GXD, DT_NET_FLOW, DT_JIEPAN, DT_SHORT_FAIRY, DT_BIG_VOLUME}) {
    EXPECT_TRUE(MarketService::Serves(type)) << type;
    EXPECT_EQ(Service().Reply(type, StockRequest(unknown), kAfternoon).GetFieldCount(), 0u) << type;
  }
}

}  // namespace
}  // namespace kiv::standin::analysis_reply_test
