/*
 * Checks the three transport calls (HttpTransportGet, HttpTransportGetFirstLine and
 * HttpTransportGetToFile) against loopback peers: scripted servers that answer each connection
 * with fixed bytes and close, a listener that never answers, and python3's http.server. Assertions
 * read the result's received, complete, status and error fields separately, because a reply can
 * arrive without all of its body. Tests that shorten the process-wide time-outs do it through
 * TimeoutScope, so the tests after them still start from the earlier values.
 */
#include "platform/net/HttpTransport.h"

#include <gtest/gtest.h>

#include "tests/platform/net/HttpTestServers.h"
#include "tests/support/TestSupport.h"

namespace kiv {
namespace {

using test::ScriptedHttpServer;

// The path is appended as given, with no escaping, so characters such as '&' and '?' reach the
// request line byte for byte.
std::string Url(uint16_t port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

// Restores the process-wide time-outs after a test shortened them.
class TimeoutScope {
 public:
  // The current time-outs are read before the new ones are set, so the destructor puts back
  // exactly what was there, even when an ASSERT ends the test early.
  explicit TimeoutScope(HttpTimeouts t) : saved_(GetHttpTimeouts()) { SetHttpTimeouts(t); }
  ~TimeoutScope() { SetHttpTimeouts(saved_); }

 private:
  HttpTimeouts saved_;
};

TEST(HttpTransportTest, DefaultTimeoutsAreSixtyAndThirtySeconds) {
  const HttpTimeouts t = GetHttpTimeouts();
  EXPECT_EQ(t.connectMs, 60000);
  EXPECT_EQ(t.receiveMs, 30000);
}

TEST(HttpTransportTest, ReportsStatusAndBodyWithoutJudgingThem) {
  struct Case {
    std::string reply;
    long status;
    std::string body;
  };
  // Replies without Content-Length end their body when the server closes, which ScriptedHttpServer
  // does after each reply, and they still count as complete; a non-2xx status is reported in
  // status rather than as an error.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nline1\nl2\n", 200, "line1\nl2\n"},
      {"HTTP/1.0 404 Not Found\r\n\r\nmissing", 404, "missing"},
      {"HTTP/1.0 500 Oops\r\n\r\n", 500, ""},
      // Redirects are returned as they came, never followed.
      {"HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/x\r\n\r\nmoved", 302, "moved"},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server(c.reply);
    ASSERT_TRUE(server.ok());
    std::string body;
    const HttpTransportResult r = HttpTransportGet(Url(server.port(), "/a&b&?q=1"), &body);
    EXPECT_TRUE(r.received) << c.reply;
    EXPECT_TRUE(r.complete) << c.reply;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(body, c.body);
    // The server keeps the last request head it read, so this checks that the odd path went out
    // unchanged as an HTTP/1.1 GET.
    EXPECT_EQ(server.lastRequest().rfind("GET /a&b&?q=1 HTTP/1.1\r\n", 0), 0u) << server.lastRequest();
  }
}

TEST(HttpTransportTest, BodyCutShortIsReceivedButIncomplete) {
  // The reply announces 100 bytes but sends 9 and closes: the transport keeps those 9 bytes and
  // reports the short body as a connection error.
  ScriptedHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
  ASSERT_TRUE(server.ok());
  std::string body;
  const HttpTransportResult r = HttpTransportGet(Url(server.port(), "/"), &body);
  EXPECT_TRUE(r.received);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.error, kHttpErrorConnectionError);
  EXPECT_EQ(body, "only this");
}

// Every case fails before any status line arrives: a refused port, an unsupported scheme, a URL
// with no host, a reply that is not HTTP, and a server that closes without sending anything, which
// also counts as an invalid reply.
TEST(HttpTransportTest, FailuresBeforeAReplyCarryAnErrorNumber) {
  const test::RefusingLoopbackPort refusing;
  ScriptedHttpServer garbage("not http at all\r\n\r\n");
  ScriptedHttpServer closing("");
  struct Case {
    std::string url;
    uint32_t error;
  };
  const Case cases[] = {
      {Url(refusing.port(), "/"), kHttpErrorCannotConnect},
      {"ftp://127.0.0.1/", kHttpErrorBadScheme},
      {"http://", kHttpErrorInvalidUrl},
      {Url(garbage.port(), "/"), kHttpErrorInvalidReply},
      {Url(closing.port(), "/"), kHttpErrorInvalidReply},
  };
  for (const Case& c : cases) {
    std::string body;
    const HttpTransportResult r = HttpTransportGet(c.url, &body);
    EXPECT_FALSE(r.received) << c.url;
    EXPECT_FALSE(r.complete) << c.url;
    EXPECT_EQ(r.error, c.error) << c.url << ": " << r.errorText;
  }
}

TEST(HttpTransportTest, SilentServerEndsInReceiveTimeout) {
  // A 5 s connect and a 300 ms receive time-out; the silent listener's kernel backlog completes
  // the handshake, so only the receive time-out can end the call.
  TimeoutScope shortened({5000, 300});
  test::SilentServer silent;
  ASSERT_TRUE(silent.ok());
  std::string body, line;
  const HttpTransportResult a = HttpTransportGet(Url(silent.port(), "/"), &body);
  EXPECT_FALSE(a.received);
  EXPECT_EQ(a.error, kHttpErrorTimeout) << a.errorText;
  const HttpTransportResult b = HttpTransportGetFirstLine(Url(silent.port(), "/"), &line);
  EXPECT_EQ(b.error, kHttpErrorTimeout) << b.errorText;
}

// A line ends at either "\r\n" or "\n"; a body with no newline is the whole line, and an empty
// body or a leading newline gives an empty line.
TEST(HttpTransportTest, FirstLineVariantKeepsOnlyTheFirstLine) {
  struct Case {
    std::string body;
    std::string line;
  };
  const Case cases[] = {
      {"first\r\nsecond\nthird", "first"},
      {"one line only", "one line only"},
      {"", ""},
      {"\nafter an empty line", ""},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server("HTTP/1.0 200 OK\r\n\r\n" + c.body);
    // Starting from "stale" shows that the output is overwritten even when the first line is
    // empty.
    std::string line = "stale";
    const HttpTransportResult r = HttpTransportGetFirstLine(Url(server.port(), "/"), &line);
    EXPECT_TRUE(r.received);
    EXPECT_TRUE(r.complete) << c.body;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(line, c.line);
  }
}

TEST(HttpTransportTest, GetToFileWritesTheBodyAndNothingWithoutAReply) {
  test::ScratchFolder folder;
  ScriptedHttpServer server(
      "HTTP/1.0 200 OK\r\n\r\nbytes\0\x01\xff"
      "end");
  const std::string path = folder.File("out.bin");
  const HttpTransportResult r = HttpTransportGetToFile(Url(server.port(), "/f"), path);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(test::ReadFileBytes(path), "bytes");  // the literal stops at its zero

  test::SilentServer silent;
  // The 200 ms receive time-out lets the silent server's call end quickly; without a reply, no
  // file is created at the target path.
  TimeoutScope shortened({5000, 200});
  const std::string none = folder.File("none.bin");
  EXPECT_FALSE(HttpTransportGetToFile(Url(silent.port(), "/f"), none).received);
  EXPECT_FALSE(std::filesystem::exists(none));

  ScriptedHttpServer other("HTTP/1.0 200 OK\r\n\r\nabc");
  // The target's parent folders do not exist, so the reply arrives but cannot be stored, and the
  // error is kFile rather than a network one.
  const HttpTransportResult bad = HttpTransportGetToFile(Url(other.port(), "/f"), folder.File("no/such/folder/x"));
  EXPECT_FALSE(bad.complete);
  EXPECT_EQ(bad.error, kHttpErrorFile);
}

TEST(HttpTransportTest, WorksAgainstDebiansHttpServer) {
  if (!test::PythonHttpServer::Available()) GTEST_SKIP() << "python3 is missing";
  test::ScratchFolder folder;
  test::WriteFileBytes(folder.File("data.txt"), "alpha\r\nbeta\ngamma\n");
  test::PythonHttpServer server(folder.path().string());
  ASSERT_TRUE(server.ok());
  std::string body, line;
  // The body's "\r\n" must come back unchanged, while the first-line call strips it and returns
  // "alpha".
  HttpTransportResult r = HttpTransportGet(server.Url("/data.txt"), &body);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(body, "alpha\r\nbeta\ngamma\n");
  r = HttpTransportGetFirstLine(server.Url("/data.txt"), &line);
  EXPECT_EQ(line, "alpha");
  body.clear();
  // A missing file still counts as a received reply, with the server's 404 status.
  r = HttpTransportGet(server.Url("/missing.txt"), &body);
  EXPECT_TRUE(r.received);
  EXPECT_EQ(r.status, 404);
}

}  // namespace
}  // namespace kiv
