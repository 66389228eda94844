/*
 * Decodes each robot reply by walking to its group with GroupAt and refusing oversize groups with
 * RowsBounded. Each decoder fills a local result and moves it into the caller's output only when
 * every step has succeeded, so a failure leaves the output untouched. The trade rows of the
 * showcase and of one robot share ReadTradeCommon, and trade and holding names go through NameOf.
 * DecodeRobotRanking also calls DecodeRobotIncome, and DecodeRobotHoldings calls
 * DecodeRobotAccount on the same reply.
 */
#include "advisory/model/RobotReplyDecode.h"

#include <algorithm>

#include "advisory/model/RobotFields.h"
#include "net/FieldIds.h"
#include "platform/sys/GbkText.h"
#include "platform/sys/Trace.h"

namespace kiv::robots {

namespace {

// The group at a path of nested packs, each on row 0 of its parent.
bool GroupAt(KivNetPack& reply, std::initializer_list<int32_t> path, KivNetPack& out) {
  // An empty path yields the reply itself.
  KivNetPack current(reply);
  for (int32_t id : path) {
    KivNetPack next;
    // If any step is missing, out is left as it was.
    if (!current.GetPack(next, id, 0)) return false;
    current = std::move(next);
  }
  out = std::move(current);
  return true;
}

bool RowsBounded(const KivNetPack& group, int32_t id) {
  // The count is checked before any row is read, so an oversized group allocates nothing.
  if (group.GetRecordCount() <= kMaxRobotReplyRows) return true;
  KivTrace("robots: group %d holds %u rows, refused\r\n", id, group.GetRecordCount());
  return false;
}

// At most kRobotNameBytes whole characters: a lead byte whose second byte
// lies beyond the cut, or beyond the text, is dropped with it.
std::string NameOf(KivNetPack& rows, int32_t row) {
  std::string name;
  if (!rows.GetString(name, FIELD_STOCK_NAME, row)) return std::string();
  // Text after an embedded NUL is dropped before the byte limit applies.
  const size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  const size_t limit = std::min(name.size(), kRobotNameBytes);
  size_t kept = 0;
  while (kept < limit) {
    const size_t width = IsGbkLeadByte(static_cast<unsigned char>(name[kept])) ? 2 : 1;
    // For example, 14 single-byte characters followed by a lead byte: 14 + 2 > 15, so 14 bytes are
    // kept.
    if (kept + width > limit) break;
    kept += width;
  }
  name.resize(kept);
  return name;
}

void ReadTradeCommon(KivNetPack& rows, int32_t r, RobotTradeRow& t) {
  t.stock = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r));
  t.name = NameOf(rows, r);
  // The time is read as unsigned 32 bits, so a stored time with its high bit set widens to a
  // positive value.
  t.buyTime = static_cast<int64_t>(static_cast<uint32_t>(rows.GetInt32(FIELD_ROBOT_BUY_TIME, r)));
  t.buyPrice = rows.GetInt32(FIELD_ROBOT_BUY_PRICE, r);
  // This value is widened with its sign, so a negative stored value stays below 1, the
  // open-position mark.
  t.sellTime = rows.GetInt32(FIELD_ROBOT_SELL_TIME, r);
  t.sellPrice = rows.GetInt32(FIELD_ROBOT_SELL_PRICE, r);
  t.returnPct2 = rows.GetInt32(FIELD_ROBOT_RETURN_PCT2, r);
  t.avoidedFall = rows.GetInt32(FIELD_ROBOT_AVOIDED_FALL, r);
}

}  // namespace

bool DecodeRobotRanking(KivNetPack& reply, RobotRanking& out) {
  KivNetPack block;
  if (!GroupAt(reply, {GROUP_ROBOT_RANKING_REPLY}, block)) return false;
  KivNetPack rows;
  RobotRanking decoded;
  // A block without the ranking group still decodes, with no rows; only an oversize one fails.
  if (block.GetPack(rows, GROUP_ROBOT_RANKING, 0)) {
    if (!RowsBounded(rows, GROUP_ROBOT_RANKING)) return false;
    decoded.rows.resize(rows.GetRecordCount());
    for (int32_t r = 0; r < static_cast<int32_t>(decoded.rows.size()); ++r) {
      decoded.rows[r].number = rows.GetInt32(FIELD_ROBOT_NUMBER, r);
      decoded.rows[r].totalPct3 = rows.GetInt32(FIELD_ROBOT_TOTAL_PCT3, r);
    }
  }
  // The income is looked up from the reply again; when it is absent, hasIncome is false and income
  // stays zero.
  decoded.hasIncome = DecodeRobotIncome(reply, decoded.income);
  out = std::move(decoded);
  return true;
}

bool DecodeRobotIncome(KivNetPack& reply, RobotIncomeTable& out) {
  KivNetPack income;
  if (!GroupAt(reply, {GROUP_ROBOT_RANKING_REPLY, GROUP_ROBOT_INCOME}, income)) return false;
  const int32_t fields[kRobotIncomePeriods] = {FIELD_ROBOT_TOTAL_PCT3, FIELD_ROBOT_PERIOD2, FIELD_ROBOT_PERIOD3};
  RobotIncomeTable table{};
  // All four rows are read whatever the group's record count; the first period comes from the
  // total-return field.
  for (int r = 0; r < kRobotIncomeRows; ++r) {
    for (int p = 0; p < kRobotIncomePeriods; ++p) table[r][p] = income.GetInt32(fields[p], r);
  }
  out = table;
  return true;
}

bool DecodeRobotShowcase(KivNetPack& reply, std::vector<RobotTradeRow>& out) {
  KivNetPack rows;
  if (!GroupAt(reply, {GROUP_ROBOT_SHOWCASE}, rows) || !RowsBounded(rows, GROUP_ROBOT_SHOWCASE)) return false;
  std::vector<RobotTradeRow> decoded(rows.GetRecordCount());
  for (int32_t r = 0; r < static_cast<int32_t>(decoded.size()); ++r) {
    ReadTradeCommon(rows, r, decoded[r]);
    decoded[r].shownBuyPrice = rows.GetInt32(FIELD_ROBOT_SHOWN_BUY_PRICE, r);
    // The side is read as 16 bits; values other than 1 or 2 are kept as read.
    decoded[r].side = rows.GetUInt16(FIELD_ROBOT_SIDE, r);
  }
  out = std::move(decoded);
  return true;
}

bool DecodeRobotAccount(KivNetPack& reply, RobotAccountRow& account) {
  KivNetPack group;
  if (!GroupAt(reply, {GROUP_ROBOT_ACCOUNT}, group)) return false;
  account.totalPct2 = group.GetInt32(FIELD_ROBOT_ACCOUNT_PCT2, 0);
  account.assets = group.GetDouble(FIELD_ROBOT_ASSETS, 0);
  account.cash = group.GetDouble(FIELD_ROBOT_CASH, 0);
  return true;
}

bool DecodeRobotHoldings(KivNetPack& reply, RobotAccountRow& account, std::vector<RobotHoldingRow>& holdings) {
  KivNetPack rows;
  // Both groups must exist, and the account and holdings are assigned together only after both
  // decode.
  if (!GroupAt(reply, {GROUP_ROBOT_ACCOUNT, GROUP_ROBOT_HOLDINGS}, rows) || !RowsBounded(rows, GROUP_ROBOT_HOLDINGS)) {
    return false;
  }
  RobotAccountRow decodedAccount;
  if (!DecodeRobotAccount(reply, decodedAccount)) return false;
  std::vector<RobotHoldingRow> decoded(rows.GetRecordCount());
  for (int32_t r = 0; r < static_cast<int32_t>(decoded.size()); ++r) {
    RobotHoldingRow& h = decoded[r];
    h.name = NameOf(rows, r);
    h.stock = static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, r));
    h.shares = rows.GetInt32(FIELD_ROBOT_HELD_SHARES, r);
    h.buyPrice = rows.GetInt32(FIELD_ROBOT_BUY_PRICE, r);
    h.price = rows.GetInt32(FIELD_ROBOT_PRICE, r);
    h.changePct2 = rows.GetInt32(FIELD_ROBOT_CHANGE_PCT2, r);
  }
  account = decodedAccount;
  holdings = std::move(decoded);
  return true;
}

bool DecodeRobotTrades(KivNetPack& reply, std::vector<RobotTradeRow>& out) {
  KivNetPack rows;
  if (!GroupAt(reply, {GROUP_ROBOT_TRADES}, rows) || !RowsBounded(rows, GROUP_ROBOT_TRADES)) return false;
  std::vector<RobotTradeRow> decoded(rows.GetRecordCount());
  for (int32_t r = 0; r < static_cast<int32_t>(decoded.size()); ++r) {
    ReadTradeCommon(rows, r, decoded[r]);
    decoded[r].shares = rows.GetInt32(FIELD_ROBOT_SHARES, r);
  }
  out = std::move(decoded);
  return true;
}

bool DecodeRobotCurve(KivNetPack& reply, std::vector<RobotCurvePoint>& out) {
  KivNetPack rows;
  if (!GroupAt(reply, {GROUP_ROBOT_CURVE}, rows) || !RowsBounded(rows, GROUP_ROBOT_CURVE)) return false;
  std::vector<RobotCurvePoint> decoded(rows.GetRecordCount());
  for (int32_t r = 0; r < static_cast<int32_t>(decoded.size()); ++r) {
    decoded[r].day = rows.GetTime64(FIELD_ROBOT_CURVE_DAY, r);
    decoded[r].market = rows.GetInt32(FIELD_ROBOT_MARKET_LEVEL, r);
    decoded[r].robot = rows.GetInt32(FIELD_ROBOT_ROBOT_LEVEL, r);
    decoded[r].fund = rows.GetInt32(FIELD_ROBOT_FUND_LEVEL, r);
  }
  out = std::move(decoded);
  return true;
}

bool DecodeRobotPosition(KivNetPack& reply, int32_t& count) {
  KivNetPack group;
  if (!GroupAt(reply, {GROUP_ROBOT_POSITION}, group)) return false;
  // Only a single row is read, so no row bound is checked.
  count = group.GetInt32(FIELD_ROBOT_SHARES, 0);
  return true;
}

}  // namespace kiv::robots
