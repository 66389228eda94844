// The hourly pools' JSON reply: the rows it gives the pool list, the next
// request's budget, and the replies refused whole, which leave the caller's
// reply as it was.
#include "lists/model/HourPoolReply.h"

#include <gtest/gtest.h>

#include <string>

#include "lists/model/RankingFields.h"
#include "tests/support/CaseName.h"

namespace kiv {
namespace {

// 鹏帆银行 and 沛岸银行股份有限 in UTF-8.
constexpr const char* kTwoEntries =
    R"({"total": 50, "count": 2, "values": [)"
    R"({"stockId": 17377216, "stockName": "\u9e4f\u5e06\u94f6\u884c", "time": 1773900000,)"
    R"( "price": 10.5, "lastPrice": 10.0},)"
    R"({"stockId": 33554433, "stockName": "\u6c9b\u5cb8\u94f6\u884c\u80a1\u4efd\u6709\u9650",)"
    R"( "time": 1773903600, "price": 12.34, "lastPrice": 0}]})";

// The budget is the reply's total, 50. Prices are stored times 10000, so 10.5 becomes 105000, and
// the change (10.5 - 10) / 10 = 0.05 becomes 500. The second row's previous price of 0 yields a
// change of 0 rather than a division by it.
TEST(HourPoolReplyTest, GivesTheRowsUnderTheKindWithTheNextBudget) {
  HourPoolReply reply;
  ASSERT_TRUE(ParseHourPoolReply(kTwoEntries, kHourPoolShortKind, reply));
  EXPECT_EQ(reply.rows, 2);
  EXPECT_EQ(reply.nextBudget, 50);
  EXPECT_EQ(reply.payload.GetInt32(FIELD_POOL_ENTRY_COUNT, 0), 2);
  KivNetPack rows;
  // The rows sit in a nested pack keyed by the kind, so a reader must ask with the same kind the
  // text was parsed under.
  ASSERT_TRUE(reply.payload.GetPack(rows, kHourPoolShortKind, 0));
  ASSERT_EQ(rows.GetRecordCount(), 2u);
  EXPECT_EQ(rows.GetInt32(FIELD_STOCK_ID, 0), 17377216);
  EXPECT_EQ(rows.GetInt32(FIELD_LAST_PRICE, 0), 105000);
  EXPECT_EQ(rows.GetInt32(FIELD_POOL_CHANGE, 0), 500);  // 5 % as a fraction x 10000
  EXPECT_EQ(rows.GetInt64(FIELD_POOL_ENTRY_TIME, 0), 1773900000);
  EXPECT_EQ(rows.GetInt32(FIELD_LAST_PRICE, 1), 123400);
  EXPECT_EQ(rows.GetInt32(FIELD_POOL_CHANGE, 1), 0);  // no previous price: no change
  std::string name;
  ASSERT_TRUE(rows.GetString(name, FIELD_STOCK_NAME, 0));
  EXPECT_EQ(name, "鹏帆银行");
  // Eight characters are 16 bytes: 11 keep five whole ones.
  ASSERT_TRUE(rows.GetString(name, FIELD_STOCK_NAME, 1));
  EXPECT_EQ(name, "沛岸银行股");
}

// Totals at or below zero are raised to 1. Totals above the maximum, even 1e12, which exceeds any
// int, are lowered to kHourPoolMaxBudget. An empty values array with count 0 still parses.
TEST(HourPoolReplyTest, HoldsTheNextBudgetWithinItsBounds) {
  const struct {
    const char* total;
    int budget;
  } cases[] = {{"0", 1}, {"-5", 1}, {"1", 1}, {"2000", kHourPoolMaxBudget}, {"1e12", kHourPoolMaxBudget}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    HourPoolReply reply;
    const std::string text = std::string(R"({"total": )") + c.total + R"(, "count": 0, "values": []})";
    ASSERT_TRUE(ParseHourPoolReply(text, kHourPoolLongKind, reply));
    EXPECT_EQ(reply.rows, 0);
    EXPECT_EQ(reply.nextBudget, c.budget);
  }
}

TEST(HourPoolReplyTest, BuildsTheUrlOfEachSide) {
  // The URL is the host, a fixed path, the side (1 for the long kind, 2 for the short) and the
  // budget, each closed by an ampersand. A kind that is neither, such as 5, has side 0.
  EXPECT_EQ(HourPoolUrl("127.0.0.1:8080", kHourPoolLongKind, 100), "http://127.0.0.1:8080/data&4353&1&100&");
  EXPECT_EQ(HourPoolUrl("h", kHourPoolShortKind, 50), "http://h/data&4353&2&50&");
  EXPECT_EQ(HourPoolSide(5), 0);
}

struct RefusedCase {
  const char* name;
  const char* text;
};

class HourPoolRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// The reply is preset to 7 rows and budget 42, so any partial write by a failing parse would show.
// The parser must change nothing unless the whole text passes.
TEST_P(HourPoolRefusedTest, LeavesTheCallersReplyAsItWas) {
  HourPoolReply reply;
  reply.rows = 7;
  reply.nextBudget = 42;
  EXPECT_FALSE(ParseHourPoolReply(GetParam().text, kHourPoolLongKind, reply));
  EXPECT_EQ(reply.rows, 7);
  EXPECT_EQ(reply.nextBudget, 42);
  EXPECT_EQ(reply.payload.GetRecordCount(), 0u);
}

constexpr const char* kEntry = R"({"stockId": 1, "stockName": "a", "time": 1, "price": 1, "lastPrice": 1})";

// Refusals cover text that is not a JSON object, and wrong types for count, id or name. They also
// cover a count that is negative or longer than the array, a missing total or price, and values
// out of range. A price of 1e9 scaled by 10000 is 1e13, beyond a 32-bit field; a negative price
// and a stock id of 0 are refused too.
INSTANTIATE_TEST_SUITE_P(
    Replies, HourPoolRefusedTest,
    ::testing::Values(RefusedCase{"not json", "error"}, RefusedCase{"empty", ""},
                      RefusedCase{"truncated", R"({"total": 50, "count": 1, "values": [{"stockId": 1, "stockNa)"},
                      RefusedCase{"count as text", R"({"total": 50, "count": "0", "values": []})"},
                      RefusedCase{"count beyond the array",
                                  R"({"total": 50, "count": 2, "values": [{"stockId": 1,)"
                                  R"( "stockName": "a", "time": 1, "price": 1, "lastPrice": 1}]})"},
                      RefusedCase{"negative count", R"({"total": 50, "count": -1, "values": []})"},
                      RefusedCase{"no total", R"({"count": 0, "values": []})"},
                      RefusedCase{"values not an array", R"({"total": 50, "count": 0, "values": {}})"},
                      RefusedCase{"stock id as text", R"({"total": 50, "count": 1, "values": [{"stockId": "1",)"
                                                      R"( "stockName": "a", "time": 1, "price": 1, "lastPrice": 1}]})"},
                      RefusedCase{"name as number", R"({"total": 50, "count": 1, "values": [{"stockId": 1,)"
                                                    R"( "stockName": 5, "time": 1, "price": 1, "lastPrice": 1}]})"},
                      RefusedCase{"no price", R"({"total": 50, "count": 1, "values": [{"stockId": 1,)"
                                              R"( "stockName": "a", "time": 1, "lastPrice": 1}]})"},
                      RefusedCase{"price beyond the field",
                                  R"({"total": 50, "count": 1, "values": [{"stockId": 1,)"
                                  R"( "stockName": "a", "time": 1, "price": 1e9, "lastPrice": 1}]})"},
                      RefusedCase{"negative price", R"({"total": 50, "count": 1, "values": [{"stockId": 1,)"
                                                    R"( "stockName": "a", "time": 1, "price": -1, "lastPrice": 1}]})"},
                      RefusedCase{"stock id zero", R"({"total": 50, "count": 1, "values": [{"stockId": 0,)"
                                                   R"( "stockName": "a", "time": 1, "price": 1, "lastPrice": 1}]})"}),
    test::CaseName());

// The same single entry that parses under the long kind is refused under kind 5, the kind the URL
// test shows has side 0.
TEST(HourPoolReplyTest, RefusesAKindThatIsNoHourlyPool) {
  HourPoolReply reply;
  const std::string text = std::string(R"({"total": 50, "count": 1, "values": [)") + kEntry + "]}";
  EXPECT_TRUE(ParseHourPoolReply(text, kHourPoolLongKind, reply));
  EXPECT_FALSE(ParseHourPoolReply(text, 5, reply));
}

}  // namespace
}  // namespace kiv
