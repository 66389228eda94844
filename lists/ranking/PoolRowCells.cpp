/*
 * Builds pool list rows from a reply. The kind table gives each pool its reply type, row group,
 * cache file, column count and last two column captions. FindPoolKind is the lookup every other
 * function starts from, so a kind missing from the table yields no match, no captions and zero
 * cells. PoolRowCells fills the five shared columns the same way for every kind, fills columns 5
 * and 6 by kind, and returns the count so the caller knows whether column 6 was written.
 */
#include "lists/ranking/PoolRowCells.h"

#include <cstdio>

#include "lists/common/ListRowCells.h"
#include "lists/model/HourPoolReply.h"
#include "lists/model/RankingFields.h"
#include "platform/sys/BeijingTime.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

namespace {

// Kinds 1 and 3 share the pre-selection type and cache file and differ only in their captions. The
// hourly kinds use their own kind number as type and group. There is no kind 4.
const PoolKindInfo kPoolKinds[] = {
    {0, DT_POOL_BUY, GROUP_POOL_ROWS, "buypool.data", 6, "入池时间", nullptr},
    {1, DT_POOL_FORE, GROUP_POOL_ROWS, "forebpool.data", 7, "预买入价", "是否进入做多池"},
    {2, DT_POOL_RISK, GROUP_POOL_ROWS, "riskpool.data", 7, "即时收益率", "入池时间"},
    {3, DT_POOL_FORE, GROUP_POOL_ROWS, "forebpool.data", 7, "预卖出价", "是否进入做空池"},
    {5, DT_POOL_CHANCE, GROUP_POOL_ROWS, "opportpool.data", 6, "股票类型", nullptr},
    {kHourPoolLongKind, kHourPoolLongKind, kHourPoolLongKind, "hourBPool.data", 6, "入池时间", nullptr},
    {kHourPoolShortKind, kHourPoolShortKind, kHourPoolShortKind, "hourSPool.data", 6, "入池时间", nullptr},
};

// Text colours of the opportunity style cell: the first when a manner follows the size, the second
// for size only.
constexpr COLORREF kStyleWithManner = 0x36AAFF;
constexpr COLORREF kStyleSizeOnly = 0x00FFFF;

// Entry times are Beijing's, whatever the machine's zone.
bool LocalTimeOf(int64_t stamp, std::tm& out) { return BeijingTimeOf(stamp, &out); }

std::string DateText(int64_t stamp) {
  std::tm tm{};
  // A stamp that cannot be converted shows the list's missing text.
  if (!LocalTimeOf(stamp, tm)) return kListMissingText;
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

std::string MinuteText(int64_t stamp) {
  std::tm tm{};
  if (!LocalTimeOf(stamp, tm)) return kListMissingText;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  return text;
}

}  // namespace

const PoolKindInfo* FindPoolKind(int kind) {
  for (const PoolKindInfo& info : kPoolKinds) {
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

bool PoolReplyFitsKind(uint32_t dataType, int kind) {
  const PoolKindInfo* info = FindPoolKind(kind);
  return info && info->dataType == dataType;
}

std::vector<const char*> PoolCaptions(int kind) {
  const PoolKindInfo* info = FindPoolKind(kind);
  if (!info) return {};
  const bool hourly = HourPoolSide(kind) != 0;
  // There are always six captions, and column 4's caption differs for the hourly kinds. A seventh
  // comes only with column6, so the count matches the kind's columns.
  std::vector<const char*> captions = {" ", "代码", "名称", "现价", hourly ? "小时涨幅" : "涨幅", info->column5};
  if (info->column6) captions.push_back(info->column6);
  return captions;
}

std::string PoolStyleText(int32_t style, bool* withManner) {
  // Size goes by priority, large over mid, with small when neither bit is set; the manner goes
  // growth, then balanced, then value, else none. Style 0 gives the small-cap text alone and sets
  // withManner to false, and withManner may be null.
  std::string text = (style & kPoolStyleLarge) ? "大盘股" : (style & kPoolStyleMid) ? "中盘股" : "小盘股";
  const char* manner = (style & kPoolStyleGrowth)     ? ",成长型"
                       : (style & kPoolStyleBalanced) ? ",平衡型"
                       : (style & kPoolStyleValue)    ? ",价值型"
                                                      : nullptr;
  if (manner) text += manner;
  if (withManner) *withManner = manner != nullptr;
  return text;
}

int PoolRowCells(KivNetPack& g, int r, int kind, const CKIVDesk_ZiXuan* watchList,
                 KivListCell (&out)[kPoolMaxColumns]) {
  const PoolKindInfo* info = FindPoolKind(kind);
  if (!info) return 0;
  const StockId id = static_cast<StockId>(g.GetInt32(FIELD_STOCK_ID, r));
  std::string name;
  g.GetString(name, FIELD_STOCK_NAME, r);
  const COLORREF watch = ListWatchColour(watchList, id);
  const COLORREF level = UiTheme().clrLevel;
  // A raw 523 gives 0.0523, shown with the up arrow as 5.23%.
  const double change = g.GetInt32(FIELD_POOL_CHANGE, r) / 10000.0;  // a fraction
  const COLORREF byChange = ListChangeColour(change);

  out[0] = ListNumberCell(r + 1, id);
  out[1] = ListCodeCell(id, watch);
  // Names were cut at 11 bytes when they were stored.
  out[2] = ListNameCell(name, KivListCell::kValueBytes - 1, id, watch);
  out[3] = ListFloatCell(static_cast<float>(g.GetInt32(FIELD_LAST_PRICE, r) / 10000.0), "%.2f", byChange, id);
  // Changes at or below -99%, or above 99%, show as missing.
  if (change > -0.99 && change <= 0.99) {
    const char* format = change > 0 ? "↑ %.2f%%" : change < 0 ? "↓ %.2f%%" : "%.2f%%";
    out[4] = ListFloatCell(static_cast<float>(change * 100.0), format, byChange, id);
  } else {
    out[4] = ListMissingCell(id);
  }

  const int32_t planOrReturn = g.GetInt32(FIELD_POOL_PLAN_OR_RETURN, r);
  const int64_t stamp = g.GetInt64(FIELD_POOL_ENTRY_TIME, r);
  switch (kind) {
    case 0: out[5] = ListTextCell(DateText(stamp), level, id); break;
    case 1:
    case 3:
      // The planned price is in ten-thousandths like the last price, so 123400 shows 12.34. A
      // positive entered flag reads as yes.
      out[5] = ListFloatCell(static_cast<float>(planOrReturn / 10000.0), "%.2f", level, id);
      out[6] = ListTextCell(g.GetInt32(FIELD_POOL_ENTERED, r) > 0 ? "是" : "否", level, id);
      break;
    case 2:
      // The return is in hundredths of a percent, so 1250 shows 12.50%. It is coloured by
      // ListChangeColour of the raw value.
      out[5] = ListFloatCell(static_cast<float>(planOrReturn / 100.0), "%.2f%%", ListChangeColour(planOrReturn), id);
      out[6] = ListTextCell(DateText(stamp), level, id);
      break;
    case 5: {
      bool withManner = false;
      const std::string style = PoolStyleText(g.GetInt32(FIELD_POOL_STYLE, r), &withManner);
      out[5] = ListTextCell(style, withManner ? kStyleWithManner : kStyleSizeOnly, id);
      break;
    }
    // Reached by the hourly kinds, whose entry time is shown to the minute.
    default: out[5] = ListTextCell(MinuteText(stamp), level, id); break;
  }
  // For a six-column kind out[6] is left as it was, so the caller must stop at the returned count.
  return info->columns;
}

}  // namespace kiv
