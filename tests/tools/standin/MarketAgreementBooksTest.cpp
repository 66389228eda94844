// One market over the whole served universe at several clocks: no share in
// both the long and the short pool; every list's bid, ask, 委比, 现手 and 换手
// are those of the share's own quote reply (its book, last trade and float);
// an index moves as its members' float-value-weighted change, and its
// contribution list is of those weights.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lists/model/RankingFields.h"
#include "lists/model/WatchQuotePack.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/sys/CodePage.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/OwnStockReplies.h"

namespace kiv::standin::agreement_books_test {
namespace {

using testing::GroupOf;
using testing::ListRequest;

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

// In a session (morning and afternoon), after the close, on a Saturday.
const int64_t kClocks[] = {BeijingTime(2026, 3, 19, 10, 0, 0), BeijingTime(2026, 3, 19, 14, 5, 0),
                           BeijingTime(2026, 3, 20, 15, 30, 0), BeijingTime(2026, 3, 21, 11, 0, 0)};

// What the stock view shows of a share: its quote reply (20000043).
struct ShownQuote {
  bool served = false;
  int32_t bid = 0, ask = 0;  // level 1
  int64_t bidLots = 0, askLots = 0;
  int32_t lastLots = 0;
  int64_t volume = 0;
  int32_t float10k = 0;
};

ShownQuote QuoteOf(StockId stock, int64_t now) {
  ShownQuote q;
  KivNetPack group = GroupOf(Service().Reply(DT_QUOTE, testing::StockRowsRequest(stock, 1), now), {100010037});
  if (group.GetRecordCount() == 0) return q;
  q.served = true;
  q.lastLots = group.GetInt32(300000128, 0);
  q.volume = group.GetInt64(500000010, 0);
  q.float10k = group.GetInt32(300000106, 0);
  KivNetPack levels;
  if (group.GetPack(levels, 100010038, 0) && levels.GetRecordCount() > 0) {
    q.bid = levels.GetInt32(300000003, 0);
    q.ask = levels.GetInt32(300000009, 0);
    for (uint32_t r = 0; r < levels.GetRecordCount(); ++r) {
      q.bidLots += levels.GetInt32(300000107, int32_t(r));
      q.askLots += levels.GetInt32(300000108, int32_t(r));
    }
  }
  return q;
}

// 委比 of the five levels, percent.
double BookRatio(const ShownQuote& q) {
  const int64_t all = q.bidLots + q.askLots;
  return all > 0 ? double(q.bidLots - q.askLots) * 100.0 / double(all) : 0.0;
}

// A share is in at most one of the two pools, the one of its later signal,
// and every share with a buy or sell point in the pools' 20 bars is in one.
TEST(MarketAgreementBooksTest, NoShareIsInBothPools) {
  for (const int64_t now : kClocks) {
    SCOPED_TRACE(FormatBeijingTime(now));
    std::map<StockId, char> side;
    for (const auto& [type, mark] : {std::pair{DT_POOL_BUY, 'L'}, std::pair{DT_POOL_RISK, 'S'}}) {
      KivNetPack rows = GroupOf(Service().Reply(type, ListRequest(100, 10000), now), {GROUP_POOL_ROWS});
      ASSERT_GT(rows.GetRecordCount(), 0u);
      for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) {
        const StockId id = StockId(rows.GetInt32(FIELD_STOCK_ID, int32_t(r)));
        const auto [at, fresh] = side.emplace(id, mark);
        EXPECT_TRUE(fresh) << StockCode(id) << " in both pools";
      }
    }
    size_t signalled = 0;
    for (const ShareDays& s : *Service().Shares().At(now)) {
      if (!s.quoted) continue;
      char newest = 0;
      const size_t from = s.bars.size() > 20 ? s.bars.size() - 20 : 0;
      for (size_t i = from; i < s.bars.size(); ++i) {
        const uint32_t state = s.bars[i].signal & 0xF;
        if (state == 1) newest = 'L';
        if (state == 3) newest = 'S';
      }
      if (newest == 0) continue;
      ++signalled;
      const auto found = side.find(s.security->id);
      ASSERT_NE(found, side.end()) << StockCode(s.security->id);
      EXPECT_EQ(found->second, newest) << StockCode(s.security->id);
    }
    EXPECT_EQ(signalled, side.size());
  }
}

// Every row of the change ranking (all A shares) shows the bid, ask, 委比,
// 现手 and 换手 of the share's own quote, as texts the terminal prints.
TEST(MarketAgreementBooksTest, TheRankingShowsEachSharesOwnBookTradeAndTurnover) {
  for (const int64_t now : kClocks) {
    SCOPED_TRACE(FormatBeijingTime(now));
    KivNetPack request;
    request.SetInt16(53, FIELD_RISE_SELECTOR, 0);
    KivNetPack rows = GroupOf(Service().Reply(DT_RISE, request, now), {GROUP_RISE_ROWS});
    ASSERT_GE(rows.GetRecordCount(), 500u);
    size_t withBook = 0;
    for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) {
      const int32_t r = int32_t(i);
      const StockId id = StockId(rows.GetInt32(FIELD_STOCK_ID, r));
      SCOPED_TRACE(StockCode(id));
      const ShownQuote q = QuoteOf(id, now);
      ASSERT_TRUE(q.served);
      EXPECT_EQ(rows.GetInt32(FIELD_RISE_BID, r), q.bid);
      EXPECT_EQ(rows.GetInt32(FIELD_RISE_ASK, r), q.ask);
      EXPECT_EQ(rows.GetInt32(FIELD_RISE_LAST_LOTS, r), q.lastLots);
      // Rounded to the unit the list carries: percent x 10000 and x 100.
      EXPECT_NEAR(rows.GetInt32(FIELD_RISE_BID_RATIO, r) / 10000.0, BookRatio(q), 0.00005 + 1e-9);
      ASSERT_GT(q.float10k, 0);
      const double turnover = double(q.volume) / q.float10k;  // what the stock view prints "%.2f%%"
      EXPECT_NEAR(rows.GetInt32(FIELD_RISE_TURNOVER, r) / 100.0, turnover, 0.005 + 1e-9);
      withBook += q.bid > 0 || q.ask > 0;
    }
    EXPECT_GT(withBook, rows.GetRecordCount() * 9 / 10);
  }
}

// The watch list's bid and ask of every share are its quote's level 1; an
// index has none.
TEST(MarketAgreementBooksTest, TheWatchListShowsEachSharesOwnBook) {
  std::vector<const Security*> asked;
  for (const Security& s : Service().GetUniverse().Securities()) {
    if (asked.size() >= kMaxOwnStockRows) break;
    if (IsAShareGroup(s.group) || IsIndexGroup(s.group)) asked.push_back(&s);
  }
  KivNetPack list;
  for (size_t i = 0; i < asked.size(); ++i) {
    list.SetInt32(static_cast<int32_t>(asked[i]->id), FIELD_STOCK_ID, int32_t(i));
    list.SetInt32(20260319, FIELD_ROW_DATE, int32_t(i));
  }
  KivNetPack request;
  request.SetPack(list, FIELD_OWN_STOCK_ROWS, 0);
  for (const int64_t now : kClocks) {
    SCOPED_TRACE(FormatBeijingTime(now));
    std::vector<OwnStockQuote> quotes;
    KivNetPack reply = testing::Arrived(Service().Reply(DT_OWN_STOCKS, request, now));
    ASSERT_TRUE(DecodeOwnStockReply(reply, &quotes));
    ASSERT_GT(quotes.size(), asked.size() * 9 / 10);
    size_t withBook = 0;
    for (const OwnStockQuote& row : quotes) {
      SCOPED_TRACE(StockCode(row.stock));
      const Security* s = Service().GetUniverse().Find(row.stock);
      ASSERT_NE(s, nullptr);
      if (IsIndexGroup(s->group)) {
        EXPECT_EQ(row.bid, 0);
        EXPECT_EQ(row.ask, 0);
        continue;
      }
      const ShownQuote q = QuoteOf(row.stock, now);
      EXPECT_EQ(row.bid, q.bid);
      EXPECT_EQ(row.ask, q.ask);
      withBook += q.bid > 0 || q.ask > 0;
    }
    EXPECT_GT(withBook, quotes.size() / 2);
  }
}

// An index's change is its traded members' change weighted by their float
// value at the previous close, and each member its contribution list names
// adds that weight's share of the move.
TEST(MarketAgreementBooksTest, IndicesMoveAsTheirMembersFloatValueWeightedChange) {
  const int64_t clocks[] = {kClocks[0], kClocks[1], kClocks[2], BeijingTime(2025, 7, 15, 14, 0, 0)};
  const char* const indices[] = {"000001", "000300", "000016", "000905", "000688",
                                 "399001", "399005", "399006", "399106"};
  for (const int64_t now : clocks) {
    SCOPED_TRACE(FormatBeijingTime(now));
    std::map<const Security*, const ShareDays*> days;
    int64_t session = 0;
    for (const ShareDays& s : *Service().Shares().At(now)) {
      days.emplace(s.security, &s);
      if (s.quoted && !s.bars.empty()) session = std::max(session, s.bars.back().time);
    }
    for (const char* code : indices) {
      SCOPED_TRACE(code);
      const StockId index = MakeStockId(uint32_t(std::stoul(code)), code[0] == '0' ? 1 : 2);
      IndexQuote quote;
      ASSERT_TRUE(Service().Indices().QuoteAt(index, now, &quote));
      double weight = 0, weighted = 0;
      std::map<std::string, double> points;  // by name: a member's share of the move, points
      std::vector<std::pair<std::string, double>> moves;
      for (const Security* member : Service().Indices().Members(index)) {
        const auto found = days.find(member);
        if (found == days.end() || !found->second->quoted || found->second->bars.empty()) continue;
        const ShareDays& s = *found->second;
        // Traded in the session the index quotes.
        if (s.bars.back().time != session || s.quote.previousClose <= 0) continue;
        const double w = double(member->floatShares) * s.quote.previousClose;
        const double change = double(s.quote.last) / s.quote.previousClose - 1.0;
        weight += w;
        weighted += w * change;
        moves.emplace_back(member->name, w * change);
      }
      ASSERT_GT(weight, 0);
      const double before = quote.previousClose / 1e4;
      for (const auto& [name, v] : moves) points[name] = before * v / weight;
      const double own = (double(quote.last) / quote.previousClose - 1.0) * 100.0;
      const double members = weighted / weight * 100.0;
      EXPECT_NEAR(own, members, 0.05) << "the index " << own << " %, its members " << members << " %";
      KivNetPack ask;
      ask.SetInt32(static_cast<int32_t>(index), FIELD_STOCK_ID, 0);
      ask.SetInt16(0, FIELD_SELECTOR, 0);
      KivNetPack reply = testing::Arrived(Service().Reply(DT_GXD, ask, now)), group;
      ContributionList list = ContributionList::kNeither;
      ASSERT_TRUE(DecodeContributionReply(reply, group, list));
      const std::vector<ContributionRow> rows = ContributionRows(group);
      EXPECT_FALSE(rows.empty());
      for (const ContributionRow& row : rows) {
        const auto found = points.find(row.name);
        ASSERT_NE(found, points.end()) << GbkToUtf8(row.name);
        const double served = row.thousandths / 1000.0;
        EXPECT_NEAR(served, found->second, 0.002 + std::fabs(found->second) * 0.01) << GbkToUtf8(row.name);
      }
    }
  }
}

}  // namespace
}  // namespace kiv::standin::agreement_books_test
