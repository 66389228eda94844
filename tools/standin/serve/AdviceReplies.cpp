/*
 * Answers an advice request for one security. It looks up the asked security, gathers its codes,
 * grade, shareholder figures and finance values from AdviceModel into one AdviceFields, and writes
 * them into two groups with SetShared. The outer group is tagged with the security and the inner
 * group with its industry, and the inner one is nested in row 0 of the outer. Because both groups
 * get the same shared fields, only their stock-id field differs.
 */
#include "tools/standin/serve/AdviceReplies.h"

#include <string>

#include "net/FieldIds.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

namespace {

constexpr int32_t kGroupAdvice = 100010056;
constexpr int32_t kGroupIndustry = 100010021;
constexpr int32_t kFieldGrade = 500000007;
constexpr int32_t kFieldStockCode = 500000008;
constexpr int32_t kFieldMarketCode = 500000009;
constexpr int32_t kFieldIndustryCode = 500000016;
constexpr int32_t kFieldMarketIndex = 300000042;
constexpr int32_t kFieldAccounts = 300000043;
constexpr int32_t kFieldAverageShares = 300000044;
constexpr int32_t kFieldChangeText = 700000015;
constexpr int32_t kFieldConcentrationText = 700000016;
constexpr int32_t kFieldIndustryName = 700000017;
// Entry i carries finance[i], so reordering this array moves values between fields. It has
// kAdviceFinanceCount entries.
constexpr int32_t kFinanceFields[kAdviceFinanceCount] = {
    300000045, 300000046, 300000047, 300000048, 300000049, 300000050, 300000051, 300000052, 300000053, 300000054,
    300000055, 300000056, 300000057, 300000058, 300000059, 300000060, 300000155, 300000062, 300000063, 300000064,
    300000065, 300000066, 300000067, 300000068, 300000069, 300000070, 300000071, 300000072};
// Byte widths of the fixed text fields that SetFixedText writes.
constexpr int32_t kIndustryNameFieldSize = 14;
constexpr int32_t kChangeTextFieldSize = 40;
constexpr int32_t kConcentrationTextFieldSize = 20;

// What both groups carry.
struct AdviceFields {
  // The values are computed once per request and written into both groups unchanged.
  std::string name;
  std::string industryName;
  uint64_t stockCode = 0;
  uint64_t marketCode = 0;
  uint64_t industryCode = 0;
  uint32_t grade = 0;
  StockId marketIndex = 0;
  ShareholderFigures holders;
  AdviceFinance finance{};
};

// The shared fields of one group, after its 300000001.
void SetShared(KivNetPack& group, const AdviceFields& f) {
  // Every field is written at row 0, and the group's own stock id is set by the caller before this
  // call.
  SetFixedText(group, f.name, kStockNameFieldSize, FIELD_STOCK_NAME, 0);
  group.SetInt64(static_cast<int64_t>(f.stockCode), kFieldStockCode, 0);
  group.SetInt64(static_cast<int64_t>(f.marketCode), kFieldMarketCode, 0);
  // The unsigned grade is widened to 64 bits, so no value wraps.
  group.SetInt64(f.grade, kFieldGrade, 0);
  group.SetInt32(static_cast<int32_t>(f.marketIndex), kFieldMarketIndex, 0);
  group.SetInt32(f.holders.accounts, kFieldAccounts, 0);
  group.SetInt32(f.holders.averageShares, kFieldAverageShares, 0);
  SetFixedText(group, f.holders.changeText, kChangeTextFieldSize, kFieldChangeText, 0);
  SetFixedText(group, f.holders.concentrationText, kConcentrationTextFieldSize, kFieldConcentrationText, 0);
  SetFixedText(group, f.industryName, kIndustryNameFieldSize, kFieldIndustryName, 0);
  for (int i = 0; i < kAdviceFinanceCount; ++i) group.SetInt32(f.finance[i], kFinanceFields[i], 0);
  group.SetInt64(static_cast<int64_t>(f.industryCode), kFieldIndustryCode, 0);
}

}  // namespace

KivNetPack BuildAdviceReply(const Universe& universe, AdviceModel& advice, const KivNetPack& request, int64_t nowUtc) {
  KivNetPack query(request);
  // An absent or unlisted id gives an empty pack with no groups.
  const Security* s = universe.Find(static_cast<StockId>(query.GetInt32(FIELD_STOCK_ID, 0)));
  if (s == nullptr) return KivNetPack();

  AdviceFields f;
  f.name = s->name;
  // Codes, grade and figures are all asked for at nowUtc, so each reply reflects the clock.
  f.stockCode = advice.CodeOf(s->id, nowUtc);
  f.marketIndex = AdviceModel::MarketIndexOf(*s);
  // When the security is its own market index, its code is reused instead of calling CodeOf again
  // for the same id.
  f.marketCode = f.marketIndex == s->id ? f.stockCode : advice.CodeOf(f.marketIndex, nowUtc);
  const StockId industry = AdviceModel::IndustryOf(*s);
  // An industry of 0 means none, so the name stays empty and the code stays 0.
  if (industry != 0) {
    const Security* sector = universe.Find(industry);
    // An industry id that the universe does not list leaves the name empty but still gets a code.
    f.industryName = sector ? sector->name : std::string();
    f.industryCode = industry == s->id ? f.stockCode : advice.CodeOf(industry, nowUtc);
  }
  f.grade = advice.GradeOf(s->id, nowUtc);
  f.holders = advice.ShareholdersOf(s->id, nowUtc);
  f.finance = advice.FinanceOf(s->id, nowUtc);

  KivNetPack inner;
  // The inner group is tagged with the industry id, which is 0 when there is none.
  inner.SetInt32(static_cast<int32_t>(industry), FIELD_STOCK_ID, 0);
  SetShared(inner, f);
  KivNetPack outer;
  outer.SetInt32(static_cast<int32_t>(s->id), FIELD_STOCK_ID, 0);
  SetShared(outer, f);
  // The inner group is placed after the outer one's shared fields, in row 0 of kGroupIndustry.
  outer.SetPack(inner, kGroupIndustry, 0);
  return GroupReply(outer, kGroupAdvice);
}

}  // namespace kiv::standin
