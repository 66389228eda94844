/*
 * Implements the blocking test client over a loopback TCP socket. The constructor connects or
 * leaves fd_ at -1. Send builds a message and its frame and passes the bytes to SendRaw. Every
 * read goes through ReadExactly, which polls against one deadline, so a whole frame shares a
 * single bound. ReadMessages turns frames into message lists, and ReadMessage hands them out one
 * at a time from pending_, so a batch of several messages is used up across calls before the
 * socket is read again.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/tools/standin/StandinClient.h"

namespace kiv::standin::testing {

StandinClient::StandinClient(uint16_t port) {
  // SOCK_CLOEXEC keeps the socket out of any program exec'd by the test process. On failure fd_
  // stays negative and IsConnected reports false.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection closes the socket and resets fd_, so the destructor and every other
  // method see an unconnected client.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

StandinClient::~StandinClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool StandinClient::Send(uint64_t requestId, uint32_t type, const KivNetPack& payload) {
  RequestHeader header;
  header.requestId = requestId;
  header.flags = RequestHeader::MakeFlags(0, true);
  header.type = type;
  std::string message;
  if (!BuildMessage(header, payload, message)) return false;
  FrameHeader frame;
  std::string body;
  if (!EncodeFrame(message.data(), message.size(), frame, body)) return false;
  return SendRaw(FrameBytes(frame, body));
}

bool StandinClient::SendRaw(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE,
    // which would end the test process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Any failure other than an interrupt, or a send of zero bytes, ends the write as failed.
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

std::optional<std::string> StandinClient::ReadRaw(size_t length, std::chrono::milliseconds bound) {
  // With length 0 the loop in ReadExactly never runs, so an empty string comes back at once.
  std::string bytes(length, '\0');
  if (!ReadExactly(&bytes[0], length, std::chrono::steady_clock::now() + bound)) return std::nullopt;
  return bytes;
}

bool StandinClient::ReadExactly(void* out, size_t length, std::chrono::steady_clock::time_point deadline) {
  char* cursor = static_cast<char*>(out);
  while (length > 0) {
    // The time left is recomputed on each pass, so retries after EINTR or a partial read all share
    // the caller's one deadline. For example, a 60000 ms bound with 59990 ms used leaves poll 10
    // ms.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (fd_ < 0 || left.count() <= 0) return false;
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // recv may return fewer than length bytes; the cursor advances and the rest is asked for
    // again. A return of 0 is end of stream.
    const ssize_t n = ::recv(fd_, cursor, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    cursor += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

std::optional<RawFrame> StandinClient::ReadFrame(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  unsigned char header[FrameHeader::kSize];
  if (!ReadExactly(header, sizeof(header), deadline)) return std::nullopt;
  RawFrame frame;
  frame.header = FrameHeader::Decode(header);
  frame.check = CheckFrameHeader(frame.header);
  // A failed header check returns the header alone; no body is read for it.
  if (frame.check != FrameHeaderCheck::kOk) return frame;
  frame.body.resize(frame.header.bodyLength);
  if (!ReadExactly(&frame.body[0], frame.body.size(), deadline)) return std::nullopt;
  return frame;
}

std::optional<std::vector<NetMessage>> StandinClient::ReadMessages(bool keepHeartbeats,
                                                                   std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // ReadFrame gets only what remains of the overall bound, so skipped frames cannot stretch the
    // total wait.
    std::optional<RawFrame> frame = ReadFrame(left);
    if (!frame || frame->check != FrameHeaderCheck::kOk) return std::nullopt;
    std::string data;
    if (DecodeFrameBody(frame->header, frame->body.data(), frame->body.size(), data) != FrameBodyResult::kOk) {
      // A body that fails to decode is skipped and the next frame is read.
      continue;
    }
    std::vector<NetMessage> messages;
    if (!ParseMessages(data.data(), data.size(), messages)) return std::nullopt;
    if (!keepHeartbeats) {
      std::vector<NetMessage> kept;
      for (NetMessage& message : messages) {
        if (message.header.type != 102) kept.push_back(std::move(message));
      }
      messages.swap(kept);
    }
    // A frame holding only heartbeats leaves an empty list, so another frame is read instead of
    // returning nothing.
    if (!messages.empty()) return messages;
  }
}

std::optional<NetMessage> StandinClient::ReadMessage(std::chrono::milliseconds bound) {
  if (pending_.empty()) {
    std::optional<std::vector<NetMessage>> messages = ReadMessages(false, bound);
    if (!messages) return std::nullopt;
    pending_ = std::move(*messages);
  }
  // Messages leave pending_ from the front, in the order they arrived.
  NetMessage first = std::move(pending_.front());
  pending_.erase(pending_.begin());
  return first;
}

bool StandinClient::WaitForClose(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  char scratch[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // An unconnected client counts as closed.
    if (fd_ < 0) return true;
    if (left.count() <= 0) return false;
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::recv(fd_, scratch, sizeof(scratch), 0);
    if (n < 0 && errno == EINTR) continue;
    // Data that arrives is thrown away. Only end of stream (0) or a receive error ends the wait
    // with true.
    if (n <= 0) return true;
  }
}

}  // namespace kiv::standin::testing
