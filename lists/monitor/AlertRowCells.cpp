/*
 * Turns one alert-group row or one insider-change record into a fixed array of list cells.
 * AlertRowCells reads the group's fields by id and looks up the kind's text and colour in a table
 * of 18 kinds. HolderRowCells reads the record's text slots, derives the StockId with HolderStock
 * and colours the change count by its sign. Missing or blank values show as the list's missing
 * text.
 */
#include "lists/monitor/AlertRowCells.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lists/common/ListRowCells.h"
#include "net/FieldIds.h"
#include "platform/gdi/GdiTypes.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

namespace {

constexpr int32_t kAlertFieldName = 700000005;
constexpr int32_t kAlertFieldChange = 300000074;  // fraction x 10000
constexpr int32_t kAlertFieldTime = 300000025;    // hhmm
constexpr int32_t kAlertFieldKind = 300000109;
constexpr int32_t kAlertFieldValue = 700000018;

// Indexed by the alert's kind value, 0 to 17. Each entry pairs the type text with the colour
// shared by the type and value cells.
constexpr AlertKindStyle kKinds[kAlertKinds] = {
    {"火箭发射", 0x0000E3}, {"快速反弹", 0x0000E3}, {"高台跳水", 0x2BA72F}, {"快速下跌", 0x2BA72F},
    {"封涨停板", 0x336EE7}, {"封跌停板", 0xE09F00}, {"打开涨停", 0x336EE7}, {"打开跌停", 0xE09F00},
    {"机构吃货", 0x36AAFF}, {"机构吐货", 0x00FFFF}, {"有大卖盘", 0x00FFFF}, {"有大买盘", 0x36AAFF},
    {"机构买单", 0x36AAFF}, {"机构卖单", 0x00FFFF}, {"大笔买入", 0x6E63C3}, {"大笔卖出", 0x8EC891},
    {"拉升指数", 0x6E63C3}, {"打压指数", 0x8EC891},
};

// Replaces the cell's whole flags value with the given alignment and returns the changed copy.
KivListCell AlertAligned(KivListCell cell, UINT flags) {
  cell.flags = flags;
  return cell;
}

// A count of shares; one beyond the cell's 32 bits shows as the bound
// rather than wrapping round to another number.
int32_t CountOf(const char* text) {
  // strtoll gives 0 for text without digits. "3000000000" clamps to 2147483647 and "-3000000000"
  // to INT32_MIN.
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// An empty slot reads as "", so the number parsers and text cells always get a string.
const char* SlotText(const StringRecord15& record, int slot) { return record.slot[slot] ? record.slot[slot] : ""; }

// Slots of StringRecord15 (data/WorkerFetches.h).
enum HolderSlot {
  kSlotCode = 1,
  kSlotName = 2,
  kSlotChangeName = 3,
  kSlotDate = 4,
  kSlotCount = 5,
  kSlotPrice = 6,
  kSlotReason = 7,
  kSlotRatio = 8,
  kSlotHoldingAfter = 9,
  kSlotInsider = 10,
  kSlotDuty = 11,
  kSlotRelation = 12,
  kSlotMarket = 14,
};

// A lone blank is how the service writes an empty field.
std::string DashForBlank(const char* text) { return std::string(text) == " " ? kListMissingText : text; }

}  // namespace

// A range check before indexing, so a kind from the reply can never read outside kKinds.
const AlertKindStyle* AlertKind(int32_t kind) { return kind >= 0 && kind < kAlertKinds ? &kKinds[kind] : nullptr; }

std::array<KivListCell, kAlertColumns> AlertRowCells(KivNetPack& group, int r, COLORREF watchColour) {
  const StockId id = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
  std::string name;
  group.GetString(name, kAlertFieldName, r);
  std::string value;
  group.GetString(value, kAlertFieldValue, r);
  // Prices and changes arrive x 10000: 123400 gives 12.34.
  const double price = group.GetInt32(FIELD_LAST_PRICE, r) / 10000.0;
  const double change = group.GetInt32(kAlertFieldChange, r) / 10000.0;
  const int32_t time = group.GetInt32(kAlertFieldTime, r);
  const AlertKindStyle* kind = AlertKind(group.GetInt32(kAlertFieldKind, r));

  std::array<KivListCell, kAlertColumns> cells;
  cells[0] = ListNumberCell(r + 1, id);
  cells[1] = ListCodeCell(id, watchColour);
  cells[2] = ListNameCell(name, 16, id, watchColour);
  if (price <= 0) {
    cells[3] = ListMissingCell(id);
    cells[4] = ListMissingCell(id);
  } else {
    const COLORREF colour = ListChangeColour(change);
    cells[3] = ListFloatCell(static_cast<float>(price), "%.2f", colour, id);
    // A change of -1.0 (-100 %) or less shows the missing text, not a percentage.
    cells[4] = change <= -1.0 ? ListTextCell(kListMissingText, colour, id)
                              : ListFloatCell(static_cast<float>(change * 100), "%.2f%%", colour, id);
  }
  char hhmm[16];
  // Hours and minutes are split out of hhmm: 1457 gives 14 and 57, shown as "14:57".
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", static_cast<int>(time / 100), static_cast<int>(time % 100));
  cells[5] = ListTextCell(hhmm, kAlertPlainColour, id);
  // Without a known kind, the type cell is empty and the value cell falls back to the plain
  // colour.
  const COLORREF kindColour = kind ? kind->colour : kAlertPlainColour;
  cells[6] = ListTextCell(kind ? kind->text : "", kindColour, id);
  cells[7] = ListTextCell(value, kindColour, id);
  return cells;
}

StockId HolderStock(const StringRecord15& record) {
  const uint32_t code = static_cast<uint32_t>(std::strtoul(SlotText(record, kSlotCode), nullptr, 10));
  const long market = std::strtol(SlotText(record, kSlotMarket), nullptr, 10);
  // The code is masked to the code bits. A market text other than "1" or "2" gives market 0; "3"
  // gives 0, for example.
  return MakeStockId(code & kStockCodeMask, market == 1 || market == 2 ? static_cast<uint32_t>(market) : 0);
}

std::array<KivListCell, kHolderColumns> HolderRowCells(const StringRecord15& record, int r, COLORREF watchColour) {
  const StockId id = HolderStock(record);
  const COLORREF text = UiTheme().clrText;
  const int32_t count = CountOf(SlotText(record, kSlotCount));
  // A positive count uses the rise colour, a negative one the fall colour, and 0 the level colour.
  const COLORREF countColour = count >= 1 ? UiTheme().clrRise : count < 0 ? UiTheme().clrFall : UiTheme().clrLevel;

  std::array<KivListCell, kHolderColumns> cells;
  cells[0] = ListNumberCell(r + 1, id);
  cells[1] = ListTextCell(SlotText(record, kSlotCode), watchColour, id);
  // The name cell may fill the cell's whole text buffer, less its terminator.
  cells[2] = ListNameCell(SlotText(record, kSlotName), KivListCell::kValueBytes - 1, id, watchColour);
  cells[3] = ListTextCell(SlotText(record, kSlotChangeName), text, id);
  // The price and the ratio are right-aligned and the date left-aligned, overriding the flags
  // these cell builders set.
  cells[4] = AlertAligned(ListFloatCell(static_cast<float>(std::atof(SlotText(record, kSlotPrice))), "%.2f", text, id),
                          DT_RIGHT);
  cells[5] = ListIntegerCell(count, countColour, id);
  cells[6] = AlertAligned(ListTextCell(SlotText(record, kSlotDate), text, id), DT_LEFT);
  cells[7] = ListTextCell(SlotText(record, kSlotInsider), text, id);
  cells[8] = ListTextCell(SlotText(record, kSlotDuty), text, id);
  cells[9] = ListTextCell(SlotText(record, kSlotReason), text, id);
  cells[10] = ListTextCell(DashForBlank(SlotText(record, kSlotRelation)), text, id);
  cells[11] = AlertAligned(ListTextCell(DashForBlank(SlotText(record, kSlotRatio)), text, id), DT_RIGHT);
  cells[12] = ListIntegerCell(CountOf(SlotText(record, kSlotHoldingAfter)), text, id);
  return cells;
}

}  // namespace kiv
