// Pure decoders of the analysis panes' replies: the index quote (20000030),
// the money flow (20000034), the index contribution lists (20000041), the
// finance quarters (20000055, the finance pane's view of them), the
// commentary (20000054) and today's short-term alerts (20000040). No window
// and no table: each turns untrusted bytes into the values a pane keeps, or
// says it could not (the pane then keeps what it had).
//
// Every count is bounded by the rows present and by the pane's own limit,
// every name and text is cut on a GBK character boundary, and a field a
// group lacks reads as 0, as the pack's getters give it. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/MarketRecord.h"
#include "data/NetFlowRecord.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv {

// Group ids the panes open and keep.
constexpr int32_t kGroupMarketInfo = 100010064;
constexpr int32_t kGroupNetFlow = 100010062;
constexpr int32_t kGroupContribution = 100010058;
constexpr int32_t kGroupContributionRows = 100010044;
constexpr int32_t kGroupFinance = 100010072;
constexpr int32_t kGroupFinanceQuarters = 100010070;
constexpr int32_t kGroupCommentary = 100010069;
constexpr int32_t kGroupShortAlerts = 100010055;
constexpr int32_t kGroupShortAlertRows = 100010039;

// The quarters the finance pane reads, and the alerts the short-signal pane
// keeps (it shows the newest that fit).
constexpr size_t kMaxFinanceQuarters = 512;
constexpr size_t kMaxShortAlerts = 1000;
constexpr size_t kMaxContributionRows = 200;
// A commentary field larger than this is refused as corrupt.
constexpr uint32_t kMaxCommentaryBytes = 64 * 1024;

// 20000030: false (out untouched) without the group. The record's key is
// the reply's StockId; the name keeps at most 15 bytes.
bool DecodeMarketInfoReply(KivNetPack& reply, MarketRecord& out);

// 20000034: false (outs untouched) without the group; else the group (what
// the pane keeps and caches) and the table's record of its row 0.
bool DecodeNetFlowReply(KivNetPack& reply, KivNetPack& group, NetFlowRecord& out);

// 20000041: which list a reply carries, by its flag (0 rising, 65535
// falling, anything else neither).
enum class ContributionList { kRising, kFalling, kNeither };
struct ContributionRow {
  std::string name;         // GBK, at most 15 bytes
  int32_t thousandths = 0;  // of an index point
};
// False (outs untouched) without the group.
bool DecodeContributionReply(KivNetPack& reply, KivNetPack& group, ContributionList& list);
// The rows of a kept group's list in list order (none when the list is
// missing): of a longer list the first kMaxContributionRows of the rising
// list, the last of the falling one, where each list's walk reads.
std::vector<ContributionRow> ContributionRows(KivNetPack& group);
// The list walk: the rising list from the first row, stopping at the first
// negative one; the falling list from the last row backwards, stopping at
// the first positive one; at most maxRows either way.
std::vector<ContributionRow> RisingRows(const std::vector<ContributionRow>& rows, int maxRows);
std::vector<ContributionRow> FallingRows(const std::vector<ContributionRow>& rows, int maxRows);

// 20000055 as the finance pane reads it.
constexpr int kFinanceScoreCount = 4;
struct FinanceQuarter {
  int32_t date = 0;                         // quarter end yyyymmdd, 0 no data
  int32_t priceX1000 = 0;                   // share price at the quarter end
  int32_t scores[kFinanceScoreCount] = {};  // x 10000: profitability, solvency, growth, valuation
  int32_t sector[kFinanceScoreCount] = {};  // the sector's averages of the same
};
struct FinanceView {
  StockId stock = 0;
  std::string sectorName;                // GBK, at most 15 bytes
  bool hasQuarters = false;              // the quarter group was there
  std::vector<FinanceQuarter> quarters;  // oldest first; the newest kMaxFinanceQuarters
};
// False (out untouched) without the finance group.
bool DecodeFinanceView(KivNetPack& reply, FinanceView& out);

// 20000054: the commentary of a kept group as GBK text: the UTF-16LE field
// converted as the market-data services convert such texts (an ASCII tail
// cut at its last blank), at most the field's size in bytes and never half a
// character. False without the field, or with one of odd or absurd size.
bool DecodeCommentaryText(KivNetPack& group, std::string& gbk);

// 20000040: the kept group's alert count and rows (the newest
// kMaxShortAlerts), oldest first.
struct ShortAlertRow {
  int32_t hhmm = 0;
  int32_t kind = 0;
  std::string text;  // GBK, at most 15 bytes
};
struct ShortAlerts {
  uint16_t count = 0;
  std::vector<ShortAlertRow> rows;
};
void DecodeShortAlerts(KivNetPack& group, ShortAlerts& out);

}  // namespace kiv
