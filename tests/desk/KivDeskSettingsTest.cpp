// kivdesk_settings run as a process: it leaves the login settings as the
// login dialog reads them, a wrong command line writes nothing, and --raise
// finds a running terminal, brings it forward and writes nothing; --open
// hands a running terminal a stock code through the same channel.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "data/RegistrySettings.h"
#include "desk/startup/SecondStart.h"
#include "platform/sys/SingleInstance.h"
#include "platform/sys/Registry.h"
#include "tests/desk/DeskProcess.h"
#include "tests/platform/ShortFolder.h"

namespace kiv::test {
namespace {

class KivDeskSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetRegistryFileForTesting(nullptr); }
  int Run(const std::vector<std::string>& arguments) {
    DeskProcess tool(KIV_DESK_SETTINGS, arguments, folder_.path().string(),
                     {"XDG_CONFIG_HOME=" + folder_.File("settings"), "XDG_RUNTIME_DIR=" + runtime_.path()},
                     folder_.File("tool.out"));
    return tool.Wait();
  }
  // The value as the login dialog reads it; "-" when absent.
  std::string Setting(const char* name) {
    SetRegistryFileForTesting(folder_.File("settings/kivdesk/registry.ini").c_str());
    char buffer[kSettingBufferSize] = {0};
    return RegReadSetting(name, buffer) ? std::string(buffer) : std::string("-");
  }
  ScratchFolder folder_{"settings"};
  ShortFolder runtime_;  // the terminal's instance folder
};

TEST_F(KivDeskSettingsTest, RemembersTheUserAndTicksAutomaticLoginOnlyWhenAsked) {
  ASSERT_EQ(Run({"--user", "ry0001", "--password", "123456"}), 0);
  EXPECT_EQ(Setting("SaveKey"), "1");
  EXPECT_EQ(Setting("UserName"), "ry0001");
  EXPECT_EQ(Setting("PassWord"), "123456");
  EXPECT_EQ(Setting("AutoLogin"), "0");
  ASSERT_EQ(Run({"--auto", "--user", "ry0002", "--password", "abc"}), 0);
  EXPECT_EQ(Setting("UserName"), "ry0002");
  EXPECT_EQ(Setting("AutoLogin"), "1");
}

TEST_F(KivDeskSettingsTest, AWrongCommandLineWritesNothing) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--user", "ry0001"},
      {"--password", "123456"},
      {"--user", "", "--password", "1"},
      {"--user", "ry0001", "--password"},
      {"--user", "ry0001", "--password", "1", "--remember"},
      {"--user", std::string(300, 'r'), "--password", "1"},
  };
  for (const auto& arguments : wrong) {
    std::string line;
    for (const auto& a : arguments) line += a.substr(0, 20) + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Run(arguments), 2);
    EXPECT_EQ(Setting("UserName"), "-");
  }
}

TEST_F(KivDeskSettingsTest, RaiseBringsARunningTerminalForwardAndWritesNothing) {
  ASSERT_EQ(Run({"--user", "ry0001", "--password", "kept"}), 0);
  // None runs: said by the status alone.
  EXPECT_EQ(Run({"--raise"}), 3);
  // One at its login: it runs, but has nothing to bring forward yet.
  SingleInstance terminal(kDeskInstanceName, runtime_.path());
  ASSERT_EQ(terminal.Acquire(), SingleInstance::Role::kFirst);
  EXPECT_EQ(Run({"--raise"}), 0);
  // One with its window: brought forward, once.
  std::atomic<int> raises{0};
  terminal.SetRaiseHandler([&raises] { ++raises; });
  EXPECT_EQ(Run({"--raise"}), 0);
  EXPECT_EQ(raises.load(), 1);
  // Gone: none runs again.
  terminal.Release();
  EXPECT_EQ(Run({"--raise"}), 3);
  // The saved login was never touched, and --raise takes nothing else.
  EXPECT_EQ(Setting("PassWord"), "kept");
  EXPECT_EQ(Setting("AutoLogin"), "0");
  EXPECT_EQ(Run({"--raise", "--auto"}), 2);
  EXPECT_EQ(Setting("AutoLogin"), "0");
}

TEST_F(KivDeskSettingsTest, OpenHandsARunningTerminalTheCodeAndWritesNothing) {
  ASSERT_EQ(Run({"--user", "ry0001", "--password", "kept"}), 0);
  EXPECT_EQ(Run({"--open", "600000"}), 3);
  // At its login the terminal takes no open yet: said, not pretended.
  SingleInstance terminal(kDeskInstanceName, runtime_.path());
  ASSERT_EQ(terminal.Acquire(), SingleInstance::Role::kFirst);
  EXPECT_EQ(Run({"--open", "600000"}), 1);
  std::mutex mutex;
  std::vector<std::string> opened;
  terminal.SetCopyDataHandler([&](const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    opened.push_back(text);
  });
  EXPECT_EQ(Run({"--open", "600000"}), 0);
  EXPECT_EQ(Run({"--open", "880001"}), 0);
  // Only one to six digits go out; anything else is a wrong command line.
  for (const char* wrong : {"", "60000a", "1234567", "-1", "600000 "}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(Run({"--open", wrong}), 2);
  }
  EXPECT_EQ(Run({"--open"}), 2);
  EXPECT_EQ(Run({"--open", "600000", "--auto"}), 2);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(opened, (std::vector<std::string>{"600000", "880001"}));
  }
  terminal.Release();
  EXPECT_EQ(Setting("PassWord"), "kept");
  EXPECT_EQ(Setting("AutoLogin"), "0");
}

}  // namespace
}  // namespace kiv::test
