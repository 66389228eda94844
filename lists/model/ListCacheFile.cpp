/*
 * Builds the cache layouts and implements ListCacheFile. Encode writes the layout's lead word
 * (none, a u16 kind or a u32 data type, little-endian) followed by the pack's serialised bytes.
 * Decode checks the size, then the lead word, then the pack, in that order, and moves the loaded
 * pack into the caller's only at the end. Store encodes the pack and queues the bytes with the
 * shared FileWriter. Read first takes bytes still waiting in that writer, otherwise it uses stat
 * and a bounded whole-file read, and hands either to Decode. A refused read writes a trace line,
 * but a file that simply does not exist stays silent.
 */
#include "lists/model/ListCacheFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "data/CachePath.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "platform/sys/Trace.h"

namespace kiv {

namespace {

// Fills every field, so Bare, DataType and Kind differ only in the lead kind and its value.
ListCacheLayout ListCacheLayoutOf(ListCacheLead lead, uint32_t value, ListCacheForeign onForeign, size_t minimumSize) {
  ListCacheLayout layout;
  layout.lead = lead;
  layout.leadValue = value;
  layout.onForeign = onForeign;
  layout.minimumSize = minimumSize;
  return layout;
}

}  // namespace

ListCacheLayout ListCacheLayout::Bare(size_t minimumSize) {
  return ListCacheLayoutOf(ListCacheLead::kNone, 0, ListCacheForeign::kDelete, minimumSize);
}

ListCacheLayout ListCacheLayout::DataType(uint32_t dataType, ListCacheForeign onForeign, size_t minimumSize) {
  return ListCacheLayoutOf(ListCacheLead::kDataType, dataType, onForeign, minimumSize);
}

// The kind is widened to 32 bits here, and Decode masks it back to its low 16 bits before
// comparing.
ListCacheLayout ListCacheLayout::Kind(uint16_t kind, ListCacheForeign onForeign, size_t minimumSize) {
  return ListCacheLayoutOf(ListCacheLead::kKind, kind, onForeign, minimumSize);
}

size_t ListCacheLayout::LeadBytes() const {
  switch (lead) {
    case ListCacheLead::kKind: return 2;
    case ListCacheLead::kDataType: return 4;
    case ListCacheLead::kNone: break;
  }
  return 0;
}

ListCacheFile::ListCacheFile(std::string gbkPath, ListCacheLayout layout)
    : path_(std::move(gbkPath)), layout_(layout) {}

// The folder text is joined with '/' as it is; the path stays GBK until NativePath converts it
// where a file is touched.
ListCacheFile ListCacheFile::InDataFolder(const std::string& name, const ListCacheLayout& layout) {
  return ListCacheFile(GetDataFolder() + "/" + name, layout);
}

// Example: a Kind(7) layout gives the bytes 07 00 and then the pack's body. A failed serialisation
// returns false before bytes is touched, and an allocation failure also yields false.
bool ListCacheFile::Encode(const KivNetPack& pack, std::string& bytes) const {
  std::string body;
  try {
    if (!pack.GetAllPackData(body)) return false;
    std::string lead;
    ByteWriter writer(&lead);
    if (layout_.lead == ListCacheLead::kKind) writer.Le16(static_cast<uint16_t>(layout_.leadValue));
    if (layout_.lead == ListCacheLead::kDataType) writer.Le32(layout_.leadValue);
    bytes = std::move(lead);
    bytes += body;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

ListCacheResult ListCacheFile::Decode(std::string_view bytes, KivNetPack& out) const {
  const size_t leadBytes = layout_.LeadBytes();
  // Nothing shorter than a lead word and a pack header can hold a pack.
  if (bytes.size() < layout_.minimumSize || bytes.size() < leadBytes + KivNetPack::kHeaderSize) {
    return ListCacheResult::kTooShort;
  }
  if (bytes.size() > kListCacheMaxBytes) return ListCacheResult::kTooLarge;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Example: a Kind(7) file starting 07 00 reads 7 and matches 7 & 0xFFFF. A Bare layout compares
  // 0 with 0, so it never reports kForeign.
  const uint32_t lead = leadBytes == 4 ? LoadLe32(data) : leadBytes == 2 ? LoadLe16(data) : 0;
  const uint32_t expected = leadBytes == 4 ? layout_.leadValue : leadBytes == 2 ? (layout_.leadValue & 0xFFFFu) : 0;
  if (lead != expected) return ListCacheResult::kForeign;
  // Loaded aside: a refused file leaves the caller's pack as it was.
  KivNetPack loaded;
  // The narrowing is exact because the size check above already bounded bytes to
  // kListCacheMaxBytes (64 MiB).
  const uint32_t rest = static_cast<uint32_t>(bytes.size() - leadBytes);
  if (!loaded.Load(data + leadBytes, rest)) return ListCacheResult::kBadPack;
  out = std::move(loaded);
  return ListCacheResult::kLoaded;
}

bool ListCacheFile::Store(const KivNetPack& pack) const {
  std::string bytes;
  if (!Encode(pack, bytes)) {
    KivTrace("list cache %s: not stored, the pack cannot be serialised\n", path_.c_str());
    return false;
  }
  // A true result means only that the bytes were handed over. The write happens later on the
  // writer's thread, and its outcome is not seen here.
  FileWriter::Shared().Write(NativePath(path_), std::move(bytes));
  return true;
}

ListCacheResult ListCacheFile::Read(KivNetPack& out) const {
  const std::string native = NativePath(path_);
  std::string bytes;
  // Set when the file exceeds kListCacheMaxBytes, whether stat shows it or the bounded read stops
  // short.
  bool cut = false;
  // The size the trace gives: the file's own where it is known, so that a
  // refused file is reported with its size, not with the nothing read of it.
  uint64_t fileBytes = 0;
  ListCacheResult result = ListCacheResult::kMissing;
  try {
    // What this program stored last, while its write waits: the file would
    // still hold the bytes before it.
    if (FileWriter::Shared().Latest(native, &bytes)) {
      result = Decode(bytes, out);
      if (result != ListCacheResult::kLoaded) KivTrace("list cache %s: stored bytes refused\n", path_.c_str());
      return result;
    }
    // A file far too large is refused before anything is read of it.
    struct stat info;
    // Only a regular file's stat size is used. Any other path falls through to ReadWholeFile,
    // which decides whether it can be read.
    const bool regular = ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (regular) fileBytes = static_cast<uint64_t>(info.st_size);
    if (regular && fileBytes > kListCacheMaxBytes) {
      cut = true;
    } else {
      // Cleared so the trace reports this read's own errno, and so ENOENT (no file yet) can be
      // recognised and left untraced.
      errno = 0;
      if (!ReadWholeFile(native, &bytes, kListCacheMaxBytes, &cut)) {
        if (errno != ENOENT) KivTrace("list cache %s: unreadable, errno %d\n", path_.c_str(), errno);
        return ListCacheResult::kMissing;
      }
      // A cut read holds only the first kListCacheMaxBytes, which would understate the file. In
      // that case fileBytes keeps stat's size, or 0.
      if (!cut) fileBytes = bytes.size();
    }
    result = cut ? ListCacheResult::kTooLarge : Decode(bytes, out);
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as too large, not foreign, so the file is traced but never
    // deleted.
    result = ListCacheResult::kTooLarge;
  }
  if (result == ListCacheResult::kLoaded) return result;
  // Only a foreign lead word under kDelete removes the file. kTooShort, kTooLarge and kBadPack
  // keep it for the next Store to replace, and the waiting-bytes path returned earlier, so it
  // never deletes.
  const bool remove = result == ListCacheResult::kForeign && layout_.onForeign == ListCacheForeign::kDelete;
  KivTrace("list cache %s: %s (%llu bytes)%s\n", path_.c_str(), Describe(result),
           static_cast<unsigned long long>(fileBytes), remove ? ", deleted" : "");
  if (remove) ::unlink(native.c_str());
  return result;
}

// Supplies the trace's wording; the trailing "?" covers a value outside the enum.
const char* ListCacheFile::Describe(ListCacheResult result) {
  switch (result) {
    case ListCacheResult::kLoaded: return "loaded";
    case ListCacheResult::kMissing: return "missing";
    case ListCacheResult::kTooShort: return "too short";
    case ListCacheResult::kTooLarge: return "too large";
    case ListCacheResult::kForeign: return "another lead word";
    case ListCacheResult::kBadPack: return "not one whole record set";
  }
  return "?";
}

}  // namespace kiv
