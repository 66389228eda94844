// Reading a stand-in reply as the terminal does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/KivNetPack.h"

namespace kiv::standin::testing {

// The payload serialised and loaded again, as it arrives.
inline KivNetPack Reloaded(const KivNetPack& payload) {
  std::string bytes;
  payload.GetAllPackData(bytes);
  KivNetPack loaded;
  EXPECT_TRUE(loaded.LoadFromString(bytes)) << loaded.GetErrorText();
  return loaded;
}

// The closes of a bar reply's rows (100010054 > 100010028), oldest first.
inline std::vector<int32_t> BarCloses(KivNetPack reply) {
  KivNetPack group, rows;
  std::vector<int32_t> out;
  if (!reply.GetPack(group, 100010054, 0) || !group.GetPack(rows, 100010028, 0)) return out;
  for (uint32_t i = 0; i < rows.GetRecordCount(); ++i) out.push_back(rows.GetInt32(300000004, int32_t(i)));
  return out;
}

}  // namespace kiv::standin::testing
