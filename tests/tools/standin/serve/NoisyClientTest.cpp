// Another local program that keeps more links to the stand-in than a port
// holds, each kept alive and reopened as soon as it is closed: the links
// closed to make room are its own, never the link of a client in use
// beside it (one that asks and is answered), nor a link of another
// address. On loopback only, each noisy client bounded in time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/Frame.h"
#include "net/Message.h"
#include "net/RequestHeader.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/standin/StandinClient.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/ServeLimits.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

using testing::StandinClient;

// More links than a port holds.
constexpr size_t kNoisyLinks = kMaxConnectionsPerPort + 2;
// Closes of its links the noisy client must have seen before a test looks.
constexpr uint64_t kReopensSeen = 3 * kNoisyLinks;

// A market-data message framed as the terminal frames it.
std::string Framed(uint64_t id, uint32_t type) {
  RequestHeader header;
  header.requestId = id;
  header.flags = RequestHeader::MakeFlags(0, true);
  header.type = type;
  std::string message;
  std::string body;
  FrameHeader frame;
  if (!BuildMessage(header, KivNetPack(), message) || !EncodeFrame(message.data(), message.size(), frame, body)) {
    return std::string();
  }
  return FrameBytes(frame, body);
}

// A block request that lists nothing.
const std::string kBlockRequest("\x02\0\0\0\0\0\0\0\0\0\0\0", 12);

// A loopback connection from a source address of loopback's own (any
// 127.x.y.z); -1 when it cannot be made.
int Connect(uint16_t port, const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// The noisy program: kNoisyLinks links from one address, each sending
// `hello` as it opens and `beat` every few milliseconds after, reading and
// dropping whatever comes, and opened again as soon as the server closes
// it. Its thread stops when the object goes, or by itself after two
// minutes.
class NoisyClient {
 public:
  NoisyClient(uint16_t port, const char* from, std::string hello, std::string beat,
              std::chrono::milliseconds every = std::chrono::milliseconds(20))
      : port_(port), from_(from), hello_(std::move(hello)), beat_(std::move(beat)), every_(every) {
    thread_ = std::thread([this] { Run(); });
  }
  ~NoisyClient() {
    stop_ = true;
    thread_.join();
  }
  NoisyClient(const NoisyClient&) = delete;
  NoisyClient& operator=(const NoisyClient&) = delete;

  uint64_t Reopened() const { return reopened_; }
  bool Failed() const { return failed_; }
  // Waits until its links have been closed and opened again many times
  // over, each closing having made room on the port: false when a link
  // could not be opened.
  bool ReopenedManyTimes() const {
    return test::WaitUntil([&] { return Reopened() >= kReopensSeen || Failed(); }) && !Failed();
  }

 private:
  int Open() {
    const int fd = Connect(port_, from_);
    if (fd >= 0 && ::send(fd, hello_.data(), hello_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello_.size())) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  void Run() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::minutes(2);
    std::vector<int> links(kNoisyLinks, -1);
    for (int& fd : links) {
      fd = Open();
      if (fd < 0) failed_ = true;
    }
    Clock::time_point nextBeat = Clock::now();
    std::vector<pollfd> waits;
    while (!stop_ && !failed_ && Clock::now() < end) {
      const auto reopen = [&](int& fd) {
        ::close(fd);
        fd = Open();
        if (fd < 0) failed_ = true;
        ++reopened_;
      };
      if (Clock::now() >= nextBeat) {
        for (int& fd : links) {
          if (::send(fd, beat_.data(), beat_.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) reopen(fd);
        }
        nextBeat = Clock::now() + every_;
      }
      waits.clear();
      for (const int fd : links) waits.push_back(pollfd{fd, POLLIN, 0});
      if (::poll(waits.data(), waits.size(), 10) <= 0) continue;
      for (size_t i = 0; i < links.size(); ++i) {
        if (waits[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(links[i], buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) reopen(links[i]);
      }
    }
    for (const int fd : links) {
      if (fd >= 0) ::close(fd);
    }
  }

  const uint16_t port_;
  const char* const from_;
  const std::string hello_;
  const std::string beat_;
  const std::chrono::milliseconds every_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<uint64_t> reopened_{0};
  std::thread thread_;
};

// The terminal's link asks once more (request 2) and is answered.
::testing::AssertionResult AnsweredOnceMore(StandinClient& terminal) {
  if (!terminal.Send(2, 4242)) return ::testing::AssertionFailure() << "the request could not be sent";
  const std::optional<NetMessage> reply = terminal.ReadMessage();
  if (!reply.has_value()) return ::testing::AssertionFailure() << "no reply";
  if (reply->header.requestId != 2u) {
    return ::testing::AssertionFailure() << "a reply to request " << reply->header.requestId;
  }
  return ::testing::AssertionSuccess();
}

StandinOptions Options() {
  StandinOptions options;
  options.fixedNowUtc = BeijingTime(2026, 3, 19, 14, 5, 0);
  // The links that beat seldom are never closed for silence while a test
  // runs, however slow the machine.
  options.silentLinkTimeout = std::chrono::minutes(10);
  return options;
}

// The terminal's link asks (and is answered) once, then only beats, less
// often than every noisy link; the noisy client of its own address only
// beats. The noisy links make room among themselves.
TEST(NoisyClientTest, LinksOnlyKeptAliveMakeRoomBeforeALinkInUse) {
  StandinServer server(Options());
  ASSERT_TRUE(server.Start()) << server.LastError();
  StandinClient terminal(server.MarketPort());
  ASSERT_TRUE(terminal.Send(1, 4242));
  ASSERT_TRUE(terminal.ReadMessage().has_value());
  const std::string heartbeat = Framed(kHeartbeatRequestId, kTypeHeartbeat);
  {
    NoisyClient noisy(server.MarketPort(), "127.0.0.1", heartbeat, heartbeat);
    ASSERT_TRUE(noisy.ReopenedManyTimes());
    // Still open and answered, after hundreds of links were closed beside it.
    EXPECT_TRUE(AnsweredOnceMore(terminal));
  }
  server.Stop();
}

// The terminal logs in on its link (its user id) and then falls silent,
// idle longer than any other; a noisy client of its own address whose
// links each ask and are answered floods the port: its links make room
// among themselves, never the logged-in terminal's.
TEST(NoisyClientTest, AnAnsweredFloodOfTheSameAddressLeavesALoggedInLink) {
  StandinServer server(Options());
  ASSERT_TRUE(server.Start()) << server.LastError();
  StandinClient terminal(server.MarketPort());
  ASSERT_TRUE(terminal.Send(1, 4242));
  ASSERT_TRUE(terminal.ReadMessage().has_value());
  KivNetPack user;
  user.SetInt32(1001, FIELD_USER_ID, 0);
  ASSERT_TRUE(terminal.Send(5, DT_USER_ID, user));
  // Its link handles one message after another: the reply to the next
  // request comes after the login was taken in.
  ASSERT_TRUE(terminal.Send(6, 4242));
  std::optional<NetMessage> reply;
  do {
    reply = terminal.ReadMessage();
  } while (reply.has_value() && reply->header.requestId != 6u);
  ASSERT_TRUE(reply.has_value());
  {
    NoisyClient noisy(server.MarketPort(), "127.0.0.1", Framed(7, 4242), Framed(kHeartbeatRequestId, kTypeHeartbeat));
    ASSERT_TRUE(noisy.ReopenedManyTimes());
    EXPECT_TRUE(AnsweredOnceMore(terminal));
  }
  server.Stop();
}

// A noisy client of another address whose links each ask and are answered,
// as the terminal's do: it makes room from its own links, even for a link
// beside it that only beats.
TEST(NoisyClientTest, AnAddressBeyondItsShareMakesRoomFromItsOwnLinks) {
  StandinServer server(Options());
  ASSERT_TRUE(server.Start()) << server.LastError();
  StandinClient terminal(server.MarketPort());
  ASSERT_TRUE(terminal.Send(kHeartbeatRequestId, kTypeHeartbeat));
  ASSERT_TRUE(server.WaitForHeartbeats(1));
  {
    NoisyClient noisy(server.MarketPort(), "127.0.0.2", Framed(7, 4242), Framed(kHeartbeatRequestId, kTypeHeartbeat));
    ASSERT_TRUE(noisy.ReopenedManyTimes());
    EXPECT_TRUE(AnsweredOnceMore(terminal));
  }
  server.Stop();
}

// The block port: the same for a link that asked once beside a noisy
// client of another address asking without pause.
TEST(NoisyClientTest, ABlockLinkKeepsItsPlaceBesideAnotherAddressBeyondItsShare) {
  StandinServer server(Options());
  ASSERT_TRUE(server.Start()) << server.LastError();
  const int terminal = Connect(server.BlockPort(), "127.0.0.1");
  ASSERT_GE(terminal, 0);
  const auto asks = [&] {
    if (::send(terminal, kBlockRequest.data(), kBlockRequest.size(), MSG_NOSIGNAL) != 12) return false;
    // The reply's header and its whole body.
    std::string reply;
    size_t total = 8;
    while (reply.size() < total) {
      pollfd wait{terminal, POLLIN, 0};
      if (::poll(&wait, 1, 60000) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::recv(terminal, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      reply.append(buffer, static_cast<size_t>(n));
      if (reply.size() >= 8) {
        const auto* b = reinterpret_cast<const uint8_t*>(reply.data());
        total = (size_t(b[0]) << 24) | (size_t(b[1]) << 16) | (size_t(b[2]) << 8) | b[3];
      }
    }
    return reply.size() == total;
  };
  ASSERT_TRUE(asks());
  {
    NoisyClient noisy(server.BlockPort(), "127.0.0.2", kBlockRequest, kBlockRequest, std::chrono::milliseconds(100));
    ASSERT_TRUE(noisy.ReopenedManyTimes());
    EXPECT_TRUE(asks());
  }
  ::close(terminal);
  server.Stop();
}

}  // namespace
}  // namespace kiv::standin
