// The advice reports as a user reads them: every state code the stand-in
// serves for an index or a share, read by the terminal's decoder and looked
// up in the terminal's rule tables, gives the market's state, outlook,
// strategy and service plan and the industry's state, outlook and strategy,
// through trading days. No report section stays empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advisory/model/AdviceReply.h"
#include "advisory/model/Resolve.h"
#include "data/TGRecord.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplySupport.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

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

// A share of each board and the indices the reports judge them by, through
// two trading days: the replies the two reports read.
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
        const KivNetPack reply = testing::Reloaded(Service().Reply(DT_STOCK_ANALYSIS, AdviceRequest(id), now));
        TGRecord record{};
        ASSERT_TRUE(DecodeAdviceRecord(reply, &record)) << id;
        ++replies;
        const AdviceCode market = static_cast<AdviceCode>(record.marketAdvice);
        ASSERT_EQ(MarketGaps(resolve, market), "")
            << StockCode(id) << " at " << FormatBeijingTime(now) << ": market code 0x" << std::hex << market;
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

// Every index and every industry at a few clocks: the codes every share's
// reply carries as its market's and its industry's.
TEST(MarketAgreementTest, EveryIndexsAndIndustrysCodeResolvesAtAFewClocks) {
  const CResolve resolve;
  const int64_t clocks[] = {BeijingTime(2026, 3, 16, 10, 30, 0), BeijingTime(2026, 3, 19, 14, 5, 0),
                            BeijingTime(2026, 3, 21, 11, 0, 0), BeijingTime(2025, 11, 20, 9, 45, 0)};
  size_t indices = 0, industries = 0;
  for (const int64_t now : clocks) {
    for (const Security& s : Service().GetUniverse().Securities()) {
      const bool index = IsIndexGroup(s.group);
      if (!index && s.group != SecurityGroup::kIndustrySector) continue;
      const AdviceCode code = static_cast<AdviceCode>(Service().Advice().CodeOf(s.id, now));
      if (index) {
        ++indices;
        EXPECT_EQ(MarketGaps(resolve, code), "") << StockCode(s.id) << " at " << FormatBeijingTime(now);
      } else {
        ++industries;
        EXPECT_EQ(IndustryGaps(resolve, code), "") << StockCode(s.id) << " at " << FormatBeijingTime(now);
      }
    }
  }
  EXPECT_GE(indices, 4 * 9u);
  EXPECT_GE(industries, 4 * 28u);
}

}  // namespace
}  // namespace kiv::standin::agreement_advice_test
