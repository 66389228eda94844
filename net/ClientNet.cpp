#include "net/ClientNet.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>

#include "platform/sys/Trace.h"

namespace asio = boost::asio;

CClientNet::CClientNet(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, DataCallback onData,
                       ConnectedCallback onConnected, CloseCallback onClose, const NetTimings& timings)
    : socket_(io),
      timer_(io),
      endpoint_(endpoint),
      timings_(timings),
      onData_(std::move(onData)),
      onConnected_(std::move(onConnected)),
      onClose_(std::move(onClose)),
      address_(endpoint.address().to_string()),
      port_(endpoint.port()) {}

void CClientNet::Connect() {
  kiv::MutexLock lock(mutex_);
  if (closed_) return;  // a closed connection is never reopened
  m_bwrite = false;
  auto self = shared_from_this();
  socket_.async_connect(endpoint_, [self](const boost::system::error_code& error) { self->handle_connect(error); });
  ArmTimerLocked(timings_.connectTimeout);
}

void CClientNet::handle_connect(const boost::system::error_code& error) {
  if (error) {
    KivTrace("CClientNet::handle_connect error\r\n");
    close();
    return;
  }
  KivTrace("CClientNet::handle_connect\r\n");
  {
    kiv::MutexLock lock(mutex_);
    // The time-out may have closed the socket just as the connect completed.
    if (closed_) return;
    m_bconnect = true;
    StartReadHeaderLocked();
    ArmTimerLocked(timings_.inactivityTimeout);
  }
  if (onConnected_) onConnected_(true);
}

bool CClientNet::Send(const char* data, const uint32_t& length) {
  kiv::MutexLock lock(mutex_);
  if (!m_bconnect) {
    KivTrace("m_bconnect buflenth=%d,port=%d\r\n", static_cast<int>(length), port_);
    return false;
  }
  if (m_bwrite) {
    KivTrace("m_bwrite  buflenth=%d,port=%d\r\n", static_cast<int>(length), port_);
    return false;
  }
  if (data == nullptr || length < 1 || !socket_.is_open()) {
    KivTrace("isRun \r\n");
    return false;
  }
  FrameHeader header;
  if (!EncodeFrame(data, length, header, sendBody_)) {
    KivTrace("frame refused buflenth=%u,port=%d\r\n", length, port_);
    return false;
  }
  header.Encode(sendHeader_.data());
  m_bwrite = true;
  std::array<asio::const_buffer, 2> buffers = {asio::buffer(sendHeader_), asio::buffer(sendBody_)};
  auto self = shared_from_this();
  asio::async_write(socket_, buffers,
                    [self](const boost::system::error_code& error, size_t bytes) { self->HandleWrite(error, bytes); });
  return true;
}

void CClientNet::HandleWrite(const boost::system::error_code& error, size_t /*bytes*/) {
  if (error) {
    close();
    return;
  }
  {
    kiv::MutexLock lock(mutex_);
    m_bwrite = false;
    if (closed_) return;
  }
  if (onConnected_) onConnected_(false);
}

void CClientNet::StartReadHeaderLocked() {
  auto self = shared_from_this();
  asio::async_read(socket_, asio::buffer(recvHeader_), [self](const boost::system::error_code& error, size_t bytes) {
    self->HandleReadHeader(error, bytes);
  });
}

void CClientNet::HandleReadHeader(const boost::system::error_code& error, size_t bytes) {
  if (error || bytes < FrameHeader::kSize) {
    close();
    return;
  }
  recvFrame_ = FrameHeader::Decode(recvHeader_.data());
  const FrameHeaderCheck check = CheckFrameHeader(recvFrame_);
  if (check != FrameHeaderCheck::kOk) {
    KivTrace("CClientNet bad frame header: %s, port=%d\r\n", FrameHeaderCheckText(check), port_);
    close();
    return;
  }
  // The body is taken as it arrives: the header's length promises nothing,
  // so nothing is allocated for bytes that have not come.
  recvBody_.clear();
  recvBody_.shrink_to_fit();
  bodyBound_.Start(recvFrame_);
  bodyArrived_ = 0;
  bodyHeld_ = 0;
  kiv::MutexLock lock(mutex_);
  if (closed_) return;
  StartReadBodyLocked();
  ArmTimerLocked(timings_.inactivityTimeout);
}

void CClientNet::StartReadBodyLocked() {
  const size_t want = std::min(recvChunk_.size(), static_cast<size_t>(recvFrame_.bodyLength) - recvBody_.size());
  auto self = shared_from_this();
  // Whatever has come, up to the piece: the buffer follows the arrivals.
  socket_.async_read_some(
      asio::buffer(recvChunk_.data(), want),
      [self](const boost::system::error_code& error, size_t bytes) { self->HandleReadBody(error, bytes); });
}

void CClientNet::HandleReadBody(const boost::system::error_code& error, size_t bytes) {
  if (error) {
    close();
    return;
  }
  // The first bytes tell the message's type, and so how long it can be: a
  // longer one is damaged or hostile, and not waited for.
  if (bodyBound_.Feed(recvChunk_.data(), bytes) == BoundVerdict::kTooLong) {
    const MessageBoundReader& message = bodyBound_.Message();
    KivTrace("CClientNet reply too long for its type: type=%u,length=%u,port=%d\r\n", message.OffendingType(),
             message.OffendingLength(), port_);
    close();
    return;
  }
  // Grown by what came (doubling, never past the length claimed), outside
  // the lock that senders take.
  if (recvBody_.capacity() - recvBody_.size() < bytes) {
    recvBody_.reserve(
        std::min<size_t>(recvFrame_.bodyLength, std::max(2 * recvBody_.size(), recvBody_.size() + bytes)));
  }
  recvBody_.append(recvChunk_.data(), bytes);
  bodyArrived_ = recvBody_.size();
  bodyHeld_ = recvBody_.capacity();
  if (recvBody_.size() < recvFrame_.bodyLength) {
    kiv::MutexLock lock(mutex_);
    if (closed_) return;
    StartReadBodyLocked();
    return;
  }
  if (onData_) {
    std::string message;
    const FrameBodyResult result = DecodeFrameBody(recvFrame_, recvBody_.data(), recvBody_.size(), message);
    if (result == FrameBodyResult::kOk) {
      if (!onData_(message.data(), static_cast<uint32_t>(message.size()))) {
        close();
        return;
      }
    } else {
      // Skipped: the next frame still lines up, so the link goes on.
      KivTrace("CClientNet skipped frame method=%u,port=%d\r\n", recvFrame_.Method(), port_);
    }
  }
  kiv::MutexLock lock(mutex_);
  if (closed_) return;  // the data callback may have stopped the link
  StartReadHeaderLocked();
  ArmTimerLocked(timings_.inactivityTimeout);
}

CClientNet::IncomingBody CClientNet::IncomingBodyForTesting() const { return {bodyArrived_.load(), bodyHeld_.load()}; }

void CClientNet::ArmTimerLocked(std::chrono::milliseconds after) {
  timer_.expires_after(after);
  auto self = shared_from_this();
  timer_.async_wait([self](const boost::system::error_code& error) { self->OnTimeout(error); });
}

void CClientNet::OnTimeout(const boost::system::error_code& error) {
  if (error == asio::error::operation_aborted) return;
  if (error) {
    KivTrace("TimeOut errorid=%d\r\n", error.value());
    return;
  }
  {
    kiv::MutexLock lock(mutex_);
    // A wait that expired while the timer was being re-armed reports success
    // although the new deadline lies ahead: only a deadline that has really
    // passed closes the link.
    if (closed_ || timer_.expiry() > asio::steady_timer::clock_type::now()) return;
  }
  KivTrace("CClientNet::TimeOut(boost::system::error_code const &error) \r\n");
  close();
}

bool CClientNet::CloseLocked() {
  m_bwrite = false;
  if (closed_) {
    timer_.cancel();
    return false;
  }
  timer_.cancel();
  m_bconnect = false;
  closed_ = true;
  KivTrace("CClientNet::close() ip=%s,port=%d\r\n", address_.c_str(), port_);
  boost::system::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  return true;
}

void CClientNet::close() {
  KivTrace("hand CClientNet::close()\r\n");
  bool report = false;
  {
    kiv::MutexLock lock(mutex_);
    report = CloseLocked();
  }
  if (report && onClose_) onClose_();
}

void CClientNet::CloseSilently() {
  kiv::MutexLock lock(mutex_);
  CloseLocked();
}

bool CClientNet::IsConnected() const {
  kiv::MutexLock lock(mutex_);
  return m_bconnect;
}

bool CClientNet::IsClosed() const {
  kiv::MutexLock lock(mutex_);
  return closed_;
}
