/*
 * Finds, from a few words of a message body, whether it exceeds the reply bound of its type. Feed
 * skips bytes before the next wanted piece and copies that piece into a 16-byte buffer, and
 * OnWanted passes the finished piece to the handler for step_. Each handler then either asks for a
 * later piece through Want or ends the walk through Finish. The walk reads the outer head, each
 * outer descriptor, each batch item's head, descriptors and header type, and lastly the outer
 * header's type. FrameBoundReader feeds a frame body through this, inflating zlib bodies chunk by
 * chunk first.
 */
#include "net/MessageBoundReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/ReplyBounds.h"
#include "net/RequestHeader.h"
#include "platform/sys/ByteOrder.h"

namespace {

constexpr uint32_t kPackHeadSize = 16;
constexpr uint32_t kDescriptorSize = 8;
// The number of ids in the batch item range, which caps how many item places are kept.
constexpr size_t kMaxBatchItems = static_cast<size_t>(FIELD_BATCH_ITEM_LAST - FIELD_BATCH_ITEM_FIRST) + 1;

bool IsValidDescriptor(const PackFieldDesc& desc) {
  return desc.Type() < PACK_TYPE_COUNT && KivNetPack::IsValidFieldSize(desc.Type(), desc.Size());
}

bool HoldsHeader(const PackFieldDesc& desc) {
  return desc.Type() == PACK_TYPE_RECORD && desc.Size() == RequestHeader::kSize;
}

// Whether a pack head's lengths add up to exactly `length` bytes, as a pack
// must to load, with at least one row to read.
bool HeadFits(uint32_t recordSize, uint32_t recordCount, uint32_t fieldCount, uint64_t length) {
  // Products and sums are taken in 64 bits. With two fields the layout is 16 + 2*8 = 32 bytes, so
  // ten-byte rows times three need exactly 62 bytes.
  if (recordCount == 0 || recordSize == 0) return false;
  const uint64_t layout = kPackHeadSize + uint64_t{kDescriptorSize} * fieldCount;
  // Layout is compared first so that the subtraction cannot wrap.
  return layout <= length && uint64_t{recordSize} * recordCount == length - layout;
}

}  // namespace

void MessageBoundReader::Reset(uint32_t messageLength) {
  messageLength_ = messageLength;
  verdict_ = BoundVerdict::kReading;
  offendingType_ = 0;
  offendingLength_ = 0;
  position_ = 0;
  recordSize_ = 0;
  recordCount_ = 0;
  fieldCount_ = 0;
  field_ = 0;
  fieldSum_ = 0;
  batchPrefix_ = true;
  headerFound_ = false;
  headerReadable_ = false;
  headerOffset_ = 0;
  items_.clear();
  item_ = 0;
  Want(0, kPackHeadSize, Step::kOuterHead);
}

BoundVerdict MessageBoundReader::Feed(const unsigned char* data, size_t size) {
  while (verdict_ == BoundVerdict::kReading && size > 0) {
    if (position_ < wantAt_) {
      // Skipped bytes are counted in position_ but not kept; the gap may be wider than this chunk.
      const size_t skip = static_cast<size_t>(std::min<uint64_t>(size, wantAt_ - position_));
      position_ += skip;
      data += skip;
      size -= skip;
      continue;
    }
    // Takes no more than the rest of the piece; what is left of the chunk goes round the loop
    // again.
    const size_t take = std::min<size_t>(size, wantLength_ - have_);
    std::memcpy(wanted_ + have_, data, take);
    have_ += static_cast<uint32_t>(take);
    position_ += take;
    data += take;
    size -= take;
    // The handler may call Want, which clears have_, or Finish, which ends the loop.
    if (have_ == wantLength_) OnWanted();
  }
  return verdict_;
}

void MessageBoundReader::Want(uint64_t at, uint32_t length, Step step) {
  // Wanted pieces lie in order and inside the message; one that would lie
  // outside it means the layout read cannot load.
  if (at < position_ || at + length > messageLength_) {
    Finish(BoundVerdict::kWithin);
    return;
  }
  wantAt_ = at;
  wantLength_ = length;
  have_ = 0;
  step_ = step;
}

void MessageBoundReader::Finish(BoundVerdict verdict) {
  verdict_ = verdict;
  step_ = Step::kDone;
  items_.clear();
  // Frees the item places once nothing more is read.
  items_.shrink_to_fit();
}

void MessageBoundReader::TooLong(uint32_t type, uint32_t length) {
  offendingType_ = type;
  offendingLength_ = length;
  Finish(BoundVerdict::kTooLong);
}

// A little-endian word at a byte offset of the piece; the head words sit at 0, 4 and 8.
uint32_t MessageBoundReader::WantedWord(size_t at) const { return kiv::LoadLe32(wanted_ + at); }

void MessageBoundReader::OnWanted() {
  switch (step_) {
    case Step::kOuterHead: OnOuterHead(); break;
    case Step::kOuterField: OnOuterField(); break;
    case Step::kItemHead: OnItemHead(); break;
    case Step::kItemField: OnItemField(); break;
    case Step::kItemType: OnItemType(); break;
    case Step::kOuterType: OnOuterType(); break;
    case Step::kDone: break;
  }
}

void MessageBoundReader::OnOuterHead() {
  recordSize_ = WantedWord(0);
  recordCount_ = WantedWord(4);
  fieldCount_ = WantedWord(8);
  // Nothing can be read from a pack that does not load or has no row.
  if (fieldCount_ == 0 || !HeadFits(recordSize_, recordCount_, fieldCount_, messageLength_)) {
    Finish(BoundVerdict::kWithin);
    return;
  }
  // The descriptors follow the 16-byte head directly.
  Want(kPackHeadSize, kDescriptorSize, Step::kOuterField);
}

void MessageBoundReader::OnOuterField() {
  PackFieldDesc desc;
  desc.typeAndSize = WantedWord(0);
  desc.id = WantedWord(4);
  // A field starts where the sizes before it end: sizes 4 then 8 put the second field at 4 and the
  // sum at 12.
  const uint64_t offset = fieldSum_;
  fieldSum_ += desc.Size();
  // A running sum above the row width ends the walk before the last descriptor is reached.
  if (!IsValidDescriptor(desc) || fieldSum_ > recordSize_) {
    Finish(BoundVerdict::kWithin);  // not a pack: refused whole elsewhere
    return;
  }
  // Item fields count only while every earlier field was one; items that are not packs, or beyond
  // the cap, are summed but not kept.
  if (batchPrefix_ && IsBatchItemField(static_cast<int32_t>(desc.id))) {
    if (desc.Type() == PACK_TYPE_PACK && items_.size() < kMaxBatchItems) {
      items_.push_back(Item{static_cast<uint32_t>(offset), desc.Size()});
    }
  } else {
    if (batchPrefix_) {
      // From here the message is also read as a plain one: no type's reply
      // is longer than the longest of all.
      batchPrefix_ = false;
      if (messageLength_ > kMaxReplyMessageLength) {
        // No header type is known yet, so 0 is reported as the type.
        TooLong(0, messageLength_);
        return;
      }
    }
    // Only the first request-header field is used.
    if (!headerFound_ && desc.id == static_cast<uint32_t>(FIELD_REQUEST_HEADER)) {
      headerFound_ = true;
      headerReadable_ = HoldsHeader(desc);
      headerOffset_ = static_cast<uint32_t>(offset);
    }
  }
  if (++field_ < fieldCount_) {
    Want(wantAt_ + kDescriptorSize, kDescriptorSize, Step::kOuterField);
    return;
  }
  AfterOuterFields();
}

void MessageBoundReader::AfterOuterFields() {
  // The field sizes must fill the row exactly.
  if (fieldSum_ != recordSize_) {
    Finish(BoundVerdict::kWithin);
    return;
  }
  item_ = 0;
  NextItem();
}

void MessageBoundReader::NextItem() {
  // Rows begin after the head and all descriptors: three fields put the row at 16 + 24 = 40.
  const uint64_t rowStart = kPackHeadSize + uint64_t{kDescriptorSize} * fieldCount_;
  for (; item_ < items_.size(); ++item_) {
    // An item too short for a pack head does not load and is skipped.
    if (items_[item_].size < kPackHeadSize) continue;
    itemStart_ = rowStart + items_[item_].offset;
    itemFieldSum_ = 0;
    itemField_ = 0;
    itemHeaderFound_ = false;
    itemHeaderReadable_ = false;
    Want(itemStart_, kPackHeadSize, Step::kItemHead);
    return;
  }
  // Items lie in descriptor order and the header field comes after them, so each Want lands past
  // position_. A message made only of items ends here.
  if (!batchPrefix_ && headerReadable_) {
    Want(rowStart + headerOffset_ + RequestHeader::kOffsetType, 4, Step::kOuterType);
    return;
  }
  Finish(BoundVerdict::kWithin);
}

void MessageBoundReader::OnItemHead() {
  itemRecordSize_ = WantedWord(0);
  // The row count is only checked, not kept.
  const uint32_t recordCount = WantedWord(4);
  itemFieldCount_ = WantedWord(8);
  // An item is judged against its own size, not the message's.
  if (itemFieldCount_ == 0 || !HeadFits(itemRecordSize_, recordCount, itemFieldCount_, items_[item_].size)) {
    ++item_;  // does not load: skipped by the parser
    NextItem();
    return;
  }
  Want(itemStart_ + kPackHeadSize, kDescriptorSize, Step::kItemField);
}

void MessageBoundReader::OnItemField() {
  PackFieldDesc desc;
  desc.typeAndSize = WantedWord(0);
  desc.id = WantedWord(4);
  const uint64_t offset = itemFieldSum_;
  itemFieldSum_ += desc.Size();
  // A bad descriptor makes this item skipped while the walk goes on with the next one.
  if (!IsValidDescriptor(desc) || itemFieldSum_ > itemRecordSize_) {
    ++item_;
    NextItem();
    return;
  }
  if (!itemHeaderFound_ && desc.id == static_cast<uint32_t>(FIELD_REQUEST_HEADER)) {
    itemHeaderFound_ = true;
    itemHeaderReadable_ = HoldsHeader(desc);
    itemHeaderOffset_ = static_cast<uint32_t>(offset);
  }
  if (++itemField_ < itemFieldCount_) {
    Want(wantAt_ + kDescriptorSize, kDescriptorSize, Step::kItemField);
    return;
  }
  // The item must fill its row and hold a whole header field for its type to be read.
  if (itemFieldSum_ != itemRecordSize_ || !itemHeaderReadable_) {
    ++item_;
    NextItem();
    return;
  }
  // The item's row starts after its own head and descriptors.
  const uint64_t itemRow = itemStart_ + kPackHeadSize + uint64_t{kDescriptorSize} * itemFieldCount_;
  Want(itemRow + itemHeaderOffset_ + RequestHeader::kOffsetType, 4, Step::kItemType);
}

void MessageBoundReader::OnItemType() {
  const uint32_t type = WantedWord(0);
  const uint32_t size = items_[item_].size;
  // For an item of 5000 bytes whose type allows 4096, the verdict is kTooLong with that type and
  // 5000.
  if (size > MaxReplyMessageLength(type)) {
    TooLong(type, size);
    return;
  }
  ++item_;
  NextItem();
}

void MessageBoundReader::OnOuterType() {
  const uint32_t type = WantedWord(0);
  // The whole message is bounded by the type in its outer header.
  if (messageLength_ > MaxReplyMessageLength(type)) {
    TooLong(type, messageLength_);
    return;
  }
  Finish(BoundVerdict::kWithin);
}

// ---------------------------------------------------------------------------

struct FrameBoundReader::Inflater {
  z_stream stream{};
  // False when inflateInit failed; such a reader judges nothing.
  bool ready = false;
  unsigned char scratch[4096];

  Inflater() { ready = inflateInit(&stream) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

FrameBoundReader::FrameBoundReader() = default;
FrameBoundReader::~FrameBoundReader() = default;

void FrameBoundReader::Start(const FrameHeader& header) {
  method_ = header.Method();
  inflated_ = 0;
  switch (method_) {
    case kFrameMethodNone:
      message_.Reset(header.bodyLength);
      verdict_ = BoundVerdict::kReading;
      break;
    case kFrameMethodZlib:
      uncompressedLength_ = header.uncompressedLength;
      message_.Reset(uncompressedLength_);
      // Made once and reset for each new compressed frame.
      if (!inflater_) inflater_ = std::make_unique<Inflater>();
      if (inflater_->ready) inflateReset(&inflater_->stream);
      verdict_ = inflater_->ready ? BoundVerdict::kReading : BoundVerdict::kWithin;
      break;
    default:
      // Skipped whole by the decoder: nothing in it is read.
      message_.Reset(0);
      verdict_ = BoundVerdict::kWithin;
      break;
  }
}

BoundVerdict FrameBoundReader::Feed(const void* data, size_t size) {
  if (verdict_ != BoundVerdict::kReading || size == 0) return verdict_;
  if (method_ == kFrameMethodNone) {
    verdict_ = message_.Feed(static_cast<const unsigned char*>(data), size);
    return verdict_;
  }
  z_stream& stream = inflater_->stream;
  const unsigned char* in = static_cast<const unsigned char*>(data);
  while (size > 0 && verdict_ == BoundVerdict::kReading) {
    // Caps each piece at 2^30 bytes because avail_in is a uInt.
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = piece;
    int rc = Z_OK;
    do {
      stream.next_out = inflater_->scratch;
      stream.avail_out = sizeof(inflater_->scratch);
      rc = inflate(&stream, Z_NO_FLUSH);
      const size_t produced = sizeof(inflater_->scratch) - stream.avail_out;
      inflated_ += produced;
      // Bytes beyond the stated length, or a stream that does not inflate:
      // the decoder skips the frame, so there is nothing to judge.
      if (inflated_ > uncompressedLength_ || (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)) {
        verdict_ = BoundVerdict::kWithin;
        return verdict_;
      }
      verdict_ = message_.Feed(inflater_->scratch, produced);
      // A stream that ends before the reader has enough bytes leaves nothing more to judge.
      if (rc == Z_STREAM_END && verdict_ == BoundVerdict::kReading) verdict_ = BoundVerdict::kWithin;
    } while (verdict_ == BoundVerdict::kReading && stream.avail_out == 0);
    in += piece;
    // Moves on to the rest of the input after the current piece has been inflated.
    size -= piece;
  }
  return verdict_;
}
