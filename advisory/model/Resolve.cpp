/*
 * Builds the text tables behind CResolve once per process and answers its lookups from them. The
 * first constructor runs BuildResolveTables under std::call_once. That copies each compiled rule
 * list into a vector sorted by descending pattern, adds the closing paragraphs to the mid-term
 * comments and fills the index and grade name maps. Text lookups hand a table to LookUpRule, which
 * takes the first rule MatchRule accepts. ComputeGradeCode packs FinanceGradeStep results into a
 * GradeCode, and the grade lookups name its fields.
 */
#include "advisory/model/Resolve.h"

#include <algorithm>
#include <mutex>

#include "advisory/model/AdviceRules.h"

using namespace kiv;

namespace {

// The eleven tables CResolve reads: eight rule vectors, each sorted by descending pattern, and
// three maps, with index names keyed by full StockId and grade names keyed by one grade field's
// value.
struct ResolveTables {
  std::vector<ResolveRule> marketStateNames;
  std::vector<ResolveRule> servicePlanRules;
  std::vector<ResolveRule> marketForecastRules;
  std::vector<ResolveRule> marketStrategyRules;
  std::vector<ResolveRule> industryForecastRules;
  std::vector<ResolveRule> industryStrategyRules;
  std::vector<ResolveRule> shortCommentRules;
  std::vector<ResolveRule> midCommentRules;
  std::map<uint32_t, std::string> indexNames;
  std::map<uint32_t, std::string> stockGradeNames;
  std::map<uint32_t, std::string> industryGradeNames;
};

// Empty until the first CResolve fills them; read-only from then on.
ResolveTables& ResolverTables() {
  // A function-local static is built on its first call, so a CResolve constructed during another
  // file's static initialisation still finds the object.
  static ResolveTables tables;
  return tables;
}

std::once_flag& ResolverBuildOnce() {
  static std::once_flag once;
  return once;
}

// Descending by pattern as an unsigned 64-bit number; patterns are unique,
// so the order is the one every lookup relies on.
std::vector<ResolveRule> SortedResolveRules(const AdviceRuleList& list) {
  std::vector<ResolveRule> rules;
  rules.reserve(list.count);
  for (size_t i = 0; i < list.count; ++i) rules.push_back({list.rows[i].pattern, list.rows[i].text});
  // A pattern that holds every bit of another and more is numerically larger, so it sorts ahead
  // and is tried first.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const ResolveRule& a, const ResolveRule& b) { return a.pattern > b.pattern; });
  return rules;
}

// The mid-term comments on an opportunity or a risk signal close with the
// shared paragraph that explains how to act on it.
std::vector<ResolveRule> MidCommentTable() {
  std::vector<ResolveRule> rules = SortedResolveRules(kMidCommentRuleSource);
  // This runs once, at build time; a rule whose pattern's MidSignal is neither 1 nor 5 keeps its
  // text as written.
  for (ResolveRule& rule : rules) {
    if (MidSignal(rule.pattern) == 1) rule.text += kOpportunityParagraph;
    if (MidSignal(rule.pattern) == 5) rule.text += kRiskParagraph;
  }
  return rules;
}

// Keys are one grade field left in place: 1-6, 0x10-0x60, 0x100-0x600. The
// stock's grades compare it with its industry ("行业"), the industry's with
// the market ("市场").
std::map<uint32_t, std::string> GradeNameTable(const char* against) {
  const std::string other(against);
  return {
      {0x1, "盈利能力优秀"},
      {0x2, "盈利能力较好"},
      {0x3, "盈利能力略好于" + other},
      {0x4, "盈利能力略差于" + other},
      {0x5, "盈利能力较差"},
      {0x6, "盈利能力很差"},
      {0x10, "成长能力优秀"},
      {0x20, "成长能力较好"},
      {0x30, "成长能力略好于" + other},
      {0x40, "成长能力略差于" + other},
      {0x50, "成长能力较差"},
      {0x60, "成长能力很差"},
      {0x100, "价值被低估"},
      {0x200, "价值较被低估"},
      {0x300, "价值比" + other + "略低估"},
      {0x400, "价值比" + other + "略高估"},
      {0x500, "价值较被高估"},
      {0x600, "价值被高估"},
  };
}

void BuildResolveTables(ResolveTables& tables) {
  // GetIndexState names only these four ids; any other index needs GetNamedIndexState and the
  // reply's name.
  tables.indexNames = {
      {MakeStockId(1, kMarketShanghai), "上证指数"},
      {MakeStockId(399001, kMarketShenzhen), "深圳成指"},
      {MakeStockId(399005, kMarketShenzhen), "中小板指"},
      {MakeStockId(399006, kMarketShenzhen), "创业板指"},
  };
  tables.marketStateNames = SortedResolveRules(kMarketStateNameSource);
  tables.servicePlanRules = SortedResolveRules(kServicePlanSource);
  tables.marketForecastRules = SortedResolveRules(kMarketForecastRuleSource);
  tables.marketStrategyRules = SortedResolveRules(kMarketStrategyRuleSource);
  tables.industryForecastRules = SortedResolveRules(kIndustryForecastRuleSource);
  tables.industryStrategyRules = SortedResolveRules(kIndustryStrategyRuleSource);
  tables.stockGradeNames = GradeNameTable("行业");
  tables.industryGradeNames = GradeNameTable("市场");
  tables.shortCommentRules = SortedResolveRules(kShortCommentRuleSource);
  tables.midCommentRules = MidCommentTable();
}

bool LookUpRule(const std::vector<ResolveRule>& rules, std::string& out, const AdviceCode& code) {
  // An empty or unmatched table gives last, so out keeps its old value and the lookup returns
  // false.
  const ResolveRule* first = rules.data();
  const ResolveRule* last = first + rules.size();
  const ResolveRule* rule = CResolve::MatchRule(first, last, code);
  if (rule == last) return false;
  out = rule->text;
  return true;
}

// Returns nullptr when no market state name matches, so callers test it before reading its text.
const ResolveRule* MatchMarketState(const AdviceCode& code) {
  const std::vector<ResolveRule>& rules = ResolverTables().marketStateNames;
  const ResolveRule* last = rules.data() + rules.size();
  const ResolveRule* rule = CResolve::MatchRule(rules.data(), last, code);
  return rule == last ? nullptr : rule;
}

// Indexed by field value minus 1; the callers check the range first, so a value such as 0 or 7
// yields false instead of a word.
const char* const kResolveMidSignalWords[] = {"机会点",          "多头趋势-加码点", "多头趋势",
                                              "空头趋势-出逃点", "风险点",          "空头趋势"};
const char* const kResolveNewStockMidWords[] = {"新股上市", "机会点", "多", "风险点", "空"};
const char* const kResolveShortSignalWords[] = {"机会点", "多", "风险点", "空"};

// Appends a phrase to a phrase list: after a "," when the list has any.
void AppendVolumePricePhrase(std::string& out, const char* phrase) {
  // For example, "" then "超买" gives "超买", and "短线量价同步" then "超买" gives "短线量价同步,超买".
  if (!out.empty()) out += ",";
  out += phrase;
}

// 1 (best) to 6 (worst) for a value against its comparison value, in
// double precision with strict comparisons: a value exactly at a threshold
// takes the worse grade.
uint32_t FinanceGradeStep(double a, double b) {
  // For example, a = 3 and b = 2 gives 3 > 2.8, grade 1. With a = b = 2, a > b fails but 2 > 1.8
  // holds, grade 4. With b at 0, any positive a gets 1.
  if (a > 1.4 * b) return 1;
  if (a > 1.1 * b) return 2;
  if (a > b) return 3;
  if (a > 0.9 * b) return 4;
  if (a > 0.6 * b) return 5;
  return 6;
}

bool NamedGradeTexts(const std::map<uint32_t, std::string>& names, std::string& out, GradeCode grade) {
  // A profitability field of 0, or any unnamed value, gives false with out untouched. The growth
  // and value texts follow only when their field has a name.
  const auto profit = names.find(grade & kProfitGradeMask);
  if (profit == names.end()) return false;
  out = profit->second;
  for (GradeCode mask : {kGrowthGradeMask, kValueGradeMask}) {
    const auto other = names.find(grade & mask);
    if (other != names.end()) out += "," + other->second;
  }
  return true;
}

}  // namespace

CResolve::CResolve() {
  // Concurrent first constructions block until the build ends. If BuildResolveTables throws,
  // std::call_once leaves the flag unset and the next construction builds again.
  std::call_once(ResolverBuildOnce(), [] { BuildResolveTables(ResolverTables()); });
}

const ResolveRule* CResolve::MatchRule(const ResolveRule* first, const ResolveRule* last, const AdviceCode& code) {
  for (const ResolveRule* rule = first; rule != last; ++rule) {
    // The bit test comes first, then exact values. A pattern field of 1 passes the bit test
    // against a code field of 3 (1 & 3 = 1), but the kValueFields comparison rejects it. Pattern
    // fields left 0 are not compared.
    if ((rule->pattern & code) != rule->pattern) continue;
    bool fieldsAgree = true;
    for (const AdviceField& field : kValueFields) {
      const uint32_t wanted = FieldValue(rule->pattern, field);
      if (wanted != 0 && FieldValue(code, field) != wanted) {
        fieldsAgree = false;
        break;
      }
    }
    if (fieldsAgree) return rule;
  }
  return last;
}

bool CResolve::GetMarketForecast(std::string& out, const AdviceCode& code) const {
  // The constructor's call_once has finished before any member of an object can be called, so
  // these reads see complete tables without a lock.
  return LookUpRule(ResolverTables().marketForecastRules, out, code);
}

bool CResolve::GetMarketStrategy(std::string& out, const AdviceCode& code) const {
  return LookUpRule(ResolverTables().marketStrategyRules, out, code);
}

bool CResolve::GetServicePlan(std::string& out, const AdviceCode& code) const {
  return LookUpRule(ResolverTables().servicePlanRules, out, code);
}

bool CResolve::GetIndustryForecast(std::string& out, const AdviceCode& code) const {
  return LookUpRule(ResolverTables().industryForecastRules, out, code);
}

bool CResolve::GetIndustryStrategy(std::string& out, const AdviceCode& code) const {
  return LookUpRule(ResolverTables().industryStrategyRules, out, code);
}

bool CResolve::GetShortComment(std::string& out, const AdviceCode& code) const {
  return LookUpRule(ResolverTables().shortCommentRules, out, code);
}

bool CResolve::GetMidComment(std::string& out, const AdviceCode& code) const {
  return LookUpRule(ResolverTables().midCommentRules, out, code);
}

bool CResolve::GetIndustryState(std::string& out, const AdviceCode& code, std::string_view industryName) const {
  const ResolveRule* state = MatchMarketState(code);
  if (!state) return false;
  out = "目前";
  out += industryName;
  out += "行业处于";
  out += state->text;
  return true;
}

bool CResolve::GetIndexState(std::string& out, const AdviceCode& code, const StockId& stockId) const {
  const ResolveRule* state = MatchMarketState(code);
  // The lookup key is the whole StockId, market included, so code 399001 on another market is not
  // one of the four.
  if (StockCode(stockId) == 0) {
    if (!state) return false;
    out = state->text;
    return true;
  }
  const auto index = ResolverTables().indexNames.find(stockId);
  if (index == ResolverTables().indexNames.end() || !state) return false;
  out = "目前" + index->second + "处于" + state->text;
  return true;
}

bool CResolve::GetNamedIndexState(std::string& out, const AdviceCode& code, const StockId& stockId,
                                  std::string_view indexName) const {
  // GetIndexState writes out only when it returns true. A code-0 id, or one of the four ids with
  // no state match, falls through and fails here as well.
  if (GetIndexState(out, code, stockId)) return true;
  const ResolveRule* state = MatchMarketState(code);
  if (!state || indexName.empty() || StockCode(stockId) == 0) return false;
  out = "目前";
  out += indexName;
  out += "处于";
  out += state->text;
  return true;
}

bool CResolve::GetMidSignalText(std::string& out, const AdviceCode& code) const {
  const uint32_t signal = MidSignal(code);
  // MidSignal takes precedence: MidSignal 2 gives "多头趋势-加码点" whatever the NewStockMid value is.
  // The new-stock words are reached only when MidSignal is outside 1..6.
  if (signal >= 1 && signal <= 6) {
    out = kResolveMidSignalWords[signal - 1];
    return true;
  }
  const uint32_t newStock = NewStockMid(code);
  if (newStock >= 1 && newStock <= 5) {
    out = kResolveNewStockMidWords[newStock - 1];
    return true;
  }
  return false;
}

bool CResolve::GetShortSignalText(std::string& out, const AdviceCode& code) const {
  const uint32_t signal = ShortSignal(code);
  if (signal < 1 || signal > 4) return false;
  out = kResolveShortSignalWords[signal - 1];
  return true;
}

bool CResolve::GetMidVolumePrice(std::string& out, const AdviceCode& code) const {
  const uint32_t signal = MidSignal(code);
  const uint32_t volume = VolumeCross(code);
  // Signal 2 counts as neither direction, as do signal 0 and volume values other than 1 and 2;
  // then out keeps the caller's text and the flag phrases are appended to it. For example, signal
  // 3 with volume 2 gives "中线量价背离".
  const bool rising = signal == 1 || signal == 3;
  const bool falling = signal == 4 || signal == 5 || signal == 6;
  if ((rising && volume == 1) || (falling && volume == 2)) out = "中线量价同步";
  if ((rising && volume == 2) || (falling && volume == 1)) out = "中线量价背离";
  if (MidVolumeRisk(code)) AppendVolumePricePhrase(out, "中线暴大量风险");
  if (MidVolumeChance(code)) AppendVolumePricePhrase(out, "中线暴大量机会");
  if (Gap(code)) AppendVolumePricePhrase(out, "跳空缺口");
  if (Overbought(code)) AppendVolumePricePhrase(out, "超买");
  if (IndustryStrength(code) == 1) AppendVolumePricePhrase(out, "行业强势");
  if (IndustryStrength(code) == 2) AppendVolumePricePhrase(out, "行业弱势");
  return true;
}

bool CResolve::GetShortVolumePrice(std::string& out, const AdviceCode& code) const {
  const uint32_t signal = ShortSignal(code);
  const uint32_t volume = VolumeCross(code);
  // For example, signal 4 with volume 2 gives "短线量价同步", and a gap flag then makes it
  // "短线量价同步,跳空缺口".
  const bool rising = signal == 1 || signal == 2;
  const bool falling = signal == 3 || signal == 4;
  if ((rising && volume == 1) || (falling && volume == 2)) out = "短线量价同步";
  if ((rising && volume == 2) || (falling && volume == 1)) out = "短线量价背离";
  if (ShortVolumeRisk(code)) AppendVolumePricePhrase(out, "短线暴大量风险");
  if (ShortVolumeChance(code)) AppendVolumePricePhrase(out, "暴大量机会");
  if (Gap(code)) AppendVolumePricePhrase(out, "跳空缺口");
  if (Overbought(code)) AppendVolumePricePhrase(out, "超买");
  return true;
}

bool CResolve::GetStockGrade(std::string& out, GradeCode grade) const {
  out = " ";
  return NamedGradeTexts(ResolverTables().stockGradeNames, out, grade);
}

bool CResolve::GetIndustryGrade(std::string& out, GradeCode grade) const {
  // The "." is added only after a named profitability grade, so on failure out stays as the caller
  // had it.
  if (!NamedGradeTexts(ResolverTables().industryGradeNames, out, grade)) return false;
  out += ".";
  return true;
}

bool CResolve::ComputeGradeCode(const GENRE_FINAN& record, GradeCode& grade) {
  grade = 0;
  // Profitability is set before growth is checked, so a growth pair below 1.0 returns false with
  // the profitability step already in grade. For example, f0 = 3, f5 = 2 and f2 = 0.5 ends false
  // with step 1 set. The value pair has no floor.
  const double profit = record.f0, profitBase = record.f5;
  if (profitBase < 1.0 || profit < 1.0) return false;
  grade |= FinanceGradeStep(profit, profitBase) << kProfitGradeShift;
  const double growth = record.f2, growthBase = record.f7;
  if (growthBase < 1.0 || growth < 1.0) return false;
  grade |= FinanceGradeStep(growth, growthBase) << kGrowthGradeShift;
  grade |= FinanceGradeStep(record.f3, record.f8) << kValueGradeShift;
  return true;
}

// These are references into the function-local static tables, which live until the process exits,
// so they stay valid after the CResolve is dropped.
const std::vector<ResolveRule>& CResolve::MarketStateNames() const { return ResolverTables().marketStateNames; }
const std::vector<ResolveRule>& CResolve::ServicePlanRules() const { return ResolverTables().servicePlanRules; }
const std::vector<ResolveRule>& CResolve::MarketForecastRules() const { return ResolverTables().marketForecastRules; }
const std::vector<ResolveRule>& CResolve::MarketStrategyRules() const { return ResolverTables().marketStrategyRules; }
const std::vector<ResolveRule>& CResolve::IndustryForecastRules() const {
  return ResolverTables().industryForecastRules;
}
const std::vector<ResolveRule>& CResolve::IndustryStrategyRules() const {
  return ResolverTables().industryStrategyRules;
}
const std::vector<ResolveRule>& CResolve::ShortCommentRules() const { return ResolverTables().shortCommentRules; }
const std::vector<ResolveRule>& CResolve::MidCommentRules() const { return ResolverTables().midCommentRules; }
const std::map<uint32_t, std::string>& CResolve::IndexNames() const { return ResolverTables().indexNames; }
const std::map<uint32_t, std::string>& CResolve::StockGradeNames() const { return ResolverTables().stockGradeNames; }
const std::map<uint32_t, std::string>& CResolve::IndustryGradeNames() const {
  return ResolverTables().industryGradeNames;
}
