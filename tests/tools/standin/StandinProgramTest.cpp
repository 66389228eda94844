// Starts the built kivstandin program and reads the line that tells a script
// its ports. Every tree that builds these tests builds the program with them,
// so a missing program is a failure.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "data/HttpClient.h"
#include "platform/net/HttpTransport.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/standin/StandinClient.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {
namespace {

// <build>/tests/tools/standin/standin_tests -> <build>/tools/standin/kivstandin
std::string ProgramPath() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return "";
  std::string path(self, static_cast<size_t>(length));
  for (int up = 0; up < 4; ++up) path = path.substr(0, path.rfind('/'));
  return path + "/tools/standin/kivstandin";
}

// Starts the program with these arguments, its standard output the write
// end of a new pipe; the read end goes to `readEnd`. Spawned, not forked:
// a fork would copy the page tables of this process, whose market models
// are hundreds of megabytes. -1 when it cannot start.
// Spawns the words as a command whose standard output is a pipe; its read
// end goes to readEnd. -1 when it cannot be started.
pid_t SpawnWithOutputPipe(std::vector<std::string> words, int& readEnd) {
  readEnd = -1;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  readEnd = out[0];
  return child;
}

pid_t StartProgram(const std::vector<std::string>& arguments, int& readEnd) {
  std::vector<std::string> words = {ProgramPath()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return SpawnWithOutputPipe(std::move(words), readEnd);
}

// The child's first line of standard output, read within the bound.
std::string ReadLine(int fd, std::chrono::milliseconds bound) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  char c;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 100) <= 0) continue;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    line.push_back(c);
  }
  return line;
}

// Runs the program with `arguments` to its end; its exit status, and what it
// wrote to both outputs in `output`. With a bound (seconds), one still
// running then is stopped (status 124).
int RunProgram(const std::string& arguments, std::string& output, int boundSeconds = 0) {
  const std::string bound = boundSeconds > 0 ? "timeout -k 5 " + std::to_string(boundSeconds) + " " : std::string();
  const std::string command = bound + ProgramPath() + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A socket listening on a loopback port, so that nobody else can take it.
class TakenPort {
 public:
  TakenPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd_, 1) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~TakenPort() { ::close(fd_); }
  uint16_t port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

TEST(StandinProgramTest, PrintsItsPortsServesAndEndsOnSigterm) {
  const std::string program = ProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "no program at " << program;

  int out = -1;
  const pid_t child = StartProgram({"--market-port", "0", "--block-port", "0", "--list-port", "0", "--http-port", "0",
                                    "--seed", "9", "--now", "2026-03-16 10:30:00"},
                                   out);
  ASSERT_GT(child, 0);
  const std::string line = ReadLine(out, std::chrono::seconds(10));
  close(out);

  unsigned market = 0, block = 1, list = 1, http = 1;
  const int parsed =
      std::sscanf(line.c_str(), "ports market=%u block=%u list=%u http=%u", &market, &block, &list, &http);
  EXPECT_EQ(parsed, 4) << line;
  EXPECT_GT(market, 0u);
  EXPECT_LE(market, 65535u);
  if (market > 0 && market <= 65535) {
    testing::StandinClient client(static_cast<uint16_t>(market));
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Send(1001, DT_STOCK_TABLE));
    std::optional<NetMessage> reply = client.ReadMessage();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->header.requestId, 1001u);
  }

  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A running program on free ports with `extra` arguments; ended by TERM.
class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::string>& extra) {
    std::vector<std::string> words = {"--market-port", "0", "--block-port", "0",
                                      "--list-port",   "0", "--http-port",  "0"};
    words.insert(words.end(), extra.begin(), extra.end());
    int out = -1;
    child_ = StartProgram(words, out);
    if (child_ <= 0) return;
    const std::string line = ReadLine(out, std::chrono::seconds(60));
    close(out);
    unsigned market = 0, block = 0, list = 0, http = 0;
    if (std::sscanf(line.c_str(), "ports market=%u block=%u list=%u http=%u", &market, &block, &list, &http) == 4) {
      httpPort_ = static_cast<uint16_t>(http);
    }
  }
  ~RunningProgram() { End(); }
  // TERM, then its exit status (-1 when it did not exit by itself).
  int End() {
    if (child_ <= 0) return -1;
    kill(child_, SIGTERM);
    int status = 0;
    const pid_t ended = waitpid(child_, &status, 0);
    child_ = 0;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  uint16_t HttpPort() const { return httpPort_; }
  std::string Get(const std::string& path) const {
    std::string body;
    DWORD error = 0;
    HttpGet("http://127.0.0.1:" + std::to_string(httpPort_) + path, body, error);
    return body;
  }

 private:
  pid_t child_ = -1;
  uint16_t httpPort_ = 0;
};

// What a user changes is in the account store at the program's next start,
// as it is at the next start of the run command.
TEST(StandinProgramTest, AnAccountStoreKeepsWatchListsAndPasswordsAcrossStarts) {
  test::ScratchFolder folder;
  const std::string store = folder.File("kivstandin-accounts.json");
  const std::string list = "/api/istock/jdata?uid=10001&hash=" + WatchListHash(10001);
  {
    RunningProgram program({"--account-store", store, "--fixed-now", "2026-03-19 14:05:00"});
    ASSERT_NE(program.HttpPort(), 0);
    EXPECT_EQ(program.Get("/api/istock/jdata?ac=create&uid=10001&sn=16777217"), "{\"result\":true}");
    EXPECT_EQ(program.Get("/account.html?ac=password&username=ry0001&password=123456&newpassword=654321"),
              "{\"result\":true}");
    EXPECT_EQ(program.End(), 0);
  }
  RunningProgram again({"--account-store", store});
  ASSERT_NE(again.HttpPort(), 0);
  const std::string items = again.Get(list);
  // Stamped with the market clock of the run that added it.
  EXPECT_NE(items.find("{\"stockid\":\"16777217\",\"timeline\":\"" +
                       std::to_string(*ParseBeijingTime("2026-03-19 14:05:00")) + "\"}"),
            std::string::npos)
      << items;
  EXPECT_NE(again.Get("/api/login.html?type=1&username=ry0001&password=x").find(LoginPasswordHash("654321", "k3j9")),
            std::string::npos);
  EXPECT_EQ(again.End(), 0);
}

// One stand-in per account store: a second program on the store the first
// holds serves nothing and ends at once, saying why; once the first has
// ended, the next one serves from the store.
TEST(StandinProgramTest, ASecondProgramIsRefusedTheAccountStoreTheFirstHolds) {
  test::ScratchFolder folder;
  const std::string store = folder.File("kivstandin-accounts.json");
  {
    RunningProgram first({"--account-store", store});
    ASSERT_NE(first.HttpPort(), 0);
    std::string output;
    // Bounded: a second one that served would run until stopped.
    EXPECT_EQ(RunProgram("--market-port 0 --block-port 0 --list-port 0 --http-port 0 --account-store '" + store + "'",
                         output, 120),
              1)
        << output;
    EXPECT_NE(output.find("is in use by another stand-in"), std::string::npos) << output;
    EXPECT_EQ(output.find("ports "), std::string::npos) << output;
    EXPECT_EQ(first.End(), 0);
  }
  RunningProgram next({"--account-store", store});
  EXPECT_NE(next.HttpPort(), 0);
}

// With --parent the program ends with the process that started it, however
// that one ends: here a shell killed with KILL while the program serves.
TEST(StandinProgramTest, WithParentItEndsWhenItsParentIsKilled) {
  const std::string program = ProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "no program at " << program;
  int readEnd = -1;
  const pid_t shell = SpawnWithOutputPipe(
      {"/bin/bash", "-c", "\"$0\" --market-port 0 --block-port 0 --list-port 0 --http-port 0 --parent $$ & wait",
       program},
      readEnd);
  ASSERT_GT(shell, 0);
  const std::string line = ReadLine(readEnd, std::chrono::seconds(60));
  close(readEnd);
  unsigned market = 0, block = 0, list = 0, http = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "ports market=%u block=%u list=%u http=%u", &market, &block, &list, &http), 4)
      << line;
  ASSERT_TRUE(testing::StandinClient(static_cast<uint16_t>(market)).IsConnected());

  ::kill(shell, SIGKILL);
  ASSERT_EQ(waitpid(shell, nullptr, 0), shell);
  // Gone: nothing listens on its port any more.
  EXPECT_TRUE(test::WaitUntil([&] { return !testing::StandinClient(static_cast<uint16_t>(market)).IsConnected(); },
                              std::chrono::seconds(60)));
}

// A --parent that is not its parent (one that ended before the program
// could ask to end with it) serves nothing.
TEST(StandinProgramTest, WithAParentThatIsNotItsParentItServesNothing) {
  std::string output;
  EXPECT_EQ(RunProgram("--market-port 0 --block-port 0 --list-port 0 --http-port 0 --parent 2", output, 120), 1)
      << output;
  EXPECT_NE(output.find("is not its parent"), std::string::npos) << output;
  EXPECT_EQ(output.find("ports "), std::string::npos) << output;
}

TEST(StandinProgramTest, RefusesABadOption) {
  const std::string program = ProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "no program at " << program;
  for (const char* argument :
       {"--now=2026-02-30", "--fixed-now 2026-02-30", "--account-store ''", "--market-port 70000", "--seed -1",
        "--bogus", "--http-delay =5", "--http-delay '/data&8194&=soon'", "--parent 1", "--parent x"}) {
    const std::string command = program + " " + argument + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << argument;
  }
}

TEST(StandinProgramTest, HelpPrintsTheOptionsAndSucceeds) {
  for (const char* argument : {"--help", "-h"}) {
    std::string output;
    EXPECT_EQ(RunProgram(argument, output), 0) << argument;
    for (const char* option : {"usage: kivstandin", "--market-port", "--block-port", "--list-port", "--http-port",
                               "--seed", "--now", "--fixed-now", "--account-store", "--http-delay", "Port 0"}) {
      EXPECT_NE(output.find(option), std::string::npos) << argument << " lacks " << option << ":\n" << output;
    }
  }
}

// A port it cannot take ends the program with an error that names the port
// and says how to choose others.
TEST(StandinProgramTest, APortInUseIsNamedWithTheWayToChooseAnother) {
  struct Case {
    const char* option;
    const char* named;
  };
  const Case cases[] = {{"--market-port", "market port"},
                        {"--block-port", "block port"},
                        {"--list-port", "server-list port"},
                        {"--http-port", "HTTP port"}};
  TakenPort taken;
  ASSERT_NE(taken.port(), 0);
  for (const Case& c : cases) {
    std::string arguments;
    for (const char* option : {"--market-port", "--block-port", "--list-port", "--http-port"}) {
      arguments +=
          std::string(option) + " " + (option == std::string(c.option) ? std::to_string(taken.port()) : "0") + " ";
    }
    std::string output;
    EXPECT_EQ(RunProgram(arguments, output), 1) << c.option;
    EXPECT_NE(output.find(std::string("cannot listen on the ") + c.named + " " + std::to_string(taken.port())),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(c.option), std::string::npos) << output;
    EXPECT_NE(output.find("port 0 takes any free one"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace kiv::standin
