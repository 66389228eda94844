// CResolve: turns the bit-packed state codes of the market, an industry or a
// stock (AdviceCode) into the Chinese advice texts of the market and personal
// advice reports: market state names, outlooks, strategies, the service plan
// for client advisers, short- and mid-term comments, signal words,
// volume-price phrases and finance grades. Texts are GBK bytes.
//
// The object holds nothing. Its rule tables are process-wide: the first
// construction, on whichever thread, builds them exactly once (threads that
// construct at the same moment wait for that one build), and from then on
// they are only read. So a report constructs a CResolve on any thread, calls
// its lookups and drops it.
//
// Every text lookup returns true when it produced a text. On false the output
// is left exactly as it was: a caller that wants a blank on no match clears
// its text before the lookup.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "advisory/model/AdviceCode.h"
#include "advisory/model/GenreFinan.h"
#include "net/StockId.h"

// One rule: a pattern (an AdviceCode with only the fields the rule keys on
// set) and its text. A code matches when it holds every bit of the pattern
// and, in every value field the pattern sets, the same value.
struct ResolveRule {
  AdviceCode pattern = 0;
  std::string text;
};

class CResolve {
 public:
  // Builds the process-wide tables on the first call in the process.
  CResolve();

  // The first rule of [first, last) that the code matches, or last. Tables
  // are sorted by pattern, descending, so a group's more specific rules are
  // tried before its fallback.
  static const ResolveRule* MatchRule(const ResolveRule* first, const ResolveRule* last, const AdviceCode& code);

  bool GetMarketForecast(std::string& out, const AdviceCode& code) const;  // 后市预测
  bool GetMarketStrategy(std::string& out, const AdviceCode& code) const;  // 投资策略
  bool GetServicePlan(std::string& out, const AdviceCode& code) const;     // 服务策略
  bool GetIndustryForecast(std::string& out, const AdviceCode& code) const;
  bool GetIndustryStrategy(std::string& out, const AdviceCode& code) const;
  bool GetShortComment(std::string& out, const AdviceCode& code) const;
  bool GetMidComment(std::string& out, const AdviceCode& code) const;  // 中线点评

  // "目前" + name + "行业处于" + the market state name.
  bool GetIndustryState(std::string& out, const AdviceCode& code, std::string_view industryName) const;
  // A stock id whose code is 0 gives the bare state name; one of the four
  // indexes "目前" + index name + "处于" + state name; any other, false.
  bool GetIndexState(std::string& out, const AdviceCode& code, const StockId& stockId) const;
  // GetIndexState, and for an index outside the four (沪深300, 科创50, ...)
  // "目前" + indexName + "处于" + state name, the same sentence with the
  // name the reply gives; false when no state rule matches, or the name is
  // empty there.
  bool GetNamedIndexState(std::string& out, const AdviceCode& code, const StockId& stockId,
                          std::string_view indexName) const;

  // The MidSignal word, else the NewStockMid word.
  bool GetMidSignalText(std::string& out, const AdviceCode& code) const;
  bool GetShortSignalText(std::string& out, const AdviceCode& code) const;

  // Work on the text given: the volume-price phrase (which replaces it), then
  // each flag's phrase, joined by ",". Always true.
  bool GetMidVolumePrice(std::string& out, const AdviceCode& code) const;
  bool GetShortVolumePrice(std::string& out, const AdviceCode& code) const;

  // Up to three grade texts joined by ","; out is " " when the profitability
  // grade has no name (false). The industry's compares with the market, ends
  // with "." and leaves out untouched on false.
  bool GetStockGrade(std::string& out, GradeCode grade) const;
  bool GetIndustryGrade(std::string& out, GradeCode grade) const;

  // The industry's grade word from its finance values. grade is 0 first; a
  // profitability or growth pair below 1.0 returns false with the grades set
  // so far.
  static bool ComputeGradeCode(const GENRE_FINAN& record, GradeCode& grade);

  // The tables as built, for the reports' checks and the tests.
  const std::vector<ResolveRule>& MarketStateNames() const;
  const std::vector<ResolveRule>& ServicePlanRules() const;
  const std::vector<ResolveRule>& MarketForecastRules() const;
  const std::vector<ResolveRule>& MarketStrategyRules() const;
  const std::vector<ResolveRule>& IndustryForecastRules() const;
  const std::vector<ResolveRule>& IndustryStrategyRules() const;
  const std::vector<ResolveRule>& ShortCommentRules() const;
  const std::vector<ResolveRule>& MidCommentRules() const;
  const std::map<uint32_t, std::string>& IndexNames() const;
  const std::map<uint32_t, std::string>& StockGradeNames() const;
  const std::map<uint32_t, std::string>& IndustryGradeNames() const;
};
