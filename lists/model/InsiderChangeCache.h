// The insider-change list's cache file, DJGYD.data: the records the list
// showed last, so that they show at the next start before the first fetch.
//
//   offset        size   field
//   0             2      version, u16 little-endian: 1
//   2             4      record count n, i32 little-endian: 1 <= n
//   6 + 3000 i    3000   record i: fifteen fields of 200 bytes, each a text
//                        NUL-padded (an absent text is 200 zero bytes), in
//                        this order: stock code, stock name, the person who
//                        traded, date, count (shares, signed), average
//                        price, reason, ratio, holding after, the insider,
//                        his duty, the trader's relation to him, market
//                        type, then two empty fields
//
// The file is exactly 6 + 3000 n bytes: anything else (another version, a
// count below 1 or above kMaxInsiderCacheRecords, a count the size does not
// match, a torn file) loads nothing. A text longer than 199 bytes is cut
// there on a character boundary, so every field keeps its terminator. The
// records are the list's StringRecord15 (data/WorkerFetches.h): the fields
// map to their named slots; the row number (slot 0) is made again on a read.
//
// A write replaces the whole file through a temporary file and a rename.
// Threads: any; plain functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/WorkerFetches.h"

namespace kiv {

constexpr const char* kInsiderCacheName = "DJGYD.data";
constexpr uint16_t kInsiderCacheVersion = 1;
constexpr size_t kInsiderCacheHeaderBytes = 6;
constexpr size_t kInsiderCacheFieldBytes = 200;
constexpr int kInsiderCacheFields = 15;
constexpr size_t kInsiderCacheRecordBytes = kInsiderCacheFieldBytes * kInsiderCacheFields;
static_assert(kInsiderCacheRecordBytes == 3000, "a record is fifteen fields of 200 bytes");
// Far above the 200 the list fetches; bounds the file at about 30 MB.
constexpr int kMaxInsiderCacheRecords = 10000;

enum class InsiderCacheResult {
  kLoaded,
  kMissing,     // no file, or unreadable
  kBadVersion,  // a version other than 1
  kEmpty,       // a count below 1
  kBadSize,     // a count above the bound, or one the file's size does not hold exactly
};

// The file's bytes for count records (count < 1: the header alone, which
// loads nothing).
std::string EncodeInsiderChanges(const StringRecord15* records, int count);
// A file's bytes into out and count; anything but kLoaded leaves both as
// they were.
InsiderCacheResult DecodeInsiderChanges(std::string_view bytes, std::unique_ptr<StringRecord15[]>& out, int& count);

// Reads the file, or the bytes the program's file writer holds for it while
// their write waits.
InsiderCacheResult ReadInsiderChanges(const std::string& gbkPath, std::unique_ptr<StringRecord15[]>& out, int& count);

}  // namespace kiv
