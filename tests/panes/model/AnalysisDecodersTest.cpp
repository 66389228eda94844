// The analysis panes' decoders on fixture replies and on broken ones: each
// value lands in its record field, names are cut on a character, lists are
// walked as the panes show them, and a reply without its group leaves what
// the caller had.
#include "panes/model/AnalysisDecoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/FieldIds.h"

namespace kiv {
namespace {

// Only the value matters here: the decoders must copy it unchanged into both stock and key.
constexpr StockId kIndex = (1u << 24) | 1;

// The reply is serialised and parsed again, so decoders read a pack loaded from bytes, as from the
// network, rather than the one built in memory. A failed parse is reported, but the empty pack is
// still returned.
KivNetPack Wrapped(const KivNetPack& group, int32_t id) {
  KivNetPack reply;
  reply.SetPack(group, id, 0);
  std::string bytes;
  reply.GetAllPackData(bytes);
  KivNetPack loaded;  // as it arrives
  EXPECT_TRUE(loaded.LoadFromString(bytes));
  return loaded;
}

// Copies the text into a zero-filled buffer of exactly size bytes. Shorter text is NUL-padded;
// text of size bytes or more is cut with no terminator, like a fixed-width wire field.
void SetText(KivNetPack& pack, const std::string& text, int32_t size, int32_t id, int32_t row) {
  std::vector<char> field(static_cast<size_t>(size), '\0');
  std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
  pack.SetText(field.data(), size, id, row);
}

TEST(MarketInfoDecoderTest, EveryFieldLandsInTheRecord) {
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kIndex), FIELD_STOCK_ID, 0);
  // A 16-byte name in a 20-byte field. The check below counts the bytes the decoder keeps.
  SetText(group, "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", 20, FIELD_STOCK_NAME, 0);
  group.SetInt16(7, 200000020, 0);
  group.SetInt16(-2, 200000021, 0);  // 65534 as the unsigned count it is
  group.SetInt16(300, 200000022, 0);
  group.SetInt16(12, 200000023, 0);
  // Each of the nine ids gets 1000 + i, so a record field's value tells which id fed it. For
  // example, last reads 1008, so it came from the ninth id, and turnover reads 1003, so it came
  // from the fourth.
  const int32_t ids[] = {300000107, 300000108, 300000111, 300000113, 300000005,
                         300000006, 300000007, 300000008, 300000037};
  for (int i = 0; i < 9; ++i) group.SetInt32(1000 + i, ids[i], 0);
  group.SetInt64(5000000000LL, 500000010, 0);
  group.SetInt64(700000000000LL, 500000011, 0);
  KivNetPack reply = Wrapped(group, kGroupMarketInfo);
  MarketRecord record;
  ASSERT_TRUE(DecodeMarketInfoReply(reply, record));
  EXPECT_EQ(record.stock, kIndex);
  EXPECT_EQ(record.key, kIndex);
  EXPECT_EQ(std::strlen(record.name), 14u);  // eight characters would be 16: seven whole ones
  EXPECT_EQ(record.extraCount, 7);
  EXPECT_EQ(record.rising, 65534);
  EXPECT_EQ(record.falling, 300);
  EXPECT_EQ(record.unchanged, 12);
  EXPECT_EQ(record.bidTotal, 1000);
  EXPECT_EQ(record.turnover, 1003);
  EXPECT_EQ(record.preClose, 1004);
  EXPECT_EQ(record.last, 1008);
  // Both values are past 32 bits, so they match only if the fields keep all 64.
  EXPECT_EQ(int64_t{record.volume}, 5000000000LL);
  EXPECT_EQ(int64_t{record.amount}, 700000000000LL);
  for (uint32_t word : record.reserved) EXPECT_EQ(word, 0u);
}

TEST(MarketInfoDecoderTest, MissingGroupLeavesTheRecordAndMissingFieldsReadZero) {
  MarketRecord record;
  // Every byte is set to 0x5A, so any field the decoder writes shows up as changed.
  std::memset(&record, 0x5A, sizeof record);
  KivNetPack other;
  other.SetInt32(1, FIELD_STOCK_ID, 0);
  // The group sits under an id other than kGroupMarketInfo, so the decoder refuses it and must not
  // touch the record.
  KivNetPack wrong = Wrapped(other, 100010099);
  EXPECT_FALSE(DecodeMarketInfoReply(wrong, record));
  EXPECT_EQ(record.last, 0x5A5A5A5A);
  // With the right id but only a stock id, the decode succeeds. Fields absent from the group are
  // zeroed and the name is emptied, not left from the 0x5A fill.
  KivNetPack sparse = Wrapped(other, kGroupMarketInfo);
  ASSERT_TRUE(DecodeMarketInfoReply(sparse, record));
  EXPECT_EQ(record.last, 0);
  EXPECT_EQ(record.rising, 0);
  EXPECT_EQ(record.name[0], '\0');
}

TEST(NetFlowDecoderTest, FlowsAndRatiosOfEachWindow) {
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kIndex), FIELD_STOCK_ID, 0);
  for (int w = 0; w < 4; ++w) {
    // Values scale with w + 1, so each result names its window. inflow1 = 1000000000 comes from w
    // = 0, outflow10 = 500000000 × 3 from w = 2, and ratio20 = -400 from w = 3.
    group.SetInt64(1000000000LL * (w + 1), 500000017 + 2 * w, 0);
    group.SetInt64(500000000LL * (w + 1), 500000018 + 2 * w, 0);
    group.SetInt32(-100 * (w + 1), 300000135 + w, 0);
  }
  KivNetPack reply = Wrapped(group, kGroupNetFlow), kept;
  NetFlowRecord record;
  ASSERT_TRUE(DecodeNetFlowReply(reply, kept, record));
  EXPECT_EQ(record.stock, kIndex);
  EXPECT_EQ(int64_t{record.inflow1}, 1000000000LL);
  EXPECT_EQ(int64_t{record.outflow10}, 1500000000LL);
  EXPECT_EQ(record.ratio20, -400);
  // kept receives the net-flow group itself, which holds one record.
  EXPECT_EQ(kept.GetRecordCount(), 1u);
  // The same group under kGroupShortAlerts is not a net-flow reply, so the decode fails and the
  // record keeps its 42.
  KivNetPack none = Wrapped(group, kGroupShortAlerts);
  NetFlowRecord untouched{};
  untouched.ratio1 = 42;
  EXPECT_FALSE(DecodeNetFlowReply(none, kept, untouched));
  EXPECT_EQ(untouched.ratio1, 42);
}

// Rows are named S0, S1, … in order, each carrying its value. The flag sits beside them in the
// group, so a test can change the flag without touching the rows.
KivNetPack ContributionGroup(int16_t flag, const std::vector<int32_t>& values) {
  KivNetPack rows;
  int32_t row = 0;
  for (int32_t v : values) {
    SetText(rows, "S" + std::to_string(row), 16, FIELD_STOCK_NAME, row);
    rows.SetInt32(v, 300000123, row);
    ++row;
  }
  KivNetPack group;
  group.SetInt16(flag, 200000013, 0);
  group.SetPack(rows, kGroupContributionRows, 0);
  return group;
}

TEST(ContributionDecoderTest, FlagSelectsTheList) {
  const std::pair<int16_t, ContributionList> cases[] = {
      {0, ContributionList::kRising}, {-1, ContributionList::kFalling}, {1, ContributionList::kNeither}};
  for (const auto& [flag, list] : cases) {
    KivNetPack reply = Wrapped(ContributionGroup(flag, {5}), kGroupContribution), group;
    ContributionList got = ContributionList::kNeither;
    ASSERT_TRUE(DecodeContributionReply(reply, group, got));
    EXPECT_EQ(got, list) << flag;
  }
}

struct WalkCase {
  const char* name;
  std::vector<int32_t> values;
  int maxRows;
  std::vector<std::string> rising;
  std::vector<std::string> falling;
};

// RisingRows walks from the first row while values are not negative, and FallingRows from the last
// row while they are not positive. So a zero row, S2 in the first case, appears in both lists, and
// maxRows caps each walk.
TEST(ContributionDecoderTest, ListsStopAtTheFirstWrongSignedRow) {
  const WalkCase cases[] = {
      {"both lists", {900, 500, 0, -300, -800}, 10, {"S0", "S1", "S2"}, {"S4", "S3", "S2"}},
      {"first row negative: no rising rows", {-1, 3, 5}, 10, {}, {}},
      {"last row positive: no falling rows", {-5, -3, 1}, 10, {}, {}},
      {"pane room for two rows", {900, 500, 100, -300, -800}, 2, {"S0", "S1"}, {"S4", "S3"}},
      {"no room", {900, -800}, 0, {}, {}},
      {"empty list", {}, 10, {}, {}},
  };
  for (const WalkCase& c : cases) {
    KivNetPack reply = Wrapped(ContributionGroup(0, c.values), kGroupContribution), kept;
    ContributionList list;
    ASSERT_TRUE(DecodeContributionReply(reply, kept, list));
    // ContributionRows reads the group's rows in reply order.
    const std::vector<ContributionRow> rows = ContributionRows(kept);
    std::vector<std::string> rising, falling;
    for (const ContributionRow& r : RisingRows(rows, c.maxRows)) rising.push_back(r.name);
    for (const ContributionRow& r : FallingRows(rows, c.maxRows)) falling.push_back(r.name);
    EXPECT_EQ(rising, c.rising) << c.name;
    EXPECT_EQ(falling, c.falling) << c.name;
  }
}

// A list longer than the pane keeps loses rows where its walk does not
// start: the rising list its tail, the falling list its head.
TEST(ContributionDecoderTest, ALongListKeepsTheRowsItsWalkReads) {
  // 50 rows more than a decoded list keeps.
  const int32_t longer = static_cast<int32_t>(kMaxContributionRows) + 50;
  struct Case {
    const char* name;
    int16_t flag;
    std::vector<int32_t> values;
    std::string firstKept;
    std::vector<std::string> walk;
  };
  // Rising values run from longer down to 1. Falling values run from -1 down to -longer, so the
  // largest fall is the last row.
  std::vector<int32_t> rising(static_cast<size_t>(longer)), falling(static_cast<size_t>(longer));
  for (int32_t i = 0; i < longer; ++i) {
    rising[static_cast<size_t>(i)] = longer - i;  // all positive, largest first
    falling[static_cast<size_t>(i)] = -(i + 1);   // all negative, largest fall last
  }
  const std::string last = "S" + std::to_string(longer - 1);
  // Rising keeps the head, so S0 is its first kept row. Falling drops the first 50 rows, so S50 is
  // its first kept row, and its walk starts from the tail at S(longer-1).
  const Case cases[] = {
      {"rising", 0, rising, "S0", {"S0", "S1", "S2"}},
      {"falling", -1, falling, "S50", {last, "S" + std::to_string(longer - 2), "S" + std::to_string(longer - 3)}},
  };
  for (const Case& c : cases) {
    KivNetPack reply = Wrapped(ContributionGroup(c.flag, c.values), kGroupContribution), kept;
    ContributionList list;
    ASSERT_TRUE(DecodeContributionReply(reply, kept, list));
    const std::vector<ContributionRow> rows = ContributionRows(kept);
    // Either list is cut to kMaxContributionRows once decoded.
    ASSERT_EQ(rows.size(), kMaxContributionRows) << c.name;
    EXPECT_EQ(rows.front().name, c.firstKept) << c.name;
    std::vector<std::string> walk;
    for (const ContributionRow& r : c.flag == 0 ? RisingRows(rows, 3) : FallingRows(rows, 3)) walk.push_back(r.name);
    EXPECT_EQ(walk, c.walk) << c.name;
  }
}

// The latest quarter is the reply's last row: a reply with more quarters
// than the pane keeps keeps the newest ones, oldest first.
TEST(FinanceViewDecoderTest, ALongReplyKeepsTheNewestQuarters) {
  const int32_t rows = static_cast<int32_t>(kMaxFinanceQuarters) + 10;
  KivNetPack quarters;
  // Row r's date is 19000000 + r, so dates rise with r and the last row is the newest.
  for (int32_t r = 0; r < rows; ++r) quarters.SetInt32(19000000 + r, 300000025, r);
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kIndex), FIELD_STOCK_ID, 0);
  group.SetPack(quarters, kGroupFinanceQuarters, 0);
  KivNetPack reply = Wrapped(group, kGroupFinance);
  FinanceView view;
  ASSERT_TRUE(DecodeFinanceView(reply, view));
  ASSERT_EQ(view.quarters.size(), kMaxFinanceQuarters);
  // The 10 oldest rows are dropped and the order is kept: row 10 comes first.
  EXPECT_EQ(view.quarters.front().date, 19000010);
  EXPECT_EQ(view.quarters.back().date, 19000000 + rows - 1);
}

TEST(FinanceViewDecoderTest, QuartersOldestFirstAndTheSectorName) {
  KivNetPack quarters;
  for (int32_t r = 0; r < 3; ++r) {
    // Each value carries r or k, so a checked field shows its source. Scores are 100000 × (k + 1)
    // + r, so scores[3] of row 2 is 400002. Sector values are 50000 × (k + 1), so sector[1] is
    // 100000.
    quarters.SetInt32(20250331 + r * 300, 300000025, r);
    quarters.SetInt32(12000 + r, 300000004, r);
    for (int k = 0; k < 4; ++k) {
      quarters.SetInt32(100000 * (k + 1) + r, 300000131 + k, r);
      quarters.SetInt32(50000 * (k + 1), 300000045 + k, r);
    }
  }
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kIndex), FIELD_STOCK_ID, 0);
  SetText(group, "\xD2\xF8\xD0\xD0", 16, 700000017, 0);  // 银行
  group.SetPack(quarters, kGroupFinanceQuarters, 0);
  KivNetPack reply = Wrapped(group, kGroupFinance);
  FinanceView view;
  ASSERT_TRUE(DecodeFinanceView(reply, view));
  EXPECT_EQ(view.stock, kIndex);
  EXPECT_EQ(view.sectorName, "\xD2\xF8\xD0\xD0");
  ASSERT_TRUE(view.hasQuarters);
  ASSERT_EQ(view.quarters.size(), 3u);
  // Quarters keep reply order, so index 2 is the reply's last row.
  EXPECT_EQ(view.quarters[2].date, 20250931);
  EXPECT_EQ(view.quarters[1].priceX1000, 12001);
  EXPECT_EQ(view.quarters[2].scores[3], 400002);
  EXPECT_EQ(view.quarters[0].sector[1], 100000);
  // A group with no quarter list still decodes. hasQuarters turns false, and the three quarters
  // left in view from the decode above are cleared.
  KivNetPack bare;
  bare.SetInt32(1, FIELD_STOCK_ID, 0);
  KivNetPack noQuarters = Wrapped(bare, kGroupFinance);
  ASSERT_TRUE(DecodeFinanceView(noQuarters, view));
  EXPECT_FALSE(view.hasQuarters);
  EXPECT_TRUE(view.quarters.empty());
}

// Writes UTF-16 code units low byte first into a zero-filled field. It stops when a unit would not
// fit whole. The 8-byte case holds its four units with no terminator; the empty case is 16 zero
// bytes.
std::string Utf16Field(const std::u16string& text, size_t bytes) {
  std::string field(bytes, '\0');
  for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes; ++i) {
    field[2 * i] = static_cast<char>(text[i] & 0xFF);
    field[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return field;
}

struct CommentaryCase {
  const char* name;
  std::u16string text;
  size_t fieldBytes;
  std::string gbk;
};

// gbk starts as "old", so each expected result shows the output replaced rather than appended. In
// the second case, the text after the blank, which ends in ASCII, is dropped. A field filled to
// its last byte still converts every unit.
TEST(CommentaryDecoderTest, ConvertsAndCutsAsTheServicesDo) {
  const CommentaryCase cases[] = {
      {"ends in Chinese: whole", u"\u5E02\u573A\u3002", 64, "\xCA\xD0\xB3\xA1\xA1\xA3"},
      {"ASCII tail after a blank: cut there", u"\u5E02\u573A MAC", 64, "\xCA\xD0\xB3\xA1"},
      {"field full of text without terminator", u"\u5E02\u573A\u5E02\u573A", 8, "\xCA\xD0\xB3\xA1\xCA\xD0\xB3\xA1"},
      {"empty", u"", 16, ""},
  };
  for (const CommentaryCase& c : cases) {
    KivNetPack group;
    const std::string field = Utf16Field(c.text, c.fieldBytes);
    group.SetText(field.data(), static_cast<int32_t>(field.size()), 700000021, 0);
    std::string gbk = "old";
    ASSERT_TRUE(DecodeCommentaryText(group, gbk)) << c.name;
    EXPECT_EQ(gbk, c.gbk) << c.name;
  }
}

// Each refusal leaves gbk unchanged: no field at all, a number under the text id, and a 1-byte
// text that cannot hold a whole UTF-16 unit.
TEST(CommentaryDecoderTest, RefusesAMissingOrOddField) {
  std::string gbk = "kept";
  KivNetPack none;
  EXPECT_FALSE(DecodeCommentaryText(none, gbk));
  KivNetPack number;
  number.SetInt32(5, 700000021, 0);
  EXPECT_FALSE(DecodeCommentaryText(number, gbk));
  KivNetPack odd;
  odd.SetText("a", 1, 700000021, 0);
  EXPECT_FALSE(DecodeCommentaryText(odd, gbk));
  EXPECT_EQ(gbk, "kept");
}

// Each row carries time 931 + r, kind r × 9 (0, 9, 18) and a text. The count of 3 is set on its
// own field, beside the rows.
TEST(ShortAlertsDecoderTest, CountAndRowsOldestFirst) {
  KivNetPack rows;
  for (int32_t r = 0; r < 3; ++r) {
    rows.SetInt32(931 + r, 300000025, r);
    rows.SetInt32(r * 9, 300000109, r);
    SetText(rows, r == 1 ? "0" : "+2.00%", 16, 700000018, r);
  }
  KivNetPack group;
  group.SetInt16(3, 200000014, 0);
  group.SetPack(rows, kGroupShortAlertRows, 0);
  KivNetPack loaded = Wrapped(group, kGroupShortAlerts), kept;
  // DecodeShortAlerts takes the group, not the reply, so it is unwrapped here first.
  ASSERT_TRUE(loaded.GetPack(kept, kGroupShortAlerts, 0));
  ShortAlerts alerts;
  DecodeShortAlerts(kept, alerts);
  EXPECT_EQ(alerts.count, 3);
  ASSERT_EQ(alerts.rows.size(), 3u);
  EXPECT_EQ(alerts.rows[2].hhmm, 933);
  // Kind 18 is kept as sent, although ShortSignalKindOf gives it no caption.
  EXPECT_EQ(alerts.rows[2].kind, 18);
  EXPECT_EQ(alerts.rows[1].text, "0");
  KivNetPack empty;
  // An empty pack resets the count to 0 and clears the rows left from the decode above.
  DecodeShortAlerts(empty, alerts);
  EXPECT_EQ(alerts.count, 0);
  EXPECT_TRUE(alerts.rows.empty());
}

}  // namespace
}  // namespace kiv
