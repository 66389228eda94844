// The user store in tests: its options over a scratch folder, and the used
// part of a store file as it lies on disk.
#pragma once

#include <fstream>
#include <string>

#include "data/Congfig.h"

namespace kiv::test {

// The options over a scratch folder: the server address table read from
// that folder's IPConfig.CSV into the test's own table, no server-list
// thread, and a server-list address nothing answers.
inline CongfigOptions ScratchStoreOptions(const std::string& folder, CIpConfigTable* table) {
  CongfigOptions options;
  options.programFolder = folder;
  options.serverListUrl = "http://127.0.0.1:1/unused";
  options.startServerListThread = false;
  options.table = table;
  return options;
}

// The used part of a store file (its first 2428 bytes, fewer when it is
// shorter); the rest of the file is a hole.
inline std::string StoreFileHead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(2428, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace kiv::test
