// RYKIVDesk asked to end by TERM or INT (the updater ending it before it
// replaces its files, a Ctrl+C in its terminal): the window that shows
// closes as its close button closes it, the exit steps run (system.ini
// keeps the placement) and the program ends with status 0, never left to
// the updater's KILL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desk/startup/UserStore.h"
#include "platform/sys/Processes.h"
#include "platform/sys/SingleInstance.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestSupport.h"

namespace kiv::test {
namespace {

enum class Showing {
  kLogin,
  kMainWindow,
  kHeadlessMainWindow,  // on the headless display: no screen to look at
};
enum class Sender {
  kSignal,   // kill(pid, signal)
  kUpdater,  // the updater's own way: TERM, a grace period, then KILL
};

struct SignalCase {
  std::string name;
  int signal;
  Showing showing;
  Sender sender;
};

class DeskProgramSignalTest : public DeskProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(DeskProgramSignalTest, ClosesAsItsCloseButtonDoesAndEndsWithStatusZero) {
  const SignalCase& c = GetParam();
  // The updater finds the program by its file: a copy of its own, so that
  // the terminals of other tests running meanwhile are not among them.
  std::string program = KIV_DESK_PROGRAM;
  if (c.sender == Sender::kUpdater) {
    program = folder_.File("RYKIVDesk");
    WriteFileBytes(program, ReadFileBytes(KIV_DESK_PROGRAM));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  }
  const bool headless = c.showing == Showing::kHeadlessMainWindow;
  PrefillLogin(c.showing != Showing::kLogin);  // the login goes by itself
  DeskProcess desk(
      program, {}, folder_.path().string(),
      {"XDG_CONFIG_HOME=" + folder_.File("settings"), "XDG_RUNTIME_DIR=" + Runtime(), "DISPLAY=" + screen_.Display(),
       "SDL_VIDEODRIVER=x11", headless ? "KIV_DISPLAY=headless" : "KIV_DISPLAY=", "KIV_TRACE=1"},
      folder_.File("desk.out"));
  ASSERT_TRUE(desk.Started());

  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  Screenshot shot;
  if (c.showing == Showing::kLogin) {
    ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(centre.x, centre.y)); }, &shot,
                                   "signal-login"))
        << Output("desk.out");
  } else if (headless) {
    // Logged in: the servers were handed to the link (a request that comes
    // before the main dialog runs is handed on to it).
    ASSERT_TRUE(standin_.WaitForConnections(1)) << Output("desk.out");
  } else {
    // The compact main window at the top left, the login gone.
    ASSERT_TRUE(screen_.ShootUntil(
        [&](const Screenshot& s) { return Black(s.Pixel(centre.x, centre.y)) && !Black(s.Pixel(150, 14)); }, &shot,
        "signal-main"))
        << Output("desk.out");
  }

  if (c.sender == Sender::kSignal) {
    ASSERT_EQ(::kill(desk.Pid(), c.signal), 0);
  } else {
    // A grace period far beyond what the exit steps take: a KILL here
    // would mean TERM was not heard.
    std::vector<pid_t> survivors;
    EXPECT_TRUE(TerminateProcessesByExecutable(program, 60000, &survivors));
    EXPECT_TRUE(survivors.empty());
  }
  const int status = desk.Wait();
  EXPECT_EQ(status, 0) << Output("desk.out");
  if (c.showing != Showing::kLogin) {
    EXPECT_NE(ReadFileBytes(folder_.File("system.ini")).find("Placement="), std::string::npos);
    EXPECT_TRUE(standin_.WaitForOpenConnections(0));
  } else {
    // Ended as a cancelled login: before any of the user's folders.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("Data")));
  }
  // The instance was let go: the next start is not refused.
  EXPECT_EQ(SendRaiseToInstance("KivDesk", Runtime(), 2000), InstanceSendResult::kUnreachable);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DeskProgramSignalTest,
    ::testing::Values(
        SignalCase{"term with the main window", SIGTERM, Showing::kMainWindow, Sender::kSignal},
        SignalCase{"int with the main window", SIGINT, Showing::kMainWindow, Sender::kSignal},
        SignalCase{"term at the login", SIGTERM, Showing::kLogin, Sender::kSignal},
        SignalCase{"int at the login", SIGINT, Showing::kLogin, Sender::kSignal},
        SignalCase{"the updater's term with the main window", SIGTERM, Showing::kMainWindow, Sender::kUpdater},
        SignalCase{"term on the headless display", SIGTERM, Showing::kHeadlessMainWindow, Sender::kSignal}),
    CaseName());

// TERM while a box waits for the user before the main window: the login's
// "无法连接服务器" (no account server listens), or the notice that the
// damaged settings were set aside. Nobody is there to press OK: the box ends,
// then the program, with status 0, instead of waiting for a KILL.
enum class Box { kLoginUnreachable, kSettingsReset };

struct BoxCase {
  std::string name;
  Box box;
};

class DeskProgramSignalOverABoxTest : public DeskProgramTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DeskProgramSignalOverABoxTest, TheBoxEndsAndThenTheProgramWithStatusZero) {
  const BoxCase& c = GetParam();
  // A port nobody listens on for the account server; the rest on the
  // stand-in.
  const RefusingLoopbackPort refusing;
  std::string text;
  if (c.box == Box::kLoginUnreachable) {
    text = "无法连接服务器";
    WriteFileBytes(folder_.File("kivdesk.ini"),
                   "[Servers]\nMarketPort=" + std::to_string(standin_.MarketPort()) +
                       "\nBlockPort=" + std::to_string(standin_.BlockPort()) + "\nListHost=127.0.0.1\nListPort=" +
                       std::to_string(standin_.ListPort()) + "\nHttpPort=" + std::to_string(refusing.port()) + "\n");
  } else {
    text = kUserSettingsResetText;
    std::filesystem::create_directories(folder_.File("Data/Config"));
    WriteFileBytes(folder_.File("Data/Config/ry0001.data"), std::string(4096, 'x'));
  }
  PrefillLogin(true);  // the login goes by itself
  auto desk = StartDesk("desk.out", {"KIV_TRACE=1"});
  ASSERT_TRUE(desk->Started());
  ASSERT_TRUE(WaitUntil([&] { return Output("desk.out").find("message box: " + text) != std::string::npos; }))
      << Output("desk.out");

  ASSERT_EQ(::kill(desk->Pid(), SIGTERM), 0);
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
  if (c.box == Box::kSettingsReset) {
    // The damaged store stays set aside, and the main window, which the
    // request was handed on to, closed as its close button does.
    EXPECT_TRUE(std::filesystem::exists(folder_.File("Data/Config/ry0001.data.bad")));
    EXPECT_NE(ReadFileBytes(folder_.File("system.ini")).find("Placement="), std::string::npos);
  }
  EXPECT_EQ(SendRaiseToInstance("KivDesk", Runtime(), 2000), InstanceSendResult::kUnreachable);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DeskProgramSignalOverABoxTest,
                         ::testing::Values(BoxCase{"the login cannot reach its server", Box::kLoginUnreachable},
                                           BoxCase{"the settings were reset", Box::kSettingsReset}),
                         CaseName());

}  // namespace
}  // namespace kiv::test
