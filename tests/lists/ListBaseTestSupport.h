// The list base's fixture: the lists' own (ListServicesFixture: the grid's
// screen, the stand-in, a stock table, a watch list and a data folder);
// a small data list on the base, as the program's lists are written: the
// members of one sector (20000011) with their number, code, name, price
// and change, cached in members.data; the same list keyed by its sector,
// each sector's reply kept in a file of its own; and the replies the
// tests hand it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/CachePath.h"
#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/common/ListBase.h"
#include "lists/model/ListCacheFile.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "platform/sys/AtomicFile.h"
#include "tests/lists/ListServicesTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

constexpr UINT_PTR kMembersListTimer = 10190;
constexpr UINT kMembersListPeriodMs = 5000;
constexpr const char* kMembersListFile = "members.data";
const StockId kMembersSector = MakeStockId(880001, kMarketFourthBoard);
// A second sector, for the list keyed by its sector.
const StockId kOtherSector = MakeStockId(880002, kMarketFourthBoard);

class MembersTestList : public ListBase {
 public:
  enum Column { kNumber, kCode, kName, kPrice, kChange, kColumns };

  // The sector is the list's key.
  MembersTestList(const ListServices& services, StockId sector)
      : ListBase(services, kMembersListTimer, kMembersListPeriodMs) {
    SetKey(static_cast<int32_t>(sector));
    UseCacheFile(ListCacheFile::InDataFolder(kMembersListFile, ListCacheLayout::DataType(DT_STOCK_INDUSTRY)),
                 DT_STOCK_INDUSTRY);
  }
  ~MembersTestList() override { DestroyWindow(); }

  int Requests() const { return requests_; }
  // Called on the replying thread with the reply's rows before its fill
  // (a test holding one reply back); set before the replies come.
  std::function<void(int rows)> beforeFill;
  // Replies shown and cached.
  int Fills() const { return fills_.load(); }
  // A reply asked for the key asked now, handed straight to the list's
  // handler, past the window's token (which a held-back fill may hold).
  // Any thread.
  bool ReplyNow(KivNetPack& payload) { return OnReply(payload, DT_STOCK_INDUSTRY, 0, Key()); }

  // UI thread: the sector asked for from now on, its cached rows, a
  // request.
  void ChooseSector(StockId sector) {
    SetKey(static_cast<int32_t>(sector));
    LoadCache();
    Request();
  }

 protected:
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) override {
    if (type != DT_STOCK_INDUSTRY) return true;
    KivNetPack group;
    if (!payload.GetPack(group, GROUP_INDUSTRY_MEMBERS, 0)) return false;
    const int rows = static_cast<int>(std::min<uint32_t>(group.GetRecordCount(), 10000));
    if (beforeFill) beforeFill(rows);
    {
      KivListFill fill(this);
      if (Late(asked)) return true;
      fill.SetRowCount(rows);
      for (int r = 0; r < rows; ++r) fill.SetRow(r, RowCells(group, r));
      fill.Resort();
    }
    StoreCache(payload, asked);
    ++fills_;  // counted once the cache is written too
    return true;
  }
  void SetUpColumns() override { SetColumns({"", "代码", "名称", "现价", "涨幅"}, 3); }
  void Request() override {
    ++requests_;
    Services().net->RequestStockIndustry(ReplyHandler(), static_cast<StockId>(Key()), 0, 200);
  }

 private:
  std::array<KivListCell, kColumns> RowCells(KivNetPack& group, int r) const {
    const StockId id = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
    const int32_t price = group.GetInt32(FIELD_LAST_PRICE, r);    // x 10000
    const int32_t change = group.GetInt32(FIELD_CHANGE_PCT4, r);  // percent x 10000
    StockRecord record{};
    const bool named = Services().stocks && Services().stocks->Find(id, record);
    const COLORREF colour = ListChangeColour(change);
    std::array<KivListCell, kColumns> cells;
    cells[kNumber] = ListNumberCell(r + 1, id);
    cells[kCode] = CodeCell(id);
    cells[kName] = NameCell(named ? record.name : "", 16, id);
    cells[kPrice] = price > 0 ? ListFloatCell(price / 10000.0f, "%.2f", colour, id) : ListMissingCell(id);
    cells[kChange] = price > 0 ? ListFloatCell(change / 10000.0f, "%.2f%%", colour, id) : ListMissingCell(id);
    return cells;
  }

  int requests_ = 0;  // UI thread
  std::atomic<int> fills_{0};
};

// The members list with a cache file for each sector.
class SectorFilesTestList final : public MembersTestList {
 public:
  using MembersTestList::MembersTestList;
  static ListCacheFile FileOf(StockId sector) {
    return ListCacheFile::InDataFolder("members" + std::to_string(StockCode(sector)) + ".data",
                                       ListCacheLayout::DataType(DT_STOCK_INDUSTRY));
  }

 protected:
  ListCache CacheOf(int32_t sector) const override { return {FileOf(static_cast<StockId>(sector)), DT_STOCK_INDUSTRY}; }
};

// A members reply listing these Shanghai codes, each with a price.
inline KivNetPack MembersReply(std::initializer_list<uint32_t> codes) {
  KivNetPack group;
  int32_t row = 0;
  for (uint32_t code : codes) {
    EXPECT_TRUE(group.SetInt32(static_cast<int32_t>(MakeStockId(code, kMarketShanghai)), FIELD_STOCK_ID, row));
    EXPECT_TRUE(group.SetInt32(123400, FIELD_LAST_PRICE, row));
    ++row;
  }
  KivNetPack reply;
  EXPECT_TRUE(reply.SetPack(group, GROUP_INDUSTRY_MEMBERS, 0));
  return reply;
}

// A members reply through a handler, on another thread as the network's.
inline bool Deliver(const PacketHandler& handler, KivNetPack reply) {
  bool handled = false;
  std::thread network([&] { handled = handler(reply, DT_STOCK_INDUSTRY, 0); });
  network.join();
  return handled;
}

class ListBaseFixture : public ListServicesFixture {
 protected:
  ListBaseFixture() : ListServicesFixture("listbase") {}
  void CloseWindows() override { CloseList(); }

  std::string CachePath() const { return DataFolder() + "/" + kMembersListFile; }

  MembersTestList& OpenList(CRect rect = CRect(0, 0, 600, 400)) {
    list_ = std::make_unique<MembersTestList>(Services(), kMembersSector);
    EXPECT_TRUE(list_->Create(nullptr, "Kiv_List_Members", WS_CHILD | WS_VISIBLE, rect, parent_, 1));
    return *list_;
  }
  // The list keyed by its sector with a file for each, asking for sector.
  SectorFilesTestList& OpenSectorFilesList(StockId sector) {
    auto list = std::make_unique<SectorFilesTestList>(Services(), sector);
    SectorFilesTestList& made = *list;
    list_ = std::move(list);
    EXPECT_TRUE(made.Create(nullptr, "Kiv_List_Members", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), parent_, 1));
    return made;
  }
  void CloseList() {
    if (list_) list_->DestroyWindow();
    list_.reset();
  }

  // The codes the list shows, in code order.
  static std::vector<std::string> SortedCodes(CKivListCtrl& list) {
    std::vector<std::string> codes = Shown(list, MembersTestList::kCode);
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  // The sector's members, as the stand-in lists them.
  std::vector<const standin::Security*> Members() const {
    return server_.Service().GetUniverse().SectorMembers(kMembersSector);
  }
  // The stock table knows the members' names.
  void NameMembers() {
    KivNetPack group;
    int32_t row = 0;
    for (const standin::Security* s : Members()) {
      char name[16] = {};
      std::strncpy(name, s->name.c_str(), sizeof name - 1);
      ASSERT_TRUE(group.SetInt32(static_cast<int32_t>(s->id), FIELD_STOCK_ID, row));
      ASSERT_TRUE(group.SetText(name, sizeof name, FIELD_STOCK_NAME, row));
      ++row;
    }
    ASSERT_TRUE(stocks_.FillFromPack(group));
  }
  // The watch list holds these stocks (as its web service would say).
  void Watch(const std::vector<StockId>& ids) {
    std::string json = "[";
    for (StockId id : ids) {
      if (json.size() > 1) json += ",";
      json += "{\"stockid\":\"" + std::to_string(id) + "\",\"timeline\":\"1\"}";
    }
    json += "]";
    WatchListEnv env;
    env.serverTime = [] { return int64_t{100000}; };
    env.userId = [] { return 10001; };
    env.webHost = [] { return std::string("127.0.0.1:1"); };
    env.get = [json](const std::string&, std::string& text, DWORD&) {
      text = json;
      return 1;
    };
    watch_.SetEnvironment(env);
    ASSERT_EQ(watch_.Download(), 1);
    ASSERT_EQ(watch_.GetCount(), static_cast<int>(ids.size()));
  }
  // Requests of the list's type the stand-in has received, every reply
  // before a later probe handled.
  size_t MemberRequestsAnswered() {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(DT_STOCK_INDUSTRY).size();
  }

  std::unique_ptr<MembersTestList> list_;
};

}  // namespace kiv::test
