// MarketSession: one connection to the market-data port. It reads frames,
// logs and answers every request by its id, echoes heartbeats, sends its own
// keep-alive, and carries out the test switches that concern one link.
//
// Held by shared_ptr: every pending operation keeps the session alive, and
// each completion handler does one step and starts the next. Everything runs
// on the server's one I/O thread; the public methods must be called there.
//
// Outgoing messages are framed with the terminal's own frame and message
// code and written one at a time from a queue, so replies keep the order in
// which they were queued.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/Frame.h"
#include "net/Message.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/RequestLog.h"
#include "tools/standin/serve/ServeLimits.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::standin {

// What every session of one server shares: the market, the log and the
// switches. Switches are read by the sessions at the moment they act.
struct MarketPortState {
  MarketPortState(uint64_t seed, std::optional<int64_t> fixedNowUtc, std::chrono::milliseconds keepAlive,
                  size_t logLimit, std::optional<int64_t> startNowUtc = std::nullopt);

  // The market clock: the fixed instant, or the layer clock's wall time
  // (shifted so that it read the start instant when the state was made).
  int64_t NowUtc() const;
  void SetFixedNow(std::optional<int64_t> nowUtc);
  // The installed replacement of a type's reply, or an empty function.
  ReplyOverride OverrideOf(uint32_t type) const;
  void SetOverride(uint32_t type, ReplyOverride build);

  const std::chrono::milliseconds keepAlive;
  // A session that receives no whole frame this long is closed (set before
  // the server starts).
  std::chrono::milliseconds silentLinkTimeout = kSilentLinkTimeout;
  MarketService service;
  RequestLog log;
  // Told of every user id announcement (20000051), on the I/O thread.
  std::function<void(uint64_t connection, int32_t userId)> onUserAnnounced;
  // Told when a link's first whole frame has come (it now talks), on the
  // I/O thread, before the frame is handled; it may close other sessions.
  std::function<void(uint64_t connection)> onFirstFrame;
  std::atomic<bool> silent{false};
  std::atomic<int64_t> replyDelayMs{0};
  std::atomic<size_t> batchSize{0};
  // Where replies that take long to build are built while the server runs
  // (null otherwise: then they are built where the request arrives). Set
  // and cleared by the server while its I/O thread is not running.
  std::atomic<boost::asio::io_context*> builder{nullptr};

 private:
  mutable Mutex mutex_;
  std::optional<int64_t> fixedNow_ KIV_GUARDED_BY(mutex_);
  int64_t offsetSeconds_ KIV_GUARDED_BY(mutex_) = 0;  // added to the wall clock when not fixed
  std::map<uint32_t, ReplyOverride> overrides_ KIV_GUARDED_BY(mutex_);
};

class MarketSession : public std::enable_shared_from_this<MarketSession> {
 public:
  using ClosedCallback = std::function<void(uint64_t connection)>;

  MarketSession(boost::asio::ip::tcp::socket socket, uint64_t connection, std::shared_ptr<MarketPortState> state,
                ClosedCallback onClosed);

  uint64_t Connection() const { return connection_; }
  boost::asio::ip::tcp::endpoint RemoteEndpoint(boost::system::error_code& error) const {
    return socket_.remote_endpoint(error);
  }
  bool IsOpen() const { return !closed_; }
  // Whether a whole frame has come on it (I/O thread): the links that
  // count toward the port's cap.
  bool Talked() const { return talked_; }
  // When its last whole frame came (I/O thread).
  std::chrono::steady_clock::time_point LastFrame() const { return lastFrame_; }
  // Whether a request of its (a frame other than a heartbeat) has been
  // answered (I/O thread): a link in use, not one only kept alive.
  bool Answered() const { return answered_; }

  // Starts reading and the keep-alive.
  void Start();
  // Closes the socket and cancels every wait; reports once through onClosed.
  void Close();

  // Writes a message the client did not ask for.
  void Push(const RequestHeader& header, const KivNetPack& payload);
  void SendMalformedFrame(MalformedFrame kind);
  // Writes the replies held for a batch now, as one batch frame.
  void FlushBatch();

 private:
  void ReadHeader();
  void OnHeader(const boost::system::error_code& error, size_t length);
  void ReadBodyPiece();
  void OnBody();
  void HandleMessage(NetMessage& message);
  void Answer(const LoggedRequest& request);
  // The framed reply to a request (any thread: reads only the shared state).
  std::string BuildReply(const LoggedRequest& request) const;
  // Sends a built reply, after the reply delay when one is set (I/O thread).
  void Deliver(std::string message);
  void SendReply(std::string message);
  void SendMessage(const std::string& message);
  void SendBytes(std::string bytes, bool closeAfter = false);
  void WriteNext();
  void ArmKeepAlive();
  // Closes the link when no frame has come for the silent-link time.
  void ArmSilenceCheck();

  boost::asio::ip::tcp::socket socket_;
  const uint64_t connection_;
  std::shared_ptr<MarketPortState> state_;
  ClosedCallback onClosed_;

  unsigned char header_[FrameHeader::kSize] = {};
  FrameHeader frame_;
  std::string body_;

  struct Outgoing {
    std::string bytes;
    bool closeAfter = false;
  };
  std::deque<Outgoing> outgoing_;
  size_t outgoingBytes_ = 0;  // of outgoing_, bounded by kMaxUnsentBytes
  bool writing_ = false;
  bool closed_ = false;
  // Replies of this link being built beside the I/O thread, not yet queued
  // for writing: bounded by kMaxBuildsInFlight.
  size_t buildsInFlight_ = 0;

  std::vector<std::string> batch_;  // replies held for the next batch frame
  boost::asio::steady_timer keepAliveTimer_;
  boost::asio::steady_timer silenceTimer_;
  bool talked_ = false;
  bool answered_ = false;
  std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
  std::set<std::shared_ptr<boost::asio::steady_timer>> delayTimers_;
};

}  // namespace kiv::standin
