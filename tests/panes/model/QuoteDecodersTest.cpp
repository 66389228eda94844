// The quote panes' decoders: each record's bytes from a fixture reply and
// from each market-50 text, byte for byte at the offsets the tables keep;
// the bounds on counts, names and volumes; and refusals that leave the
// caller's record untouched.
#include "panes/model/QuoteDecoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/PackRoundTrip.h"

namespace kiv {
namespace {

// A little-endian byte image written at fixed offsets: the expected record.
struct Image {
  // Zero-filled, so every byte that no setter writes must also be zero in the decoded record for
  // the comparisons to pass.
  explicit Image(size_t size) : bytes(size, 0) {}
  Image& U16(size_t at, uint16_t v) { return Put(at, v, 2); }
  // Takes int64_t so unsigned ids and negative values both fit; Put keeps the low four bytes, so
  // -12 is written F4 FF FF FF.
  Image& I32(size_t at, int64_t v) { return Put(at, static_cast<uint64_t>(v), 4); }
  Image& I64(size_t at, int64_t v) { return Put(at, static_cast<uint64_t>(v), 8); }
  // Copies strlen bytes and no terminator; the zero fill ends the text.
  Image& Text(size_t at, const char* text) {
    std::memcpy(bytes.data() + at, text, std::strlen(text));
    return *this;
  }
  // Writes the n lowest bytes least significant first, whatever the host's byte order.
  Image& Put(size_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  std::vector<unsigned char> bytes;
};

// Copies the whole object representation, padding included, so a byte-for-byte match needs the
// decoder to set every byte of the record.
template <class T>
std::vector<unsigned char> BytesOf(const T& value) {
  const auto* p = reinterpret_cast<const unsigned char*>(&value);
  return std::vector<unsigned char>(p, p + sizeof value);
}

// Market number in the top byte, code in the low 24 bits: 16777216 + 600000 = 17377216.
constexpr StockId kSh600000 = (1u << 24) | 600000;

// Nests three packs: reply, then the quote group under 100010037, then five level rows under
// 100010038 inside it. Each level's values move by i, so an offset slip shows in the comparison.
KivNetPack BookReply(const char* name) {
  KivNetPack levels;
  for (int i = 0; i < 5; ++i) {
    levels.SetInt32(100000 - 100 * i, 300000003, i);
    levels.SetInt32(10 + i, 300000107, i);
    levels.SetInt32(100100 + 100 * i, 300000009, i);
    levels.SetInt32(20 + i, 300000108, i);
  }
  KivNetPack quote;
  quote.SetInt32(static_cast<int32_t>(kSh600000), 300000001, 0);
  quote.SetText(name, static_cast<int32_t>(std::strlen(name)), 700000005, 0);
  quote.SetInt16(119, 200000019, 0);
  quote.SetInt32(300, 300000128, 0);
  quote.SetInt32(5000, 300000129, 0);
  quote.SetInt32(4000, 300000130, 0);
  quote.SetInt32(99000, 300000006, 0);
  quote.SetInt32(101000, 300000007, 0);
  quote.SetInt32(98000, 300000008, 0);
  quote.SetInt32(100050, 300000037, 0);
  quote.SetInt64(9000, 500000010, 0);
  quote.SetInt64(12345678901LL, 500000011, 0);
  quote.SetInt32(2930000, 300000106, 0);
  quote.SetInt32(99500, 300000005, 0);
  quote.SetPack(levels, 100010038, 0);
  KivNetPack reply;
  reply.SetPack(quote, 100010037, 0);
  return reply;
}

// The quote group carries both the head and the levels, so the decode succeeds and every field
// lands in the record.
TEST(QuoteDecodersTest, BookReplyGivesTheStoredRecordByteForByte) {
  KivNetPack reply = BookReply("鹏帆银行");
  BS5Record record;
  ASSERT_TRUE(DecodeBookReply(reply, record));
  // The 196 bytes are laid out as follows: the first 36 stay zero, and the five 16-byte levels
  // start at 116, so 116 + 5 * 16 = 196.
  Image expected(196);
  expected.I32(36, kSh600000).Text(40, "鹏帆银行").U16(56, 119).I32(60, 300).I32(64, 5000).I32(68, 4000);
  expected.I32(72, 99000).I32(76, 101000).I32(80, 98000).I32(84, 100050).I64(88, 9000).I64(96, 12345678901LL);
  expected.I32(104, 2930000).I32(108, 99500);
  for (int i = 0; i < 5; ++i) {
    expected.I32(116 + 16 * i, 100000 - 100 * i).I32(120 + 16 * i, 10 + i);
    expected.I32(124 + 16 * i, 100100 + 100 * i).I32(128 + 16 * i, 20 + i);
  }
  EXPECT_EQ(BytesOf(record), expected.bytes);
}

// The name is 14 + 2 = 16 bytes long; cutting at 15 keeps only the first byte of the last
// character, so the decoder drops it.
TEST(QuoteDecodersTest, NamesAreCutOnCharacterBoundaries) {
  // 14 ASCII bytes then a two-byte character: the 15-byte cut would split it.
  KivNetPack reply = BookReply("ABCDEFGHIJKLMN鹏");
  BS5Record record;
  ASSERT_TRUE(DecodeBookReply(reply, record));
  // The 15-byte string includes the zero at index 14, and c_str comparison stops there.
  EXPECT_STREQ(std::string(record.name, 15).c_str(), "ABCDEFGHIJKLMN");
  EXPECT_EQ(record.name[14], 0);
}

TEST(QuoteDecodersTest, RepliesWithoutTheirGroupsLeaveTheRecordAsItWas) {
  BS5Record record;
  // Filled with 0x5A so that any write by a refused decode shows up as a changed byte.
  std::memset(&record, 0x5A, sizeof record);
  KivNetPack empty;
  EXPECT_FALSE(DecodeBookReply(empty, record));
  // Has a quote group but no level group: refusal shows both groups are required.
  KivNetPack quoteOnly;
  KivNetPack quote;
  quote.SetInt32(static_cast<int32_t>(kSh600000), 300000001, 0);
  quoteOnly.SetPack(quote, 100010037, 0);
  EXPECT_FALSE(DecodeBookReply(quoteOnly, record));
  EXPECT_EQ(record.stock, 0x5A5A5A5Au);

  TickBlock ticks;
  TradeBlock trades;
  FinanceRatios ratios;
  // Set so the check below can see that a refused finance decode leaves the caller's value alone.
  ratios.stock = 7;
  EXPECT_FALSE(DecodeTickReply(empty, ticks));
  EXPECT_FALSE(DecodeTradeReply(empty, trades));
  EXPECT_FALSE(DecodeFinanceReply(empty, ratios));
  EXPECT_EQ(ratios.stock, 7u);
}

// With zero rows the minute group is left out altogether, not sent empty.
KivNetPack TickReply(int rows, int64_t firstVolume) {
  KivNetPack minutes;
  for (int i = 0; i < rows; ++i) {
    minutes.SetInt32(100000 + i, 300000037, i);
    minutes.SetInt64(firstVolume + i, 500000010, i);
    minutes.SetInt32(99900 + i, 300000140, i);
  }
  KivNetPack head;
  head.SetInt32(static_cast<int32_t>(kSh600000), 300000001, 0);
  head.SetText("鹏帆银行", 8, 700000005, 0);
  head.SetInt32(99500, 300000005, 0);
  if (rows > 0) head.SetPack(minutes, 100010048, 0);
  KivNetPack reply;
  reply.SetPack(head, 100010047, 0);
  return reply;
}

TEST(QuoteDecodersTest, TickReplyGivesTheStoredRecordByteForByte) {
  KivNetPack reply = TickReply(2, 700);
  TickBlock block;
  ASSERT_TRUE(DecodeTickReply(reply, block));
  // A 64-byte head plus 16 bytes per entry: 64 + 2 * 16 = 96.
  Image expected(64 + 2 * 16);
  // Count at 36, stock at the unaligned offset 38, name from 42, close at 60; each entry's fourth
  // field stays zero here.
  expected.U16(36, 2).I32(38, kSh600000).Text(42, "鹏帆银行").I32(60, 99500);
  expected.I32(64, 100000).I32(68, 700).I32(72, 99900);
  expected.I32(80, 100001).I32(84, 701).I32(88, 99901);
  EXPECT_EQ(block.Bytes(), expected.bytes);
}

TEST(QuoteDecodersTest, TickVolumesBeyond32BitsStayAtTheLargest) {
  // 5000000000 exceeds INT32_MAX; it is clamped, not wrapped (wrapping would give 705032704).
  KivNetPack reply = TickReply(1, 5000000000LL);
  TickBlock block;
  ASSERT_TRUE(DecodeTickReply(reply, block));
  ASSERT_EQ(block.entries.size(), 1u);
  EXPECT_EQ(block.entries[0].volume, 2147483647);
}

TEST(QuoteDecodersTest, ListsKeepTheirNewestThousandEntries) {
  // Row i has price 100000 + i, so keeping the newest 1000 of 1500 makes the first kept price
  // 100500.
  KivNetPack ticks = TickReply(1500, 0);
  TickBlock tickBlock;
  ASSERT_TRUE(DecodeTickReply(ticks, tickBlock));
  EXPECT_EQ(tickBlock.head.count, 1000);
  EXPECT_EQ(tickBlock.entries.front().price, 100500);

  KivNetPack rows;
  // Prices 0..1499; the kept thousand run from 500 to 1499.
  for (int i = 0; i < 1500; ++i) rows.SetInt32(i, 300000037, i);
  KivNetPack reply = test::StockRowsReply(kSh600000, rows, 100010059, 100010060);
  TradeBlock trades;
  ASSERT_TRUE(DecodeTradeReply(reply, trades));
  EXPECT_EQ(trades.head.count, 1000);
  EXPECT_EQ(trades.entries.front().price, 500);
  EXPECT_EQ(trades.entries.back().price, 1499);
}

TEST(QuoteDecodersTest, TradeReplyGivesTheStoredRecordByteForByte) {
  KivNetPack rows;
  rows.SetInt16(121, 200000019, 0);
  rows.SetInt32(100050, 300000037, 0);
  rows.SetInt32(600, 300000128, 0);
  rows.SetInt32(100000, 300000003, 0);
  rows.SetInt32(100100, 300000009, 0);
  KivNetPack head;
  head.SetText("鹏帆银行", 8, 700000005, 0);
  head.SetInt32(static_cast<int32_t>(kSh600000), 300000001, 0);
  head.SetPack(rows, 100010059, 0);
  KivNetPack reply;
  reply.SetPack(head, 100010060, 0);
  TradeBlock block;
  ASSERT_TRUE(DecodeTradeReply(reply, block));
  // A 60-byte head (stock 36, name 40, count 56) plus one 20-byte entry: a u16 time, two padding
  // bytes, four int32 from offset 4.
  Image expected(60 + 20);
  expected.I32(36, kSh600000).Text(40, "鹏帆银行").U16(56, 1);
  expected.U16(60, 121).I32(64, 100050).I32(68, 600).I32(72, 100000).I32(76, 100100);
  EXPECT_EQ(block.Bytes(), expected.bytes);

  // Without its row group: a record of no trades, with room for one.
  KivNetPack bare;
  KivNetPack bareHead;
  bareHead.SetInt32(static_cast<int32_t>(kSh600000), 300000001, 0);
  bare.SetPack(bareHead, 100010060, 0);
  // A head without rows still decodes: count 0, yet Bytes keeps room for one entry, 60 + 20 = 80.
  ASSERT_TRUE(DecodeTradeReply(bare, block));
  EXPECT_EQ(block.head.count, 0);
  EXPECT_EQ(block.Bytes().size(), 80u);
}

KivNetPack FinanceReply(StockId stock, int32_t pb, int32_t pbValid, int32_t pe, int32_t peValid) {
  KivNetPack quarters;
  // An older quarter first: not the one shown.
  for (int32_t field : {300000067, 300000150, 300000070, 300000149}) quarters.SetInt32(1, field, 0);
  quarters.SetInt32(pb, 300000067, 1);
  quarters.SetInt32(pbValid, 300000150, 1);
  quarters.SetInt32(pe, 300000070, 1);
  quarters.SetInt32(peValid, 300000149, 1);
  return test::StockRowsReply(stock, quarters, 100010070, 100010072);
}

// The table shows the two panes differ: the strip hides a negative book ratio that the panel
// prints; the strip drops the earnings ratio only when it is negative and not flagged valid, while
// the panel follows the flag alone. Any nonzero flag, such as 2, counts as valid. Values are in
// ten-thousandths: 12345 gives "1.23".
TEST(QuoteDecodersTest, ValuationRatiosShowOnlyForTheQuotedStockAndWhenValid) {
  // The quote strip's texts, then the compact panel's (each ratio by its
  // own validity field only).
  struct Case {
    const char* name;
    StockId of;
    int32_t pb, pbValid, pe, peValid;
    const char* pbText;
    const char* peText;
    const char* panelPbText;
    const char* panelPeText;
  };
  const Case cases[] = {
      {"valid", kSh600000, 12345, 1, 65432, 1, "1.23", "6.54", "1.23", "6.54"},
      {"another stock", kSh600000 + 1, 12345, 1, 65432, 1, "--", "--", "--", "--"},
      {"book ratio not valid", kSh600000, 12345, 0, 65432, 1, "--", "6.54", "--", "6.54"},
      {"negative book ratio", kSh600000, -12345, 1, 65432, 1, "--", "6.54", "-1.23", "6.54"},
      {"loss without a ratio", kSh600000, 12345, 1, -50000, 0, "1.23", "--", "1.23", "--"},
      {"loss with a ratio", kSh600000, 12345, 1, -50000, 1, "1.23", "-5.00", "1.23", "-5.00"},
      {"earnings not valid", kSh600000, 12345, 1, 65432, 0, "1.23", "6.54", "1.23", "--"},
      {"earnings valid flag 2", kSh600000, 12345, 2, 65432, 2, "1.23", "6.54", "1.23", "6.54"},
  };
  for (const Case& c : cases) {
    KivNetPack reply = FinanceReply(c.of, c.pb, c.pbValid, c.pe, c.peValid);
    FinanceRatios ratios;
    ASSERT_TRUE(DecodeFinanceReply(reply, ratios)) << c.name;
    EXPECT_EQ(PriceToBookText(ratios, kSh600000), c.pbText) << c.name;
    EXPECT_EQ(PriceToEarningsText(ratios, kSh600000), c.peText) << c.name;
    EXPECT_EQ(PanelPriceToBookText(ratios, kSh600000), c.panelPbText) << c.name;
    EXPECT_EQ(PanelPriceToEarningsText(ratios, kSh600000), c.panelPeText) << c.name;
  }
}

// (50 << 24) = 838860800, so this id is 838861234; 838860802 below is code 2 of the same market.
constexpr StockId kOption = (50u << 24) | 1234;

TEST(QuoteDecodersTest, MarketFiftyTickTextGivesTheStoredRecord) {
  const std::string text =
      u8R"({"count":2,"stockId":)" + std::to_string(kOption) +
      u8R"(,"name":"50ETF购3月","preJS":2.9,"values":[{"price":2.95,"average":2.93,"volume":10,"position":7},)"
      u8R"({"price":2.96,"average":95000,"volume":15,"position":8}]})";
  TickBlock block;
  ASSERT_TRUE(ParseTickJson(text, block));
  Image expected(64 + 2 * 16);
  // Text prices are scaled by 10000: preJS 2.9 gives 29000, price 2.95 gives 29500.
  expected.U16(36, 2).I32(38, kOption).Text(42, "50ETF购3月").I32(60, 29000);
  expected.I32(64, 29500).I32(68, 10).I32(72, 29300).I32(76, 7);
  // An average of 95000 is stored as it stands, not times 10000, and position goes to each entry's
  // fourth field.
  expected.I32(80, 29600).I32(84, 15).I32(88, 95000).I32(92, 8);
  EXPECT_EQ(block.Bytes(), expected.bytes);
}

TEST(QuoteDecodersTest, MarketFiftyBookTextGivesTheStoredRecord) {
  const std::string text =
      u8R"({"stockId":)" + std::to_string(kOption) +
      u8R"(,"name":"50ETF购3月2900","syDay":12,"jieSuan":0.2512,"open":0.25,"high":0.26,)"
      u8R"("low":0.24,"close":0.255,"preJS":0.2512,"volume":1200,"amount":30000.5,"position":900,)"
      u8R"("cangc":-40,"BuySell5":[{"buyPrice":0.254,"buyVolume":5,"sellPrice":0.256,"sellVolume":6}]})";
  BS5Record record;
  ASSERT_TRUE(ParseBookJson(text, record));
  Image expected(196);
  // The name loses its leading "50ETF". syDay lands at 64 and jieSuan 0.2512 becomes 2512; volume
  // 1200 and amount 30000.5 are scaled by 100 to 120000 and 3000050.
  expected.I32(36, kOption).Text(40, "购3月2900").I32(64, 12).I32(68, 2512).I32(72, 2500).I32(76, 2600);
  expected.I32(80, 2400).I32(84, 2550).I64(88, 120000).I64(96, 3000050).I32(104, -40).I32(108, 2512).I32(112, 900);
  // Only one BuySell5 level is sent; the other four stay zero.
  expected.I32(116, 2540).I32(120, 5).I32(124, 2560).I32(128, 6);
  EXPECT_EQ(BytesOf(record), expected.bytes);
}

TEST(QuoteDecodersTest, MarketFiftyTradeTextBoundsItsCountByTheArray) {
  const std::string values = R"([{"time":3600,"price":0.255,"volume":12,"type":-1,"zengc":3,"xingzhi":2},)"
                             R"({"time":3601,"price":0.256,"volume":4,"type":1,"zengc":-1,"xingzhi":9}])";
  struct Case {
    const char* name;
    const char* count;
    int16_t kept;
  };
  // The count is clamped to the array: 99999 keeps both entries, and -5 keeps none without
  // refusing the text.
  const Case cases[] = {{"as sent", "2", 2}, {"more than sent", "99999", 2}, {"negative", "-5", 0}, {"fewer", "1", 1}};
  for (const Case& c : cases) {
    const std::string text = R"({"stockId":)" + std::to_string(kOption) + u8R"(,"name":"购3月","count":)" + c.count +
                             R"(,"preJS":0.2512,"values":)" + values + "}";
    TradeBlock block;
    float settlement = 0;
    ASSERT_TRUE(ParseTradeJson(text, block, settlement)) << c.name;
    EXPECT_EQ(block.head.count, c.kept) << c.name;
    // preJS 0.2512 is passed back scaled by 10000, whatever the count.
    EXPECT_FLOAT_EQ(settlement, 2512.0f) << c.name;
    if (c.kept < 1) continue;
    Image first(20);
    // Price 0.255 becomes 2550, and the volume takes the sign of type -1, giving -12.
    first.U16(0, 3600).I32(4, 2550).I32(8, -12).I32(12, 3).I32(16, 2);
    EXPECT_EQ(BytesOf(block.entries[0]), first.bytes) << c.name;
  }
}

TEST(QuoteDecodersTest, MarketFiftyTextsThatAreNotUsableAreRefused) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Every case lacks a numeric nonzero stockId or is not a complete JSON object, and all three
  // parsers refuse each one.
  const Case cases[] = {
      {"not JSON", "<html>down</html>"},
      {"an array", "[1,2]"},
      {"no stockId", R"({"name":"x"})"},
      {"stockId 0", R"({"stockId":0,"count":0})"},
      {"stockId as text", R"({"stockId":"838860802"})"},
      {"truncated", R"({"stockId":838860802,"values":[)"},
  };
  for (const Case& c : cases) {
    TickBlock ticks;
    BS5Record book;
    TradeBlock trades;
    float settlement = 0;
    EXPECT_FALSE(ParseTickJson(c.text, ticks)) << c.name;
    EXPECT_FALSE(ParseBookJson(c.text, book)) << c.name;
    EXPECT_FALSE(ParseTradeJson(c.text, trades, settlement)) << c.name;
  }
  TickBlock ticks;
  // A numeric stockId alone is not enough: a tick text named "error" is refused too.
  EXPECT_FALSE(ParseTickJson(R"({"stockId":838860802,"name":"error"})", ticks));
}

}  // namespace
}  // namespace kiv
