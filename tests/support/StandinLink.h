// Tests that run the terminal's code against the stand-in on loopback: the
// stand-in started and the market link up before a test, both ended after
// it, the link first, as the program ends.
#pragma once

#include <gtest/gtest.h>

#include "net/NetService.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// The stand-in's options with its market clock fixed at nowUtc (seconds),
// everything else as it starts by default.
inline standin::StandinOptions StandinAt(int64_t nowUtc) {
  standin::StandinOptions options;
  options.fixedNowUtc = nowUtc;
  return options;
}

// Starts the stand-in and connects the service to its market port; a
// failure fails the test (call it through ASSERT_NO_FATAL_FAILURE). The
// market's first build (every share's history, which the rankings, pools and
// quotes read) is paid here, once a process, outside the tests' bounded
// waits: under a sanitizer on a busy machine it takes more than a minute.
inline void ConnectToStandin(standin::StandinServer& server, CNetService& service) {
  server.PrepareMarket();
  ASSERT_TRUE(server.Start()) << server.LastError();
  ASSERT_TRUE(service.AddServer("127.0.0.1", server.MarketPort(), "standin"));
  ASSERT_TRUE(server.WaitForConnections(1));
}

inline void DisconnectFromStandin(standin::StandinServer& server, CNetService& service) {
  service.Shutdown();
  server.Stop();
}

// Waits until the reply to every request the service sent before this call
// has been handled: nothing is left queued or out, and the manager counts a
// reply until its handler has returned. Replies may come in any order (the
// stand-in builds its slow ones beside its I/O thread), so the reply to a
// later probe would prove nothing. False when requests were still out at
// the bound.
inline bool WaitForEarlierReplies(CNetService& service) {
  return WaitUntil([&] { return service.Manager().PendingCount() == 0 && service.Manager().SentCount() == 0; });
}

}  // namespace kiv::test
