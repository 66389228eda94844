/*
 * Decodes the ranking, pool and market-risk packs into row structs. The flow and pool decoders
 * look up their group first and fail without touching rows if it is absent, while the risk decoder
 * is handed the group itself. Each then clamps the row count to kMainForceMaxRows, resets the
 * vector to exactly that many default rows, and reads every field from the group by row index.
 * Names pass through NameOf, which strips the NUL padding and cuts to 15 bytes on a character
 * boundary.
 */
#include "lists/model/MainForceRows.h"

#include <algorithm>

#include "net/FieldIds.h"
#include "platform/sys/GbkText.h"

namespace kiv {

namespace {

// The count is clamped as size_t before narrowing, so a huge record count cannot wrap to a
// negative int.
int RowsOf(const KivNetPack& group) {
  return static_cast<int>(std::min<size_t>(group.GetRecordCount(), kMainForceMaxRows));
}

std::string NameOf(KivNetPack& group, int row) {
  std::string name;
  // A row lacking the name field gets an empty name instead of failing the whole decode.
  if (!group.GetString(name, FIELD_STOCK_NAME, row)) return std::string();
  // The field is NUL-padded: the name ends at its first NUL.
  const size_t end = name.find('\0');
  // The padding is dropped before the byte cut, so a short name keeps its full length rather than
  // carrying NULs.
  if (end != std::string::npos) name.resize(end);
  name.resize(GbkPrefixLength(name, kMainForceNameBytes));
  return name;
}

}  // namespace

bool DecodeFlowRows(KivNetPack& reply, std::vector<FlowRow>& rows) {
  KivNetPack group;
  if (!reply.GetPack(group, GROUP_ZHULI, 0)) return false;
  const int count = RowsOf(group);
  // assign replaces every old row, so a shorter reply leaves no stale rows behind.
  rows.assign(static_cast<size_t>(count), FlowRow());
  for (int r = 0; r < count; ++r) {
    FlowRow& row = rows[static_cast<size_t>(r)];
    row.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
    row.name = NameOf(group, r);
    row.price = group.GetInt32(FIELD_LAST_PRICE, r);
    row.change = group.GetInt32(FIELD_CHANGE_PCT4, r);
    row.share = group.GetInt32(FIELD_ZHULI_SHARE, r);
  }
  return true;
}

bool DecodePoolRows(KivNetPack& reply, std::vector<PoolRow>& rows) {
  KivNetPack group;
  if (!reply.GetPack(group, GROUP_ZHULI_POOL, 0)) return false;
  const int count = RowsOf(group);
  rows.assign(static_cast<size_t>(count), PoolRow());
  for (int r = 0; r < count; ++r) {
    PoolRow& row = rows[static_cast<size_t>(r)];
    row.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
    row.name = NameOf(group, r);
    row.change = group.GetInt32(FIELD_CHANGE_PCT4, r);
    row.change20 = group.GetInt32(FIELD_ZHULI_CHANGE_20D, r);
    // The four shares are stored in period order 1, 5, 10, 20 days, matching the ranking period
    // indices 0..3.
    row.shares = {group.GetInt32(FIELD_ZHULI_SHARE, r), group.GetInt32(FIELD_ZHULI_SHARE_5D, r),
                  group.GetInt32(FIELD_ZHULI_SHARE_10D, r), group.GetInt32(FIELD_ZHULI_SHARE_20D, r)};
  }
  return true;
}

// The caller passes the group directly, so there is nothing to look up; an empty pack just yields
// zero rows.
void DecodeRiskRows(KivNetPack& group, std::vector<RiskRow>& rows) {
  const int count = RowsOf(group);
  rows.assign(static_cast<size_t>(count), RiskRow());
  for (int r = 0; r < count; ++r) {
    RiskRow& row = rows[static_cast<size_t>(r)];
    row.stock = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
    row.name = NameOf(group, r);
    row.value = group.GetInt32(FIELD_LAST_PRICE, r);
    row.change = group.GetInt32(FIELD_CHANGE_PCT4, r);
    row.volume = group.GetInt64(FIELD_RISK_VOLUME, r);
    row.amount = group.GetInt64(FIELD_RISK_AMOUNT, r);
    row.inflow = group.GetInt64(FIELD_RISK_INFLOW, r);
    row.outflow = group.GetInt64(FIELD_RISK_OUTFLOW, r);
    row.signal = group.GetInt32(FIELD_RISK_SIGNAL, r);
  }
}

}  // namespace kiv
