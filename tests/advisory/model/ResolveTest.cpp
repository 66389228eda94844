// The advice-text resolver: its tables as built, the matching order with its
// fallbacks, every lookup's texts and their no-match contract, the finance
// grades and a sample of the rule texts byte for byte.
#include "advisory/model/Resolve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "advisory/model/AdviceCode.h"
#include "advisory/model/GenreFinan.h"

namespace kiv {
namespace {

// What a failed lookup must leave in place.
constexpr const char* kUntouched = "unchanged";

// MatchRule returns `last` when no rule matches; this converts that to nullptr for the checks.
const ResolveRule* Matched(const std::vector<ResolveRule>& rules, AdviceCode code) {
  const ResolveRule* last = rules.data() + rules.size();
  const ResolveRule* rule = CResolve::MatchRule(rules.data(), last, code);
  return rule == last ? nullptr : rule;
}

// Sets the short signal, mid signal and volume cross fields of an otherwise zero code.
constexpr AdviceCode Signals(uint32_t shortSignal, uint32_t midSignal, uint32_t volumeCross) {
  return WithField(WithField(WithField(0, kShortSignalField, shortSignal), kMidSignalField, midSignal),
                   kVolumeCrossField, volumeCross);
}

TEST(ResolveTest, TablesHoldTheirRulesInStrictlyDescendingOrder) {
  const CResolve resolve;
  const struct {
    const char* name;
    const std::vector<ResolveRule>& rules;
    size_t count;
  } tables[] = {
      {"MarketStateNames", resolve.MarketStateNames(), 9},
      {"ServicePlanRules", resolve.ServicePlanRules(), 9},
      {"MarketForecastRules", resolve.MarketForecastRules(), 43},
      {"MarketStrategyRules", resolve.MarketStrategyRules(), 43},
      {"IndustryForecastRules", resolve.IndustryForecastRules(), 52},
      {"IndustryStrategyRules", resolve.IndustryStrategyRules(), 51},
      {"ShortCommentRules", resolve.ShortCommentRules(), 81},
      {"MidCommentRules", resolve.MidCommentRules(), 114},
  };
  for (const auto& table : tables) {
    EXPECT_EQ(table.rules.size(), table.count) << table.name;
    for (size_t i = 1; i < table.rules.size(); ++i) {
      // Strictly descending order puts any pattern that holds all the bits of another first. For
      // example, 0x149 comes before its fallback 0x49.
      EXPECT_GT(table.rules[i - 1].pattern, table.rules[i].pattern) << table.name << " at " << i;
    }
    // No rule may carry an empty text.
    for (const ResolveRule& rule : table.rules) EXPECT_FALSE(rule.text.empty()) << table.name;
  }
  EXPECT_EQ(resolve.IndexNames().size(), 4u);
  EXPECT_EQ(resolve.StockGradeNames().size(), 18u);
  EXPECT_EQ(resolve.IndustryGradeNames().size(), 18u);
  // The market tables share their keys; the industry outlook adds the nine
  // MidTrend 3 keys, the industry strategy has all of them but 0x49.
  for (size_t i = 0; i < 43; ++i) {
    EXPECT_EQ(resolve.MarketForecastRules()[i].pattern, resolve.MarketStrategyRules()[i].pattern) << i;
  }
  EXPECT_EQ(resolve.MarketForecastRules().front().pattern, 0x3CAu);
  EXPECT_EQ(resolve.MarketForecastRules().back().pattern, 0x49u);
  EXPECT_EQ(resolve.IndustryForecastRules().front().pattern, 0x3CDu);
  EXPECT_EQ(resolve.IndustryStrategyRules().back().pattern, 0x107u);
  EXPECT_EQ(resolve.ShortCommentRules().front().pattern, 0x50000000u);
  EXPECT_EQ(resolve.ShortCommentRules().back().pattern, 0x400000u);
  EXPECT_EQ(resolve.MidCommentRules().front().pattern, 0x280000000u);
  EXPECT_EQ(resolve.MidCommentRules().back().pattern, 0x2000100u);
}

TEST(ResolveTest, EveryTrendCodeFindsAMarketAndAnIndustryRule) {
  const CResolve resolve;
  // Long trend 1 to 3, mid trend 1 to 2, trend cross 1 to 3 and volume cross 1 to 3: 54 codes.
  // Every one must find a rule in all five tables.
  for (uint32_t longTrend = 1; longTrend <= 3; ++longTrend) {
    for (uint32_t midTrend = 1; midTrend <= 2; ++midTrend) {
      for (uint32_t trendCross = 1; trendCross <= 3; ++trendCross) {
        for (uint32_t volumeCross = 1; volumeCross <= 3; ++volumeCross) {
          const AdviceCode code = MakeTrendCode(longTrend, midTrend, trendCross, volumeCross);
          std::string text;
          EXPECT_TRUE(resolve.GetMarketForecast(text, code)) << std::hex << code;
          EXPECT_TRUE(resolve.GetMarketStrategy(text, code)) << std::hex << code;
          EXPECT_TRUE(resolve.GetIndustryForecast(text, code)) << std::hex << code;
          EXPECT_TRUE(resolve.GetIndustryStrategy(text, code)) << std::hex << code;
          EXPECT_TRUE(resolve.GetServicePlan(text, code)) << std::hex << code;
        }
      }
    }
  }
}

TEST(ResolveTest, MidTrendThreeFindsOnlyIndustryRulesAndOnlyWhenLongTrendIsUp) {
  const CResolve resolve;
  for (uint32_t longTrend = 1; longTrend <= 3; ++longTrend) {
    for (uint32_t trendCross = 1; trendCross <= 3; ++trendCross) {
      for (uint32_t volumeCross = 1; volumeCross <= 3; ++volumeCross) {
        // Mid trend 3 over 27 codes. The market tables never match, and the industry tables match
        // only with long trend 1.
        const AdviceCode code = MakeTrendCode(longTrend, 3, trendCross, volumeCross);
        std::string text = kUntouched;
        EXPECT_FALSE(resolve.GetMarketForecast(text, code)) << std::hex << code;
        EXPECT_FALSE(resolve.GetMarketStrategy(text, code)) << std::hex << code;
        // Both failed market lookups leave the text as it was.
        EXPECT_EQ(text, kUntouched);
        EXPECT_EQ(resolve.GetIndustryForecast(text, code), longTrend == 1) << std::hex << code;
        EXPECT_EQ(resolve.GetIndustryStrategy(text, code), longTrend == 1) << std::hex << code;
      }
    }
  }
}

TEST(ResolveTest, SpecificRulesComeBeforeTheirFallback) {
  const CResolve resolve;
  const struct {
    const char* name;
    const std::vector<ResolveRule>& rules;
    AdviceCode code;
    AdviceCode pattern;  // 0: no rule
  } cases[] = {
      {"no volume cross falls back to 0x49", resolve.MarketForecastRules(), MakeTrendCode(1, 2, 1, 0), 0x49},
      {"the strategy falls back alike", resolve.MarketStrategyRules(), MakeTrendCode(1, 2, 1, 0), 0x49},
      {"the industry outlook falls back alike", resolve.IndustryForecastRules(), MakeTrendCode(1, 2, 1, 0), 0x49},
      {"the industry strategy has no fallback", resolve.IndustryStrategyRules(), MakeTrendCode(1, 2, 1, 0), 0},
      {"volume cross 1 takes 0x149", resolve.MarketForecastRules(), MakeTrendCode(1, 2, 1, 1), 0x149},
      {"flags beyond the keys do not matter", resolve.MarketForecastRules(),
       MakeTrendCode(1, 2, 1, 1) | kGapBit | kOverboughtBit, 0x149},
      // 0x3CB holds every bit of 0x3CA, but LongTrend 3 is not 2.
      {"a field value must be equal, not only its bits", resolve.MarketForecastRules(), MakeTrendCode(3, 2, 3, 3),
       0x30B},
  };
  for (const auto& c : cases) {
    const ResolveRule* rule = Matched(c.rules, c.code);
    // A pattern of 0 in the table below means no rule may match.
    if (c.pattern == 0) {
      EXPECT_EQ(rule, nullptr) << c.name;
    } else {
      ASSERT_NE(rule, nullptr) << c.name;
      EXPECT_EQ(rule->pattern, c.pattern) << c.name;
    }
  }
  std::string text = kUntouched;
  // With no matching rule, the public lookup returns false and leaves the text untouched.
  EXPECT_FALSE(resolve.GetIndustryStrategy(text, MakeTrendCode(1, 2, 1, 0)));
  EXPECT_EQ(text, kUntouched);
}

TEST(ResolveTest, StateNamesOfIndexesAndIndustries) {
  const CResolve resolve;
  // 0x145 is the code the expected texts below name as a strong bull market.
  const AdviceCode strongBull = 0x145;
  const struct {
    const char* name;
    AdviceCode code;
    StockId stock;
    const char* text;  // null: no text
  } cases[] = {
      {"Shanghai composite", strongBull, MakeStockId(1, kMarketShanghai), "目前上证指数处于强牛市"},
      {"Shenzhen component", MakeTrendCode(2, 2, 2, 2), MakeStockId(399001, kMarketShenzhen), "目前深圳成指处于弱熊市"},
      {"ChiNext", MakeTrendCode(3, 3, 0, 0), MakeStockId(399006, kMarketShenzhen), "目前创业板指处于强猴市"},
      {"no code: the bare name", strongBull, MakeStockId(0, kMarketShanghai), "强牛市"},
      {"no stock at all: the bare name", MakeTrendCode(1, 2, 0, 0), 0, "弱牛市"},
      {"not an index", strongBull, MakeStockId(600000, kMarketShanghai), nullptr},
      {"an index code in the other market", strongBull, MakeStockId(1, kMarketShenzhen), nullptr},
      {"no state", MakeTrendCode(0, 1, 1, 1), MakeStockId(1, kMarketShanghai), nullptr},
      {"no state, no code", MakeTrendCode(1, 0, 1, 1), 0, nullptr},
  };
  // A lookup returns true exactly when it writes a text. A failed one leaves the string untouched.
  for (const auto& c : cases) {
    std::string text = kUntouched;
    EXPECT_EQ(resolve.GetIndexState(text, c.code, c.stock), c.text != nullptr) << c.name;
    EXPECT_EQ(text, c.text ? c.text : kUntouched) << c.name;
  }
  // The named form: the four as before, any other index by the name given.
  const struct {
    const char* what;
    AdviceCode code;
    StockId stock;
    const char* name;
    const char* text;  // null: no text
  } named[] = {
      {"one of the four keeps its own name", strongBull, MakeStockId(1, kMarketShanghai), "别名",
       "目前上证指数处于强牛市"},
      {"沪深300", strongBull, MakeStockId(300, kMarketShanghai), "沪深300", "目前沪深300处于强牛市"},
      {"深证综指", MakeTrendCode(2, 2, 0, 0), MakeStockId(399106, kMarketShenzhen), "深证综指",
       "目前深证综指处于弱熊市"},
      {"no name", strongBull, MakeStockId(300, kMarketShanghai), "", nullptr},
      {"no state", MakeTrendCode(0, 1, 1, 1), MakeStockId(300, kMarketShanghai), "沪深300", nullptr},
      {"no code: the bare name", strongBull, MakeStockId(0, kMarketShanghai), "沪深300", "强牛市"},
  };
  // A name given for one of the built-in indexes is ignored. Any other index needs a non-empty
  // name, and a stock code of 0 gives the bare state name.
  for (const auto& c : named) {
    std::string text = kUntouched;
    EXPECT_EQ(resolve.GetNamedIndexState(text, c.code, c.stock, c.name), c.text != nullptr) << c.what;
    EXPECT_EQ(text, c.text ? c.text : kUntouched) << c.what;
  }
  std::string text = kUntouched;
  EXPECT_TRUE(resolve.GetIndustryState(text, MakeTrendCode(1, 2, 0, 0), "银行"));
  EXPECT_EQ(text, "目前银行行业处于弱牛市");
  text = kUntouched;
  // A code of 0 has no state, so the industry state lookup fails and writes nothing.
  EXPECT_FALSE(resolve.GetIndustryState(text, 0, "银行"));
  EXPECT_EQ(text, kUntouched);
}

TEST(ResolveTest, SignalWords) {
  const CResolve resolve;
  const struct {
    const char* name;
    AdviceCode code;
    const char* mid;  // null: no word
    const char* shortWord;
  } cases[] = {
      {"mid opportunity", Signals(0, 1, 0), "机会点", nullptr},
      {"mid add-on point", Signals(0, 2, 0), "多头趋势-加码点", nullptr},
      {"mid bear trend", Signals(0, 6, 0), "空头趋势", nullptr},
      {"mid 7 reads the new stock", Signals(0, 7, 0) | WithField(0, kNewStockMidField, 3), "多", nullptr},
      {"new listing", WithField(0, kNewStockMidField, 1), "新股上市", nullptr},
      {"new stock 6 is nothing", WithField(0, kNewStockMidField, 6), nullptr, nullptr},
      {"short long", Signals(2, 0, 0), nullptr, "多"},
      {"short risk", Signals(3, 0, 0), nullptr, "风险点"},
      {"short 5 is nothing", Signals(5, 0, 0), nullptr, nullptr},
  };
  // Both signal lookups return true only when a word exists, and leave the string alone otherwise.
  for (const auto& c : cases) {
    std::string mid = kUntouched;
    std::string shortWord = kUntouched;
    EXPECT_EQ(resolve.GetMidSignalText(mid, c.code), c.mid != nullptr) << c.name;
    EXPECT_EQ(mid, c.mid ? c.mid : kUntouched) << c.name;
    EXPECT_EQ(resolve.GetShortSignalText(shortWord, c.code), c.shortWord != nullptr) << c.name;
    EXPECT_EQ(shortWord, c.shortWord ? c.shortWord : kUntouched) << c.name;
  }
}

TEST(ResolveTest, CommentsOfNewAndListedStocks) {
  const CResolve resolve;
  // NewStockMid 5 (bits 31 and 33) whatever the trend cross holds.
  for (uint32_t trendCross = 0; trendCross <= 3; ++trendCross) {
    const AdviceCode code = WithField(WithField(0, kNewStockMidField, 5), kTrendCrossField, trendCross);
    const ResolveRule* rule = Matched(resolve.MidCommentRules(), code);
    ASSERT_NE(rule, nullptr) << trendCross;
    EXPECT_EQ(rule->pattern, 0x280000000u) << trendCross;
  }
  // ShortSignal 2 with MidTrend 3: no short-term comment at all.
  for (uint32_t aux = 0; aux <= 3; ++aux) {
    for (uint32_t volumeCross = 0; volumeCross <= 3; ++volumeCross) {
      const AdviceCode code =
          WithField(WithField(WithField(Signals(2, 0, volumeCross), kMidTrendField, 3), kAuxRelationField, aux),
                    kLongTrendField, 1);
      std::string text = kUntouched;
      EXPECT_FALSE(resolve.GetShortComment(text, code)) << std::hex << code;
      EXPECT_EQ(text, kUntouched);
    }
  }
  const AdviceCode strongShort = WithField(WithField(Signals(2, 0, 1), kMidTrendField, 1), kAuxRelationField, 1);
  // The composed value pins the field positions: a change in any field's shift or width changes
  // 0x800114.
  EXPECT_EQ(strongShort, 0x800114u);
  std::string text;
  EXPECT_TRUE(resolve.GetShortComment(text, strongShort));
  EXPECT_EQ(text, "短线强势、上行机会、持股待涨.");
}

TEST(ResolveTest, VolumePricePhrases) {
  const CResolve resolve;
  const AdviceCode gapAndOverbought = kGapBit | kOverboughtBit;
  const struct {
    const char* name;
    bool mid;
    AdviceCode code;
    const char* start;
    const char* text;
  } cases[] = {
      {"mid add-on point has no volume-price phrase", true, Signals(0, 2, 1), "", ""},
      {"gap and overbought alone", true, gapAndOverbought, "", "跳空缺口,超买"},
      {"phrases follow the text given", true, kGapBit, "旧", "旧,跳空缺口"},
      {"rising mid with rising volume", true, Signals(0, 1, 1), "旧", "中线量价同步"},
      {"falling mid with falling volume", true, Signals(0, 4, 2), "", "中线量价同步"},
      {"falling mid with rising volume", true, Signals(0, 5, 1), "", "中线量价背离"},
      {"equal volumes leave the text", true, Signals(0, 3, 3), "旧", "旧"},
      {"every mid phrase in order", true,
       Signals(0, 3, 2) | kMidVolumeRiskBit | kMidVolumeChanceBit | gapAndOverbought |
           WithField(0, kIndustryStrengthField, 2),
       "", "中线量价背离,中线暴大量风险,中线暴大量机会,跳空缺口,超买,行业弱势"},
      {"strong industry", true, WithField(0, kIndustryStrengthField, 1), "", "行业强势"},
      {"rising short with rising volume", false, Signals(1, 0, 1), "旧", "短线量价同步"},
      {"falling short with falling volume", false, Signals(3, 0, 2), "", "短线量价同步"},
      {"falling short with rising volume", false, Signals(4, 0, 1), "", "短线量价背离"},
      {"every short phrase in order", false,
       Signals(2, 0, 2) | kShortVolumeRiskBit | kShortVolumeChanceBit | gapAndOverbought |
           WithField(0, kIndustryStrengthField, 1),
       "", "短线量价背离,短线暴大量风险,暴大量机会,跳空缺口,超买"},
      {"no short signal", false, Signals(0, 1, 1), "", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.start;
    // Both volume-price lookups return true in every case, even when they add nothing. The
    // expected text shows the result. The flag phrases append to the text given, after a comma.
    // The sync and divergence phrases replace it. A volume cross of 3 adds nothing.
    EXPECT_TRUE(c.mid ? resolve.GetMidVolumePrice(text, c.code) : resolve.GetShortVolumePrice(text, c.code)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(ResolveTest, GradeTexts) {
  const CResolve resolve;
  const struct {
    const char* name;
    bool stock;
    GradeCode grade;
    const char* text;  // null: false
    const char* after;
  } cases[] = {
      {"stock: three grades", true, 0x213, "盈利能力略好于行业,成长能力优秀,价值较被低估", nullptr},
      {"stock: profitability only", true, 0x006, "盈利能力很差", nullptr},
      {"stock: growth 7 left out", true, 0x474, "盈利能力略差于行业,价值比行业略高估", nullptr},
      {"stock: no profitability grade", true, 0x210, nullptr, " "},
      {"industry: against the market", false, 0x003, "盈利能力略好于市场.", nullptr},
      {"industry: three grades", false, 0x631, "盈利能力优秀,成长能力略好于市场,价值被高估.", nullptr},
      {"industry: no profitability grade", false, 0x210, nullptr, kUntouched},
  };
  // On failure the stock lookup leaves " " in the text, while the industry lookup leaves it
  // untouched. The `after` column records this difference.
  for (const auto& c : cases) {
    std::string text = kUntouched;
    const bool found = c.stock ? resolve.GetStockGrade(text, c.grade) : resolve.GetIndustryGrade(text, c.grade);
    EXPECT_EQ(found, c.text != nullptr) << c.name;
    EXPECT_EQ(text, c.text ? c.text : c.after) << c.name;
  }
}

TEST(ResolveTest, GradeCodeFromFinanceValues) {
  const struct {
    const char* name;
    float f0, f5, f2, f7, f3, f8;
    bool graded;
    GradeCode grade;
  } cases[] = {
      {"1.4 times exactly is not above it", 7, 5, 5, 5, 5, 5, true, 0x442},
      {"equal values", 5, 5, 5, 5, 5, 5, true, 0x444},
      {"profitability below 1", 0.5f, 2, 5, 5, 5, 5, false, 0},
      {"comparison below 1", 5, 0.5f, 5, 5, 5, 5, false, 0},
      {"growth below 1 keeps profitability", 15, 10, 0.9f, 5, 5, 5, false, 0x001},
      {"valuation has no lower bound", 10.5f, 10, 9.5f, 10, 0.5f, 0.1f, true, 0x143},
      {"valuation of zeros", 12, 10, 7, 10, 0, 0, true, 0x652},
      {"the lowest steps", 5, 10, 7, 10, 1, 1, true, 0x456},
  };
  for (const auto& c : cases) {
    GENRE_FINAN finan;
    finan.f0 = c.f0;
    finan.f5 = c.f5;
    finan.f2 = c.f2;
    finan.f7 = c.f7;
    finan.f3 = c.f3;
    finan.f8 = c.f8;
    // Preset to 0xFFFF so the output must be written on every path: 0 on an early failure, or the
    // partial 0x001 when only profitability was graded.
    GradeCode grade = 0xFFFF;
    EXPECT_EQ(CResolve::ComputeGradeCode(finan, grade), c.graded) << c.name;
    EXPECT_EQ(grade, c.grade) << c.name;
  }
}

TEST(ResolveTest, FinanceViewOfTheIndustryBlock) {
  TGIndustryBlock block{};
  block.industry = MakeStockId(880001, kMarketShanghai);
  std::memcpy(block.industryName, "银行", sizeof "银行");
  // Finance values are thousandths: 7000 becomes 7.0, 1 becomes 0.001, and -500 becomes -0.5.
  const int32_t thousandths[] = {7000, 1, 12345, -500, 0, 5000, 0, 0, 0, 999};
  std::memcpy(block.finance, thousandths, sizeof thousandths);
  block.finance[10] = 42000;  // beyond the ten it reads
  const GENRE_FINAN finan = GenreFinanOf(block);
  EXPECT_EQ(finan.industry, block.industry);
  EXPECT_STREQ(finan.name, "银行");
  EXPECT_EQ(finan.f0, 7.0f);
  EXPECT_EQ(finan.f1, 0.001f);
  EXPECT_EQ(finan.f2, 12.345f);
  EXPECT_EQ(finan.f3, -0.5f);
  EXPECT_EQ(finan.f5, 5.0f);
  EXPECT_EQ(finan.f9, 0.999f);
  GradeCode grade = 0;
  EXPECT_FALSE(CResolve::ComputeGradeCode(finan, grade));  // growth 0 below 1
  // f0 7 against f5 5 is a ratio of 1.4, which gives profitability grade 2, as in the first case
  // of GradeCodeFromFinanceValues. Growth 0 then stops the grading.
  EXPECT_EQ(grade, 0x002u);

  // A name filling the whole field still ends, and never in half a character.
  std::memset(block.industryName, 0, sizeof block.industryName);
  // All 16 bytes are filled with no terminator: "ab" followed by seven two-byte pairs.
  std::memcpy(block.industryName, "ab\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0", 16);
  // The view keeps "ab" and six pairs, 14 bytes. A 15th byte would split a pair, and the
  // terminator must still fit.
  EXPECT_STREQ(GenreFinanOf(block).name, "ab\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0\xD6\xD0");
}

TEST(ResolveTest, RuleTextsByteForByte) {
  const CResolve resolve;
  const char* const opportunity =
      "出现机会信号，代表个股量价趋势配合得当，股价有向上发展可能，适当资金适时介入。注意若近日股价已连续急涨，"
      "可能有追高的风险，介入资金不宜过大。操作务必对照此时行业趋势，若行业趋势线向下，代表个股逆势向上，获利7%-9%"
      "即可退出。若行业趋势线向上，稳健投资者可持股抱牢，直到风险提示出现可获利了结。机会信号出现代表该股具有涨升"
      "机会，但并不意味股价就此不跌，若介入后股价不涨反跌，一旦出现风险提示，立即小赔止损。操作思路为“买对了大赚，"
      "买错了小赔，大赚小赔，永保平安";
  const char* const risk =
      "出现风险信号，代表个股可能发展中空趋势，无论赚赔，先行避开风险，拥抱现金。平仓后，并不意味该股就此不涨，若股价"
      "不跌反涨，需等中多机会信号出现后再行介入。操作思路为“宁愿卖错，也不愿意套牢.";
  const struct {
    const char* name;
    const std::vector<ResolveRule>& rules;
    AdviceCode pattern;
    std::string text;
  } cases[] = {
      {"full-width less-than", resolve.MarketStrategyRules(), 0x3C9,
       "操作策略上中长线、短线以做空、观望为主。大盘仓位建议＜1/3总资金。仓重投资者缓跌阶段逐步减仓，"
       "若出现破位走势加速下跌迹象则需快速减仓."},
      {"no final stop", resolve.MarketForecastRules(), 0x245, "量能趋势转为走弱，多头行情接近尾声或上涨动力已不足"},
      {"the same words with the stop", resolve.MarketForecastRules(), 0x345,
       "量能趋势转为走弱，多头行情接近尾声或上涨动力已不足."},
      {"the stray comma", resolve.IndustryForecastRules(), 0x107, "该行业盘，整价涨量增短线反弹，快进快出、注意止盈."},
      {"greater-or-equal", resolve.ServicePlanRules(), 0x5,
       "重点给仓位较轻、一般且市值较高的客户做多建议，使他们尽量仓位≥2/3总资金，把握赚钱时机。仓位较重的客户一定要让"
       "他们耐心持股，没有出现风险点坚决不抛。"},
      {"short comment without stop", resolve.ShortCommentRules(), 0x808118, "获利回吐、谨慎持股"},
      {"full-width percent with the opportunity paragraph", resolve.MidCommentRules(), 0x2000100,
       std::string("游资重点关注，计划投入资金的50％，中多看待.") + opportunity},
      {"risk paragraph", resolve.MidCommentRules(), 0xA000000, std::string("中空格局呈现，规避下跌风险。") + risk},
      {"new stock", resolve.MidCommentRules(), 0x280000000,
       "上市至今，有可能股价继续往下回归，耐心空头趋势等待机会，没把握切勿随意进场.基本上股价已经溃散，36天之内，"
       "纵然反弹，但遭遇上市第一天的低价区可能有解套盘压力，不建议参与。"},
  };
  for (const auto& c : cases) {
    // The pattern doubles as the code. Each rule must match its own key and come first among the
    // rules that do.
    const ResolveRule* rule = Matched(c.rules, c.pattern);
    ASSERT_NE(rule, nullptr) << c.name;
    EXPECT_EQ(rule->pattern, c.pattern) << c.name;
    EXPECT_EQ(rule->text, c.text) << c.name;
  }
  // The full-width signs are GBK at run time: ＜ A3BC, ％ A3A5, ≥ A1DD, “ A1B0.
  EXPECT_NE(Matched(resolve.MarketStrategyRules(), 0x3C9)->text.find("\xA3\xBC"), std::string::npos);
  EXPECT_NE(Matched(resolve.MidCommentRules(), 0x2000100)->text.find("\xA3\xA5"), std::string::npos);
  EXPECT_NE(Matched(resolve.ServicePlanRules(), 0x5)->text.find("\xA1\xDD"), std::string::npos);
  EXPECT_NE(Matched(resolve.MidCommentRules(), 0x2000100)->text.find("\xA1\xB0"), std::string::npos);

  // Twelve opportunity rules and four risk rules close with their paragraph.
  int opportunities = 0;
  int risks = 0;
  for (const ResolveRule& rule : resolve.MidCommentRules()) {
    const bool endsOpportunity =
        rule.text.size() > std::strlen(opportunity) &&
        rule.text.compare(rule.text.size() - std::strlen(opportunity), std::string::npos, opportunity) == 0;
    const bool endsRisk = rule.text.size() > std::strlen(risk) &&
                          rule.text.compare(rule.text.size() - std::strlen(risk), std::string::npos, risk) == 0;
    EXPECT_EQ(endsOpportunity, MidSignal(rule.pattern) == 1) << std::hex << rule.pattern;
    EXPECT_EQ(endsRisk, MidSignal(rule.pattern) == 5) << std::hex << rule.pattern;
    opportunities += endsOpportunity;
    risks += endsRisk;
  }
  EXPECT_EQ(opportunities, 12);
  EXPECT_EQ(risks, 4);
}

TEST(ResolveTest, FieldAccessorsReadAndComposeCodes) {
  const AdviceCode code = MakeTrendCode(1, 2, 3, 1) | WithField(0, kAuxRelationField, 2) |
                          WithField(0, kIndustryStrengthField, 1) | Signals(4, 6, 1) |
                          WithField(0, kNewStockShortField, 5) | WithField(0, kNewStockMidField, 5) | kGapBit;
  EXPECT_EQ(LongTrend(code), 1u);
  EXPECT_EQ(MidTrend(code), 2u);
  EXPECT_EQ(AuxRelation(code), 2u);
  EXPECT_EQ(TrendCross(code), 3u);
  EXPECT_EQ(VolumeCross(code), 1u);
  EXPECT_EQ(IndustryStrength(code), 1u);
  EXPECT_EQ(ShortSignal(code), 4u);
  EXPECT_EQ(MidSignal(code), 6u);
  EXPECT_EQ(NewStockShort(code), 5u);
  EXPECT_EQ(NewStockMid(code), 5u);
  EXPECT_TRUE(Gap(code));
  EXPECT_FALSE(Overbought(code));
  // All fields lie in the low 34 bits.
  EXPECT_EQ(code >> 34, 0u);
  // A value wider than its field is cut, never spilling into the next one.
  EXPECT_EQ(WithField(0, kLongTrendField, 7), 3u);
  // The first argument goes to the low hex digit, the second to the middle one and the third to
  // the high one: 3, 1, 2 gives 0x213, and GrowthGrade reads the middle digit back.
  EXPECT_EQ(MakeGradeCode(3, 1, 2), 0x213u);
  EXPECT_EQ(GrowthGrade(0x213), 1u);
}

}  // namespace
}  // namespace kiv
