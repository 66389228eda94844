// CClientNet against a bare loopback listener: what goes on the wire, which
// frames close the link and which are skipped, and the close rules.
#include "net/ClientNet.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/ReplyBounds.h"
#include "platform/sys/Trace.h"
#include "tests/net/NetTestSupport.h"

namespace {

using namespace std::chrono_literals;
using kiv::test::RefusingLoopbackPort;
using nettest::WaitUntil;

// A client on its own I/O thread that records what its callbacks saw.
class ClientFixture : public ::testing::Test {
 protected:
  // Builds a fresh client on the shared I/O thread, aimed at the raw server's port, and starts
  // connecting; a second call replaces the previous client. The data callback copies each body
  // under the mutex and answers with acceptData_. The bool callback counts a connect when true and
  // a finished write when false, and the last one counts closes.
  void Connect(NetTimings timings = NetTimings::Fast()) {
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), server_.port());
    client_ = std::make_shared<CClientNet>(
        io_.io(), endpoint,
        [this](const char* data, uint32_t length) {
          std::lock_guard<std::mutex> lock(mutex_);
          received_.emplace_back(data, length);
          return acceptData_.load();
        },
        [this](bool now) { (now ? connects_ : writes_)++; }, [this]() { closes_++; }, timings);
    client_->Connect();
  }
  // Waits for the server to accept and for exactly one connect report, so tests that reset
  // connects_ before calling it see their own connect.
  void ConnectAndAccept() {
    Connect();
    ASSERT_TRUE(server_.Accept());
    ASSERT_TRUE(WaitUntil([&] { return connects_.load() == 1; }));
  }
  // Returns a copy taken under the mutex, since the I/O thread appends to received_.
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  nettest::RawServer server_;
  nettest::IoThread io_;
  std::shared_ptr<CClientNet> client_;
  std::mutex mutex_;
  std::vector<std::string> received_;
  std::atomic<bool> acceptData_{true};
  std::atomic<int> connects_{0};
  std::atomic<int> writes_{0};
  std::atomic<int> closes_{0};
};

// Seed 42 makes the bytes the same on every run; the framing and many-piece tests rely on zlib not
// shrinking such bytes.
std::string Random(size_t n) {
  std::mt19937 gen(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

TEST_F(ClientFixture, FramesBodiesBelow200PlainAndLargerOnesCompressedUnlessZlibCannotShrinkThem) {
  ConnectAndAccept();
  struct Case {
    std::string data;
    uint32_t method;
    uint32_t uncompressed;
  };
  // 199 bytes go plain with uncompressed length 0, 200 repeated bytes go as method 1 with
  // uncompressed length 200, and 200 random bytes fall back to plain.
  const Case cases[] = {
      {std::string(199, 'x'), 0, 0},
      {std::string(200, 'x'), 1, 200},
      {Random(200), 0, 0},  // sent as it is rather than refused
  };
  for (const Case& c : cases) {
    // Taken before the send so the wait below sees this send's own completion report.
    const int before = writes_.load();
    ASSERT_TRUE(client_->Send(c.data.data(), static_cast<uint32_t>(c.data.size())));
    FrameHeader header;
    std::string body;
    ASSERT_TRUE(server_.ReadFrame(header, body));
    EXPECT_EQ(c.method, header.Method());
    EXPECT_EQ(c.uncompressed, header.uncompressedLength);
    EXPECT_EQ(0u, header.reserved1);
    EXPECT_EQ(0u, header.reserved2);
    // No flag besides the method bits may be set.
    EXPECT_EQ(0u, header.flags & ~FrameHeader::kMethodMask);
    std::string back;
    // Decoding the received body must give back the sent data in all three cases.
    ASSERT_EQ(FrameBodyResult::kOk, DecodeFrameBody(header, body.data(), body.size(), back));
    EXPECT_EQ(c.data, back);
    ASSERT_TRUE(WaitUntil([&] { return writes_.load() == before + 1; }));  // completion reported
  }
}

TEST_F(ClientFixture, RefusesASecondSendWhileAWriteIsInFlight) {
  ConnectAndAccept();
  std::vector<std::string> lines;
  std::mutex linesMutex;
  kiv::SetTraceSinkForTesting([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(linesMutex);
    lines.push_back(line);
  });
  // Hold the I/O thread so that the first write's completion cannot run.
  std::promise<void> release;
  // A job posted to the I/O thread blocks it until release is set, so the first write's completion
  // stays queued and the write counts as in flight.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> holding{false};
  boost::asio::post(io_.io(), [&, released]() {
    holding = true;
    released.wait();
  });
  // Sends start only once the I/O thread is surely held.
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
  EXPECT_TRUE(client_->Send("one", 3));
  EXPECT_FALSE(client_->Send("two", 3));
  release.set_value();
  kiv::SetTraceSinkForTesting(nullptr);
  {
    std::lock_guard<std::mutex> lock(linesMutex);
    // The refusal is traced with the refused length and the server's port.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "m_bwrite  buflenth=3,port=" + std::to_string(server_.port()) + "\r\n"));
  }
  // Once the first write's completion is reported, a new send is accepted, and both frames arrive
  // in send order.
  ASSERT_TRUE(WaitUntil([&] { return writes_.load() == 1; }));
  EXPECT_TRUE(client_->Send("two", 3));
  FrameHeader header;
  std::string body;
  ASSERT_TRUE(server_.ReadFrame(header, body));
  EXPECT_EQ("one", body);
  ASSERT_TRUE(server_.ReadFrame(header, body));
  EXPECT_EQ("two", body);
}

TEST_F(ClientFixture, RefusesEmptySendsAndSendsAfterClose) {
  ConnectAndAccept();
  // Null data and zero length are refused while connected. After close every send is refused, and
  // the server sees either nothing or the close.
  EXPECT_FALSE(client_->Send(nullptr, 3));
  EXPECT_FALSE(client_->Send("x", 0));
  client_->close();
  EXPECT_FALSE(client_->Send("x", 1));
  EXPECT_FALSE(client_->IsConnected());
  EXPECT_TRUE(server_.NothingArrives(50ms) || server_.PeerClosed());
}

TEST_F(ClientFixture, DeliversEachBodyAndSkipsFramesItCannotDecode) {
  ConnectAndAccept();
  const std::string good1 = "first message";
  const std::string good2(5000, 'q');  // compressed on the wire
  // Method 2 is unknown, and a zlib frame whose five bytes cannot inflate to 100 is broken. Both
  // are skipped without closing, so only good1 and good2 are delivered, in order.
  FrameHeader unknown = FrameHeader::Make(2, 5, 5);
  FrameHeader broken = FrameHeader::Make(kFrameMethodZlib, 5, 100);
  ASSERT_TRUE(server_.Write(nettest::FrameOf(good1)));
  ASSERT_TRUE(server_.Write(FrameBytes(unknown, "abcde")));
  ASSERT_TRUE(server_.Write(FrameBytes(broken, "abcde")));
  ASSERT_TRUE(server_.Write(nettest::FrameOf(good2)));
  ASSERT_TRUE(WaitUntil([&] { return Received().size() == 2; }));
  EXPECT_EQ(good1, Received()[0]);
  EXPECT_EQ(good2, Received()[1]);
  EXPECT_EQ(0, closes_.load());
  EXPECT_TRUE(client_->IsConnected());
}

TEST_F(ClientFixture, ClosesOnceOnEveryFrameThatPutsTheLinkOutOfStep) {
  struct Case {
    const char* name;
    std::string bytes;
    bool serverCloses;
  };
  // The first four cases are frames the client refuses itself, so it closes and the server sees
  // the close. In the last two the server closes with the frame unfinished. Either way exactly one
  // close is reported and nothing is delivered.
  FrameHeader badSignature = FrameHeader::Make(0, 3, 0);
  badSignature.signature[0] = 'Q';
  const FrameHeader zero = FrameHeader::Make(0, 0, 0);
  const FrameHeader huge = FrameHeader::Make(0, kMaxFrameLength + 1, 0);
  const FrameHeader hugeInflated = FrameHeader::Make(1, 10, kMaxFrameLength + 1);
  const FrameHeader shortBody = FrameHeader::Make(0, 100, 0);
  const Case cases[] = {
      {"bad signature", FrameBytes(badSignature, "abc"), false},
      {"zero length", FrameBytes(zero, ""), false},
      {"body over 64 MiB", FrameBytes(huge, ""), false},
      {"inflated length over 64 MiB", FrameBytes(hugeInflated, std::string(10, 'z')), false},
      {"short body, then the server closes", FrameBytes(shortBody, "only a few bytes"), true},
      {"half a header, then the server closes", std::string("qwt48"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counters reset per case, since each case builds a new client through ConnectAndAccept.
    closes_ = 0;
    connects_ = 0;
    ConnectAndAccept();
    ASSERT_TRUE(server_.Write(c.bytes));
    if (c.serverCloses) server_.CloseConnection();
    ASSERT_TRUE(WaitUntil([&] { return closes_.load() == 1; }));
    EXPECT_FALSE(client_->IsConnected());
    if (!c.serverCloses) {
      EXPECT_TRUE(server_.PeerClosed());
    }
    EXPECT_TRUE(Received().empty());
  }
}

// A header that claims 64 MiB, and then the body trickles: the client holds
// only what came, and a send (as the UI thread makes one) goes out while
// the body is still coming. A body that comes in many pieces is delivered
// whole.
TEST_F(ClientFixture, AFrameThatClaimsAHugeBodyCostsOnlyWhatArrivedAndHoldsNoSend) {
  NetTimings timings = NetTimings::Fast();
  // Without a long inactivity time the slow trickle would close the link before the checks.
  timings.inactivityTimeout = 600000ms;  // the trickle is slow, not silent
  Connect(timings);
  ASSERT_TRUE(server_.Accept());
  ASSERT_TRUE(WaitUntil([&] { return connects_.load() == 1; }));
  std::string header(FrameHeader::kSize, '\0');
  // The header claims kMaxFrameLength with no compression; only 1000 bytes of body follow.
  FrameHeader::Make(kFrameMethodNone, kMaxFrameLength, 0).Encode(reinterpret_cast<unsigned char*>(&header[0]));
  ASSERT_TRUE(server_.Write(header + std::string(1000, 'b')));
  ASSERT_TRUE(WaitUntil([&] { return client_->IncomingBodyForTesting().arrived == 1000; }));
  // Held: what arrived, not the 64 MiB claimed.
  EXPECT_LE(client_->IncomingBodyForTesting().held, 64u * 1024u);
  ASSERT_TRUE(server_.Write(std::string(1000, 'b')));
  // The body is still coming: a send goes out now.
  ASSERT_TRUE(client_->Send("asked meanwhile", 15));
  FrameHeader sent;
  std::string bytes;
  ASSERT_TRUE(server_.ReadFrame(sent, bytes));
  EXPECT_EQ(bytes, "asked meanwhile");
  // The body is still incomplete, so nothing is delivered and the link stays up.
  EXPECT_LT(client_->IncomingBodyForTesting().arrived, size_t{kMaxFrameLength});
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(0, closes_.load());

  // A body of many pieces (not compressed: random bytes), delivered whole.
  client_->close();
  closes_ = 0;
  connects_ = 0;
  ConnectAndAccept();
  // 3 * 64 KiB + 7 bytes spans several reads, so the client must join them into one body.
  const std::string body = Random(3 * 64 * 1024 + 7);
  ASSERT_TRUE(server_.Write(nettest::FrameOf(body)));
  ASSERT_TRUE(WaitUntil([&] { return Received().size() == 1; }));
  EXPECT_TRUE(Received()[0] == body);
  EXPECT_TRUE(client_->IsConnected());
}

// A header that claims a long body, and a start that names the type: the
// link ends on the first few KiB when the claim passes the type's bound,
// the server holding the rest; within the bound the whole body comes and
// is delivered.
TEST_F(ClientFixture, EndsTheLinkOnTheStartOfABodyLongerThanItsTypeAllows) {
  struct Case {
    const char* name;
    std::string message;  // whole, or its start when `length` is longer
    size_t length;
    bool compressed;
    bool closes;
  };
  using nettest::BatchOf;
  using nettest::MessageOfLength;
  using nettest::MessageStart;
  const std::string heartbeat = MessageOfLength(MSG_HEARTBEAT, 100);
  // A batch of a heartbeat and a ticks message one byte over its bound; the over-bound item alone
  // must end the link.
  const std::string ticksOver = BatchOf({heartbeat, MessageOfLength(DT_TICKS, kMaxTicksReplyLength + 1)});
  const std::string quoteOver = MessageOfLength(DT_QUOTE, kMaxRecordReplyLength + 1);
  // Cases with closes true must end the link from the body's start, and the rest must deliver the
  // whole message. Uncompressed headers claim the larger of length and the message's size, so the
  // last case's length 0 claims just the batch's size.
  const Case cases[] = {
      {"a heartbeat over its bound", MessageStart(MSG_HEARTBEAT, kMaxLinkMessageLength + 1), kMaxLinkMessageLength + 1,
       false, true},
      {"the frame limit, for day bars", MessageStart(DT_KLINE_DAY, kMaxFrameLength), kMaxFrameLength, false, true},
      {"a compressed quote over its bound", quoteOver, quoteOver.size(), true, true},
      {"a batch item over its bound", ticksOver, ticksOver.size(), false, true},
      {"a compressed batch item over its bound", ticksOver, ticksOver.size(), true, true},
      {"a heartbeat at its bound", MessageOfLength(MSG_HEARTBEAT, kMaxLinkMessageLength), kMaxLinkMessageLength, false,
       false},
      {"a compressed quote at its bound", MessageOfLength(DT_QUOTE, kMaxRecordReplyLength), kMaxRecordReplyLength, true,
       false},
      {"a batch whose items fit", BatchOf({heartbeat, MessageOfLength(DT_TICKS, kMaxTicksReplyLength)}), 0, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closes_ = 0;
    connects_ = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.clear();
    }
    // Only the judgement can end the link: the rest of the body is late,
    // not silent.
    NetTimings timings = NetTimings::Fast();
    timings.inactivityTimeout = 600000ms;
    Connect(timings);
    ASSERT_TRUE(server_.Accept());
    ASSERT_TRUE(WaitUntil([&] { return connects_.load() == 1; }));
    std::string frame;
    // Only the header and this much of the body are sent in the closing cases.
    size_t firstPiece = 4096;
    if (c.compressed) {
      FrameHeader header;
      std::string body;
      ASSERT_TRUE(EncodeFrame(c.message.data(), c.message.size(), header, body));
      ASSERT_EQ(kFrameMethodZlib, header.Method());
      frame = FrameBytes(header, body);
      // A compressed body may be shorter than 4096 bytes; taking half of it keeps part unsent, so
      // the client must judge from a start.
      firstPiece = std::min(firstPiece, body.size() / 2);
    } else {
      const size_t length = std::max(c.length, c.message.size());
      frame = FrameBytes(FrameHeader::Make(kFrameMethodNone, static_cast<uint32_t>(length), 0), c.message);
    }
    if (c.closes) {
      std::mutex linesMutex;
      std::vector<std::string> lines;
      kiv::SetTraceSinkForTesting([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
      });
      // Only the start: the client must judge without the rest.
      ASSERT_TRUE(server_.Write(frame.substr(0, FrameHeader::kSize + firstPiece)));
      // The close must come with the body unfinished, the server seeing the close and the trace
      // holding a line about the over-long reply.
      ASSERT_TRUE(WaitUntil([&] { return closes_.load() == 1; }));
      kiv::SetTraceSinkForTesting(nullptr);
      EXPECT_TRUE(server_.PeerClosed());
      EXPECT_TRUE(Received().empty());
      std::lock_guard<std::mutex> lock(linesMutex);
      EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.rfind("CClientNet reply too long for its type: ", 0) == 0;
                }));
    } else {
      ASSERT_TRUE(server_.Write(frame));
      ASSERT_TRUE(WaitUntil([&] { return Received().size() == 1; }));
      EXPECT_TRUE(Received()[0] == c.message);
      EXPECT_EQ(0, closes_.load());
      EXPECT_TRUE(client_->IsConnected());
    }
    // A silent close never reports, so this client's close does not add to the next case's count.
    client_->CloseSilently();
  }
}

TEST_F(ClientFixture, ClosesWhenTheDataCallbackRefusesABody) {
  ConnectAndAccept();
  // The refused body makes the client close the link.
  acceptData_ = false;
  ASSERT_TRUE(server_.Write(nettest::FrameOf("refused")));
  ASSERT_TRUE(WaitUntil([&] { return closes_.load() == 1; }));
  EXPECT_TRUE(server_.PeerClosed());
}

TEST_F(ClientFixture, ClosesASilentLinkAfterTheInactivityTimeButNotABusyOne) {
  NetTimings timings = NetTimings::Fast();
  // Thirty times the frames' spacing: a busy machine that pauses the writer
  // or the client's thread for a second must not pass for a silent link.
  timings.inactivityTimeout = 3000ms;
  Connect(timings);
  ASSERT_TRUE(server_.Accept());
  ASSERT_TRUE(WaitUntil([&] { return connects_.load() == 1; }));
  // Frames every 100 ms for longer than the time-out keep the link up.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(server_.Write(nettest::FrameOf("tick")));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(0, closes_.load());
  EXPECT_TRUE(client_->IsConnected());
  // After the writer stops, silence beyond 3 s must close the link once.
  ASSERT_TRUE(WaitUntil([&] { return closes_.load() == 1; }));
  EXPECT_TRUE(server_.PeerClosed());
}

TEST_F(ClientFixture, ClosingTwiceReportsOnce) {
  ConnectAndAccept();
  // Two closes and a silent close after them report a single close.
  client_->close();
  client_->close();
  client_->CloseSilently();
  EXPECT_EQ(1, closes_.load());
  EXPECT_TRUE(client_->IsClosed());
  EXPECT_TRUE(server_.PeerClosed());
}

TEST_F(ClientFixture, SilentCloseNeverReports) {
  ConnectAndAccept();
  // A silent close first also suppresses the report of the later close.
  client_->CloseSilently();
  client_->close();
  EXPECT_TRUE(server_.PeerClosed());
  EXPECT_EQ(0, closes_.load());
}

TEST_F(ClientFixture, AFailedConnectClosesAndReports) {
  const RefusingLoopbackPort refusing;
  const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), refusing.port());
  // A refused connect runs the close callback without any connect report, and sends are refused
  // afterwards.
  client_ = std::make_shared<CClientNet>(
      io_.io(), endpoint, [](const char*, uint32_t) { return true; }, [this](bool) { connects_++; },
      [this]() { closes_++; }, NetTimings::Fast());
  client_->Connect();
  ASSERT_TRUE(WaitUntil([&] { return closes_.load() == 1; }));
  EXPECT_EQ(0, connects_.load());
  EXPECT_FALSE(client_->Send("x", 1));
}

TEST_F(ClientFixture, AConnectThatIsNeverAnsweredIsAbandonedAfterTheConnectTimeOut) {
  nettest::RawServer full(0);
  // A listener whose accept queue is filled leaves the connect unanswered; the 200 ms connect
  // time-out must close the client, no sooner than that after the start.
  full.FillAcceptQueue();
  NetTimings timings = NetTimings::Fast();
  timings.connectTimeout = 200ms;
  const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), full.port());
  client_ = std::make_shared<CClientNet>(
      io_.io(), endpoint, [](const char*, uint32_t) { return true; }, [this](bool) { connects_++; },
      [this]() { closes_++; }, timings);
  const auto start = std::chrono::steady_clock::now();
  client_->Connect();
  ASSERT_TRUE(WaitUntil([&] { return closes_.load() == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, timings.connectTimeout);
  EXPECT_EQ(0, connects_.load());
  EXPECT_TRUE(client_->IsClosed());
}

}  // namespace
