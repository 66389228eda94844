// How start-up opens the user's store: the folders and modes, the login
// record with and without "记住密码", and what the user is told when the
// store cannot keep the settings.
#include "desk/startup/UserStore.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/Congfig.h"
#include "data/IpConfigTable.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserStoreSupport.h"

namespace kiv {
namespace {

// Where the login record begins in the store's head: a 40-byte user name, then a 40-byte password.
// 2348 + 40 + 40 = 2428, the head size checked below, so the record ends the head.
constexpr size_t kLoginOffset = 2348;

const char kServers[] =
    "Data1Ip,10.0.0.1&上海电信一\n"
    "Data2Ip,10.0.0.2&上海联通二\n"
    "DJGIp,127.0.0.1:8080&董监高\n";

std::string Head(const std::string& path) { return kiv::test::StoreFileHead(path); }

// Uses lstat, so a link's own mode is read. On failure it returns 01000, a value no 0777 mask can
// produce, so a missing path never compares equal to 0700 or 0600.
unsigned Mode(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

class UserStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { kiv::test::WriteFileBytes(folder_.File("IPConfig.CSV"), kServers); }
  CongfigOptions Options() { return kiv::test::ScratchStoreOptions(folder_.path().string(), &table_); }
  std::string ConfigFolder() const { return folder_.File("Data/Config"); }
  std::string StoreFile() const { return folder_.File("Data/Config/ry0001.data"); }
  // One start's opening of the store, closed again (flushed) afterwards.
  UserStoreOpening Start(bool savePassword, const std::string& servers = kServers) {
    kiv::test::WriteFileBytes(folder_.File("IPConfig.CSV"), servers);
    table_.Clear();
    CCongfig config(Options());
    return OpenUserStore(config, folder_.path().string(), "ry0001", "pw123456", savePassword);
  }

  kiv::test::ScratchFolder folder_;
  CIpConfigTable table_;
};

TEST_F(UserStoreTest, TheFolderAndStoreAreTheUsersAndThePasswordOnlyWhenTicked) {
  struct Case {
    const char* what;
    bool ticked;
    const char* password;  // the record's password field
  };
  const Case cases[] = {{"记住密码 ticked", true, "pw123456"}, {"记住密码 not ticked", false, ""}};
  for (const Case& c : cases) {
    // Each case starts with no store, so the store is created afresh under the chosen tick.
    std::filesystem::remove_all(folder_.File("Data"));
    // A folder an earlier version made open to all is narrowed.
    std::filesystem::create_directories(ConfigFolder());
    // Widened to 0755 here so the check below shows the start narrowing it to 0700.
    ASSERT_EQ(::chmod(ConfigFolder().c_str(), 0755), 0);
    const UserStoreOpening opening = Start(c.ticked);
    EXPECT_TRUE(opening.open) << c.what;
    EXPECT_FALSE(opening.tellUser) << c.what;
    EXPECT_EQ(Mode(ConfigFolder()), 0700u) << c.what;
    EXPECT_EQ(Mode(StoreFile()), 0600u) << c.what;
    const std::string head = Head(StoreFile());
    ASSERT_EQ(head.size(), 2428u);
    // "ry0001" is 6 bytes, so 34 zero bytes fill the rest of the 40-byte field.
    EXPECT_EQ(head.substr(kLoginOffset, 40), std::string("ry0001") + std::string(34, '\0')) << c.what;
    // Ticked: "pw123456" plus 32 zero bytes. Not ticked: 40 zero bytes.
    EXPECT_EQ(head.substr(kLoginOffset + 40, 40), c.password + std::string(40 - std::strlen(c.password), '\0'))
        << c.what;
  }
  // A store written by an earlier version with the password in it loses
  // the password at the next start without the tick, and is narrowed.
  ASSERT_TRUE(Start(true).open);
  // Widens the store to 0644, then starts without the tick. The password field must come back all
  // zero and the mode 0600.
  ASSERT_EQ(::chmod(StoreFile().c_str(), 0644), 0);
  ASSERT_TRUE(Start(false).open);
  EXPECT_EQ(Head(StoreFile()).substr(kLoginOffset + 40, 40), std::string(40, '\0'));
  EXPECT_EQ(Mode(StoreFile()), 0600u);
}

// Mode bits bind this process as they bind a user even when it runs as
// root: the capabilities that override them are dropped from its effective
// set. For a forked child only.
bool DropFileAccessOverride() {
  // Version 3 uses two data structs of 32 capabilities each, so capability / 32 picks the struct
  // and capability % 32 picks the bit. Only the effective set is cleared, for this process alone.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // All three capabilities are numbered below 32, so every bit cleared here lies in data[0].
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    data[capability / 32].effective &= ~(1u << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

TEST_F(UserStoreTest, WhatTheStoreFindsDecidesWhatIsKeptAndWhatTheUserIsTold) {
  enum class Damage {
    kNone,
    kServersMoved,
    kDjgPortChanged,
    kListEmpty,
    kVersionFlipped,
    kCount21,
    kCut,
    kGrown,
    kFifo,
    kFolder,
    kUnreadable,
    kReadOnlyFile,
    kReadOnlyFolder,
    kDamagedInReadOnlyFolder,
    kNoneInReadOnlyFolder
  };
  enum class Notice { kNone, kReset, kCannotUse };
  struct Case {
    const char* what;
    Damage damage;
    bool open;
    Notice notice;
    const char* says;   // kCannotUse: what the notice says is wrong
    bool settingsKept;  // read once the start has ended (access given back)
    bool setAside;
  };
  const Case cases[] = {
      {"nothing changed", Damage::kNone, true, Notice::kNone, "", true, false},
      {"servers moved", Damage::kServersMoved, true, Notice::kNone, "", true, false},
      {"DJG port changed", Damage::kDjgPortChanged, true, Notice::kNone, "", true, false},
      {"list empty", Damage::kListEmpty, true, Notice::kNone, "", true, false},
      {"version byte flipped", Damage::kVersionFlipped, true, Notice::kReset, "", false, true},
      {"count of 21", Damage::kCount21, true, Notice::kReset, "", false, true},
      {"cut short", Damage::kCut, true, Notice::kReset, "", false, true},
      {"grown", Damage::kGrown, true, Notice::kReset, "", false, true},
      {"a FIFO in its place", Damage::kFifo, false, Notice::kCannotUse, "不是普通文件", false, false},
      {"a folder in its place", Damage::kFolder, false, Notice::kCannotUse, "不是普通文件", false, false},
      {"unreadable", Damage::kUnreadable, false, Notice::kCannotUse, "无法读取", true, false},
      {"a read-only file", Damage::kReadOnlyFile, false, Notice::kCannotUse, "无法写入", true, false},
      {"sound in a read-only folder", Damage::kReadOnlyFolder, true, Notice::kNone, "", true, false},
      {"damaged in a read-only folder", Damage::kDamagedInReadOnlyFolder, false, Notice::kCannotUse,
       "已损坏，但无法移到一旁", false, false},
      {"none in a read-only folder", Damage::kNoneInReadOnlyFolder, false, Notice::kCannotUse, "无法创建", false,
       false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_.File("Data"));
    {
      // Creates the store, then, in this block, sets five average periods and a K-line option of
      // 42 as marks for whether the settings survive. The block ends config's life before the file
      // is damaged.
      ASSERT_TRUE(Start(true).open);
      CCongfig config(Options());
      ASSERT_EQ(config.Load(StoreFile(), "KivCfg"), 1);
      MASlot averages[8] = {};
      ASSERT_EQ(config.GetMAParams(averages, 1, 1), 1);
      // A store that was reset reads back 5 for the first period and 0 for the fifth, as the
      // checks at the end expect.
      const int periods[5] = {7, 14, 28, 56, 112};
      for (int i = 0; i < 5; ++i) averages[0].group1[i].period = periods[i];
      ASSERT_EQ(config.SetMAParams(averages, 1, 1), 1);
      ASSERT_EQ(config.SetKLineOption0(42), 1);
    }
    std::string servers = kServers;
    // Opening with in|out does not truncate, so the bytes are overwritten in place at the offset
    // and the size stays the same.
    const auto patch = [&](size_t at, const std::string& bytes) {
      std::fstream file(StoreFile(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(at));
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    bool withoutOverride = false;  // the start runs bound by the mode bits
    switch (c.damage) {
      case Damage::kNone: break;
      case Damage::kServersMoved:
        servers = "Data1Ip,10.0.9.1&上海电信一\nData2Ip,10.0.9.2&上海联通二\nDJGIp,127.0.0.1:8080&董监高\n";
        break;
      case Damage::kDjgPortChanged:
        servers = "Data1Ip,10.0.0.1&上海电信一\nData2Ip,10.0.0.2&上海联通二\nDJGIp,127.0.0.1:8090&董监高\n";
        break;
      case Damage::kListEmpty: servers = ""; break;
      case Damage::kVersionFlipped: patch(0, std::string("\x01\x01", 2)); break;
      // Writes 21 as a four-byte little-endian value at offset 1612, the count this case is named
      // for.
      case Damage::kCount21: patch(1612, std::string("\x15\0\0\0", 4)); break;
      // 2000 bytes is short of the 2428-byte head.
      case Damage::kCut: std::filesystem::resize_file(StoreFile(), 2000); break;
      case Damage::kGrown:
        std::filesystem::resize_file(StoreFile(), std::filesystem::file_size(StoreFile()) + 1);
        break;
      case Damage::kFifo:
        std::filesystem::remove(StoreFile());
        // Opening a FIFO for reading can block with no writer. That is one reason the start runs
        // in a child.
        ASSERT_EQ(::mkfifo(StoreFile().c_str(), 0600), 0);
        break;
      case Damage::kFolder:
        std::filesystem::remove(StoreFile());
        std::filesystem::create_directory(StoreFile());
        break;
      case Damage::kUnreadable:
        // Mode 0 only stops a process that has no access override, hence withoutOverride.
        ASSERT_EQ(::chmod(StoreFile().c_str(), 0), 0);
        withoutOverride = true;
        break;
      case Damage::kReadOnlyFile:
        ASSERT_EQ(::chmod(StoreFile().c_str(), 0400), 0);
        withoutOverride = true;
        break;
      case Damage::kReadOnlyFolder:
        // With the folder at 0500, the file inside keeps its own modes, but nothing in the folder
        // can be created, renamed or removed. A damaged store therefore cannot be set aside, and a
        // missing one cannot be made.
        ASSERT_EQ(::chmod(ConfigFolder().c_str(), 0500), 0);
        withoutOverride = true;
        break;
      case Damage::kDamagedInReadOnlyFolder:
        patch(0, std::string("\x01\x01", 2));
        ASSERT_EQ(::chmod(ConfigFolder().c_str(), 0500), 0);
        withoutOverride = true;
        break;
      case Damage::kNoneInReadOnlyFolder:
        std::filesystem::remove(StoreFile());
        ASSERT_EQ(::chmod(ConfigFolder().c_str(), 0500), 0);
        withoutOverride = true;
        break;
    }
    // Holds the head only for a regular file. It is empty for a FIFO, a folder or a missing store,
    // and the closed cases below compare against it.
    const std::string before = std::filesystem::is_regular_file(StoreFile()) ? Head(StoreFile()) : std::string();
    // In a child: a store that blocked the start would hang the test, and
    // the child alone gives up its access override.
    const kiv::test::ChildRun run = kiv::test::RunInChild([&] {
      // The report is the state "open" or "closed" on its first line, followed by the notice. Any
      // other first line fails the state check in the parent.
      if (withoutOverride && !DropFileAccessOverride()) return std::string("cannot drop the override");
      const UserStoreOpening opening = Start(true, servers);
      // tellUser must be set exactly when there is a notice to show.
      if (opening.tellUser != !opening.notice.empty()) return std::string("told without a notice");
      return std::string(opening.open ? "open\n" : "closed\n") + opening.notice;
    });
    ASSERT_TRUE(run.exited) << c.what << ": " << run.Describe();
    const size_t lineEnd = run.report.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << c.what << ": " << run.report;
    const std::string state = run.report.substr(0, lineEnd);
    const std::string notice = run.report.substr(lineEnd + 1);
    EXPECT_EQ(state, c.open ? "open" : "closed") << c.what;
    switch (c.notice) {
      case Notice::kNone: EXPECT_EQ(notice, "") << c.what; break;
      // A reset must say exactly kUserSettingsResetText and nothing else.
      case Notice::kReset: EXPECT_EQ(notice, kUserSettingsResetText) << c.what; break;
      case Notice::kCannotUse:
        // Which file, and why; never that it was reset.
        EXPECT_NE(notice.find(StoreFile()), std::string::npos) << c.what << ": " << notice;
        EXPECT_NE(notice.find(c.says), std::string::npos) << c.what << ": " << notice;
        EXPECT_EQ(notice.find(kUserSettingsResetText), std::string::npos) << c.what;
        break;
    }
    // A damaged file is set aside only in the four reset cases. In a read-only folder the rename
    // cannot happen.
    EXPECT_EQ(std::filesystem::exists(CCongfig::DamagedFilePath(StoreFile())), c.setAside) << c.what;
    ::chmod(ConfigFolder().c_str(), 0700);
    // Modes are given back so this process can read the store and the next case can remove Data.
    if (std::filesystem::is_regular_file(StoreFile())) ::chmod(StoreFile().c_str(), 0600);
    // For a store that was not used, a missing one must not have been created, and an existing one
    // must be byte for byte what it was.
    if (!c.open) {
      // Nothing was made or changed over a store that could not be used.
      if (before.empty()) {
        EXPECT_FALSE(std::filesystem::is_regular_file(StoreFile())) << c.what << ": left as it was";
      } else {
        EXPECT_EQ(Head(StoreFile()), before) << c.what << ": left as it was";
      }
      // Closed cases whose settings cannot be read back stop here: the FIFO, the folder, and the
      // two read-only-folder cases.
      if (!c.settingsKept) continue;
    }
    table_.Clear();  // the list the start read
    CCongfig config(Options());
    // Any store that reaches this point loads as a sound file. A reset case leaves a fresh store,
    // not the damaged one.
    ASSERT_EQ(config.Load(StoreFile(), "KivCfg"), 1) << c.what;
    EXPECT_EQ(config.LastLoadOutcome(), CongfigLoadOutcome::kOpened) << c.what << ": sound after the start";
    MASlot averages[8] = {};
    uint32_t option = 0;
    ASSERT_EQ(config.GetMAParams(averages, 1, 1), 1);
    ASSERT_EQ(config.GetKLineOption0(option), 1);
    // Kept settings give 112, 7 and 42. A reset gives 0, 5 and 0.
    EXPECT_EQ(averages[0].group1[4].period, c.settingsKept ? 112 : 0) << c.what;
    EXPECT_EQ(averages[0].group1[0].period, c.settingsKept ? 7 : 5) << c.what;
    EXPECT_EQ(option, c.settingsKept ? 42u : 0u) << c.what;
    LoginRecord login;
    ASSERT_EQ(config.GetLoginRecord(login), 1);
    // The user name is "ry0001" in every case that gets here: the start wrote it, or the first
    // start already had.
    EXPECT_STREQ(login.userName, "ry0001") << c.what;
  }
}

}  // namespace
}  // namespace kiv
