#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/standin/StandinClient.h"
#include "tools/standin/serve/ReplyIds.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {
namespace {

using testing::StandinClient;
using namespace std::chrono_literals;

TEST(StandinConcurrencyTest, ManyClientsGetEveryReplyWhileSwitchesChange) {
  StandinOptions options;
  options.keepAlive = 20ms;  // keep-alives interleave with the replies
  StandinServer server(options);
  ASSERT_TRUE(server.Start()) << server.LastError();

  constexpr int kClients = 4;
  constexpr uint64_t kRequests = 40;
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      StandinClient client(server.MarketPort());
      if (!client.IsConnected()) {
        ++failures;
        return;
      }
      const uint32_t type = c % 2 == 0 ? DT_STOCK_TABLE : 20000099;
      for (uint64_t id = 1001; id < 1001 + kRequests; ++id) {
        if (!client.Send(id, type)) ++failures;
      }
      // A change of delay may reorder replies, as the protocol allows; each
      // id must come back exactly once.
      std::set<uint64_t> answered;
      for (uint64_t n = 0; n < kRequests; ++n) {
        std::optional<NetMessage> reply = client.ReadMessage();
        if (!reply || reply->header.type != type || reply->header.requestId < 1001 ||
            reply->header.requestId >= 1001 + kRequests || !answered.insert(reply->header.requestId).second) {
          ++failures;
          return;
        }
      }
    });
  }
  // Meanwhile the test's thread flips switches and reads the log.
  std::thread switches([&] {
    int round = 0;
    while (!done) {
      server.SetReplyDelay(std::chrono::milliseconds(round % 3));
      server.SetBatchSize(round % 2 == 0 ? 0 : 2);
      server.SetFixedNow(BeijingTime(2026, 3, 16, 10, round % 60, 0));
      (void)server.Requests();
      (void)server.OpenConnectionCount();
      ++round;
      std::this_thread::sleep_for(1ms);
    }
    server.SetBatchSize(0);
    server.SetReplyDelay(0ms);
  });
  // Batched replies are flushed once the switch thread turns batching off;
  // the clients therefore finish after it has stopped flipping at the latest.
  const bool allLogged = server.WaitForRequests(kClients * kRequests, 30s);
  done = true;
  switches.join();
  for (std::thread& client : clients) client.join();
  EXPECT_TRUE(allLogged);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(server.RequestCount(), kClients * kRequests);
}

TEST(StandinConcurrencyTest, StopWhileClientsAreBusyEndsEveryLink) {
  StandinServer server;
  ASSERT_TRUE(server.Start()) << server.LastError();
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < 3; ++c) {
    clients.emplace_back([&] {
      StandinClient client(server.MarketPort());
      uint64_t id = 1001;
      while (!stop && client.Send(id++, DT_STOCK_TABLE)) {
        if (!client.ReadMessage(2s)) break;
      }
    });
  }
  ASSERT_TRUE(server.WaitForRequests(6));
  server.Stop();
  stop = true;
  for (std::thread& client : clients) client.join();
  EXPECT_FALSE(server.IsRunning());
  EXPECT_EQ(server.OpenConnectionCount(), 0u);
}

}  // namespace
}  // namespace kiv::standin

namespace kiv::standin {
namespace {

using namespace std::chrono_literals;

// A reply that takes long to build (the advice reply, whose models the
// first request computes) is built beside the I/O thread: the link keeps
// answering heartbeats meanwhile, so the client keeps its link and gets its
// reply; a quick reply asked meanwhile is not held up. Stopping while a
// build is under way ends the server.
TEST(StandinSlowReplyTest, TheLinkKeepsItsHeartbeatWhileASlowReplyIsBuilt) {
  StandinServer server(StandinOptions{});
  CNetService service(NetTimings::Fast());
  ASSERT_NO_FATAL_FAILURE(kiv::test::ConnectToStandin(server, service));
  std::atomic<bool> building{false};
  std::atomic<bool> release{false};
  server.SetReplyOverride(DT_STOCK_ANALYSIS, [&](const LoggedRequest&) {
    building = true;
    // Until the test releases it (bounded, should the test have failed).
    for (int i = 0; i < 6000 && !release.load(); ++i) std::this_thread::sleep_for(10ms);
    return KivNetPack();
  });
  std::atomic<bool> slowAnswered{false};
  std::atomic<bool> quickAnswered{false};
  ASSERT_TRUE(service.RequestStockAnalysis(
      [&](KivNetPack&, const uint32_t&, const uint32_t&) {
        slowAnswered = true;
        return true;
      },
      MakeStockId(600000, kMarketShanghai)));
  ASSERT_TRUE(kiv::test::WaitUntil([&] { return building.load(); }));
  ASSERT_TRUE(service.RequestMarketOverview([&](KivNetPack&, const uint32_t&, const uint32_t&) {
    quickAnswered = true;
    return true;
  }));
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return quickAnswered.load(); })) << "held up behind the slow build";
  // The link's heartbeats are read and echoed while the build goes on: the
  // client, which closes a link silent for its inactivity time-out, sees it
  // alive however long the build takes.
  EXPECT_TRUE(server.WaitForHeartbeats(server.HeartbeatsReceived() + 3)) << "no heartbeat answered during the build";
  EXPECT_FALSE(slowAnswered.load());
  release = true;
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return slowAnswered.load(); }));
  EXPECT_EQ(server.AcceptedConnectionCount(), 1u) << "the link was closed and made again";

  // A build under way when the server stops.
  building = false;
  release = false;
  ASSERT_TRUE(service.RequestStockAnalysis([](KivNetPack&, const uint32_t&, const uint32_t&) { return true; },
                                           MakeStockId(600004, kMarketShanghai)));
  ASSERT_TRUE(kiv::test::WaitUntil([&] { return building.load(); }));
  service.Shutdown();
  release = true;
  server.Stop();
}

// Every reply whose first build may take long is built beside the I/O
// thread, so a quick reply asked meanwhile is not held up: the advice, a
// sector's bars, its members' bars added up over their whole history, and
// the watch list's quotes, whose index rows are made from every member.
TEST(StandinSlowReplyTest, AQuickReplyIsNotHeldUpBehindASlowBuild) {
  struct Case {
    const char* name;
    uint32_t type;
    std::function<bool(CNetService&, PacketHandler)> ask;
  };
  const StockId sector = MakeStockId(880001, kMarketFourthBoard);
  const std::vector<Case> cases = {
      {"advice", DT_STOCK_ANALYSIS,
       [](CNetService& s, PacketHandler h) { return s.RequestStockAnalysis(h, MakeStockId(600000, kMarketShanghai)); }},
      {"sector day bars", DT_KLINE_DAY,
       [sector](CNetService& s, PacketHandler h) { return s.RequestKLine(h, DT_KLINE_DAY, sector, 0, 100); }},
      {"sector month bars", 20000023,
       [sector](CNetService& s, PacketHandler h) { return s.RequestKLine(h, 20000023, sector, 0, 100); }},
      {"watch list quotes", DT_OWN_STOCKS,
       [](CNetService& s, PacketHandler h) { return s.RequestOwnStocks(h, 0, 0, KivNetPack()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandinServer server(StandinOptions{});
    CNetService service(NetTimings::Fast());
    ASSERT_NO_FATAL_FAILURE(kiv::test::ConnectToStandin(server, service));
    std::atomic<bool> building{false};
    std::atomic<bool> release{false};
    server.SetReplyOverride(c.type, [&](const LoggedRequest&) {
      building = true;
      for (int i = 0; i < 6000 && !release.load(); ++i) std::this_thread::sleep_for(10ms);
      return KivNetPack();
    });
    std::atomic<bool> slowAnswered{false};
    std::atomic<bool> quickAnswered{false};
    ASSERT_TRUE(c.ask(service, [&](KivNetPack&, const uint32_t&, const uint32_t&) {
      slowAnswered = true;
      return true;
    }));
    ASSERT_TRUE(kiv::test::WaitUntil([&] { return building.load(); }));
    ASSERT_TRUE(service.RequestMarketOverview([&](KivNetPack&, const uint32_t&, const uint32_t&) {
      quickAnswered = true;
      return true;
    }));
    EXPECT_TRUE(kiv::test::WaitUntil([&] { return quickAnswered.load(); })) << "held up behind the slow build";
    EXPECT_FALSE(slowAnswered.load());
    release = true;
    EXPECT_TRUE(kiv::test::WaitUntil([&] { return slowAnswered.load(); }));
    service.Shutdown();
    server.Stop();
  }
}

}  // namespace
}  // namespace kiv::standin
