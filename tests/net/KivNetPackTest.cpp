/*
 * Exercises KivNetPack, a container of typed fields serialised as a 16-byte header of four
 * little-endian 32-bit words (record size, record count, field count, reserved), then one 8-byte
 * descriptor per field, then fixed-size rows; it also tests RequestHeader, the 24-byte record
 * nested in messages. The Bytes helper writes expected wire forms by hand, and Serialise turns a
 * pack back into bytes for comparison. The tests follow the pack's lifecycle: setters define
 * fields on row 0, appending a row fixes the field list, a load starts with fixed rows, and any
 * read makes the pack read-only until Clear or a reload. Later groups check that columns, nested
 * columns and CheckRows row readers give exactly what the getters by id give, errors included.
 */
#include "net/KivNetPack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/FieldIds.h"
#include "net/RequestHeader.h"
#include "tests/support/HexText.h"

namespace {

using kiv::test::ToHex;

// Builds serialised bytes by hand, little-endian, so that tests state the
// wire form independently of the code under test.
class Bytes {
 public:
  // U16, U32 and U64 all delegate to Put with byte counts 2, 4 and 8. Each returns *this so calls
  // chain, and the bytes land in data_ in call order, which is the order they take on the wire.
  Bytes& U16(uint16_t v) { return Put(v, 2); }
  Bytes& U32(uint32_t v) { return Put(v, 4); }
  Bytes& U64(uint64_t v) { return Put(v, 8); }
  // The double's bit pattern is copied into an integer with memcpy, not read through a cast
  // pointer, and then written as U64 writes it. F64(-2.5) therefore emits the 8 bytes of the
  // double's own encoding, least significant first.
  Bytes& F64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return U64(bits);
  }
  // Appends the string's bytes as they are, with no terminator added. A std::string built with an
  // explicit length, such as std::string("ab\0z", 4), keeps its embedded NULs here.
  Bytes& Text(const std::string& s) {
    data_ += s;
    return *this;
  }
  // Used to fill the parts of rows the pack is expected to leave zeroed, such as the fields of an
  // appended row that no setter touched.
  Bytes& Zeros(size_t n) {
    data_.append(n, '\0');
    return *this;
  }
  // Header with reserved word 0.
  Bytes& Header(uint32_t recordSize, uint32_t recordCount, uint32_t fieldCount) {
    // Always exactly 16 bytes. Tests that need a nonzero reserved word write the four U32 words
    // themselves instead.
    return U32(recordSize).U32(recordCount).U32(fieldCount).U32(0);
  }
  // The first descriptor word holds the type code in its low 6 bits and the field size above them;
  // the id follows as a second word, 8 bytes in all. For example, Desc(6, 4, id) gives 6 + (4 <<
  // 6) = 262, the value the first layout test reads back from the pack.
  Bytes& Desc(uint32_t type, uint32_t size, uint32_t id) { return U32(type | (size << 6)).U32(id); }
  const std::string& str() const { return data_; }

 private:
  // Emits the n low-order bytes of v, least significant first: byte i is v >> 8i, truncated to a
  // char. Put(0xFFFE, 2) gives FE FF. Bits above the first 8n are dropped, so U16(-r) keeps the
  // 16-bit two's complement of -r.
  Bytes& Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) data_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  // The bytes accumulated so far. str() returns a reference to this member, so callers copy it
  // into their own std::string before a temporary Bytes object ends.
  std::string data_;
};

// EXPECT rather than ASSERT, so a failed serialisation is recorded and the test still compares
// whatever out holds. Because out starts empty, the reserved word at bytes 12-15 comes out as
// zeros.
std::string Serialise(const KivNetPack& pack) {
  std::string out;
  EXPECT_TRUE(pack.GetAllPackData(out));
  return out;
}

// Row indexes. kRow2 is used only after rows 0 and 1 exist, so writing to it appends the third
// row.
constexpr int32_t kRow0 = 0;
constexpr int32_t kRow1 = 1;
constexpr int32_t kRow2 = 2;
// Ids of the fields the tests write. A pack holding several of them needs each id to differ, since
// a lookup returns only the first descriptor with a given id.
constexpr int32_t kInt32Id = 300000002;
constexpr int32_t kInt16Id = 200000009;
constexpr int32_t kInt64Id = 400000001;
constexpr int32_t kTextId = FIELD_STOCK_NAME;
constexpr int32_t kPackId = 100010001;

// Every member is nonzero and made of distinct bytes, so a member that is dropped, swapped or
// misplaced changes the encoding. MakeFlags(5, true) yields 0xA8000000, as the RequestHeader tests
// work out.
RequestHeader SampleHeader() {
  RequestHeader h;
  h.requestId = 0x0102030405060708ull;
  h.flags = RequestHeader::MakeFlags(5, true);
  h.type = 20000017;
  h.extra = 0xA1B2C3D4u;
  return h;
}

// ---------------------------------------------------------------------------
// Serialised layout

TEST(NetPackLayout, EmptyPackIsSixteenZeroBytes) {
  // A pack with no fields still has its header, in which all four words are zero.
  KivNetPack pack;
  EXPECT_EQ(pack.GetPackSize(), 16u);
  EXPECT_EQ(Serialise(pack), std::string(16, '\0'));
}

TEST(NetPackLayout, FirstInt32FieldDefinesRowZero) {
  KivNetPack pack;
  // The first setter on a new pack defines the field, creates row 0 and leaves the pack in
  // STATE_DEFINING, where further fields may still be added to row 0.
  ASSERT_TRUE(pack.SetInt32(0x11223344, FIELD_STOCK_ID, kRow0));
  EXPECT_EQ(pack.GetRecordSize(), 4u);
  EXPECT_EQ(pack.GetRecordCount(), 1u);
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_DEFINING);
  ASSERT_EQ(pack.GetFieldCount(), 1u);
  EXPECT_EQ(pack.GetFields()[0].typeAndSize, 262u);  // 6 + (4 << 6)
  // Expected 28 bytes: the header (4, 1, 1, 0), descriptor word 262 with id 300000001 as the test
  // writes FIELD_STOCK_ID, and the value, stored as 44 33 22 11.
  EXPECT_EQ(ToHex(Serialise(pack)), ToHex(Bytes().Header(4, 1, 1).U32(262).U32(300000001).U32(0x11223344).str()));
}

TEST(NetPackLayout, EveryWrittenTypeLiesAtItsOffsetInDescriptorOrder) {
  KivNetPack sub;
  ASSERT_TRUE(sub.SetInt16(7, FIELD_SELECTOR, kRow0));
  // SetPack is expected to embed the sub-pack's complete serialised form: 16 + 8 + 2 = 26 bytes,
  // which also becomes the size of the nested field.
  const std::string subBytes = Bytes().Header(2, 1, 1).Desc(7, 2, FIELD_SELECTOR).U16(7).str();

  KivNetPack pack;
  // Descriptors appear in the order in which the setters first saw each id. Each value sits at the
  // running sum of the sizes of the fields before it, so the int64 starts at offset 2 + 4 = 6.
  ASSERT_TRUE(pack.SetInt16(-2, kInt16Id, kRow0));
  ASSERT_TRUE(pack.SetInt32(-3, kInt32Id, kRow0));
  ASSERT_TRUE(pack.SetInt64(0x0102030405060708ll, kInt64Id, kRow0));
  const char text[4] = {'a', 'b', '\0', 'z'};  // bytes past the NUL are kept too
  ASSERT_TRUE(pack.SetText(text, 4, kTextId, kRow0));
  ASSERT_TRUE(pack.SetRecord(SampleHeader(), FIELD_REQUEST_HEADER, kRow0));
  ASSERT_TRUE(pack.SetPack(sub, kPackId, kRow0));
  // Row 1 is appended by writing only the int16 field. Every other field of that row stays zero,
  // which is why Zeros(recordSize - 2) follows the 9.
  ASSERT_TRUE(pack.SetInt16(9, kInt16Id, kRow1));

  // The bytes Encode produces are the ones SetRecord is expected to store, and their 24-byte
  // length is the record field's size.
  std::string header24(24, '\0');
  SampleHeader().Encode(reinterpret_cast<unsigned char*>(&header24[0]));
  // 2 + 4 + 8 + 4 + 24 + 26 = 68 bytes per row. The whole pack is 16 + 6 × 8 + 2 × 68 = 200 bytes,
  // which GetPackSize must match.
  const uint32_t recordSize = 2 + 4 + 8 + 4 + 24 + static_cast<uint32_t>(subBytes.size());
  Bytes expected;
  expected.Header(recordSize, 2, 6)
      .Desc(7, 2, kInt16Id)
      .Desc(6, 4, kInt32Id)
      .Desc(5, 8, kInt64Id)
      .Desc(2, 4, kTextId)
      .Desc(8, 24, FIELD_REQUEST_HEADER)
      .Desc(1, static_cast<uint32_t>(subBytes.size()), kPackId)
      .U16(0xFFFE)
      .U32(0xFFFFFFFD)
      .U64(0x0102030405060708ull)
      .Text(std::string("ab\0z", 4))
      .Text(header24)
      .Text(subBytes)
      .U16(9)
      .Zeros(recordSize - 2);
  const std::string actual = Serialise(pack);
  EXPECT_EQ(pack.GetPackSize(), actual.size());
  EXPECT_EQ(ToHex(actual), ToHex(expected.str()));
}

TEST(NetPackLayout, SerialisingKeepsTheOutputsReservedWordAndCutsTheRest) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetInt32(1, kInt32Id, kRow0));
  // The output string starts longer than the pack and filled with 'x'. GetAllPackData resizes it
  // to the pack size (28 bytes) and overwrites everything except the reserved word at bytes 12-15.
  std::string out(40, 'x');
  ASSERT_TRUE(pack.GetAllPackData(out));
  ASSERT_EQ(out.size(), pack.GetPackSize());
  EXPECT_EQ(out.substr(12, 4), "xxxx");
  EXPECT_EQ(ToHex(out.substr(0, 12)), ToHex(Bytes().U32(4).U32(1).U32(1).str()));

  std::string shortOut("abcdef");  // grows over bytes 12-15 with zeros
  // The string grows from 6 bytes to 28. The reserved bytes 12-15 did not exist before the call,
  // so they come out as zeros.
  ASSERT_TRUE(pack.GetAllPackData(shortOut));
  EXPECT_EQ(shortOut.substr(12, 4), std::string(4, '\0'));
}

TEST(NetPackLayout, FindFieldGivesTheOffsetOfTheFirstFieldWithTheId) {
  // Row offsets are: id 10 at 0 (2 bytes), the first id 20 at 2, and the duplicate id 20 at 6, for
  // a record size of 10.
  const std::string bytes = Bytes()
                                .Header(2 + 4 + 4, 1, 3)
                                .Desc(7, 2, 10)
                                .Desc(6, 4, 20)
                                .Desc(6, 4, 20)  // a duplicate id: never found
                                .U16(1)
                                .U32(2)
                                .U32(3)
                                .str();
  // Constructing from bytes loads them. An empty error text means the load succeeded.
  KivNetPack pack(bytes);
  ASSERT_EQ(pack.GetErrorText(), "");
  PackFieldDesc desc;
  // FindField returns the field's byte offset within a row, or -1 when no descriptor has the id,
  // and fills desc with the descriptor it found.
  EXPECT_EQ(pack.FindField(10, desc), 0);
  EXPECT_EQ(pack.FindField(20, desc), 2);
  EXPECT_EQ(desc.Type(), 6u);
  EXPECT_EQ(pack.FindField(30, desc), -1);
  EXPECT_EQ(pack.GetFieldSize(20), 4u);
  EXPECT_EQ(pack.GetFieldSize(30), 0u);
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_ROWS_FIXED);  // lookups are not reads
  // The value comes from the first id-20 field, 2, and not from the duplicate that holds 3.
  EXPECT_EQ(pack.GetInt32(20, kRow0), 2);
}

// ---------------------------------------------------------------------------
// Round trip and getters

TEST(NetPackRoundTrip, ManyRowsOfEveryWrittenTypeReadBackAfterLoading) {
  // A one-row, single-int32 sub-pack serialises to 28 bytes. That fixes the nested field's size
  // for all 50 rows, since every row stores the same sub-pack.
  KivNetPack sub;
  ASSERT_TRUE(sub.SetInt32(42, FIELD_STOCK_ID, kRow0));
  KivNetPack pack;
  const int rows = 50;
  for (int32_t r = 0; r < rows; ++r) {
    // On each pass, r equals the current record count. At r = 0 the five setters define five
    // fields on row 0; from r = 1 onward the first setter appends the row and fixes the field
    // list, and the rest fill it.
    ASSERT_TRUE(pack.SetInt32(r * 1000 - 7, kInt32Id, r)) << pack.GetErrorText();
    ASSERT_TRUE(pack.SetInt16(static_cast<int16_t>(-r), kInt16Id, r));
    ASSERT_TRUE(pack.SetInt64(-(int64_t{1} << 40) * r, kInt64Id, r));
    const std::string name = "name" + std::to_string(r);
    // The length includes the terminating NUL, so "name0" gives a 6-byte text field. Every later
    // row is held to those 6 bytes.
    ASSERT_TRUE(pack.SetText(name.c_str(), static_cast<int32_t>(name.size()) + 1, kTextId, r));
    ASSERT_TRUE(pack.SetPack(sub, kPackId, r));
  }
  const std::string bytes = Serialise(pack);
  KivNetPack loaded;
  // Passing a named const string takes the copying load, as opposed to the in-place load that an
  // rvalue string selects in later tests.
  ASSERT_TRUE(loaded.LoadFromString(bytes)) << loaded.GetErrorText();
  EXPECT_EQ(loaded.GetRecordCount(), static_cast<uint32_t>(rows));
  EXPECT_EQ(loaded.GetState(), KivNetPack::STATE_ROWS_FIXED);
  for (int32_t r = 0; r < rows; ++r) {
    EXPECT_EQ(loaded.GetInt32(kInt32Id, r), r * 1000 - 7);
    // The int16 field is read through GetInt32, which sign-extends: row r holds -r, stored as 16
    // bits.
    EXPECT_EQ(loaded.GetInt32(kInt16Id, r), -r);
    // SetInt64 writes a type 5 field, as the descriptor layout test shows, and GetTime64 reads it
    // back unchanged.
    EXPECT_EQ(loaded.GetTime64(kInt64Id, r), -(int64_t{1} << 40) * r);
    // Field size 6 for "name0" but later names are longer: cut to the size.
    EXPECT_EQ(loaded.GetValueText(kTextId, r), ("name" + std::to_string(r)).substr(0, 6));
    KivNetPack inner;
    ASSERT_TRUE(loaded.GetPack(inner, kPackId, r));
    EXPECT_EQ(inner.GetInt32(FIELD_STOCK_ID, kRow0), 42);
  }
  EXPECT_EQ(loaded.GetErrorFlag(), 0);
  // Loading and then serialising returns exactly the bytes that were loaded.
  EXPECT_EQ(Serialise(loaded), bytes);
}

TEST(NetPackRoundTrip, MessageOfHeaderAndPayloadAsTheConnectionBuildsIt) {
  KivNetPack payload;
  ASSERT_TRUE(payload.SetInt16(0, FIELD_FIRST_ROW, kRow0));
  ASSERT_TRUE(payload.SetInt16(100, FIELD_ROW_COUNT, kRow0));
  ASSERT_TRUE(payload.SetInt32(0x01000001, FIELD_STOCK_ID, kRow0));
  KivNetPack message;
  ASSERT_TRUE(message.SetRecord(SampleHeader(), FIELD_REQUEST_HEADER, kRow0));
  ASSERT_TRUE(message.SetPack(payload, FIELD_REQUEST_BODY, kRow0));

  // The message is rebuilt from its bytes. GetRecord decodes the 24-byte field back into a
  // RequestHeader, which is compared member by member through its operator==.
  KivNetPack received(Serialise(message));
  RequestHeader header;
  ASSERT_TRUE(received.GetRecord(header, FIELD_REQUEST_HEADER, kRow0));
  EXPECT_EQ(header, SampleHeader());
  KivNetPack body;
  ASSERT_TRUE(received.GetPack(body, FIELD_REQUEST_BODY, kRow0));
  // The row count was written as an int16 and is read back through the unsigned getter.
  EXPECT_EQ(body.GetUInt16(FIELD_ROW_COUNT, kRow0), 100);
  EXPECT_EQ(body.GetInt32(FIELD_STOCK_ID, kRow0), 0x01000001);

  // An empty payload is the 16-byte empty pack.
  KivNetPack heartbeat;
  // A temporary empty pack is nested, so the body field is exactly the 16-byte empty header.
  ASSERT_TRUE(heartbeat.SetPack(KivNetPack(), FIELD_REQUEST_BODY, kRow0));
  EXPECT_EQ(heartbeat.GetFieldSize(FIELD_REQUEST_BODY), 16u);
}

// One row of every readable type, made by hand: types 3 and 4 have no setter.
// Field ids are the type codes.
std::string AllTypesRow() {
  RequestHeader h = SampleHeader();
  std::string header24(24, '\0');
  h.Encode(reinterpret_cast<unsigned char*>(&header24[0]));
  // The inner pack is the 16-byte empty pack, the smallest nested size the loader takes apart from
  // 8.
  const std::string inner = Bytes().Header(0, 0, 0).str();
  // One row of 8 + 16 + 6 + 8 + 8 + 8 + 4 + 2 + 24 = 84 bytes across nine fields. Because ids
  // equal type codes, a test asks for type t by id t.
  return Bytes()
      .Header(8 + 16 + 6 + 8 + 8 + 8 + 4 + 2 + 24, 1, 9)
      .Desc(0, 8, 0)
      .Desc(1, 16, 1)
      .Desc(2, 6, 2)
      .Desc(3, 8, 3)
      .Desc(4, 8, 4)
      .Desc(5, 8, 5)
      .Desc(6, 4, 6)
      .Desc(7, 2, 7)
      .Desc(8, 24, 8)
      .U64(99)
      .Text(inner)
      .Text(std::string("xy\0zw\0", 6))
      .F64(-2.5)
      .U64(0x00000001FFFFFFFEull)  // low 32 bits: -2
      .U64(static_cast<uint64_t>(-5000000000ll))
      .U32(static_cast<uint32_t>(-123456))
      .U16(0xFFFF)
      .Text(header24)
      .str();
}

// Type 3 is the double -2.5, and its text has six decimals. Type 4 holds 0x1FFFFFFFE: GetInt32
// gives its low 32 bits, -2, while GetInt64 gives 8589934590. For type 5, -5000000000, the int32
// value is the low 32 bits of its two's complement. Type 7 holds 0xFFFF, which reads as -1.
TEST(NetPackGetters, ConvertEachAcceptedType) {
  struct Case {
    int32_t id;  // = type code
    int32_t asInt32;
    int64_t asInt64;
    double asDouble;
    const char* asText;
  } cases[] = {
      {3, 0, 0, -2.5, "-2.500000"},
      {4, -2, 0x00000001FFFFFFFEll, 8589934590.0, "8589934590"},
      {5, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(-5000000000ll))), -5000000000ll,
       -5000000000.0, "-5000000000"},
      {6, -123456, -123456, -123456.0, "-123456"},
      {7, -1, -1, -1.0, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A fresh pack for each case, because the first read makes a pack read-only and any error it
    // sets is kept.
    KivNetPack pack(AllTypesRow());
    ASSERT_EQ(pack.GetErrorFlag(), 0) << pack.GetErrorText();
    // The integer getters are not checked against the double field.
    if (c.id != 3) {
      EXPECT_EQ(pack.GetInt32(c.id, kRow0), c.asInt32);
      EXPECT_EQ(pack.GetInt64(c.id, kRow0), c.asInt64);
      EXPECT_EQ(pack.GetTime64(c.id, kRow0), c.asInt64);
    }
    EXPECT_EQ(pack.GetDouble(c.id, kRow0), c.asDouble);
    EXPECT_EQ(pack.GetValueText(c.id, kRow0), c.asText);
    // Starting from "stale" shows that GetString replaces the string's contents instead of
    // appending to them.
    std::string s = "stale";
    EXPECT_TRUE(pack.GetString(s, c.id, kRow0));
    EXPECT_EQ(s, c.asText);
    char buffer[32];
    EXPECT_TRUE(pack.GetText(buffer, sizeof buffer, c.id, kRow0));
    EXPECT_STREQ(buffer, c.asText);
    // The flag is still 0 after every getter, so each of these conversions counts as a success.
    EXPECT_EQ(pack.GetErrorFlag(), 0) << pack.GetErrorText();
  }
  KivNetPack pack(AllTypesRow());
  // The same 0xFFFF read without sign extension.
  EXPECT_EQ(pack.GetUInt16(7, kRow0), 65535);
  // The 6-byte field holds "xy\0zw\0"; the text ends at its first NUL.
  EXPECT_EQ(pack.GetValueText(2, kRow0), "xy");
  RequestHeader header;
  EXPECT_TRUE(pack.GetRecord(header, 8, kRow0));
  EXPECT_EQ(header, SampleHeader());
  KivNetPack inner;
  // Field 1 holds the 16-byte empty pack, which loads into inner.
  EXPECT_TRUE(pack.GetPack(inner, 1, kRow0));
  EXPECT_EQ(inner.GetPackSize(), 16u);
  EXPECT_EQ(pack.GetErrorFlag(), 0) << pack.GetErrorText();
}

TEST(NetPackGetters, RefuseTypesTheyDoNotTake) {
  // Names the getter each case calls. Every case pairs a getter with a type code it refuses.
  enum Getter { kInt32, kInt64, kDouble, kUInt16, kRecord, kString, kText, kValueText, kPack };
  struct Case {
    Getter getter;
    int32_t typeId;
  } cases[] = {
      {kInt32, 0},  {kInt32, 1},  {kInt32, 2},     {kInt32, 3},     {kInt32, 8},  {kInt64, 2},  {kInt64, 3},
      {kInt64, 8},  {kDouble, 0}, {kDouble, 2},    {kDouble, 8},    {kUInt16, 6}, {kUInt16, 5}, {kUInt16, 2},
      {kRecord, 0}, {kRecord, 5}, {kRecord, 1},    {kString, 0},    {kString, 1}, {kString, 8}, {kText, 0},
      {kText, 1},   {kText, 8},   {kValueText, 1}, {kValueText, 8}, {kPack, 2},   {kPack, 8},   {kPack, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "getter " << c.getter << " type " << c.typeId);
    KivNetPack pack(AllTypesRow());
    RequestHeader header;
    // The outputs start non-empty so the test can see that a refused GetString empties the string
    // and a refused GetText zero-fills all 8 bytes of the buffer.
    std::string text = "stale";
    char buffer[8] = "stale";
    KivNetPack out;
    switch (c.getter) {
      case kInt32: EXPECT_EQ(pack.GetInt32(c.typeId, kRow0), 0); break;
      case kInt64: EXPECT_EQ(pack.GetInt64(c.typeId, kRow0), 0); break;
      case kDouble: EXPECT_EQ(pack.GetDouble(c.typeId, kRow0), 0.0); break;
      case kUInt16: EXPECT_EQ(pack.GetUInt16(c.typeId, kRow0), 0); break;
      case kRecord: EXPECT_FALSE(pack.GetRecord(header, c.typeId, kRow0)); break;
      case kString:
        EXPECT_FALSE(pack.GetString(text, c.typeId, kRow0));
        EXPECT_EQ(text, "");
        break;
      case kText:
        EXPECT_FALSE(pack.GetText(buffer, sizeof buffer, c.typeId, kRow0));
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'));
        break;
      case kValueText: EXPECT_EQ(pack.GetValueText(c.typeId, kRow0), ""); break;
      case kPack: EXPECT_FALSE(pack.GetPack(out, c.typeId, kRow0)); break;
    }
    // Every refusal, whichever getter makes it, sets the same text, sets the flag to -1 and leaves
    // the pack in STATE_READ.
    EXPECT_EQ(pack.GetErrorText(), "type Does not match");
    EXPECT_EQ(pack.GetErrorFlag(), -1);
    EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
  }
}

TEST(NetPackGetters, ReportMissingRowsAndFields) {
  struct Case {
    const char* name;
    bool withField;
    int32_t id;
    int32_t row;
    const char* error;
  } cases[] = {
      {"pack without fields", false, kInt32Id, 0, "index error"},
      {"negative row", true, kInt32Id, -1, "index error"},
      {"row = record count", true, kInt32Id, 2, "index error"},
      {"absent field", true, kInt16Id, 0, "no Kiv type error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With a field defined, the pack has two rows, so row 2, equal to the record count, is one
    // past the end.
    KivNetPack pack;
    if (c.withField) {
      ASSERT_TRUE(pack.SetInt32(5, kInt32Id, kRow0));
      ASSERT_TRUE(pack.SetInt32(6, kInt32Id, kRow1));
    }
    // Negative rows, rows past the end and a pack without fields all give "index error". An id
    // missing from a pack that has rows gives a different text.
    EXPECT_EQ(pack.GetInt32(c.id, c.row), 0);
    EXPECT_EQ(pack.GetErrorText(), c.error);
    EXPECT_EQ(pack.GetErrorFlag(), -1);
    EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
    // A later success clears neither the text nor the flag.
    if (c.withField) {
      EXPECT_EQ(pack.GetInt32(kInt32Id, kRow1), 6);
      EXPECT_EQ(pack.GetErrorText(), c.error);
      EXPECT_EQ(pack.GetErrorFlag(), -1);
    }
  }
}

TEST(NetPackGetters, SixteenBitMinusOneReadsSignedAndUnsigned) {
  KivNetPack pack;
  // -1 is stored as the 16-bit pattern 0xFFFF. The signed getters sign-extend it, and GetUInt16
  // does not.
  ASSERT_TRUE(pack.SetInt16(-1, FIELD_SELECTOR, kRow0));
  EXPECT_EQ(pack.GetInt32(FIELD_SELECTOR, kRow0), -1);
  EXPECT_EQ(pack.GetInt64(FIELD_SELECTOR, kRow0), -1);
  EXPECT_EQ(pack.GetUInt16(FIELD_SELECTOR, kRow0), 65535);
  EXPECT_EQ(pack.GetValueText(FIELD_SELECTOR, kRow0), "-1");
}

TEST(NetPackGetters, TextStopsAtTheFirstNul) {
  struct Case {
    std::string field;
    std::string expected;
  } cases[] = {
      {std::string("abc\0def", 7), "abc"},
      {std::string("\0abc", 4), ""},
      {"full", "full"},  // no NUL at all: the whole field
  };
  for (const Case& c : cases) {
    KivNetPack pack;
    // The explicit length stores every byte, including the ones after an embedded NUL. GetString
    // then reads only up to the first NUL.
    ASSERT_TRUE(pack.SetText(c.field.data(), static_cast<int32_t>(c.field.size()), kTextId, kRow0));
    std::string out;
    EXPECT_TRUE(pack.GetString(out, kTextId, kRow0));
    EXPECT_EQ(out, c.expected);
  }
}

TEST(NetPackGetText, CopiesAtMostTheBufferAndAddsNoNulWhenFull) {
  KivNetPack pack;
  // A 10-byte field with no NUL, since the length excludes the literal's terminator.
  ASSERT_TRUE(pack.SetText("0123456789", 10, kTextId, kRow0));
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // A size smaller than the field: exactly 5 bytes are copied, and no terminator is written.
  ASSERT_TRUE(pack.GetText(buffer, 5, kTextId, kRow0));
  EXPECT_EQ(std::string(buffer, 8), "01234xxx");  // 5 bytes, no NUL, nothing past size

  KivNetPack shortText;
  ASSERT_TRUE(shortText.SetText("ab", 2, kTextId, kRow0));
  std::memset(buffer, 'x', sizeof buffer);
  // A field shorter than the buffer size: its 2 bytes are copied, and NULs pad out the rest of the
  // given size (6). Bytes 6 and 7 are never touched.
  ASSERT_TRUE(shortText.GetText(buffer, 6, kTextId, kRow0));
  EXPECT_EQ(std::string(buffer, 8), std::string("ab\0\0\0\0xx", 8));
}

TEST(NetPackGetText, RefusesBadBuffersBeforeTouchingThePack) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetText("abc", 3, kTextId, kRow0));
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // A null buffer, a zero size and a negative size are all refused before any read. The buffer is
  // unchanged, no error is set and the state is not moved to STATE_READ.
  EXPECT_FALSE(pack.GetText(nullptr, 4, kTextId, kRow0));
  EXPECT_FALSE(pack.GetText(buffer, 0, kTextId, kRow0));
  EXPECT_FALSE(pack.GetText(buffer, -1, kTextId, kRow0));
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(pack.GetErrorText(), "");
  EXPECT_EQ(pack.GetErrorFlag(), 0);
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_DEFINING);  // still writable
  EXPECT_TRUE(pack.SetText("d", 1, kTextId, kRow0));
}

TEST(NetPackGetText, NumberMustFitWithItsTerminator) {
  KivNetPack pack;
  // "-1234" is five characters, so its text needs 6 bytes with the terminator.
  ASSERT_TRUE(pack.SetInt32(-1234, kInt32Id, kRow0));
  char buffer[6];
  EXPECT_TRUE(pack.GetText(buffer, 6, kInt32Id, kRow0));
  EXPECT_STREQ(buffer, "-1234");
  std::memset(buffer, 'x', sizeof buffer);
  // One byte too few: the call fails, zeroes the 5 bytes it was given, leaves buffer[5] alone and
  // sets the flag to -1.
  EXPECT_FALSE(pack.GetText(buffer, 5, kInt32Id, kRow0));
  EXPECT_EQ(std::string(buffer, 6), std::string("\0\0\0\0\0x", 6));  // never half a number
  EXPECT_EQ(pack.GetErrorFlag(), -1);
}

TEST(NetPackGetters, LongDoubleTextIsComplete) {
  // A single double field made by hand, since no setter writes doubles.
  const std::string bytes = Bytes().Header(8, 1, 1).Desc(3, 8, 3).F64(1e300).str();
  KivNetPack pack(bytes);
  // 1e300 written out in full with six decimals is 308 characters, so the text must not be cut to
  // any fixed-size buffer.
  const std::string text = pack.GetValueText(3, kRow0);
  EXPECT_EQ(text.size(), 301u + 7u);  // 301 integer digits, '.', 6 decimals
  EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

// ---------------------------------------------------------------------------
// Setters and the lifecycle

TEST(NetPackSetters, AppendingARowFreezesTheFieldList) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetInt32(1, kInt32Id, kRow0));
  ASSERT_TRUE(pack.SetInt16(2, kInt16Id, kRow0));  // still defining
  ASSERT_TRUE(pack.SetInt16(3, kInt16Id, kRow1));  // appends a zeroed row
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_ROWS_FIXED);
  EXPECT_EQ(pack.GetRecordCount(), 2u);

  // Once row 1 exists, a new id is refused and no descriptor is added. The error text is set, but
  // the flag is left unchanged.
  EXPECT_FALSE(pack.SetInt64(4, kInt64Id, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "addDate KivType error");
  EXPECT_EQ(pack.GetErrorFlag(), 0);  // setters leave the flag alone
  EXPECT_EQ(pack.GetFieldCount(), 2u);

  // With two rows, row 3 skips a row and is refused. Row 2, equal to the record count, appends a
  // zeroed row.
  EXPECT_FALSE(pack.SetInt32(5, kInt32Id, 3));
  EXPECT_EQ(pack.GetErrorText(), "index error");
  EXPECT_TRUE(pack.SetInt32(5, kInt32Id, kRow2));
  EXPECT_EQ(pack.GetInt32(kInt32Id, kRow1), 0);  // the appended row's untouched field
  EXPECT_EQ(pack.GetInt32(kInt16Id, kRow2), 0);
  EXPECT_EQ(pack.GetInt32(kInt32Id, kRow2), 5);
}

TEST(NetPackSetters, RefuseBadRowsTypesAndLengths) {
  struct Case {
    const char* name;
    // A plain function pointer, which the captureless lambdas below convert to.
    bool (*set)(KivNetPack&);
    const char* error;
  } cases[] = {
      {"row = record count + 1", [](KivNetPack& p) { return p.SetInt32(1, kInt32Id, 2); }, "index error"},
      {"negative row", [](KivNetPack& p) { return p.SetInt32(1, kInt32Id, -1); }, "index error"},
      {"new field off row 0", [](KivNetPack& p) { return p.SetInt16(1, kInt16Id, 1); }, "index error"},
      {"other type", [](KivNetPack& p) { return p.SetInt16(1, kInt32Id, 0); }, "DataType error"},
      {"text of length 0", [](KivNetPack& p) { return p.SetText("a", 0, kTextId, 0); }, "lcharLength error"},
      {"null text", [](KivNetPack& p) { return p.SetText(nullptr, 4, kTextId, 0); }, "lcharLength error"},
      {"text above 26 bits", [](KivNetPack& p) { return p.SetText("a", KivNetPack::kMaxFieldSize + 1, kTextId, 0); },
       "lcharLength Great"},
      {"text of 600,000,001", [](KivNetPack& p) { return p.SetText("a", 600000001, kTextId, 0); }, "lcharLength Great"},
      {"pack into itself", [](KivNetPack& p) { return p.SetPack(p, kPackId, 0); }, "this error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivNetPack pack;
    // The baseline pack is one int32 field on one row, still in STATE_DEFINING.
    ASSERT_TRUE(pack.SetInt32(7, kInt32Id, kRow0));
    // Serialise does not count as a read: the state is checked as still STATE_DEFINING after it.
    // That lets the snapshot show that a refused setter changes no bytes.
    const std::string before = Serialise(pack);
    EXPECT_FALSE(c.set(pack));
    EXPECT_EQ(pack.GetErrorText(), c.error);
    EXPECT_EQ(pack.GetErrorFlag(), 0);
    EXPECT_EQ(Serialise(pack), before);
    EXPECT_EQ(pack.GetState(), KivNetPack::STATE_DEFINING);
  }
}

TEST(NetPackSetters, AnyReadEvenAFailedOneMakesThePackReadOnly) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetInt32(1, kInt32Id, kRow0));
  // A failed read moves the pack to STATE_READ just as a successful one does.
  EXPECT_EQ(pack.GetInt32(999, kRow0), 0);  // fails
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
  EXPECT_FALSE(pack.SetInt32(2, kInt32Id, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "user state error");
  EXPECT_FALSE(pack.SetInt16(2, kInt16Id, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "user state error");
  // Clear is the way back to a writable pack; a new field is then accepted on row 0.
  pack.Clear();
  EXPECT_TRUE(pack.SetInt32(2, kInt32Id, kRow0));
}

TEST(NetPackSetters, ShorterTextKeepsTheRestOfTheField) {
  KivNetPack pack;
  // The 16 bytes include the NUL after 'O'. The second write covers only the first 4 bytes and
  // keeps the other 12.
  ASSERT_TRUE(pack.SetText("ABCDEFGHIJKLMNO", 16, kTextId, kRow0));
  ASSERT_TRUE(pack.SetText("wxyz", 4, kTextId, kRow0));
  EXPECT_EQ(pack.GetValueText(kTextId, kRow0), "wxyzEFGHIJKLMNO");
}

TEST(NetPackSetters, LongerTextIsCutToTheFieldSize) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetText("abc", 3, kTextId, kRow0));
  // Row 1 is appended with the field size fixed at 3 by row 0, so the seven bytes are cut to
  // "def".
  ASSERT_TRUE(pack.SetText("defghij", 7, kTextId, kRow1));
  EXPECT_EQ(pack.GetValueText(kTextId, kRow1), "def");
}

TEST(NetPackSetters, TextMayTakeTheWholeDescriptorSize) {
  std::string big(KivNetPack::kMaxFieldSize, 'q');
  KivNetPack pack;
  // Exactly the largest size the descriptor can hold is accepted, and the field keeps the text
  // type.
  ASSERT_TRUE(pack.SetText(big.data(), KivNetPack::kMaxFieldSize, kTextId, kRow0));
  EXPECT_EQ(pack.GetFieldSize(kTextId), KivNetPack::kMaxFieldSize);
  EXPECT_EQ(pack.GetFields()[0].Type(), static_cast<uint32_t>(PACK_TYPE_TEXT));
}

TEST(NetPackSetters, NestedFieldTakesItsSizeFromTheFirstSubPack) {
  // one has one row (28 bytes). two is a copy of one with a second row appended (32 bytes). none
  // is the 16-byte empty pack.
  KivNetPack one, two, none;
  ASSERT_TRUE(one.SetInt32(1, FIELD_STOCK_ID, kRow0));
  // Assignment copies the state too, and one is still in STATE_DEFINING, so two can append row 1.
  two = one;
  ASSERT_TRUE(two.SetInt32(2, FIELD_STOCK_ID, kRow1));

  KivNetPack pack;
  ASSERT_TRUE(pack.SetPack(one, kPackId, kRow0));
  EXPECT_EQ(pack.GetFieldSize(kPackId), one.GetPackSize());

  // Larger: refused, and no row is appended for it.
  EXPECT_FALSE(pack.SetPack(two, kPackId, kRow1));
  // The refusal happens before the row would be appended.
  EXPECT_EQ(pack.GetErrorText(), "data length error");
  EXPECT_EQ(pack.GetRecordCount(), 1u);

  // Smaller: stored, but the field no longer loads as a pack.
  ASSERT_TRUE(pack.SetPack(none, kPackId, kRow1));
  KivNetPack inner;
  // The 28-byte field holds none's 16 header bytes followed by the zeros of the appended row. That
  // header claims an empty pack, so the 12 extra bytes make the lengths disagree. The error is
  // reported on inner, not on pack.
  EXPECT_FALSE(pack.GetPack(inner, kPackId, kRow1));
  EXPECT_EQ(inner.GetErrorText(), "load length error");
  EXPECT_TRUE(pack.GetPack(inner, kPackId, kRow0));
  EXPECT_EQ(inner.GetInt32(FIELD_STOCK_ID, kRow0), 1);
}

TEST(NetPackSetters, GetPackIntoTheSamePackReplacesItWithTheNestedOne) {
  KivNetPack sub;
  ASSERT_TRUE(sub.SetInt32(77, FIELD_STOCK_ID, kRow0));
  KivNetPack pack;
  ASSERT_TRUE(pack.SetPack(sub, kPackId, kRow0));
  // The same pack serves as both source and destination and ends up holding the nested pack.
  ASSERT_TRUE(pack.GetPack(pack, kPackId, kRow0));
  EXPECT_EQ(pack.GetInt32(FIELD_STOCK_ID, kRow0), 77);
}

TEST(NetPackSetters, EightByteFieldsOfALoadedPackTakeNoWholeValue) {
  // A loaded pack whose record and nested fields are only 8 bytes each, sizes the loader accepts.
  const std::string bytes =
      Bytes().Header(16, 1, 2).Desc(8, 8, FIELD_REQUEST_HEADER).Desc(1, 8, kPackId).Zeros(16).str();
  KivNetPack pack(bytes);
  ASSERT_EQ(pack.GetErrorFlag(), 0) << pack.GetErrorText();
  // A 24-byte encoded header cannot go into an 8-byte field, and neither can the 16-byte empty
  // pack. Both setters refuse and change no bytes.
  EXPECT_FALSE(pack.SetRecord(SampleHeader(), FIELD_REQUEST_HEADER, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "data length error");
  EXPECT_FALSE(pack.SetPack(KivNetPack(), kPackId, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "data length error");
  EXPECT_EQ(Serialise(pack), bytes);

  RequestHeader header;
  // An 8-byte record field is refused as a type mismatch. An 8-byte nested field is shorter than a
  // pack header, and that error is set on inner.
  EXPECT_FALSE(pack.GetRecord(header, FIELD_REQUEST_HEADER, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "type Does not match");
  KivNetPack inner;
  EXPECT_FALSE(pack.GetPack(inner, kPackId, kRow0));
  EXPECT_EQ(inner.GetErrorText(), "load length short error");
}

TEST(NetPackSetters, LoadedPackTakesRowsButNoNewFields) {
  KivNetPack source;
  ASSERT_TRUE(source.SetInt32(1, kInt32Id, kRow0));
  // Loaded from bytes, the pack starts in STATE_ROWS_FIXED, which allows writing and appending
  // rows but not adding fields.
  KivNetPack pack(Serialise(source));
  EXPECT_TRUE(pack.SetInt32(2, kInt32Id, kRow1));
  EXPECT_FALSE(pack.SetInt16(3, kInt16Id, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "addDate KivType error");
}

TEST(NetPackSetters, WritableCopyOfALoadedPackDefinesFieldsOnlyOnOneRow) {
  // No rows yet: a new field gives the first, zeroed row.
  KivNetPack empty(Bytes().Header(4, 0, 1).Desc(6, 4, kInt32Id).str());
  // Copy construction gives STATE_NEW. With no rows yet, a new field is allowed and creates a
  // zeroed row 0: the record size grows from 4 to 6.
  KivNetPack copy(empty);
  ASSERT_TRUE(copy.SetInt16(9, kInt16Id, kRow0));
  EXPECT_EQ(copy.GetRecordSize(), 6u);
  EXPECT_EQ(copy.GetRecordCount(), 1u);
  EXPECT_EQ(copy.GetInt32(kInt32Id, kRow0), 0);
  EXPECT_EQ(copy.GetInt32(kInt16Id, kRow0), 9);

  // Several rows: a new column would have to rebuild every row.
  KivNetPack rows(Bytes().Header(4, 2, 1).Desc(6, 4, kInt32Id).U32(1).U32(2).str());
  KivNetPack copy2(rows);
  // With two rows, a new field is refused and the copy's bytes stay exactly those of rows.
  EXPECT_FALSE(copy2.SetInt16(9, kInt16Id, kRow0));
  EXPECT_EQ(copy2.GetErrorText(), "addDate KivType error");
  EXPECT_EQ(Serialise(copy2), Serialise(rows));
}

TEST(NetPackSetters, ZeroSizeFieldsAloneMakeNoRow) {
  // The only field is 0 bytes wide and there are no rows. Writing row 0 would append a zero-byte
  // row, which is refused with "memory error".
  KivNetPack pack(Bytes().Header(0, 0, 1).Desc(2, 0, kTextId).str());
  ASSERT_EQ(pack.GetErrorFlag(), 0) << pack.GetErrorText();
  EXPECT_FALSE(pack.SetText("a", 1, kTextId, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "memory error");
  EXPECT_EQ(pack.GetRecordCount(), 0u);
}

// ---------------------------------------------------------------------------
// Copies

TEST(NetPackCopy, CopyConstructionGivesAWritableCopyAssignmentCopiesEverything) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetInt32(5, kInt32Id, kRow0));
  pack.GetInt32(999, kRow0);  // read, failed: state 3, flag -1, text set

  // Copy construction copies the bytes but not the state or error: the copy is new, has no error
  // and may still add fields to row 0.
  KivNetPack copy(pack);
  EXPECT_EQ(copy.GetState(), KivNetPack::STATE_NEW);
  EXPECT_EQ(copy.GetErrorFlag(), 0);
  EXPECT_EQ(copy.GetErrorText(), "");
  EXPECT_EQ(Serialise(copy), Serialise(pack));
  EXPECT_TRUE(copy.SetInt32(6, kInt32Id, kRow0));
  EXPECT_TRUE(copy.SetInt16(7, kInt16Id, kRow0));  // row 0 still open for fields

  KivNetPack assigned;
  // Copy assignment copies the state, the error flag and the error text along with the bytes.
  assigned = pack;
  EXPECT_EQ(assigned.GetState(), KivNetPack::STATE_READ);
  EXPECT_EQ(assigned.GetErrorFlag(), -1);
  EXPECT_EQ(assigned.GetErrorText(), "no Kiv type error");
  EXPECT_EQ(Serialise(assigned), Serialise(pack));
  EXPECT_EQ(pack.GetInt32(kInt32Id, kRow0), 5);  // deep: the copy's writes did not reach it
}

// A move takes the rows where they lie, without copying them: in the
// pack's own string (short and long ones; a short string's bytes do not
// move with it) or in loaded bytes it shares. The source is left new and
// empty.
TEST(NetPackCopy, AMoveTakesTheRowsAndLeavesTheSourceEmpty) {
  struct Case {
    const char* name;
    int rows;
    bool loaded;
  };
  for (const Case& c :
       {Case{"one own row", 1, false}, Case{"many own rows", 5000, false}, Case{"loaded rows", 5000, true}}) {
    SCOPED_TRACE(c.name);
    KivNetPack built;
    // 1 row keeps the pack's own string short, while 5000 rows make it long. Row r holds r × 3.
    for (int r = 0; r < c.rows; ++r) ASSERT_TRUE(built.SetInt32(r * 3, kInt32Id, r));
    // In the loaded case, the source's rows lie in bytes it loaded; otherwise the source is a copy
    // of built.
    KivNetPack source = c.loaded ? KivNetPack(Serialise(built)) : built;
    const std::string bytes = Serialise(source);
    KivNetPack moved(std::move(source));
    EXPECT_EQ(Serialise(moved), bytes);
    EXPECT_EQ(moved.GetInt32(kInt32Id, c.rows - 1), (c.rows - 1) * 3);
    // After the move, the source has no rows and serialises as the 16-byte empty pack.
    EXPECT_EQ(source.GetRecordCount(), 0u);
    EXPECT_EQ(Serialise(source), std::string(16, '\0'));
    KivNetPack assigned;
    // assigned already holds a field of its own, which the move assignment must replace entirely.
    ASSERT_TRUE(assigned.SetInt16(1, kInt16Id, kRow0));
    const uint16_t state = moved.GetState();
    assigned = std::move(moved);
    EXPECT_EQ(Serialise(assigned), bytes);
    EXPECT_EQ(assigned.GetState(), state) << "as the copy assignment, the state goes along";
    EXPECT_EQ(assigned.GetInt32(kInt32Id, 0), 0);
    EXPECT_EQ(moved.GetRecordCount(), 0u);
  }
}

TEST(NetPackCopy, ClearResetsEverything) {
  // The pack gets a field and a failed read, so Clear has a state, an error flag, an error text
  // and rows to reset.
  KivNetPack pack;
  ASSERT_TRUE(pack.SetInt32(5, kInt32Id, kRow0));
  pack.GetInt32(999, kRow0);
  pack.Clear();
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_NEW);
  EXPECT_EQ(pack.GetErrorFlag(), 0);
  EXPECT_EQ(pack.GetErrorText(), "");
  EXPECT_EQ(pack.GetRecordCount(), 0u);
  EXPECT_EQ(pack.GetRecordSize(), 0u);
  EXPECT_EQ(pack.GetFieldCount(), 0u);
  EXPECT_EQ(Serialise(pack), std::string(16, '\0'));
}

// ---------------------------------------------------------------------------
// Loading untrusted bytes

const std::string kGoodTwoRows =
    Bytes().Header(6, 2, 2).Desc(6, 4, kInt32Id).Desc(7, 2, kInt16Id).U32(1).U16(2).U32(3).U16(4).str();

// Each input must fail both Load and LoadFromString with the given text. Fewer than 16 bytes is
// "short". Otherwise the bytes present must equal 16 + 8 × field count + record size × record
// count, with no 32-bit wrap: 0x20000000 × 8 = 2^32 wraps to 0, and 0x10001 × 0xFFFF0001 = 2^48 +
// 1 wraps to 1, the one byte supplied. Rows claimed with a record size of 0 are refused too.
TEST(NetPackLoad, RejectsCorruptInput) {
  struct Case {
    const char* name;
    // Descriptor rules in these cases: type codes 9 and 63 are refused. Type 6 must be 4 bytes and
    // type 7 2 bytes, while types 5 and 0 must be 8. A nested pack (1) under 16 bytes is refused,
    // and so is a 16-byte record (8). Finally, the field sizes must add up to the record size.
    std::string bytes;
    const char* error;
  } cases[] = {
      {"nothing", "", "load length short error"},
      {"15 bytes of header", std::string(15, '\0'), "load length short error"},
      {"one byte missing", kGoodTwoRows.substr(0, kGoodTwoRows.size() - 1), "load length error"},
      {"one byte extra", kGoodTwoRows + "x", "load length error"},
      {"header only, one field claimed", Bytes().Header(0, 0, 1).str(), "load length error"},
      {"huge field count", Bytes().Header(4, 1, 0xFFFFFFFFu).Desc(6, 4, 1).U32(0).str(), "load length error"},
      {"field count x 8 wraps to 0", Bytes().Header(0, 0, 0x20000000u).str(), "load length error"},
      {"huge record count", Bytes().Header(4, 0xFFFFFFFFu, 1).Desc(6, 4, 1).U32(0).str(), "load length error"},
      {"size x count wraps to 0 in 32 bits", Bytes().Header(0x10000u, 0x10000u, 1).Desc(2, 0x10000u, 1).str(),
       "load length error"},
      {"size x count wraps to the bytes present",
       Bytes().Header(0x10001u, 0xFFFF0001u, 1).Desc(2, 0x10001u, 1).Zeros(1).str(), "load length error"},
      {"rows of zero bytes", Bytes().Header(0, 0xFFFFFFFFu, 0).str(), "load length error"},
      {"zero-byte field, endless rows", Bytes().Header(0, 1000, 1).Desc(2, 0, 1).str(), "load length error"},
      {"type code 9", Bytes().Header(8, 1, 1).Desc(9, 8, 1).U64(0).str(), "data type error"},
      {"type code 63", Bytes().Header(8, 1, 1).Desc(63, 8, 1).U64(0).str(), "data type error"},
      {"32-bit field of 8 bytes", Bytes().Header(8, 1, 1).Desc(6, 8, 1).U64(0).str(), "data struct type length error"},
      {"16-bit field of 4 bytes", Bytes().Header(4, 1, 1).Desc(7, 4, 1).U32(0).str(), "data struct type length error"},
      {"64-bit field of 4 bytes", Bytes().Header(4, 1, 1).Desc(5, 4, 1).U32(0).str(), "data struct type length error"},
      {"raw field of 4 bytes", Bytes().Header(4, 1, 1).Desc(0, 4, 1).U32(0).str(), "data struct type length error"},
      {"nested pack of 15 bytes", Bytes().Header(15, 1, 1).Desc(1, 15, 1).Zeros(15).str(),
       "data struct type length error"},
      {"record of 16 bytes", Bytes().Header(16, 1, 1).Desc(8, 16, 1).Zeros(16).str(), "data struct type length error"},
      {"second descriptor bad", Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(9, 4, 2).U64(0).str(), "data type error"},
      {"fields shorter than the record", Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(7, 2, 2).U64(0).str(),
       "data struct length error"},
      {"fields longer than the record", Bytes().Header(2, 2, 1).Desc(6, 4, 1).U32(0).str(), "data struct length error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivNetPack pack;
    // The pack starts with contents and in STATE_DEFINING, so the checks below show that a failed
    // load discards them.
    ASSERT_TRUE(pack.SetInt32(1, 5, kRow0));  // old contents must go
    const uint32_t length = static_cast<uint32_t>(c.bytes.size());
    EXPECT_FALSE(pack.Load(c.bytes.data(), length));
    EXPECT_EQ(pack.GetErrorText(), c.error);
    EXPECT_EQ(pack.GetErrorFlag(), -1);
    EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
    EXPECT_EQ(pack.GetFieldCount(), 0u);
    EXPECT_EQ(pack.GetRecordCount(), 0u);
    EXPECT_EQ(pack.GetRecordSize(), 0u);
    // After a failure, only the empty 16-byte header remains, and the pack is read-only.
    EXPECT_EQ(pack.GetPackSize(), 16u);
    EXPECT_FALSE(pack.SetInt32(1, 5, kRow0));
    EXPECT_EQ(pack.GetErrorText(), "user state error");

    // A fresh pack loading through the string overload reports the same error text.
    KivNetPack fromString;
    EXPECT_FALSE(fromString.LoadFromString(c.bytes));
    EXPECT_EQ(fromString.GetErrorText(), c.error);
  }
}

// Each input must load, start in STATE_ROWS_FIXED and serialise back to the same bytes. The cases
// include fields with no rows, 8-byte nested and record fields, and a zero-byte field next to a
// nonzero one.
TEST(NetPackLoad, AcceptsEveryAllowedSizeRule) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty pack", Bytes().Header(0, 0, 0).str()},
      {"fields without rows", Bytes().Header(6, 0, 2).Desc(6, 4, 1).Desc(7, 2, 2).str()},
      {"8-byte nested and record fields", Bytes().Header(16, 1, 2).Desc(1, 8, 1).Desc(8, 8, 2).Zeros(16).str()},
      {"zero-byte text beside another field", Bytes().Header(4, 2, 2).Desc(2, 0, 1).Desc(6, 4, 2).Zeros(8).str()},
      {"reserved word set", Bytes().U32(2).U32(1).U32(1).U32(0xDEADBEEF).Desc(7, 2, 1).U16(3).str()},
      {"good two rows", kGoodTwoRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivNetPack pack;
    ASSERT_TRUE(pack.LoadFromString(c.bytes)) << pack.GetErrorText();
    EXPECT_EQ(pack.GetState(), KivNetPack::STATE_ROWS_FIXED);
    EXPECT_EQ(pack.GetErrorFlag(), 0);
    std::string out = c.bytes;  // keeps the reserved word it had
    ASSERT_TRUE(pack.GetAllPackData(out));
    EXPECT_EQ(ToHex(out), ToHex(c.bytes));
  }
}

TEST(NetPackLoad, NestedPackWithBadInnerBytesFailsOnlyItsOwnRead) {
  const std::string badInner = Bytes().Header(4, 1, 1).Desc(6, 8, 1).U32(0).str();  // 28 bytes
  // The outer pack is an int32 plus a 28-byte nested field. Loading the outer pack does not check
  // the nested bytes.
  const std::string bytes = Bytes()
                                .Header(4 + static_cast<uint32_t>(badInner.size()), 1, 2)
                                .Desc(6, 4, kInt32Id)
                                .Desc(1, static_cast<uint32_t>(badInner.size()), kPackId)
                                .U32(11)
                                .Text(badInner)
                                .str();
  KivNetPack pack;
  ASSERT_TRUE(pack.LoadFromString(bytes)) << pack.GetErrorText();
  KivNetPack inner;
  // The nested bytes fail only when read. The error is set on inner, and the outer pack's other
  // fields still read.
  EXPECT_FALSE(pack.GetPack(inner, kPackId, kRow0));
  EXPECT_EQ(inner.GetErrorText(), "data struct type length error");
  EXPECT_EQ(inner.GetErrorFlag(), -1);
  EXPECT_EQ(pack.GetInt32(kInt32Id, kRow0), 11);
}

TEST(NetPackLoad, ASuccessfulLoadAfterAFailedOneStartsClean) {
  KivNetPack pack;
  // Five bytes are too short for a header. The successful load that follows clears both the flag
  // and the text.
  EXPECT_FALSE(pack.LoadFromString("short"));
  ASSERT_TRUE(pack.LoadFromString(kGoodTwoRows));
  EXPECT_EQ(pack.GetErrorFlag(), 0);
  EXPECT_EQ(pack.GetErrorText(), "");
  EXPECT_EQ(pack.GetInt32(kInt16Id, kRow1), 4);
  EXPECT_FALSE(pack.Load(nullptr, 100));  // no buffer: nothing present
  EXPECT_EQ(pack.GetErrorText(), "load length short error");
}

// ---------------------------------------------------------------------------
// Loading in place: who holds the bytes

TEST(NetPackInPlace, TakesTheStringOverAndReadsAsACopyingLoadDoes) {
  std::string bytes = AllTypesRow();
  const std::string original = bytes;
  KivNetPack pack;
  // The rvalue overload takes the string over, and the test expects the caller's string to be left
  // empty.
  ASSERT_TRUE(pack.LoadFromString(std::move(bytes))) << pack.GetErrorText();
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_ROWS_FIXED);
  EXPECT_EQ(Serialise(pack), original);
  KivNetPack copied(original);
  // Ids 2 to 8 give the same text whether the bytes were taken over or copied; types the text
  // getter refuses give empty text on both.
  for (int32_t id = 2; id <= 8; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(pack.GetValueText(id, kRow0), copied.GetValueText(id, kRow0));
  }

  // Dropping the first byte makes the length check fail, and the pack is left as the empty header.
  std::string bad = kGoodTwoRows.substr(1);
  KivNetPack failed;
  EXPECT_FALSE(failed.LoadFromString(std::move(bad)));
  EXPECT_EQ(failed.GetErrorText(), "load length error");
  EXPECT_EQ(failed.GetErrorFlag(), -1);
  EXPECT_EQ(failed.GetPackSize(), 16u);
}

// Under AddressSanitizer these read freed memory if a pack ever points at
// bytes that nobody holds.
TEST(NetPackInPlace, NestedPacksAndCopiesKeepTheBytesAlive) {
  KivNetPack sub;
  ASSERT_TRUE(sub.SetInt32(42, FIELD_STOCK_ID, kRow0));
  KivNetPack built;
  ASSERT_TRUE(built.SetInt32(7, kInt32Id, kRow0));
  ASSERT_TRUE(built.SetPack(sub, kPackId, kRow0));

  KivNetPack inner;
  KivNetPack copy;
  {
    // outer is cleared and destroyed at the end of this block, yet inner and copy must still read
    // their values afterwards.
    KivNetPack outer;
    ASSERT_TRUE(outer.LoadFromString(Serialise(built)));
    ASSERT_TRUE(outer.GetPack(inner, kPackId, kRow0));
    copy = outer;
    outer.Clear();
  }
  EXPECT_EQ(inner.GetInt32(FIELD_STOCK_ID, kRow0), 42);
  EXPECT_EQ(copy.GetInt32(kInt32Id, kRow0), 7);

  // A nested pack read into its own parent keeps the bytes it came from.
  KivNetPack self(Serialise(built));
  // The nested pack replaces its own parent, so the bytes it was taken from must outlive the
  // parent's old contents.
  ASSERT_TRUE(self.GetPack(self, kPackId, kRow0));
  EXPECT_EQ(self.GetInt32(FIELD_STOCK_ID, kRow0), 42);
}

TEST(NetPackInPlace, WritesGoToAPrivateCopyOfSharedRows) {
  // A one-row pack, serialised and loaded, so loaded starts in STATE_ROWS_FIXED.
  KivNetPack loaded(Serialise([] {
    KivNetPack p;
    p.SetInt32(1, kInt32Id, kRow0);
    return p;
  }()));
  KivNetPack writable(loaded);  // shares the rows
  ASSERT_TRUE(writable.SetInt32(2, kInt32Id, kRow0));
  ASSERT_TRUE(writable.SetInt32(3, kInt32Id, kRow1));
  ASSERT_TRUE(loaded.SetInt32(4, kInt32Id, kRow0));  // state 2: rows may be set
  EXPECT_EQ(writable.GetInt32(kInt32Id, kRow0), 2);
  EXPECT_EQ(writable.GetInt32(kInt32Id, kRow1), 3);
  EXPECT_EQ(loaded.GetInt32(kInt32Id, kRow0), 4);
  // The copy's appended row is not visible in loaded, and loaded's write to row 0 is not visible
  // in the copy.
  EXPECT_EQ(loaded.GetRecordCount(), 1u);
}

// A reload that finds the header and fields it loaded last only moves to
// the new rows; a pack that took rows since must check the next bytes in
// full, or bytes whose count and length disagree would pass.
TEST(NetPackInPlace, APackThatGrewSinceItsLoadChecksTheNextInFull) {
  // oneRow is 28 bytes. countTwoLengthOne carries the same header and field but claims two rows
  // while holding only one row's bytes, 28 against the 32 it needs.
  const std::string oneRow = Bytes().Header(4, 1, 1).Desc(6, 4, kInt32Id).U32(1).str();
  const std::string countTwoLengthOne = Bytes().Header(4, 2, 1).Desc(6, 4, kInt32Id).U32(1).str();
  KivNetPack pack(oneRow);
  // The write appends row 1, so the pack no longer matches what it loaded.
  ASSERT_TRUE(pack.SetInt32(2, kInt32Id, kRow1));
  ASSERT_EQ(pack.GetRecordCount(), 2u);
  // This call checks the copying load; the reload and the second write then set up the same state
  // for the in-place load that takes the temporary string.
  EXPECT_FALSE(pack.LoadFromString(countTwoLengthOne));
  EXPECT_EQ(pack.GetErrorText(), "load length error");
  ASSERT_TRUE(pack.LoadFromString(oneRow));
  ASSERT_TRUE(pack.SetInt32(2, kInt32Id, kRow1));
  EXPECT_FALSE(pack.LoadFromString(std::string(countTwoLengthOne)));
  EXPECT_EQ(pack.GetErrorText(), "load length error");
}

// ---------------------------------------------------------------------------
// Columns

// Every getter by column gives what the same getter by id gives: value,
// result, error text, error flag and state, for every type, a missing
// field and rows outside the pack.
TEST(NetPackColumns, ReadExactlyAsTheGettersById) {
  enum Getter { kInt32, kInt64, kTime64, kDouble, kUInt16, kRecord, kString, kText, kPack };
  const Getter getters[] = {kInt32, kInt64, kTime64, kDouble, kUInt16, kRecord, kString, kText, kPack};
  // AllTypesRow has one row, so -1 and 1 are both out of range.
  const int32_t rows[] = {kRow0, -1, 1};
  for (Getter getter : getters) {
    for (int32_t id = 0; id <= 9; ++id) {  // 9: no such field
      for (int32_t row : rows) {
        SCOPED_TRACE(testing::Message() << "getter " << getter << " id " << id << " row " << row);
        // Two fresh packs, because each pack's first read fixes its state and any error it sets is
        // kept.
        KivNetPack byId(AllTypesRow());
        KivNetPack byColumn(AllTypesRow());
        // The column is taken only on byColumn. Taking it is itself a read, and both packs must
        // end in the same state.
        const PackColumn column = byColumn.GetColumn(id);
        EXPECT_EQ(column.IsFound(), id != 9);
        std::string a = "stale", b = "stale";
        switch (getter) {
          case kInt32: EXPECT_EQ(byId.GetInt32(id, row), byColumn.GetInt32(column, row)); break;
          case kInt64: EXPECT_EQ(byId.GetInt64(id, row), byColumn.GetInt64(column, row)); break;
          case kTime64: EXPECT_EQ(byId.GetTime64(id, row), byColumn.GetTime64(column, row)); break;
          case kDouble: EXPECT_EQ(byId.GetDouble(id, row), byColumn.GetDouble(column, row)); break;
          case kUInt16: EXPECT_EQ(byId.GetUInt16(id, row), byColumn.GetUInt16(column, row)); break;
          case kRecord: {
            RequestHeader x, y;
            EXPECT_EQ(byId.GetRecord(x, id, row), byColumn.GetRecord(y, column, row));
            EXPECT_EQ(x, y);
            break;
          }
          case kString:
            EXPECT_EQ(byId.GetString(a, id, row), byColumn.GetString(b, column, row));
            EXPECT_EQ(a, b);
            break;
          case kText: {
            char x[8], y[8];
            std::memset(x, 'x', sizeof x);
            std::memset(y, 'x', sizeof y);
            EXPECT_EQ(byId.GetText(x, 5, id, row), byColumn.GetText(y, 5, column, row));
            EXPECT_EQ(std::string(x, 8), std::string(y, 8));
            break;
          }
          case kPack: {
            KivNetPack x, y;
            EXPECT_EQ(byId.GetPack(x, id, row), byColumn.GetPack(y, column, row));
            EXPECT_EQ(x.GetErrorText(), y.GetErrorText());
            EXPECT_EQ(x.GetPackSize(), y.GetPackSize());
            break;
          }
        }
        EXPECT_EQ(byId.GetErrorText(), byColumn.GetErrorText());
        EXPECT_EQ(byId.GetErrorFlag(), byColumn.GetErrorFlag());
        EXPECT_EQ(byId.GetState(), byColumn.GetState());
      }
    }
  }
}

// A column is taken to read: the pack becomes read-only as after a getter,
// and a missing field is no error until a getter asks for it.
TEST(NetPackColumns, TakingAColumnMakesThePackRead) {
  KivNetPack pack;
  ASSERT_TRUE(pack.SetInt32(1, kInt32Id, kRow0));
  const PackColumn column = pack.GetColumn(kInt32Id);
  EXPECT_EQ(column.Id(), kInt32Id);
  EXPECT_TRUE(column.IsFound());
  EXPECT_EQ(column.Field().Type(), static_cast<uint32_t>(PACK_TYPE_INT32));
  EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
  EXPECT_FALSE(pack.SetInt16(2, kInt16Id, kRow0));
  EXPECT_EQ(pack.GetErrorText(), "user state error");
  KivNetPack other(Serialise(pack));
  EXPECT_FALSE(other.GetColumn(kInt64Id).IsFound());
  // Taking a column for an id the pack lacks is not an error.
  EXPECT_EQ(other.GetErrorText(), "");
  EXPECT_EQ(other.GetErrorFlag(), 0);
  // After a reload the pack is writable again, and reads set it read-only
  // again through the same column.
  ASSERT_TRUE(other.LoadFromString(Serialise(pack)));
  EXPECT_EQ(other.GetState(), KivNetPack::STATE_ROWS_FIXED);
  const PackColumn again = other.GetColumn(kInt32Id);
  // Another reload between taking the column and using it: the column still reads the newly loaded
  // rows.
  ASSERT_TRUE(other.LoadFromString(Serialise(pack)));
  EXPECT_EQ(other.GetInt32(again, kRow0), 1);
  EXPECT_EQ(other.GetState(), KivNetPack::STATE_READ);
}

// A column never reads through a stale picture of the pack: after each
// change the getter finds the field again, or fails as by id.
TEST(NetPackColumns, FollowThePackThroughEveryChange) {
  // The int32 field lies at offset 0 in intFirst and at offset 2 in intLast.
  const std::string intFirst = Bytes().Header(6, 1, 2).Desc(6, 4, kInt32Id).Desc(7, 2, kInt16Id).U32(11).U16(22).str();
  const std::string intLast = Bytes().Header(6, 1, 2).Desc(7, 2, kInt16Id).Desc(6, 4, kInt32Id).U16(33).U32(44).str();

  KivNetPack pack(intFirst);
  PackColumn column = pack.GetColumn(kInt32Id);
  EXPECT_EQ(pack.GetInt32(column, kRow0), 11);

  ASSERT_TRUE(pack.LoadFromString(intLast));  // the field moved
  EXPECT_EQ(pack.GetInt32(column, kRow0), 44);
  ASSERT_TRUE(pack.LoadFromString(std::string(intLast)));  // in place
  EXPECT_EQ(pack.GetInt32(column, kRow0), 44);

  KivNetPack other(intFirst);
  EXPECT_EQ(other.GetInt32(column, kRow0), 11);  // a column of another pack

  column = pack.GetColumn(kInt32Id);
  // After Clear the pack has no rows, so the column's read fails with "index error".
  pack.Clear();
  EXPECT_EQ(pack.GetInt32(column, kRow0), 0);
  EXPECT_EQ(pack.GetErrorText(), "index error");

  // A writable copy grows and changes on its own; the original's column
  // reads the copy's rows as they now are.
  KivNetPack growing;
  ASSERT_TRUE(growing.SetInt32(5, kInt32Id, kRow0));
  column = growing.GetColumn(kInt32Id);
  // The copy starts out sharing growing's rows. Its later writes and appended row reach only the
  // copy.
  KivNetPack copy(growing);
  ASSERT_TRUE(copy.SetInt32(6, kInt32Id, kRow1));
  ASSERT_TRUE(copy.SetInt32(9, kInt32Id, kRow0));
  EXPECT_EQ(copy.GetInt32(column, kRow1), 6);
  EXPECT_EQ(copy.GetInt32(column, kRow0), 9);
  EXPECT_EQ(growing.GetInt32(column, kRow0), 5);
  // growing never got a row 1, so reading it through the column fails.
  EXPECT_EQ(growing.GetInt32(column, kRow1), 0);
  EXPECT_EQ(growing.GetErrorText(), "index error");
}

// Reading a nested field row after row into one pack: rows whose nested
// bytes share the layout of the one before are read where they lie; any
// that differ, or are damaged, load (or fail) as on their own.
TEST(NetPackColumns, NestedPacksRowAfterRowLoadEachRowsOwnBytes) {
  // Each nested pack is 40 bytes: a 16-byte header, two descriptors and 8 row bytes. twoRows
  // spreads a zero-size text field and an int32 over two rows (4 × 2 = 8). badCount needs 16 + 16
  // + 16 = 48 bytes, and shortCount claims no rows but carries 8 bytes.
  const std::string twoInts = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(10).U32(20).str();
  const std::string swapped = Bytes().Header(8, 1, 2).Desc(6, 4, 2).Desc(6, 4, 1).U32(30).U32(40).str();
  const std::string twoRows = Bytes().Header(4, 2, 2).Desc(2, 0, 3).Desc(6, 4, 1).U32(50).U32(60).str();
  const std::string badType = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(9, 4, 2).U32(0).U32(0).str();
  const std::string badSize = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(6, 8, 2).U32(0).U32(0).str();
  const std::string badCount = Bytes().Header(8, 2, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(0).U32(0).str();
  const std::string shortCount = Bytes().Header(8, 0, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(0).U32(0).str();
  const std::string reservedSet =
      Bytes().U32(8).U32(1).U32(2).U32(0xFFFFFFFFu).Desc(6, 4, 1).Desc(6, 4, 2).U32(70).U32(80).str();
  struct Row {
    const std::string* bytes;
    const char* error;  // "" when it loads
    // The value of field 1 in the nested pack's row 0, or 0 when the nested bytes fail to load.
    int32_t field1;
  } rows[] = {
      {&twoInts, "", 10},
      {&twoInts, "", 10},
      {&reservedSet, "", 70},
      {&swapped, "", 40},
      {&twoRows, "", 50},
      {&twoInts, "", 10},
      {&badType, "data type error", 0},
      {&twoInts, "", 10},
      {&badSize, "data struct type length error", 0},
      {&twoInts, "", 10},
      {&badCount, "load length error", 0},
      {&twoInts, "", 10},
      {&shortCount, "load length error", 0},
      {&twoInts, "", 10},
  };
  const uint32_t size = static_cast<uint32_t>(twoInts.size());
  Bytes table;
  // The outer pack has a single nested field of 40 bytes and one row per entry in rows.
  table.Header(size, sizeof rows / sizeof rows[0], 1).Desc(1, size, kPackId);
  for (const Row& r : rows) {
    ASSERT_EQ(r.bytes->size(), size);
    table.Text(*r.bytes);
  }
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "loaded in place" : "loaded by copy");
    KivNetPack pack;
    if (inPlace) {
      // The temporary string selects the in-place load; the named one below selects the copying
      // load.
      ASSERT_TRUE(pack.LoadFromString(std::string(table.str())));
    } else {
      ASSERT_TRUE(pack.LoadFromString(table.str()));
    }
    const PackColumn nested = pack.GetColumn(kPackId);
    KivNetPack inner;
    PackColumn first;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof rows / sizeof rows[0]); ++i) {
      SCOPED_TRACE(i);
      const bool loaded = pack.GetPack(inner, nested, i);
      EXPECT_EQ(loaded, *rows[i].error == '\0');
      EXPECT_EQ(inner.GetErrorText(), rows[i].error);
      // The inner column is resolved once, on row 0, and reused for every later row, although
      // inner reloads with other layouts in between.
      if (i == 0) first = inner.GetColumn(1);
      EXPECT_EQ(inner.GetInt32(first, kRow0), rows[i].field1);
      if (loaded) {
        // The 16-byte header is skipped because Serialise's fresh output writes a zero reserved
        // word, while reservedSet carries 0xFFFFFFFF.
        EXPECT_EQ(Serialise(inner).substr(16), rows[i].bytes->substr(16));
      }
    }
    // Nested failures are reported on inner, so the outer pack's flag stays 0.
    EXPECT_EQ(pack.GetErrorFlag(), 0);
  }
}

// A field of the nested packs read where it lies gives, row by row, what
// GetPack and the getter by id give, errors included: rows of the first
// row's layout, rows of another layout, damaged rows, and every miss.
TEST(NetPackColumns, NestedColumnReadsWhatGetPackAndTheGetterWouldRead) {
  const std::string twoInts = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(10).U32(20).str();
  const std::string swapped = Bytes().Header(8, 1, 2).Desc(6, 4, 2).Desc(6, 4, 1).U32(30).U32(40).str();
  // wideField puts id 1 in an 8-byte type 4 field next to a zero-size text field. textField makes
  // id 1 text. noField has no id 1 at all.
  const std::string wideField = Bytes().Header(8, 1, 2).Desc(4, 8, 1).Desc(2, 0, 2).U64(1ull << 40 | 7).str();
  const std::string textField = Bytes().Header(8, 1, 2).Desc(2, 4, 1).Desc(6, 4, 2).Text("abcd").U32(0).str();
  const std::string noField = Bytes().Header(8, 1, 2).Desc(6, 4, 3).Desc(6, 4, 2).U32(0).U32(0).str();
  const std::string badType = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(9, 4, 2).U32(0).U32(0).str();
  const std::string reservedSet =
      Bytes().U32(8).U32(1).U32(2).U32(0xFFFFFFFFu).Desc(6, 4, 1).Desc(6, 4, 2).U32(70).U32(80).str();
  struct Row {
    const std::string* bytes;
    int64_t field1;     // what GetInt64 reads of field 1 in nested row 0
    const char* error;  // "" when it reads
  } rows[] = {
      {&twoInts, 10, ""},
      {&reservedSet, 70, ""},
      {&swapped, 40, ""},
      {&wideField, (1ll << 40) | 7, ""},
      {&textField, 0, "type Does not match"},
      {&noField, 0, "no Kiv type error"},
      {&badType, 0, "data type error"},
      {&twoInts, 10, ""},
  };
  const int32_t count = static_cast<int32_t>(sizeof rows / sizeof rows[0]);
  // table(first) rotates the rows so that entry first comes first. The outer row is the 40-byte
  // nested pack plus an int32 of 0, 44 bytes.
  const auto table = [&](int32_t first) {
    const uint32_t size = static_cast<uint32_t>(twoInts.size());
    Bytes out;
    out.Header(size + 4, count, 2).Desc(1, size, kPackId).Desc(6, 4, kInt32Id);
    for (int32_t i = 0; i < count; ++i) {
      const Row& r = rows[(first + i) % count];
      EXPECT_EQ(r.bytes->size(), size);
      out.Text(*r.bytes).U32(0);
    }
    return out.str();
  };
  // Resolved on a sound first row, and on a first row that does not load.
  for (int32_t first : {0, 6}) {
    for (bool inPlace : {true, false}) {
      SCOPED_TRACE(testing::Message() << "first row " << first << (inPlace ? ", in place" : ", by copy"));
      const std::string bytes = table(first);
      // A successful load also clears the error of the row before.
      const auto load = [&](KivNetPack& pack) {
        return inPlace ? pack.LoadFromString(std::string(bytes)) : pack.LoadFromString(bytes);
      };
      KivNetPack pack;
      ASSERT_TRUE(load(pack));
      // The nested field is resolved against row 0's nested bytes, so it is found only when that
      // row loads (first == 0). Reads must still come out right either way.
      const PackNestedColumn column = pack.GetNestedColumn(kPackId, 1);
      EXPECT_EQ(column.IsFound(), first == 0);
      EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
      for (int32_t i = 0; i < count; ++i) {
        const Row& r = rows[(first + i) % count];
        SCOPED_TRACE(i);
        // For the wide field, GetInt64 gives (1 << 40) | 7, and GetInt32 gives its low 32 bits, 7.
        // Errors are reported on the outer pack here.
        EXPECT_EQ(pack.GetInt64(column, i, kRow0), r.field1);
        EXPECT_EQ(pack.GetInt32(column, i, kRow0), static_cast<int32_t>(r.field1));
        EXPECT_EQ(pack.GetErrorText(), r.error);
        EXPECT_EQ(pack.GetErrorFlag(), *r.error == '\0' ? 0 : -1);
        ASSERT_TRUE(load(pack));
      }
    }
  }

  KivNetPack pack(table(0));
  const PackNestedColumn column = pack.GetNestedColumn(kPackId, 1);
  // Each nested pack has one row, so nested row 1 is out of range.
  EXPECT_EQ(pack.GetInt32(column, kRow0, kRow1), 0);  // no such nested row
  EXPECT_EQ(pack.GetErrorText(), "index error");
  ASSERT_TRUE(pack.LoadFromString(table(0)));
  // count equals the outer record count, so that row is one past the end.
  EXPECT_EQ(pack.GetInt32(column, count, kRow0), 0);  // no such outer row
  EXPECT_EQ(pack.GetErrorText(), "index error");
  ASSERT_TRUE(pack.LoadFromString(table(0)));
  // kInt32Id is not a nested field: the column is not found, and reading through it is a type
  // mismatch.
  const PackNestedColumn notNested = pack.GetNestedColumn(kInt32Id, 1);
  EXPECT_FALSE(notNested.IsFound());
  EXPECT_EQ(pack.GetInt32(notNested, kRow0, kRow0), 0);
  EXPECT_EQ(pack.GetErrorText(), "type Does not match");

  // A column taken before the outer pack was reloaded reads the new rows.
  KivNetPack shifted(table(2));
  const PackNestedColumn stale = shifted.GetNestedColumn(kPackId, 1);
  ASSERT_TRUE(shifted.LoadFromString(table(0)));
  // table(0) puts twoInts at row 0 and wideField at row 3.
  EXPECT_EQ(shifted.GetInt64(stale, kRow0, kRow0), 10);
  EXPECT_EQ(shifted.GetInt64(stale, 3, kRow0), (1ll << 40) | 7);
  EXPECT_EQ(shifted.GetErrorFlag(), 0);
}

// ---------------------------------------------------------------------------
// Rows checked once for a loop

// Rows of every type the row readers take, and a nested pack of two int32
// fields in each row.
std::string ReaderRows(int32_t rows) {
  // Only this nested pack's size is used. Each row below writes a nested pack of the same layout
  // holding r and r × 7.
  const std::string nested = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(0).U32(0).str();
  const uint32_t nestedSize = static_cast<uint32_t>(nested.size());
  Bytes out;
  // 4 + 2 + 8 + 8 + 8 + 5 + 40 = 75 bytes per row across seven fields. Id 3 is the double, the
  // type 4 field uses kInt64Id, and the type 5 field has id 5.
  out.Header(4 + 2 + 8 + 8 + 8 + 5 + nestedSize, static_cast<uint32_t>(rows), 7)
      .Desc(6, 4, kInt32Id)
      .Desc(7, 2, kInt16Id)
      .Desc(4, 8, kInt64Id)
      .Desc(5, 8, 5)
      .Desc(3, 8, 3)
      .Desc(2, 5, kTextId)
      .Desc(1, nestedSize, kPackId);
  for (int32_t r = 0; r < rows; ++r) {
    // Row r holds -100r, -r as 16 bits, r << 40, a value growing with r, r + 0.5, a 5-byte text
    // that alternates with and without an embedded NUL, and the nested pack.
    out.U32(static_cast<uint32_t>(-100 * r))
        .U16(static_cast<uint16_t>(-r))
        .U64(static_cast<uint64_t>(r) << 40)
        .U64(1700000000ull + static_cast<uint64_t>(r))
        .F64(r + 0.5)
        .Text(r % 2 ? std::string("ab\0cd", 5) : std::string("vwxyz"))
        .Header(8, 1, 2)
        .Desc(6, 4, 1)
        .Desc(6, 4, 2)
        .U32(static_cast<uint32_t>(r))
        .U32(static_cast<uint32_t>(r * 7));
  }
  return out.str();
}

// Every row reader gives what the getter by column gives, in every row,
// on rows loaded in place and on rows of the pack's own.
TEST(NetPackRows, ReadWhatTheGettersByColumnRead) {
  const int32_t count = 5;
  const std::string bytes = ReaderRows(count);
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "loaded in place" : "loaded by copy");
    KivNetPack pack;
    ASSERT_TRUE(inPlace ? pack.LoadFromString(std::string(bytes)) : pack.LoadFromString(bytes));
    const PackColumn int32 = pack.GetColumn(kInt32Id);
    const PackColumn int16 = pack.GetColumn(kInt16Id);
    const PackColumn int64 = pack.GetColumn(kInt64Id);
    const PackColumn time64 = pack.GetColumn(5);
    const PackColumn real = pack.GetColumn(3);
    const PackColumn text = pack.GetColumn(kTextId);
    const PackNestedColumn second = pack.GetNestedColumn(kPackId, 2);
    // Each entry pairs a column with the type it must have. Count is the record count only when
    // every entry holds.
    const PackRows rows = pack.CheckRows({{&int32, PACK_TYPE_INT32},
                                          {&int16, PACK_TYPE_INT16},
                                          {&int64, PACK_TYPE_INT64},
                                          {&time64, PACK_TYPE_INT64},
                                          {&real, PACK_TYPE_DOUBLE},
                                          {&text, PACK_TYPE_TEXT}},
                                         {{&second, PACK_TYPE_INT32}});
    ASSERT_EQ(rows.Count(), static_cast<uint32_t>(count));
    EXPECT_EQ(pack.GetState(), KivNetPack::STATE_READ);
    for (uint32_t row = 0; row < rows.Count(); ++row) {
      SCOPED_TRACE(row);
      const int32_t r = static_cast<int32_t>(row);
      // Row gives a pointer to the start of a row's bytes. The static readers take the column and
      // that pointer, and they are compared with the getters by column.
      const unsigned char* cells = rows.Row(row);
      EXPECT_EQ(PackRows::Int32(int32, cells), pack.GetInt32(int32, r));
      EXPECT_EQ(PackRows::Int16(int16, cells), pack.GetInt32(int16, r));
      EXPECT_EQ(PackRows::UInt16(int16, cells), pack.GetUInt16(int16, r));
      EXPECT_EQ(PackRows::Int64(int64, cells), pack.GetInt64(int64, r));
      EXPECT_EQ(PackRows::Int64(time64, cells), pack.GetTime64(time64, r));
      EXPECT_EQ(PackRows::Double(real, cells), pack.GetDouble(real, r));
      // Sizes shorter than, equal to and longer than the 5-byte field, compared byte for byte with
      // GetText, padding included.
      for (int32_t size : {1, 3, 5, 9}) {
        char byReader[12], byGetter[12];
        std::memset(byReader, 'x', sizeof byReader);
        std::memset(byGetter, 'x', sizeof byGetter);
        PackRows::Text(byReader, static_cast<size_t>(size), text, cells);
        EXPECT_TRUE(pack.GetText(byGetter, size, text, r));
        EXPECT_EQ(std::string(byReader, sizeof byReader), std::string(byGetter, sizeof byGetter));
      }
      // Field 2 of row r's nested pack holds r × 7.
      EXPECT_EQ(rows.NestedInt32(second, row, kRow0), r * 7);
      EXPECT_EQ(rows.NestedInt32(second, row, kRow0), pack.GetInt32(second, r, kRow0));
    }
    EXPECT_EQ(pack.GetErrorFlag(), 0);
  }
}

// The check passes only when every column was taken from these rows, was
// found and is of the stated type; otherwise no row is to be read, and the
// pack reports nothing (its getters will).
TEST(NetPackRows, CountNoRowsUnlessEveryColumnHolds) {
  const std::string bytes = ReaderRows(3);
  KivNetPack other(bytes);
  const PackColumn foreign = other.GetColumn(kInt32Id);
  const PackNestedColumn foreignNested = other.GetNestedColumn(kPackId, 1);
  KivNetPack reloaded(bytes);
  const PackColumn beforeReload = reloaded.GetColumn(kInt32Id);
  ASSERT_TRUE(reloaded.LoadFromString(bytes));
  const PackColumn afterReload = reloaded.GetColumn(kInt32Id);
  // CheckRows refuses a column taken before the reload, unlike the getters, which follow reloads.
  EXPECT_EQ(reloaded.CheckRows({{&beforeReload, PACK_TYPE_INT32}}).Count(), 0u);
  EXPECT_EQ(reloaded.CheckRows({{&afterReload, PACK_TYPE_INT32}}).Count(), 3u);

  KivNetPack pack(bytes);
  const PackColumn int32 = pack.GetColumn(kInt32Id);
  const PackColumn int16 = pack.GetColumn(kInt16Id);
  const PackColumn int64 = pack.GetColumn(kInt64Id);
  const PackColumn time64 = pack.GetColumn(5);
  const PackColumn real = pack.GetColumn(3);
  const PackColumn text = pack.GetColumn(kTextId);
  const PackColumn nestedField = pack.GetColumn(kPackId);
  const PackColumn absent = pack.GetColumn(kInt32Id + 1);
  const PackNestedColumn nested = pack.GetNestedColumn(kPackId, 1);
  const PackNestedColumn nestedAbsent = pack.GetNestedColumn(kPackId, 9);
  const PackNestedColumn notNested = pack.GetNestedColumn(kInt32Id, 1);
  struct Case {
    const char* name;
    PackRowField field;
    uint32_t count;
  } cases[] = {
      {"int32 as int32", {&int32, PACK_TYPE_INT32}, 3},           {"int16 as int16", {&int16, PACK_TYPE_INT16}, 3},
      {"int64 as int64", {&int64, PACK_TYPE_INT64}, 3},           {"time64 as int64", {&time64, PACK_TYPE_INT64}, 3},
      {"double as double", {&real, PACK_TYPE_DOUBLE}, 3},         {"text as text", {&text, PACK_TYPE_TEXT}, 3},
      {"int32 as int16", {&int32, PACK_TYPE_INT16}, 0},           {"int16 as int32", {&int16, PACK_TYPE_INT32}, 0},
      {"int64 as int32", {&int64, PACK_TYPE_INT32}, 0},           {"time64 as time64", {&time64, PACK_TYPE_TIME64}, 0},
      {"double as int64", {&real, PACK_TYPE_INT64}, 0},           {"text as int32", {&text, PACK_TYPE_INT32}, 0},
      {"nested pack as pack", {&nestedField, PACK_TYPE_PACK}, 0}, {"absent field", {&absent, PACK_TYPE_INT32}, 0},
      {"column of another pack", {&foreign, PACK_TYPE_INT32}, 0},
  };
  // Each case is paired with a passing int32 check, so a single bad entry drops the count to 0.
  // The int64 check accepts both the type 4 and type 5 fields, while PACK_TYPE_TIME64 and
  // PACK_TYPE_PACK checks are refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pack.CheckRows({{&int32, PACK_TYPE_INT32}, c.field}).Count(), c.count);
  }
  struct NestedCase {
    const char* name;
    PackNestedRowField field;
    uint32_t count;
  } nestedCases[] = {
      {"nested int32 as int32", {&nested, PACK_TYPE_INT32}, 3},
      {"nested int32 as int16", {&nested, PACK_TYPE_INT16}, 0},
      {"absent nested field", {&nestedAbsent, PACK_TYPE_INT32}, 0},
      {"field that is not nested", {&notNested, PACK_TYPE_INT32}, 0},
      {"nested column of another pack", {&foreignNested, PACK_TYPE_INT32}, 0},
  };
  for (const NestedCase& c : nestedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pack.CheckRows({{&int32, PACK_TYPE_INT32}}, {c.field}).Count(), c.count);
  }
  // Failed checks set neither a flag nor a text.
  EXPECT_EQ(pack.GetErrorFlag(), 0);
  EXPECT_EQ(pack.GetErrorText(), "");
}

// A row whose nested pack has another layout, or is damaged, is read the
// long way and gives, with its error, what GetInt32 of the nested column
// gives; the rows around it are still read where they lie.
TEST(NetPackRows, NestedRowsOfAnotherLayoutReadTheLongWay) {
  const std::string twoInts = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(10).U32(20).str();
  const std::string swapped = Bytes().Header(8, 1, 2).Desc(6, 4, 2).Desc(6, 4, 1).U32(30).U32(40).str();
  const std::string wideField = Bytes().Header(8, 1, 2).Desc(4, 8, 1).Desc(2, 0, 2).U64(1ull << 40 | 7).str();
  const std::string noField = Bytes().Header(8, 1, 2).Desc(6, 4, 3).Desc(6, 4, 2).U32(0).U32(0).str();
  const std::string badType = Bytes().Header(8, 1, 2).Desc(6, 4, 1).Desc(9, 4, 2).U32(0).U32(0).str();
  // longCount claims two rows of 8 bytes, needing 48 bytes where the row holds 40.
  const std::string longCount = Bytes().Header(8, 2, 2).Desc(6, 4, 1).Desc(6, 4, 2).U32(0).U32(0).str();
  struct Row {
    const std::string* bytes;
    int32_t field1;
    const char* error;
  } rows[] = {
      {&twoInts, 10, ""},
      {&swapped, 40, ""},
      {&wideField, 7, ""},
      {&noField, 0, "no Kiv type error"},
      {&badType, 0, "data type error"},
      {&longCount, 0, "load length error"},
      {&twoInts, 10, ""},
  };
  const int32_t count = static_cast<int32_t>(sizeof rows / sizeof rows[0]);
  const uint32_t size = static_cast<uint32_t>(twoInts.size());
  Bytes table;
  table.Header(size, static_cast<uint32_t>(count), 1).Desc(1, size, kPackId);
  for (const Row& r : rows) {
    ASSERT_EQ(r.bytes->size(), size);
    table.Text(*r.bytes);
  }
  // Row after row against a twin read through the getter, whose errors
  // stay, as any getter's, until the next error.
  KivNetPack pack(table.str());
  KivNetPack twin(table.str());
  const PackNestedColumn column = pack.GetNestedColumn(kPackId, 1);
  const PackNestedColumn twinColumn = twin.GetNestedColumn(kPackId, 1);
  // No plain columns and one nested column. The count covers all 7 rows even though some nested
  // bytes are damaged; that damage shows up per row.
  PackRows checked = pack.CheckRows({}, {{&column, PACK_TYPE_INT32}});
  ASSERT_EQ(checked.Count(), static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(checked.NestedInt32(column, static_cast<uint32_t>(i), kRow0), rows[i].field1);
    EXPECT_EQ(twin.GetInt32(twinColumn, i, kRow0), rows[i].field1);
    // Errors are kept, so rows after a damaged one still report its text. Comparing with the twin
    // checks the text and flag the getter would leave.
    if (*rows[i].error != '\0') {
      EXPECT_EQ(pack.GetErrorText(), rows[i].error);
    }
    EXPECT_EQ(pack.GetErrorText(), twin.GetErrorText());
    EXPECT_EQ(pack.GetErrorFlag(), twin.GetErrorFlag());
  }
  // Beyond the rows and the nested rows: the getter's own error.
  ASSERT_TRUE(pack.LoadFromString(table.str()));
  const PackNestedColumn again = pack.GetNestedColumn(kPackId, 1);
  checked = pack.CheckRows({}, {{&again, PACK_TYPE_INT32}});
  EXPECT_EQ(checked.NestedInt32(again, static_cast<uint32_t>(count), kRow0), 0);
  EXPECT_EQ(pack.GetErrorText(), "index error");
  ASSERT_TRUE(pack.LoadFromString(table.str()));
  const PackNestedColumn third = pack.GetNestedColumn(kPackId, 1);
  checked = pack.CheckRows({}, {{&third, PACK_TYPE_INT32}});
  EXPECT_EQ(checked.NestedInt32(third, 0, kRow1), 0);
  EXPECT_EQ(pack.GetErrorText(), "index error");
}

// ---------------------------------------------------------------------------
// RequestHeader

TEST(RequestHeader, EncodesLittleEndianFieldByField) {
  // Encode writes 24 bytes: 8 of request id, 8 of flags, 4 of type and 4 of extra, each
  // little-endian. 20000017 is 0x01312D11, which appears as 11 2d 31 01.
  unsigned char bytes[RequestHeader::kSize];
  SampleHeader().Encode(bytes);
  EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes)),
            "0807060504030201"  // request id
            "000000a800000000"  // flags: argument 5 << 27 | bit 31
            "112d3101"          // type 20000017
            "d4c3b2a1");        // extra
}

// The argument sits in bits 27-30 and the no-resend flag in bit 31: 5 << 27 = 0x28000000, OR
// 0x80000000 gives 0xA8000000, and 15 << 27 = 0x78000000.
TEST(RequestHeader, FlagsCarryAFourBitArgumentAndTheNoResendBit) {
  struct Case {
    uint32_t argument;
    bool noResend;
    uint64_t flags;
  } cases[] = {
      {0, false, 0},
      {0, true, 0x80000000ull},
      {5, true, 0xA8000000ull},
      {15, false, 0x78000000ull},
      {0x1F, false, 0x78000000ull},  // only the low 4 bits are kept
  };
  for (const Case& c : cases) {
    RequestHeader h;
    h.flags = RequestHeader::MakeFlags(c.argument, c.noResend);
    EXPECT_EQ(h.flags, c.flags);
    EXPECT_EQ(h.Argument(), c.argument & 15u);
    EXPECT_EQ(h.NoResend(), c.noResend);
    unsigned char bytes[RequestHeader::kSize];
    h.Encode(bytes);
    // Decode must rebuild the same header that Encode wrote, for every flag combination.
    EXPECT_EQ(RequestHeader::Decode(bytes), h);
  }
}

}  // namespace
