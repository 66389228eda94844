// The fixture of the three ranking pages (the pool page CKivDesk_Wnd_PoolEx,
// the change ranking CKivDesk_Wnd_Rise, the sector page CKivDesk_Wnd_Genre):
// the list base's (the stand-in on loopback, the network service, a data
// folder of the test's own), with the ranking replies scripted so that
// every row names what was asked: the change ranking's rows carry codes
// segment * 1000 + i, the pools' kind * 1000 + i (by their selector), the
// sectors' 880000 + kind * 100 + i.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/IpConfigTable.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/KivDesk_Wnd_Genre.h"
#include "lists/ranking/KivDesk_Wnd_PoolEx.h"
#include "lists/ranking/KivDesk_Wnd_Rise.h"
#include "tests/lists/ListBaseTestSupport.h"

namespace kiv::test {

constexpr int kScriptedRows = 3;

// A ranking reply listing these stocks in this order under group, each
// named "R" and its code.
inline KivNetPack OrderedRankingReply(int32_t group, const std::vector<StockId>& stocks) {
  KivNetPack rows;
  for (size_t i = 0; i < stocks.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    char name[16] = {};
    std::snprintf(name, sizeof name, "R%u", StockCode(stocks[i]));
    EXPECT_TRUE(rows.SetInt32(static_cast<int32_t>(stocks[i]), FIELD_STOCK_ID, r));
    EXPECT_TRUE(rows.SetText(name, sizeof name, FIELD_STOCK_NAME, r));
    EXPECT_TRUE(rows.SetInt32(100000 + r * 1000, FIELD_LAST_PRICE, r));
    EXPECT_TRUE(rows.SetInt32(100000, FIELD_PREV_CLOSE, r));
    EXPECT_TRUE(rows.SetInt32(100 * r, FIELD_RISE_CHANGE, r));
    EXPECT_TRUE(rows.SetInt64(20000000, FIELD_GENRE_AMOUNT, r));
  }
  KivNetPack payload;
  EXPECT_TRUE(payload.SetInt64(1773900300, FIELD_GENRE_REPLY_TIME, 0));
  EXPECT_TRUE(payload.SetPack(rows, group, 0));
  return payload;
}

// A reply of `count` rows under group, codes base + i in market.
inline KivNetPack ScriptedRankingReply(int32_t group, uint32_t base, uint32_t market, int count = kScriptedRows) {
  std::vector<StockId> stocks;
  for (int i = 0; i < count; ++i) stocks.push_back(MakeStockId(base + static_cast<uint32_t>(i), market));
  return OrderedRankingReply(group, stocks);
}

class RankingPagesFixture : public ListBaseFixture {
 protected:
  void SetUp() override {
    ListBaseFixture::SetUp();
    // The hourly pools' host is the stand-in's HTTP port.
    hosts_.LoadText("HourBSIp,127.0.0.1:" + std::to_string(server_.HttpPort()) + "\n");
    server_.SetReplyOverride(DT_RISE, [](const standin::LoggedRequest& request) {
      KivNetPack asked = request.payload;
      const int segment = asked.GetInt32(FIELD_RISE_SELECTOR, 0);
      return ScriptedRankingReply(GROUP_RISE_ROWS, static_cast<uint32_t>(segment) * 1000, kMarketShanghai);
    });
    for (uint32_t type : {DT_POOL_BUY, DT_POOL_FORE, DT_POOL_RISK, DT_POOL_CHANCE}) {
      server_.SetReplyOverride(type, [type](const standin::LoggedRequest& request) {
        KivNetPack asked = request.payload;
        const int selector = asked.GetInt32(FIELD_SELECTOR, 0);
        const uint32_t kind = type == DT_POOL_BUY      ? 0
                              : type == DT_POOL_RISK   ? 2
                              : type == DT_POOL_CHANCE ? 5
                                                       : static_cast<uint32_t>(selector);
        return ScriptedRankingReply(GROUP_POOL_ROWS, 600000 + kind * 1000, kMarketShanghai);
      });
    }
    server_.SetReplyOverride(DT_GENRE, [](const standin::LoggedRequest& request) {
      KivNetPack asked = request.payload;
      const int kind = asked.GetInt32(FIELD_SELECTOR, 0);
      return ScriptedRankingReply(GROUP_GENRE_ROWS, 880000 + static_cast<uint32_t>(kind) * 100, kMarketFourthBoard);
    });
  }
  void CloseWindows() override {
    ClosePages();
    ListBaseFixture::CloseWindows();
  }

  // The lists' services, with the hosts of the hourly pools.
  ListServices Services() {
    ListServices services = ListBaseFixture::Services();
    services.hosts = &hosts_;
    return services;
  }
  template <class Page>
  Page& OpenPage(std::unique_ptr<Page>& slot, const std::vector<UINT>& resources, const char* name, UINT id) {
    slot = std::make_unique<Page>(resources, Services());
    EXPECT_TRUE(slot->CreatePage(name, WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 560), parent_, id));
    return *slot;
  }
  void ClosePages() {
    for (CWnd* w : std::vector<CWnd*>{rise_.get(), pool_.get(), genre_.get()}) {
      if (w && w->m_hWnd) w->DestroyWindow();
    }
    rise_.reset();
    pool_.reset();
    genre_.reset();
  }

  // The code of the row shown at a position of a list; 0 when none.
  static uint32_t CodeAt(CKivListCtrl& list, int position) {
    KivListCell cell;
    return list.GetCellAt(position, 0, &cell) ? StockCode(cell.stock) : 0;
  }
  static bool ShowsBase(CKivListCtrl& list, uint32_t base) {
    return list.GetRowCount() == kScriptedRows && CodeAt(list, 0) == base;
  }
  std::string DataFile(const std::string& name) const { return DataFolder() + "/" + name; }
  // The codes a cache file's rows hold (empty when unreadable).
  static std::vector<uint32_t> CachedCodes(const ListCacheFile& file, int32_t group) {
    KivNetPack pack;
    std::vector<uint32_t> codes;
    if (file.Read(pack) != ListCacheResult::kLoaded) return codes;
    KivNetPack rows;
    if (!pack.GetPack(rows, group, 0)) return codes;
    for (uint32_t r = 0; r < rows.GetRecordCount(); ++r) {
      codes.push_back(StockCode(static_cast<StockId>(rows.GetInt32(FIELD_STOCK_ID, static_cast<int32_t>(r)))));
    }
    return codes;
  }
  void Select(CWnd& page, UINT stripId, int item) {
    page.PostMessage(WM_KIV_SELECT, stripId, item);
    Pump();
  }

  const std::vector<UINT> kStripSkins{161, 160, 162};
  CIpConfigTable hosts_;
  std::unique_ptr<CKivDesk_Wnd_Rise> rise_;
  std::unique_ptr<CKivDesk_Wnd_PoolEx> pool_;
  std::unique_ptr<CKivDesk_Wnd_Genre> genre_;
};

}  // namespace kiv::test
