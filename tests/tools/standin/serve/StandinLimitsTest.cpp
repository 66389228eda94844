// The stand-in against clients that misbehave on purpose, on loopback:
// frames announced at the terminal's limit and never sent, requests whose
// replies are never read, idle HTTP connections by the hundred. Each runs
// with a stand-in of its own in a forked child, whose resident peak is
// measured; the stand-in must stay small, close the culprit and keep
// serving everyone else.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/Frame.h"
#include "net/StockId.h"
#include "tests/support/CaseName.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/standin/StandinClient.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/ReplyIds.h"
#include "tools/standin/serve/ServeLimits.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

using testing::StandinClient;

// A plain TCP connection to a loopback port; closed when the object goes.
class RawConnection {
 public:
  explicit RawConnection(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // The server closed its side (checked without waiting; what came before
  // is read and dropped).
  bool ClosedByServer() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = fd_ < 0 ? -1 : ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) continue;
      return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
  }
  bool Send(const std::string& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // At least `count` bytes (or what came before the bound or a close).
  std::string ReadAtLeast(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    std::string all;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (fd_ >= 0 && all.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }
  // Everything until the server closes, within the bound.
  std::string ReadToClose(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    return ReadAtLeast(std::numeric_limits<size_t>::max(), bound);
  }

 private:
  int fd_ = -1;
};

// The market-data port still answers: a heartbeat comes back.
bool MarketPortAnswers(uint16_t port) {
  StandinClient client(port);
  if (!client.Send(1, kTypeHeartbeat)) return false;
  const auto messages = client.ReadMessages(true);
  return messages && !messages->empty() && messages->front().header.type == kTypeHeartbeat;
}

// An HTTP request on a new connection is answered.
bool HttpPortAnswers(uint16_t port) {
  RawConnection connection(port);
  if (!connection.Send("GET /nothing-here HTTP/1.0\r\n\r\n")) return false;
  return connection.ReadToClose().rfind("HTTP/1.0 404", 0) == 0;
}

// Forty clients each announce a body at the terminal's own frame limit
// and send none of it.
std::string AnnouncedFrames(StandinServer& server) {
  const std::string header = FrameBytes(FrameHeader::Make(kFrameMethodNone, kMaxFrameLength, 0), std::string());
  std::vector<std::unique_ptr<RawConnection>> clients;
  for (int i = 0; i < 40; ++i) {
    clients.push_back(std::make_unique<RawConnection>(server.MarketPort()));
    if (!clients.back()->Send(header + std::string(1000, 'x'))) return "a client could not send";
  }
  if (!server.WaitForConnections(40)) return "not all connected";
  // Served after the announcements were read (one I/O thread, in order).
  for (int i = 0; i < 3; ++i) {
    if (!MarketPortAnswers(server.MarketPort())) return "the port stopped answering";
  }
  return "answering";
}

// One client asks for a share's whole day-bar history again and again and
// never reads a reply: it is closed once its unread replies pass the bound,
// and the port serves others on. A reply of some 200 KB on the wire passes
// the bound (and the sockets' buffers) within a few hundred requests; a
// small one (the stock table compresses to under a kilobyte) would take tens
// of thousands, each built and written, minutes on a few busy cores. The
// loop is bounded in count and time.
std::string NeverReads(StandinServer& server) {
  StandinClient client(server.MarketPort());
  KivNetPack history;
  history.SetInt32(static_cast<int32_t>(MakeStockId(600000, kMarketShanghai)), FIELD_STOCK_ID, 0);
  history.SetInt32(100000, FIELD_ROW_COUNT, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool closed = false;
  for (uint64_t id = 1; id <= 200000 && std::chrono::steady_clock::now() < deadline; ++id) {
    if (!client.Send(id, DT_KLINE_DAY, history)) {
      closed = true;
      break;
    }
  }
  if (!closed) return "still open after every request";
  if (!server.WaitForOpenConnections(0)) return "the server kept it";
  return MarketPortAnswers(server.MarketPort()) ? "closed, answering" : "closed, not answering";
}

// Three hundred HTTP connections that never send a request: the port keeps
// at most its limit, answers a new client meanwhile, and closes the idle
// ones after the time-out.
std::string IdleHttp(StandinServer& server) {
  server.Http().SetIdleTimeout(std::chrono::milliseconds(500));
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawConnection>(server.HttpPort()));
  if (!kiv::test::WaitUntil([&] { return server.Http().OpenConnections() > 0; })) return "none accepted";
  // Accepted in order: by its answer, every idle one was taken in.
  if (!HttpPortAnswers(server.HttpPort())) return "a new client was not answered";
  if (server.Http().OpenConnections() > kMaxConnectionsPerPort) return "more than the limit kept";
  if (!kiv::test::WaitUntil([&] { return server.Http().OpenConnections() == 0; }, std::chrono::seconds(60))) {
    return "idle connections kept";
  }
  return HttpPortAnswers(server.HttpPort()) ? "answering" : "not answering";
}

// Two hundred idle links to the market-data port, as another local process
// could open: only links that talk count toward the cap, so a client that
// talks still connects and is answered, and the idle ones do not pile up.
std::string IdleMarketLinks(StandinServer& server) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(server.MarketPort()));
  if (!server.WaitForConnections(200)) return "not all accepted";
  for (int i = 0; i < 3; ++i) {
    if (!MarketPortAnswers(server.MarketPort())) return "a talking client was not answered";
  }
  if (server.OpenConnectionCount() > kMaxSilentConnectionsPerPort + 1) {
    return "kept " + std::to_string(server.OpenConnectionCount()) + " open";
  }
  return "answering";
}

// Two hundred idle links to the block port: they share the port's bounded
// pool of threads instead of a thread each, the idle ones do not pile up,
// and a request on a new link is answered.
std::string BlockConnections(StandinServer& server) {
  constexpr size_t kConnections = 200;
  std::vector<std::unique_ptr<RawConnection>> clients;
  for (size_t i = 0; i < kConnections; ++i) clients.push_back(std::make_unique<RawConnection>(server.BlockPort()));
  if (!kiv::test::WaitUntil([&] { return server.Block().AcceptedConnections() == kConnections; },
                            std::chrono::seconds(60))) {
    return "accepted " + std::to_string(server.Block().AcceptedConnections());
  }
  RawConnection asking(server.BlockPort());
  if (!asking.Send(std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12))) return "could not ask";
  const std::string reply = asking.ReadAtLeast(8);
  if (reply.size() < 8) return "not answered";
  return "answered; threads " + std::to_string(server.Block().SessionThreads()) +
         (server.Block().OpenLinks() <= kMaxSilentConnectionsPerPort + 1 ? ", idle links bounded"
                                                                         : ", idle links kept");
}

// The cap of talking links and two more, each talking once, the first of
// them once more before the newcomers come: each newcomer that talks closes
// the talking link idle longest (the second, then the third), never a
// newcomer nor the link that talked again, and one more client is answered
// (closing the fourth). `talk` makes a link talk and waits until the server
// has taken what it said; `closes` waits for the server to close it.
template <typename Link>
std::string TalkingLinks(uint16_t port, const std::function<bool(Link&)>& talk,
                         const std::function<bool(Link&)>& closes, const std::function<size_t()>& openLinks,
                         bool (*answers)(uint16_t)) {
  constexpr size_t kLinks = kMaxConnectionsPerPort + 2;
  std::vector<std::unique_ptr<Link>> links;
  for (size_t i = 0; i < kLinks; ++i) {
    if (i == kMaxConnectionsPerPort && !talk(*links.front())) return "the first link did not talk again";
    links.push_back(std::make_unique<Link>(port));
    if (!talk(*links.back())) return "link " + std::to_string(i) + " was not taken";
  }
  if (!answers(port)) return "one more client was not answered";
  for (const size_t i : {1, 2, 3}) {
    if (!closes(*links[i])) return "link " + std::to_string(i) + " kept";
  }
  // The one more client has gone too: every other link stays.
  if (!kiv::test::WaitUntil([&] { return openLinks() == kLinks - 3; })) return "open " + std::to_string(openLinks());
  return "the idle longest closed, answering";
}

std::string TalkingMarketLinks(StandinServer& server) {
  uint64_t heartbeats = 0;
  return TalkingLinks<StandinClient>(
      server.MarketPort(),
      [&](StandinClient& link) {
        return link.Send(kHeartbeatRequestId, kTypeHeartbeat) && server.WaitForHeartbeats(++heartbeats);
      },
      [](StandinClient& link) { return link.WaitForClose(std::chrono::seconds(60)); },
      [&] { return server.OpenConnectionCount(); }, MarketPortAnswers);
}

// A block request that lists nothing, and its whole reply read.
bool BlockAsks(RawConnection& link) {
  if (!link.Send(std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12))) return false;
  const std::string head = link.ReadAtLeast(8);
  if (head.size() < 8) return false;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(head.data());
  const size_t total = (size_t(b[0]) << 24) | (size_t(b[1]) << 16) | (size_t(b[2]) << 8) | b[3];
  return total >= 8 && total < 4096 &&
         (head.size() >= total || link.ReadAtLeast(total - head.size()).size() >= total - head.size());
}

bool BlockPortAnswers(uint16_t port) {
  RawConnection link(port);
  return BlockAsks(link);
}

std::string TalkingBlockLinks(StandinServer& server) {
  return TalkingLinks<RawConnection>(
      server.BlockPort(), BlockAsks,
      [](RawConnection& link) { return kiv::test::WaitUntil([&] { return link.ClosedByServer(); }); },
      [&] { return server.Block().OpenLinks(); }, BlockPortAnswers);
}

struct HostileClientCase {
  std::string name;
  std::function<std::string(StandinServer&)> attack;
  std::string expected;
  size_t peakBound;                               // bytes
  size_t addressSpaceHeadroom = size_t(1) << 30;  // 0: none (a thread's stack each)
};

class StandinLimitsTest : public ::testing::TestWithParam<HostileClientCase> {};

TEST_P(StandinLimitsTest, StaysSmallClosesTheCulpritAndServesOthers) {
  const HostileClientCase& c = GetParam();
  const test::ChildRun run = test::RunInChild(
      [&] {
        StandinOptions options;
        options.fixedNowUtc = BeijingTime(2026, 3, 19, 14, 5, 0);
        StandinServer server(options);
        if (!server.Start()) return "not started: " + server.LastError();
        std::string report = c.attack(server);
        server.Stop();
        return report;
      },
      std::chrono::seconds(150), c.addressSpaceHeadroom);
  ASSERT_TRUE(run.exited) << run.Describe();
  EXPECT_EQ(run.report, c.expected);
  test::ExpectPeakBelow(run, c.peakBound, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, StandinLimitsTest,
    ::testing::Values(
        HostileClientCase{"forty frames announced at the frame limit", AnnouncedFrames, "answering", 64 * test::kMiB},
        HostileClientCase{"a client that asks and never reads", NeverReads, "closed, answering", 96 * test::kMiB},
        HostileClientCase{"three hundred idle HTTP connections", IdleHttp, "answering", 64 * test::kMiB},
        HostileClientCase{"two hundred idle market-data links", IdleMarketLinks, "answering", 64 * test::kMiB},
        HostileClientCase{"a hundred and thirty talking market-data links and one more client", TalkingMarketLinks,
                          "the idle longest closed, answering", 64 * test::kMiB},
        HostileClientCase{"a hundred and thirty talking block links and one more client", TalkingBlockLinks,
                          "the idle longest closed, answering", 64 * test::kMiB},
        HostileClientCase{"two hundred block connections", BlockConnections,
                          "answered; threads " + std::to_string(kBlockWorkerThreads) + ", idle links bounded",
                          64 * test::kMiB}),
    test::CaseName());

}  // namespace
}  // namespace kiv::standin
