/*
 * Implements the link-test helpers. IoThread runs an io_context on its own thread, and a work
 * guard keeps run() going while the queue is empty. RawServer is a blocking loopback listener;
 * each wait on it is bounded by poll, and ReadFrame reads the header and body through ReadExactly.
 * The message builders produce a framed message, a message of an exact length, just the start of
 * such a message, and a batch. MessageOfLength measures its fixed overhead from a one-character
 * build, and MessageStart patches the length words of a short build.
 */
#include "tests/net/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <future>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/Message.h"
#include "platform/sys/ByteOrder.h"

namespace nettest {

// Members initialise in declaration order (io_, guard_, thread_), so the guard exists before run()
// starts and run() does not return on an empty queue.
IoThread::IoThread() : guard_(boost::asio::make_work_guard(io_)), thread_([this]() { io_.run(); }) {}

// Dropping the guard lets run() end; stop() abandons pending handlers so that join() returns.
IoThread::~IoThread() {
  guard_.reset();
  io_.stop();
  thread_.join();
}

// f and done are captured by reference, and they outlive the handler because the caller blocks
// until set_value runs.
void IoThread::RunAndWait(const std::function<void()>& f) {
  std::promise<void> done;
  boost::asio::post(io_, [&]() {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

// Port 0 lets the kernel choose a free port; getsockname reads it back into port_.
RawServer::RawServer(int backlog) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  ::listen(listenFd_, backlog);
  socklen_t len = sizeof(addr);
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
}

RawServer::~RawServer() {
  CloseConnection();
  for (int fd : fillers_) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

namespace {

bool WaitReadable(int fd, std::chrono::milliseconds bound) {
  pollfd p{fd, POLLIN, 0};
  // The result is true only when poll reports the descriptor ready within the bound; a timeout (0)
  // or an error (-1) gives false.
  return ::poll(&p, 1, static_cast<int>(bound.count())) > 0;
}

}  // namespace

void RawServer::FillAcceptQueue() {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port_);
  for (int i = 0; i < 3; ++i) {
    // Non-blocking, so connect returns at once even when the queue is already full.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    fillers_.push_back(fd);
  }
  // Gives the kernel time to queue the handshakes before the test connects.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool RawServer::Accept(std::chrono::milliseconds bound) {
  // Polling first keeps accept() from blocking past the bound; any earlier connection is closed
  // and replaced.
  if (!WaitReadable(listenFd_, bound)) return false;
  CloseConnection();
  connFd_ = ::accept(listenFd_, nullptr, nullptr);
  return connFd_ >= 0;
}

bool RawServer::ReadExactly(size_t n, std::string& out, std::chrono::milliseconds bound) {
  out.clear();
  // One deadline covers the whole read, so many small pieces cannot stretch it past the bound. For
  // example, n = 100000 arrives as at most 65536 bytes and then 34464.
  const auto until = std::chrono::steady_clock::now() + bound;
  while (out.size() < n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(connFd_, left)) return false;
    char buffer[65536];
    const size_t want = std::min(sizeof(buffer), n - out.size());
    const ssize_t got = ::recv(connFd_, buffer, want, 0);
    // A return of 0 (peer closed) or an error fails the read.
    if (got <= 0) return false;
    out.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

bool RawServer::ReadFrame(FrameHeader& header, std::string& body, std::chrono::milliseconds bound) {
  std::string raw;
  if (!ReadExactly(FrameHeader::kSize, raw, bound)) return false;
  header = FrameHeader::Decode(reinterpret_cast<const unsigned char*>(raw.data()));
  if (CheckFrameHeader(header) != FrameHeaderCheck::kOk) return false;
  // A header that CheckFrameHeader rejects stops the read before any body byte. The body read gets
  // its own full bound.
  return ReadExactly(header.bodyLength, body, bound);
}

bool RawServer::NothingArrives(std::chrono::milliseconds wait) { return !WaitReadable(connFd_, wait); }

bool RawServer::PeerClosed(std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    // Polls in 100 ms slices until the deadline; any data that arrives is read and dropped.
    if (!WaitReadable(connFd_, std::chrono::milliseconds(100))) continue;
    char buffer[4096];
    const ssize_t got = ::recv(connFd_, buffer, sizeof(buffer), 0);
    if (got <= 0) return true;
  }
  return false;
}

bool RawServer::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer give an error return instead of a SIGPIPE.
    const ssize_t put = ::send(connFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

void RawServer::CloseConnection() {
  if (connFd_ >= 0) ::close(connFd_);
  connFd_ = -1;
}

std::string FrameOf(const std::string& message) {
  FrameHeader header;
  std::string body;
  EncodeFrame(message.data(), message.size(), header, body);
  return FrameBytes(header, body);
}

namespace {

// Builds a header record (requestId 7, the given type) and a payload pack with one text field of
// textLength 't' characters; headerLast decides which field comes first.
std::string BuildOfText(uint32_t type, size_t textLength, bool headerLast) {
  RequestHeader header;
  header.requestId = 7;
  header.type = type;
  KivNetPack payload;
  const std::string text(textLength, 't');
  payload.SetText(text.data(), static_cast<int32_t>(text.size()), 700000001, 0);
  KivNetPack message;
  if (headerLast) message.SetPack(payload, FIELD_REQUEST_BODY, 0);
  message.SetRecord(header, FIELD_REQUEST_HEADER, 0);
  if (!headerLast) message.SetPack(payload, FIELD_REQUEST_BODY, 0);
  std::string out;
  message.GetAllPackData(out);
  return out;
}

}  // namespace

std::string MessageOfLength(uint32_t type, size_t length, bool headerLast) {
  // The bytes around the text come from a one-character build. An overhead of 80 and a length of
  // 300 give a 220-byte text.
  const size_t overhead = BuildOfText(type, 1, headerLast).size() - 1;
  return BuildOfText(type, length - overhead, headerLast);
}

std::string MessageStart(uint32_t type, size_t length) {
  // A short message of the same layout, its four lengths then stretched:
  // the outer record size and payload field size, the payload's record size
  // and text field size.
  const size_t shortLength = 200;
  std::string start = MessageOfLength(type, shortLength);
  const uint32_t grow = static_cast<uint32_t>(length - shortLength);
  auto add = [&start](size_t at, uint32_t value) {
    unsigned char* p = reinterpret_cast<unsigned char*>(&start[at]);
    kiv::StoreLe32(p, kiv::LoadLe32(p) + value);
  };
  // The payload pack starts after the outer pack's 16-byte head, its two 8-byte descriptors and
  // the header record.
  const size_t payload = 16 + 2 * 8 + RequestHeader::kSize;
  add(0, grow);
  // A field descriptor keeps the size above its type bits, so the growth is shifted into place.
  add(16 + 8, grow << PackFieldDesc::kTypeBits);
  add(payload, grow);
  add(payload + 16, grow << PackFieldDesc::kTypeBits);
  // The result ends with the payload's text descriptor, so none of the stretched text bytes are
  // included.
  return start.substr(0, payload + 16 + 8);
}

std::string BatchOf(const std::vector<std::string>& messages) {
  std::string out;
  BuildBatch(messages, out);
  return out;
}

}  // namespace nettest
