// What the ranking lists' tests share: one row of a reply group built from
// field values, and the text a cell shows (its value through its own
// format, as the grid draws it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "shell/plugins/KivListCell.h"

namespace kiv::test {

struct RankingField {
  int32_t id;
  int64_t value;
  bool wide = false;  // written as a 64-bit field
};

// A group of one row: the stock, its name (16 bytes) and the fields given.
inline KivNetPack RankingGroupRow(StockId stock, const char* name, std::initializer_list<RankingField> fields) {
  KivNetPack group;
  EXPECT_TRUE(group.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0));
  char text[16] = {};
  std::strncpy(text, name, sizeof text - 1);
  EXPECT_TRUE(group.SetText(text, sizeof text, FIELD_STOCK_NAME, 0));
  for (const RankingField& f : fields) {
    if (f.wide) {
      EXPECT_TRUE(group.SetInt64(f.value, f.id, 0));
    } else {
      EXPECT_TRUE(group.SetInt32(static_cast<int32_t>(f.value), f.id, 0));
    }
  }
  return group;
}

// The text the grid shows for a cell.
inline std::string ShownText(const KivListCell& cell) {
  char text[KivListCell::kValueBytes + 64];
  switch (cell.kind) {
    case KivListCell::kInteger: std::snprintf(text, sizeof text, "%d", cell.Integer()); return text;
    case KivListCell::kFloat:
      std::snprintf(text, sizeof text, cell.format, static_cast<double>(cell.Float()));
      return text;
    default: return std::string(cell.value, strnlen(cell.value, sizeof cell.value));
  }
}

}  // namespace kiv::test
