// The institution-attention lists (20000016): six lists of ten, shares for
// kinds 1 to 3 and sectors for 4 to 6, ranked by counts that hold within a
// week, nest (a week's reports within the half month's within the month's)
// and move on the next Monday.
#include "tools/standin/serve/AttentionReplies.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::standin::attention_reply_test {
namespace {

// A Monday, the Friday of the same week, and the Monday after, all during trading hours.
const int64_t kMonday = BeijingTime(2026, 3, 16, 10, 30, 0);
const int64_t kFriday = BeijingTime(2026, 3, 20, 14, 0, 0);
const int64_t kNextMonday = BeijingTime(2026, 3, 23, 9, 0, 0);

struct Row {
  int kind;
  StockId id;
  int rank;
  int count;
};

// Reads every row of the list group as kind, stock, rank and count.
std::vector<Row> Rows(const KivNetPack& reply) {
  return testing::RowsOf<Row>(reply, {100010027}, [](KivNetPack& group, int32_t r) {
    // Kind, rank and count arrive as unsigned 16-bit values and are narrowed to signed 16-bit
    // before widening.
    return Row{int16_t(group.GetUInt16(200000012, r)), StockId(group.GetInt32(FIELD_STOCK_ID, r)),
               int16_t(group.GetUInt16(200000010, r)), int16_t(group.GetUInt16(200000011, r))};
  });
}

TEST(AttentionReplyTest, ListsTenSharesOrSectorsPerKindByDescendingCount) {
  MarketService service(20050104);
  const std::vector<Row> rows = Rows(service.Reply(DT_SHORT_EX, KivNetPack(), kMonday));
  // A request with an empty pack yields the full set: every kind times the rows per kind.
  ASSERT_EQ(rows.size(), size_t(kAttentionKinds * kAttentionRowsPerKind));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(i);
    // Rows run kind by kind, ranked within each: with ten rows per kind, row 13 is kind 2, rank 4.
    EXPECT_EQ(row.kind, int(i) / kAttentionRowsPerKind + 1);
    EXPECT_EQ(row.rank, int(i) % kAttentionRowsPerKind + 1);
    const Security* s = service.GetUniverse().Find(row.id);
    ASSERT_NE(s, nullptr);
    // Kinds 1 to 3 list shares and kinds 4 to 6 list sectors.
    EXPECT_EQ(row.kind <= 3 ? IsAShareGroup(s->group) : IsSectorGroup(s->group), true);
    // Each shown count is exactly the model's count for that security, kind and moment under the
    // same seed.
    EXPECT_EQ(row.count, AttentionCount(20050104, row.id, row.kind, kMonday));
    if (row.rank > 1) {
      EXPECT_LE(row.count, rows[i - 1].count);
    }
  }
  // The tenth of each list counts at least as many as any share or sector
  // left out of it.
  for (int kind : {1, 4}) {
    // The last row of kind k sits at index k x 10 - 1, so kind 1 reads row 9 and kind 4 row 39.
    const int tenth = rows[size_t(kind * kAttentionRowsPerKind - 1)].count;
    std::set<StockId> listed;
    for (const Row& row : rows) listed.insert(row.id);
    for (const Security& s : service.GetUniverse().Securities()) {
      if (kind == 1 ? !IsAShareGroup(s.group) : !IsSectorGroup(s.group)) continue;
      // Listed securities and shares listed after the test's Monday are left out of the
      // comparison.
      if (listed.count(s.id) || (kind == 1 && s.listDate > 20260316)) continue;
      ASSERT_LE(AttentionCount(20050104, s.id, kind, kMonday), tenth) << s.id;
    }
  }
}

TEST(AttentionReplyTest, AWeeksReportsLieWithinTheHalfMonthsAndTheMonths) {
  const MarketService service(20050104);
  for (const Security& s : service.GetUniverse().Securities()) {
    if (!IsSectorGroup(s.group) && !IsAShareGroup(s.group)) continue;
    // Sectors use kinds 4 to 6, so their month, half month and week are base 3 plus 1, 2 and 3.
    const int base = IsSectorGroup(s.group) ? 3 : 0;
    const int32_t month = AttentionCount(20050104, s.id, base + 1, kMonday);
    const int32_t half = AttentionCount(20050104, s.id, base + 2, kMonday);
    const int32_t week = AttentionCount(20050104, s.id, base + 3, kMonday);
    ASSERT_LE(week, half) << s.id;
    ASSERT_LE(half, month) << s.id;
    ASSERT_GE(week, 0);
  }
}

TEST(AttentionReplyTest, HoldsWithinAWeekAndMovesOnTheNextMonday) {
  MarketService service(20050104);
  std::map<int64_t, std::vector<StockId>> shown;
  // The same service answers at three moments, so only the moment changes between the lists.
  for (int64_t at : {kMonday, kFriday, kNextMonday}) {
    for (const Row& row : Rows(service.Reply(DT_SHORT_EX, KivNetPack(), at))) shown[at].push_back(row.id);
  }
  EXPECT_EQ(shown[kMonday], shown[kFriday]);
  // The lists are compared in full order, so a changed ranking alone is enough to differ.
  EXPECT_NE(shown[kMonday], shown[kNextMonday]);
}

}  // namespace
}  // namespace kiv::standin::attention_reply_test
