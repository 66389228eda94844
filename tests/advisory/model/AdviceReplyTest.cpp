// The advice reply's decoders: the personal report's TGRecord byte for byte
// from a small reply, every field but the stock's industry read from the
// outer group; corrupt, truncated and over-long replies giving false or a
// sound record; and the stand-in's replies for a Shanghai and a Shenzhen
// share and an index, fetched over loopback and decoded as the reports do.
#include "advisory/model/AdviceReply.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/FieldIds.h"
#include "net/NetService.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/GbkText.h"
#include "tests/support/PackRoundTrip.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv {
namespace {

// What the fixture reply holds in its outer group.
struct Fixture {
  // The stock and industry ids are distinct, so a test can tell which group each id in the record
  // came from.
  StockId stock = MakeStockId(600000, 1);
  StockId industry = MakeStockId(880003, 4);
  std::string name = Utf8ToGbk(u8"鹏帆银行");
  std::string industryName = Utf8ToGbk(u8"银行");
  // The three advice codes differ in every hex digit, so a value copied into the wrong one of the
  // three record slots fails its comparison.
  int64_t industryAdvice = 0x0000000123456789;
  int64_t stockAdvice = 0x0000000234567891;
  int64_t marketAdvice = 0x0000000345678912;
  int64_t grade = 0x7FFFFFFF00000321;  // only the low 32 bits are the grade
  StockId marketIndex = MakeStockId(1, 1);
  int32_t accounts = 123456;
  int32_t averageShares = 7890;
  std::string changeText = Utf8ToGbk(u8"较上期减少3.25%");
  std::string concentrationText = Utf8ToGbk(u8"筹码趋于集中");
  // Each finance index gets its own value: i=0 gives 1000, i=2 gives 3002, i=27 gives 28027. An
  // array shifted by one slot therefore never matches.
  int32_t Finance(int i) const { return 1000 * (i + 1) + i; }
};

// Writes a text field of exactly `size` bytes. Shorter text is padded with NULs, so the 8-byte
// name in a 16-byte field gets 8 trailing zeros. Text of `size` bytes or more is cut at `size` and
// carries no terminator.
void SetText(KivNetPack& group, const std::string& text, int32_t size, int32_t id) {
  std::string field(static_cast<size_t>(size), '\0');
  // Copies only as many bytes as fit; the rest of the pre-zeroed field stays zero.
  field.replace(0, std::min(text.size(), field.size()), text.substr(0, field.size()));
  group.SetText(field.data(), size, id, 0);
}

// One group of the reply: 300000001, then every other field, each with the
// fixture's value plus `offset` (the inner group differs, so that a read
// from the wrong group shows).
KivNetPack Group(const Fixture& f, StockId id, int offset) {
  KivNetPack g;
  g.SetInt32(static_cast<int32_t>(id), FIELD_STOCK_ID, 0);
  // Texts in the inner group read "inner" instead of the fixture's, so a text taken from the wrong
  // group fails its check.
  SetText(g, offset ? std::string("inner") : f.name, 16, FIELD_STOCK_NAME);
  SetText(g, offset ? std::string("inner") : f.industryName, 14, FIELD_ADVICE_INDUSTRY_NAME);
  for (int i = 0; i < kAdviceFinanceValues; ++i) g.SetInt32(f.Finance(i) + offset, kAdviceFinanceFields[i], 0);
  g.SetInt64(f.industryAdvice + offset, FIELD_ADVICE_INDUSTRY, 0);
  g.SetInt64(f.stockAdvice + offset, FIELD_ADVICE_STOCK, 0);
  g.SetInt64(f.marketAdvice + offset, FIELD_ADVICE_MARKET, 0);
  // Adding the offset only changes the low bits, so the inner grade still differs from the outer
  // one in the 32 bits the record keeps.
  g.SetInt64(f.grade + offset, FIELD_ADVICE_GRADE, 0);
  g.SetInt32(static_cast<int32_t>(f.marketIndex) + offset, FIELD_ADVICE_MARKET_INDEX, 0);
  g.SetInt32(f.accounts + offset, FIELD_ADVICE_ACCOUNTS, 0);
  g.SetInt32(f.averageShares + offset, FIELD_ADVICE_AVERAGE_SHARES, 0);
  SetText(g, offset ? std::string("inner") : f.changeText, 40, FIELD_ADVICE_CHANGE_TEXT);
  SetText(g, offset ? std::string("inner") : f.concentrationText, 20, FIELD_ADVICE_CONCENTRATION_TEXT);
  return g;
}

// Nests the outer group under GROUP_ADVICE. Every reply the decoders accept has this wrapping, and
// the corrupt cases remove or replace it.
KivNetPack Payload(const KivNetPack& outer) {
  KivNetPack payload;
  payload.SetPack(outer, GROUP_ADVICE, 0);
  return payload;
}

// Outer group: the stock, with offset 0. Inner group: the industry id with every value shifted by
// 7, under GROUP_ADVICE_INDUSTRY. The offsets test relies on this: the industry id must come from
// the inner group and every other value from the outer one.
KivNetPack Reply(const Fixture& f) {
  KivNetPack outer = Group(f, f.stock, 0);
  outer.SetPack(Group(f, f.industry, 7), GROUP_ADVICE_INDUSTRY, 0);
  return Payload(outer);
}

using test::Arrived;

// Raw bytes of the record, so layout checks go by byte offset and not by member names.
std::vector<unsigned char> BytesOf(const TGRecord& record) {
  std::vector<unsigned char> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Reads at most `size` bytes from `offset`, stopping at the first NUL. A field with no terminator
// yields all `size` bytes.
std::string TextAt(const std::vector<unsigned char>& bytes, size_t offset, size_t size) {
  const char* begin = reinterpret_cast<const char*>(bytes.data() + offset);
  return std::string(begin, strnlen(begin, size));
}

// A text field of the record: terminated within its bytes, at most
// maxBytes long, never ending in half a GBK character.
::testing::AssertionResult SoundText(const char* field, size_t size, size_t maxBytes) {
  // A length equal to the field size means no NUL was found anywhere in the field.
  const size_t length = strnlen(field, size);
  if (length == size) return ::testing::AssertionFailure() << "no terminator";
  if (length > maxBytes) return ::testing::AssertionFailure() << length << " bytes";
  for (size_t i = 0; i < length; ++i) {
    // Walks character by character, with a lead byte consuming the byte after it. If a lead byte
    // is the last byte, the text ends in half a character. For example, "AB" followed by a lead
    // byte of length 3 fails.
    if (IsGbkLeadByte(static_cast<unsigned char>(field[i])) && ++i == length) {
      return ::testing::AssertionFailure() << "ends in a lead byte";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SoundRecord(const TGRecord& r) {
  // The decoder must leave the reserved words and rating counts zero in every record, whether or
  // not it succeeded.
  for (uint32_t word : r.reserved) {
    if (word != 0) return ::testing::AssertionFailure() << "reserved word set";
  }
  for (uint16_t count : r.ratings) {
    if (count != 0) return ::testing::AssertionFailure() << "rating count set";
  }
  // Each text is checked against its own byte limit from AdviceReply.h, not only against the size
  // of its array.
  for (auto result : {SoundText(r.name, sizeof r.name, kAdviceNameBytes),
                      SoundText(r.industry.industryName, sizeof r.industry.industryName, kAdviceIndustryNameBytes),
                      SoundText(r.changeText, sizeof r.changeText, kAdviceChangeTextBytes),
                      SoundText(r.concentrationText, sizeof r.concentrationText, kAdviceConcentrationTextBytes)}) {
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

TEST(AdviceRecord, FieldsLandAtTheirOffsets) {
  const Fixture f;
  TGRecord record;
  std::memset(&record, 0xCC, sizeof record);  // every byte the decoder leaves must come out zero
  ASSERT_TRUE(DecodeAdviceRecord(Arrived(Reply(f)), &record));
  const std::vector<unsigned char> b = BytesOf(record);
  // Bytes 0 to 35 are the reserved words.
  for (size_t i = 0; i < 36; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
  // The stock id sits little-endian at byte 36, with the 16-byte name right after it at 40.
  EXPECT_EQ(LoadLe32(&b[36]), f.stock);
  EXPECT_EQ(TextAt(b, 40, 16), f.name);
  EXPECT_EQ(LoadLe32(&b[56]), f.industry) << "the industry comes from the inner group";
  EXPECT_EQ(TextAt(b, 60, 16), f.industryName);
  // Finance values are 4 bytes each from byte 76. They fill the 112 bytes up to 188, where the
  // three 8-byte advice codes begin.
  for (int i = 0; i < kAdviceFinanceValues; ++i) {
    EXPECT_EQ(static_cast<int32_t>(LoadLe32(&b[76 + 4 * i])), f.Finance(i)) << "finance value " << i;
  }
  EXPECT_EQ(static_cast<int64_t>(LoadLe64(&b[188])), f.industryAdvice);
  EXPECT_EQ(static_cast<int64_t>(LoadLe64(&b[196])), f.stockAdvice);
  EXPECT_EQ(static_cast<int64_t>(LoadLe64(&b[204])), f.marketAdvice);
  // The grade field holds only the low 32 bits of 0x7FFFFFFF00000321, which is 0x321.
  EXPECT_EQ(LoadLe32(&b[212]), 0x321u);
  EXPECT_EQ(LoadLe32(&b[216]), f.marketIndex);
  // Bytes 220 to 231 are the rating counts. The reply has no field for them, so they must be zero.
  for (size_t i = 220; i < 232; ++i) EXPECT_EQ(b[i], 0) << "rating byte " << i;
  EXPECT_EQ(static_cast<int32_t>(LoadLe32(&b[232])), f.accounts);
  EXPECT_EQ(static_cast<int32_t>(LoadLe32(&b[236])), f.averageShares);
  EXPECT_EQ(TextAt(b, 240, 40), f.changeText);
  EXPECT_EQ(TextAt(b, 280, 20), f.concentrationText);
  // The rest of each text field is zero.
  for (size_t i = 40 + f.name.size(); i < 56; ++i) EXPECT_EQ(b[i], 0) << i;
  for (size_t i = 60 + f.industryName.size(); i < 76; ++i) EXPECT_EQ(b[i], 0) << i;
  for (size_t i = 280 + f.concentrationText.size(); i < 300; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(AdviceRecord, MarketReportReadsTheIndexAndItsCode) {
  const Fixture f;
  int64_t code = -1;
  StockId index = 99;
  std::string name = "earlier";
  // The market decoder takes the outer group's stock advice as the code, and its stock id and name
  // as the index.
  ASSERT_TRUE(DecodeMarketAdvice(Arrived(Reply(f)), &code, &index, &name));
  EXPECT_EQ(code, f.stockAdvice);
  EXPECT_EQ(index, f.stock);
  EXPECT_EQ(name, f.name);
  // An empty pack fails. The name, still holding the fixture name from the call above, is cleared
  // to "", so a failed decode leaves no stale text.
  EXPECT_FALSE(DecodeMarketAdvice(KivNetPack(), &code, &index, &name));
  EXPECT_EQ(name, "");
}

// A group with one field of the fixture replaced by a field of another type
// or size, or removed.
KivNetPack GroupWith(const Fixture& f, StockId id, int32_t replacedId, int kind) {
  // Rebuilds the group field by field from the descriptors of a full group. This lets one field be
  // dropped (kind 0), replaced by an 8-byte text (kind 1) or replaced by an int16 (kind 2), while
  // every other field keeps its type and size.
  KivNetPack base = Group(f, id, 0);
  KivNetPack g;
  for (const PackFieldDesc& desc : base.GetFields()) {
    const int32_t fid = static_cast<int32_t>(desc.id);
    if (fid == replacedId) {
      if (kind == 0) continue;  // removed
      if (kind == 1) g.SetText("12345678", 8, fid, 0);
      if (kind == 2) g.SetInt16(12, fid, 0);
      continue;
    }
    if (desc.Type() == PACK_TYPE_TEXT) {
      std::string text;
      base.GetString(text, fid, 0);
      // Passing the descriptor's size keeps each text field as wide as Group made it.
      SetText(g, text, static_cast<int32_t>(desc.Size()), fid);
    } else if (desc.Type() == PACK_TYPE_INT32) {
      g.SetInt32(base.GetInt32(fid, 0), fid, 0);
    } else {
      g.SetInt64(base.GetInt64(fid, 0), fid, 0);
    }
  }
  return g;
}

TEST(AdviceRecord, CorruptRepliesGiveFalseOrASoundRecord) {
  const Fixture f;
  // Attaches `inner` as the industry group of `outer` and wraps the result as a reply.
  auto withInner = [&](KivNetPack outer, const KivNetPack& inner) {
    outer.SetPack(inner, GROUP_ADVICE_INDUSTRY, 0);
    return Payload(outer);
  };
  KivNetPack emptyGroup;  // descriptors but no row
  emptyGroup.SetInt32(1, FIELD_STOCK_ID, 0);
  std::string emptyBytes;
  // The group is serialized, then bytes 4 to 7 are zeroed and the data is cut to one header plus
  // one descriptor. The result still loads, but has a field and no row.
  emptyGroup.GetAllPackData(emptyBytes);
  emptyBytes.replace(4, 4, std::string(4, '\0'));  // record count 0, rows dropped
  emptyBytes.resize(KivNetPack::kHeaderSize + KivNetPack::kDescriptorSize);
  KivNetPack noRows;
  // If this pack failed to load, the two no-row cases would only be testing an empty pack.
  ASSERT_TRUE(noRows.LoadFromString(emptyBytes)) << noRows.GetErrorText();
  KivNetPack groupAsNumber;
  // GROUP_ADVICE holds a plain int32 here instead of a nested pack.
  groupAsNumber.SetInt32(5, GROUP_ADVICE, 0);
  KivNetPack innerAsText = Group(f, f.stock, 0);
  // The 29-byte text exactly fills the field declared at 29, so the industry id exists but cannot
  // be opened as a group.
  innerAsText.SetText("not a pack at all, only bytes", 29, GROUP_ADVICE_INDUSTRY, 0);
  std::string longName = Utf8ToGbk(u8"一二三四五六七八九十");   // 20 bytes
  std::string oddName = "A" + Utf8ToGbk(u8"一二三四五六七八");  // a character across byte 15
  std::string leadAtEnd = "ABCDEFGHIJKLMN\xB0";                 // a lead byte whose trail byte is cut off

  struct Case {
    const char* what;
    KivNetPack payload;
    bool decodes;
  };
  std::vector<Case> cases;
  // Every structural failure must return false and leave the record all zeros, as checked after
  // the loop.
  cases.push_back({"an empty payload", KivNetPack(), false});
  cases.push_back({"no outer group", Payload(KivNetPack()), false});
  cases.push_back({"the outer group is a number", groupAsNumber, false});
  cases.push_back({"the outer group has no row", Payload(noRows), false});
  cases.push_back({"no inner group", Payload(Group(f, f.stock, 0)), false});
  cases.push_back({"the inner group has no row", withInner(Group(f, f.stock, 0), noRows), false});
  cases.push_back({"the inner group is text", Payload(innerAsText), false});
  // Covers each scalar and text field, plus the first and last of the finance fields.
  const int32_t everyField[] = {FIELD_STOCK_ID,
                                FIELD_STOCK_NAME,
                                FIELD_ADVICE_INDUSTRY_NAME,
                                kAdviceFinanceFields[0],
                                kAdviceFinanceFields[27],
                                FIELD_ADVICE_INDUSTRY,
                                FIELD_ADVICE_STOCK,
                                FIELD_ADVICE_MARKET,
                                FIELD_ADVICE_GRADE,
                                FIELD_ADVICE_MARKET_INDEX,
                                FIELD_ADVICE_ACCOUNTS,
                                FIELD_ADVICE_AVERAGE_SHARES,
                                FIELD_ADVICE_CHANGE_TEXT,
                                FIELD_ADVICE_CONCENTRATION_TEXT};
  // Each of the 14 fields, removed or given the wrong type, still decodes to true, giving 42
  // cases. A bad single field costs that value, not the record.
  for (int32_t id : everyField) {
    for (int kind : {0, 1, 2}) {
      cases.push_back({"a field missing or of another type",
                       withInner(GroupWith(f, f.stock, id, kind), Group(f, f.industry, 7)), true});
    }
  }
  for (const std::string* text : {&longName, &oddName, &leadAtEnd}) {
    KivNetPack outer;
    outer.SetInt32(static_cast<int32_t>(f.stock), FIELD_STOCK_ID, 0);
    for (int32_t id :
         {FIELD_STOCK_NAME, FIELD_ADVICE_INDUSTRY_NAME, FIELD_ADVICE_CHANGE_TEXT, FIELD_ADVICE_CONCENTRATION_TEXT}) {
      // Longer than any text of the record, and without a terminator.
      std::string filled = *text;
      while (filled.size() < 60) filled += *text;
      // The stock name is declared at the text's own length: 20, 17 and 15 bytes. The other texts
      // are declared at 60 bytes, cut from the repeated text with no terminator inside.
      outer.SetText(filled.data(), id == FIELD_STOCK_NAME ? static_cast<int32_t>(text->size()) : 60, id, 0);
    }
    cases.push_back({"over-long texts", withInner(outer, Group(f, f.industry, 0)), true});
  }

  for (Case& c : cases) {
    TGRecord record;
    // Filling with 0xCC shows any byte the decoder fails to write, whether it succeeds or fails.
    std::memset(&record, 0xCC, sizeof record);
    const bool decoded = DecodeAdviceRecord(Arrived(c.payload), &record);
    EXPECT_EQ(decoded, c.decodes) << c.what;
    EXPECT_TRUE(SoundRecord(record)) << c.what;
    if (!decoded) {
      // A failed decode must zero the whole record, not only the fields it reached.
      EXPECT_EQ(BytesOf(record), std::vector<unsigned char>(sizeof record, 0)) << c.what;
    }
    int64_t code = -1;
    StockId index = 99;
    const bool market = DecodeMarketAdvice(Arrived(c.payload), &code, &index);
    // When the market decoder fails, it must zero both outputs; they were seeded with -1 and 99.
    if (!market) {
      EXPECT_EQ(code, 0) << c.what;
      EXPECT_EQ(index, 0u) << c.what;
    }
  }
  // A null record makes the full decoder fail. The market decoder, by contrast, accepts null
  // outputs and still reports success on a good reply.
  EXPECT_FALSE(DecodeAdviceRecord(Reply(f), nullptr));
  EXPECT_TRUE(DecodeMarketAdvice(Reply(f), nullptr, nullptr));
}

TEST(AdviceRecord, OverLongTextsAreCutOnWholeCharacters) {
  const Fixture f;
  KivNetPack outer = Group(f, f.stock, 0);
  KivNetPack g;
  g.SetInt32(static_cast<int32_t>(f.stock), FIELD_STOCK_ID, 0);
  const std::string name = "A" + Utf8ToGbk(u8"一二三四五六七八");  // 17 bytes: the 8th character spans 15-16
  // Declared at all 17 bytes, so the decoder, and not SetText, has to do the cutting.
  g.SetText(name.data(), static_cast<int32_t>(name.size()), FIELD_STOCK_NAME, 0);
  const std::string industry = Utf8ToGbk(u8"一二三四五六七八");  // 16 bytes: 14 kept
  g.SetText(industry.data(), static_cast<int32_t>(industry.size()), FIELD_ADVICE_INDUSTRY_NAME, 0);
  const std::string change = std::string(38, 'x') + Utf8ToGbk(u8"一");  // 40 bytes: the last character dropped
  g.SetText(change.data(), static_cast<int32_t>(change.size()), FIELD_ADVICE_CHANGE_TEXT, 0);
  g.SetPack(Group(f, f.industry, 0), GROUP_ADVICE_INDUSTRY, 0);
  TGRecord record;
  ASSERT_TRUE(DecodeAdviceRecord(Arrived(Payload(g)), &record));
  // "A" plus seven whole characters is 15 bytes. The eighth character would need bytes 15 and 16,
  // so it is dropped whole.
  EXPECT_EQ(std::string(record.name), name.substr(0, 15));
  // All 16 bytes are whole characters, but the industry name keeps at most 14, which is exactly
  // seven characters.
  EXPECT_EQ(std::string(record.industry.industryName), industry.substr(0, 14));
  // The 40-byte field keeps the 38 ASCII bytes. The two-byte character would leave no room for the
  // terminator, so it goes.
  EXPECT_EQ(std::string(record.changeText), std::string(38, 'x'));
  // The group has no concentration text field, so the record's text stays empty.
  EXPECT_EQ(record.concentrationText[0], '\0');
}

TEST(AdviceRecord, TruncatedAndFlippedBytesNeverCrash) {
  const Fixture f;
  std::string bytes;
  Reply(f).GetAllPackData(bytes);
  int loaded = 0;
  // Tries every prefix of the serialized reply, from 0 bytes to the whole. Each prefix that loads
  // must decode to a sound record.
  for (size_t length = 0; length <= bytes.size(); ++length) {
    KivNetPack pack;
    if (!pack.LoadFromString(bytes.substr(0, length))) continue;
    ++loaded;
    TGRecord record;
    // The record starts uninitialized. SoundRecord can only pass if the decoder writes the
    // reserved words, counts and texts on every path, failure included.
    DecodeAdviceRecord(pack, &record);
    EXPECT_TRUE(SoundRecord(record)) << length;
  }
  EXPECT_EQ(loaded, 1) << "only the whole reply loads";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // XORs each byte with 0x01, 0x80 and 0xFF in turn. Altered packs that still load are run
    // through both decoders; only the record's soundness is checked, and the market decoder must
    // simply return.
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string changed = bytes;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      KivNetPack pack;
      if (!pack.LoadFromString(changed)) continue;
      TGRecord record;
      DecodeAdviceRecord(pack, &record);
      EXPECT_TRUE(SoundRecord(record)) << "byte " << i;
      int64_t code;
      StockId index;
      DecodeMarketAdvice(pack, &code, &index);
    }
  }
}

// The stand-in's replies as the reports fetch them: over the market link
// from a stand-in of a fixed clock.
class AdviceOverLoopback : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(test::ConnectToStandin(server_, service_)); }
  void TearDown() override { test::DisconnectFromStandin(server_, service_); }

  // Shared between the network callback and the test thread, so every read and write takes `lock`.
  // It is held by shared_ptr so it outlives Fetch if a reply arrives late.
  struct Fetched {
    std::mutex lock;
    bool done = false;
    bool decoded = false;
    bool market = false;
    TGRecord record{};
    int64_t code = 0;
    StockId index = 0;
  };

  std::shared_ptr<Fetched> Fetch(StockId stock) {
    auto fetched = std::make_shared<Fetched>();
    EXPECT_TRUE(service_.RequestStockAnalysis(
        [fetched](KivNetPack& payload, const uint32_t& type, const uint32_t&) {
          std::lock_guard<std::mutex> lock(fetched->lock);
          // Replies of any other type are accepted and ignored, so `done` only becomes true on the
          // advice reply.
          if (type != 20000009) return true;
          fetched->decoded = DecodeAdviceRecord(payload, &fetched->record);
          // Both decoders run on the same payload, so the two tests can compare the record and the
          // market outputs from one fetch.
          fetched->market = DecodeMarketAdvice(payload, &fetched->code, &fetched->index);
          fetched->done = true;
          return true;
        },
        stock));
    // The stand-in's first advice reply builds its market's histories and
    // every industry's series: more than a minute under a sanitizer on a
    // busy machine.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
          std::lock_guard<std::mutex> lock(fetched->lock);
          return fetched->done;
        },
        std::chrono::minutes(5)));
    return fetched;
  }

  const int64_t now_ = standin::BeijingTime(2026, 3, 16, 10, 30, 0);
  standin::StandinServer server_{test::StandinAt(now_)};
  CNetService service_{NetTimings::Fast()};
};

TEST_F(AdviceOverLoopback, SharesDecodeIntoTheStandinsFigures) {
  struct Case {
    StockId stock;
    StockId marketIndex;
  };
  // A Shanghai share is paired with index 1 in market 1, and a Shenzhen share with index 399001 in
  // market 2. These are the market indexes each record is expected to name.
  const Case cases[] = {{MakeStockId(600000, 1), MakeStockId(1, 1)}, {MakeStockId(1, 2), MakeStockId(399001, 2)}};
  standin::AdviceModel& advice = server_.Service().Advice();
  const standin::Universe& universe = server_.Service().GetUniverse();
  for (const Case& c : cases) {
    std::shared_ptr<Fetched> got = Fetch(c.stock);
    // The lock is held while reading, in case a late reply is still being written.
    std::lock_guard<std::mutex> lock(got->lock);
    ASSERT_TRUE(got->decoded) << c.stock;
    const TGRecord& r = got->record;
    EXPECT_TRUE(SoundRecord(r)) << c.stock;
    const standin::Security* share = universe.Find(c.stock);
    ASSERT_NE(share, nullptr);
    const StockId industry = standin::AdviceModel::IndustryOf(*share);
    EXPECT_EQ(r.stock, c.stock);
    EXPECT_EQ(std::string(r.name), share->name);
    EXPECT_EQ(r.industry.industry, industry);
    EXPECT_EQ(std::string(r.industry.industryName), universe.Find(industry)->name);
    EXPECT_EQ(r.stockAdvice, static_cast<int64_t>(advice.CodeOf(c.stock, now_)));
    EXPECT_EQ(r.industry.industryAdvice, static_cast<int64_t>(advice.CodeOf(industry, now_)));
    EXPECT_EQ(r.marketAdvice, static_cast<int64_t>(advice.CodeOf(c.marketIndex, now_)));
    EXPECT_EQ(r.marketIndex, c.marketIndex);
    EXPECT_EQ(r.grade, advice.GradeOf(c.stock, now_));
    const standin::AdviceFinance finance = advice.FinanceOf(c.stock, now_);
    for (int i = 0; i < kAdviceFinanceValues; ++i) EXPECT_EQ(r.industry.finance[i], finance[i]) << i;
    // The first ten finance values are expected to be at least 1000.
    for (int i = 0; i < 10; ++i) EXPECT_GE(r.industry.finance[i], 1000) << "industry grade pair " << i;
    const standin::ShareholderFigures holders = advice.ShareholdersOf(c.stock, now_);
    EXPECT_EQ(r.accounts, holders.accounts);
    EXPECT_EQ(r.averageShares, holders.averageShares);
    EXPECT_EQ(std::string(r.changeText), holders.changeText);
    EXPECT_EQ(std::string(r.concentrationText), holders.concentrationText);
    EXPECT_GT(r.accounts, 0);
    // LongTrend and MidTrend are set, or no state text could be found.
    for (int64_t code : {r.stockAdvice, r.industry.industryAdvice, r.marketAdvice}) {
      EXPECT_NE(code & 0x3, 0);
      EXPECT_NE(code & 0xC, 0);
    }
    EXPECT_TRUE(got->market);
    EXPECT_EQ(got->code, r.stockAdvice);
    // For a share, the market decoder reports the share itself as the index, not its market index.
    EXPECT_EQ(got->index, c.stock);
  }
}

TEST_F(AdviceOverLoopback, AnIndexDecodesForTheMarketReport) {
  std::shared_ptr<Fetched> got = Fetch(MakeStockId(1, 1));
  std::lock_guard<std::mutex> lock(got->lock);
  ASSERT_TRUE(got->market);
  EXPECT_EQ(got->index, MakeStockId(1, 1));
  EXPECT_EQ(got->code, static_cast<int64_t>(server_.Service().Advice().CodeOf(MakeStockId(1, 1), now_)));
  EXPECT_NE(got->code & 0x3, 0);
  EXPECT_TRUE(got->decoded);
  // When the requested stock is an index, the record's market advice equals the index's own code.
  EXPECT_EQ(got->record.marketAdvice, got->code);
}

}  // namespace
}  // namespace kiv
