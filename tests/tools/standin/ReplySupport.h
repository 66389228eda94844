// Reading a stand-in reply as the terminal does.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "net/FieldIds.h"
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

// A nested group of a reply as it arrives (empty when missing).
inline KivNetPack GroupOf(const KivNetPack& reply, std::initializer_list<int32_t> path) {
  KivNetPack at = Reloaded(reply);
  for (int32_t id : path) {
    KivNetPack inner;
    if (!at.GetPack(inner, id, 0)) return KivNetPack();
    at = inner;
  }
  return at;
}

// A list's request: first row 0, `count` rows, the selector.
inline KivNetPack ListRequest(int selector, int count) {
  KivNetPack request;
  request.SetInt16(0, FIELD_FIRST_ROW, 0);
  request.SetInt16(static_cast<int16_t>(count), FIELD_ROW_COUNT, 0);
  request.SetInt16(static_cast<int16_t>(selector), FIELD_SELECTOR, 0);
  return request;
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
