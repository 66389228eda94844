// The terminal's HTTP clients against hostile servers on loopback: endless
// bodies and headers, a 2 GB length, a reply trickled one byte at a time.
// Every call fails clearly at its limit or deadline, keeps no file it should
// not and costs bounded memory. Each exchange runs in a forked child that
// reports its outcome and its resident peak.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/HttpClient.h"
#include "platform/net/HttpTransport.h"
#include "tests/support/HostileServer.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

using kiv::test::ChildRun;
using kiv::test::HostileServer;
using kiv::test::kMiB;
using kiv::test::RunInChild;

// Saves the values GetHttpLimits and GetHttpTimeouts return, installs the given ones, and puts the
// saved ones back when the scope ends, so one test's limits never reach the next.
class HttpSettingsScope {
 public:
  HttpSettingsScope(kiv::HttpLimits limits, kiv::HttpTimeouts timeouts)
      : savedLimits_(kiv::GetHttpLimits()), savedTimeouts_(kiv::GetHttpTimeouts()) {
    kiv::SetHttpLimits(limits);
    kiv::SetHttpTimeouts(timeouts);
  }
  ~HttpSettingsScope() {
    kiv::SetHttpLimits(savedLimits_);
    kiv::SetHttpTimeouts(savedTimeouts_);
  }

 private:
  kiv::HttpLimits savedLimits_;
  kiv::HttpTimeouts savedTimeouts_;
};

// A zero leaves maxBodyBytes at its default, which lets a table row write 0 for "no limit of its
// own".
kiv::HttpLimits BodyLimit(size_t bytes) {
  kiv::HttpLimits limits;
  if (bytes != 0) limits.maxBodyBytes = bytes;
  return limits;
}

// Only file names are kept, in the directory iterator's order, which is unspecified; the tests
// compare against a single name, so order does not matter there.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(HostileHttpTest, AnEndlessDownloadFailsAtTheFileLimitAndLeavesTheOldFile) {
  kiv::test::ScratchFolder folder("hostile-http");
  const std::string path = folder.File("manual.pdf");
  kiv::test::WriteFileBytes(path, "old");
  HostileServer server(HostileServer::EndlessBody());
  ASSERT_TRUE(server.ok());
  kiv::HttpLimits limits;
  limits.maxFileBytes = 8 * kMiB;
  // The third timeout is the whole-call deadline in milliseconds; here it is well above what the 8
  // MiB file limit needs, so the limit, not the deadline, ends the download.
  HttpSettingsScope scope(limits, kiv::HttpTimeouts{5000, 5000, 60000});
  // HttpGetToFile's result is turned into its number, so a failed download reports "0".
  const ChildRun run = RunInChild([&] { return std::to_string(HttpGetToFile(server.Url("/m"), path)); });
  ASSERT_TRUE(run.exited) << run.Describe();
  EXPECT_EQ(run.report, "0");
  EXPECT_EQ(kiv::test::ReadFileBytes(path), "old");
  // A leftover partial download would be a second entry beside manual.pdf.
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"manual.pdf"});  // no temporary file left
  EXPECT_EQ(server.OutlivedConnections(), 0);
  ExpectPeakBelow(run, 16 * kMiB);
}

TEST(HostileHttpTest, TextFallbacksLetGoOfEachFailedBodyFirst) {
  // Each of the three transports reads the endless body up to its limit;
  // only one such body may be alive at a time.
  HostileServer server(HostileServer::EndlessBody());
  ASSERT_TRUE(server.ok());
  // The calls' deadline far from their reads of 64 MiB, which take more
  // than a minute under AddressSanitizer on a busy machine.
  HttpSettingsScope scope(BodyLimit(64 * kMiB), kiv::HttpTimeouts{5000, 5000, 480000});
  // Under the fallback, one transport after another reads up to the 64 MiB limit; the 100 MiB peak
  // bound holds only if each body is released before the next transport starts, since three at
  // once would be 192 MiB.
  const ChildRun run = RunInChild(
      [&] {
        std::string text;
        DWORD error = 0;
        const int result = HttpGetText(server.Url("/api"), nullptr, text, error);
        return std::to_string(result) + " " + std::to_string(error) + " " + std::to_string(text.size());
      },
      kiv::test::kChildBound, size_t(2) << 30);
  ASSERT_TRUE(run.exited) << run.Describe();
  // Result 0, the error kHttpTextException and an empty text show that all three transports failed
  // and none of the partial bodies was kept.
  EXPECT_EQ(run.report, "0 " + std::to_string(kHttpTextException) + " 0");
  // Three connections show each transport was tried once against the endless body.
  EXPECT_EQ(server.Connections(), 3);
  EXPECT_EQ(server.OutlivedConnections(), 0);
  ExpectPeakBelow(run, 100 * kMiB, "three endless bodies of 64 MiB");
}

TEST(HostileHttpTest, TheAsioClientBoundsHeadBodyAndTheWholeExchange) {
  struct Case {
    const char* what;
    HostileServer::Script script;
    size_t bodyLimit;  // 0: the default 256 MiB
    long totalMs;
    size_t peakBound;
  };
  const Case cases[] = {
      {"endless header", HostileServer::EndlessHeader(), 0, 60000, 16 * kMiB},
      {"endless header line", HostileServer::EndlessHeaderLine(), 0, 60000, 16 * kMiB},
      {"2 GB Content-Length", HostileServer::HugeContentLength(), 0, 60000, 16 * kMiB},
      {"endless body", HostileServer::EndlessBody(), 16 * kMiB, 60000, 48 * kMiB},
      {"trickled body", HostileServer::TrickledBody(std::chrono::milliseconds(50)), 0, 400, 16 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostileServer server(c.script);
    ASSERT_TRUE(server.ok());
    // Each case gets its own server and settings; a bodyLimit of 0 goes through BodyLimit and
    // keeps the default.
    HttpSettingsScope scope(BodyLimit(c.bodyLimit), kiv::HttpTimeouts{5000, 5000, c.totalMs});
    const ChildRun run = RunInChild(
        [&] {
          std::string io = server.Url("/get&1&");
          int status = 0;
          AsioHttpGet(io, status);
          // The report is the status, a space, and the size of io after the call.
          return std::to_string(status) + " " + std::to_string(io.size());
        },
        kiv::test::kChildBound, size_t(1) << 30);
    ASSERT_TRUE(run.exited) << run.Describe();
    // The part before the first space is the status, which must be the failure code whatever the
    // hostile server did.
    EXPECT_EQ(run.report.substr(0, run.report.find(' ')), std::to_string(kAsioHttpFailed)) << run.report;
    // After the space is io's size: even a failed call may leave at most 16 MiB in the string.
    EXPECT_LE(std::stoull(run.report.substr(run.report.find(' ') + 1)), 16 * kMiB);
    EXPECT_EQ(server.OutlivedConnections(), 0);
    ExpectPeakBelow(run, c.peakBound, c.what);
  }
}

// A byte every 50 ms keeps the connection busy, so only the 400 ms whole-call deadline can stop
// HttpGet, and the error must say timeout.
TEST(HostileHttpTest, HttpGetEndsATrickledReplyAtItsDeadline) {
  HostileServer server(HostileServer::TrickledBody(std::chrono::milliseconds(50)));
  ASSERT_TRUE(server.ok());
  HttpSettingsScope scope(kiv::HttpLimits(), kiv::HttpTimeouts{5000, 5000, 400});
  const ChildRun run = RunInChild([&] {
    std::string body;
    DWORD error = 0;
    const bool ok = HttpGet(server.Url("/x"), body, error);
    return std::to_string(ok) + " " + std::to_string(error);
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  EXPECT_EQ(run.report, "0 " + std::to_string(kiv::kHttpErrorTimeout));
  EXPECT_EQ(server.OutlivedConnections(), 0);
  ExpectPeakBelow(run, 16 * kMiB);
}

// Each case runs all three clients in one child against the same server, one after the other, and
// reports "HttpGet result, Asio status, HttpGetText result"; a body of another length than
// announced on a call that succeeded adds a suffix that makes the comparison fail.
TEST(HostileHttpTest, ABodyOfAnotherLengthThanAnnouncedFailsOnEveryTransport) {
  struct Case {
    const char* what;
    size_t announced;
    size_t sent;
    // What each client makes of it: HttpGet, AsioHttpGet, HttpGetText.
    const char* outcome;
  };
  const Case cases[] = {
      {"cut at half", 100000, 50000, "0 -1 0"},
      {"cut at the last byte", 100000, 99999, "0 -1 0"},
      {"longer than announced", 50000, 100000, "1 -1 1"},  // HttpGet takes the announced bytes only
      {"as announced", 100000, 100000, "1 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostileServer server(HostileServer::BodyOfWrongLength(c.announced, c.sent));
    ASSERT_TRUE(server.ok());
    const ChildRun run = RunInChild([&] {
      std::string body;
      DWORD error = 0;
      const bool got = HttpGet(server.Url("/x"), body, error);
      // A failed call counts as whole, so only a success with the wrong length adds the suffix.
      const bool whole = !got || body.size() == c.announced;
      std::string io = server.Url("/x");
      int status = 0;
      AsioHttpGet(io, status);
      std::string text;
      const int textResult = HttpGetText(server.Url("/x"), nullptr, text, error);
      // A text result of 0 is a failure, which is treated the same way as a failed HttpGet above.
      const bool textWhole = textResult == 0 || text.size() == c.announced;
      return std::to_string(got) + " " + std::to_string(status) + " " + std::to_string(textResult) +
             (whole && textWhole ? "" : " (a body of another length)");
    });
    ASSERT_TRUE(run.exited) << run.Describe();
    EXPECT_EQ(run.report, c.outcome);
  }
}

TEST(HostileHttpTest, TextHasOneDeadlineAcrossItsTransports) {
  // A server that trickles a byte every 50 ms never falls silent: only the
  // whole-call deadline ends each transport, which once took three times it.
  HostileServer server(HostileServer::TrickledBody(std::chrono::milliseconds(50)));
  ASSERT_TRUE(server.ok());
  HttpSettingsScope scope(kiv::HttpLimits(), kiv::HttpTimeouts{5000, 5000, 60000});
  struct Case {
    const char* what;
    long processWideMs;
    kiv::HttpCallBounds bounds;
  };
  // The first case leaves the call bounds empty so the process-wide 3000 ms applies; the second
  // sets the process-wide deadline to 60000 ms and relies on the call's own 3000 ms.
  const Case cases[] = {
      {"the process-wide deadline", 3000, kiv::HttpCallBounds{}},
      {"the call's own deadline", 60000, kiv::HttpCallBounds{3000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The process-wide timeouts change per case inside the scope; the scope's destructor still
    // restores the saved values after the loop.
    kiv::SetHttpTimeouts(kiv::HttpTimeouts{5000, 5000, c.processWideMs});
    const ChildRun run = RunInChild([&] {
      const auto start = std::chrono::steady_clock::now();
      std::string text;
      DWORD error = 0;
      const int result = HttpGetText(server.Url("/api"), nullptr, text, error, c.bounds);
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
      // Three transports each taking a full 3 s would need 9 s, so finishing under 8 s shows one
      // deadline spans all three.
      return std::to_string(result) + (seconds < 8 ? " before 8 s" : " after " + std::to_string(seconds) + " s");
    });
    ASSERT_TRUE(run.exited) << run.Describe();
    EXPECT_EQ(run.report, "0 before 8 s");
  }
}

TEST(HostileHttpTest, ACallsOwnBodyLimitHoldsOnEveryTransport) {
  HostileServer server(HostileServer::EndlessBody());
  ASSERT_TRUE(server.ok());
  HttpSettingsScope scope(kiv::HttpLimits(), kiv::HttpTimeouts{5000, 5000, 60000});
  const ChildRun run = RunInChild([&] {
    std::string text;
    DWORD error = 0;
    // HttpCallBounds{0, 64 * 1024} leaves the deadline to the process-wide setting and caps each
    // body at 64 KiB, well under the 256 MiB default.
    const int result = HttpGetText(server.Url("/api"), nullptr, text, error, kiv::HttpCallBounds{0, 64 * 1024});
    return std::to_string(result) + " " + std::to_string(text.size());
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  EXPECT_EQ(run.report, "0 0");
  // All three transports still run, and each stops at the call's limit; that is why the peak stays
  // under 16 MiB.
  EXPECT_EQ(server.Connections(), 3);
  ExpectPeakBelow(run, 16 * kMiB, "three endless bodies at 64 KiB");
}

}  // namespace
