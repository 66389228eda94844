// One state a security is in, whatever shows it, over the whole served
// market at several clocks: a share's short-term state follows its day (none
// down 5 % or more is long, none up as much short) in its day bar's signal
// word, its advice code and its commentary; a sector's list row shows the
// state its commentary names; every commentary reads as whole sentences
// once the terminal has cut it; a share suspended today says so, trades no
// flow and has no book.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/NetFlowRecord.h"
#include "lists/model/RankingFields.h"
#include "lists/model/WatchQuotePack.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "panes/model/AnalysisDecoders.h"
#include "platform/sys/CodePage.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::agreement_states_test {
namespace {

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

using testing::Arrived;
using testing::GroupOf;
using testing::ListRequest;

// The run command's clock, a morning, an evening after the close and an
// older morning.
const std::vector<int64_t> kClocks = {BeijingTime(2026, 3, 19, 14, 5, 0), BeijingTime(2026, 3, 16, 10, 30, 0),
                                      BeijingTime(2026, 3, 18, 15, 30, 0), BeijingTime(2025, 11, 20, 9, 45, 0)};

KivNetPack StockRequest(StockId stock) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

// The commentary as the terminal shows it (after its cut), UTF-8; empty
// without one.
std::string ShownCommentary(StockId stock, int64_t now) {
  KivNetPack reply = Arrived(Service().Reply(DT_JIEPAN, StockRequest(stock), now)), group;
  std::string gbk;
  if (!reply.GetPack(group, kGroupCommentary, 0) || !DecodeCommentaryText(group, gbk)) return std::string();
  return GbkToUtf8(gbk);
}

// The short-term state a commentary names, as the signal word's nibble (1
// buy point, 4 long, 3 sell point, 2 short); 0 for none.
int StateNamed(const std::string& text) {
  const struct {
    const char* words;
    int state;
  } kWords[] = {
      {u8"短线出现买入信号", 1}, {u8"短线维持多头格局", 4}, {u8"短线出现卖出信号", 3}, {u8"短线维持空头格局", 2}};
  for (const auto& w : kWords) {
    if (text.find(w.words) != std::string::npos) return w.state;
  }
  return 0;
}

// The advice code's ShortSignal of a nibble state.
uint64_t AdviceShortOf(int nibble) {
  static const uint64_t kOf[5] = {0, 1, 4, 3, 2};
  return nibble >= 0 && nibble <= 4 ? kOf[nibble] : 0;
}

// Down by 5 % or more: -1; up by as much: 1; else 0.
int HardMove(const MarketQuote& quote) {
  const int64_t last = quote.last, previous = quote.previousClose;
  if (previous <= 0) return 0;
  if (last * 100 <= previous * 95) return -1;
  if (last * 100 >= previous * 105) return 1;
  return 0;
}

TEST(MarketAgreementTest, NoShareDownHardIsLongAndNoneUpHardShortAnywhere) {
  size_t down = 0, up = 0;
  std::string wrong;
  for (const int64_t now : kClocks) {
    for (const ShareDays& s : *Service().Shares().At(now)) {
      if (!s.quoted || s.bars.empty()) continue;
      const int move = HardMove(s.quote);
      if (move == 0) continue;
      (move < 0 ? down : up) += 1;
      const int nibble = static_cast<int>(s.bars.back().signal & 0xF);
      const uint64_t advice = AdviceFieldOf(Service().Advice().CodeOf(s.security->id, now), kShortSignal);
      const int named = StateNamed(ShownCommentary(s.security->id, now));
      // Long: a buy point or the long state; short: a sell point or the
      // short state.
      const bool wrongWay =
          move < 0 ? (nibble == 1 || nibble == 4 || advice == 1 || advice == 2 || named == 1 || named == 4)
                   : (nibble == 2 || nibble == 3 || advice == 3 || advice == 4 || named == 2 || named == 3);
      if (wrongWay) {
        wrong += std::to_string(StockCode(s.security->id)) + " at " + FormatBeijingTime(now) +
                 (move < 0 ? " down" : " up") + " word " + std::to_string(nibble) + " advice " +
                 std::to_string(advice) + " commentary " + std::to_string(named) + "\n";
      }
    }
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(down, 4u);
  EXPECT_GT(up, 4u);
}

TEST(MarketAgreementTest, EachSectorsListStateIsItsCommentarysAndItsAdvices) {
  size_t rows = 0;
  std::string wrong;
  for (const int64_t now : {kClocks[0], kClocks[2]}) {
    for (int kind = 0; kind <= 2; ++kind) {
      KivNetPack list = GroupOf(Service().Reply(DT_GENRE, ListRequest(kind, 200), now), {GROUP_GENRE_ROWS});
      for (uint32_t r = 0; r < list.GetRecordCount(); ++r) {
        const StockId id = static_cast<StockId>(list.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r)));
        const int listed = list.GetInt32(FIELD_GENRE_SIGNAL, static_cast<int32_t>(r)) & 0xF;
        const int named = StateNamed(ShownCommentary(id, now));
        const uint64_t advice = AdviceFieldOf(Service().Advice().CodeOf(id, now), kShortSignal);
        ++rows;
        if (listed != named || AdviceShortOf(listed) != advice) {
          wrong += std::to_string(StockCode(id)) + " at " + FormatBeijingTime(now) + ": list " +
                   std::to_string(listed) + " commentary " + std::to_string(named) + " advice " +
                   std::to_string(advice) + "\n";
        }
      }
    }
  }
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(rows, 2u * (28 + 31 + 20));
}

TEST(MarketAgreementTest, EveryCommentaryIsWholeSentencesAfterTheTerminalsCut) {
  size_t texts = 0;
  std::string wrong;
  const std::string fullStop = u8"。";
  for (const int64_t now : {kClocks[0], kClocks[1]}) {
    for (const Security& s : Service().GetUniverse().Securities()) {
      const std::string text = ShownCommentary(s.id, now);
      if (text.empty()) continue;  // nothing served (not listed by then)
      ++texts;
      const bool whole =
          text.size() >= fullStop.size() && text.compare(text.size() - fullStop.size(), fullStop.size(), fullStop) == 0;
      if (!whole && std::count(wrong.begin(), wrong.end(), '\n') < 20) {
        wrong += std::to_string(StockCode(s.id)) + " at " + FormatBeijingTime(now) + ": " + text + "\n";
      }
    }
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(texts, 2u * 600);
}

// A change that shows as 0.00 % is flat and says so, without a direction;
// only a share's commentary speaks of its 股价, a bond's and a fund's of
// their price.
TEST(MarketAgreementTest, AFlatDayHasNoDirectionAndOnlyASharesPriceIsAStockPrice) {
  size_t flat = 0, priced = 0;
  std::string wrong;
  for (const int64_t now : kClocks) {
    for (const Security& s : Service().GetUniverse().Securities()) {
      const std::string text = ShownCommentary(s.id, now);
      if (text.empty()) continue;
      const bool share =
          IsAShareGroup(s.group) || s.group == SecurityGroup::kShBShare || s.group == SecurityGroup::kSzBShare;
      const bool directionless =
          text.find(u8"上涨0.00%") != std::string::npos || text.find(u8"下跌0.00%") != std::string::npos;
      const bool stockPrice = text.find(u8"股价") != std::string::npos;
      if (text.find(u8"与昨收持平") != std::string::npos) ++flat;
      if (!share && !IsIndexGroup(s.group) && !IsSectorGroup(s.group))
        priced += text.find(u8"价格") != std::string::npos;
      if ((directionless || (stockPrice && !share)) && std::count(wrong.begin(), wrong.end(), '\n') < 20) {
        wrong += std::to_string(StockCode(s.id)) + " at " + FormatBeijingTime(now) + ": " + text + "\n";
      }
    }
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(flat, 0u) << "some security is flat at one of the clocks";
  EXPECT_GT(priced, 40u) << "the bonds and funds speak of their price";
}

// A sector's member list holds what its level and totals count: the A
// shares of the sector, and no B share, over every sector.
TEST(MarketAgreementTest, EverySectorsMembersAreTheASharesItsTotalsCount) {
  const Universe& u = Service().GetUniverse();
  size_t members = 0;
  for (const Security& sector : u.Securities()) {
    if (!IsSectorGroup(sector.group)) continue;
    KivNetPack request;
    request.SetInt32(static_cast<int32_t>(sector.id), FIELD_STOCK_ID, 0);
    request.SetInt16(0, FIELD_FIRST_ROW, 0);
    request.SetInt16(200, FIELD_ROW_COUNT, 0);
    KivNetPack rows = GroupOf(Service().Reply(DT_STOCK_INDUSTRY, request, kClocks[0]), {100010022});
    for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) {
      const Security* m = u.Find(static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r))));
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(IsAShareGroup(m->group)) << StockCode(sector.id) << " lists " << StockCode(m->id);
      ++members;
    }
  }
  EXPECT_GT(members, 1000u);
}

// The shares suspended at the clock: listed, on a trading day, without a
// bar of the day.
std::vector<StockId> SuspendedShares(int64_t now) {
  std::vector<StockId> out;
  const int64_t today = CloseStampOf(MarketInstantOf(now).day);
  for (const ShareDays& s : *Service().Shares().At(now)) {
    if (s.quoted && !s.bars.empty() && s.bars.back().time != today) out.push_back(s.security->id);
  }
  return out;
}

TEST(MarketAgreementTest, ASuspendedShareSaysSoAndHasNoFlowNoBookAndNoDayInTheLists) {
  const int64_t now = kClocks[0];
  const std::vector<StockId> suspended = SuspendedShares(now);
  ASSERT_FALSE(suspended.empty());
  // Its watch-list row, as the terminal asks for it.
  KivNetPack asked;
  for (size_t i = 0; i < suspended.size(); ++i) {
    asked.SetInt32(static_cast<int32_t>(suspended[i]), FIELD_STOCK_ID, static_cast<int32_t>(i));
    asked.SetInt32(20260319, FIELD_ROW_DATE, static_cast<int32_t>(i));
  }
  KivNetPack watchRequest;
  watchRequest.SetPack(asked, FIELD_OWN_STOCK_ROWS, 0);
  KivNetPack watchReply = Arrived(Service().Reply(DT_OWN_STOCKS, watchRequest, now));
  std::vector<OwnStockQuote> quotes;
  ASSERT_TRUE(DecodeOwnStockReply(watchReply, &quotes));
  ASSERT_EQ(quotes.size(), suspended.size());
  for (size_t i = 0; i < suspended.size(); ++i) {
    const StockId id = suspended[i];
    SCOPED_TRACE(StockCode(id));
    const std::string text = ShownCommentary(id, now);
    EXPECT_NE(text.find(u8"停牌"), std::string::npos) << text;
    EXPECT_EQ(text.find(u8"上涨"), std::string::npos) << text;
    EXPECT_EQ(text.find(u8"下跌"), std::string::npos) << text;
    // 主力分析: nothing traded today.
    KivNetPack flowReply = Arrived(Service().Reply(DT_NET_FLOW, StockRequest(id), now)), group;
    NetFlowRecord flow;
    ASSERT_TRUE(DecodeNetFlowReply(flowReply, group, flow));
    const int64_t in1 = flow.inflow1, out1 = flow.outflow1, in5 = flow.inflow5;
    EXPECT_EQ(in1, 0);
    EXPECT_EQ(out1, 0);
    EXPECT_EQ(flow.ratio1, 0);
    EXPECT_GT(in5, 0) << "the days it traded in the week";
    // No book: neither a bid nor an ask.
    EXPECT_EQ(quotes[i].stock, id);
    EXPECT_EQ(quotes[i].bid, 0);
    EXPECT_EQ(quotes[i].ask, 0);
  }
  // The one-day main-force lists rank today's flows: none of a share
  // suspended today.
  const std::set<StockId> out(suspended.begin(), suspended.end());
  for (const int direction : {1, -1}) {
    KivNetPack request;
    request.SetInt16(static_cast<int16_t>(direction), FIELD_FIRST_ROW, 0);
    request.SetInt16(0, FIELD_SELECTOR, 0);
    KivNetPack rows = GroupOf(Service().Reply(DT_ZHULI, request, now), {GROUP_ZHULI});
    ASSERT_GT(rows.GetRecordCount(), 0u);
    for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) {
      const StockId id = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r)));
      EXPECT_EQ(out.count(id), 0u) << StockCode(id) << " in the list " << direction;
    }
  }
}

}  // namespace
}  // namespace kiv::standin::agreement_states_test
