/*
 * Runs a small HTTP/1.x server on the loopback address, with one asio thread, that answers each
 * connection once and then closes it. A session reads one request head and picks a handler by the
 * longest matching route prefix. Switches set by tests can make a prefix fail with a status, delay
 * its answer, or stall it, parking the connection unanswered until the stall is lifted. Routes,
 * switches and the path log are kept under mutex_ and read on the server thread for each request.
 * Start, Stop and Unstall take lifecycleMutex_, and waiting_ and parked_ are touched only on the
 * server thread.
 */
#include "tools/standin/serve/HttpServer.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>

#include "platform/sys/ThreadSafety.h"
#include "tools/standin/serve/ServeLimits.h"

namespace kiv::standin {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// A request head longer than this is refused: the terminal's are short.
constexpr size_t kMaxHeadBytes = 16 * 1024;

// Value of one hex digit, in either case, or -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An empty prefix matches every text, and a text shorter than the prefix never matches.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Unknown codes get the generic word "Status", so the status line always has a reason phrase.
const char* HttpReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// "%41" becomes 'A'. A '%' without two hex digits after it is copied as it stands. '+' turns into
// a blank only when plusIsBlank is set.
std::string PercentDecode(const std::string& text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Walks the '&'-separated pairs after '?' and returns the first pair whose decoded name equals
// key. Names never turn '+' into a blank. For "/a?x=1+2&y" with plusIsBlank, key "x" gives "1 2";
// key "y", having no '=', gives an empty string, the same as an absent key.
std::string QueryValue(const std::string& rawPath, const std::string& key, bool plusIsBlank) {
  const size_t q = rawPath.find('?');
  if (q == std::string::npos) return std::string();
  size_t pos = q + 1;
  // The bound is <= so that an empty last pair after a trailing '&' is still checked; end + 1 then
  // passes the size and the loop ends.
  while (pos <= rawPath.size()) {
    size_t end = rawPath.find('&', pos);
    if (end == std::string::npos) end = rawPath.size();
    const std::string pair = rawPath.substr(pos, end - pos);
    const size_t eq = pair.find('=');
    const std::string name = PercentDecode(pair.substr(0, eq), false);
    if (name == key) return eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1), plusIsBlank);
    pos = end + 1;
  }
  return std::string();
}

class HttpServer::Impl {
 public:
  explicit Impl(size_t logLimit) : paths_(logLimit) {}

  // One connection: read the head, answer (or stall), close.
  class Session : public std::enable_shared_from_this<Session> {
   public:
    // Each session counts itself in live_ as it is made. The counted_ and held_ flags make Close
    // and the destructor undo the counts exactly once.
    Session(Impl& owner, tcp::socket socket)
        : owner_(owner), socket_(std::move(socket)), timer_(socket_.get_executor()), idle_(socket_.get_executor()) {
      ++owner_.live_;
    }
    // Covers sessions freed without Close, such as those whose pending handlers are destroyed when
    // Stop resets the io_context.
    ~Session() {
      Uncount();
      Unhold();
    }

    // The idle timer starts with no extra time, so a client that never sends a whole head is
    // closed. The streambuf's maximum size makes a head longer than kMaxHeadBytes end the read
    // with an error, which OnHead turns into a close.
    void Start() {
      auto self = shared_from_this();
      ArmIdle(std::chrono::milliseconds(0));
      asio::async_read_until(socket_, buffer_, "\r\n\r\n", [self](const error_code& ec, size_t) { self->OnHead(ec); });
    }

    // Can run more than once, from the idle timer, a finished write or Unstall; errors are
    // ignored.
    void Close() {
      Uncount();
      Unhold();
      timer_.cancel();
      idle_.cancel();
      error_code ignored;
      socket_.shutdown(tcp::socket::shutdown_both, ignored);
      socket_.close(ignored);
    }

    const std::string& Path() const { return request_.rawPath; }
    // Tells CloseOldestWaiting and DropSettled which connections are still waiting for their
    // request.
    bool WaitsForHead() const { return !headRead_ && socket_.is_open(); }

   private:
    // headRead_ is set before the error check, so a failed read also stops counting as waiting.
    // The head string is the whole buffer, which can hold bytes read past the blank line.
    void OnHead(const error_code& ec) {
      headRead_ = true;
      if (ec) return Close();
      const std::string head(static_cast<const char*>(buffer_.data().data()), buffer_.size());
      HttpResponse response;
      if (!ParseRequest(head)) {
        response.status = 400;
        response.body = "bad request";
        return Answer(response, "HTTP/1.1");
      }
      // Stalled paths get no answer. Parking keeps the session alive without a timer, and
      // WatchHeld notices when the client leaves.
      if (owner_.IsStalled(request_.rawPath)) {
        idle_.cancel();  // held on purpose until the test lets it go
        owner_.Park(shared_from_this());
        WatchHeld();
        return;
      }
      // The answer echoes HTTP/1.0 only to 1.0 requests; every other version is answered as
      // HTTP/1.1.
      Answer(owner_.Handle(request_), request_.version == "HTTP/1.0" ? "HTTP/1.0" : "HTTP/1.1");
    }

    // Splits the request line at its first two spaces: "GET /a?b=1 HTTP/1.1" gives method "GET",
    // path "/a?b=1" and version "HTTP/1.1". A missing second space, an empty path or a version not
    // starting with "HTTP/" fails.
    bool ParseRequest(const std::string& head) {
      request_.head = head;
      const size_t lineEnd = head.find("\r\n");
      const std::string line = head.substr(0, lineEnd);
      const size_t a = line.find(' ');
      const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
      if (b == std::string::npos) return false;
      request_.method = line.substr(0, a);
      request_.rawPath = line.substr(a + 1, b - a - 1);
      request_.version = line.substr(b + 1);
      return !request_.rawPath.empty() && StartsWith(request_.version, "HTTP/");
    }

    void Answer(const HttpResponse& response, const char* version) {
      // A response may declare a Content-Length different from the body it sends, since
      // contentLength overrides the body size.
      const uint64_t length = response.contentLength.value_or(response.body.size());
      // The reply is kept in a member so that its buffer outlives the asynchronous write.
      reply_ = std::string(version) + " " + std::to_string(response.status) + " " + HttpReason(response.status) +
               "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " + std::to_string(length) +
               "\r\nConnection: close\r\n\r\n" + response.body;
      auto self = shared_from_this();
      const bool reset = response.resetAfterBody;
      auto write = [self, reset] {
        asio::async_write(self->socket_, asio::buffer(self->reply_), [self, reset](const error_code&, size_t) {
          if (reset) {
            // Linger with a zero time-out: the close sends RST, not FIN.
            error_code ignored;
            self->socket_.set_option(asio::socket_base::linger(true, 0), ignored);
            self->socket_.close(ignored);
            return;
          }
          self->Close();
        });
      };
      // The answer's own delay, then the idle time for the client to take it.
      ArmIdle(std::chrono::duration_cast<std::chrono::milliseconds>(response.delay));
      // With no delay the write starts at once. Otherwise it waits on timer_, and a timer
      // cancelled by Close skips the write.
      if (response.delay.count() <= 0) return write();
      timer_.expires_after(response.delay);
      timer_.async_wait([write](const error_code& ec) {
        if (!ec) write();
      });
    }

    // Closes the connection when it has sat `extra` plus the idle time-out
    // without a request, or without its answer being taken.
    void ArmIdle(std::chrono::milliseconds extra) {
      // expires_after cancels any earlier wait, whose handler then gets an error and does nothing,
      // so each call replaces the time-out.
      idle_.expires_after(extra + owner_.idleTimeout_.load());
      auto self = shared_from_this();
      idle_.async_wait([self](const error_code& ec) {
        if (!ec) self->Close();
      });
    }

    // A parked request counts as held until its client gives up (closes its
    // end, or sends anything more) or the stall is lifted.
    void WatchHeld() {
      // The one-byte read finishes when the client sends anything, closes its end, or Close
      // cancels it. Any of these releases the hold, whatever the error.
      held_ = true;
      ++owner_.held_;
      auto self = shared_from_this();
      socket_.async_read_some(asio::buffer(probe_), [self](const error_code&, size_t) { self->Unhold(); });
    }
    void Unhold() {
      if (held_) --owner_.held_;
      held_ = false;
    }

    // An open connection counts against the port's limit until it closes.
    void Uncount() {
      if (counted_) --owner_.live_;
      counted_ = false;
    }

    Impl& owner_;
    bool counted_ = true;
    bool held_ = false;
    char probe_[1] = {};
    tcp::socket socket_;
    asio::steady_timer timer_;  // a delayed answer
    asio::steady_timer idle_;   // the idle time-out
    bool headRead_ = false;
    asio::streambuf buffer_{kMaxHeadBytes};
    HttpRequest request_;
    std::string reply_;
  };

  bool Start(uint16_t port, uint16_t* bound, std::string& error) {
    MutexLock hold(lifecycleMutex_);
    if (io_) {
      error = "already running";
      return false;
    }
    io_ = std::make_unique<asio::io_context>(1);
    acceptor_ = std::make_unique<tcp::acceptor>(*io_);
    error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor_->open(endpoint.protocol(), ec);
    if (!ec) acceptor_->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_->bind(endpoint, ec);
    if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      error = "port " + std::to_string(port) + ": " + ec.message();
      acceptor_.reset();
      io_.reset();
      return false;
    }
    *bound = acceptor_->local_endpoint(ec).port();
    {
      MutexLock state(mutex_);
      paths_.Clear();
    }
    // The accept is queued before the thread starts, so run has work and does not return at once.
    Accept();
    asio::io_context* io = io_.get();
    thread_ = std::thread([io] { io->run(); });
    return true;
  }

  // The thread is joined before parked_ is cleared, since only the server thread may touch it. The
  // acceptor is dropped before the io_context it was made on.
  void Stop() {
    MutexLock hold(lifecycleMutex_);
    if (!io_) return;
    io_->stop();
    if (thread_.joinable()) thread_.join();
    parked_.clear();
    acceptor_.reset();
    io_.reset();  // frees the handlers still pending, and their sessions
  }

  void Accept() {
    acceptor_->async_accept([this](const error_code& ec, tcp::socket socket) {
      // An aborted or closed acceptor ends the accept loop; other errors just accept again.
      if (ec == asio::error::operation_aborted || !acceptor_->is_open()) return;
      if (!ec) {
        // Full: the connection that has waited longest for its request
        // makes room, so that idle ones never keep a client out.
        if (live_.load() >= kMaxConnectionsPerPort) CloseOldestWaiting();
        // Runs on each accept so that waiting_ does not keep growing with sessions already
        // answered or gone.
        DropSettled();
        // Not make_shared: the entry in waiting_ must not keep the
        // session's memory after it ends.
        std::shared_ptr<Session> session(new Session(*this, std::move(socket)));
        waiting_.push_back(session);
        session->Start();
      }
      Accept();
    });
  }

  // The delay is the largest among the handler's own and every matching delay prefix: with "/a" at
  // 100 ms and "/a/b" at 300 ms, "/a/b/c" waits 300 ms.
  HttpResponse Handle(const HttpRequest& request) {
    HttpResponse response = Respond(request);
    MutexLock state(mutex_);
    for (const auto& delay : delays_) {
      if (StartsWith(request.rawPath, delay.first)) response.delay = std::max(response.delay, delay.second);
    }
    return response;
  }

  // Failure switches are checked before routes and override them. Among routes, the longest
  // matching prefix wins. The handler is copied out and called after mutex_ is released, so a
  // handler never runs with the lock held.
  HttpResponse Respond(const HttpRequest& request) {
    HttpHandler handler;
    {
      MutexLock state(mutex_);
      paths_.Add(request.rawPath);
      size_t best = 0;
      for (const auto& failure : failures_) {
        if (StartsWith(request.rawPath, failure.first)) {
          HttpResponse response;
          response.status = failure.second;
          response.body = "failure";
          return response;
        }
      }
      for (const auto& route : routes_) {
        if (StartsWith(request.rawPath, route.first) && route.first.size() >= best) {
          best = route.first.size();
          handler = route.second;
        }
      }
    }
    if (!handler) {
      HttpResponse response;
      response.status = 404;
      response.body = "not found";
      return response;
    }
    return handler(request);
  }

  // A stalled path is logged here, since Respond never runs for it.
  bool IsStalled(const std::string& path) {
    MutexLock state(mutex_);
    for (const std::string& prefix : stalls_) {
      if (StartsWith(path, prefix)) {
        paths_.Add(path);
        return true;
      }
    }
    return false;
  }

  // Server thread only: forgets the oldest entries that no longer wait.
  void DropSettled() {
    while (!waiting_.empty()) {
      std::shared_ptr<Session> oldest = waiting_.front().lock();
      if (oldest && oldest->WaitsForHead()) return;
      waiting_.pop_front();
    }
  }

  // Server thread only.
  void CloseOldestWaiting() {
    // Entries popped on the way are dropped whether they were live or not.
    while (!waiting_.empty()) {
      std::shared_ptr<Session> oldest = waiting_.front().lock();
      waiting_.pop_front();
      if (oldest && oldest->WaitsForHead()) {
        oldest->Close();
        return;
      }
    }
  }

  // Server thread only.
  void Park(std::shared_ptr<Session> session) { parked_.insert(std::move(session)); }

  void Unstall(const std::string& prefix) {
    MutexLock hold(lifecycleMutex_);
    if (!io_) return;
    // Posted because parked_ belongs to the server thread. The lock keeps Stop from resetting io_
    // while the task is being posted. Closed sessions get no answer, and erasing them from the set
    // frees them.
    asio::post(*io_, [this, prefix] {
      for (auto it = parked_.begin(); it != parked_.end();) {
        if (StartsWith((*it)->Path(), prefix)) {
          (*it)->Close();
          it = parked_.erase(it);
        } else {
          ++it;
        }
      }
    });
  }

  Mutex lifecycleMutex_;  // Start, Stop and the pointers they replace
  std::unique_ptr<asio::io_context> io_ KIV_GUARDED_BY(lifecycleMutex_);
  // Made by Start and reset by Stop under lifecycleMutex_; between the two
  // the server thread accepts on it without the lock.
  std::unique_ptr<tcp::acceptor> acceptor_;
  std::thread thread_ KIV_GUARDED_BY(lifecycleMutex_);
  std::set<std::shared_ptr<Session>> parked_;  // server thread only
  // Sessions in accept order, to find the oldest still waiting for its
  // request (those answered or gone are skipped as they come up). Server
  // thread only.
  std::deque<std::weak_ptr<Session>> waiting_;
  std::atomic<size_t> live_{0};  // sessions in being
  std::atomic<size_t> held_{0};  // parked requests still awaited
  // Read each time a timer is armed, so a new value applies from the next arm on.
  std::atomic<std::chrono::milliseconds> idleTimeout_{kHttpIdleTimeout};

  mutable Mutex mutex_;  // routes, switches, log
  std::map<std::string, HttpHandler> routes_ KIV_GUARDED_BY(mutex_);
  std::map<std::string, int> failures_ KIV_GUARDED_BY(mutex_);
  std::set<std::string> stalls_ KIV_GUARDED_BY(mutex_);
  std::map<std::string, std::chrono::milliseconds> delays_ KIV_GUARDED_BY(mutex_);
  BoundedLog<std::string> paths_ KIV_GUARDED_BY(mutex_);
  std::string lastError_ KIV_GUARDED_BY(mutex_);
};

HttpServer::HttpServer(size_t logLimit) : impl_(std::make_unique<Impl>(logLimit)) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Route(const std::string& prefix, HttpHandler handler) {
  MutexLock state(impl_->mutex_);
  impl_->routes_[prefix] = std::move(handler);
}

// Records the bound port on success or the error text on failure, both under mutex_.
bool HttpServer::Start(uint16_t port) {
  std::string error;
  uint16_t bound = 0;
  const bool ok = impl_->Start(port, &bound, error);
  MutexLock state(impl_->mutex_);
  if (ok) {
    port_ = bound;
  } else {
    impl_->lastError_ = error;
  }
  return ok;
}

void HttpServer::Stop() { impl_->Stop(); }

std::string HttpServer::LastError() const {
  MutexLock state(impl_->mutex_);
  return impl_->lastError_;
}

void HttpServer::FailEndpoint(const std::string& prefix, int status) {
  MutexLock state(impl_->mutex_);
  // A status of 0 removes the failure switch for the prefix.
  if (status == 0) {
    impl_->failures_.erase(prefix);
  } else {
    impl_->failures_[prefix] = status;
  }
}

HttpResponse JsonResponse(std::string body) {
  HttpResponse response;
  response.contentType = "application/json; charset=utf-8";
  response.body = std::move(body);
  return response;
}

void HttpServer::DelayEndpoint(const std::string& prefix, std::chrono::milliseconds delay) {
  MutexLock state(impl_->mutex_);
  // A zero or negative delay removes the delay for the prefix.
  if (delay.count() <= 0) {
    impl_->delays_.erase(prefix);
  } else {
    impl_->delays_[prefix] = delay;
  }
}

void HttpServer::SetIdleTimeout(std::chrono::milliseconds timeout) { impl_->idleTimeout_.store(timeout); }

size_t HttpServer::OpenConnections() const { return impl_->live_.load(); }

size_t HttpServer::HeldRequests() const { return impl_->held_.load(); }

void HttpServer::StallEndpoint(const std::string& prefix, bool stall) {
  {
    MutexLock state(impl_->mutex_);
    if (stall) {
      impl_->stalls_.insert(prefix);
    } else {
      impl_->stalls_.erase(prefix);
    }
  }
  // Lifting a stall closes the parked connections whose path starts with the prefix.
  if (!stall) impl_->Unstall(prefix);
}

std::vector<std::string> HttpServer::RequestedPaths() const {
  MutexLock state(impl_->mutex_);
  return impl_->paths_.Copy();
}

size_t HttpServer::RequestCount() const {
  MutexLock state(impl_->mutex_);
  // Taken from the log's Added count rather than the size of the copy RequestedPaths returns.
  return static_cast<size_t>(impl_->paths_.Added());
}

}  // namespace kiv::standin
