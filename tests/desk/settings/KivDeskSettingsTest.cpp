// kivdesk_settings run as a process: it leaves the login settings as the
// login dialog reads them, a wrong command line writes nothing, and --raise
// finds a running terminal, brings it forward and writes nothing, --running
// only tells whether one runs; --open
// hands a running terminal a stock code through the same channel and says
// what the terminal made of it. The run command's pre-fill
// (scripts/run-terminal-login.sh) fills in a run folder's first login only.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/RegistrySettings.h"
#include "desk/startup/SecondStart.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SingleInstance.h"
#include "tests/desk/DeskProcess.h"
#include "tests/support/DiskGate.h"
#include "tests/support/ShortFolder.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/serve/HttpServer.h"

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
  // The run command's pre-fill, as run-terminal.sh calls it for the run
  // folder (this test's folder).
  int Prefill(bool autoLogin) {
    DeskProcess shell("/bin/bash",
                      {"-c", ". \"$0\" && prefill_login \"$1\" \"$2\"", KIV_RUN_TERMINAL_LOGIN, KIV_DESK_SETTINGS,
                       autoLogin ? "1" : "0"},
                      folder_.path().string(), {"XDG_CONFIG_HOME=" + folder_.File("settings")},
                      folder_.File("prefill.out"));
    return shell.Wait();
  }
  // The value as the login dialog reads it; "-" when absent.
  std::string Setting(const char* name) {
    SetRegistryFileForTesting(folder_.File("settings/kivdesk/registry.ini").c_str());
    char buffer[kSettingBufferSize] = {0};
    return RegReadSetting(name, buffer) ? std::string(buffer) : std::string("-");
  }
  // Leaves the settings as the login dialog does after a login.
  void SaveAsTheDialog(const char* saveKey, const char* user, const char* password, const char* autoLogin) {
    SetRegistryFileForTesting(folder_.File("settings/kivdesk/registry.ini").c_str());
    ASSERT_EQ(RegWriteSetting("SaveKey", saveKey), 1);
    if (user) {
      ASSERT_EQ(RegWriteSetting("UserName", user), 1);
    }
    ASSERT_EQ(RegWriteSetting("PassWord", password), 1);
    ASSERT_EQ(RegWriteSetting("AutoLogin", autoLogin), 1);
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

// What the login dialog finds after the run command's pre-fill, by what
// the run folder held before it.
struct PrefillCase {
  const char* name;
  bool saved;                        // a login saved by the dialog: ry0001 / 654321
  const char* saveKey;               // as saved: "1" remembered, "0" not
  const char* savedPassword;         // as saved
  const char* savedAuto;             // as saved
  bool autoLogin;                    // --auto given to the run command
  std::string password, autoTicked;  // what the dialog finds
};

TEST_F(KivDeskSettingsTest, TheRunCommandFillsInOnlyARunFolderWithoutASavedLogin) {
  const PrefillCase cases[] = {
      {"firstRun", false, "", "", "", false, "123456", "0"},
      {"firstRunWithAuto", false, "", "", "", true, "123456", "1"},
      {"passwordChanged", true, "1", "654321", "1", true, "654321", "1"},
      {"passwordChangedAutoUnticked", true, "1", "654321", "0", true, "654321", "0"},
      {"passwordNotRemembered", true, "0", "", "0", true, "", "0"},
  };
  for (const PrefillCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.File("settings"));
    // The stand-in's account store in the run folder: 修改密码 changed
    // ry0001's password there when the dialog saved the new one.
    const std::string store = folder_.File("kivstandin-accounts.json");
    std::filesystem::remove(store);
    auto accounts = std::make_unique<standin::Accounts>();
    ASSERT_EQ(accounts->UseStore(store), "");
    if (c.saved) {
      standin::HttpRequest change;
      change.method = "GET";
      change.rawPath = "/account.html?ac=password&username=ry0001&password=123456&newpassword=654321";
      ASSERT_EQ(accounts->HandlePasswordChange(change).body, "{\"result\":true}");
      ASSERT_NO_FATAL_FAILURE(SaveAsTheDialog(c.saveKey, "ry0001", c.savedPassword, c.savedAuto));
      // The dialog's settings go through the file writer; the pre-fill, a
      // process of its own, reads them from the disk.
      ASSERT_TRUE(WaitForFileWrites());
    }
    ASSERT_EQ(Prefill(c.autoLogin), 0) << ReadFileBytes(folder_.File("prefill.out"));
    EXPECT_EQ(Setting("UserName"), "ry0001");
    EXPECT_EQ(Setting("PassWord"), c.password);
    EXPECT_EQ(Setting("AutoLogin"), c.autoTicked);
    // A remembered password is the one the stand-in's store keeps for the
    // next run, so the automatic login goes through (this run's stand-in
    // gone: one at a time uses the store).
    accounts.reset();
    standin::Accounts nextRun;
    ASSERT_EQ(nextRun.UseStore(store), "");
    if (Setting("SaveKey") == "1") {
      EXPECT_EQ(nextRun.FindUser("ry0001")->password, Setting("PassWord"));
    }
  }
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
  EXPECT_EQ(Run({"--running"}), 3);
  // One at its login: it runs, but has nothing to bring forward yet.
  SingleInstance terminal(kDeskInstanceName, runtime_.path());
  ASSERT_EQ(terminal.Acquire(), SingleInstance::Role::kFirst);
  EXPECT_EQ(Run({"--raise"}), 0);
  // One with its window: brought forward, once.
  std::atomic<int> raises{0};
  terminal.SetRaiseHandler([&raises] { ++raises; });
  EXPECT_EQ(Run({"--raise"}), 0);
  EXPECT_EQ(raises.load(), 1);
  // --running only tells: nothing is sent.
  EXPECT_EQ(Run({"--running"}), 0);
  EXPECT_EQ(raises.load(), 1);
  // Gone: none runs again.
  terminal.Release();
  EXPECT_EQ(Run({"--raise"}), 3);
  EXPECT_EQ(Run({"--running"}), 3);
  // The saved login was never touched, and --raise takes nothing else.
  EXPECT_EQ(Setting("PassWord"), "kept");
  EXPECT_EQ(Setting("AutoLogin"), "0");
  EXPECT_EQ(Run({"--raise", "--auto"}), 2);
  EXPECT_EQ(Run({"--running", "--auto"}), 2);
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
    if (text == "600036") return CopyDataVerdict::kUnknown;   // not in its stock table
    if (text == "600016") return CopyDataVerdict::kNotReady;  // its stock table not arrived
    if (text == "600502") return CopyDataVerdict::kBusy;      // a dialog of it is up
    opened.push_back(text);
    return CopyDataVerdict::kTaken;
  });
  EXPECT_EQ(Run({"--open", "600000"}), 0);
  EXPECT_EQ(Run({"--open", "880001"}), 0);
  // What the terminal turned down is said, with a status of its own.
  EXPECT_EQ(Run({"--open", "600036"}), 4);
  EXPECT_NE(ReadFileBytes(folder_.File("tool.out")).find("600036 is not a known stock"), std::string::npos);
  EXPECT_EQ(Run({"--open", "600016"}), 1);
  // A dialog up there holds the open off: said, with a status of its own.
  EXPECT_EQ(Run({"--open", "600502"}), 5);
  EXPECT_NE(ReadFileBytes(folder_.File("tool.out")).find("a dialog is open in RYKIVDesk: close it and try again"),
            std::string::npos);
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
