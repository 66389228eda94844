#include "advisory/model/AdviceReply.h"

#include <cstring>
#include <string>

#include "net/FieldIds.h"
#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

// Row 0 of group `id` of row 0 of `pack`; false when the group is missing,
// is no sound pack or has no row.
bool OpenRow0Group(KivNetPack& pack, int32_t id, KivNetPack* group) {
  return pack.GetPack(*group, id, 0) && group->GetRecordCount() > 0;
}

// The text of field `id` of row 0 into field[0 .. maxBytes], zero-filled:
// only from a text field, up to its first NUL, cut after the last whole
// GBK character that fits (a lead byte whose trail byte is missing or cut
// off is dropped too), so the text always ends in a NUL.
void CopyText(KivNetPack& group, int32_t id, char* field, size_t fieldSize, size_t maxBytes) {
  std::memset(field, 0, fieldSize);
  PackFieldDesc desc;
  if (group.FindField(id, desc) < 0 || desc.Type() != PACK_TYPE_TEXT) return;
  std::string text;
  if (!group.GetString(text, id, 0)) return;
  const size_t limit = maxBytes < fieldSize ? maxBytes : fieldSize - 1;
  size_t length = 0;
  while (length < text.size()) {
    const size_t width = IsGbkLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
    if (length + width > limit || length + width > text.size()) break;
    length += width;
  }
  std::memcpy(field, text.data(), length);
}

}  // namespace

bool DecodeAdviceRecord(const KivNetPack& reply, TGRecord* out) {
  if (out == nullptr) return false;
  std::memset(out, 0, sizeof *out);
  KivNetPack payload(reply);
  KivNetPack stock, industry;
  if (!OpenRow0Group(payload, GROUP_ADVICE, &stock) || !OpenRow0Group(stock, GROUP_ADVICE_INDUSTRY, &industry)) {
    return false;
  }
  out->stock = static_cast<StockId>(stock.GetInt32(FIELD_STOCK_ID, 0));
  CopyText(stock, FIELD_STOCK_NAME, out->name, sizeof out->name, kAdviceNameBytes);
  out->industry.industry = static_cast<StockId>(industry.GetInt32(FIELD_STOCK_ID, 0));
  CopyText(stock, FIELD_ADVICE_INDUSTRY_NAME, out->industry.industryName, sizeof out->industry.industryName,
           kAdviceIndustryNameBytes);
  for (int i = 0; i < kAdviceFinanceValues; ++i) {
    out->industry.finance[i] = stock.GetInt32(kAdviceFinanceFields[i], 0);
  }
  out->industry.industryAdvice = stock.GetInt64(FIELD_ADVICE_INDUSTRY, 0);
  out->stockAdvice = stock.GetInt64(FIELD_ADVICE_STOCK, 0);
  out->marketAdvice = stock.GetInt64(FIELD_ADVICE_MARKET, 0);
  out->grade = static_cast<uint32_t>(static_cast<uint64_t>(stock.GetInt64(FIELD_ADVICE_GRADE, 0)));
  out->marketIndex = static_cast<StockId>(stock.GetInt32(FIELD_ADVICE_MARKET_INDEX, 0));
  out->accounts = stock.GetInt32(FIELD_ADVICE_ACCOUNTS, 0);
  out->averageShares = stock.GetInt32(FIELD_ADVICE_AVERAGE_SHARES, 0);
  CopyText(stock, FIELD_ADVICE_CHANGE_TEXT, out->changeText, sizeof out->changeText, kAdviceChangeTextBytes);
  CopyText(stock, FIELD_ADVICE_CONCENTRATION_TEXT, out->concentrationText, sizeof out->concentrationText,
           kAdviceConcentrationTextBytes);
  return true;
}

bool DecodeMarketAdvice(const KivNetPack& reply, int64_t* indexCode, StockId* index, std::string* name) {
  if (indexCode != nullptr) *indexCode = 0;
  if (index != nullptr) *index = 0;
  if (name != nullptr) name->clear();
  KivNetPack payload(reply);
  KivNetPack group;
  if (!OpenRow0Group(payload, GROUP_ADVICE, &group)) return false;
  if (indexCode != nullptr) *indexCode = group.GetInt64(FIELD_ADVICE_STOCK, 0);
  if (index != nullptr) *index = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, 0));
  if (name != nullptr) {
    char text[kAdviceNameBytes + 1];
    CopyText(group, FIELD_STOCK_NAME, text, sizeof text, kAdviceNameBytes);
    *name = text;
  }
  return true;
}

}  // namespace kiv
