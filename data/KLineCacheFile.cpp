/*
 * Converts a bar series to and from its cache-file form. The file is a little-endian header
 * (version, stock, reserved bytes, data type, variant, bar count) followed by four sections of
 * equal length: all bars, then all flags, then value1, then value2. Encode writes only the newest
 * bars up to the kept bound. ReadHeader checks the header against the exact file size and stamps
 * the series with the file's identity. Load then fills the newest kept bars of each section
 * through a fill function, which Decode supplies for memory and ReadFile for a file descriptor. On
 * little-endian hosts sections move as raw bytes; elsewhere ToHostOrder reorders them after
 * loading.
 */
#include "data/KLineCacheFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "data/BarCacheWork.h"
#include "data/KLineSeries.h"
#include "platform/sys/ByteOrder.h"

// The bar section is read straight into the bars: their memory layout must
// be the file's, field for field.
static_assert(sizeof(KLineBar) == 36, "a bar is 36 bytes");
static_assert(offsetof(KLineBar, time) == 0 && offsetof(KLineBar, open) == 8 && offsetof(KLineBar, high) == 12 &&
                  offsetof(KLineBar, low) == 16 && offsetof(KLineBar, close) == 20 &&
                  offsetof(KLineBar, volume) == 24 && offsetof(KLineBar, amount) == 28 &&
                  offsetof(KLineBar, extra) == 32,
              "a bar in memory is laid out as in the file");
// Each bar thus takes 48 bytes of the file: 36 in the bar section and 4 in each of the other
// three.
static_assert(kKLineCacheBytesPerBar == sizeof(KLineBar) + 3 * 4, "a bar, its flags and two values");

namespace {

// Reads up to size bytes; fewer only at the end of the file or on an error.
size_t ReadUpTo(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, out + done, size - done);
    // A read interrupted by a signal is retried. End of file or any other error ends the loop with
    // what has been read.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Fills size bytes from the file's offset; false when the file ends or
// fails first.
bool ReadAt(int fd, unsigned char* out, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's position alone, so each section is read at its own absolute
    // offset.
    const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

std::string KLineCacheCodec::Encode(const CKLineSeries& series) {
  std::string out;
  Encode(series, &out);
  return out;
}

// bytes is cleared first, so none of its old contents stay in the result.
void KLineCacheCodec::Encode(const CKLineSeries& series, std::string* bytes) {
  kiv::NoteBarCacheWork(kiv::BarCacheWork::kEncode);
  // A negative count_ is treated as no bars.
  const int all = series.count_ > 0 ? series.count_ : 0;
  // The newest bars only: older ones beyond the bound are left out.
  const int first = all > kKLineCacheKeptBars ? all - kKLineCacheKeptBars : 0;
  // With 10 bars and a bound of 4, first is 6 and bars 6 to 9 are written, each section holding 4
  // values.
  const int count = all - first;
  std::string& out = *bytes;
  out.clear();
  out.reserve(kKLineCacheHeaderSize + kKLineCacheBytesPerBar * static_cast<size_t>(count));
  kiv::ByteWriter writer(&out);
  // The field order here must match the reads in ReadHeader.
  writer.Le32(kKLineCacheVersion)
      .Le32(series.stock_)
      .Bytes(series.reserved_, CKLineSeries::kReservedBytes)
      .Le32(series.dataType_)
      .Le16(series.variant_)
      .Le32(static_cast<uint32_t>(count));
  const size_t n = static_cast<size_t>(count);
  // On a big-endian host this branch is discarded at compile time, and the loops below write each
  // field little-endian.
  if constexpr (kiv::kHostIsLittleEndian) {
    // The sections are the arrays' own bytes (see the top of the header).
    writer.Bytes(series.bars_.data() + first, sizeof(KLineBar) * n)
        .Bytes(series.flags_.data() + first, sizeof(uint32_t) * n)
        .Bytes(series.value1_.data() + first, sizeof(float) * n)
        .Bytes(series.value2_.data() + first, sizeof(float) * n);
    return;
  }
  for (int i = first; i < all; ++i) {
    const KLineBar& bar = series.bars_[i];
    writer.Le64(static_cast<uint64_t>(bar.time))
        .LeFloat(bar.open)
        .LeFloat(bar.high)
        .LeFloat(bar.low)
        .LeFloat(bar.close)
        .LeFloat(bar.volume)
        .LeFloat(bar.amount)
        .Le32(bar.extra);
  }
  for (int i = first; i < all; ++i) writer.Le32(series.flags_[i]);
  for (int i = first; i < all; ++i) writer.LeFloat(series.value1_[i]);
  for (int i = first; i < all; ++i) writer.LeFloat(series.value2_[i]);
}

KLineCacheResult KLineCacheCodec::ReadHeader(const unsigned char* bytes, size_t available, uint64_t fileSize,
                                             CKLineSeries* series, int32_t* count) {
  kiv::ByteReader reader(bytes, available);
  const uint32_t version = reader.Le32();
  // With fewer than four bytes, the series is cleared and the result is kTruncated.
  if (!reader.Ok()) {
    series->Clear();
    return KLineCacheResult::kTruncated;
  }
  // A version mismatch returns before Clear, leaving the series as it was.
  if (version != kKLineCacheVersion) return KLineCacheResult::kBadVersion;
  series->Clear();
  const StockId stock = reader.Le32();
  unsigned char reserved[CKLineSeries::kReservedBytes] = {};
  reader.Bytes(reserved, sizeof reserved);
  const uint32_t dataType = reader.Le32();
  const uint16_t variant = reader.Le16();
  const int32_t bars = static_cast<int32_t>(reader.Le32());
  // A header cut short after the version leaves the series cleared.
  if (!reader.Ok()) return KLineCacheResult::kTruncated;

  // From here on the series bears the file's identity.
  series->stock_ = stock;
  std::memcpy(series->reserved_, reserved, sizeof reserved);
  series->dataType_ = dataType;
  series->variant_ = variant;
  // kBadVariant and kBadSize return after the identity fields are set, so the caller still sees
  // the stock, data type and variant the file claims.
  if (variant >= CKLineSeries::kVariantLimit) return KLineCacheResult::kBadVariant;
  // A count above INT32_MAX turns negative here and is rejected. The size must match exactly: 100
  // bars need the header plus 4800 bytes.
  if (bars < 0 || bars > kKLineCacheMaxBars ||
      fileSize != kKLineCacheHeaderSize + kKLineCacheBytesPerBar * static_cast<uint64_t>(bars)) {
    return KLineCacheResult::kBadSize;
  }
  *count = bars;
  return KLineCacheResult::kLoaded;
}

void KLineCacheCodec::ToHostOrder(CKLineSeries* series, int32_t count) {
  if constexpr (!kiv::kHostIsLittleEndian) {
    for (int32_t i = 0; i < count; ++i) {
      KLineBar& bar = series->bars_[i];
      unsigned char bytes[sizeof(KLineBar)];
      std::memcpy(bytes, &bar, sizeof bytes);
      bar.time = static_cast<int64_t>(kiv::LoadLe64(bytes + 0));
      bar.open = kiv::LoadLeFloat(bytes + 8);
      bar.high = kiv::LoadLeFloat(bytes + 12);
      bar.low = kiv::LoadLeFloat(bytes + 16);
      bar.close = kiv::LoadLeFloat(bytes + 20);
      bar.volume = kiv::LoadLeFloat(bytes + 24);
      bar.amount = kiv::LoadLeFloat(bytes + 28);
      bar.extra = kiv::LoadLe32(bytes + 32);
      series->flags_[i] = kiv::LoadLe32(&series->flags_[i]);
      series->value1_[i] = kiv::LoadLeFloat(&series->value1_[i]);
      series->value2_[i] = kiv::LoadLeFloat(&series->value2_[i]);
    }
  }
}

template <class Fill>
KLineCacheResult KLineCacheCodec::Load(const unsigned char* header, size_t available, uint64_t fileSize,
                                       CKLineSeries* series, Fill fill) {
  int32_t all = 0;
  const KLineCacheResult result = ReadHeader(header, available, fileSize, series, &all);
  // A file with no bars counts as loaded, with the identity set and no bars. Any failure returns
  // the series as ReadHeader left it.
  if (result != KLineCacheResult::kLoaded || all == 0) return result;
  // The newest bars only: the part of each section from the first kept bar.
  const int32_t count = std::min(all, kKLineCacheKeptBars);
  const uint64_t total = static_cast<uint64_t>(all), skipped = static_cast<uint64_t>(all - count);
  // The arrays must be sized before their data() pointers go into the sections below.
  series->ReserveForLoad(count);
  const size_t n = static_cast<size_t>(count);
  // Offsets follow the file's full count. With 10 bars and a bound of 4, the flag section starts
  // 360 bytes after the header, and its read starts 24 bytes further on, skipping 6 flags.
  const uint64_t bars = kKLineCacheHeaderSize, flags = bars + sizeof(KLineBar) * total,
                 value1 = flags + sizeof(uint32_t) * total, value2 = value1 + sizeof(float) * total;
  Section sections[kSections] = {
      {series->bars_.data(), sizeof(KLineBar) * n, bars + sizeof(KLineBar) * skipped},
      {series->flags_.data(), sizeof(uint32_t) * n, flags + sizeof(uint32_t) * skipped},
      {series->value1_.data(), sizeof(float) * n, value1 + sizeof(float) * skipped},
      {series->value2_.data(), sizeof(float) * n, value2 + sizeof(float) * skipped},
  };
  // fill must fill all four sections completely or return false.
  if (!fill(sections)) {
    series->Clear();  // no partial series
    return KLineCacheResult::kTruncated;
  }
  // Byte order is fixed only once every section is in place, and count_ is set last.
  ToHostOrder(series, count);
  series->count_ = count;
  return KLineCacheResult::kLoaded;
}

KLineCacheResult KLineCacheCodec::Decode(const char* data, size_t size, CKLineSeries* series) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  // available and fileSize are both the buffer size, so the buffer must hold the whole file.
  return Load(bytes, size, size, series, [bytes](Section(&sections)[kSections]) {
    // The header's check against the size vouches for every section's bytes.
    for (const Section& section : sections) std::memcpy(section.data, bytes + section.offset, section.bytes);
    return true;
  });
}

KLineCacheResult KLineCacheCodec::ReadFile(int fd, uint64_t fileSize, CKLineSeries* series) {
  unsigned char header[kKLineCacheHeaderSize];
  // The header comes from the descriptor's current position, while section offsets count from the
  // start of the file. A short header read gives kTruncated through ReadHeader.
  const size_t got = ReadUpTo(fd, header, sizeof header);
  return Load(header, got, fileSize, series, [fd](Section(&sections)[kSections]) {
    for (const Section& section : sections) {
      // The first section that cannot be read in full stops the load.
      if (!ReadAt(fd, static_cast<unsigned char*>(section.data), section.bytes, section.offset)) return false;
    }
    return true;
  });
}
