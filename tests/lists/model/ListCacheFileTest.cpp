/*
 * Checks ListCacheFile, which keeps a serialised KivNetPack under the data folder behind a lead
 * word chosen by its layout: none, a 16-bit kind or a 32-bit data type, written little-endian.
 * Each layout is written and read back byte for byte. Each refused file returns its reason, leaves
 * the caller's pack untouched and is kept or deleted as its case expects. It also emits exactly
 * one trace line naming the path and the reason. Missing files, a folder in a file's place, a file
 * above the size bound and a write whose folder cannot be made close the suite.
 */
#include "lists/model/ListCacheFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "data/CachePath.h"
#include "net/FieldIds.h"
#include "net/StockId.h"
#include "platform/sys/Trace.h"
#include "tests/support/CacheFileWriters.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"

namespace kiv {
namespace {

// Two rows of a list reply: code and a 16-byte name.
KivNetPack ListCacheRows() {
  // Each name is written as a fixed 16-byte, zero-padded text, so both rows have the same width
  // whatever the digits.
  KivNetPack pack;
  const StockId ids[] = {MakeStockId(600000, kMarketShanghai), MakeStockId(2, kMarketShenzhen)};
  for (int row = 0; row < 2; ++row) {
    EXPECT_TRUE(pack.SetInt32(static_cast<int32_t>(ids[row]), FIELD_STOCK_ID, row));
    char name[16] = {};
    std::snprintf(name, sizeof name, "row %d", row);
    EXPECT_TRUE(pack.SetText(name, sizeof name, FIELD_STOCK_NAME, row));
  }
  return pack;
}

std::string Serialised(const KivNetPack& pack) {
  std::string bytes;
  EXPECT_TRUE(pack.GetAllPackData(bytes));
  return bytes;
}

// Missing paths and directories both give false, which lets the refusal test tell a deleted file
// from a kept one.
bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The data folder points into a folder of the test's own; trace lines are
// kept.
class ListCacheFileTest : public ::testing::Test {
 protected:
  // Pointing the data folder at the scratch folder makes every InDataFolder path land under
  // Data(). The sink gathers each trace line so a test can count and search them.
  void SetUp() override {
    SetDataFolder(Data());
    SetTraceSinkForTesting([this](const std::string& line) {
      std::lock_guard<std::mutex> hold(traceMutex_);
      traces_.push_back(line);
    });
  }
  // Undoes both settings, so no later test writes into this folder or this vector.
  void TearDown() override {
    SetTraceSinkForTesting(nullptr);
    SetDataFolder("");
  }
  std::string Data() const { return folder_.File("Data"); }
  std::vector<std::string> Traces() {
    std::lock_guard<std::mutex> hold(traceMutex_);
    return traces_;
  }

  test::ScratchFolder folder_{"listcache"};
  // traceMutex_ guards traces_ between the sink and Traces(), which hands back a copy.
  std::mutex traceMutex_;
  std::vector<std::string> traces_;
};

struct LayoutCase {
  const char* name;
  ListCacheLayout layout;
  std::string lead;  // the bytes before the pack
};

class ListCacheFileLayoutTest : public ListCacheFileTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ListCacheFileLayoutTest, WritesTheLeadWordAndThePackAndReadsThemBack) {
  const LayoutCase& c = GetParam();
  // In a folder that does not exist yet, as the sector files' market folders.
  const ListCacheFile file = ListCacheFile::InDataFolder("sz/list.data", c.layout);
  EXPECT_EQ(file.Path(), Data() + "/sz/list.data");
  const KivNetPack rows = ListCacheRows();
  ASSERT_TRUE(test::WriteListCache(file, rows));
  // The file is the lead bytes followed by the pack's own serialisation. For example, Kind(0x0201)
  // leads with 01 02, and DataType(20000037), which is 0x01312D25, leads with 25 2D 31 01.
  EXPECT_EQ(test::ReadFileBytes(file.Path()), c.lead + Serialised(rows));

  KivNetPack read;
  ASSERT_EQ(file.Read(read), ListCacheResult::kLoaded);
  EXPECT_EQ(Serialised(read), Serialised(rows));
  EXPECT_EQ(read.GetInt32(FIELD_STOCK_ID, 1), static_cast<int32_t>(MakeStockId(2, kMarketShenzhen)));
  EXPECT_TRUE(Traces().empty());
  // An empty pack is a file too, read back unless the layout's minimum
  // keeps such a short file out.
  ASSERT_TRUE(test::WriteListCache(file, KivNetPack()));
  // read still holds the two rows from the first read. A refused short file therefore leaves two
  // records, while an accepted empty pack replaces them with none.
  const bool longEnough = c.lead.size() + KivNetPack::kHeaderSize >= c.layout.minimumSize;
  ASSERT_EQ(file.Read(read), longEnough ? ListCacheResult::kLoaded : ListCacheResult::kTooShort);
  EXPECT_EQ(read.GetRecordCount(), longEnough ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ListCacheFileLayoutTest,
    ::testing::Values(
        LayoutCase{"Bare", ListCacheLayout::Bare(), ""},
        LayoutCase{"Kind", ListCacheLayout::Kind(1), std::string("\x01\x00", 2)},
        LayoutCase{"KindIgnored", ListCacheLayout::Kind(0x0201, ListCacheForeign::kIgnore), std::string("\x01\x02", 2)},
        LayoutCase{"DataType", ListCacheLayout::DataType(20000037), std::string("\x25\x2D\x31\x01", 4)},
        LayoutCase{"DataTypeWithMinimum", ListCacheLayout::DataType(20000038, ListCacheForeign::kDelete, 74),
                   std::string("\x26\x2D\x31\x01", 4)}),
    test::CaseName());

struct RefusalCase {
  const char* name;
  ListCacheLayout layout;
  // The file's bytes, from the bytes a write of the rows gives.
  std::function<std::string(const std::string& good)> bytes;
  ListCacheResult result;
  bool fileStays;
};

class ListCacheFileRefusalTest : public ListCacheFileTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ListCacheFileRefusalTest, RefusesTheFileLeavingThePackAsItWas) {
  const RefusalCase& c = GetParam();
  const ListCacheFile file = ListCacheFile::InDataFolder("list.data", c.layout);
  std::string good;
  // Encode gives the bytes a write would put on disk, and each case then alters them. The data
  // folder is made by hand because nothing here writes through the file.
  ASSERT_TRUE(file.Encode(ListCacheRows(), good));
  ::mkdir(Data().c_str(), 0755);
  const std::string bytes = c.bytes(good);
  test::WriteFileBytes(file.Path(), bytes);

  KivNetPack shown;
  // A pack holding one known row stands for what the list already shows, and its serialisation
  // must be the same after the refused read.
  ASSERT_TRUE(shown.SetInt32(7, FIELD_STOCK_ID, 0));
  const std::string before = Serialised(shown);
  EXPECT_EQ(file.Read(shown), c.result);
  EXPECT_EQ(Serialised(shown), before);
  // Only the foreign cases without kIgnore expect the file gone; every other refusal expects it
  // kept byte for byte.
  EXPECT_EQ(IsFile(file.Path()), c.fileStays);
  if (c.fileStays) {
    EXPECT_EQ(test::ReadFileBytes(file.Path()), bytes);
  }
  // One line says which file and why.
  const std::vector<std::string> traces = Traces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_NE(traces[0].find(file.Path()), std::string::npos) << traces[0];
  EXPECT_NE(traces[0].find(ListCacheFile::Describe(c.result)), std::string::npos) << traces[0];
}

// The file with another u16 lead word, little-endian.
std::string WithLead16(uint16_t lead, const std::string& good) {
  std::string bytes = good;
  // Overwrites only the first two bytes, low byte first, so 0x0101 becomes 01 01 and the pack
  // after them is unchanged.
  bytes[0] = static_cast<char>(lead & 0xFF);
  bytes[1] = static_cast<char>(lead >> 8);
  return bytes;
}

// LeadWordAlone keeps only the four lead bytes, so it is too short. Torn drops the last byte and
// Padded adds one, and both give kBadPack. The lead 24 2D 31 01 is 20000036, one below the
// layout's type. The kind read from a file led by 26 2D is 0x2D26, not 0x2D25.
INSTANTIATE_TEST_SUITE_P(
    Files, ListCacheFileRefusalTest,
    ::testing::Values(
        RefusalCase{"Empty", ListCacheLayout::Bare(), [](const std::string&) { return std::string(); },
                    ListCacheResult::kTooShort, true},
        RefusalCase{"LeadWordAlone", ListCacheLayout::DataType(20000037),
                    [](const std::string& good) { return good.substr(0, 4); }, ListCacheResult::kTooShort, true},
        // Below the minimum the lead word is not even looked at: the file
        // waits for the next write.
        RefusalCase{"BelowTheMinimumWithAnotherLead",
                    ListCacheLayout::DataType(20000037, ListCacheForeign::kDelete, 999),
                    [](const std::string& good) { return "XXXX" + good.substr(4); }, ListCacheResult::kTooShort, true},
        RefusalCase{"Torn", ListCacheLayout::DataType(20000037),
                    [](const std::string& good) { return good.substr(0, good.size() - 1); }, ListCacheResult::kBadPack,
                    true},
        RefusalCase{"Padded", ListCacheLayout::Kind(0), [](const std::string& good) { return good + '\0'; },
                    ListCacheResult::kBadPack, true},
        RefusalCase{"RowCountTooLarge", ListCacheLayout::Bare(),
                    [](const std::string& good) {
                      std::string bad = good;
                      bad[4] = 3;  // three rows announced, two present
                      return bad;
                    },
                    ListCacheResult::kBadPack, true},
        RefusalCase{"NotAPack", ListCacheLayout::Bare(), [](const std::string&) { return std::string(40, '\xFF'); },
                    ListCacheResult::kBadPack, true},
        RefusalCase{"AnotherDataTypeDeleted", ListCacheLayout::DataType(20000037),
                    [](const std::string& good) { return "\x24\x2D\x31\x01" + good.substr(4); },
                    ListCacheResult::kForeign, false},
        RefusalCase{"AnotherKindDeleted", ListCacheLayout::Kind(1),
                    [](const std::string& good) { return WithLead16(0x0101, good); }, ListCacheResult::kForeign, false},
        RefusalCase{"AnotherKindIgnored", ListCacheLayout::Kind(1, ListCacheForeign::kIgnore),
                    [](const std::string& good) { return WithLead16(0, good); }, ListCacheResult::kForeign, true},
        // A file of the other lead width: the word read is another.
        RefusalCase{"DataTypeFileReadAsKind", ListCacheLayout::Kind(0x2D25),
                    [](const std::string& good) { return "\x26\x2D\x31\x01" + good.substr(2); },
                    ListCacheResult::kForeign, false}),
    test::CaseName());

TEST_F(ListCacheFileTest, MissingFilesAndFolderNamesAreNotRead) {
  const ListCacheFile missing = ListCacheFile::InDataFolder("none.data", ListCacheLayout::Bare());
  KivNetPack pack;
  EXPECT_EQ(missing.Read(pack), ListCacheResult::kMissing);
  EXPECT_TRUE(Traces().empty());  // a first start has no files: nothing to say

  // A directory at the file's path also reads as kMissing, but unlike an absent file it leaves one
  // trace line and is not removed.
  ASSERT_TRUE(std::filesystem::create_directories(Data() + "/folder.data"));
  const ListCacheFile folder = ListCacheFile::InDataFolder("folder.data", ListCacheLayout::Bare());
  EXPECT_EQ(folder.Read(pack), ListCacheResult::kMissing);
  EXPECT_EQ(Traces().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(Data() + "/folder.data"));
}

TEST_F(ListCacheFileTest, AFileAboveTheBoundIsNotRead) {
  const ListCacheFile file = ListCacheFile::InDataFolder("huge.data", ListCacheLayout::Bare());
  ::mkdir(Data().c_str(), 0755);
  test::WriteFileBytes(file.Path(), "");
  // truncate stretches the empty file to one byte past kListCacheMaxBytes without writing data.
  // The size alone must therefore bring kTooLarge, and the file is kept.
  ASSERT_EQ(::truncate(file.Path().c_str(), static_cast<off_t>(kListCacheMaxBytes) + 1), 0);
  KivNetPack pack;
  EXPECT_EQ(file.Read(pack), ListCacheResult::kTooLarge);
  EXPECT_TRUE(IsFile(file.Path()));
  // The trace gives the file's size, not the nothing read of it.
  ASSERT_EQ(Traces().size(), 1u);
  EXPECT_NE(Traces()[0].find("too large (" + std::to_string(kListCacheMaxBytes + 1) + " bytes)"), std::string::npos)
      << Traces()[0];
}

TEST_F(ListCacheFileTest, AWriteThatCannotBeMadeKeepsNothingHalfWritten) {
  // The data folder's place is taken by a file.
  test::WriteFileBytes(Data(), "not a folder");
  const ListCacheFile file = ListCacheFile::InDataFolder("list.data", ListCacheLayout::Bare());
  // The folder for list.data cannot be made, so the write fails, the blocking file keeps its bytes
  // and one trace line reports it.
  EXPECT_FALSE(test::WriteListCache(file, ListCacheRows()));
  EXPECT_EQ(test::ReadFileBytes(Data()), "not a folder");
  EXPECT_EQ(Traces().size(), 1u);
}

}  // namespace
}  // namespace kiv
