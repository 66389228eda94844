// Writers of the programs' cache files, for tests and benchmarks that lay a
// file down before a window or a model reads it. The programs never write
// these files themselves but through the file writer
// (platform/sys/FileWriter.h: ListCacheFile::Store and the like); these
// replace the file at once on the caller's thread, through a temporary file
// and a rename, the folder made when missing, and keep the old file when the
// bytes cannot be made or written.
#pragma once

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "advisory/model/AvoidownFile.h"
#include "lists/model/InsiderChangeCache.h"
#include "lists/model/ListCacheFile.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "platform/sys/Trace.h"

namespace kiv {
namespace test {

// The bytes at gbkPath (the program's GBK path text), replaced at once.
inline bool ReplaceCacheFile(const std::string& gbkPath, std::string_view bytes) {
  const size_t slash = gbkPath.find_last_of('/');
  if (slash != std::string::npos) CreateFolders(NativePath(gbkPath.substr(0, slash)), 0755);
  if (!ReplaceFileAtomically(NativePath(gbkPath), bytes, 0644)) {
    KivTrace("cache %s: not written, errno %d\n", gbkPath.c_str(), errno);
    return false;
  }
  return true;
}

// A list's cache file: its lead word and the pack (ListCacheFile::Encode).
inline bool WriteListCache(const ListCacheFile& file, const KivNetPack& pack) {
  std::string bytes;
  if (!file.Encode(pack, bytes)) return false;
  return ReplaceCacheFile(file.Path(), bytes);
}

// The insider-change list's cache file for count records.
inline bool WriteInsiderChanges(const std::string& gbkPath, const StringRecord15* records, int count) {
  std::string bytes;
  try {
    bytes = EncodeInsiderChanges(records, count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReplaceCacheFile(gbkPath, bytes);
}

// The robots' Avoidown.data: an image that parses (ParseAvoidownImage);
// false, nothing written, otherwise.
inline bool WriteAvoidownFile(const std::string& gbkPath, std::string_view image) {
  std::string checked;
  if (!robots::ParseAvoidownImage(image, checked)) return false;
  return ReplaceCacheFile(gbkPath, checked);
}

}  // namespace test
}  // namespace kiv
