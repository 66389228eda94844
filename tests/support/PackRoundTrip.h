// Replies as the decoder tests build and receive them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv::test {

// A reply as the terminal receives it: serialised and loaded again, so a
// decoder test reads the pack's wire form rather than the builder's rows.
inline KivNetPack Arrived(const KivNetPack& payload) {
  std::string bytes;
  payload.GetAllPackData(bytes);
  KivNetPack loaded;
  EXPECT_TRUE(loaded.LoadFromString(bytes)) << loaded.GetErrorText();
  return loaded;
}

// A reply for one stock: its rows in their group beside the stock's id,
// in the reply's group.
inline KivNetPack StockRowsReply(StockId stock, const KivNetPack& rows, int32_t rowsGroup, int32_t replyGroup) {
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  group.SetPack(rows, rowsGroup, 0);
  KivNetPack reply;
  reply.SetPack(group, replyGroup, 0);
  return reply;
}

}  // namespace kiv::test
