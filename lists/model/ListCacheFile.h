// ListCacheFile: the one reader and writer of the lists' cache files. A list
// that caches its reply keeps it in one file under the data folder, so that
// its rows show at the next start before the first reply comes:
//
//   offset   size    field
//   0        0/2/4   lead word, little-endian, as the list's layout says:
//                    none, a u16 kind, or the reply's u32 data type
//   lead     rest    the reply, one serialised KivNetPack, to the end
//
// A read checks, in this order: the file's size (shorter than the layout's
// minimum, or than a lead word and a pack header, is ignored and left for
// the next write; longer than kListCacheMaxBytes is refused), the lead word
// (a foreign one is deleted or ignored, as the layout says), then loads
// exactly the rest as a pack (a torn or padded file is refused). Whatever
// is refused leaves the caller's pack as it was and writes one trace line.
//
// Store hands the bytes to the program's file writer
// (platform/sys/FileWriter.h), which writes them on its own thread, in
// order, the last given winning, and skips bytes the file holds already; it
// replaces the whole file through a temporary file beside it and a rename,
// so a crash never leaves a torn cache, and a failed write leaves the old
// file. A Read sees the bytes stored last even while their write waits.
// (Tests lay a file down at once with test::WriteListCache,
// tests/support/CacheFileWriters.h.)
//
// Threads: any; the object is immutable. Two lists writing one file leave
// one of their files whole (the last rename wins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/KivNetPack.h"

namespace kiv {

// The largest cache file read; far above any list's reply.
constexpr size_t kListCacheMaxBytes = 64u << 20;

// What precedes the pack.
enum class ListCacheLead : uint8_t {
  kNone,      // the pack alone
  kKind,      // u16: a list-specific kind or version
  kDataType,  // u32: the reply's data type
};

// What a read does with a file whose lead word is another.
enum class ListCacheForeign : uint8_t {
  kDelete,  // the file goes; the next write makes it again
  kIgnore,  // the file stays as it is
};

struct ListCacheLayout {
  ListCacheLead lead = ListCacheLead::kNone;
  uint32_t leadValue = 0;  // the data type, or the kind in its low 16 bits
  // A file shorter than this (whole file, lead word included) is ignored
  // and left for the next write to replace.
  size_t minimumSize = 0;
  ListCacheForeign onForeign = ListCacheForeign::kDelete;

  static ListCacheLayout Bare(size_t minimumSize = 0);
  static ListCacheLayout DataType(uint32_t dataType, ListCacheForeign onForeign = ListCacheForeign::kDelete,
                                  size_t minimumSize = 0);
  static ListCacheLayout Kind(uint16_t kind, ListCacheForeign onForeign = ListCacheForeign::kDelete,
                              size_t minimumSize = 0);
  // Bytes of the lead word: 0, 2 or 4.
  size_t LeadBytes() const;
};

enum class ListCacheResult {
  kLoaded,
  kMissing,   // no file, or not a readable regular file
  kTooShort,  // below the minimum: kept for the next write
  kTooLarge,  // above kListCacheMaxBytes
  kForeign,   // another lead word: deleted or ignored as the layout says
  kBadPack,   // the rest is not exactly one pack
};

class ListCacheFile {
 public:
  // gbkPath: the file, in the program's GBK path text.
  ListCacheFile(std::string gbkPath, ListCacheLayout layout);
  // The file <data folder>/<name>.
  static ListCacheFile InDataFolder(const std::string& name, const ListCacheLayout& layout);

  const std::string& Path() const { return path_; }
  const ListCacheLayout& Layout() const { return layout_; }

  // The same replacement, by the program's file writer: returns once the
  // pack is serialised (false when it cannot be), before anything is
  // written.
  bool Store(const KivNetPack& pack) const;
  // Reads the file, or the bytes stored last while their write waits, into
  // out; anything but kLoaded leaves out as it was.
  ListCacheResult Read(KivNetPack& out) const;

  // The file's bytes for a pack; false when it cannot be serialised.
  bool Encode(const KivNetPack& pack, std::string& bytes) const;
  // A file's bytes into out, without touching any file: the checks of Read.
  ListCacheResult Decode(std::string_view bytes, KivNetPack& out) const;

  static const char* Describe(ListCacheResult result);

 private:
  std::string path_;
  ListCacheLayout layout_;
};

}  // namespace kiv
