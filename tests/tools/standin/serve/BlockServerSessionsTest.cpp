#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/standin/StandinClient.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/ServeLimits.h"

namespace kiv::standin {
namespace {

using kiv::test::WaitUntil;
using testing::StandinClient;

// One request on a link of its own, as the terminal sends it: connect, send
// twelve bytes, read the reply's header, close.
void RequestOnOwnLink(uint16_t port) {
  StandinClient link(port);
  ASSERT_TRUE(link.IsConnected());
  ASSERT_TRUE(link.SendRaw(std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12)));
  EXPECT_TRUE(link.ReadRaw(8).has_value()) << "no reply header";
}

// Links share one bounded pool of threads, however many come and go or stay
// open; every request is still answered on its own link.
TEST(BlockServerSessions, LinksShareABoundedPoolOfThreads) {
  BlockServer server(nullptr);
  std::string error;
  ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
  EXPECT_EQ(server.SessionThreads(), kBlockWorkerThreads);
  constexpr int kLinks = 60;
  for (int i = 0; i < kLinks; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(RequestOnOwnLink(server.Port()));
  }
  EXPECT_EQ(server.AcceptedConnections(), uint64_t(kLinks));
  EXPECT_EQ(server.SessionThreads(), kBlockWorkerThreads);
  // Ended links are forgotten.
  EXPECT_TRUE(WaitUntil([&] { return server.OpenLinks() == 0; })) << server.OpenLinks() << " links kept";
  {
    // Open links hold no thread of their own.
    std::vector<std::unique_ptr<StandinClient>> open;
    for (int i = 0; i < 40; ++i) open.push_back(std::make_unique<StandinClient>(server.Port()));
    EXPECT_TRUE(WaitUntil([&] { return server.OpenLinks() == 40u; }));
    EXPECT_EQ(server.SessionThreads(), kBlockWorkerThreads);
    ASSERT_NO_FATAL_FAILURE(RequestOnOwnLink(server.Port()));
  }
  server.Stop();
  EXPECT_EQ(server.SessionThreads(), 0u);
}

// A link that sends no request for the silent-link time is closed, as is one
// that asked and then fell silent; one whose request the server leaves
// unanswered on purpose (silence) is the server's to keep.
TEST(BlockServerSessions, SilentLinksAreClosedAfterTheirTime) {
  BlockServer server(nullptr);
  server.SetSilentLinkTimeout(std::chrono::milliseconds(300));
  std::string error;
  ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
  StandinClient idle(server.Port());
  StandinClient asked(server.Port());
  ASSERT_TRUE(idle.IsConnected());
  ASSERT_TRUE(asked.SendRaw(std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12)));
  ASSERT_TRUE(asked.ReadRaw(8).has_value());
  EXPECT_TRUE(WaitUntil([&] { return server.OpenLinks() == 0; })) << server.OpenLinks() << " links kept";
  EXPECT_FALSE(idle.ReadRaw(1).has_value());  // closed by the server

  server.SetMode(BlockReplyMode::kSilent);
  StandinClient waiting(server.Port());
  ASSERT_TRUE(waiting.SendRaw(std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12)));
  ASSERT_TRUE(server.WaitForRequests(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(900));  // three silent-link times
  EXPECT_EQ(server.OpenLinks(), 1u);
  server.Stop();
}

// The silence counts from the answer's first byte: a pick that takes longer
// than the silent-link time leaves the link open for the client's next
// request.
TEST(BlockServerSessions, ASlowPickKeepsItsLink) {
  BlockServer server(nullptr);
  server.SetSilentLinkTimeout(std::chrono::milliseconds(2000));
  server.SetOverride([](const BlockRequestEntry& request) {
    if (request.key == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return BuildBlockReply(std::string(16, '\0'), {});
  });
  std::string error;
  ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
  StandinClient link(server.Port());
  // A whole reply: its header gives its length (big-endian).
  auto readReply = [&] {
    const std::optional<std::string> header = link.ReadRaw(8);
    if (!header) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(header->data());
    const size_t total = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
    return total >= 8 && link.ReadRaw(total - 8).has_value();
  };
  ASSERT_TRUE(link.SendRaw(std::string("\x01\0\0\0\0\0\0\0\x01\0\0\0", 12)));
  ASSERT_TRUE(readReply());
  ASSERT_TRUE(link.SendRaw(std::string("\x01\0\0\0\0\0\0\0\x02\0\0\0", 12)));
  EXPECT_TRUE(readReply()) << "the slow answer's link was closed";
  EXPECT_EQ(server.AcceptedConnections(), 1u);
  server.Stop();
}

}  // namespace
}  // namespace kiv::standin
