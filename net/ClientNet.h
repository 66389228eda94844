// CClientNet: one TCP connection to a market-data server. It frames every
// outgoing message (Frame.h), reads frames back, checks and inflates them,
// and hands each message body to its owner through a callback. Of a body it
// reads only the start, as it arrives, for the type that bounds its length
// (MessageBoundReader.h); otherwise a body is a byte string.
//
// Always held by shared_ptr: every pending asynchronous operation keeps the
// object alive through one, so a closed connection lives until its last
// completion has run. A closed object is never reused; the owner makes a
// new one.
//
// Threads: completions run on the thread that runs the io_context. Send and
// the close forms may be called from any thread; one mutex makes the flag
// tests and the start of every socket or timer operation atomic (the flags,
// the socket, the timer and the outgoing frame are guarded by it). Callbacks
// are always called with that mutex released, so they may call back in. The
// incoming frame is touched only by the read chain, one step at a time, and
// its body is read piece by piece, the buffer growing with what arrived
// (outside the mutex): a header that claims 64 MiB costs nothing until the
// bytes come, and a sender never waits for a body's buffer.
//
// States: connecting -> connected (idle or writing) -> closed. Any receive
// or write error, a bad frame header, a body longer than any reply of its
// type (known from its first bytes, before the rest is read), a short body,
// a refusal by the data callback, the connect time-out and a silent link (no
// frame for the inactivity time-out) all end in close(), which reports once
// through the close callback. A frame whose body cannot be decoded is skipped and the
// link stays up.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/Frame.h"
#include "net/MessageBoundReader.h"
#include "net/NetTimings.h"
#include "platform/sys/ThreadSafety.h"

class CClientNet : public std::enable_shared_from_this<CClientNet> {
 public:
  // Takes one message body; false closes the connection.
  using DataCallback = std::function<bool(const char* data, uint32_t length)>;
  // true when the connection was just made, false when a write finished.
  using ConnectedCallback = std::function<void(bool connectedNow)>;
  using CloseCallback = std::function<void()>;

  CClientNet(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, DataCallback onData,
             ConnectedCallback onConnected, CloseCallback onClose, const NetTimings& timings = NetTimings());
  CClientNet(const CClientNet&) = delete;
  CClientNet& operator=(const CClientNet&) = delete;

  // Starts connecting; the connect time-out starts with it.
  void Connect();

  // Frames and writes one message. True when the write was started; false
  // when refused (not connected, a write in flight, no data, socket closed).
  // One write is in flight at a time: the next waits for the completion,
  // which the connected callback reports.
  bool Send(const char* data, const uint32_t& length);

  bool IsConnected() const;
  bool IsClosed() const;

  // Closes and reports to the close callback; a second close does nothing.
  void close();
  // Closes without calling the close callback (the owner replaces the link).
  void CloseSilently();

  const std::string& Address() const { return address_; }
  uint16_t Port() const { return port_; }

  // The body of the frame being read: bytes arrived, and bytes its buffer
  // holds for them. Seen from tests; any thread.
  struct IncomingBody {
    size_t arrived = 0;
    size_t held = 0;
  };
  IncomingBody IncomingBodyForTesting() const;

 private:
  void handle_connect(const boost::system::error_code& error);
  void HandleReadHeader(const boost::system::error_code& error, size_t bytes);
  void HandleReadBody(const boost::system::error_code& error, size_t bytes);
  void HandleWrite(const boost::system::error_code& error, size_t bytes);
  void OnTimeout(const boost::system::error_code& error);

  void StartReadHeaderLocked() KIV_REQUIRES(mutex_);
  // Reads what has come of the body (at most a piece) into recvChunk_.
  void StartReadBodyLocked() KIV_REQUIRES(mutex_);
  void ArmTimerLocked(std::chrono::milliseconds after) KIV_REQUIRES(mutex_);
  // Marks closed and shuts the socket; false when it was closed already.
  bool CloseLocked() KIV_REQUIRES(mutex_);

  mutable kiv::Mutex mutex_;
  boost::asio::ip::tcp::socket socket_ KIV_GUARDED_BY(mutex_);
  boost::asio::steady_timer timer_ KIV_GUARDED_BY(mutex_);  // connect time-out, then inactivity time-out
  boost::asio::ip::tcp::endpoint endpoint_;
  NetTimings timings_;

  std::array<unsigned char, FrameHeader::kSize> recvHeader_{};
  std::array<unsigned char, FrameHeader::kSize> sendHeader_ KIV_GUARDED_BY(mutex_){};
  FrameHeader recvFrame_;
  // The body as far as it came: it grows with the bytes that arrive, never
  // with what the header claims (up to 64 MiB).
  std::string recvBody_;
  std::array<char, 64 * 1024> recvChunk_{};
  // Reads the body's start as it comes, for its type's bound.
  FrameBoundReader bodyBound_;
  std::atomic<size_t> bodyArrived_{0};
  std::atomic<size_t> bodyHeld_{0};
  std::string sendBody_ KIV_GUARDED_BY(mutex_);

  DataCallback onData_;
  ConnectedCallback onConnected_;
  CloseCallback onClose_;

  bool m_bwrite KIV_GUARDED_BY(mutex_) = false;    // a write is in flight
  bool m_bconnect KIV_GUARDED_BY(mutex_) = false;  // connected
  bool closed_ KIV_GUARDED_BY(mutex_) = false;     // closed for good

  std::string address_;
  uint16_t port_ = 0;
};
