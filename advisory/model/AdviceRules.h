// The advice resolver's rules as compiled in (AdviceRules.cpp): for each
// table its rows in the order CResolve keeps them, and the two closing
// paragraphs of the mid-term comments. Only CResolve reads them, once, when
// it builds its process-wide tables; constant data, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv {

// One rule as written: the pattern (an AdviceCode with only the fields the
// rule keys on set) and its GBK text.
struct AdviceRuleSource {
  uint64_t pattern;
  const char* text;
};

struct AdviceRuleList {
  const AdviceRuleSource* rows;
  size_t count;
};

extern const AdviceRuleList kMarketStateNameSource;
extern const AdviceRuleList kServicePlanSource;
extern const AdviceRuleList kMarketForecastRuleSource;
extern const AdviceRuleList kMarketStrategyRuleSource;
extern const AdviceRuleList kIndustryForecastRuleSource;
extern const AdviceRuleList kIndustryStrategyRuleSource;
extern const AdviceRuleList kShortCommentRuleSource;
extern const AdviceRuleList kMidCommentRuleSource;

// Appended to every mid-term comment whose MidSignal is 1 (an opportunity),
// and to every one whose MidSignal is 5 (a risk). The first ends inside its
// quotation, without a closing mark: that is how the reports show it.
extern const char kOpportunityParagraph[];
extern const char kRiskParagraph[];

}  // namespace kiv
