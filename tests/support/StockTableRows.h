// Stock-table groups and replies for the tests of what reads the stock
// table: the group 100010016 of a 20000003 reply, one row per security with
// its StockId and a 16-byte name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv::test {

// A group listing these securities, each named `name`.
inline KivNetPack StockTableGroup(const std::vector<StockId>& ids, const char* name) {
  KivNetPack group;
  for (size_t r = 0; r < ids.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    char text[16] = {};
    std::strncpy(text, name, sizeof text - 1);
    EXPECT_TRUE(group.SetInt32(static_cast<int32_t>(ids[r]), FIELD_STOCK_ID, row));
    EXPECT_TRUE(group.SetText(text, sizeof text, FIELD_STOCK_NAME, row));
  }
  return group;
}

// A stock-table reply holding the group.
inline KivNetPack StockTableReplyOf(const KivNetPack& group) {
  KivNetPack reply;
  EXPECT_TRUE(reply.SetPack(group, GROUP_STOCK_TABLE, 0));
  return reply;
}

}  // namespace kiv::test
