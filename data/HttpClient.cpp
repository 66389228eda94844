/*
 * Fetches URLs over HTTP by three routes. HttpGet and HttpGetToFile check the URL with CrackUrl
 * and hand it to the platform transport. AsioHttpGet runs its own HTTP/1.0 exchange on Boost.Asio.
 * HttpGetText tries those two in turn under a single deadline, then the first-line transport. The
 * Asio route splits the URL with SplitAsioUrl, sends BuildAsioHttpRequest's text and reads the
 * reply with ParseHttpStatusLine (which ParseHttpReply also applies to a whole reply held in
 * memory) and AnnouncedContentLength. AsioExchange chains its steps through completion handlers on
 * a private io_context, with one timer per wait and one for the whole exchange.
 */
#include "data/HttpClient.h"

#include <strings.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/net/HttpTransport.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "platform/sys/Trace.h"

namespace {

// Hosts longer than this are refused as invalid URLs by HttpGet and HttpGetToFile.
constexpr size_t kMaxHostLength = 127;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// Port text of 1 to 65535.
bool ParsePort(std::string_view text, uint16_t* port) {
  // At most five digits, so value cannot pass 99999 and needs no overflow check; "8080" gives
  // 8080, while "0", "65536" and "80a" fail.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool CrackUrl(const std::string& url, CrackedUrl& parts) {
  // Reset first; on a later failure the scheme and default port already set stay in parts.
  parts = CrackedUrl();
  size_t rest = 0;
  if (StartsWithNoCase(url, "http://")) {
    parts.scheme = "http";
    parts.port = 80;
    rest = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    parts.scheme = "https";
    parts.port = 443;
    rest = 8;
  } else {
    return false;
  }
  size_t end = url.find_first_of("/?#", rest);
  if (end == std::string::npos) end = url.size();
  std::string authority = url.substr(rest, end - rest);
  // The last '@' is taken, so user info that itself holds '@' is dropped whole.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);  // user name and password
  // A colon followed by ']' belongs to a bracketed IPv6 address: "[::1]:8080" splits off port
  // 8080, while "[::1]" keeps its colons and the scheme's default port.
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    if (!ParsePort(std::string_view(authority).substr(colon + 1), &parts.port)) return false;
    authority.erase(colon);
  }
  if (authority.empty()) return false;
  parts.host = authority;
  parts.pathAndQuery = url.substr(end);
  const size_t hash = parts.pathAndQuery.find('#');
  if (hash != std::string::npos) parts.pathAndQuery.erase(hash);
  return true;
}

bool HttpGet(const std::string& url, std::string& body, DWORD& error, const kiv::HttpCallBounds& bounds) {
  CrackedUrl parts;
  if (!CrackUrl(url, parts)) {
    error = StartsWithNoCase(url, "http") && url.find("://") != std::string::npos ? kiv::kHttpErrorInvalidUrl
                                                                                  : kiv::kHttpErrorBadScheme;
    return false;
  }
  if (parts.host.size() > kMaxHostLength) {
    error = kiv::kHttpErrorInvalidUrl;
    return false;
  }
  // The transport gets the URL as given; the cracked parts only decide whether it is called.
  const kiv::HttpTransportResult r = kiv::HttpTransportGet(url, &body, bounds);
  // A reply that never came or was cut short fails with the transport's own error, before the
  // status is looked at.
  if (!r.received || !r.complete) {
    error = r.error;
    KivTrace("HttpGet %s: %s\n", url.c_str(), r.errorText.c_str());
    return false;
  }
  // A whole reply with a status of 400 or more reports the status itself as the error, with its
  // body left in body.
  if (r.status >= 400) {
    error = static_cast<DWORD>(r.status);
    return false;
  }
  return true;
}

bool HttpGetToFile(const std::string& url, const std::string& gbkPath) {
  CrackedUrl parts;
  if (!CrackUrl(url, parts) || parts.host.size() > kMaxHostLength) return false;
  // The GBK path is converted to the platform's native form before any file is touched.
  const std::string target = kiv::NativePath(gbkPath);
  // A download cut off leaves a temporary file the next start removes.
  kiv::TemporaryFile part(target);
  // The download is written under this temporary name, never straight into the target.
  const std::string temp = part.Choose();
  const kiv::HttpTransportResult r = kiv::HttpTransportGetToFile(url, temp);
  // Only a whole status-200 reply is kept; any other success status, such as 204, leaves the old
  // file.
  const bool keep = r.received && r.complete && r.status == 200;
  // A failed rename also removes the temporary file, so the target keeps its old contents.
  if (!keep || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

int SplitAsioUrl(const std::string& url, std::string& host, std::string& port, std::string& path) {
  host.clear();
  port.clear();
  path.clear();
  size_t start;
  if (url.compare(0, 7, "http://") == 0) {
    start = 7;
  } else if (url.compare(0, 8, "https://") == 0) {
    start = 8;
  } else {
    return kAsioHttpBadScheme;
  }
  const size_t slash = url.find('/', start);
  if (slash == std::string::npos) {
    host = url.substr(start);
    path = "/";
  } else {
    host = url.substr(start, slash - start);
    path = url.substr(slash);
  }
  // The first ':' splits host from port, and the port text is not checked here.
  const size_t colon = host.find(':');
  if (colon != std::string::npos) {
    port = host.substr(colon + 1);
    host.erase(colon);
  } else {
    // Port 80 is the default for https too, since this client speaks plain TCP only.
    port = "80";
  }
  return 1;
}

std::string BuildAsioHttpRequest(const std::string& host, const std::string& path) {
  // HTTP/1.0 with "Connection: close" lets the reader take the server's end of stream as the end
  // of the body.
  return "GET " + path + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" + "Accept: */*\r\n" + "Connection: close\r\n\r\n";
}

bool ParseHttpStatusLine(std::string_view line, HttpStatusLine& out) {
  out = HttpStatusLine();
  size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  const size_t versionStart = i;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  const std::string_view version = line.substr(versionStart, i - versionStart);
  // The version must be longer than "HTTP/": "HTTP/" alone fails, "HTTP/1.1" passes.
  if (version.size() <= 5 || version.substr(0, 5) != "HTTP/") return false;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  int code = 0;
  size_t digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    // Nine digits at most keep code below 10^9, inside int's range.
    if (++digits > 9) return false;
    code = code * 10 + (line[i] - '0');
    ++i;
  }
  if (digits == 0) return false;
  // The code must end the line or be followed by a blank: "HTTP/1.0 200OK" fails.
  if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) return false;
  // Exactly one blank is skipped, so any further blanks stay in the message.
  if (i < line.size()) ++i;
  out.version = std::string(version);
  out.code = code;
  out.message = std::string(line.substr(i));
  // A trailing carriage return is dropped: "HTTP/1.1 404 Not Found\r" yields message "Not Found".
  if (!out.message.empty() && out.message.back() == '\r') out.message.pop_back();
  return true;
}

int ParseHttpReply(std::string_view reply, int* statusCode, std::string* body) {
  *statusCode = 0;
  body->clear();
  const size_t lineEnd = reply.find("\r\n");
  if (lineEnd == std::string_view::npos) return kAsioHttpFailed;
  HttpStatusLine status;
  if (!ParseHttpStatusLine(reply.substr(0, lineEnd), status)) return kAsioHttpFailed;
  *statusCode = status.code;
  if (status.code != 200) return kAsioHttpBadStatus;
  // The header block ends at the first empty line; with no header at all the
  // status line's own line end starts it.
  const size_t headEnd = reply.find("\r\n\r\n", lineEnd);
  if (headEnd == std::string_view::npos) return kAsioHttpFailed;
  // The body is everything after the blank line; no Content-Length is checked here.
  body->assign(reply.substr(headEnd + 4));
  return kAsioHttpDone;
}

bool AnnouncedContentLength(std::string_view head, uint64_t* length) {
  static const char kName[] = "content-length:";
  constexpr size_t kNameLength = sizeof kName - 1;
  // The search starts after the first CRLF, so the status line is never read as a header.
  size_t start = head.find("\r\n");
  // At least one byte must follow a CRLF; a head ending exactly in "\r\n" stops there.
  while (start != std::string_view::npos && start + 2 < head.size()) {
    start += 2;
    const size_t end = head.find("\r\n", start);
    // A last line without a CRLF runs to the end of the head.
    const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
    // The name must be followed by at least one byte, which is expected to be blanks and then
    // digits.
    if (line.size() > kNameLength && strncasecmp(line.data(), kName, kNameLength) == 0) {
      size_t i = kNameLength;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      uint64_t value = 0;
      bool digits = false;
      // Growth stops once the value passes 2^60, and 2^60 × 10 + 9 stays below 2^64, so the value
      // never wraps.
      for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        digits = true;
        // Far beyond any limit, a length stops growing rather than wrap.
        if (value < (uint64_t(1) << 60)) value = value * 10 + uint64_t(line[i] - '0');
      }
      // A Content-Length line with no digits is passed over, and the search goes on to later
      // lines.
      if (digits) {
        *length = value;
        return true;
      }
    }
    start = end;
  }
  return false;
}

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// One exchange of AsioHttpGet, step by step on its own io_context; each
// completion handler does one step and starts the next. Two timers bound it:
// one every wait (the connect time-out for resolving and connecting, the
// receive time-out for each read), one the whole exchange. The head is read
// into a buffer of kHttpMaxHeadBytes, the body kept up to the body limit.
class AsioExchange {
 public:
  // Only references to the caller's body and status are kept; host, port and the request text are
  // owned copies the handlers use until Run returns.
  AsioExchange(std::string host, std::string port, std::string path, std::string& body, int& status,
               const kiv::HttpCallBounds& bounds)
      : bounds_(bounds),
        resolver_(io_),
        socket_(io_),
        timer_(io_),
        deadline_(io_),
        host_(std::move(host)),
        port_(std::move(port)),
        request_(BuildAsioHttpRequest(host_, path)),
        body_(body),
        status_(status) {}

  void Run() {
    const kiv::HttpTimeouts t = kiv::GetHttpTimeouts();
    // The call's own bounds only ever tighten the process-wide ones.
    const auto tighter = [](auto processWide, auto own) { return own > 0 && own < processWide ? own : processWide; };
    // With a process-wide total of 120000 ms, an own bound of 5000 gives 5000, while 0 or 200000
    // leaves 120000.
    const long totalMs = tighter(t.totalMs, bounds_.totalMs);
    // The per-wait time-outs come from the process-wide settings only; the call's bounds do not
    // shorten them.
    connectMs_ = t.connectMs;
    receiveMs_ = t.receiveMs;
    maxBodyBytes_ = tighter(kiv::GetHttpLimits().maxBodyBytes, bounds_.maxBodyBytes);
    deadline_.expires_after(std::chrono::milliseconds(totalMs));
    // The whole-exchange timer: a wait cancelled by Finish reports an error and does nothing.
    deadline_.async_wait([this](const error_code& ec) {
      if (!ec) Abandon();
    });
    Arm(connectMs_);
    resolver_.async_resolve(
        host_, port_, tcp::resolver::address_configured,
        [this](const error_code& ec, tcp::resolver::results_type results) { OnResolved(ec, results); });
    // Returns once no handler or timer wait is pending, which is why each ending path goes through
    // Finish to cancel both timers.
    io_.run();
  }

 private:
  void Arm(long ms) {
    // Setting a new expiry cancels this timer's previous wait, whose handler then sees
    // operation_aborted and does not abandon.
    timer_.expires_after(std::chrono::milliseconds(ms));
    timer_.async_wait([this](const error_code& ec) {
      if (!ec) Abandon();  // not cancelled: the step took too long
    });
  }

  // A time-out: whatever step is waiting ends with an error.
  void Abandon() {
    timedOut_ = true;
    // Cancelling the resolver and closing the socket make whichever operation is pending complete
    // with an error, and its handler then finds timedOut_ set.
    resolver_.cancel();
    error_code ignored;
    socket_.close(ignored);
  }

  // The exchange is over: no timer may keep the io_context running.
  void Finish(int status) {
    timer_.cancel();
    deadline_.cancel();
    // Writes through to the caller's status.
    status_ = status;
  }

  void Fail(const error_code& ec) {
    // After a time-out the reported error comes from the cancelled operation, so timed_out is
    // shown in its place.
    const error_code shown = timedOut_ ? error_code(asio::error::timed_out) : ec;
    std::cout << "Error: " << shown.category().name() << ":" << shown.value() << "\n";
    Finish(kAsioHttpFailed);
  }

  void OnResolved(const error_code& ec, const tcp::resolver::results_type& results) {
    if (ec) return Fail(ec);
    // async_connect tries each resolved endpoint in turn, all under the same connect timer.
    asio::async_connect(socket_, results, [this](const error_code& e, const tcp::endpoint&) { OnConnected(e); });
  }

  void OnConnected(const error_code& ec) {
    // A connect that completed just as the timer fired still counts as timed out, since Abandon
    // has closed the socket.
    if (ec || timedOut_) return Fail(ec ? ec : asio::error::timed_out);
    timer_.cancel();
    // The receive time-out now covers sending the request.
    Arm(receiveMs_);
    asio::async_write(socket_, asio::buffer(request_), [this](const error_code& e, size_t) { OnWritten(e); });
  }

  void OnWritten(const error_code& ec) {
    if (ec) return Fail(ec);
    ReadHead();
  }

  void ReadHead() {
    // Each read gets a fresh receive time-out, so it bounds silence rather than the whole
    // transfer; the deadline timer bounds the total.
    Arm(receiveMs_);
    // The streambuf's maximum size makes this read fail once kHttpMaxHeadBytes have arrived
    // without the blank line.
    asio::async_read_until(socket_, buffer_, "\r\n\r\n", [this](const error_code& e, size_t) { OnHead(e); });
  }

  void OnHead(const error_code& ec) {
    timer_.cancel();
    // Examined even after an error, so a status line that did arrive decides the result before the
    // read error does; bytes past the blank line are the start of the body.
    std::string_view received(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    const size_t lineEnd = received.find("\r\n");
    HttpStatusLine status;
    if (lineEnd == std::string_view::npos) {
      // Not even a status line: a stream failure.
      if (ec && !timedOut_ && ec != asio::error::eof) return Fail(ec);
      if (timedOut_) return Fail(ec);
      std::cout << "错误的响应数据\n";
      return Finish(kAsioHttpFailed);
    }
    if (!ParseHttpStatusLine(received.substr(0, lineEnd), status)) {
      std::cout << "错误的响应数据\n";
      return Finish(kAsioHttpFailed);
    }
    if (status.code != 200) {
      std::cout << "服务器响应的状态码: " << status.code << "\n";
      return Finish(kAsioHttpBadStatus);
    }
    // The head never ended: cut, timed out, or beyond kHttpMaxHeadBytes.
    if (ec) return Fail(ec);
    const size_t headEnd = received.find("\r\n\r\n");
    // A length beyond the limit is refused before the body is read.
    uint64_t announced = 0;
    // Passing the head up to and including its last header's CRLF lets the header scan see that
    // line whole.
    hasAnnounced_ = AnnouncedContentLength(received.substr(0, headEnd + 2), &announced);
    if (hasAnnounced_ && announced > maxBodyBytes_) return Fail(asio::error::message_size);
    announced_ = announced;
    const std::string_view rest = received.substr(headEnd + 4);
    // Bytes already read past the head count against the same body limit.
    if (!kiv::AppendWithinLimit(body_, rest.data(), rest.size(), maxBodyBytes_)) {
      return Fail(asio::error::message_size);
    }
    // Everything is consumed, so the streambuf again has its full capacity for body pieces.
    buffer_.consume(buffer_.size());
    ReadBody();
  }

  void ReadBody() {
    Arm(receiveMs_);
    // transfer_at_least(1) completes on every arrival, so the body grows piece by piece and each
    // piece is checked against the limit.
    asio::async_read(socket_, buffer_, asio::transfer_at_least(1), [this](const error_code& e, size_t) { OnBody(e); });
  }

  void OnBody(const error_code& ec) {
    timer_.cancel();
    // On end of stream the last bytes are still in the buffer, and they are appended before the
    // error is looked at.
    const size_t n = buffer_.size();
    if (!kiv::AppendWithinLimit(body_, static_cast<const char*>(buffer_.data().data()), n, maxBodyBytes_)) {
      return Fail(asio::error::message_size);
    }
    buffer_.consume(n);
    // End of stream after a time-out is a failure, since the closed socket, not the server, ended
    // it.
    if (ec == asio::error::eof && !timedOut_) {
      error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_both, ignored);
      socket_.close(ignored);
      // The server's end of file says the body is whole only when no length
      // was announced: a body cut short (or run long) is not the reply.
      if (hasAnnounced_ && body_.size() != announced_) return Fail(asio::error::eof);
      Finish(kAsioHttpDone);
      std::cout << "读取响应数据完毕."
                << "\n";
      return;
    }
    // Any other error, including operation_aborted after a time-out, fails; otherwise the next
    // piece is read.
    if (ec) return Fail(ec);
    ReadBody();
  }

  kiv::HttpCallBounds bounds_;
  asio::io_context io_;
  tcp::resolver resolver_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  asio::steady_timer deadline_;
  // The head must fit whole; body bytes pass through it in pieces.
  asio::streambuf buffer_{kiv::kHttpMaxHeadBytes};
  std::string host_;
  std::string port_;
  std::string request_;
  std::string& body_;
  int& status_;
  // Run overwrites both from the process-wide time-outs before the first wait.
  long connectMs_ = 60000;
  long receiveMs_ = 30000;
  size_t maxBodyBytes_ = 0;
  bool hasAnnounced_ = false;
  // Compared with the body size at end of stream only when hasAnnounced_ is set.
  uint64_t announced_ = 0;
  bool timedOut_ = false;
};

}  // namespace

void AsioHttpGet(std::string& urlInBodyOut, int& status, const kiv::HttpCallBounds& bounds) {
  std::string host, port, path;
  // Split before the string is cleared, since the same string carries the body out; a bad scheme
  // leaves host empty and falls into the branch below.
  SplitAsioUrl(urlInBodyOut, host, port, path);
  urlInBodyOut.clear();
  // Failure is preset, so an early return or an exception leaves kAsioHttpFailed.
  status = kAsioHttpFailed;
  try {
    if (host.empty()) {
      // Nothing to resolve: the exchange ends at its first step.
      std::cout << "Error: " << boost::system::error_code(asio::error::host_not_found).category().name() << ":"
                << static_cast<int>(asio::error::host_not_found) << "\n";
      return;
    }
    AsioExchange exchange(host, port, path, urlInBodyOut, status, bounds);
    exchange.Run();
  } catch (const std::exception& e) {
    // Anything the exchange throws is printed and reported as a failure instead of leaving the
    // call.
    std::cout << "Exception: " << e.what() << "\n";
    status = kAsioHttpFailed;
  }
}

int HttpGetText(const std::string& url, const char* required, std::string& out, DWORD& error,
                const kiv::HttpCallBounds& bounds) {
  // A null required text accepts any body, including an empty one.
  const auto holds = [required](const std::string& text) {
    return required == nullptr || text.find(required) != std::string::npos;
  };
  // One deadline for the whole call: a stalled server must not get a full
  // whole-call time-out from each transport in turn.
  using Clock = std::chrono::steady_clock;
  const long processWideMs = kiv::GetHttpTimeouts().totalMs;
  // The same tightening rule as the Asio client: a bound counts only when it is positive and below
  // the process-wide total.
  const long totalMs = bounds.totalMs > 0 && bounds.totalMs < processWideMs ? bounds.totalMs : processWideMs;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs);
  // The bounds for the next transport: the time left; false when none is.
  const auto timeLeft = [&](kiv::HttpCallBounds* next) {
    const long left =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    *next = bounds;
    next->totalMs = left;
    return true;
  };
  kiv::HttpCallBounds next;
  {
    std::string body;
    // With no time left HttpGet is skipped, and the check below then sets the time-out error.
    if (timeLeft(&next) && HttpGet(url, body, error, next)) {
      // A body that arrived whole but lacks the required text fails at once; the other transports
      // are not tried.
      if (!holds(body)) {
        error = kHttpTextMissingSubstring;
        return 0;
      }
      out = std::move(body);
      return 1;
    }
  }  // a failed body (up to the body limit) is gone before the next try
  if (!timeLeft(&next)) {
    error = kiv::kHttpErrorTimeout;
    return 0;
  }
  {
    std::string asio = url;
    int status = kAsioHttpFailed;
    // A failed Asio attempt writes no error, so error keeps what HttpGet set.
    AsioHttpGet(asio, status, next);
    if (status == kAsioHttpDone) {
      if (!holds(asio)) {
        error = kHttpTextMissingSubstring;
        return 0;
      }
      out = std::move(asio);
      return 1;
    }
  }
  if (!timeLeft(&next)) {
    error = kiv::kHttpErrorTimeout;
    return 0;
  }
  std::string line;
  // This last transport yields only the first line of the body.
  const kiv::HttpTransportResult r = kiv::HttpTransportGetFirstLine(url, &line, next);
  if (!r.received) {
    error = kHttpTextOpenFailed;
    return 0;
  }
  if (r.status >= 400) {
    error = static_cast<DWORD>(r.status);
    return 0;
  }
  if (!r.complete) {
    error = kHttpTextException;
    return 0;
  }
  // An empty line that did end, as in a body starting with a line break, still counts as text;
  // only a body with no line at all fails.
  if (line.empty() && !r.lineEnded) {
    error = kHttpTextEmptyBody;
    return 0;
  }
  if (!holds(line)) {
    error = kHttpTextMissingSubstring;
    return 0;
  }
  out = line;
  return 1;
}
