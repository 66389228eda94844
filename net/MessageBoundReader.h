// Reads the start of a message body as it arrives and learns, from its
// first bytes, whether the message is longer than any reply of its type can
// be (ReplyBounds.h). The receiver ends the link on such a message at once,
// instead of holding up to 64 MiB of it first.
//
// A message (Message.h) is a KivNetPack: a 16-byte head, the field
// descriptors, then the rows. The head and the descriptors give every
// field's size and place, so the reader needs only a few words of the row:
//
//   plain message   field 100000 holds the RequestHeader, whose type word
//                   lies 16 bytes in; the whole message is bounded by that
//                   type's length
//   batch           each item (a field 100000001..100009999 of the pack
//                   type, before the first field outside that range) is a
//                   nested message: its head and descriptors locate its own
//                   header, and the item's size is bounded by its type. At
//                   a first field outside the range, the message is also
//                   read as a plain one (as ParseMessages does) and bounded
//                   as one
//
// A plain message is bounded by the largest reply of any type as soon as
// its first descriptor says it is plain. Anything that ParseMessages would
// not deliver (a head whose lengths do not add up, a bad descriptor, an
// item without a header) is not judged here: a body that is not a pack is
// refused once whole (the parser fails and the link closes), and an item
// that does not load is skipped. Holds a fixed amount of memory and at most
// one 16-byte piece of the message; the places of the items of one batch
// (at most 9999, eight bytes each) are kept for the walk over their bytes.
//
// FrameBoundReader does the same on a frame body (Frame.h): as it comes for
// method 0; for method 1, inflated as it comes, through zlib's streaming
// inflate into a small scratch buffer, only as far as the reader still
// needs bytes. Other methods are not judged (the frame is skipped whole).
//
// Threads: one reader per link, used by its I/O thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/Frame.h"

enum class BoundVerdict {
  kReading,  // more bytes are needed to judge
  kWithin,   // nothing in the message exceeds its bound, or nothing more can be judged
  kTooLong,  // the message, or a batch item, is longer than its type allows
};

class MessageBoundReader {
 public:
  // A reader for a message of messageLength bytes.
  explicit MessageBoundReader(uint32_t messageLength = 0) { Reset(messageLength); }
  void Reset(uint32_t messageLength);

  // Takes the next bytes of the message, in order. Once the verdict is
  // final (not kReading) further bytes change nothing.
  BoundVerdict Feed(const unsigned char* data, size_t size);
  BoundVerdict Verdict() const { return verdict_; }

  // Of a kTooLong verdict: the type of the offending message or item, and
  // its length.
  uint32_t OffendingType() const { return offendingType_; }
  uint32_t OffendingLength() const { return offendingLength_; }

 private:
  enum class Step { kOuterHead, kOuterField, kItemHead, kItemField, kItemType, kOuterType, kDone };
  struct Item {
    uint32_t offset;  // in the row
    uint32_t size;
  };

  void Want(uint64_t at, uint32_t length, Step step);
  void Finish(BoundVerdict verdict);
  void TooLong(uint32_t type, uint32_t length);
  void OnWanted();
  void OnOuterHead();
  void OnOuterField();
  void AfterOuterFields();
  void NextItem();
  void OnItemHead();
  void OnItemField();
  void OnItemType();
  void OnOuterType();
  uint32_t WantedWord(size_t at) const;

  uint32_t messageLength_ = 0;
  BoundVerdict verdict_ = BoundVerdict::kReading;
  uint32_t offendingType_ = 0;
  uint32_t offendingLength_ = 0;

  // The bytes of the message taken, and the piece wanted next.
  uint64_t position_ = 0;
  uint64_t wantAt_ = 0;
  uint32_t wantLength_ = 0;
  uint32_t have_ = 0;
  unsigned char wanted_[16] = {};
  Step step_ = Step::kOuterHead;

  // The outer pack.
  uint32_t recordSize_ = 0;
  uint32_t recordCount_ = 0;
  uint32_t fieldCount_ = 0;
  uint32_t field_ = 0;
  uint64_t fieldSum_ = 0;
  bool batchPrefix_ = true;      // every field read is a batch item
  bool headerFound_ = false;     // a field 100000 was seen
  bool headerReadable_ = false;  // ... and holds a whole RequestHeader
  uint32_t headerOffset_ = 0;    // ... at this offset in the row
  std::vector<Item> items_;      // the batch items of the pack type
  size_t item_ = 0;

  // The item being read.
  uint64_t itemStart_ = 0;
  uint32_t itemRecordSize_ = 0;
  uint32_t itemFieldCount_ = 0;
  uint32_t itemField_ = 0;
  uint64_t itemFieldSum_ = 0;
  bool itemHeaderFound_ = false;
  bool itemHeaderReadable_ = false;
  uint32_t itemHeaderOffset_ = 0;
};

class FrameBoundReader {
 public:
  FrameBoundReader();
  ~FrameBoundReader();
  FrameBoundReader(const FrameBoundReader&) = delete;
  FrameBoundReader& operator=(const FrameBoundReader&) = delete;

  // Starts on the body of a frame whose header passed CheckFrameHeader.
  void Start(const FrameHeader& header);
  // Takes the next bytes of the body as they arrived (compressed or not).
  BoundVerdict Feed(const void* data, size_t size);
  BoundVerdict Verdict() const { return verdict_; }
  const MessageBoundReader& Message() const { return message_; }

 private:
  struct Inflater;

  MessageBoundReader message_;
  BoundVerdict verdict_ = BoundVerdict::kWithin;
  uint32_t method_ = kFrameMethodNone;
  uint64_t inflated_ = 0;
  uint32_t uncompressedLength_ = 0;
  std::unique_ptr<Inflater> inflater_;  // made on the first compressed frame, reused
};
