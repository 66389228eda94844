// The bound reader on message bodies, however they are cut into pieces: a
// message or batch item longer than its type allows is found from its first
// bytes; everything else is let through, for the parser to judge.
#include "net/MessageBoundReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/ReplyBounds.h"
#include "tests/net/NetTestSupport.h"

namespace {

using nettest::BatchOf;
using nettest::MessageOfLength;
using nettest::MessageStart;

// Views the string's bytes as the unsigned char pointer that Feed takes.
const unsigned char* BytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Feeds the bytes in pieces of `piece` bytes while the verdict is open;
// reports how many bytes it took.
BoundVerdict FeedBoundInPieces(MessageBoundReader& reader, const std::string& bytes, size_t piece, size_t* used) {
  size_t at = 0;
  // Feeding stops as soon as the verdict leaves kReading, so used shows how far the reader needed
  // to go. The last piece may be short: 100 bytes in pieces of 7 is fourteen 7s and then a 2.
  while (at < bytes.size() && reader.Verdict() == BoundVerdict::kReading) {
    const size_t n = std::min(piece, bytes.size() - at);
    reader.Feed(BytesOf(bytes) + at, n);
    at += n;
  }
  *used = at;
  return reader.Verdict();
}

// A message of `length` bytes of which only `bytes` (its start, or the
// whole) are fed.
struct BoundCase {
  const char* name;
  std::string bytes;
  size_t length;
  BoundVerdict verdict;
  uint32_t type;      // of a kTooLong verdict (0: not known)
  size_t readAtMost;  // bytes a kTooLong verdict needs at most
};

BoundCase WholeMessage(const char* name, const std::string& message, BoundVerdict verdict, uint32_t type = 0,
                       size_t readAtMost = 0) {
  // The whole message is fed, so the length given to the reader is the message's own size.
  return {name, message, message.size(), verdict, type, readAtMost};
}

// A plain message, header first: its type is known from its start.
BoundCase StartOf(const char* name, uint32_t type, size_t length, BoundVerdict verdict, uint32_t offending = 0,
                  size_t readAtMost = 0) {
  // Only MessageStart's bytes are fed, while the reader is told the full length; the verdict must
  // come from the start alone.
  return {name, MessageStart(type, length), length, verdict, offending, readAtMost};
}

std::vector<BoundCase> BoundCases() {
  const uint32_t link = kMaxLinkMessageLength, record = kMaxRecordReplyLength, ticks = kMaxTicksReplyLength;
  const BoundVerdict within = BoundVerdict::kWithin, tooLong = BoundVerdict::kTooLong;
  const std::string heartbeat = MessageOfLength(MSG_HEARTBEAT, 100);
  // Each type is tried at its bound and one byte over it. A header-first message is expected to be
  // judged within 64 bytes, and a length past the longest bound within 24 bytes with type 0. A
  // quote whose header trails its payload needs the whole message. The batch case expects its
  // too-long item to be found within 4096 bytes.
  return {
      StartOf("a heartbeat at its bound", MSG_HEARTBEAT, link, within),
      StartOf("a heartbeat over its bound", MSG_HEARTBEAT, link + 1, tooLong, MSG_HEARTBEAT, 64),
      StartOf("a quote at its bound", DT_QUOTE, record, within),
      StartOf("a quote over its bound", DT_QUOTE, record + 1, tooLong, DT_QUOTE, 64),
      StartOf("day bars at their bound", DT_KLINE_DAY, kMaxRowsReplyLength, within),
      StartOf("day bars over their bound", DT_KLINE_DAY, kMaxRowsReplyLength + 1, tooLong, DT_KLINE_DAY, 64),
      StartOf("an unknown type at the longest bound", 7, kMaxReplyMessageLength, within),
      StartOf("any plain message over the longest bound", DT_KLINE_DAY, kMaxReplyMessageLength + 1, tooLong, 0, 24),
      StartOf("the frame limit", MSG_HEARTBEAT, kMaxFrameLength, tooLong, 0, 24),
      WholeMessage("a quote whose header follows its payload", MessageOfLength(DT_QUOTE, record + 1, true), tooLong,
                   DT_QUOTE, record + 1),
      WholeMessage("a batch whose items fit", BatchOf({heartbeat, MessageOfLength(DT_TICKS, ticks), heartbeat}),
                   within),
      WholeMessage("a batch with an item over its bound",
                   BatchOf({heartbeat, MessageOfLength(DT_TICKS, ticks + 1), MessageOfLength(DT_QUOTE, 200)}), tooLong,
                   DT_TICKS, 4096),
      WholeMessage("a batch whose items together pass any one bound",
                   BatchOf({MessageOfLength(DT_TICKS, ticks), MessageOfLength(DT_TICKS, ticks)}), within),
      WholeMessage("not a pack", "a body that is not a record set", within),
      WholeMessage("a pack that is not a message", BatchOf({heartbeat}).substr(0, 40), within),
  };
}

TEST(MessageBoundReaderTest, TheStartOfAMessageIsTheStartOfTheWholeMessage) {
  // The other tests feed only starts, so this checks that a start is a true prefix of the whole
  // message, for a short length and a 70000-byte one.
  for (size_t length : {size_t{300}, size_t{70000}}) {
    const std::string whole = MessageOfLength(DT_QUOTE, length);
    ASSERT_EQ(length, whole.size());
    const std::string start = MessageStart(DT_QUOTE, length);
    EXPECT_EQ(whole.substr(0, start.size()), start);
  }
}

TEST(MessageBoundReaderTest, JudgesEachMessageFromItsStartHoweverItIsCut) {
  for (const BoundCase& c : BoundCases()) {
    SCOPED_TRACE(c.name);
    // Pieces of 1, 7 and 4093 bytes and the whole case split the headers and length words at
    // different places.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{4093}, c.bytes.size()}) {
      SCOPED_TRACE(piece);
      MessageBoundReader reader(static_cast<uint32_t>(c.length));
      size_t used = 0;
      ASSERT_EQ(c.verdict, FeedBoundInPieces(reader, c.bytes, piece, &used));
      if (c.verdict != BoundVerdict::kTooLong) continue;
      // The final piece can run past the bytes the verdict needed by less than one piece, hence
      // the extra piece in the allowance.
      EXPECT_LT(used, c.readAtMost + piece);
      EXPECT_EQ(c.type, reader.OffendingType());
      // A length past the longest bound is reported as it stands. Otherwise the expected length is
      // the type's bound plus one: for the batch case that is the too-long ticks item (ticks + 1),
      // not the whole batch.
      EXPECT_EQ(c.length > kMaxReplyMessageLength ? c.length : MaxReplyMessageLength(c.type) + 1,
                reader.OffendingLength());
    }
  }
}

TEST(MessageBoundReaderTest, AFinalVerdictStaysAndAResetStartsAfresh) {
  const std::string tooLong = MessageOfLength(MSG_HEARTBEAT, kMaxLinkMessageLength + 1);
  MessageBoundReader reader(static_cast<uint32_t>(tooLong.size()));
  // The verdict is reached within the first 200 bytes; feeding the rest keeps kTooLong, and only
  // Reset returns the reader to kReading.
  ASSERT_EQ(BoundVerdict::kTooLong, reader.Feed(BytesOf(tooLong), 200));
  EXPECT_EQ(BoundVerdict::kTooLong, reader.Feed(BytesOf(tooLong) + 200, tooLong.size() - 200));
  const std::string fits = MessageOfLength(MSG_HEARTBEAT, 300);
  reader.Reset(static_cast<uint32_t>(fits.size()));
  EXPECT_EQ(BoundVerdict::kReading, reader.Verdict());
  EXPECT_EQ(BoundVerdict::kWithin, reader.Feed(BytesOf(fits), fits.size()));
}

TEST(ReplyBoundsTableTest, NamesEachTypeOnceWithinTheLongestBoundBelowTheFrameLimit) {
  size_t count = 0;
  const ReplyBound* bounds = ReplyBoundTable(&count);
  std::vector<uint32_t> types;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_LE(bounds[i].maxMessageLength, kMaxReplyMessageLength) << bounds[i].type;
    EXPECT_EQ(bounds[i].maxMessageLength, MaxReplyMessageLength(bounds[i].type));
    types.push_back(bounds[i].type);
  }
  std::sort(types.begin(), types.end());
  // After sorting, adjacent_find finds any type listed twice.
  EXPECT_EQ(types.end(), std::adjacent_find(types.begin(), types.end()));
  EXPECT_FALSE(HasReplyBound(7));
  // Type 7 has no entry and falls back to the longest bound.
  EXPECT_EQ(kMaxReplyMessageLength, MaxReplyMessageLength(7));
  EXPECT_LT(kMaxReplyMessageLength, kMaxFrameLength);
}

// The frame reader: bodies as they come off the wire, compressed or not.
TEST(FrameBoundReaderTest, InflatesACompressedBodyOnlyAsFarAsItsTypeIsKnown) {
  struct FrameCase {
    const char* name;
    std::string message;
    BoundVerdict verdict;
    size_t feedAtMost;  // compressed bytes the verdict needs at most
  };
  const FrameCase cases[] = {
      {"quote over its bound", MessageOfLength(DT_QUOTE, kMaxRecordReplyLength + 1), BoundVerdict::kTooLong, 128},
      {"quote at its bound", MessageOfLength(DT_QUOTE, kMaxRecordReplyLength), BoundVerdict::kWithin, 0},
      {"batch item over its bound",
       BatchOf({MessageOfLength(MSG_HEARTBEAT, 300), MessageOfLength(DT_TICKS, kMaxTicksReplyLength + 1)}),
       BoundVerdict::kTooLong, 256},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameHeader header;
    std::string body;
    ASSERT_TRUE(EncodeFrame(c.message.data(), c.message.size(), header, body));
    // These cases expect a zlib body; the check fails the case if EncodeFrame chose any other
    // method.
    ASSERT_EQ(kFrameMethodZlib, header.Method());
    FrameBoundReader reader;
    reader.Start(header);
    size_t fed = 0;
    // Compressed bytes go in one at a time, so fed counts exactly how many the verdict needed.
    while (fed < body.size() && reader.Verdict() == BoundVerdict::kReading) {
      reader.Feed(body.data() + fed, 1);
      ++fed;
    }
    EXPECT_EQ(c.verdict, reader.Verdict());
    if (c.verdict == BoundVerdict::kTooLong) {
      // feedAtMost applies only to kTooLong cases; the 0 in the kWithin case is never read.
      EXPECT_LE(fed, c.feedAtMost);
    }
  }
}

TEST(FrameBoundReaderTest, LeavesBodiesItCannotReadToTheDecoder) {
  const std::string tooLong = MessageOfLength(DT_QUOTE, kMaxRecordReplyLength + 1);
  FrameHeader zlib;
  std::string compressed;
  ASSERT_TRUE(EncodeFrame(tooLong.data(), tooLong.size(), zlib, compressed));
  std::string garbled = compressed;
  // Flipping bits in the first byte means the body no longer starts as a zlib stream.
  garbled[0] = static_cast<char>(garbled[0] ^ 0x55);  // not a zlib stream
  struct FrameCase {
    const char* name;
    FrameHeader header;
    std::string body;
  };
  const FrameCase cases[] = {
      {"unknown method", FrameHeader::Make(2, static_cast<uint32_t>(tooLong.size()), 0), tooLong},
      {"not a zlib stream", zlib, garbled},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameBoundReader reader;
    reader.Start(c.header);
    // An unknown method (2) over a raw too-long quote, or a garbled zlib body, still ends in
    // kWithin: the reader leaves these bodies for the decoder to judge.
    EXPECT_EQ(BoundVerdict::kWithin, reader.Feed(c.body.data(), c.body.size()));
  }
}

}  // namespace
