// The insider-change list's cache file: records round-trip field by field
// into their named slots, texts are cut at 199 bytes on a character
// boundary, and a file of another version, without records, or whose size
// does not match its count exactly loads nothing and leaves what was shown.
#include "lists/model/InsiderChangeCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "tests/support/CacheFileWriters.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

std::unique_ptr<StringRecord15[]> TwoRecords() {
  std::unique_ptr<StringRecord15[]> records(new StringRecord15[2]);
  for (int i = 0; i < 2; ++i) {
    for (int k = 1; k < StringRecord15::kSlots; ++k) {
      if (k == 13) continue;  // the slot the file has no field for
      records[i].slot[k] = strdup(("r" + std::to_string(i) + "s" + std::to_string(k)).c_str());
    }
  }
  std::free(records[1].slot[12]);
  records[1].slot[12] = nullptr;  // an absent relation stays absent
  return records;
}

std::string Slot(const StringRecord15& r, int k) { return r.slot[k] ? r.slot[k] : "<null>"; }

TEST(InsiderChangeCacheTest, RoundTripsEveryNamedSlotAndNumbersTheRows) {
  const auto records = TwoRecords();
  const std::string bytes = EncodeInsiderChanges(records.get(), 2);
  ASSERT_EQ(bytes.size(), 6u + 2u * 3000u);
  // Field 12 of the file is the market type (slot 14).
  EXPECT_STREQ(bytes.data() + 6 + 12 * 200, "r0s14");
  std::unique_ptr<StringRecord15[]> back;
  int count = 0;
  ASSERT_EQ(DecodeInsiderChanges(bytes, back, count), InsiderCacheResult::kLoaded);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Slot(back[i], 0), std::to_string(i + 1));
    for (int k = 1; k < StringRecord15::kSlots; ++k) EXPECT_EQ(Slot(back[i], k), Slot(records[i], k)) << i << "/" << k;
  }
}

TEST(InsiderChangeCacheTest, CutsALongTextAt199BytesWithoutHalvingACharacter) {
  std::unique_ptr<StringRecord15[]> records(new StringRecord15[1]);
  // 198 ASCII bytes then a two-byte GBK character: byte 199 would halve it.
  const std::string reason = std::string(198, 'a') + "\xB1\xE4" + "tail";
  records[0].slot[7] = strdup(reason.c_str());
  std::unique_ptr<StringRecord15[]> back;
  int count = 0;
  ASSERT_EQ(DecodeInsiderChanges(EncodeInsiderChanges(records.get(), 1), back, count), InsiderCacheResult::kLoaded);
  EXPECT_EQ(Slot(back[0], 7), std::string(198, 'a'));
}

std::string File(uint16_t version, int32_t count, size_t records) {
  std::string bytes;
  ByteWriter(&bytes).Le16(version).Le32(static_cast<uint32_t>(count));
  bytes.append(records * 3000, 'x');
  return bytes;
}

struct BadFile {
  const char* name;
  std::string bytes;
  InsiderCacheResult result;
};

TEST(InsiderChangeCacheTest, LoadsNothingFromACorruptFile) {
  std::string tornHeader = File(1, 1, 1).substr(0, 4);
  std::string truncated = File(1, 2, 2);
  truncated.pop_back();
  const BadFile cases[] = {
      {"version 2", File(2, 1, 1), InsiderCacheResult::kBadVersion},
      {"version 0", File(0, 1, 1), InsiderCacheResult::kBadVersion},
      {"count 0", File(1, 0, 0), InsiderCacheResult::kEmpty},
      {"negative count", File(1, -5, 1), InsiderCacheResult::kEmpty},
      {"count beyond the size", File(1, 3, 2), InsiderCacheResult::kBadSize},
      {"truncated record", truncated, InsiderCacheResult::kBadSize},
      {"padded file", File(1, 1, 1) + "z", InsiderCacheResult::kBadSize},
      {"torn header", tornHeader, InsiderCacheResult::kBadSize},
      {"count beyond the bound", File(1, kMaxInsiderCacheRecords + 1, 0), InsiderCacheResult::kBadSize},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<StringRecord15[]> shown(new StringRecord15[1]);
    StringRecord15* before = shown.get();
    int count = 1;
    EXPECT_EQ(DecodeInsiderChanges(c.bytes, shown, count), c.result);
    EXPECT_EQ(shown.get(), before);
    EXPECT_EQ(count, 1);
  }
}

TEST(InsiderChangeCacheTest, WritesTheFileWholeAndReadsItBack) {
  ScratchFolder scratch;
  const std::string path = scratch.File("Data/DJGYD.data");
  const auto records = TwoRecords();
  ASSERT_TRUE(kiv::test::WriteInsiderChanges(path, records.get(), 2));
  std::unique_ptr<StringRecord15[]> back;
  int count = 0;
  ASSERT_EQ(ReadInsiderChanges(path, back, count), InsiderCacheResult::kLoaded);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Slot(back[1], 2), "r1s2");
  EXPECT_EQ(ReadInsiderChanges(scratch.File("Data/none.data"), back, count), InsiderCacheResult::kMissing);
}

}  // namespace
}  // namespace kiv::test
