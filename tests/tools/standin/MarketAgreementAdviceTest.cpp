// The advice reports as a user reads them: every state code the stand-in
// serves for an index or a share, read by the terminal's decoder and looked
// up in the terminal's rule tables, gives the market's state, outlook,
// strategy and service plan, the industry's state, outlook and strategy and
// the stock's short- and mid-term signal words, volume-price words and
// comments, through trading days. No report section stays empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "advisory/model/AdviceReply.h"
#include "advisory/model/Resolve.h"
#include "data/TGRecord.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/serve/BarReplies.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin::agreement_advice_test {
namespace {

MarketService& Service() {
  static MarketService service(kDefaultSeed);
  return service;
}

KivNetPack AdviceRequest(StockId stock) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

// The clocks of a day the reports can be asked at: before the open, the
// session's first and last minutes, the run command's 14:05, every tenth
// minute of both sessions, the lunch break and after the close. The mid
// trend, the field the tables miss a value of, has no level by
// construction, whatever the minute; every minute of a day would cost a
// whole day's industry strengths each.
std::vector<int64_t> MinutesOf(int year, int month, int day) {
  std::vector<int64_t> out{BeijingTime(year, month, day, 9, 0, 0),   BeijingTime(year, month, day, 12, 0, 0),
                           BeijingTime(year, month, day, 15, 30, 0), BeijingTime(year, month, day, 11, 30, 0),
                           BeijingTime(year, month, day, 13, 1, 0),  BeijingTime(year, month, day, 15, 0, 0),
                           BeijingTime(year, month, day, 14, 5, 0)};
  for (int m = 9 * 60 + 30; m < 11 * 60 + 30; m += 10) out.push_back(BeijingTime(year, month, day, m / 60, m % 60, 0));
  for (int m = 13 * 60 + 10; m < 15 * 60; m += 10) out.push_back(BeijingTime(year, month, day, m / 60, m % 60, 0));
  return out;
}

// What each lookup the two reports make finds for a market code and an
// industry code: the names of the ones that find no rule.
std::string MarketGaps(const CResolve& resolve, AdviceCode code) {
  std::string text, gaps;
  if (!resolve.GetIndexState(text, code, 0)) gaps += " state";
  if (!resolve.GetMarketForecast(text, code)) gaps += " forecast";
  if (!resolve.GetMarketStrategy(text, code)) gaps += " strategy";
  if (!resolve.GetServicePlan(text, code)) gaps += " plan";
  return gaps;
}

std::string IndustryGaps(const CResolve& resolve, AdviceCode code) {
  std::string text, gaps;
  if (!resolve.GetIndustryState(text, code, "X")) gaps += " state";
  if (!resolve.GetIndustryForecast(text, code)) gaps += " forecast";
  if (!resolve.GetIndustryStrategy(text, code)) gaps += " strategy";
  return gaps;
}

// The proposal's sections on the stock itself: its short-term state word,
// volume-price words and comment, its mid-term ones. The mid-term
// volume-price words of a 多头趋势-加码点 (MidSignal 2) are the industry's
// strength alone: checked where the code has an industry.
std::string StockGaps(const CResolve& resolve, AdviceCode code) {
  std::string text, gaps;
  if (!resolve.GetShortSignalText(text, code)) gaps += " short-state";
  text.clear();
  if (!resolve.GetShortVolumePrice(text, code) || text.empty()) gaps += " short-trend";
  if (!resolve.GetShortComment(text, code)) gaps += " short-comment";
  if (!resolve.GetMidSignalText(text, code)) gaps += " mid-state";
  text.clear();
  if (IndustryStrength(code) != 0 && (!resolve.GetMidVolumePrice(text, code) || text.empty())) gaps += " mid-trend";
  if (!resolve.GetMidComment(text, code)) gaps += " mid-comment";
  return gaps;
}

std::string Hex(AdviceCode code) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(code));
  return text;
}

// A share of each board and the indices the reports judge them by, through
// two trading days: the replies the two reports read, every section of both.
TEST(MarketAgreementTest, EveryAdviceReplyThroughTheDayResolvesToEveryMarketAndIndustryText) {
  const Universe& universe = Service().GetUniverse();
  std::vector<StockId> asked = {MakeStockId(1, kMarketShanghai), MakeStockId(399001, kMarketShenzhen),
                                MakeStockId(399005, kMarketShenzhen), MakeStockId(399006, kMarketShenzhen)};
  for (SecurityGroup group : {SecurityGroup::kShShare, SecurityGroup::kSzMainShare, SecurityGroup::kSmeShare,
                              SecurityGroup::kChiNextShare, SecurityGroup::kStarShare}) {
    for (const Security& s : universe.Securities()) {
      if (s.group != group) continue;
      asked.push_back(s.id);
      break;
    }
  }
  ASSERT_EQ(asked.size(), 9u);
  const CResolve resolve;
  size_t replies = 0;
  for (const std::vector<int64_t>& day : {MinutesOf(2026, 3, 16), MinutesOf(2026, 3, 19)}) {
    for (const int64_t now : day) {
      for (const StockId id : asked) {
        const KivNetPack reply = testing::Arrived(Service().Reply(DT_STOCK_ANALYSIS, AdviceRequest(id), now));
        TGRecord record{};
        ASSERT_TRUE(DecodeAdviceRecord(reply, &record)) << id;
        ++replies;
        const AdviceCode market = static_cast<AdviceCode>(record.marketAdvice);
        ASSERT_EQ(MarketGaps(resolve, market), "")
            << StockCode(id) << " at " << FormatBeijingTime(now) << ": market code 0x" << std::hex << market;
        if (!IsIndexGroup(universe.Find(id)->group)) {
          const AdviceCode stock = static_cast<AdviceCode>(record.stockAdvice);
          ASSERT_EQ(StockGaps(resolve, stock), "")
              << StockCode(id) << " at " << FormatBeijingTime(now) << ": stock code " << Hex(stock);
        }
        // The service plan reads the index's own code.
        int64_t indexCode = 0;
        StockId index = 0;
        ASSERT_TRUE(DecodeMarketAdvice(reply, &indexCode, &index));
        if (index == record.marketIndex) {
          std::string state;
          EXPECT_TRUE(resolve.GetIndexState(state, static_cast<AdviceCode>(indexCode), index)) << StockCode(id);
        }
        if (record.industry.industryAdvice != 0 || !IsIndexGroup(universe.Find(id)->group)) {
          const AdviceCode industry = static_cast<AdviceCode>(record.industry.industryAdvice);
          ASSERT_EQ(IndustryGaps(resolve, industry), "")
              << StockCode(id) << " at " << FormatBeijingTime(now) << ": industry code 0x" << std::hex << industry;
        }
      }
    }
  }
  EXPECT_GT(replies, 2 * 9 * 25u);
}

// Every security of the universe through two trading days, before, in,
// between and after both sessions, and at a few clocks besides, a
// weekend's among them: each code in every table its report reads. An
// index's in the service plan's (the state as the bare state name: only
// four indices have names of their own); an industry's in the industry
// sections every share's proposal shows; a share's, or any other's the
// proposal opens on (a sector has no 投顾), in the proposal's stock
// sections. These are the market and industry codes of every share's reply
// too. Every minute would cost a whole universe's codes each; what a minute
// changes, today's forming bar, the test below walks through its whole
// range.
TEST(MarketAgreementTest, EverySecuritysCodeResolvesInEveryTableItsReportReads) {
  const CResolve resolve;
  std::vector<int64_t> clocks = {BeijingTime(2026, 3, 21, 11, 0, 0), BeijingTime(2025, 11, 20, 9, 45, 0)};
  for (const int day : {16, 19}) {
    for (const int minute :
         {9 * 60, 9 * 60 + 30, 10 * 60 + 30, 11 * 60 + 30, 12 * 60, 13 * 60 + 1, 14 * 60 + 5, 15 * 60, 15 * 60 + 30}) {
      clocks.push_back(BeijingTime(2026, 3, day, minute / 60, minute % 60, 0));
    }
  }
  size_t indices = 0, industries = 0, others = 0;
  std::string gaps;
  for (const int64_t now : clocks) {
    for (const Security& s : Service().GetUniverse().Securities()) {
      const AdviceCode code = static_cast<AdviceCode>(Service().Advice().CodeOf(s.id, now));
      if (code == 0) continue;  // not listed by then
      std::string found;
      if (IsIndexGroup(s.group)) {
        ++indices;
        found = MarketGaps(resolve, code);
      } else if (s.group == SecurityGroup::kIndustrySector) {
        ++industries;
        found = IndustryGaps(resolve, code);
      } else if (!IsSectorGroup(s.group)) {
        ++others;
        found = StockGaps(resolve, code);
      }
      if (!found.empty() && std::count(gaps.begin(), gaps.end(), '\n') < 20) {
        gaps +=
            std::to_string(StockCode(s.id)) + " at " + FormatBeijingTime(now) + " " + Hex(code) + ":" + found + "\n";
      }
    }
  }
  EXPECT_EQ(gaps, "");
  EXPECT_GE(indices, clocks.size() * 9);
  EXPECT_GE(industries, clocks.size() * 28);
  EXPECT_GE(others, clocks.size() * 500);
}

// Whatever today's bar of a security turns out to be, its code resolves:
// each one's day bars at a clock, today's close moved from 10 % under
// yesterday's to 10 % over it in steps of 2 %, on a third of yesterday's
// volume, as much, and three times as much, its signal word computed again
// for that close, stand for every minute of the day.
TEST(MarketAgreementTest, AnyBarTodayLeavesEveryCodeResolved) {
  const CResolve resolve;
  const int64_t now = BeijingTime(2026, 3, 19, 14, 5, 0);
  size_t codes = 0;
  std::string gaps;
  for (const Security& s : Service().GetUniverse().Securities()) {
    std::vector<MarketBar> bars =
        ServedBars(Service().Prices(), &Service().Indices(), s.id, BarPeriod::kDay, now, AdviceModel::kBarsUsed);
    if (bars.size() < 2) continue;
    const uint64_t served = Service().Advice().CodeOf(s.id, now);
    const bool index = IsIndexGroup(s.group);
    const bool aggregate = index || IsSectorGroup(s.group);
    const bool shareSeries =
        IsAShareGroup(s.group) || s.group == SecurityGroup::kShBShare || s.group == SecurityGroup::kSzBShare;
    const bool newListing = shareSeries && bars.size() <= AdviceModel::kNewListingBars;
    const int strength = static_cast<int>(AdviceFieldOf(served, kIndustryStrength));
    // The bars are the ones the served code reads.
    ASSERT_EQ(AdviceCodeOfBars(bars, strength, newListing, aggregate), served) << StockCode(s.id);
    const MarketBar yesterday = bars[bars.size() - 2];
    const MarketBar today = bars.back();
    for (int percent = -10; percent <= 10; percent += 2) {
      for (const double volume : {1.0 / 3, 1.0, 3.0}) {
        MarketBar& bar = bars.back();
        bar = today;
        bar.close = static_cast<int32_t>(yesterday.close * (100 + percent) / 100);
        bar.high = std::max({bar.open, bar.close, today.high});
        bar.low = std::min({bar.open, bar.close, today.low});
        bar.volume = static_cast<int64_t>(static_cast<double>(yesterday.volume) * volume) + 1;
        ContinueSignalWords(bars, bars.size() - 1, 0);
        const AdviceCode code = static_cast<AdviceCode>(AdviceCodeOfBars(bars, strength, newListing, aggregate));
        ++codes;
        std::string found = index                                       ? MarketGaps(resolve, code)
                            : s.group == SecurityGroup::kIndustrySector ? IndustryGaps(resolve, code)
                            : aggregate                                 ? std::string()
                                                                        : StockGaps(resolve, code);
        if (!found.empty() && std::count(gaps.begin(), gaps.end(), '\n') < 20) {
          gaps +=
              std::to_string(StockCode(s.id)) + " " + std::to_string(percent) + "% " + Hex(code) + ":" + found + "\n";
        }
      }
    }
  }
  EXPECT_EQ(gaps, "");
  EXPECT_GT(codes, 600u * 33);
}

}  // namespace
}  // namespace kiv::standin::agreement_advice_test
