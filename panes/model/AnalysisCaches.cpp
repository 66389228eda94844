/*
 * Keeps the analysis panes' last replies on disk as whole byte strings handed to the shared file
 * writer. A read first asks the writer for bytes it still holds for that path, then falls back to
 * the file, and refuses anything outside the size bounds. A contribution file is a bare serialised
 * pack; a net-flow file is a little-endian type word followed by the pack, and its load checks
 * that word. Each load parses into a local pack and assigns it to the caller's only on success.
 */
#include "panes/model/AnalysisCaches.h"

#include <cstdio>
#include <utility>

#include "data/CachePath.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"

namespace kiv {

namespace {

constexpr uint32_t kNetFlowCacheType = 20000034;
constexpr unsigned kCacheFileMode = 0644;

bool ReadCache(const std::string& path, size_t minBytes, std::string& bytes) {
  if (path.empty()) return false;
  const std::string native = NativePath(path);
  bool cut = false;
  // The bytes last given to the file writer, while their write waits.
  if (!FileWriter::Shared().Latest(native, &bytes) && !ReadWholeFile(native, &bytes, kMaxAnalysisCacheBytes, &cut)) {
    return false;
  }
  // A read cut at kMaxAnalysisCacheBytes is refused, as is one shorter than minBytes; for net-flow
  // that means at least the type word plus a pack header.
  return !cut && bytes.size() >= minBytes && bytes.size() <= kMaxAnalysisCacheBytes;
}

}  // namespace

std::string ContributionCachePath(uint32_t code, bool rising) {
  char name[32];
  // The modulo keeps six digits, so code 1000300 names "/000300.up" and so does code 300.
  std::snprintf(name, sizeof name, "/%06u.%s", code % 1000000u, rising ? "up" : "dwn");
  return GetDataFolder() + name;
}

bool SaveContributionCache(const std::string& path, const KivNetPack& group) {
  // An empty list is not written, so the last list with rows stays on disk.
  if (group.GetRecordCount() == 0 || path.empty()) return false;
  std::string bytes;
  if (!group.GetAllPackData(bytes)) return false;
  FileWriter::Shared().Write(NativePath(path), std::move(bytes), kCacheFileMode);
  // True means only that the bytes went to the writer, not that the file was written.
  return true;
}

bool LoadContributionCache(const std::string& path, KivNetPack& out) {
  std::string bytes;
  if (!ReadCache(path, kMinContributionCacheBytes, bytes)) return false;
  KivNetPack loaded;
  if (!loaded.LoadFromString(std::move(bytes))) return false;
  out = loaded;
  return true;
}

std::string NetFlowCachePath(StockId stock) { return CachePathOf(&stock, kNetFlowCacheType); }

bool SaveNetFlowCache(const std::string& path, const KivNetPack& group) {
  if (path.empty()) return false;
  std::string pack;
  if (!group.GetAllPackData(pack)) return false;
  // Four placeholder bytes that StoreLe32 then fills, so the file's byte order is the same on
  // every machine.
  std::string bytes(4, '\0');
  StoreLe32(reinterpret_cast<unsigned char*>(&bytes[0]), kNetFlowCacheType);
  bytes += pack;
  FileWriter::Shared().Write(NativePath(path), std::move(bytes), kCacheFileMode);
  return true;
}

bool LoadNetFlowCache(const std::string& path, KivNetPack& out) {
  std::string bytes;
  if (!ReadCache(path, kMinNetFlowCacheBytes, bytes)) return false;
  // ReadCache has already ensured at least four bytes, so this read stays in bounds.
  if (LoadLe32(reinterpret_cast<const unsigned char*>(bytes.data())) != kNetFlowCacheType) return false;
  KivNetPack loaded;
  if (!loaded.LoadFromString(bytes.substr(4))) return false;
  out = loaded;
  return true;
}

}  // namespace kiv
