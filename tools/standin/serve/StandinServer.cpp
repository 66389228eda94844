#include "tools/standin/serve/StandinServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/FieldIds.h"
#include "platform/sys/ThreadSafety.h"
#include "platform/sys/Trace.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/market/FormulaPick.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/DataRoutes.h"
#include "tools/standin/serve/F10Replies.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/LinkRank.h"
#include "tools/standin/serve/ManualFiles.h"
#include "tools/standin/serve/MarketSession.h"
#include "tools/standin/serve/OptionReplies.h"
#include "tools/standin/serve/RankingReplies.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"
#include "tools/standin/serve/ServeLimits.h"
#include "tools/standin/serve/ServerListService.h"
#include "tools/standin/serve/UpdateFolder.h"

namespace kiv::standin {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

class StandinServer::Impl {
 public:
  // Members start in declaration order (options_, state_, accounts_, http_, updates_, list_,
  // block_), so state_ and block_ can read options_ and the service that state_ has already built.
  explicit Impl(StandinOptions options)
      : options_(std::move(options)),
        state_(std::make_shared<MarketPortState>(options_.seed, options_.fixedNowUtc, options_.keepAlive,
                                                 options_.requestLogLimit, options_.startNowUtc)),
        http_(options_.requestLogLimit),
        block_(&state_->service.GetUniverse(), options_.requestLogLimit) {
    // Sessions reach these through the shared state on the I/O thread, so both handlers run there
    // and may touch the I/O-thread-only maps.
    state_->onUserAnnounced = [this](uint64_t connection, int32_t userId) { OnUserAnnounced(connection, userId); };
    state_->onFirstFrame = [this](uint64_t connection) { MakeRoomFor(connection); };
    state_->silentLinkTimeout = options_.silentLinkTimeout;
    block_.SetSilentLinkTimeout(options_.silentLinkTimeout);
    // The clock captures the shared state rather than this, so the account service reads the same
    // market clock as the market-data port.
    accounts_.SetClock([state = state_] { return state->NowUtc(); });
    // Only a non-empty store path is opened; the returned text is kept so Start can report it when
    // the store turns out to be held elsewhere.
    if (!options_.accountStore.empty()) storeFault_ = accounts_.UseStore(options_.accountStore);
    accounts_.Register(http_);
    updates_.Register(http_);
    // The route clocks capture this copy by value, so each registered handler shares ownership of
    // the market state.
    std::shared_ptr<MarketPortState> state = state_;
    RegisterDataRoutes(http_, state_->service.GetUniverse(), &state_->service.Prices(),
                       [state] { return state->NowUtc(); });
    RegisterBarRoutes(
        http_, state_->service.Prices(), &state_->service.Indices(), [state] { return state->NowUtc(); },
        &barErrorText_);
    RegisterOptionRoutes(http_, state_->service.Prices(), [state] { return state->NowUtc(); });
    RegisterManualRoutes(http_);
    RegisterF10Routes(http_, state_->service.GetUniverse(), state_->service.Finance(), state_->service.Prices(),
                      [state] { return state->NowUtc(); });
    RegisterRankingRoutes(http_, state_->service.Shares(), [state] { return state->NowUtc(); });
    // A formula scan (kind 1) lists the shares that meet its conditions at
    // the market clock.
    block_.SetPicker([state](const BlockRequestEntry& request) {
      // Any other kind gets an empty list of shares.
      if (request.kind != kFormulaScanKind) return std::vector<uint32_t>();
      const int64_t now = state->NowUtc();
      // The key is split into its top 8 bits and its low 24 bits: for example, key 0x05000012
      // passes 5 and 0x12 (18).
      return FormulaPicks(*state->service.Shares().At(now), now, static_cast<uint8_t>(request.key >> 24),
                          request.key & 0xFFFFFF);
    });
  }

  // Joins both threads before any member is destroyed, since handlers on those threads use this.
  ~Impl() { Stop(); }

  bool Start();
  void Stop();

  // Runs fn on the I/O thread; nothing when the server is not running.
  void Post(std::function<void()> fn) {
    // Not under the lifecycle lock: a reply override running on the I/O
    // thread may push while Stop waits for that thread.
    MutexLock lock(postMutex_);
    // postTarget_ is set only between a successful Start and Stop, and asio::post queues fn behind
    // everything already on the loop, so posted switches run in call order.
    if (postTarget_) asio::post(*postTarget_, std::move(fn));
  }
  // Runs fn for the open sessions the switch targets (I/O thread only).
  void ForEachSession(uint64_t connection, const std::function<void(MarketSession&)>& fn) {
    // Copy first: fn may close a session, which edits the registry.
    std::vector<std::shared_ptr<MarketSession>> targets;
    // Connection 0 selects every session; entries whose session has already gone are skipped.
    for (const auto& entry : sessions_) {
      if (connection != 0 && entry.first != connection) continue;
      if (auto session = entry.second.lock()) targets.push_back(std::move(session));
    }
    for (const auto& session : targets) fn(*session);
  }

  void OnUserAnnounced(uint64_t connection, int32_t userId);
  // A link has begun to talk: beyond the cap of talking links, another
  // talking link is closed, as LinkRank ranks them (I/O thread).
  void MakeRoomFor(uint64_t connection);
  bool OpenAcceptor(uint16_t port, std::string& error);
  void SetLastError(std::string error) {
    MutexLock lock(postMutex_);
    lastError_ = std::move(error);
  }
  void Accept();
  void OnSessionClosed(uint64_t connection);
  void DropAndReopen(std::chrono::milliseconds refuseFor);

  // Never changes after construction, so any thread may read it without a lock.
  const StandinOptions options_;
  std::shared_ptr<MarketPortState> state_;
  // The HTTP side: accounts outlive the server whose handlers use them.
  Accounts accounts_{options_.fixedNowUtc.value_or(options_.startNowUtc.value_or(0))};
  HttpServer http_;
  UpdateFolder updates_{options_.updateRoot};
  std::unique_ptr<ServerListService> list_ KIV_GUARDED_BY(lifecycleMutex_);
  BlockServer block_;

  // Start and Stop, and the pointers they replace, are serialised here.
  // io_, the acceptor and the reopening timer are made by Start and reset
  // by Stop under it; between the two the I/O thread uses them without it.
  mutable Mutex lifecycleMutex_;
  // Where switches are posted while running, and the last error.
  mutable Mutex postMutex_;
  // Raw pointer to io_, published by Start only once the I/O thread runs and cleared by Stop after
  // the join.
  asio::io_context* postTarget_ KIV_GUARDED_BY(postMutex_) = nullptr;
  // Read without a lock by IsRunning and the port getters.
  std::atomic<bool> running_{false};
  std::unique_ptr<asio::io_context> io_;
  std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work_ KIV_GUARDED_BY(lifecycleMutex_);
  // The pending accept holds its own copy, so a closed or replaced acceptor stays valid until that
  // completion has run.
  std::shared_ptr<tcp::acceptor> acceptor_;  // shared with its pending accept
  std::unique_ptr<asio::steady_timer> reopenTimer_;
  std::thread thread_ KIV_GUARDED_BY(lifecycleMutex_);
  // The slow replies' builder (MarketPortState::builder), while running.
  std::unique_ptr<asio::io_context> builderIo_ KIV_GUARDED_BY(lifecycleMutex_);
  std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> builderWork_
      KIV_GUARDED_BY(lifecycleMutex_);
  std::thread builderThread_ KIV_GUARDED_BY(lifecycleMutex_);
  std::string lastError_ KIV_GUARDED_BY(postMutex_);
  std::string storeFault_;  // set once by the constructor

  // The port actually bound, so a configured port of 0 still lets DropAndReopen listen again on
  // the same number.
  std::atomic<uint16_t> marketPort_{0};
  // Weak, so the registry never keeps a session alive; OnSessionClosed removes the entry.
  std::map<uint64_t, std::weak_ptr<MarketSession>> sessions_;  // I/O thread only
  std::map<uint64_t, std::string> peers_;                      // address text; I/O thread only
  // Maps each user id to the connection that announced it last; MakeRoomFor treats its values as
  // logged-in links.
  std::map<int32_t, uint64_t> userConnections_;                // last announcer; I/O thread only
  std::atomic<bool> logoutOnDuplicateUser_{false};
  std::atomic<bool> barErrorText_{false};

  mutable Mutex connectionsMutex_;
  mutable std::condition_variable connectionsChanged_;
  // accepted_ gives each accepted link its id, so ids run 1, 2, 3 in accept order.
  uint64_t accepted_ KIV_GUARDED_BY(connectionsMutex_) = 0;
  size_t open_ KIV_GUARDED_BY(connectionsMutex_) = 0;
};

// A bad bind address fails before any socket is made; after that, each step runs only if the
// previous one succeeded, so ec carries the first failure into the message.
bool StandinServer::Impl::OpenAcceptor(uint16_t port, std::string& error) {
  error_code ec;
  const asio::ip::address address = asio::ip::make_address(options_.bindAddress, ec);
  if (ec) {
    error = "bad bind address " + options_.bindAddress;
    return false;
  }
  auto acceptor = std::make_shared<tcp::acceptor>(*io_);
  const tcp::endpoint endpoint(address, port);
  acceptor->open(endpoint.protocol(), ec);
  // Reuse-address lets DropAndReopen bind the same port again while connections from the previous
  // listener linger in the TCP stack.
  if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor->bind(endpoint, ec);
  if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on the market port " + std::to_string(port) + ": " + ec.message();
    return false;
  }
  // Reading the bound endpoint turns a requested port 0 into the one the system chose.
  marketPort_ = acceptor->local_endpoint(ec).port();
  acceptor_ = std::move(acceptor);
  return true;
}

// Holds the lifecycle lock for the whole start, so a concurrent Stop or second Start waits until
// the ports and threads are all up or all undone.
bool StandinServer::Impl::Start() {
  MutexLock lock(lifecycleMutex_);
  if (io_) {
    SetLastError("already running");
    return false;
  }
  // Two stand-ins never serve one account store.
  if (accounts_.StoreInUse()) {
    SetLastError(storeFault_);
    return false;
  }
  // The concurrency hint 1 matches the single thread that will run this context.
  io_ = std::make_unique<asio::io_context>(1);
  std::string error;
  if (!OpenAcceptor(options_.marketPort, error)) {
    SetLastError(error);
    io_.reset();
    return false;
  }
  // The HTTP port first: the server list names it.
  if (!http_.Start(options_.httpPort)) {
    SetLastError("cannot listen on the HTTP " + http_.LastError());
    acceptor_.reset();
    io_.reset();
    return false;
  }
  // The list service advertises the HTTP port, so it can only be built after http_ has bound.
  list_ = std::make_unique<ServerListService>(DefaultServerListValues(http_.Port()));
  if (!list_->Start(options_.listPort)) {
    SetLastError("cannot listen on the server-list " + list_->LastError());
    list_.reset();
    http_.Stop();
    acceptor_.reset();
    io_.reset();
    return false;
  }
  if (!block_.Start(options_.bindAddress, options_.blockPort, error)) {
    SetLastError("cannot listen on the " + error);
    list_->Stop();
    list_.reset();
    http_.Stop();
    acceptor_.reset();
    io_.reset();
    return false;
  }
  // Without the work guard, run() would return whenever no handler is pending, for instance while
  // DropAndReopen waits with the acceptor closed.
  work_ = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io_->get_executor());
  reopenTimer_ = std::make_unique<asio::steady_timer>(*io_);
  // The first accept is queued before the thread starts; it begins running as soon as io->run()
  // does.
  Accept();
  asio::io_context* io = io_.get();
  // The builder of the slow replies, beside the I/O thread.
  builderIo_ = std::make_unique<asio::io_context>(1);
  builderWork_ =
      std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(builderIo_->get_executor());
  asio::io_context* builder = builderIo_.get();
  builderThread_ = std::thread([builder] { builder->run(); });
  // Sessions find the builder through the shared state; Stop sets it back to null before tearing
  // the builder down.
  state_->builder = builder;
  thread_ = std::thread([io] { io->run(); });
  {
    MutexLock guard(postMutex_);
    // Set last, so a switch posted during Start is dropped rather than queued on a loop that might
    // still be unwound.
    postTarget_ = io;
  }
  running_ = true;
  return true;
}

void StandinServer::Impl::Accept() {
  if (!acceptor_ || !acceptor_->is_open()) return;
  // Each completion re-arms itself with Accept, so exactly one accept is pending per open
  // acceptor.
  std::shared_ptr<tcp::acceptor> acceptor = acceptor_;
  acceptor->async_accept([this, acceptor](const error_code& error, tcp::socket socket) {
    if (acceptor != acceptor_ || !acceptor->is_open()) return;  // closed or replaced meanwhile
    if (error) {
      // A failed accept (say, too many open files) is retried, not fatal.
      Accept();
      return;
    }
    // Links that have not talked yet are bounded apart, the oldest making
    // room, so idle links cannot lock a client out (a silent link is closed
    // after its time anyway). Talking links make room when a newcomer
    // talks (MakeRoomFor), so a newcomer that never talks takes nobody's
    // place.
    std::shared_ptr<MarketSession> oldestSilent;
    // Counts silent links before the newcomer is registered: with the cap at N and N silent links
    // open, the lowest-numbered one is closed, leaving N silent once the newcomer joins.
    size_t silent = 0;
    for (const auto& entry : sessions_) {
      std::shared_ptr<MarketSession> session = entry.second.lock();
      if (!session || !session->IsOpen() || session->Talked()) continue;
      ++silent;
      if (!oldestSilent) oldestSilent = session;  // the map ascends by connection
    }
    if (silent >= kMaxSilentConnectionsPerPort && oldestSilent) {
      KivTrace("standin: market-data connection %llu closed: silent, making room\r\n",
               static_cast<unsigned long long>(oldestSilent->Connection()));
      oldestSilent->Close();
    }
    uint64_t connection;
    {
      MutexLock lock(connectionsMutex_);
      // Ids start at 1 and only grow, so connection 0 stays free to mean every connection in the
      // switches.
      connection = ++accepted_;
      ++open_;
    }
    // Wakes WaitForConnections and WaitForOpenConnections, which wait on these counters.
    connectionsChanged_.notify_all();
    auto session = std::make_shared<MarketSession>(std::move(socket), connection, state_,
                                                   [this](uint64_t closed) { OnSessionClosed(closed); });
    // The registry holds the session weakly; its ownership stays with the handlers that the
    // session starts.
    sessions_[connection] = session;
    error_code peerError;
    const tcp::endpoint peer = session->RemoteEndpoint(peerError);
    peers_[connection] = peerError ? std::string("127.0.0.1") : peer.address().to_string();
    session->Start();
    Accept();
  });
}

// Gathers every open talking link, counting how many each peer address holds, and closes at most
// one per call.
void StandinServer::Impl::MakeRoomFor(uint64_t connection) {
  std::vector<std::pair<uint64_t, std::shared_ptr<MarketSession>>> talking;
  std::map<std::string, size_t> held;  // talking links by peer address
  for (const auto& entry : sessions_) {
    std::shared_ptr<MarketSession> session = entry.second.lock();
    if (!session || !session->IsOpen() || !session->Talked()) continue;
    ++held[peers_[entry.first]];
    talking.emplace_back(entry.first, std::move(session));
  }
  // Nothing happens while the talking count is within the cap: with cap K, K+1 talking links close
  // exactly one.
  if (talking.size() <= kMaxConnectionsPerPort) return;
  const std::string& own = peers_[connection];
  std::set<uint64_t> announced;  // the links a user logged in on
  // Links on which some user was announced last.
  for (const auto& entry : userConnections_) announced.insert(entry.second);
  std::shared_ptr<MarketSession> closing;
  LinkRank closingRank;
  for (const auto& [id, session] : talking) {
    // The link that has just begun to talk is never the one closed.
    if (id == connection) continue;
    const std::string& peer = peers_[id];
    // Each candidate is ranked by its peer's talking-link count, whether it shares the newcomer's
    // address, whether it was answered, whether a user announced on it, its last frame and its id;
    // LinkRank::GoesBefore picks the one closed.
    const LinkRank rank{held[peer],           peer == own, session->Answered(), announced.count(id) > 0,
                        session->LastFrame(), id};
    if (!closing || rank.GoesBefore(closingRank)) {
      closing = session;
      closingRank = rank;
    }
  }
  // No candidate remains when the newcomer is the only talking link.
  if (!closing) return;
  KivTrace("standin: market-data connection %llu closed: %s of %zu talking, making room\r\n",
           static_cast<unsigned long long>(closing->Connection()),
           closingRank.answered ? "idle longest" : "only kept alive", talking.size());
  closing->Close();
}

// Runs on the I/O thread when a session reports a user id.
void StandinServer::Impl::OnUserAnnounced(uint64_t connection, int32_t userId) {
  auto previous = userConnections_.find(userId);
  // A forced logout goes out only when the switch is on and the user was last announced on a
  // different connection.
  if (logoutOnDuplicateUser_ && previous != userConnections_.end() && previous->second != connection) {
    auto older = sessions_.find(previous->second);
    // The older link may already have closed; then nothing is pushed.
    std::shared_ptr<MarketSession> session = older == sessions_.end() ? nullptr : older->second.lock();
    if (session) {
      KivNetPack payload;
      payload.SetInt32(kLogoutLoggedInElsewhere, FIELD_STATUS, 0);
      // The payload carries the new link's address, so the older client learns where the user
      // logged in again.
      SetFixedText(payload, peers_[connection], kIpTextFieldSize, FIELD_OTHER_LOGIN_IP, 0);
      RequestHeader header;
      header.type = kTypeForcedLogout;
      session->Push(header, payload);
    }
  }
  // Recorded whether the switch is on or off, so the next duplicate and MakeRoomFor both see the
  // latest announcer.
  userConnections_[userId] = connection;
}

void StandinServer::Impl::OnSessionClosed(uint64_t connection) {
  sessions_.erase(connection);
  peers_.erase(connection);
  for (auto it = userConnections_.begin(); it != userConnections_.end();) {
    // Removes every user whose last announcing link was this one, so closed ids never count as
    // logged-in links.
    it = it->second == connection ? userConnections_.erase(it) : std::next(it);
  }
  {
    MutexLock lock(connectionsMutex_);
    // Stop zeroes open_ itself, so a close arriving after that must not wrap the counter below
    // zero.
    if (open_ > 0) --open_;
  }
  connectionsChanged_.notify_all();
}

// Runs on the I/O thread, posted by the public DropAndReopen.
void StandinServer::Impl::DropAndReopen(std::chrono::milliseconds refuseFor) {
  if (!acceptor_) return;
  // The latest call decides: a reopening still pending from an earlier one
  // is cancelled.
  reopenTimer_->cancel();
  error_code ignored;
  // Closing makes the pending accept complete; its handler sees the acceptor closed and returns
  // without re-arming.
  acceptor_->close(ignored);
  ForEachSession(0, [](MarketSession& session) { session.Close(); });
  // Uses the bound port, not the configured one, so a server started on port 0 comes back on the
  // same number.
  const uint16_t port = marketPort_;
  auto reopen = [this, port] {
    std::string error;
    // OpenAcceptor replaces acceptor_, so completions from the old acceptor are ignored by the
    // identity check in Accept.
    if (OpenAcceptor(port, error)) {
      Accept();
    } else {
      KivTrace("standin: cannot listen again: %s\r\n", error.c_str());
    }
  };
  // A zero or negative duration reopens at once, still on the I/O thread.
  if (refuseFor.count() <= 0) {
    reopen();
    return;
  }
  reopenTimer_->expires_after(refuseFor);
  reopenTimer_->async_wait([reopen](const error_code& error) {
    // A wait cancelled by a later call ends with an error, so only the latest call's reopening
    // runs.
    if (!error) reopen();
  });
}

void StandinServer::Impl::Stop() {
  MutexLock lock(lifecycleMutex_);
  // Stopping a server that never started, or stopping it twice, returns here.
  if (!io_) return;
  // The other listeners stop first, on this thread, before the market loop is wound down.
  if (list_) list_->Stop();
  list_.reset();
  http_.Stop();
  block_.Stop();
  // Close everything on the I/O thread, where the sessions live, then let
  // the thread finish; a wedged loop is stopped after a bound.
  std::promise<void> closed;
  // closed lives on this stack until after the join below, so the handler may still set it safely
  // after the ten-second wait has expired.
  asio::post(*io_, [this, &closed] {
    error_code ignored;
    reopenTimer_->cancel();
    if (acceptor_) acceptor_->close(ignored);
    ForEachSession(0, [](MarketSession& session) { session.Close(); });
    closed.set_value();
  });
  closed.get_future().wait_for(std::chrono::seconds(10));
  // Dropping the guard lets run() return; stop() forces it to return even with handlers still
  // queued.
  work_.reset();
  io_->stop();
  if (thread_.joinable()) thread_.join();
  // A build under way ends; its reply is queued on the stopped loop and goes
  // with it, as do the builds not begun.
  state_->builder = nullptr;
  if (builderWork_) builderWork_.reset();
  if (builderIo_) builderIo_->stop();
  if (builderThread_.joinable()) builderThread_.join();
  builderIo_.reset();
  {
    MutexLock guard(postMutex_);
    // From here on, Post and SetSilent act directly or do nothing instead of queuing on a dead
    // loop.
    postTarget_ = nullptr;
  }
  running_ = false;
  // Cleared here because close callbacks of sessions destroyed with the loop may never run.
  sessions_.clear();
  peers_.clear();
  userConnections_.clear();
  acceptor_.reset();
  reopenTimer_.reset();
  io_.reset();  // destroys whatever handlers were still queued, and their sessions
  marketPort_ = 0;
  {
    MutexLock guard(connectionsMutex_);
    // Zeroed for the same reason, and waiters are woken so WaitForOpenConnections(0) succeeds.
    open_ = 0;
  }
  connectionsChanged_.notify_all();
}

StandinServer::StandinServer(StandinOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

StandinServer::~StandinServer() { Stop(); }

bool StandinServer::Start() { return impl_->Start(); }

void StandinServer::Stop() { impl_->Stop(); }

bool StandinServer::IsRunning() const { return impl_->running_; }

std::string StandinServer::LastError() const {
  MutexLock lock(impl_->postMutex_);
  return impl_->lastError_;
}

uint16_t StandinServer::MarketPort() const { return impl_->marketPort_; }
// The block, list and HTTP ports all read 0 while stopped, matching MarketPort after Stop.
uint16_t StandinServer::BlockPort() const { return impl_->running_ ? impl_->block_.Port() : 0; }

BlockServer& StandinServer::Block() { return impl_->block_; }
uint16_t StandinServer::ListPort() const {
  // list_ is replaced by Start and Stop, so it is read under their lock.
  MutexLock lock(impl_->lifecycleMutex_);
  return impl_->running_ && impl_->list_ ? impl_->list_->Port() : 0;
}
uint16_t StandinServer::HttpPort() const { return impl_->running_ ? impl_->http_.Port() : 0; }

HttpServer& StandinServer::Http() { return impl_->http_; }
UpdateFolder& StandinServer::Updates() { return impl_->updates_; }
Accounts& StandinServer::AccountService() { return impl_->accounts_; }
std::string StandinServer::AccountStoreFault() const { return impl_->storeFault_; }
bool StandinServer::AccountStoreInUse() const { return impl_->accounts_.StoreInUse(); }

// While stopped, this gives "ports market=0 block=0 list=0 http=0".
std::string StandinServer::PortsLine() const {
  return "ports market=" + std::to_string(MarketPort()) + " block=" + std::to_string(BlockPort()) +
         " list=" + std::to_string(ListPort()) + " http=" + std::to_string(HttpPort());
}

size_t StandinServer::OpenConnectionCount() const {
  MutexLock lock(impl_->connectionsMutex_);
  return impl_->open_;
}

uint64_t StandinServer::AcceptedConnectionCount() const {
  MutexLock lock(impl_->connectionsMutex_);
  return impl_->accepted_;
}

// Returns true at once if accepted_ has already reached the target; otherwise it waits for
// notifications until the bound and reports whether the target was met.
bool StandinServer::WaitForConnections(uint64_t accepted, std::chrono::milliseconds bound) const {
  MutexLock lock(impl_->connectionsMutex_);
  return impl_->connectionsChanged_.wait_for(
      lock.ForWait(), bound, [&]() KIV_NO_THREAD_SAFETY_ANALYSIS { return impl_->accepted_ >= accepted; });
}

// Waits for an exact count, not a minimum: waiting for 0 succeeds only when every link has closed.
bool StandinServer::WaitForOpenConnections(size_t open, std::chrono::milliseconds bound) const {
  MutexLock lock(impl_->connectionsMutex_);
  // The wait calls the predicate with the lock held.
  return impl_->connectionsChanged_.wait_for(lock.ForWait(), bound,
                                             [&]() KIV_NO_THREAD_SAFETY_ANALYSIS { return impl_->open_ == open; });
}

// Each of the log methods below delegates to the market state's request log, which lives as long
// as the server, so it survives Stop.
std::vector<LoggedRequest> StandinServer::Requests() const { return impl_->state_->log.All(); }

std::vector<LoggedRequest> StandinServer::RequestsOfType(uint32_t type) const {
  return impl_->state_->log.OfType(type);
}

size_t StandinServer::RequestCount() const { return impl_->state_->log.Count(); }

uint64_t StandinServer::HeartbeatsReceived() const { return impl_->state_->log.Heartbeats(); }

void StandinServer::ClearRequests() { impl_->state_->log.Clear(); }

bool StandinServer::WaitForRequests(size_t count, std::chrono::milliseconds bound) const {
  return impl_->state_->log.WaitForCount(count, bound);
}

bool StandinServer::WaitForHeartbeats(uint64_t count, std::chrono::milliseconds bound) const {
  return impl_->state_->log.WaitForHeartbeats(count, bound);
}

void StandinServer::SetSilent(bool silent) {
  // Through the I/O thread, so that replies queued before the call still go.
  Impl* impl = impl_.get();
  MutexLock lock(impl->postMutex_);
  if (impl->postTarget_) {
    asio::post(*impl->postTarget_, [impl, silent] { impl->state_->silent = silent; });
  } else {
    // With no loop to post to, the I/O thread is not running, so setting the flag directly races
    // with nothing.
    impl->state_->silent = silent;
  }
}

void StandinServer::CloseConnections(uint64_t connection) {
  Impl* impl = impl_.get();
  // Posted like every connection switch; it does nothing while stopped.
  impl->Post([impl, connection] { impl->ForEachSession(connection, [](MarketSession& s) { s.Close(); }); });
}

void StandinServer::SendMalformedFrame(MalformedFrame kind, uint64_t connection) {
  Impl* impl = impl_.get();
  impl->Post([impl, kind, connection] {
    impl->ForEachSession(connection, [kind](MarketSession& s) { s.SendMalformedFrame(kind); });
  });
}

// Stored straight into the shared state; replies built after this read the new delay.
void StandinServer::SetReplyDelay(std::chrono::milliseconds delay) { impl_->state_->replyDelayMs = delay.count(); }

void StandinServer::SetBatchSize(size_t count) {
  impl_->state_->batchSize = count;
  // A count of 0 or 1 turns batching off, and the flush writes whatever was held under the
  // previous size.
  if (count <= 1) FlushBatches();
}

// Runs on the caller's thread at the market clock's current time, not on the I/O thread.
void StandinServer::PrepareMarket(MarketParts parts) { impl_->state_->service.Prepare(impl_->state_->NowUtc(), parts); }

void StandinServer::FlushBatches() {
  Impl* impl = impl_.get();
  impl->Post([impl] { impl->ForEachSession(0, [](MarketSession& s) { s.FlushBatch(); }); });
}

void StandinServer::Push(uint32_t type, uint64_t requestId, const KivNetPack& payload, uint64_t connection) {
  RequestHeader header;
  header.requestId = requestId;
  header.type = type;
  Impl* impl = impl_.get();
  // The lambda holds its own copies of header and payload, so the caller's pack may go away before
  // the push runs.
  impl->Post([impl, header, payload, connection] {
    impl->ForEachSession(connection, [&](MarketSession& s) { s.Push(header, payload); });
  });
}

void StandinServer::PushForcedLogout(int32_t status, const std::string& otherIp, uint64_t connection) {
  KivNetPack payload;
  payload.SetInt32(status, FIELD_STATUS, 0);
  SetFixedText(payload, otherIp, kIpTextFieldSize, FIELD_OTHER_LOGIN_IP, 0);
  // Sent with request id 0, the same unasked id that PushStatus uses.
  Push(kTypeForcedLogout, 0, payload, connection);
}

void StandinServer::PushStatus(int32_t value, uint64_t connection) {
  KivNetPack payload;
  payload.SetInt32(value, FIELD_STATUS, 0);
  // Id 0 is never one of the client's: the status word arrives unasked.
  Push(kTypeStatus, 0, payload, connection);
}

// Read by OnUserAnnounced on the I/O thread at each announcement.
void StandinServer::SetLogoutOnDuplicateUser(bool on) { impl_->logoutOnDuplicateUser_ = on; }

void StandinServer::SetReplyOverride(uint32_t type, ReplyOverride build) {
  impl_->state_->SetOverride(type, std::move(build));
}

void StandinServer::DropAndReopen(std::chrono::milliseconds refuseFor) {
  Impl* impl = impl_.get();
  // The drop itself runs on the I/O thread, where the acceptor and sessions live.
  impl->Post([impl, refuseFor] { impl->DropAndReopen(refuseFor); });
}

void StandinServer::SetBarFault(BarFault fault) { impl_->state_->service.SetBarFault(fault); }

// The bar routes hold this flag's address and read it on each request.
void StandinServer::SetHttpBarErrorText(bool on) { impl_->barErrorText_ = on; }

PriceHistory& StandinServer::Prices() { return impl_->state_->service.Prices(); }

IndexLevels& StandinServer::Indices() { return impl_->state_->service.Indices(); }

// Sets the market clock that every route and session reads through the shared state.
void StandinServer::SetFixedNow(std::optional<int64_t> nowUtc) { impl_->state_->SetFixedNow(nowUtc); }

uint64_t StandinServer::Seed() const { return impl_->options_.seed; }

const MarketService& StandinServer::Service() const { return impl_->state_->service; }

}  // namespace kiv::standin
