// The web login against a hostile account server: one that trickles its
// reply a byte at a time, one that sends without end. The login fails
// within its one deadline and its reply limit, whatever the server does.
// Each login runs in a forked child that reports how it ended and its
// resident peak.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "data/Congfig.h"
#include "platform/net/HttpTransport.h"
#include "shell/login/WebLogin.h"
#include "tests/support/HostileServer.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

using kiv::test::HostileServer;
using kiv::test::kMiB;

TEST(HostileLoginTest, TheLoginAndActiveIpCallsAreBoundedInTimeAndSize) {
  EXPECT_EQ(LoginCallBounds().totalMs, 30000);
  EXPECT_EQ(LoginCallBounds().maxBodyBytes, size_t(64) << 10);
}

TEST(HostileLoginTest, AStalledOrFloodingAccountServerFailsTheLoginWithinItsBounds) {
  struct Case {
    const char* what;
    HostileServer::Script script;
    long processWideMs;  // the whole-call time-out, so that the test waits seconds, not the login's 30
    int connections;     // at most one per transport
    size_t peakBound;
  };
  const Case cases[] = {
      {"a byte every 50 ms", HostileServer::TrickledBody(std::chrono::milliseconds(50)), 3000, 3, 16 * kMiB},
      {"a reply without end", HostileServer::EndlessBody(), 60000, 3, 16 * kMiB},
  };
  const kiv::HttpTimeouts saved = kiv::GetHttpTimeouts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostileServer server(c.script);
    ASSERT_TRUE(server.ok());
    kiv::SetHttpTimeouts(kiv::HttpTimeouts{5000, 5000, c.processWideMs});
    const kiv::test::ChildRun run = kiv::test::RunInChild(
        [&] {
          const auto start = std::chrono::steady_clock::now();
          auto job = std::make_unique<WebLoginJob>();
          job->userName = "ry0001";
          job->password = "123456";
          job->webAuthority = "127.0.0.1:" + std::to_string(server.port());
          job->rootAuthority = job->webAuthority;
          LoginThread(job.release());
          const auto seconds =
              std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
          return seconds < 10 ? std::string("ended before 10 s") : "ended after " + std::to_string(seconds) + " s";
        },
        kiv::test::kChildBound, size_t(2) << 30);
    ASSERT_TRUE(run.exited) << run.Describe();
    EXPECT_EQ(run.report, "ended before 10 s");
    EXPECT_LE(server.Connections(), c.connections);
    ExpectPeakBelow(run, c.peakBound, c.what);
  }
  kiv::SetHttpTimeouts(saved);
}

TEST(HostileLoginTest, AtExitAStalledWorkerIsWaitedForBrieflyAndLosesTheStore) {
  // Process-wide three seconds: the worker ends by itself soon after the
  // test, never touching the store again.
  HostileServer server(HostileServer::TrickledBody(std::chrono::milliseconds(50)));
  ASSERT_TRUE(server.ok());
  const kiv::HttpTimeouts saved = kiv::GetHttpTimeouts();
  kiv::SetHttpTimeouts(kiv::HttpTimeouts{5000, 5000, 3000});
  auto job = std::make_unique<WebLoginJob>();
  job->userName = "ry0001";
  job->password = "123456";
  job->webAuthority = "127.0.0.1:" + std::to_string(server.port());
  job->rootAuthority = job->webAuthority;
  CongfigOptions options;
  options.serverListUrl = "http://127.0.0.1:1/unused";
  options.startServerListThread = false;
  CCongfig config(options);
  job->store = std::make_shared<LoginStoreAccess>();
  job->store->config = &config;
  const std::shared_ptr<LoginStoreAccess> store = job->store;
  ASSERT_TRUE(StartLoginThread(std::move(job)));
  EXPECT_FALSE(JoinLoginThreads(200));
  {
    kiv::MutexLock hold(store->mutex);
    EXPECT_EQ(store->config, nullptr);
  }
  // Nothing is left to wait for.
  EXPECT_TRUE(JoinLoginThreads(0));
  // The worker ends at its deadline; the server outlives it.
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return store.use_count() == 1; }, std::chrono::seconds(60)));
  kiv::SetHttpTimeouts(saved);
}

}  // namespace
