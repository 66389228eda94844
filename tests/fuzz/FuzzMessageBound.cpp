// The bound reader of a message body's start, as the client runs it on the
// bytes of a frame: the input is a whole message body. Fed in pieces of
// any size, plain or compressed, it must reach the same final verdict as
// fed whole; a message too long for its type must be one; and a plain
// message the parser delivers must be within its type's bound unless the
// reader said otherwise.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/FieldIds.h"
#include "net/Frame.h"
#include "net/Message.h"
#include "net/MessageBoundReader.h"
#include "net/ReplyBounds.h"
#include "platform/sys/ByteOrder.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

namespace {

BoundVerdict InPieces(const uint8_t* data, size_t size, size_t piece) {
  MessageBoundReader reader(static_cast<uint32_t>(size));
  for (size_t at = 0; at < size && reader.Verdict() == BoundVerdict::kReading; at += piece) {
    reader.Feed(data + at, std::min(piece, size - at));
  }
  return reader.Verdict();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxFrameLength) return 0;
  MessageBoundReader whole(static_cast<uint32_t>(size));
  const BoundVerdict verdict = whole.Feed(data, size);
  // Every piece the reader can want lies inside the message.
  Check(verdict != BoundVerdict::kReading);
  if (verdict == BoundVerdict::kTooLong) {
    Check(whole.OffendingLength() > MaxReplyMessageLength(whole.OffendingType()));
  }
  Check(InPieces(data, size, 1 + data[0] % 13) == verdict);

  // Compressed, fed as the compressed bytes come.
  std::string compressed(compressBound(static_cast<uLong>(size)), '\0');
  uLongf compressedLength = static_cast<uLongf>(compressed.size());
  if (compress(reinterpret_cast<Bytef*>(&compressed[0]), &compressedLength, data, static_cast<uLong>(size)) == Z_OK) {
    FrameBoundReader frame;
    frame.Start(
        FrameHeader::Make(kFrameMethodZlib, static_cast<uint32_t>(compressedLength), static_cast<uint32_t>(size)));
    const size_t piece = 1 + data[size - 1] % 29;
    for (size_t at = 0; at < compressedLength && frame.Verdict() == BoundVerdict::kReading; at += piece) {
      frame.Feed(compressed.data() + at, std::min<size_t>(piece, compressedLength - at));
    }
    Check(frame.Verdict() == verdict);
  }

  // A plain message (its first field not a batch item) that the parser
  // delivers is within its type's bound, or the reader refused it.
  std::vector<NetMessage> messages;
  if (size >= 24 && kiv::LoadLe32(data + 8) > 0 && ParseMessages(data, size, messages) && messages.size() == 1 &&
      !IsBatchItemField(static_cast<int32_t>(kiv::LoadLe32(data + 20)))) {
    Check(verdict == BoundVerdict::kTooLong || size <= MaxReplyMessageLength(messages[0].header.type));
  }
  return 0;
}
