// The package list as the updater reads it from the server or from
// data.dat: which files are accepted and which are refused (with nothing
// read from them), and which records the comparison of two lists fetches.
#include "updater/format/PackageList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/updater/PackageListMaker.h"

namespace kiv::test {
namespace {

// --- Reading --------------------------------------------------------------

struct ReadCase {
  std::string name;
  std::function<PackageListMaker()> make;
  int32_t expectedType;
  PackageListStatus status;
  size_t records;  // read when accepted
};

// Every read case that is not built by hand starts from this list: type 3, one record at the root
// and one two folders down. Each edited case therefore differs from a list that reads cleanly by
// the field its edit changes.
PackageListMaker TwoRecords() {
  PackageListMaker list;
  list.type = 3;
  list.records = {Record("RYKIVDesk", "\\", 2, 0), Record("x.dll", "\\plugins\\x", 1, 7)};
  return list;
}

// This returns a factory rather than a maker, so the edit runs on a fresh TwoRecords() at every
// call. The edit is copied into the lambda and must take the maker by reference.
template <class Edit>
std::function<PackageListMaker()> TwoRecordsWith(Edit edit) {
  return [edit] {
    PackageListMaker list = TwoRecords();
    edit(list);
    return list;
  };
}

class PackageListReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PackageListReadTest, AcceptsOnlyAWholeSoundList) {
  const ReadCase& c = GetParam();
  // records starts non-empty. A refused list must leave it empty, and an accepted one must replace
  // what was there, not append to it. So the expected size is c.records on kOk and 0 otherwise.
  std::vector<PackageRecord> records = {Record("left over", "\\", 9, 9)};
  // make() rebuilds the same bytes each time. The second read inside the message runs only when
  // the check fails, and only names the status it got.
  EXPECT_EQ(ReadPackageList(c.make().Bytes(), c.expectedType, &records), c.status)
      << PackageListStatusName(ReadPackageList(c.make().Bytes(), c.expectedType, &records));
  EXPECT_EQ(records.size(), c.status == PackageListStatus::kOk ? c.records : 0u);
}

// A case's records count is checked only when its status is kOk. For every other status the vector
// must come back empty.
INSTANTIATE_TEST_SUITE_P(
    Lists, PackageListReadTest,
    ::testing::Values(
        ReadCase{"two records", TwoRecords, 3, PackageListStatus::kOk, 2},
        ReadCase{"size 0 whose stream inflates to nothing is an empty list",
                 [] {
                   // A default maker is read with expected type 0. Unlike the next case, its size
                   // 0 still has a stream behind it, and it is accepted as an empty list.
                   PackageListMaker list;
                   return list;
                 },
                 0, PackageListStatus::kOk, 0},
        ReadCase{"size 0 without any stream", TwoRecordsWith([](PackageListMaker& l) {
                   // Dropping both the records and the stream leaves size 0 with no compressed
                   // bytes at all. That is kBadStream, not an empty list.
                   l.records.clear();
                   l.stream = std::string();
                 }),
                 3, PackageListStatus::kBadStream, 0},
        ReadCase{"magic in lower case", TwoRecordsWith([](PackageListMaker& l) { l.magic = "kivdataUPPCBTOU"; }), 3,
                 PackageListStatus::kOk, 2},
        ReadCase{"magic without its zero, reserved bytes after it", TwoRecordsWith([](PackageListMaker& l) {
                   // This is one character longer than the accepted magic, so no zero fits in the
                   // magic field. The 24 reserved bytes after it are filled with 'r', so no zero
                   // follows there either.
                   l.magic = "KIVDATAUPPCBTOUX";
                   l.reserved = std::string(24, 'r');
                 }),
                 3, PackageListStatus::kBadMagic, 0},
        ReadCase{"magic with one letter changed",
                 TwoRecordsWith([](PackageListMaker& l) { l.magic = "KIVDATAUPPCBTOV"; }), 3,
                 PackageListStatus::kBadMagic, 0},
        ReadCase{"another type", TwoRecords, 4, PackageListStatus::kWrongType, 0},
        ReadCase{"type 0 against a config without Type", TwoRecordsWith([](PackageListMaker& l) { l.type = 0; }), 0,
                 PackageListStatus::kOk, 2},
        ReadCase{"size beyond the bound though a whole number of records", TwoRecordsWith([](PackageListMaker& l) {
                   // The size is a whole number of records, just one past kMaxPackageRecords. Only
                   // the record bound can refuse it; the all-ones case next also covers a size
                   // that would overflow.
                   l.declaredSize = static_cast<uint32_t>((kMaxPackageRecords + 1) * kPackageRecordBytes);
                 }),
                 3, PackageListStatus::kBadSize, 0},
        ReadCase{"size of all ones", TwoRecordsWith([](PackageListMaker& l) { l.declaredSize = 0xFFFFFFFFu; }), 3,
                 PackageListStatus::kBadSize, 0},
        ReadCase{"size not a multiple of 528",
                 TwoRecordsWith([](PackageListMaker& l) { l.body = std::string(1000, 'a'); }), 3,
                 PackageListStatus::kBadSize, 0},
        ReadCase{"stream longer than its size",
                 TwoRecordsWith([](PackageListMaker& l) { l.declaredSize = kPackageRecordBytes; }), 3,
                 PackageListStatus::kStreamTooLong, 0},
        ReadCase{"stream shorter than its size",
                 TwoRecordsWith([](PackageListMaker& l) { l.declaredSize = 3 * kPackageRecordBytes; }), 3,
                 PackageListStatus::kBadStream, 0},
        ReadCase{"stream cut before its end", TwoRecordsWith([](PackageListMaker& l) { l.cutStream = 6; }), 3,
                 PackageListStatus::kBadStream, 0},
        ReadCase{"bytes after the stream", TwoRecordsWith([](PackageListMaker& l) { l.trailing = "x"; }), 3,
                 PackageListStatus::kTrailingBytes, 0},
        ReadCase{"body that is no zlib stream",
                 TwoRecordsWith([](PackageListMaker& l) { l.stream = std::string(200, '\x55'); }), 3,
                 PackageListStatus::kBadStream, 0},
        ReadCase{"name filling its field without a zero", TwoRecordsWith([](PackageListMaker& l) {
                   // The whole body is replaced by one raw record whose name takes all
                   // kPackageTextBytes of its field, leaving no room for a terminating zero.
                   l.body = RawRecord(std::string(kPackageTextBytes, 'n'), "\\", 1, 0);
                 }),
                 3, PackageListStatus::kUnterminatedText, 0},
        ReadCase{"dir filling its field without a zero", TwoRecordsWith([](PackageListMaker& l) {
                   // One backslash plus kPackageTextBytes - 1 letters is exactly the field's
                   // width, so the dir also lacks its zero.
                   l.body = RawRecord("a.dll", "\\" + std::string(kPackageTextBytes - 1, 'd'), 1, 0);
                 }),
                 3, PackageListStatus::kUnterminatedText, 0}),
    CaseName());

// Anything shorter than kPackageHeaderBytes, the empty string included, is kShortHeader. A bare
// header with nothing after it passes that check and fails on the stream instead. records stays
// empty through all three reads.
TEST(PackageListFileTest, RefusesAFileShorterThanItsHeader) {
  std::vector<PackageRecord> records;
  const std::string whole = TwoRecords().Bytes();
  EXPECT_EQ(ReadPackageList(whole.substr(0, kPackageHeaderBytes - 1), 3, &records), PackageListStatus::kShortHeader);
  EXPECT_EQ(ReadPackageList(std::string(), 3, &records), PackageListStatus::kShortHeader);
  EXPECT_EQ(ReadPackageList(whole.substr(0, kPackageHeaderBytes), 3, &records), PackageListStatus::kBadStream);
  EXPECT_TRUE(records.empty());
}

// The zero padding alone would give kTrailingBytes. Getting kTooLarge shows the file size is
// checked before anything else.
TEST(PackageListFileTest, RefusesAFileLargerThanAnyListWithoutReadingIt) {
  std::string huge = TwoRecords().Bytes();
  huge.resize(kMaxPackageFileBytes + 1, '\0');
  std::vector<PackageRecord> records;
  EXPECT_EQ(ReadPackageList(huge, 3, &records), PackageListStatus::kTooLarge);
}

// This round-trips edge values: a GBK name, a dir ending in a character whose trail byte is a
// backslash, the int32 extremes as versions, a name one byte short of its field, and a negative
// type.
TEST(PackageListFileTest, WritesWhatItReadsBackWithChineseNamesAndVersions) {
  // "升级.dll" in GBK, and a dir whose last character's trail byte is '\'.
  const std::vector<PackageRecord> records = {Record("\xC9\xFD\xBC\xB6.dll", "\\", 3, -1),
                                              Record("a", "\\sub\\\x95\x5C", INT32_MAX, INT32_MIN),
                                              Record(std::string(kPackageTextBytes - 1, 'n'), "\\", 0, 0)};
  std::string file;
  // The same type, -7, must be passed to the read, or it would report kWrongType.
  ASSERT_TRUE(WritePackageList(records, -7, &file));
  std::vector<PackageRecord> read;
  ASSERT_EQ(ReadPackageList(file, -7, &read), PackageListStatus::kOk);
  ASSERT_EQ(read.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(read[i].name, records[i].name);
    EXPECT_EQ(read[i].dir, records[i].dir);
    EXPECT_EQ(read[i].major, records[i].major);
    EXPECT_EQ(read[i].minor, records[i].minor);
  }
  // Reserved bytes are written as zeros.
  EXPECT_EQ(file.substr(kPackageReservedOffset, 24), std::string(24, '\0'));
}

// A text of exactly kPackageTextBytes leaves no room for its zero, so the write fails. file held
// "old" beforehand, and a failed write must leave it empty.
TEST(PackageListFileTest, RefusesToWriteATextThatDoesNotFitItsField) {
  std::string file = "old";
  EXPECT_FALSE(WritePackageList({Record(std::string(kPackageTextBytes, 'n'), "\\", 1, 0)}, 0, &file));
  EXPECT_TRUE(file.empty());
  // The length 4 is given explicitly so the embedded zero stays in the dir. A zero-terminated
  // field cannot hold it, so the write is refused.
  EXPECT_FALSE(WritePackageList({Record("a", std::string("\\a\0b", 4), 1, 0)}, 0, &file));
}

// --- Comparing ------------------------------------------------------------

struct DiffCase {
  std::string name;
  std::vector<PackageRecord> installed;
  std::vector<PackageRecord> current;
  std::vector<std::string> fetched;  // names, in order
};

class PackageDiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(PackageDiffTest, FetchesWhatIsNewOrNewer) {
  const DiffCase& c = GetParam();
  std::vector<PackageRecord> updates = {Record("left over", "\\", 1, 1)};
  // updates starts with a left-over record, so comparing names also shows it was cleared. The
  // return value is 1 in every case.
  EXPECT_EQ(DiffPackageLists(c.installed, c.current, &updates), 1);
  std::vector<std::string> names;
  // Only the names of the fetched records are compared, in order. Their dirs and versions are not
  // checked here.
  for (const PackageRecord& r : updates) names.push_back(r.name);
  EXPECT_EQ(names, c.fetched);
}

const char kRoot[] = "\\";

// A record's identity is its name and dir, folded for case everywhere except GBK trail bytes. It
// is fetched when no installed record shares that identity, or when any installed copy is older.
// For example, installed 1.9 against current 2.0 is fetched, because the major decides before the
// minor does.
INSTANTIATE_TEST_SUITE_P(
    Lists, PackageDiffTest,
    ::testing::Values(
        DiffCase{"newer minor of the same file in another case",
                 {Record("a.dll", kRoot, 1, 5)},
                 {Record("A.DLL", kRoot, 1, 6)},
                 {"A.DLL"}},
        DiffCase{"same version", {Record("a.dll", kRoot, 1, 5)}, {Record("A.DLL", kRoot, 1, 5)}, {}},
        DiffCase{"newer major with a smaller minor",
                 {Record("a.dll", kRoot, 1, 9)},
                 {Record("a.dll", kRoot, 2, 0)},
                 {"a.dll"}},
        DiffCase{"older major with a larger minor", {Record("a.dll", kRoot, 2, 0)}, {Record("a.dll", kRoot, 1, 9)}, {}},
        DiffCase{"twice installed, the second older: fetched once",
                 {Record("a.dll", kRoot, 1, 6), Record("a.dll", kRoot, 1, 4)},
                 {Record("a.dll", kRoot, 1, 5)},
                 {"a.dll"}},
        DiffCase{"twice installed, neither older",
                 {Record("a.dll", kRoot, 1, 6), Record("A.dll", kRoot, 1, 5)},
                 {Record("a.dll", kRoot, 1, 5)},
                 {}},
        DiffCase{"nothing installed: every current record, in order",
                 {},
                 {Record("b", kRoot, 0, 0), Record("a", kRoot, 0, 0)},
                 {"b", "a"}},
        DiffCase{"the same name in another folder is another file",
                 {Record("a.dll", kRoot, 1, 5)},
                 {Record("a.dll", "\\sub", 1, 5)},
                 {"a.dll"}},
        DiffCase{"a folder compared without regard to case",
                 {Record("a.dll", "\\Sub\\X", 1, 5)},
                 {Record("a.dll", "\\sub\\x", 1, 5)},
                 {}},
        DiffCase{"only installed: left alone",
                 {Record("old.dll", kRoot, 1, 0)},
                 {Record("new.dll", kRoot, 1, 0)},
                 {"new.dll"}},
        // 0xB0 0x41 and 0xB0 0x61 are two different Chinese characters.
        DiffCase{"a trail byte that looks like a letter is not folded",
                 {Record("\xB0\x41.dll", kRoot, 1, 0)},
                 {Record("\xB0\x61.dll", kRoot, 1, 0)},
                 {"\xB0\x61.dll"}},
        DiffCase{"name and dir do not run into each other",
                 {Record("ab", "\\c", 1, 0)},
                 {Record("a", "\\bc", 1, 0)},
                 {"a"}}),
    CaseName());

// The comparison as a scan of the installed list for every current record:
// what the index must agree with.
std::vector<PackageRecord> DiffByScan(const std::vector<PackageRecord>& installed,
                                      const std::vector<PackageRecord>& current) {
  // With nothing installed, every current record is new and is returned in the server's order.
  if (installed.empty()) return current;
  std::vector<PackageRecord> updates;
  for (const PackageRecord& c : current) {
    bool known = false;
    bool fetch = false;
    // Every installed record with the same identity is compared. One older copy is enough to
    // fetch, even when another copy is equal or newer.
    for (const PackageRecord& i : installed) {
      if (PackageIdentityKey(i) != PackageIdentityKey(c)) continue;
      known = true;
      if (IsOlderVersion(i, c)) {
        fetch = true;
        break;
      }
    }
    // Installed records that are absent from the current list add nothing to updates.
    if (fetch || !known) updates.push_back(c);
  }
  return updates;
}

TEST(PackageDiffAgreementTest, TheIndexFetchesWhatTheScanOfTheInstalledListFetches) {
  // A fixed seed keeps the 300 rounds the same from run to run, so the round named in a failure
  // can be replayed.
  std::mt19937 random(23);
  // Case variants of names and dirs, plus the two GBK names whose trail bytes differ only in case,
  // make identities collide often.
  const char* names[] = {"a.dll", "A.dll", "b.exe", "B.EXE", "c", "\xB0\x41", "\xB0\x61"};
  const char* dirs[] = {"\\", "\\sub", "\\SUB", "\\sub\\x"};
  auto pick = [&](int count) {
    std::vector<PackageRecord> list;
    for (int i = 0; i < count; ++i) {
      // Both version parts range over 0 to 2, so equal, older and newer pairs can all occur.
      list.push_back(Record(names[random() % 7], dirs[random() % 4], static_cast<int32_t>(random() % 3),
                            static_cast<int32_t>(random() % 3)));
    }
    return list;
  };
  for (int round = 0; round < 300; ++round) {
    // Each list holds 0 to 11 records, so either list can be empty, including the empty installed
    // list the scan handles separately.
    const std::vector<PackageRecord> installed = pick(static_cast<int>(random() % 12));
    const std::vector<PackageRecord> current = pick(static_cast<int>(random() % 12));
    std::vector<PackageRecord> updates;
    DiffPackageLists(installed, current, &updates);
    const std::vector<PackageRecord> expected = DiffByScan(installed, current);
    // The sizes must agree before elements are compared. Each element is then compared by identity
    // key, position by position.
    ASSERT_EQ(updates.size(), expected.size()) << "round " << round;
    for (size_t i = 0; i < updates.size(); ++i) {
      EXPECT_EQ(PackageIdentityKey(updates[i]), PackageIdentityKey(expected[i])) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace kiv::test
