// The main-force and market-risk replies decoded into rows: every field in
// its place, names cut on a character boundary, and a reply without its
// group refused, whatever else it holds.
#include "lists/model/MainForceRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/FieldIds.h"
#include "net/StockId.h"

namespace kiv {
namespace {

// Copies the name into a zero-filled 16-byte field. A name of all 16 bytes leaves no terminator,
// so the decoder has to bound the name by the field's size. ASSERT_TRUE in this void helper ends
// only the helper, not the calling test.
void PutName(KivNetPack& group, const char* name, int row) {
  char field[16] = {};
  std::strncpy(field, name, sizeof field);
  ASSERT_TRUE(group.SetText(field, sizeof field, FIELD_STOCK_NAME, row));
}

// Nests the group as a pack field under id at row 0, the shape the decoders look for. EXPECT_TRUE
// is used because gtest allows ASSERT_* only in functions returning void.
KivNetPack Wrapped(const KivNetPack& group, int32_t id) {
  KivNetPack reply;
  EXPECT_TRUE(reply.SetPack(group, id, 0));
  return reply;
}

// Price and change come back as the stored integers, unscaled. The negative share -9899 must keep
// its sign.
TEST(MainForceRowsTest, ReadsARankingRow) {
  KivNetPack group;
  ASSERT_TRUE(group.SetInt32(static_cast<int32_t>(MakeStockId(600000, 1)), FIELD_STOCK_ID, 0));
  PutName(group, "鹏帆银行", 0);
  ASSERT_TRUE(group.SetInt32(123400, FIELD_LAST_PRICE, 0));
  ASSERT_TRUE(group.SetInt32(300000074, FIELD_CHANGE_PCT4, 0));
  ASSERT_TRUE(group.SetInt32(-9899, FIELD_ZHULI_SHARE, 0));
  KivNetPack reply = Wrapped(group, GROUP_ZHULI);
  std::vector<FlowRow> rows;
  ASSERT_TRUE(DecodeFlowRows(reply, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stock, MakeStockId(600000, 1));
  EXPECT_EQ(rows[0].name, "鹏帆银行");
  EXPECT_EQ(rows[0].price, 123400);
  EXPECT_EQ(rows[0].change, 300000074);
  EXPECT_EQ(rows[0].share, -9899);
}

// Each of the four shares has a distinct value and its own sign. A decoder that swaps two of the
// 1-, 5-, 10- and 20-day fields therefore fails the array comparison.
TEST(MainForceRowsTest, ReadsAPoolRowWithItsFourShares) {
  KivNetPack group;
  ASSERT_TRUE(group.SetInt32(static_cast<int32_t>(MakeStockId(2, 2)), FIELD_STOCK_ID, 0));
  PutName(group, "苇坤A", 0);
  ASSERT_TRUE(group.SetInt32(300000074, FIELD_CHANGE_PCT4, 0));
  ASSERT_TRUE(group.SetInt32(1500, FIELD_ZHULI_CHANGE_20D, 0));
  ASSERT_TRUE(group.SetInt32(11, FIELD_ZHULI_SHARE, 0));
  ASSERT_TRUE(group.SetInt32(-22, FIELD_ZHULI_SHARE_5D, 0));
  ASSERT_TRUE(group.SetInt32(33, FIELD_ZHULI_SHARE_10D, 0));
  ASSERT_TRUE(group.SetInt32(-25000, FIELD_ZHULI_SHARE_20D, 0));
  KivNetPack reply = Wrapped(group, GROUP_ZHULI_POOL);
  std::vector<PoolRow> rows;
  ASSERT_TRUE(DecodePoolRows(reply, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].change, 300000074);
  EXPECT_EQ(rows[0].change20, 1500);
  EXPECT_EQ(rows[0].shares, (std::array<int32_t, 4>{11, -22, 33, -25000}));
}

// The risk decoder takes the bare group, not a wrapped reply. The amounts lie above INT32_MAX, so
// a 32-bit read would lose them. Both rows carry the same values except the stock id, and row 1 is
// checked so that reading row 0 for every row fails.
TEST(MainForceRowsTest, ReadsTheRiskRowsSixtyFourBitAmounts) {
  KivNetPack group;
  for (int r = 0; r < 2; ++r) {
    ASSERT_TRUE(group.SetInt32(static_cast<int32_t>(MakeStockId(1, 1)) + r, FIELD_STOCK_ID, r));
    PutName(group, "上证指数", r);
    ASSERT_TRUE(group.SetInt32(32501234, FIELD_LAST_PRICE, r));
    ASSERT_TRUE(group.SetInt32(-12345, FIELD_CHANGE_PCT4, r));
    ASSERT_TRUE(group.SetInt64(40000000000LL, FIELD_RISK_VOLUME, r));
    ASSERT_TRUE(group.SetInt64(500000000000LL, FIELD_RISK_AMOUNT, r));
    ASSERT_TRUE(group.SetInt64(120000000000LL, FIELD_RISK_INFLOW, r));
    ASSERT_TRUE(group.SetInt64(130000000000LL, FIELD_RISK_OUTFLOW, r));
    ASSERT_TRUE(group.SetInt32(0x13, FIELD_RISK_SIGNAL, r));
  }
  std::vector<RiskRow> rows;
  DecodeRiskRows(group, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].stock, MakeStockId(1, 1) + 1);
  EXPECT_EQ(rows[1].value, 32501234);
  EXPECT_EQ(rows[1].change, -12345);
  EXPECT_EQ(rows[1].volume, 40000000000LL);
  EXPECT_EQ(rows[1].amount, 500000000000LL);
  EXPECT_EQ(rows[1].inflow, 120000000000LL);
  EXPECT_EQ(rows[1].outflow, 130000000000LL);
  EXPECT_EQ(rows[1].signal, 0x13);
}

// The result keeps seven characters, 14 bytes: the cut falls back to the last whole two-byte
// character.
TEST(MainForceRowsTest, CutsANameOnACharacterBoundary) {
  KivNetPack group;
  ASSERT_TRUE(group.SetInt32(1, FIELD_STOCK_ID, 0));
  // Sixteen bytes of text: fifteen would end inside the eighth character.
  char field[16];
  // memcpy copies exactly 16 bytes and no terminator, so the field is full to its last byte.
  std::memcpy(field, "雁屿沛岸银行股份", 16);
  ASSERT_TRUE(group.SetText(field, sizeof field, FIELD_STOCK_NAME, 0));
  std::vector<RiskRow> rows;
  DecodeRiskRows(group, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "雁屿沛岸银行股");
}

// Each case must make both the flow and the pool decoder return false. The vectors start with one
// default row, and only the returned flag is checked. The cases are: an empty pack, valid rows
// filed under GROUP_MARKET_RISK, plain integers under both group ids, and a serialized reply with
// its tail cut off.
TEST(MainForceRowsTest, RefusesARankingOrPoolWithoutItsGroup) {
  KivNetPack rows;
  ASSERT_TRUE(rows.SetInt32(1, FIELD_STOCK_ID, 0));
  struct Case {
    const char* name;
    KivNetPack reply;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", KivNetPack()});
  cases.push_back({"the other group", Wrapped(rows, GROUP_MARKET_RISK)});
  KivNetPack notAPack;
  // The group ids are present, but hold an int32 instead of a nested pack.
  ASSERT_TRUE(notAPack.SetInt32(7, GROUP_ZHULI, 0));
  ASSERT_TRUE(notAPack.SetInt32(7, GROUP_ZHULI_POOL, 0));
  cases.push_back({"a number in the group's place", notAPack});
  KivNetPack torn;
  std::string bytes;
  ASSERT_TRUE(Wrapped(rows, GROUP_ZHULI).GetAllPackData(bytes));
  // Three bytes are dropped from the end. The result of LoadFromString is not checked, so torn
  // holds whatever a partial load leaves.
  bytes.resize(bytes.size() - 3);
  torn.LoadFromString(bytes);
  cases.push_back({"torn", torn});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FlowRow> flows{FlowRow()};
    std::vector<PoolRow> pools{PoolRow()};
    EXPECT_FALSE(DecodeFlowRows(c.reply, flows));
    EXPECT_FALSE(DecodePoolRows(c.reply, pools));
  }
}

// A row holding only its stock id decodes with an empty name and a zero share. It is not refused.
TEST(MainForceRowsTest, ReadsMissingFieldsAsZero) {
  KivNetPack group;
  ASSERT_TRUE(group.SetInt32(42, FIELD_STOCK_ID, 0));
  KivNetPack reply = Wrapped(group, GROUP_ZHULI);
  std::vector<FlowRow> rows;
  ASSERT_TRUE(DecodeFlowRows(reply, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stock, 42u);
  EXPECT_EQ(rows[0].name, "");
  EXPECT_EQ(rows[0].share, 0);
}

}  // namespace
}  // namespace kiv
