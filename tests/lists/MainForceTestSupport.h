// The main-force and market-risk pages' fixture: the lists' own
// (ListServicesFixture: the grid's screen, the stand-in, a data folder and the
// services built from them); and replies of the test's own for the rankings,
// pools and market-risk cells, which say in their values what was asked
// (direction, period, pool), so a test sees which reply a list shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/CachePath.h"
#include "lists/common/ListServices.h"
#include "lists/model/MainForceLists.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "tests/lists/ListServicesTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// The stock of row r of a scripted reply.
inline StockId ScriptedStock(int r) { return MakeStockId(600000 + r, 1); }

inline void PutScriptedName(KivNetPack& group, const std::string& name, int row) {
  char field[16] = {};
  std::strncpy(field, name.c_str(), sizeof field - 1);
  group.SetText(field, sizeof field, FIELD_STOCK_NAME, row);
}

// A ranking reply of `rows` rows; row r's share (percent x 100) is
// shares[r] when given, else 100 x (period + 1) + r for the inflow list
// and its negative for the outflow list.
inline KivNetPack RankingReply(int16_t direction, int period, int rows, const std::vector<int32_t>& shares = {},
                               const std::vector<int32_t>& changes = {}) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(ScriptedStock(r)), FIELD_STOCK_ID, r);
    PutScriptedName(group, "R" + std::to_string(period) + "-" + std::to_string(r), r);
    group.SetInt32(100000 + r, FIELD_LAST_PRICE, r);
    group.SetInt32(r < static_cast<int>(changes.size()) ? changes[static_cast<size_t>(r)] : 150, FIELD_CHANGE_PCT4, r);
    const int32_t share = r < static_cast<int>(shares.size()) ? shares[static_cast<size_t>(r)]
                                                              : (direction < 0 ? -1 : 1) * (100 * (period + 1) + r);
    group.SetInt32(share, FIELD_ZHULI_SHARE, r);
  }
  KivNetPack reply;
  reply.SetPack(group, GROUP_ZHULI, 0);
  return reply;
}

// A pool reply of `rows` rows whose names say the pool ("P31-0" ...).
inline KivNetPack PoolReply(uint32_t type, int rows, int32_t change = 150, int32_t share = 1234) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(ScriptedStock(r)), FIELD_STOCK_ID, r);
    PutScriptedName(group, "P" + std::to_string(type % 100) + "-" + std::to_string(r), r);
    group.SetInt32(change, FIELD_CHANGE_PCT4, r);
    group.SetInt32(-500, FIELD_ZHULI_CHANGE_20D, r);
    group.SetInt32(share, FIELD_ZHULI_SHARE, r);
    group.SetInt32(-share, FIELD_ZHULI_SHARE_5D, r);
    group.SetInt32(15000, FIELD_ZHULI_SHARE_10D, r);
    group.SetInt32(-25000, FIELD_ZHULI_SHARE_20D, r);
  }
  KivNetPack reply;
  reply.SetPack(group, GROUP_ZHULI_POOL, 0);
  return reply;
}

class MainForceFixture : public ListServicesFixture {
 protected:
  MainForceFixture() : ListServicesFixture("mainforce") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ListServicesFixture::SetUp());
    ScriptReplies();
  }

  // The rankings and pools answer with the scripted replies.
  void ScriptReplies() {
    server_.SetReplyOverride(DT_ZHULI, [](const standin::LoggedRequest& request) {
      KivNetPack payload(request.payload);
      const int16_t direction = static_cast<int16_t>(payload.GetUInt16(FIELD_FIRST_ROW, 0));
      const int period = payload.GetUInt16(FIELD_SELECTOR, 0);
      return RankingReply(direction, period, 5);
    });
    for (uint32_t type : {DT_ZHULI_POOL_IN, DT_ZHULI_POOL_OUT}) {
      server_.SetReplyOverride(type, [type](const standin::LoggedRequest&) { return PoolReply(type, 4); });
    }
  }

  std::string DataFile(const char* name) const { return DataFolder() + "/" + name; }
  // A cell's display text ("%d", its format, or its text).
  static std::string CellText(CKivListCtrl& list, int row, int col) {
    KivListCell cell;
    if (!list.GetCellAt(row, col, &cell)) return std::string();
    char text[64];
    if (cell.kind == KivListCell::kFloat) {
      std::snprintf(text, sizeof text, cell.format, cell.Float());
      return text;
    }
    if (cell.kind == KivListCell::kInteger) return std::to_string(cell.Integer());
    return cell.value;
  }
  // Waits until a fill has written that cell's text: a fill sets the row
  // count before the cells, so a count alone says nothing of them.
  static bool WaitForCell(CKivListCtrl& list, int row, int col, const std::string& text) {
    return PumpUntil([&] { return CellText(list, row, col) == text; });
  }
  // Requests of a type the stand-in has received, every reply before a
  // later probe handled.
  size_t RequestsAnswered(uint32_t type) {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(type).size();
  }
};

}  // namespace kiv::test
