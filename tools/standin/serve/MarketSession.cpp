#include "tools/standin/serve/MarketSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Trace.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/serve/RankingReplies.h"
#include "tools/standin/serve/ReplyIds.h"
#include "tools/standin/serve/RobotReplies.h"
#include "tools/standin/serve/ServeLimits.h"

namespace kiv::standin {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

int64_t WallSeconds() {
  const int64_t ms = kiv::CurrentClock().UnixTimeMs();
  return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

}  // namespace

MarketPortState::MarketPortState(uint64_t seed, std::optional<int64_t> fixedNowUtc, std::chrono::milliseconds keepAlive,
                                 size_t logLimit, std::optional<int64_t> startNowUtc)
    : keepAlive(keepAlive), service(seed), log(logLimit), fixedNow_(fixedNowUtc) {
  if (startNowUtc) offsetSeconds_ = *startNowUtc - WallSeconds();
}

int64_t MarketPortState::NowUtc() const {
  int64_t offset = 0;
  {
    MutexLock lock(mutex_);
    if (fixedNow_) return *fixedNow_;
    offset = offsetSeconds_;
  }
  return WallSeconds() + offset;
}

void MarketPortState::SetFixedNow(std::optional<int64_t> nowUtc) {
  MutexLock lock(mutex_);
  fixedNow_ = nowUtc;
}

ReplyOverride MarketPortState::OverrideOf(uint32_t type) const {
  MutexLock lock(mutex_);
  auto found = overrides_.find(type);
  return found == overrides_.end() ? ReplyOverride() : found->second;
}

void MarketPortState::SetOverride(uint32_t type, ReplyOverride build) {
  MutexLock lock(mutex_);
  if (build) {
    overrides_[type] = std::move(build);
  } else {
    overrides_.erase(type);
  }
}

MarketSession::MarketSession(asio::ip::tcp::socket socket, uint64_t connection, std::shared_ptr<MarketPortState> state,
                             ClosedCallback onClosed)
    : socket_(std::move(socket)),
      connection_(connection),
      state_(std::move(state)),
      onClosed_(std::move(onClosed)),
      keepAliveTimer_(socket_.get_executor()),
      silenceTimer_(socket_.get_executor()) {}

void MarketSession::Start() {
  error_code ignored;
  socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
  lastFrame_ = std::chrono::steady_clock::now();
  ReadHeader();
  ArmKeepAlive();
  ArmSilenceCheck();
}

void MarketSession::ArmSilenceCheck() {
  silenceTimer_.expires_at(lastFrame_ + state_->silentLinkTimeout);
  auto self = shared_from_this();
  silenceTimer_.async_wait([self](const error_code& error) {
    if (error || self->closed_) return;
    if (std::chrono::steady_clock::now() - self->lastFrame_ >= self->state_->silentLinkTimeout) {
      KivTrace("standin: connection %llu closed: no frame for %lld ms\r\n",
               static_cast<unsigned long long>(self->connection_),
               static_cast<long long>(self->state_->silentLinkTimeout.count()));
      self->Close();
      return;
    }
    self->ArmSilenceCheck();
  });
}

void MarketSession::Close() {
  if (closed_) return;
  closed_ = true;
  keepAliveTimer_.cancel();
  silenceTimer_.cancel();
  for (const auto& timer : delayTimers_) timer->cancel();
  delayTimers_.clear();
  outgoing_.clear();
  outgoingBytes_ = 0;
  batch_.clear();
  error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  if (onClosed_) onClosed_(connection_);
}

void MarketSession::ReadHeader() {
  auto self = shared_from_this();
  asio::async_read(socket_, asio::buffer(header_, sizeof(header_)),
                   [self](const error_code& error, size_t length) { self->OnHeader(error, length); });
}

void MarketSession::OnHeader(const error_code& error, size_t length) {
  if (closed_) return;
  if (error || length != sizeof(header_)) {
    Close();
    return;
  }
  frame_ = FrameHeader::Decode(header_);
  const FrameHeaderCheck check = CheckFrameHeader(frame_);
  if (check != FrameHeaderCheck::kOk) {
    // The stream is out of step: nothing after this header can be trusted.
    KivTrace("standin: connection %llu closed: %s\r\n", static_cast<unsigned long long>(connection_),
             FrameHeaderCheckText(check));
    Close();
    return;
  }
  // The body grows as its bytes come: what a header announces (up to the
  // terminal's frame limit) is never allocated before it is sent.
  body_.clear();
  if (body_.capacity() > 2 * kBodyReadChunk) body_.shrink_to_fit();
  ReadBodyPiece();
}

void MarketSession::ReadBodyPiece() {
  const size_t have = body_.size();
  const size_t piece = std::min<size_t>(kBodyReadChunk, frame_.bodyLength - have);
  body_.resize(have + piece);
  auto self = shared_from_this();
  asio::async_read(socket_, asio::buffer(&body_[have], piece), [self, piece](const error_code& error, size_t length) {
    if (self->closed_) return;
    if (error || length != piece) {
      self->Close();
      return;
    }
    if (self->body_.size() < self->frame_.bodyLength) {
      self->ReadBodyPiece();
      return;
    }
    self->OnBody();
  });
}

void MarketSession::OnBody() {
  // A whole frame has come, sound or not: the link talks.
  lastFrame_ = std::chrono::steady_clock::now();
  if (!talked_) {
    talked_ = true;
    if (state_->onFirstFrame) state_->onFirstFrame(connection_);
  }
  std::string data;
  if (DecodeFrameBody(frame_, body_.data(), body_.size(), data) != FrameBodyResult::kOk) {
    // A body that cannot be decoded is skipped; the frame boundary is sound.
    KivTrace("standin: connection %llu skipped an undecodable frame\r\n", static_cast<unsigned long long>(connection_));
    ReadHeader();
    return;
  }
  std::vector<NetMessage> messages;
  if (!ParseMessages(std::move(data), messages)) {
    KivTrace("standin: connection %llu closed: body is not a record set\r\n",
             static_cast<unsigned long long>(connection_));
    Close();
    return;
  }
  for (NetMessage& message : messages) {
    HandleMessage(message);
    if (closed_) return;
  }
  ReadHeader();
}

void MarketSession::HandleMessage(NetMessage& message) {
  if (message.header.type == kTypeHeartbeat) {
    state_->log.AddHeartbeat();
    if (state_->silent) return;
    RequestHeader echo;
    echo.requestId = kHeartbeatRequestId;
    echo.type = kTypeHeartbeat;
    std::string bytes;
    if (BuildMessage(echo, KivNetPack(), bytes)) SendMessage(bytes);
    return;
  }
  LoggedRequest request;
  request.connection = connection_;
  request.header = message.header;
  request.payload = message.payload;
  state_->log.Add(request);
  Answer(request);
  if (request.header.type == DT_USER_ID && state_->onUserAnnounced) {
    state_->onUserAnnounced(connection_, request.payload.GetInt32(FIELD_USER_ID, 0));
  }
}

namespace {

// Replies whose models take long to build the first time (the advice reply
// computes every industry's and the index's series, the rankings and pools
// every share's recent days, the market's alerts every share's session, the
// index quote and contribution every member's quote, the watch list's
// quotes an index row's levels and day bars from every member, the robot
// replies the robots' book over the index's levels), built off the I/O
// thread, so that the link keeps answering heartbeats
// meanwhile: a client that hears nothing for its inactivity time-out would
// close a healthy link and lose the request.
bool BuiltOffTheLoop(const LoggedRequest& request) {
  const uint32_t type = request.header.type;
  switch (type) {
    case DT_STOCK_ANALYSIS:
    case DT_SHORT_EX_LIST:
    case DT_VALUE:
    case DT_VALUE_GOOD:
    case DT_VALUE_RISK:
    case DT_MARKET_RISK:
    case DT_ZHULI:
    case DT_ZHULI_POOL_IN:
    case DT_ZHULI_POOL_OUT:
    case DT_STOCK_MARKET_INFO:
    case DT_GXD:
    case DT_OWN_STOCKS: return true;
    default: break;
  }
  if (IsRankingType(type) || IsRobotType(type)) return true;
  // Bars come from a security's whole history since 2005 (a sector's are
  // its members' bars added up): built here, seconds of a core on a busy
  // machine, they would hold every other reply and the heartbeats of the
  // port back for as long, and the client closes a link silent that long.
  BarPeriod period;
  return BarPeriodOf(type, period);
}

}  // namespace

void MarketSession::Answer(const LoggedRequest& request) {
  asio::io_context* builder = state_->builder.load();
  // A link with a few builds under way has the rest built here, where each
  // reply goes straight into the bounded queue of unsent bytes: a client
  // that asks without end and never reads is closed at that bound, instead
  // of piling up builds and their replies beside it.
  if (builder == nullptr || !BuiltOffTheLoop(request) || buildsInFlight_ >= kMaxBuildsInFlight) {
    Deliver(BuildReply(request));
    return;
  }
  // One builder thread takes the builds in the order they came, and each
  // comes back to this session's thread in that order.
  ++buildsInFlight_;
  auto self = shared_from_this();
  asio::post(*builder, [self, request] {
    std::string message = self->BuildReply(request);
    asio::post(self->socket_.get_executor(), [self, message = std::move(message)]() mutable {
      --self->buildsInFlight_;
      if (!self->closed_) self->Deliver(std::move(message));
    });
  });
}

std::string MarketSession::BuildReply(const LoggedRequest& request) const {
  KivNetPack payload;
  if (ReplyOverride build = state_->OverrideOf(request.header.type)) {
    // A test's replacement must not take the server down with it.
    try {
      payload = build(request);
    } catch (const std::exception& error) {
      KivTrace("standin: reply override of type %u failed: %s\r\n", request.header.type, error.what());
      payload = KivNetPack();
    }
  } else {
    payload = state_->service.Reply(request.header.type, request.payload, state_->NowUtc());
  }

  RequestHeader header;
  header.requestId = request.header.requestId;
  header.type = request.header.type;
  std::string message;
  if (!BuildMessage(header, payload, message)) {
    // Never leave a request unanswered: the client would wait for ever.
    KivTrace("standin: reply of type %u could not be built, sent empty\r\n", header.type);
    BuildMessage(header, KivNetPack(), message);
  }
  return message;
}

void MarketSession::Deliver(std::string message) {
  const int64_t delayMs = state_->replyDelayMs;
  if (delayMs <= 0) {
    SendReply(std::move(message));
    return;
  }
  auto timer = std::make_shared<asio::steady_timer>(socket_.get_executor(), std::chrono::milliseconds(delayMs));
  delayTimers_.insert(timer);
  auto self = shared_from_this();
  timer->async_wait([self, timer, message = std::move(message)](const error_code& error) mutable {
    self->delayTimers_.erase(timer);
    if (error || self->closed_) return;
    self->SendReply(std::move(message));
  });
}

void MarketSession::SendReply(std::string message) {
  if (state_->silent) return;
  answered_ = true;
  const size_t batchSize = state_->batchSize;
  if (batchSize <= 1 && batch_.empty()) {
    SendMessage(message);
    return;
  }
  batch_.push_back(std::move(message));
  if (batch_.size() >= batchSize) FlushBatch();
}

void MarketSession::FlushBatch() {
  if (batch_.empty() || closed_) return;
  std::string body;
  if (BuildBatch(batch_, body)) {
    SendMessage(body);
  } else {
    for (const std::string& message : batch_) SendMessage(message);
  }
  batch_.clear();
}

void MarketSession::Push(const RequestHeader& header, const KivNetPack& payload) {
  std::string message;
  if (BuildMessage(header, payload, message)) SendMessage(message);
}

void MarketSession::SendMessage(const std::string& message) {
  FrameHeader header;
  std::string body;
  if (!EncodeFrame(message.data(), message.size(), header, body)) {
    KivTrace("standin: message of %zu bytes cannot be framed\r\n", message.size());
    return;
  }
  SendBytes(FrameBytes(header, body));
}

void MarketSession::SendMalformedFrame(MalformedFrame kind) {
  auto headerBytes = [](const FrameHeader& header) { return FrameBytes(header, std::string()); };
  // A sound message to wrap where the fault is elsewhere.
  RequestHeader keepAlive;
  keepAlive.requestId = kHeartbeatRequestId;
  keepAlive.type = kTypeHeartbeat;
  std::string message;
  BuildMessage(keepAlive, KivNetPack(), message);
  const uint32_t messageLength = static_cast<uint32_t>(message.size());

  switch (kind) {
    case MalformedFrame::BadSignature: {
      std::string bytes = FrameBytes(FrameHeader::Make(kFrameMethodNone, messageLength, 0), message);
      bytes[0] = static_cast<char>(bytes[0] ^ 0x20);
      SendBytes(std::move(bytes));
      break;
    }
    case MalformedFrame::ZeroLength: SendBytes(headerBytes(FrameHeader::Make(kFrameMethodNone, 0, 0))); break;
    case MalformedFrame::OversizedLength:
      SendBytes(headerBytes(FrameHeader::Make(kFrameMethodNone, kMaxFrameLength + 1, 0)));
      break;
    case MalformedFrame::UnknownMethod: SendBytes(FrameBytes(FrameHeader::Make(2, messageLength, 0), message)); break;
    case MalformedFrame::BadDeflate: {
      const std::string garbage(32, '\xFF');
      SendBytes(FrameBytes(FrameHeader::Make(kFrameMethodZlib, static_cast<uint32_t>(garbage.size()), 200), garbage));
      break;
    }
    case MalformedFrame::ShortBody: {
      // The header promises the whole message; only half of it follows
      // before the link closes.
      SendBytes(
          FrameBytes(FrameHeader::Make(kFrameMethodNone, messageLength, 0), message.substr(0, message.size() / 2)),
          true);
      break;
    }
    case MalformedFrame::NotAPack: {
      const std::string junk = "not a record set";
      SendBytes(FrameBytes(FrameHeader::Make(kFrameMethodNone, static_cast<uint32_t>(junk.size()), 0), junk));
      break;
    }
  }
}

void MarketSession::SendBytes(std::string bytes, bool closeAfter) {
  if (closed_) return;
  if (!outgoing_.empty() && outgoingBytes_ + bytes.size() > kMaxUnsentBytes) {
    // A client that asks and never reads would have its replies pile up
    // here without end.
    KivTrace("standin: connection %llu closed: %zu reply bytes unread\r\n",
             static_cast<unsigned long long>(connection_), outgoingBytes_);
    Close();
    return;
  }
  outgoingBytes_ += bytes.size();
  outgoing_.push_back(Outgoing{std::move(bytes), closeAfter});
  if (!writing_) WriteNext();
}

void MarketSession::WriteNext() {
  if (closed_ || outgoing_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  auto self = shared_from_this();
  asio::async_write(socket_, asio::buffer(outgoing_.front().bytes), [self](const error_code& error, size_t) {
    if (self->closed_) return;
    if (error) {
      self->Close();
      return;
    }
    const bool closeAfter = self->outgoing_.front().closeAfter;
    self->outgoingBytes_ -= self->outgoing_.front().bytes.size();
    self->outgoing_.pop_front();
    if (closeAfter) {
      self->Close();
      return;
    }
    self->WriteNext();
  });
}

void MarketSession::ArmKeepAlive() {
  keepAliveTimer_.expires_after(state_->keepAlive);
  auto self = shared_from_this();
  keepAliveTimer_.async_wait([self](const error_code& error) {
    if (error || self->closed_) return;
    if (!self->state_->silent) {
      RequestHeader keepAlive;
      keepAlive.requestId = kHeartbeatRequestId;
      keepAlive.type = kTypeHeartbeat;
      self->Push(keepAlive, KivNetPack());
    }
    self->ArmKeepAlive();
  });
}

}  // namespace kiv::standin
