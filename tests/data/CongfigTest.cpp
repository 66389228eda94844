// The per-user configuration store: its file, its checks against the
// offered servers, its setters, and the server-list thread.
#include "data/Congfig.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/IpConfigTable.h"
#include "platform/sys/DiskFull.h"
#include "platform/sys/FileMapping.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserStoreSupport.h"

namespace {

using kiv::test::ReadFileBytes;
using kiv::test::WriteFileBytes;

// Every store file has this size: the body length 0x1E00000 (31457280), stored at offset 8, plus
// the 12-byte header, gives 31457292.
constexpr size_t kFileSize = 31457292;

// Two data servers and a DJGIp row. The store counts two servers, and the DJGIp address ends up in
// the record read back at offset 1620.
const char kTwoServers[] =
    "Data1Ip,10.0.0.1&上海电信一\n"
    "Data2Ip,10.0.0.2&上海联通二\n"
    "DJGIp,127.0.0.1:8080&董监高\n";

// memcpy reads four bytes at any offset without an unaligned access; the value is in host byte
// order.
uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

uint16_t Half(const std::string& bytes, size_t at) {
  uint16_t v;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// The used part of a configuration file; the rest is a hole.
std::string Head(const std::string& path) { return kiv::test::StoreFileHead(path); }

// Writes the used part and extends the file to `size` with a hole.
void WriteSparse(const std::string& path, const std::string& head, size_t size) {
  // The head is cut to size first, so a size below the head, such as the 100-byte case, leaves
  // only that many bytes.
  WriteFileBytes(path, head.substr(0, std::min(head.size(), size)));
  std::filesystem::resize_file(path, size);
}

// The record is zeroed before at most 39 bytes of each text are copied, so both texts stay
// terminated.
ServerRecord Record(const char* address, const char* label) {
  ServerRecord r;
  std::memset(&r, 0, sizeof(r));
  std::strncpy(r.address, address, 39);
  std::strncpy(r.label, label, 39);
  return r;
}

// A store over a scratch folder with its own address table and no thread.
class CongfigTest : public ::testing::Test {
 protected:
  CongfigOptions Options() { return kiv::test::ScratchStoreOptions(folder_.path().string(), &table_); }
  std::string ConfigFile() const { return folder_.File("user.dat"); }
  // Clearing the table means the next store loaded with it does not hold on to an earlier list.
  void WriteList(const std::string& csv) {
    WriteFileBytes(folder_.File("IPConfig.CSV"), csv);
    table_.Clear();
  }

  kiv::test::ScratchFolder folder_;
  CIpConfigTable table_;
};

TEST_F(CongfigTest, CreatesASparseFileWithTheDefaults) {
  WriteList(kTwoServers);
  CCongfig store(Options());
  ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);

  struct stat info;
  ASSERT_EQ(stat(ConfigFile().c_str(), &info), 0);
  EXPECT_EQ(static_cast<size_t>(info.st_size), kFileSize);
  EXPECT_LT(static_cast<size_t>(info.st_blocks) * 512, size_t(1) << 20);  // a hole, not 30 MB of zeros

  const std::string bytes = Head(ConfigFile());
  EXPECT_EQ(Half(bytes, 0), 1);
  EXPECT_EQ(Half(bytes, 2), 1);
  EXPECT_EQ(Word(bytes, 4), 2348u);
  EXPECT_EQ(Word(bytes, 8), 0x1E00000u);
  // Server records are 80 bytes from offset 12, with the address at +0 and the label at +40.
  // Twenty of them end at 1612, where the count sits, followed by the current index at 1616. The
  // record at 1620 ends at 1700, where the averages begin.
  EXPECT_STREQ(bytes.c_str() + 12, "10.0.0.1");
  EXPECT_STREQ(bytes.c_str() + 52, "上海电信一");
  EXPECT_STREQ(bytes.c_str() + 92, "10.0.0.2");
  EXPECT_EQ(Word(bytes, 1612), 2u);
  EXPECT_EQ(Word(bytes, 1616), 1u);
  EXPECT_STREQ(bytes.c_str() + 1620, "127.0.0.1:8080");
  // Five period and colour pairs repeat for both groups of each of the eight 80-byte slots, so the
  // averages run from 1700 to 2340, where the first option word lies.
  const uint32_t averages[] = {5, 0x0BFFFF, 10, 0xFF80FF, 20, 0x00E600, 30, 0xF4E202, 0, 0x0000FF};
  for (int slot = 0; slot < 8; ++slot) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Word(bytes, 1700 + 80 * slot + 4 * i), averages[i % 10]);
  }

  ServerRecord current;
  ASSERT_EQ(store.GetCurrentServer(current), 1);
  // The current record is the first default one, and its label is kind 1.
  EXPECT_EQ(CCongfig::ServerLabelKind(current), 1);
  store.Close();

  // The next open raises the revision and keeps the settings.
  CCongfig again(Options());
  ASSERT_EQ(again.Load(ConfigFile(), "KivCfg"), 1);
  // It starts at 7, so the later read must overwrite it.
  uint32_t option = 7;
  ASSERT_EQ(again.SetKLineOption1(0xABCD), 1);
  again.Close();
  EXPECT_EQ(Half(Head(ConfigFile()), 2), 2);
  EXPECT_EQ(Word(Head(ConfigFile()), 2344), 0xABCDu);
  CCongfig third(Options());
  ASSERT_EQ(third.Load(ConfigFile(), "KivCfg"), 1);
  ASSERT_EQ(third.GetKLineOption1(option), 1);
  EXPECT_EQ(option, 0xABCDu);
}

TEST_F(CongfigTest, ServerRecordsRotateAndStayInRange) {
  WriteList(kTwoServers);
  CCongfig store(Options());
  ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
  ServerRecord r;
  // Setting slot 2 this way also makes it current, which is why NextServer then wraps to slot 1.
  ASSERT_EQ(store.SetServerAt(Record("10.0.0.2", "上海联通二"), 2), 1);
  ASSERT_EQ(store.NextServer(r), 1);  // count 2, current 2: wraps to 1
  EXPECT_STREQ(r.address, "10.0.0.1");
  ASSERT_EQ(store.GetCurrentServer(r), 1);
  EXPECT_STREQ(r.address, "10.0.0.1");

  // Slots run from 1 to 20, the twenty records before the count; a refused slot leaves the count
  // at 2.
  EXPECT_EQ(store.SetServer(Record("x", "y"), 0), 0);
  EXPECT_EQ(store.SetServer(Record("x", "y"), 21), 0);
  EXPECT_EQ(store.GetServerCount(), 2);
  // Setting slot 5 raises the count to 5, although slots 3 and 4 were never set.
  ASSERT_EQ(store.SetServer(Record("10.0.0.5", "five"), 5), 1);
  EXPECT_EQ(store.GetServerCount(), 5);

  // Texts of 40 bytes are cut to 39 and stay terminated.
  ServerRecord full;
  // Forty bytes with no terminator: the store has to cut the text rather than copy beyond it.
  std::memset(full.address, 'a', 40);
  std::memset(full.label, 'b', 40);
  ASSERT_EQ(store.SetAuxServer(full), 1);
  ASSERT_EQ(store.GetAuxServer(r), 1);
  EXPECT_EQ(std::strlen(r.address), 39u);
  EXPECT_EQ(std::strlen(r.label), 39u);

  // The login record goes through the file and back with its user name and password.
  LoginRecord login;
  std::memset(&login, 0, sizeof(login));
  std::strcpy(login.userName, "ry0001");
  std::strcpy(login.password, "secret");
  ASSERT_EQ(store.SetLoginRecord(login), 1);
  LoginRecord back;
  ASSERT_EQ(store.GetLoginRecord(back), 1);
  EXPECT_STREQ(back.userName, "ry0001");
  EXPECT_STREQ(back.password, "secret");
}

TEST_F(CongfigTest, NothingStoredMeansNoNextServer) {
  // An empty list gives count 0, so there is no current record to return or advance from.
  WriteList("");
  CCongfig store(Options());
  ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
  ServerRecord r;
  EXPECT_EQ(store.NextServer(r), 0);
  EXPECT_EQ(store.GetCurrentServer(r), 0);
  EXPECT_EQ(store.GetServerCount(), 0);
}

// Group 2 of slot 3 is bytes 1700 + 2*80 + 40 up to + 80. Slots are numbered from 1; group 1 takes
// the first 40 bytes of a slot and group 2 the next 40.
TEST_F(CongfigTest, MovingAverageGroupsTouchOnlyTheirHalf) {
  WriteList(kTwoServers);
  CCongfig store(Options());
  ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
  MASlot table[8];
  // Every word becomes 0x11111111, so after the write a byte differs only where it was not already
  // 0x11.
  std::memset(table, 0x11, sizeof(table));
  const std::string before = Head(ConfigFile());
  ASSERT_EQ(store.SetMAParams(table, 2, 3), 1);
  const std::string after = Head(ConfigFile());
  for (size_t i = 0; i < before.size(); ++i) {
    const bool inHalf = i >= 1700 + 160 + 40 && i < 1700 + 160 + 80;
    EXPECT_EQ(before[i] != after[i], inHalf && before[i] != 0x11) << "byte " << i;
  }
  MASlot read[8];
  std::memset(read, 0, sizeof(read));
  // Reading slot 3, group 2 fills read[2].group2 and nothing else.
  ASSERT_EQ(store.GetMAParams(read, 2, 3), 1);
  EXPECT_EQ(read[2].group2[4].colour, 0x11111111u);
  EXPECT_EQ(read[2].group1[0].period, 0);  // group 1 not copied
  // Group 1 of slot 1 still holds the default first period, 5.
  ASSERT_EQ(store.GetMAParams(read, 1, 1), 1);
  EXPECT_EQ(read[0].group1[0].period, 5);

  struct Case {
    int group, slot, result;
  };
  // Groups 1 and 2 need a slot from 1 to 8, while groups 3 and 20 are accepted even with slot 9.
  // Group 0, group 21 and slot 0 with group 1 are refused. Reading and writing answer alike.
  const Case cases[] = {{3, 1, 1}, {20, 9, 1}, {21, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 9, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetMAParams(read, c.group, c.slot), c.result) << c.group << "/" << c.slot;
    EXPECT_EQ(store.SetMAParams(table, c.group, c.slot), c.result) << c.group << "/" << c.slot;
  }
}

TEST_F(CongfigTest, AClosedStoreAnswersZeroButKeepsTheServerTime) {
  // Without a Load, every call backed by the file answers 0, Close included; the server time is
  // held by the store without a file.
  CCongfig store(Options());
  ServerRecord r;
  MASlot table[8];
  uint32_t word;
  LoginRecord login{};
  EXPECT_EQ(store.NextServer(r), 0);
  EXPECT_EQ(store.GetCurrentServer(r), 0);
  EXPECT_EQ(store.SetServer(r, 1), 0);
  EXPECT_EQ(store.SetServerAt(r, 1), 0);
  EXPECT_EQ(store.GetAuxServer(r), 0);
  EXPECT_EQ(store.GetMAParams(table, 1, 1), 0);
  EXPECT_EQ(store.GetKLineOption0(word), 0);
  EXPECT_EQ(store.SetLoginRecord(login), 0);
  EXPECT_EQ(store.Close(), 0);
  store.SetServerTime(1710469800);
  EXPECT_EQ(store.GetServerTime(), 1710469800);
}

TEST_F(CongfigTest, DamagedFilesAreMovedAsideAndANewOneOpensInTheSameLoad) {
  WriteList(kTwoServers);
  {
    CCongfig store(Options());
    ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
  }
  const std::string good = Head(ConfigFile());
  // Copies the good head and overwrites width bytes at one offset, so each case breaks exactly one
  // field.
  const auto patched = [&](size_t at, uint32_t value, size_t width) {
    std::string bytes = good;
    std::memcpy(&bytes[at], &value, width);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    size_t size;
  };
  // Each case has one flaw. The version or its byte is wrong, or the body length disagrees with
  // the file: 112 is 12 + 100, which agrees but is too short for the layout. Otherwise the count
  // or current index is out of range, or the file is cut short or one byte too long.
  const Case cases[] = {
      {"version 2", patched(0, 2, 2), kFileSize},
      {"version byte flipped", patched(0, 0x0101, 2), kFileSize},
      {"body length beyond the file", patched(8, 0x1E00001, 4), kFileSize},
      {"body length too small", patched(8, 100, 4), 112},
      {"count 21", patched(1612, 21, 4), kFileSize},
      {"count -1", patched(1612, 0xFFFFFFFF, 4), kFileSize},
      {"current 0", patched(1616, 0, 4), kFileSize},
      {"current above count", patched(1616, 3, 4), kFileSize},
      {"cut short", good, 100},
      {"longer than its header says", good, kFileSize + 1},
  };
  // A stale file already lies where damaged files go, so the checks below prove it is replaced
  // rather than kept.
  const std::string aside = CCongfig::DamagedFilePath(ConfigFile());
  WriteFileBytes(aside, "an older damaged file");
  for (const Case& c : cases) {
    WriteSparse(ConfigFile(), c.bytes, c.size);
    CCongfig store(Options());
    EXPECT_EQ(store.Load(ConfigFile(), "KivCfg"), 1) << c.what;
    EXPECT_EQ(store.LastLoadOutcome(), CongfigLoadOutcome::kReset) << c.what;
    EXPECT_TRUE(store.IsOpen()) << c.what;
    // What was found is kept aside, whole, in place of the older one.
    ASSERT_TRUE(std::filesystem::exists(aside)) << c.what;
    EXPECT_EQ(std::filesystem::file_size(aside), c.size) << c.what;
    EXPECT_EQ(Head(aside), c.bytes.substr(0, std::min<size_t>({c.bytes.size(), c.size, 2428}))) << c.what;
    // The new store takes what the user sets this run.
    EXPECT_EQ(std::filesystem::file_size(ConfigFile()), kFileSize) << c.what;
    // An option word written at 2340 is read back from disk, showing that the new file is the live
    // store.
    ASSERT_EQ(store.SetKLineOption0(42), 1);
    store.Close();
    EXPECT_EQ(Word(Head(ConfigFile()), 2340), 42u) << c.what;
  }
}

TEST_F(CongfigTest, AFileThatCannotBeReadIsKeptAndTheLoadFails) {
  WriteList(kTwoServers);
  {
    CCongfig store(Options());
    ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
    ASSERT_EQ(store.SetKLineOption0(42), 1);
  }
  const std::string before = Head(ConfigFile());

  // No descriptor left (permission bits would not stop root): the open
  // fails, which says nothing about the file.
  const kiv::test::ChildRun run = kiv::test::RunInChild([&] {
    // dup returns the lowest free descriptor. Closing it and setting the open-file limit to that
    // number leaves the child unable to open anything.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    const rlimit none{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return std::string("setrlimit failed");
    CCongfig store(Options());
    // The child reports its result as text, so the parent can check it once the process has ended.
    return std::to_string(store.Load(ConfigFile(), "KivCfg")) + (store.IsOpen() ? " open" : " closed");
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  EXPECT_EQ(run.report, "0 closed");
  // The file still exists at full size with the same head: a failed open neither moves it aside
  // nor rebuilds it.
  ASSERT_TRUE(std::filesystem::exists(ConfigFile()));
  EXPECT_EQ(std::filesystem::file_size(ConfigFile()), kFileSize);
  EXPECT_EQ(Head(ConfigFile()), before);
  // The failed load stays below 16 MiB of peak memory, about half the file's size.
  ExpectPeakBelow(run, 16 * kiv::test::kMiB);
  {
    // In this process the same file opens normally and still holds the option word 42.
    CCongfig store(Options());
    ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
    uint32_t option = 0;
    ASSERT_EQ(store.GetKLineOption0(option), 1);
    EXPECT_EQ(option, 42u);
  }

  // A folder where the file should be opens but cannot be read: it stays.
  const std::string folderPath = folder_.File("folder.dat");
  std::filesystem::create_directory(folderPath);
  WriteFileBytes(folderPath + "/inside", "kept");
  CCongfig store(Options());
  EXPECT_EQ(store.Load(folderPath, "KivCfg"), 0);
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(kiv::test::ReadFileBytes(folderPath + "/inside"), "kept");
}

TEST_F(CongfigTest, ServersNoLongerOfferedAreRebuiltInPlaceAndTheSettingsStay) {
  const std::string kMovedHost =
      "Data1Ip,10.0.0.7&上海电信一\nData2Ip,10.0.0.2&上海联通二\nDJGIp,127.0.0.1:8080&董监高\n";
  struct Case {
    const char* what;
    std::string csv;
    CongfigLoadOutcome outcome;
  };
  // Any change to a data server's host, label or port, or to the DJGIp port, and any shorter list,
  // causes a rebuild; only the identical list opens as it is.
  const Case cases[] = {
      {"same list", kTwoServers, CongfigLoadOutcome::kOpened},
      {"label changed", "Data1Ip,10.0.0.1&上海电信二\nData2Ip,10.0.0.2&上海联通二\nDJGIp,127.0.0.1:8080&董监高\n",
       CongfigLoadOutcome::kRebuilt},
      {"host moved", kMovedHost, CongfigLoadOutcome::kRebuilt},
      {"data server's port given",
       "Data1Ip,10.0.0.1:7709&上海电信一\nData2Ip,10.0.0.2&上海联通二\nDJGIp,127.0.0.1:8080&董监高\n",
       CongfigLoadOutcome::kRebuilt},
      {"further server's port changed",
       "Data1Ip,10.0.0.1&上海电信一\nData2Ip,10.0.0.2&上海联通二\nDJGIp,127.0.0.1:8081&董监高\n",
       CongfigLoadOutcome::kRebuilt},
      {"one server left", "Data1Ip,10.0.0.3&上海电信一\n", CongfigLoadOutcome::kRebuilt},
      {"empty list", "", CongfigLoadOutcome::kRebuilt},
  };
  LoginRecord login;
  std::memset(&login, 0, sizeof(login));
  std::strcpy(login.userName, "ry0001");
  MASlot averages[8];
  // Group 2 periods are one above group 1's and the colours differ, so swapping groups or slots
  // would change the bytes.
  for (int slot = 0; slot < 8; ++slot) {
    const int periods[5] = {7, 14, 28, 56, 112};
    for (int i = 0; i < 5; ++i) {
      averages[slot].group1[i] = {periods[i], 0x123456u + static_cast<uint32_t>(i)};
      averages[slot].group2[i] = {periods[i] + 1, 0x654321u + static_cast<uint32_t>(i)};
    }
  }
  for (const Case& c : cases) {
    // Removing the file first makes each case start from a store freshly created with kTwoServers.
    std::filesystem::remove(ConfigFile());
    WriteList(kTwoServers);
    {
      CCongfig store(Options());
      ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
      for (int slot = 1; slot <= 8; ++slot) {
        ASSERT_EQ(store.SetMAParams(averages, 1, slot), 1);
        ASSERT_EQ(store.SetMAParams(averages, 2, slot), 1);
      }
      ASSERT_EQ(store.SetKLineOption0(42), 1);
      ASSERT_EQ(store.SetKLineOption1(43), 1);
      ASSERT_EQ(store.SetLoginRecord(login), 1);
      // Slot 2 becomes current, so a rebuild has a current index different from the fresh file's 1
      // to reset.
      ASSERT_EQ(store.SetServerAt(Record("10.0.0.2", "上海联通二"), 2), 1);
    }
    const std::string before = Head(ConfigFile());
    WriteList(c.csv);
    {
      CCongfig store(Options());
      ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1) << c.what;
      EXPECT_EQ(store.LastLoadOutcome(), c.outcome) << c.what;
    }
    const std::string after = Head(ConfigFile());
    // The user's part stays byte for byte: averages, option words, login.
    EXPECT_EQ(after.substr(1700), before.substr(1700)) << c.what;
    if (c.outcome == CongfigLoadOutcome::kOpened) continue;
    // The server part is what a new file made from this list holds.
    std::filesystem::remove(folder_.File("fresh.dat"));
    {
      CCongfig fresh(Options());
      ASSERT_EQ(fresh.Load(folder_.File("fresh.dat"), "KivCfg"), 1);
    }
    // Bytes 12 to 1700 hold the server records, the count, the current index and the record at
    // 1620; they must match a file created from the same list.
    EXPECT_EQ(after.substr(12, 1700 - 12), Head(folder_.File("fresh.dat")).substr(12, 1700 - 12)) << c.what;
    // And the next start finds it sound.
    CCongfig again(Options());
    ASSERT_EQ(again.Load(ConfigFile(), "KivCfg"), 1);
    EXPECT_EQ(again.LastLoadOutcome(), CongfigLoadOutcome::kOpened) << c.what;
    // After the rebuild the current index is 1 again, and that record now carries the label 上海电信二,
    // which is kind 3.
    if (std::string(c.what) == "label changed") {
      ServerRecord r;
      ASSERT_EQ(again.GetCurrentServer(r), 1);
      EXPECT_EQ(CCongfig::ServerLabelKind(r), 3);
    }
  }
}

TEST_F(CongfigTest, TheFileIsTheUsersAloneAndANewOneSaysSo) {
  WriteList(kTwoServers);
  struct stat info;
  {
    CCongfig store(Options());
    ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
    EXPECT_EQ(store.LastLoadOutcome(), CongfigLoadOutcome::kCreated);
  }
  ASSERT_EQ(::stat(ConfigFile().c_str(), &info), 0);
  // A created file has mode 0600, readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A file an earlier version made readable by all is narrowed when opened.
  ASSERT_EQ(::chmod(ConfigFile().c_str(), 0644), 0);
  {
    CCongfig store(Options());
    ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
    EXPECT_EQ(store.LastLoadOutcome(), CongfigLoadOutcome::kOpened);
  }
  ASSERT_EQ(::stat(ConfigFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CongfigTest, AFifoInPlaceOfTheFileIsRefusedAtOnceAndKept) {
  WriteList(kTwoServers);
  // With a FIFO in place of the file, Load must return 0 with kFailed, leave the FIFO where it is,
  // and make no damaged copy.
  ASSERT_EQ(::mkfifo(ConfigFile().c_str(), 0600), 0);
  // Nobody writes to the FIFO: a blocking open would never return.
  const kiv::test::ChildRun run = kiv::test::RunInChild([&] {
    CCongfig store(Options());
    const int loaded = store.Load(ConfigFile(), "KivCfg");
    return std::to_string(loaded) + (store.LastLoadOutcome() == CongfigLoadOutcome::kFailed ? " failed" : " other");
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  EXPECT_EQ(run.report, "0 failed");
  struct stat info;
  ASSERT_EQ(::lstat(ConfigFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_FALSE(std::filesystem::exists(CCongfig::DamagedFilePath(ConfigFile())));
}

TEST_F(CongfigTest, OnAFullDiskTheStoreIsKeptInMemoryForTheSession) {
  WriteList(kTwoServers);
  // Resetting the report first makes DiskFullReported reflect only this case's load.
  kiv::ResetDiskFullReportForTesting();
  struct Case {
    const char* what;
    bool existing;
  };
  for (const Case c : {Case{"a new store", false}, Case{"a store made before", true}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(ConfigFile());
    std::string before;
    if (c.existing) {
      CCongfig made(Options());
      ASSERT_EQ(made.Load(ConfigFile(), "KivCfg"), 1);
      ASSERT_EQ(made.SetKLineOption0(7), 1);
      made.Close();
      before = Head(ConfigFile());
    }
    // Every reservation now fails with ENOSPC, as it would on a full disk; the seam is set only
    // after the earlier store was written.
    kiv::SetReserveSeamForTesting([](const std::string&) { return ENOSPC; });
    CCongfig store(Options());
    ASSERT_EQ(store.Load(ConfigFile(), "KivCfg"), 1);
    EXPECT_EQ(store.GetServerCount(), 2);
    uint32_t option = 0;
    ASSERT_EQ(store.GetKLineOption0(option), 1);
    // A store made before still yields its saved 7, and a new one starts from 0.
    EXPECT_EQ(option, c.existing ? 7u : 0u);
    // Settings still take effect and read back while held in memory.
    ASSERT_EQ(store.SetKLineOption0(9), 1);
    ASSERT_EQ(store.GetKLineOption0(option), 1);
    EXPECT_EQ(option, 9u);
    EXPECT_TRUE(kiv::DiskFullReported());
    store.Close();
    kiv::SetReserveSeamForTesting(nullptr);
    // The file keeps what it held; a new one, holding nothing, is gone.
    EXPECT_EQ(std::filesystem::exists(ConfigFile()), c.existing);
    if (c.existing) {
      EXPECT_EQ(Head(ConfigFile()), before);
    }
    kiv::ResetDiskFullReportForTesting();
  }
}

TEST(CongfigLabelTest, KnowsThreeLabels) {
  struct Case {
    const char* label;
    int kind;
  };
  // Only the three exact labels have kinds 1 to 3; the prefix 上海电信 and the empty label both give
  // 0.
  const Case cases[] = {{"上海电信一", 1}, {"上海联通二", 2}, {"上海电信二", 3}, {"上海电信", 0}, {"", 0}};
  for (const Case& c : cases) {
    ServerRecord r = Record("h", c.label);
    EXPECT_EQ(CCongfig::ServerLabelKind(r), c.kind) << c.kind;
  }
}

}  // namespace
