// The run command (scripts/run-terminal.sh) as a user starts it, against a
// run folder of the test's own, the programs of this build
// (KIV_RUN_TERMINAL_BIN), a stand-in terminal (a script that takes the
// single instance only when the test says, as a terminal does after its
// start-up) and a cmake and a package check that record being called and
// fail:
//   - with KIV_RUN_TERMINAL_BIN set nothing is built or installed: no cmake,
//     no package check, ever;
//   - a second run command started while the first one's terminal is still
//     starting waits for it, then only brings it forward and ends with
//     status 0: one stand-in, one terminal, and kivdesk.ini and
//     kivstandin.out still name the stand-in that serves;
//   - --open against the running terminal answers at once;
//   - a run command killed with KILL once its terminal is up takes its
//     stand-in with it, and the next run command serves from the same
//     account store.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desk/DeskProcess.h"
#include "tests/support/ShortFolder.h"

namespace kiv::test {
namespace {

// Lines of a file holding text.
int CountLines(const std::string& path, const std::string& text) {
  std::istringstream in(ReadFileBytes(path));
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

std::string IniValue(const std::string& ini, const std::string& name) {
  std::istringstream in(ini);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  }
  return std::string();
}

bool Listens(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

void WriteProgram(const std::string& path, const std::string& text) {
  WriteFileBytes(path, text);
  ::chmod(path.c_str(), 0755);
}

class RunTerminalScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = top_.path() + "/run";
    const std::string fake = top_.path() + "/fakebin";
    std::filesystem::create_directories(fake);
    calls_ = top_.path() + "/calls";
    // The build and the package check: recorded, never run, and failing,
    // as neither may be called with the programs named.
    WriteProgram(fake + "/cmake", "#!/bin/sh\necho \"cmake $*\" >> '" + calls_ + "'\nexit 1\n");
    WriteProgram(fake + "/dpkg-query", "#!/bin/sh\necho \"dpkg-query $*\" >> '" + calls_ + "'\nexit 1\n");
    // The terminal: says it started, takes the single instance once the test
    // lets it (refusing to run beside another copy, as the program does),
    // and runs until the test ends it.
    terminal_ = top_.path() + "/terminal";
    WriteProgram(terminal_,
                 "#!/bin/bash\n"
                 "echo started >> terminal-starts\n"
                 "while [ ! -e take-lock ]; do sleep 0.02; done\n"
                 "exec 8>>\"$XDG_RUNTIME_DIR/KivDesk.lock\"\n"
                 "flock -n 8 || { echo 'another copy is running' >> terminal-starts; exit 1; }\n"
                 "while [ ! -e end-terminal ]; do sleep 0.02; done\n");
    bin_ = std::filesystem::path(KIV_DESK_SETTINGS).parent_path().parent_path().string();
    environment_ = {"DISPLAY=:0",
                    "PATH=" + fake + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
                    "KIV_RUN_TERMINAL_BIN=" + bin_,
                    "KIV_RUN_TERMINAL_FOLDER=" + run_,
                    "KIV_RUN_TERMINAL_PROGRAM=" + terminal_,
                    "XDG_CONFIG_HOME=",
                    "XDG_RUNTIME_DIR="};
  }

  std::unique_ptr<DeskProcess> Start(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<std::string> all = {KIV_RUN_TERMINAL};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return std::make_unique<DeskProcess>("/bin/bash", all, top_.path(), environment_, top_.path() + "/" + output);
  }
  std::string Output(const std::string& name) { return ReadFileBytes(top_.path() + "/" + name); }
  std::string Calls() { return ReadFileBytes(calls_); }

  ShortFolder top_;  // the run folder's single-instance socket needs a short path
  std::string run_;
  std::string calls_;
  std::string terminal_;
  std::string bin_;
  std::vector<std::string> environment_;
};

TEST_F(RunTerminalScriptTest, ASecondRunCommandWaitsForTheFirstTerminalAndOnlyBringsItForward) {
  ASSERT_TRUE(std::filesystem::exists(bin_ + "/tools/standin/kivstandin")) << bin_;
  auto first = Start({"--auto"}, "first.out");
  ASSERT_TRUE(WaitUntil([&] { return CountLines(run_ + "/terminal-starts", "started") == 1; })) << Output("first.out");
  const std::string ini = ReadFileBytes(run_ + "/kivdesk.ini");
  const std::string standinOut = ReadFileBytes(run_ + "/kivstandin.out");
  const int market = std::atoi(IniValue(ini, "MarketPort").c_str());
  ASSERT_GT(market, 0) << ini;
  EXPECT_NE(standinOut.find("market=" + std::to_string(market)), std::string::npos) << standinOut;

  // Started while the first terminal has not taken its single instance.
  auto second = Start({"--auto"}, "second.out");
  ASSERT_TRUE(WaitUntil([&] { return Output("second.out").find("waiting for it") != std::string::npos; }))
      << Output("second.out");
  EXPECT_TRUE(second->Running());
  WriteFileBytes(run_ + "/take-lock", "");
  EXPECT_EQ(second->Wait(), 0) << Output("second.out");
  EXPECT_NE(Output("second.out").find("already runs"), std::string::npos) << Output("second.out");

  // One terminal, no build, and the files still name the stand-in that
  // serves.
  EXPECT_EQ(CountLines(run_ + "/terminal-starts", "started"), 1);
  EXPECT_EQ(CountLines(run_ + "/terminal-starts", "another copy"), 0);
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(ReadFileBytes(run_ + "/kivdesk.ini"), ini);
  EXPECT_EQ(ReadFileBytes(run_ + "/kivstandin.out"), standinOut);
  EXPECT_TRUE(Listens(market));

  // --open: the stand-in terminal has no channel, so the request is refused
  // (status 1), at once.
  auto open = Start({"--open", "600000"}, "open.out");
  EXPECT_EQ(open->Wait(std::chrono::seconds(30)), 1) << Output("open.out");

  // The first run command ends with its terminal, with its status.
  WriteFileBytes(run_ + "/end-terminal", "");
  EXPECT_EQ(first->Wait(), 0) << Output("first.out");
  EXPECT_NE(Output("first.out").find("ended with status 0"), std::string::npos) << Output("first.out");
  EXPECT_TRUE(WaitUntil([&] { return !Listens(market); }));
  // None runs now: --open says so with its own status.
  auto none = Start({"--open", "600000"}, "none.out");
  EXPECT_EQ(none->Wait(std::chrono::seconds(30)), 3) << Output("none.out");
  EXPECT_EQ(Calls(), "");
}

TEST_F(RunTerminalScriptTest, AKilledRunCommandTakesItsStandinWithItAndTheNextOneServesTheSameStore) {
  ASSERT_TRUE(std::filesystem::exists(bin_ + "/tools/standin/kivstandin")) << bin_;
  auto first = Start({"--auto"}, "first.out");
  ASSERT_TRUE(WaitUntil([&] { return CountLines(run_ + "/terminal-starts", "started") == 1; })) << Output("first.out");
  WriteFileBytes(run_ + "/take-lock", "");
  const int market = std::atoi(IniValue(ReadFileBytes(run_ + "/kivdesk.ini"), "MarketPort").c_str());
  ASSERT_GT(market, 0);
  ASSERT_TRUE(Listens(market));

  // Killed as `kill -9` kills it: no trap of its runs.
  ASSERT_EQ(::kill(first->Pid(), SIGKILL), 0);
  EXPECT_EQ(first->Wait(), 128 + SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return !Listens(market); })) << ReadFileBytes(run_ + "/kivstandin.out");

  // Its terminal ends too, later: the next run command starts a stand-in of
  // its own on the same account store, and its terminal.
  WriteFileBytes(run_ + "/end-terminal", "");
  ASSERT_TRUE(WaitUntil([&] {
    auto probe = Start({"--open", "600000"}, "probe.out");
    return probe->Wait(std::chrono::seconds(30)) == 3;
  }));
  std::filesystem::remove(run_ + "/end-terminal");
  auto second = Start({"--auto"}, "second.out");
  ASSERT_TRUE(WaitUntil([&] { return CountLines(run_ + "/terminal-starts", "started") == 2; })) << Output("second.out");
  const int secondMarket = std::atoi(IniValue(ReadFileBytes(run_ + "/kivdesk.ini"), "MarketPort").c_str());
  EXPECT_TRUE(Listens(secondMarket)) << Output("second.out") << ReadFileBytes(run_ + "/kivstandin.out");
  EXPECT_EQ(ReadFileBytes(run_ + "/kivstandin.out").find("in use"), std::string::npos);
  WriteFileBytes(run_ + "/end-terminal", "");
  EXPECT_EQ(second->Wait(), 0) << Output("second.out");
  EXPECT_TRUE(WaitUntil([&] { return !Listens(secondMarket); }));
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace kiv::test
