// Helpers shared by the test suites: waiting on a condition with a generous
// bound (never on wall-clock luck), scratch folders of a test's own, and
// whole-file reads and writes for fixtures.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace kiv::test {

// Polls cond until it holds; false once `bound` has passed without it.
inline bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A folder of the running test's own under the build tree's scratch folder
// (KIV_TEST_TMP), empty when made and removed with the object. Its name holds
// the test's name and the process id, so parallel tests never share one.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag = "scratch") {
    const char* base = std::getenv("KIV_TEST_TMP");
    std::string name = tag;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
      name += std::string(".") + info->test_suite_name() + "." + info->name();
    }
    name += "." + std::to_string(getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::path(base && *base ? base : ::testing::TempDir()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The id of a process that has ended and been reaped: no process has it
// (until the system hands it out again, after a full turn of ids).
inline pid_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  EXPECT_GT(child, 0);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return child;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A port on 127.0.0.1 that refuses every connection for as long as the
// object lives: its socket is bound but never listens, so the kernel answers
// a connection with a reset. Holding the port is what keeps it refused: a
// port released at once goes back to the pool the kernel hands to the next
// socket bound to port 0, a server of the same test or of another process.
class RefusingLoopbackPort {
 public:
  RefusingLoopbackPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
    EXPECT_NE(port_, 0) << "no loopback port could be bound";
  }
  ~RefusingLoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
  RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

  uint16_t port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

}  // namespace kiv::test
