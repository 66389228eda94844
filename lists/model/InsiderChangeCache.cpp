/*
 * Stores and reads the insider-change list as a little-endian file: a header holding the version
 * and the record count, then fixed-size records of fixed-size fields. kFieldSlots maps each field
 * to one slot of a StringRecord15. Encoding cuts each text to whole GBK characters, one byte short
 * of its field. Decoding refuses a wrong version, an empty count, or a size that does not match
 * the count exactly, and numbers the records from 1 in slot 0. Reading prefers bytes still queued
 * in the shared file writer, then the file itself, capped at the largest size the list writes.
 */
#include "lists/model/InsiderChangeCache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "data/CachePath.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "platform/sys/GbkText.h"
#include "platform/sys/Trace.h"

namespace kiv {

namespace {

// The record's slot of each field of the file; -1 for the two empty ones.
constexpr int kFieldSlots[kInsiderCacheFields] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, -1, -1};

// The largest file a full list produces: the header plus kMaxInsiderCacheRecords records.
constexpr size_t kMaxFileBytes =
    kInsiderCacheHeaderBytes + kInsiderCacheRecordBytes * static_cast<size_t>(kMaxInsiderCacheRecords);

}  // namespace

std::string EncodeInsiderChanges(const StringRecord15* records, int count) {
  // Null records or a negative count write a header with a count of 0, which decoding reports as
  // empty.
  if (records == nullptr || count < 0) count = 0;
  std::string bytes;
  ByteWriter writer(&bytes);
  writer.Le16(kInsiderCacheVersion);
  writer.Le32(static_cast<uint32_t>(count));
  // Sizing to the exact length with zeros first leaves every unwritten field, and each field's
  // tail, as terminators.
  bytes.resize(kInsiderCacheHeaderBytes + kInsiderCacheRecordBytes * static_cast<size_t>(count), '\0');
  for (int i = 0; i < count; ++i) {
    char* record = bytes.data() + kInsiderCacheHeaderBytes + kInsiderCacheRecordBytes * static_cast<size_t>(i);
    for (int k = 0; k < kInsiderCacheFields; ++k) {
      // Fields mapped to -1 and null slots stay all zeros.
      const char* text = kFieldSlots[k] < 0 ? nullptr : records[i].slot[kFieldSlots[k]];
      if (text == nullptr) continue;
      const std::string_view whole(text);
      const size_t kept = GbkPrefixLength(whole, kInsiderCacheFieldBytes - 1);
      std::memcpy(record + kInsiderCacheFieldBytes * static_cast<size_t>(k), whole.data(), kept);
    }
  }
  return bytes;
}

InsiderCacheResult DecodeInsiderChanges(std::string_view bytes, std::unique_ptr<StringRecord15[]>& out, int& count) {
  if (bytes.size() < kInsiderCacheHeaderBytes) return InsiderCacheResult::kBadSize;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (LoadLe16(data) != kInsiderCacheVersion) return InsiderCacheResult::kBadVersion;
  // The count follows the two version bytes; read as signed, a stored count with its top bit set
  // turns negative and is reported as empty.
  const int32_t n = static_cast<int32_t>(LoadLe32(data + 2));
  if (n < 1) return InsiderCacheResult::kEmpty;
  if (n > kMaxInsiderCacheRecords ||
      bytes.size() != kInsiderCacheHeaderBytes + kInsiderCacheRecordBytes * static_cast<size_t>(n)) {
    return InsiderCacheResult::kBadSize;
  }
  std::unique_ptr<StringRecord15[]> records(new (std::nothrow) StringRecord15[static_cast<size_t>(n)]);
  if (!records) return InsiderCacheResult::kBadSize;
  for (int i = 0; i < n; ++i) {
    const char* record = bytes.data() + kInsiderCacheHeaderBytes + kInsiderCacheRecordBytes * static_cast<size_t>(i);
    // Slot 0 is made here as the row number text, "1" for the first record, and is never stored in
    // the file.
    records[i].slot[0] = strdup(std::to_string(i + 1).c_str());
    for (int k = 0; k < kInsiderCacheFields; ++k) {
      if (kFieldSlots[k] < 0) continue;
      const char* field = record + kInsiderCacheFieldBytes * static_cast<size_t>(k);
      // A field without its terminator is read to its end.
      const size_t length = strnlen(field, kInsiderCacheFieldBytes);
      if (length > 0) records[i].slot[kFieldSlots[k]] = strndup(field, length);
    }
  }
  out = std::move(records);
  count = n;
  return InsiderCacheResult::kLoaded;
}

InsiderCacheResult ReadInsiderChanges(const std::string& gbkPath, std::unique_ptr<StringRecord15[]>& out, int& count) {
  const std::string native = NativePath(gbkPath);
  std::string stored;
  // The bytes this program gave the file writer last, while their write waits.
  if (FileWriter::Shared().Latest(native, &stored)) return DecodeInsiderChanges(stored, out, count);
  // A file larger than any the list writes is refused before it is read.
  struct stat info;
  if (::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
    KivTrace("insider cache %s: %lld bytes, refused\n", gbkPath.c_str(), static_cast<long long>(info.st_size));
    return InsiderCacheResult::kBadSize;
  }
  std::string bytes;
  try {
    // A failed read reports the file as missing; running out of memory while reading is reported
    // as a bad size.
    if (!ReadWholeFile(native, &bytes, kMaxFileBytes)) return InsiderCacheResult::kMissing;
  } catch (const std::bad_alloc&) {
    return InsiderCacheResult::kBadSize;
  }
  const InsiderCacheResult result = DecodeInsiderChanges(bytes, out, count);
  if (result != InsiderCacheResult::kLoaded) {
    KivTrace("insider cache %s: not loaded (%d), %zu bytes\n", gbkPath.c_str(), static_cast<int>(result), bytes.size());
  }
  return result;
}

}  // namespace kiv
