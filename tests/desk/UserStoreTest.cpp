// How start-up opens the user's store: the folders and modes, the login
// record with and without "记住密码", and what the user is told when the
// store cannot keep the settings.
#include "desk/startup/UserStore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/Congfig.h"
#include "data/IpConfigTable.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace kiv {
namespace {

// The login record's place in the store: the tests read the user name as the 40 bytes from here
// and the password as the 40 bytes after it, each padded with zeros.
constexpr size_t kLoginOffset = 2348;

// The list start-up reads from IPConfig.CSV: a name, a comma, then an address and a label after
// '&'; the damage cases vary the addresses and the DJGIp port against this list.
const char kServers[] =
    "Data1Ip,10.0.0.1&上海电信一\n"
    "Data2Ip,10.0.0.2&上海联通二\n"
    "DJGIp,127.0.0.1:8080&董监高\n";

// Reads at most 2428 bytes, which is kLoginOffset plus the two 40-byte fields; a shorter file
// gives a shorter string, so the size check shows whether the store reaches past the login record.
std::string Head(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(2428, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Permission bits only, and lstat so a link is not followed; 01000 when the path cannot be
// examined, a value the 0777 mask never yields, so a missing path fails every mode comparison.
unsigned Mode(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

class UserStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { kiv::test::WriteFileBytes(folder_.File("IPConfig.CSV"), kServers); }
  // The list thread is off and the URL points at port 1, so the table is filled only from the CSV
  // in the scratch folder.
  CongfigOptions Options() {
    CongfigOptions o;
    o.programFolder = folder_.path().string();
    o.serverListUrl = "http://127.0.0.1:1/unused";
    o.startServerListThread = false;
    o.table = &table_;
    return o;
  }
  std::string ConfigFolder() const { return folder_.File("Data/Config"); }
  std::string StoreFile() const { return folder_.File("Data/Config/ry0001.data"); }
  // One start's opening of the store, closed again (flushed) afterwards.
  UserStoreOpening Start(bool savePassword, const std::string& servers = kServers) {
    // The CSV is rewritten and the table cleared before every start, so one start's server list
    // never carries into the next; config is destroyed on return, which flushes the store.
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
  // Without the tick the password field must hold nothing but zeros.
  const Case cases[] = {{"记住密码 ticked", true, "pw123456"}, {"记住密码 not ticked", false, ""}};
  for (const Case& c : cases) {
    // Each case begins with no Data folder, so the store is made anew.
    std::filesystem::remove_all(folder_.File("Data"));
    // A folder an earlier version made open to all is narrowed.
    std::filesystem::create_directories(ConfigFolder());
    ASSERT_EQ(::chmod(ConfigFolder().c_str(), 0755), 0);
    const UserStoreOpening opening = Start(c.ticked);
    EXPECT_TRUE(opening.open) << c.what;
    EXPECT_FALSE(opening.tellUser) << c.what;
    EXPECT_EQ(Mode(ConfigFolder()), 0700u) << c.what;
    EXPECT_EQ(Mode(StoreFile()), 0600u) << c.what;
    const std::string head = Head(StoreFile());
    ASSERT_EQ(head.size(), 2428u);
    EXPECT_EQ(head.substr(kLoginOffset, 40), std::string("ry0001") + std::string(34, '\0')) << c.what;
    EXPECT_EQ(head.substr(kLoginOffset + 40, 40), c.password + std::string(40 - std::strlen(c.password), '\0'))
        << c.what;
  }
  // A store written by an earlier version with the password in it loses
  // the password at the next start without the tick, and is narrowed.
  ASSERT_TRUE(Start(true).open);
  // Widened after a ticked start, so the unticked start that follows must both clear the saved
  // password and narrow the mode again.
  ASSERT_EQ(::chmod(StoreFile().c_str(), 0644), 0);
  ASSERT_TRUE(Start(false).open);
  EXPECT_EQ(Head(StoreFile()).substr(kLoginOffset + 40, 40), std::string(40, '\0'));
  EXPECT_EQ(Mode(StoreFile()), 0600u);
}

TEST_F(UserStoreTest, WhatTheStoreFindsDecidesWhatIsKeptAndWhetherTheUserIsTold) {
  enum class Damage { kNone, kServersMoved, kDjgPortChanged, kListEmpty, kVersionFlipped, kCount21, kCut, kGrown,
                      kFifo, kFolder };
  struct Case {
    const char* what;
    Damage damage;
    bool open;
    bool told;
    bool settingsKept;
    bool setAside;
  };
  const Case cases[] = {
      {"nothing changed", Damage::kNone, true, false, true, false},
      {"servers moved", Damage::kServersMoved, true, false, true, false},
      {"DJG port changed", Damage::kDjgPortChanged, true, false, true, false},
      {"list empty", Damage::kListEmpty, true, false, true, false},
      {"version byte flipped", Damage::kVersionFlipped, true, true, false, true},
      {"count of 21", Damage::kCount21, true, true, false, true},
      {"cut short", Damage::kCut, true, true, false, true},
      {"grown", Damage::kGrown, true, true, false, true},
      {"a FIFO in its place", Damage::kFifo, false, true, false, false},
      {"a folder in its place", Damage::kFolder, false, true, false, false},
  };
  // Each case builds a fresh store with known settings (average periods 7 to 112, option 42),
  // damages it one way, starts in a child, then reloads to see what survived.
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder_.File("Data"));
    {
      // The start makes the store and a second config writes the settings into it; the braces end
      // that config before any damage, since the patches go straight to the file.
      ASSERT_TRUE(Start(true).open);
      CCongfig config(Options());
      ASSERT_EQ(config.Load(StoreFile(), "KivCfg"), 1);
      MASlot averages[8] = {};
      ASSERT_EQ(config.GetMAParams(averages, 1, 1), 1);
      const int periods[5] = {7, 14, 28, 56, 112};
      for (int i = 0; i < 5; ++i) averages[0].group1[i].period = periods[i];
      ASSERT_EQ(config.SetMAParams(averages, 1, 1), 1);
      ASSERT_EQ(config.SetKLineOption0(42), 1);
    }
    std::string servers = kServers;
    // Overwrites bytes in place without changing the file's size; only the version and count
    // damages use it.
    const auto patch = [&](size_t at, const std::string& bytes) {
      std::fstream file(StoreFile(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(at));
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    switch (c.damage) {
      case Damage::kNone: break;
      case Damage::kServersMoved: servers = "Data1Ip,10.0.9.1&上海电信一\nData2Ip,10.0.9.2&上海联通二\nDJGIp,127.0.0.1:8080&董监高\n"; break;
      case Damage::kDjgPortChanged: servers = "Data1Ip,10.0.0.1&上海电信一\nData2Ip,10.0.0.2&上海联通二\nDJGIp,127.0.0.1:8090&董监高\n"; break;
      case Damage::kListEmpty: servers = ""; break;
      case Damage::kVersionFlipped: patch(0, std::string("\x01\x01", 2)); break;
      case Damage::kCount21: patch(1612, std::string("\x15\0\0\0", 4)); break;
      // Both size damages change the length alone; the contents before the cut or the added byte
      // stay as written.
      case Damage::kCut: std::filesystem::resize_file(StoreFile(), 2000); break;
      case Damage::kGrown: std::filesystem::resize_file(StoreFile(), std::filesystem::file_size(StoreFile()) + 1); break;
      case Damage::kFifo:
        std::filesystem::remove(StoreFile());
        ASSERT_EQ(::mkfifo(StoreFile().c_str(), 0600), 0);
        break;
      case Damage::kFolder:
        std::filesystem::remove(StoreFile());
        std::filesystem::create_directory(StoreFile());
        break;
    }
    // In a child: a store that blocked the start would hang the test.
    const kiv::test::ChildRun run = kiv::test::RunInChild([&] {
      // Runs with the case's server list; the report joins "open" or "closed" with "told" or
      // "silent" so one comparison checks both.
      const UserStoreOpening opening = Start(true, servers);
      return std::string(opening.open ? "open" : "closed") + (opening.tellUser ? " told" : " silent");
    });
    ASSERT_TRUE(run.exited) << c.what << ": " << run.Describe();
    EXPECT_EQ(run.report, std::string(c.open ? "open" : "closed") + (c.told ? " told" : " silent")) << c.what;
    // Only the content damages leave a set-aside copy; a FIFO or folder in the store's place is
    // refused without being moved.
    EXPECT_EQ(std::filesystem::exists(CCongfig::DamagedFilePath(StoreFile())), c.setAside) << c.what;
    // These leave no regular file to load, so the checks that follow would not apply.
    if (c.damage == Damage::kFifo || c.damage == Damage::kFolder) {
      EXPECT_FALSE(std::filesystem::is_regular_file(StoreFile())) << c.what << ": left as it was";
      continue;
    }
    table_.Clear();  // the list the start read
    CCongfig config(Options());
    ASSERT_EQ(config.Load(StoreFile(), "KivCfg"), 1) << c.what;
    // Whatever was damaged, the store the start leaves behind must load as sound.
    EXPECT_EQ(config.LastLoadOutcome(), CongfigLoadOutcome::kOpened) << c.what << ": sound after the start";
    MASlot averages[8] = {};
    uint32_t option = 0;
    ASSERT_EQ(config.GetMAParams(averages, 1, 1), 1);
    ASSERT_EQ(config.GetKLineOption0(option), 1);
    // Kept settings show the test's periods 7 and 112 and option 42; reset ones show 5 for the
    // first period, 0 for the fifth and option 0.
    EXPECT_EQ(averages[0].group1[4].period, c.settingsKept ? 112 : 0) << c.what;
    EXPECT_EQ(averages[0].group1[0].period, c.settingsKept ? 7 : 5) << c.what;
    EXPECT_EQ(option, c.settingsKept ? 42u : 0u) << c.what;
    LoginRecord login;
    ASSERT_EQ(config.GetLoginRecord(login), 1);
    // The user name is there in every case, reset stores included, because the start writes the
    // login record.
    EXPECT_STREQ(login.userName, "ry0001") << c.what;
  }
}

}  // namespace
}  // namespace kiv
