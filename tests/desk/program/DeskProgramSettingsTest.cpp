// What RYKIVDesk keeps of the user on disk, across starts as a user makes
// them: the user's folder and store are the user's alone, the password is
// in the store only when "记住密码" is ticked, and a start whose stand-in
// serves its servers on other ports (as the run script's does at every
// start) keeps the user's moving averages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>

#include "data/Congfig.h"
#include "data/IpConfigTable.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/support/UserStoreSupport.h"

namespace kiv::test {
namespace {

constexpr size_t kLoginOffset = 2348;

class DeskProgramSettingsTest : public DeskProgramTest {
 protected:
  std::string StoreFile() const { return folder_.File("Data/Config/ry0001.data"); }
  // The store's used part, as the running program has it (its mapping is
  // shared with the file).
  std::string StoreHead() const { return StoreFileHead(StoreFile()); }
  bool LoggedInAs(const std::string& name) const {
    const std::string head = StoreHead();
    return head.size() == 2428 && std::string(head.c_str() + kLoginOffset) == name;
  }
  static unsigned Mode(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
  }
  void PointAt(const standin::StandinServer& standin) {
    WriteFileBytes(folder_.File("kivdesk.ini"),
                   "[Servers]\nMarketPort=" + std::to_string(standin.MarketPort()) +
                       "\nBlockPort=" + std::to_string(standin.BlockPort()) + "\nListHost=127.0.0.1\nListPort=" +
                       std::to_string(standin.ListPort()) + "\nHttpPort=" + std::to_string(standin.HttpPort()) + "\n");
  }
  // The store as the program left it, opened by this process with the
  // server list the program last fetched.
  std::unique_ptr<CCongfig> OpenStore() {
    table_.Clear();
    auto store = std::make_unique<CCongfig>(ScratchStoreOptions(folder_.path().string(), &table_));
    EXPECT_EQ(store->Load(StoreFile(), "KivCfg"), 1);
    return store;
  }

  CIpConfigTable table_;
};

TEST_F(DeskProgramSettingsTest, TheStoreIsTheUsersAndKeepsTheAveragesWhenTheServersMove) {
  // First start: the login remembered ("记住密码" ticked) and automatic.
  PrefillLogin(true);
  {
    auto desk = StartDesk("desk1.out");
    ASSERT_TRUE(WaitUntil([&] { return LoggedInAs("ry0001"); })) << Output("desk1.out");
    EXPECT_EQ(Mode(folder_.File("Data/Config")), 0700u);
    EXPECT_EQ(Mode(StoreFile()), 0600u);
    EXPECT_EQ(Mode(folder_.File("settings/kivdesk/registry.ini")), 0600u);  // the remembered login
    EXPECT_EQ(std::string(StoreHead().c_str() + kLoginOffset + 40), "123456");
  }  // killed: what the store holds stays in its file

  // The user's averages, as the chart's dialog sets them.
  {
    std::unique_ptr<CCongfig> store = OpenStore();
    MASlot averages[8] = {};
    ASSERT_EQ(store->GetMAParams(averages, 1, 1), 1);
    const int periods[5] = {7, 14, 28, 56, 112};
    for (int i = 0; i < 5; ++i) averages[0].group1[i].period = periods[i];
    ASSERT_EQ(store->SetMAParams(averages, 1, 1), 1);
    ASSERT_EQ(store->SetKLineOption0(42), 1);
  }

  // Second start: the stand-in on other ports, so the server list's
  // further (DJG) server has moved.
  standin::StandinServer moved{DeskStandinOptions()};
  ASSERT_TRUE(moved.Start()) << moved.LastError();
  ASSERT_NE(moved.HttpPort(), standin_.HttpPort());
  PointAt(moved);
  const std::string movedDjg = "127.0.0.1:" + std::to_string(moved.HttpPort());
  {
    auto desk = StartDesk("desk2.out");
    // The store is open again, with the login in it, once its further
    // record follows the list.
    ASSERT_TRUE(WaitUntil([&] { return std::string(StoreHead().c_str() + 1620) == movedDjg && LoggedInAs("ry0001"); }))
        << Output("desk2.out");
  }
  std::unique_ptr<CCongfig> store = OpenStore();
  EXPECT_EQ(store->LastLoadOutcome(), CongfigLoadOutcome::kOpened);
  MASlot averages[8] = {};
  uint32_t option = 0;
  ASSERT_EQ(store->GetMAParams(averages, 1, 1), 1);
  ASSERT_EQ(store->GetKLineOption0(option), 1);
  const int kept[5] = {averages[0].group1[0].period, averages[0].group1[1].period, averages[0].group1[2].period,
                       averages[0].group1[3].period, averages[0].group1[4].period};
  EXPECT_EQ(std::vector<int>(kept, kept + 5), (std::vector<int>{7, 14, 28, 56, 112}));
  EXPECT_EQ(option, 42u);
  EXPECT_FALSE(std::filesystem::exists(CCongfig::DamagedFilePath(StoreFile())));
}

TEST_F(DeskProgramSettingsTest, WithoutTheTickThePasswordIsNotStored) {
  auto desk = StartDesk("desk.out");
  ASSERT_TRUE(desk->Started());
  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(centre.x, centre.y)); }, &shot,
                                 "settings-login"))
      << Output("desk.out");
  ASSERT_NO_FATAL_FAILURE(TypeLogin("ry0001", "123456"));
  ASSERT_TRUE(WaitUntil([&] { return LoggedInAs("ry0001"); })) << Output("desk.out");
  EXPECT_EQ(StoreHead().substr(kLoginOffset + 40, 40), std::string(40, '\0'));
  EXPECT_EQ(Mode(folder_.File("Data/Config")), 0700u);
  EXPECT_EQ(Mode(StoreFile()), 0600u);
}

}  // namespace
}  // namespace kiv::test
