/*
 * Decodes server reply packs into the analysis panes' records. Each decoder opens its group from
 * row 0 of the reply and returns false if the group is missing. It reads fields by id into a local
 * record, then assigns that record to the caller's output at the end, so a failed decode leaves
 * the output as it was. The net-flow and contribution decoders also hand back the opened group,
 * which ContributionRows and the cache savers read later. ContributionRows turns a group into
 * rows, and RisingRows and FallingRows split those rows by sign. Text fields become GBK, capped at
 * a fixed size.
 */
#include "panes/model/AnalysisDecoders.h"

#include <algorithm>
#include <cstring>

#include "data/TextConvert.h"
#include "net/FieldIds.h"
#include "panes/model/QuoteDecoders.h"
#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

constexpr int32_t kMarketFieldExtra = 200000020, kMarketFieldRising = 200000021, kMarketFieldFalling = 200000022,
                  kMarketFieldUnchanged = 200000023;
constexpr int32_t kMarketFieldBid = 300000107, kMarketFieldAsk = 300000108, kMarketFieldBidRatio = 300000111,
                  kMarketFieldTurnover = 300000113;
constexpr int32_t kMarketFieldOpen = 300000006, kMarketFieldHigh = 300000007, kMarketFieldLow = 300000008;
constexpr int32_t kMarketFieldVolume = 500000010, kMarketFieldAmount = 500000011;

constexpr int32_t kFlowFields[4][2] = {
    {500000017, 500000018}, {500000019, 500000020}, {500000021, 500000022}, {500000023, 500000024}};
constexpr int32_t kFlowRatioFields[4] = {300000135, 300000136, 300000137, 300000138};

constexpr int32_t kContributionFlag = 200000013, kContributionValue = 300000123;

constexpr int32_t kFinanceSectorName = 700000017, kFinanceDate = 300000025, kFinancePrice = 300000004;
constexpr int32_t kFinanceScoreFields[kFinanceScoreCount] = {300000131, 300000132, 300000133, 300000134};
constexpr int32_t kFinanceSectorFields[kFinanceScoreCount] = {300000045, 300000046, 300000047, 300000048};

constexpr int32_t kCommentaryField = 700000021;
constexpr int32_t kAlertCountField = 200000014, kAlertTimeField = 300000025, kAlertKindField = 300000109,
                  kAlertTextField = 700000018;

// A text field's value as GBK, at most 15 bytes, never half a character.
std::string NameOf(KivNetPack& pack, int32_t id, int32_t row) {
  char field[16];
  CopyGbkName(field, sizeof field, pack.GetValueText(id, row), kNameTextBytes);
  // strnlen stops at the first NUL or at the 16-byte buffer end, whichever comes first.
  return std::string(field, strnlen(field, sizeof field));
}

}  // namespace

bool DecodeMarketInfoReply(KivNetPack& reply, MarketRecord& out) {
  KivNetPack group;
  if (!reply.GetPack(group, kGroupMarketInfo, 0)) return false;
  MarketRecord record;
  // Zeroing first leaves padding, unread members and the name bytes past its text at zero.
  std::memset(&record, 0, sizeof record);
  record.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, 0));
  CopyGbkName(record.name, sizeof record.name, group.GetValueText(FIELD_STOCK_NAME, 0), kNameTextBytes);
  record.extraCount = group.GetUInt16(kMarketFieldExtra, 0);
  record.rising = group.GetUInt16(kMarketFieldRising, 0);
  record.falling = group.GetUInt16(kMarketFieldFalling, 0);
  record.unchanged = group.GetUInt16(kMarketFieldUnchanged, 0);
  record.bidTotal = group.GetInt32(kMarketFieldBid, 0);
  record.askTotal = group.GetInt32(kMarketFieldAsk, 0);
  record.bidRatio = group.GetInt32(kMarketFieldBidRatio, 0);
  record.turnover = group.GetInt32(kMarketFieldTurnover, 0);
  record.preClose = group.GetInt32(FIELD_PREV_CLOSE, 0);
  record.open = group.GetInt32(kMarketFieldOpen, 0);
  record.high = group.GetInt32(kMarketFieldHigh, 0);
  record.low = group.GetInt32(kMarketFieldLow, 0);
  record.last = group.GetInt32(FIELD_LAST_PRICE, 0);
  record.volume = group.GetInt64(kMarketFieldVolume, 0);
  record.amount = group.GetInt64(kMarketFieldAmount, 0);
  record.key = record.stock;
  out = record;
  return true;
}

bool DecodeNetFlowReply(KivNetPack& reply, KivNetPack& group, NetFlowRecord& out) {
  KivNetPack opened;
  if (!reply.GetPack(opened, kGroupNetFlow, 0)) return false;
  NetFlowRecord record;
  std::memset(&record, 0, sizeof record);
  record.stock = static_cast<StockId>(opened.GetInt32(FIELD_STOCK_ID, 0));
  // The record is a 4-byte-packed file layout: its 64-bit members are not
  // 8-byte aligned, so they are assigned by name, never through pointers.
  const auto inflow = [&](int w) { return opened.GetInt64(kFlowFields[w][0], 0); };
  const auto outflow = [&](int w) { return opened.GetInt64(kFlowFields[w][1], 0); };
  const auto ratio = [&](int w) { return opened.GetInt32(kFlowRatioFields[w], 0); };
  record.inflow1 = inflow(0);
  record.outflow1 = outflow(0);
  record.ratio1 = ratio(0);
  record.inflow5 = inflow(1);
  record.outflow5 = outflow(1);
  record.ratio5 = ratio(1);
  record.inflow10 = inflow(2);
  record.outflow10 = outflow(2);
  record.ratio10 = ratio(2);
  record.inflow20 = inflow(3);
  record.outflow20 = outflow(3);
  record.ratio20 = ratio(3);
  record.key = record.stock;
  group = opened;
  out = record;
  return true;
}

bool DecodeContributionReply(KivNetPack& reply, KivNetPack& group, ContributionList& list) {
  KivNetPack opened;
  if (!reply.GetPack(opened, kGroupContribution, 0)) return false;
  const uint16_t flag = opened.GetUInt16(kContributionFlag, 0);
  // Flag 0 means rising and 65535 means falling; any other value is kNeither, and the group is
  // still returned with true.
  list = flag == 0       ? ContributionList::kRising
         : flag == 65535 ? ContributionList::kFalling
                         : ContributionList::kNeither;
  group = opened;
  return true;
}

std::vector<ContributionRow> ContributionRows(KivNetPack& group) {
  std::vector<ContributionRow> out;
  KivNetPack rows;
  // An empty group, or one without a row pack, yields no rows.
  if (group.GetRecordCount() == 0 || !group.GetPack(rows, kGroupContributionRows, 0)) return out;
  // A list longer than the pane keeps is cut where its walk does not start:
  // the rising list is read from its first row, the falling one from its
  // last.
  const uint32_t count = rows.GetRecordCount();
  const bool falling = group.GetUInt16(kContributionFlag, 0) == 65535;
  const uint32_t kept = std::min<uint32_t>(count, kMaxContributionRows);
  // If the cap were 20, a falling list of 30 rows would keep rows 10-29 and a rising one rows
  // 0-19.
  const uint32_t first = falling ? count - kept : 0;
  for (uint32_t i = first; i < first + kept; ++i) {
    const int32_t row = static_cast<int32_t>(i);
    out.push_back(ContributionRow{NameOf(rows, FIELD_STOCK_NAME, row), rows.GetInt32(kContributionValue, row)});
  }
  return out;
}

std::vector<ContributionRow> RisingRows(const std::vector<ContributionRow>& rows, int maxRows) {
  std::vector<ContributionRow> out;
  for (const ContributionRow& row : rows) {
    // Takes rows from the front until maxRows is reached or a negative value appears, so zero
    // counts as rising. With values {5,2,0,-1,-4} and maxRows 3, this gives {5,2,0}, while
    // FallingRows gives {-4,-1,0}.
    if (static_cast<int>(out.size()) >= maxRows || row.thousandths < 0) break;
    out.push_back(row);
  }
  return out;
}

std::vector<ContributionRow> FallingRows(const std::vector<ContributionRow>& rows, int maxRows) {
  std::vector<ContributionRow> out;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // Walks from the back and stops at the first positive value, so the list comes out most
    // negative first.
    if (static_cast<int>(out.size()) >= maxRows || it->thousandths > 0) break;
    out.push_back(*it);
  }
  return out;
}

bool DecodeFinanceView(KivNetPack& reply, FinanceView& out) {
  KivNetPack group;
  if (!reply.GetPack(group, kGroupFinance, 0)) return false;
  FinanceView view;
  view.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, 0));
  view.sectorName = NameOf(group, kFinanceSectorName, 0);
  KivNetPack quarters;
  // Without a quarter pack, the view still decodes with true, an empty quarters list and only its
  // sector name.
  view.hasQuarters = group.GetPack(quarters, kGroupFinanceQuarters, 0);
  if (view.hasQuarters) {
    // The latest quarter is the last row: a longer reply keeps its newest
    // quarters.
    const uint32_t rows = quarters.GetRecordCount();
    const uint32_t count = std::min<uint32_t>(rows, kMaxFinanceQuarters);
    // With 10 rows and a cap of 8, the first kept row is 2, and quarters[0] holds the oldest
    // quarter kept.
    const uint32_t first = rows - count;
    view.quarters.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t row = static_cast<int32_t>(first + i);
      FinanceQuarter& q = view.quarters[i];
      q.date = quarters.GetInt32(kFinanceDate, row);
      q.priceX1000 = quarters.GetInt32(kFinancePrice, row);
      for (int k = 0; k < kFinanceScoreCount; ++k) {
        q.scores[k] = quarters.GetInt32(kFinanceScoreFields[k], row);
        q.sector[k] = quarters.GetInt32(kFinanceSectorFields[k], row);
      }
    }
  }
  out = std::move(view);
  return true;
}

bool DecodeCommentaryText(KivNetPack& group, std::string& gbk) {
  PackFieldDesc field;
  // A negative result means the field is missing; a field of any type other than text is also
  // refused.
  if (group.FindField(kCommentaryField, field) < 0 || field.Type() != PACK_TYPE_TEXT) return false;
  const uint32_t size = field.Size();
  // At least one UTF-16 unit is needed; with an odd size, units = size / 2 drops the trailing
  // byte.
  if (size < 2 || size > kMaxCommentaryBytes || group.GetRecordCount() == 0) return false;
  std::vector<char> bytes(size, '\0');
  if (!group.GetText(bytes.data(), static_cast<int32_t>(size), kCommentaryField, 0)) return false;
  // The field's bytes are UTF-16LE units, whatever the machine's order.
  const size_t units = size / 2;
  // One extra zeroed unit ends the wide text with a NUL.
  std::vector<WCHAR> wide(units + 1, 0);
  for (size_t i = 0; i < units; ++i) {
    wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  // The converted text is read back from the same buffer, bounded by n bytes and then cut to the
  // GbkPrefixLength of that text.
  const int n = static_cast<int>(units * 2);
  WideToAnsiInPlace(wide.data(), n);
  const char* converted = reinterpret_cast<const char*>(wide.data());
  const std::string_view text(converted, strnlen(converted, static_cast<size_t>(n)));
  gbk.assign(text.substr(0, GbkPrefixLength(text, static_cast<size_t>(n))));
  return true;
}

void DecodeShortAlerts(KivNetPack& group, ShortAlerts& out) {
  ShortAlerts alerts;
  // An empty group still overwrites the output with an empty ShortAlerts, because this decoder has
  // no failure result.
  if (group.GetRecordCount() > 0) {
    // The count comes from the group's own field, so it can differ from the number of rows kept
    // below.
    alerts.count = group.GetUInt16(kAlertCountField, 0);
    KivNetPack rows;
    if (group.GetPack(rows, kGroupShortAlertRows, 0)) {
      const uint32_t count = rows.GetRecordCount();
      // Only the newest rows are kept: with kMaxShortAlerts + 3 rows, the loop starts at row 3.
      const uint32_t first = count > kMaxShortAlerts ? count - static_cast<uint32_t>(kMaxShortAlerts) : 0;
      for (uint32_t i = first; i < count; ++i) {
        const int32_t row = static_cast<int32_t>(i);
        alerts.rows.push_back(ShortAlertRow{rows.GetInt32(kAlertTimeField, row), rows.GetInt32(kAlertKindField, row),
                                            NameOf(rows, kAlertTextField, row)});
      }
    }
  }
  out = std::move(alerts);
}

}  // namespace kiv
