// The user store's options for a test over a scratch folder: the server
// address table read from that folder's IPConfig.CSV into the test's own
// table, no server-list thread, and a server-list address nothing answers.
#pragma once

#include <string>

#include "data/Congfig.h"

namespace kiv::test {

inline CongfigOptions ScratchStoreOptions(const std::string& folder, CIpConfigTable* table) {
  CongfigOptions options;
  options.programFolder = folder;
  options.serverListUrl = "http://127.0.0.1:1/unused";
  options.startServerListThread = false;
  options.table = table;
  return options;
}

}  // namespace kiv::test
