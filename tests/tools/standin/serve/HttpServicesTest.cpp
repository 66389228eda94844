// The stand-in's HTTP server, server-list service and accounts, spoken to
// through the terminal's own HTTP clients and through a raw socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "data/HttpClient.h"
#include "data/Md5Digest.h"
#include "platform/net/HttpTransport.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/ServerListService.h"

namespace kiv::standin {
namespace {

std::string Url(uint16_t port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

// The body the server answers at `path` through the terminal's HTTP client;
// a request that fails fails the test.
std::string BodyAt(uint16_t port, const std::string& path) {
  std::string body;
  // The error code is discarded here; on failure the path is streamed into the test's message
  // instead.
  DWORD error = 0;
  EXPECT_TRUE(HttpGet(Url(port, path), body, error)) << path;
  return body;
}

// A socket connected to the port on loopback, or -1.
int ConnectLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // sin_addr is in network byte order like the port, hence htonl on the host-order loopback
  // constant.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On success the caller owns the descriptor and must close it.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
  ::close(fd);
  return -1;
}

// Sends `request` and reads until the server closes.
std::string RawExchange(uint16_t port, const std::string& request) {
  // A port that refuses the connection yields an empty reply, which the callers' prefix checks
  // then fail on.
  const int fd = ConnectLoopback(port);
  std::string reply;
  if (fd >= 0) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // The loop ends only when recv returns 0 or an error, so the exchange depends on the server
    // closing after its response.
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
    ::close(fd);
  }
  return reply;
}

// Starts the server on a free port, answering "fine" on every path.
bool StartAnsweringFine(HttpServer& server) {
  // Routes match by prefix and the longest wins, so "/" catches every path no longer route claims.
  server.Route("/", [](const HttpRequest&) {
    HttpResponse out;
    out.body = "fine";
    return out;
  });
  return server.Start(0);
}

TEST(StandinHttpTest, DecodesQueriesAndEscapes) {
  struct Case {
    std::string path, key, value;
  };
  const Case cases[] = {
      {"/api?uid=10001&hash=ab", "uid", "10001"},
      {"/api?uid=10001&hash=ab", "hash", "ab"},
      {"/api?ac=create&sn=%2D5", "sn", "-5"},
      {"/api?a=%zz%4", "a", "%zz%4"},
      {"/api?flag&x=1", "flag", ""},
      {"/api&uid=1", "uid", ""},
  };
  // A key without '=' and a key after '&' with no '?' both give an empty value, and a malformed
  // escape is kept as written.
  for (const Case& c : cases) EXPECT_EQ(QueryValue(c.path, c.key), c.value) << c.path;
  // The second argument turns '+' into a space; without it '+' stays literal while %20 still
  // decodes.
  EXPECT_EQ(PercentDecode("a+b%20c", true), "a b c");
  EXPECT_EQ(PercentDecode("a+b", false), "a+b");
}

TEST(StandinHttpTest, RoutesOnTheRawPathAndClosesAfterEveryResponse) {
  HttpServer server;
  // Routes are raw-path prefixes containing '&' and digits; no query parsing is involved.
  server.Route("/data&", [](const HttpRequest& r) {
    HttpResponse out;
    out.body = "data " + r.rawPath;
    return out;
  });
  server.Route("/data&8193&", [](const HttpRequest&) {
    HttpResponse out;
    out.body = "minute";
    return out;
  });
  ASSERT_TRUE(server.Start(0)) << server.LastError();

  std::string body;
  DWORD error = 0;
  // "/data&8193&2&7&" starts with both registered prefixes; the longer "/data&8193&" answers.
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/data&8193&2&7&"), body, error));
  EXPECT_EQ(body, "minute");  // the longest prefix wins
  body.clear();
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/data&4354&1&"), body, error));
  EXPECT_EQ(body, "data /data&4354&1&");
  body.clear();
  // No route matches, and HttpGet reports the 404 status through `error`.
  EXPECT_FALSE(HttpGet(Url(server.Port(), "/other"), body, error));
  EXPECT_EQ(error, 404u);

  // HTTP/1.0 and HTTP/1.1 both get Connection: close and then the close.
  const std::string reply10 = RawExchange(server.Port(), "GET /data&x HTTP/1.0\r\n\r\n");
  // rfind with position 0 is a starts-with check; the status line echoes the request's HTTP
  // version.
  EXPECT_EQ(reply10.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << reply10;
  EXPECT_NE(reply10.find("\r\nConnection: close\r\n"), std::string::npos);
  // Keep-alive is asked for, yet RawExchange returns only because the server closes anyway.
  const std::string reply11 =
      RawExchange(server.Port(), "GET /data&y HTTP/1.1\r\nHost: a\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(reply11.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(reply11.find("\r\n\r\ndata /data&y"), std::string::npos);
  // A request line that cannot be parsed still gets a status line, HTTP/1.1 400.
  EXPECT_EQ(RawExchange(server.Port(), "NONSENSE\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);

  // AsioHttpGet takes the URL in `io` and replaces it with the body; its stdout output is captured
  // only to keep the test log quiet.
  std::string io = Url(server.Port(), "/data&z");
  int status = 0;
  ::testing::internal::CaptureStdout();
  AsioHttpGet(io, status);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, kAsioHttpDone);
  EXPECT_EQ(io, "data /data&z");

  const std::vector<std::string> paths = server.RequestedPaths();
  ASSERT_EQ(paths.size(), 6u);
  // RequestedPaths keeps arrival order, so the first path asked comes first.
  EXPECT_EQ(paths.front(), "/data&8193&2&7&");
  // A second Stop must be harmless.
  server.Stop();
  server.Stop();
}

TEST(StandinHttpTest, EndpointsFailOrStallOnRequest) {
  HttpServer server;
  ASSERT_TRUE(StartAnsweringFine(server));
  std::string body;
  DWORD error = 0;
  // FailEndpoint answers every path under the prefix with the given status; 0 clears it.
  server.FailEndpoint("/api/", 503);
  EXPECT_FALSE(HttpGet(Url(server.Port(), "/api/x"), body, error));
  EXPECT_EQ(error, 503u);
  body.clear();
  // Paths outside the failing prefix are still answered normally.
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/other"), body, error));
  server.FailEndpoint("/api/", 0);
  body.clear();
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/api/x"), body, error));

  // Saved so the shortened time-outs do not leak into later tests.
  const HttpTimeouts saved = GetHttpTimeouts();
  // With shortened time-outs the stalled request ends in kHttpErrorTimeout instead of hanging the
  // test.
  SetHttpTimeouts({5000, 200});
  server.StallEndpoint("/slow", true);
  body.clear();
  EXPECT_FALSE(HttpGet(Url(server.Port(), "/slow/x"), body, error));
  EXPECT_EQ(error, kHttpErrorTimeout);
  // A stalled request is held while its client waits, and no longer once
  // the client has given up.
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return server.HeldRequests() == 0; }));
  // A raw socket lets the test choose when the client gives up: the server holds the request while
  // the socket is open and drops it once it is closed.
  const int fd = ConnectLoopback(server.Port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /slow/y HTTP/1.1\r\nHost: x\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return server.HeldRequests() == 1; }));
  ::close(fd);
  EXPECT_TRUE(kiv::test::WaitUntil([&] { return server.HeldRequests() == 0; }));
  // Unstalled and with default time-outs, the same path answers "fine" again.
  server.StallEndpoint("/slow", false);
  SetHttpTimeouts(saved);
  body.clear();
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/slow/x"), body, error));
  EXPECT_EQ(body, "fine");
}

// A delayed endpoint holds its answer back while the server answers others,
// and answers once the delay has passed.
TEST(StandinHttpTest, DelayedEndpointAnswersLaterAndOthersMeanwhile) {
  HttpServer server;
  ASSERT_TRUE(StartAnsweringFine(server));
  std::string body;
  DWORD error = 0;
  const HttpTimeouts saved = GetHttpTimeouts();
  // Ten minutes is far beyond the client's shortened time-out, so the first request fails while
  // the server still holds it.
  server.DelayEndpoint("/data&8194&", std::chrono::minutes(10));
  SetHttpTimeouts({5000, 200});
  EXPECT_FALSE(HttpGet(Url(server.Port(), "/data&8194&10000001&"), body, error));
  EXPECT_EQ(error, kHttpErrorTimeout);
  SetHttpTimeouts(saved);
  body.clear();
  // A different path is answered while the delayed one is held, so a delay does not block the
  // server.
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/data&8195&10000001&20&"), body, error));  // while the other waits
  EXPECT_EQ(body, "fine");
  // A failure is delayed too; a short delay is answered (the client's
  // generous time-outs: no window is timed).
  server.DelayEndpoint("/data&8194&", std::chrono::milliseconds(300));
  // Delay and failure combine: after 300 ms the answer carries 503.
  server.FailEndpoint("/data&8194&", 503);
  body.clear();
  EXPECT_FALSE(HttpGet(Url(server.Port(), "/data&8194&10000001&"), body, error));
  EXPECT_EQ(error, 503u);
  server.FailEndpoint("/data&8194&", 0);
  body.clear();
  EXPECT_TRUE(HttpGet(Url(server.Port(), "/data&8194&10000001&"), body, error));
  EXPECT_EQ(body, "fine");
  // A zero delay clears it.
  server.DelayEndpoint("/data&8194&", std::chrono::milliseconds(0));
  server.Stop();  // closes the connection still held back
}

TEST(StandinHttpTest, ServerListReplyHoldsTheSevenKeysInOrder) {
  // The port given here reappears in the HourBSIp value.
  ServerListService service(DefaultServerListValues(18080));
  ASSERT_TRUE(service.Start(0)) << service.LastError();
  std::string body;
  DWORD error = 0;
  ASSERT_TRUE(HttpGet(Url(service.Port(), kServerListPath), body, error));
  // The reply is one line of JSON.
  EXPECT_EQ(body.find('\n'), std::string::npos);
  // Data1Ip must come first, since key order is part of the reply.
  EXPECT_EQ(body.rfind("{\"Data1Ip\":\"127.0.0.1&", 0), 0u) << body;
  const nlohmann::json reply = nlohmann::json::parse(body);
  const char* keys[] = {"Data1Ip", "Data2Ip", "DJGIp", "HourBSIp", "F10Ip", "Minute1BSIp", "OptionIp"};
  for (const char* key : keys) {
    ASSERT_TRUE(reply.contains(key)) << key;
    // Each value stays within 63 bytes.
    EXPECT_LE(reply[key].get<std::string>().size(), 63u);
  }
  EXPECT_EQ(reply["HourBSIp"].get<std::string>().rfind("127.0.0.1:18080&", 0), 0u);
  EXPECT_EQ(reply["Data1Ip"].get<std::string>(),
            std::string("127.0.0.1&") + reinterpret_cast<const char*>(u8"上海电信一"));

  // SetValues replaces the whole map; a key left out is absent from the next reply.
  ServerListValues values = DefaultServerListValues(1);
  values.erase("OptionIp");
  service.SetValues(values);
  body.clear();
  ASSERT_TRUE(HttpGet(Url(service.Port(), kServerListPath), body, error));
  EXPECT_FALSE(nlohmann::json::parse(body).contains("OptionIp"));
  body.clear();
  // A path other than kServerListPath is not answered successfully.
  EXPECT_FALSE(HttpGet(Url(service.Port(), "/get&2326&33&x"), body, error));
}

TEST(StandinHttpTest, WatchListsPerUserLiveForTheProcess) {
  // The timestamp given here comes back as each watch item's timeline and as the login's timenow.
  Accounts accounts(1710469800);
  // Lookup matches "RY0001" and "ry0004" alike, while the login reply gives the name in lower
  // case.
  EXPECT_EQ(accounts.FindUser("RY0001")->uid, 10001);
  EXPECT_FALSE(accounts.FindUser("nobody").has_value());
  EXPECT_TRUE(accounts.FindUser("ry0004")->refused);
  CMd5Digest digest;
  // The expected hash is recomputed as the MD5 hex of the fixed "uid=...&key=..." text, pinning
  // that format.
  const std::string text = "uid=10001&key=QWT48306";
  digest.Compute(text.data(), text.size());
  EXPECT_EQ(WatchListHash(10001), digest.ToHex());

  HttpServer server;
  accounts.Register(server);
  ASSERT_TRUE(server.Start(0));
  const auto get = [&](const std::string& path) { return BodyAt(server.Port(), path); };
  const std::string list = "/api/istock/jdata?uid=10001&hash=" + WatchListHash(10001);
  EXPECT_EQ(get(list),
            "[{\"stockid\":\"17377216\",\"timeline\":\"1710469800\"},"
            "{\"stockid\":\"33554434\",\"timeline\":\"1710469800\"},"
            "{\"stockid\":\"33855182\",\"timeline\":\"1710469800\"}]");
  // A wrong hash or an unknown uid gives an empty array, not an error.
  EXPECT_EQ(get("/api/istock/jdata?uid=10001&hash=00"), "[]");
  EXPECT_EQ(get("/api/istock/jdata?uid=99&hash=" + WatchListHash(99)), "[]");

  EXPECT_EQ(get("/api/istock/jdata?ac=create&uid=10001&sn=16777217"), "{\"result\":true}");
  // Creating a stock already in the list is refused.
  EXPECT_EQ(get("/api/istock/jdata?ac=create&uid=10001&sn=16777217"), "{\"result\":false}");
  EXPECT_EQ(get("/api/istock/jdata?ac=delete&uid=10001&sn=17377216"), "{\"result\":true}");
  // "%2D1" decodes to "-1", which is stored as 0xFFFFFFFF (see items[3]).
  EXPECT_EQ(get("/api/istock/jdata?ac=create&uid=10001&sn=%2D1"), "{\"result\":true}");
  // A non-numeric stock number is refused.
  EXPECT_EQ(get("/api/istock/jdata?ac=create&uid=10001&sn=abc"), "{\"result\":false}");
  const std::vector<WatchItem> items = accounts.WatchList(10001);
  // Three initial items, one deleted and two created give four, with new items appended in
  // creation order.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].stockId, 16777217u);
  EXPECT_EQ(items[3].stockId, 0xFFFFFFFFu);
  EXPECT_EQ(accounts.WatchList(10002).size(), 3u);  // other users keep theirs
}

TEST(StandinHttpTest, AccountServiceAnswersTheLoginFlows) {
  Accounts accounts(1710469800);
  // Each address is numbered from 1 in the order given, as the activeip reply shows.
  accounts.SetActiveIps({"127.0.0.1", "127.0.0.2", "127.0.0.1:8080"});
  HttpServer server;
  accounts.Register(server);
  ASSERT_TRUE(server.Start(0));
  const auto get = [&](const std::string& path) { return BodyAt(server.Port(), path); };
  // The login reply carries the password hashed with the user's salt "k3j9".
  const std::string hash = LoginPasswordHash("123456", "k3j9");
  EXPECT_EQ(get("/api/login.html?type=1&username=RY0001&password=123456"),
            "{\"uid\":\"10001\",\"pclogged\":\"12\",\"salt\":\"k3j9\",\"password\":\"" + hash +
                "\",\"cellsure\":\"1\",\"timenow\":1710469800,\"username\":\"ry0001\"}");
  EXPECT_NE(get("/api/login.html?type=1&username=ry0003&password=x").find("\"cellsure\":\"0\""), std::string::npos);
  // A refused user gets "0", while an unknown one gets {"uid":null}.
  EXPECT_EQ(get("/api/login.html?type=1&username=ry0004&password=123456"), "0");
  EXPECT_EQ(get("/api/login.html?type=1&username=ry9999&password=1"), "{\"uid\":null}");
  // The name comes escaped as a form value, as the terminal escapes it.
  EXPECT_EQ(get("/api/login.html?type=1&username=%52Y0004&password=1"), "0");
  // "%52" decodes to 'R' and finds the refused user; '+' decodes to a leading space, which matches
  // no user.
  EXPECT_EQ(get("/api/login.html?type=1&username=+ry0004&password=1"), "{\"uid\":null}");
  EXPECT_EQ(get("/api/activeip?source=client&hash=00"),
            "[{\"ip\":\"127.0.0.1\",\"n\":1},{\"ip\":\"127.0.0.2\",\"n\":2},{\"ip\":\"127.0.0.1:8080\",\"n\":3}]");

  // user_modify stores pclogged and answers "1".
  EXPECT_EQ(get("/post.html?ac=user_modify&username=ry0002&pclogged=12&pclogtime=1"), "1");
  EXPECT_NE(get("/api/login.html?type=1&username=ry0002&password=1").find("\"pclogged\":\"12\""), std::string::npos);

  EXPECT_EQ(get("/account.html?ac=password&username=ry0001&password=bad&newpassword=x"), "{\"wrong_password\":true}");
  // An empty new password is refused even with the right old one.
  EXPECT_EQ(get("/account.html?ac=password&username=ry0001&password=123456&newpassword="), "{\"result\":false}");
  // As a form value, "a+b%2B" decodes to "a b+".
  EXPECT_EQ(get("/account.html?ac=password&username=ry0001&password=123456&newpassword=a+b%2B"), "{\"result\":true}");
  EXPECT_EQ(accounts.FindUser("ry0001")->password, "a b+");
  EXPECT_NE(get("/api/login.html?type=1&username=ry0001&password=1").find(LoginPasswordHash("a b+", "k3j9")),
            std::string::npos);

  // The page a failed old user is sent to.
  const std::string page = get("/account/register");
  // The register page is served as a full HTML document.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page;
  EXPECT_NE(page.find("注册新用户"), std::string::npos);
}

}  // namespace
}  // namespace kiv::standin
