// The watch lists' fixture: the grid's headless screen and a parent that
// takes what a list posts as the main dialog and the monitor window do (it
// frees every heap payload and records it), the stand-in on loopback (its
// market built before any wait) with the network service connected, the
// program's watch list reading the stand-in's web service as ry0001
// (600000, 000002 and 300750), a stock table from the stand-in, the login's
// server time, and a data folder of the test's own. Quote packs as the
// compact list hands them on are made from the stand-in's market at any
// instant.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/CachePath.h"
#include "data/Congfig.h"
#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/ListIds.h"
#include "lists/common/ListServices.h"
#include "lists/model/WatchQuotePack.h"
#include "lists/watch/KivDesk_List_Zixuan3.h"
#include "lists/watch/KivDesk_List_Zixuan4.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "platform/sys/Thread.h"
#include "shell/plugins/WatchAlert.h"
#include "tests/lists/GridTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

const StockId kWatchSh600000 = MakeStockId(600000, kMarketShanghai);
const StockId kWatchSz000002 = MakeStockId(2, kMarketShenzhen);
const StockId kWatchChiNext = MakeStockId(300750, kMarketShenzhen);
const StockId kWatchShIndex = MakeStockId(1, kMarketShanghai);
const StockId kWatchSzIndex = MakeStockId(399001, kMarketShenzhen);
constexpr int32_t kWatchUser = 10001;  // ry0001

// An alert the parent received.
struct ReceivedAlert {
  StockId stock;
  std::string name;
  uint32_t flags;
};

constexpr int64_t kWatchNowUtc = 1773900300;  // 2026-03-19 14:05 Beijing

class WatchListFixture : public GridTest {
 protected:
  static constexpr int64_t NowUtc() { return kWatchNowUtc; }
  // Column 2's texts (the codes) from the top down.
  static std::vector<std::string> Codes(CKivListCtrl& list) { return Shown(list, 2); }
  // A column's texts from the top down, each in its cell's own format.
  static std::vector<std::string> Texts(CKivListCtrl& list, int col) {
    std::vector<std::string> texts;
    for (int p : DisplayPositions(list)) {
      KivListCell cell;
      if (!list.GetCellAt(p, col, &cell)) continue;
      char text[300] = {};
      if (cell.kind == KivListCell::kFloat) {
        std::snprintf(text, sizeof text, cell.format, cell.Float());
      } else if (cell.kind == KivListCell::kInteger) {
        std::snprintf(text, sizeof text, cell.format, cell.Integer());
      } else {
        std::snprintf(text, sizeof text, "%s", cell.value);
      }
      texts.push_back(text);
    }
    return texts;
  }

  void SetUp() override {
    GridTest::SetUp();
    SetDataFolder(DataFolder());
    // The first quote reply would build the stand-in's market (the index
    // rows are made from every member): a minute or more under a sanitizer
    // on a busy machine, beyond any bounded wait. Built here, unbounded.
    server_.PrepareMarket();
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
    config_.SetServerTime(NowUtc());
    LoadStockTable();
    WatchListEnv env;
    env.serverTime = [] { return NowUtc(); };
    env.userId = [] { return kWatchUser; };
    const std::string host = "127.0.0.1:" + std::to_string(server_.HttpPort());
    env.webHost = [host] { return host; };
    env.stockTable = &stocks_;
    env.retryDelayMs = 10;
    watch_.SetEnvironment(env);
    // As the main dialog and the monitor window: every payload adopted.
    parent_->hook = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
      if (msg == WM_KIV_OPEN_STOCK) {
        std::unique_ptr<StockId> key = AdoptPosted<StockId>(wParam);
        opened_.push_back({key ? *key : 0, lParam});
      } else if (msg == WM_KIV_SHOW_ALERT) {
        std::unique_ptr<WatchAlert> alert = AdoptPosted<WatchAlert>(wParam);
        if (alert) alerts_.push_back({alert->stock, alert->name, static_cast<uint32_t>(lParam)});
      } else if (msg == WM_KIV_WATCH_FORWARD) {
        std::unique_ptr<KivNetPack> rows = AdoptPosted<KivNetPack>(wParam);
        if (rows) forwarded_.push_back(ReadWatchQuotes(*rows));
      } else if (msg == WM_KIV_DELETE_OWN_STOCK) {
        deleted_.push_back(static_cast<int>(wParam));
      } else {
        return false;
      }
      *result = 0;
      return true;
    };
  }
  void TearDown() override {
    service_.Shutdown();  // the network stops before any window goes
    if (main_) main_->DestroyWindow();
    main_.reset();
    if (compact_) compact_->DestroyWindow();
    compact_.reset();
    server_.Stop();
    // A synchronisation still running reads the fixture's watch list: it
    // ends before the list goes.
    EXPECT_TRUE(WaitForWorkerThreads(60000));
    SetDataFolder("");
    GridTest::TearDown();
  }

  std::string DataFolder() const { return scratch_.File("Data"); }
  std::string StoredRowsPath() const { return DataFolder() + "/" + kWatchStoredRowsFile; }

  ListServices Services() {
    ListServices services;
    services.net = &service_;
    services.stocks = &stocks_;
    services.watchList = &watch_;
    services.config = &config_;
    services.dataFolder = DataFolder();
    return services;
  }

  CKivDesk_List_Zixuan3& OpenMain(CRect rect = CRect(0, 0, 880, 400)) {
    main_ = std::make_unique<CKivDesk_List_Zixuan3>(Services());
    EXPECT_TRUE(main_->CreatePage("Kiv_List_ZiXuan", WS_CHILD | WS_VISIBLE, rect, parent_, 152));
    main_->SetFontIndirect(UiTheme().lfSmall);
    return *main_;
  }
  void CloseMain() {
    if (main_) main_->DestroyWindow();
    main_.reset();
  }
  CKivDesk_List_Zixuan4& OpenCompact(CRect rect = CRect(1, 1, 299, 399)) {
    compact_ = std::make_unique<CKivDesk_List_Zixuan4>(Services());
    EXPECT_TRUE(compact_->CreateList("Kiv_List_ZiXuan4", WS_CHILD | WS_VISIBLE, rect, parent_, 558));
    compact_->SetListFont(UiTheme().lfSmall);
    return *compact_;
  }

  // The quote pack the compact list would hand on for these stocks at
  // nowUtc, from the stand-in's market.
  KivNetPack QuotePack(const std::vector<StockId>& ids, int64_t nowUtc) {
    std::vector<WatchEntry> entries;
    for (StockId id : ids) {
      WatchEntry entry{};
      entry.id = id;
      entry.timeline = 1425742200;  // 2015-03-07
      StockRecord record{};
      if (stocks_.Find(id, record)) std::memcpy(entry.name, record.name, sizeof record.name);
      entries.push_back(entry);
    }
    WatchRowSet set = BuildWatchRowSet(entries);
    KivNetPack asked;
    for (size_t i = 0; i < set.rows.size(); ++i) {
      asked.SetInt32(static_cast<int32_t>(set.rows[i].stock), FIELD_STOCK_ID, static_cast<int32_t>(i));
      asked.SetInt32(set.rows[i].date, FIELD_ROW_DATE, static_cast<int32_t>(i));
    }
    KivNetPack request;
    request.SetInt16(0, FIELD_FIRST_ROW, 0);
    request.SetInt16(static_cast<int16_t>(set.rows.size()), FIELD_ROW_COUNT, 0);
    request.SetPack(asked, FIELD_OWN_STOCK_ROWS, 0);
    KivNetPack reply = market_.Reply(DT_OWN_STOCKS, request, nowUtc);
    std::vector<OwnStockQuote> quotes;
    EXPECT_TRUE(DecodeOwnStockReply(reply, &quotes));
    return BuildQuotePack(set.watchedPack, quotes);
  }
  // Posts the main list a quote pack, as the main dialog does, and lets it
  // fill.
  void Forward(CWnd& list, const KivNetPack& pack) {
    ASSERT_TRUE(PostOwned(list.m_hWnd, WM_KIV_WATCH_FORWARD, std::make_unique<KivNetPack>(pack), 0));
    Pump();
  }

  // Pumps until the compact list has handed on `count` quote packs. A
  // synchronisation or a request that failed while the link or the web
  // service was slow to come up is tried again by the list's own timers,
  // which run on the virtual clock: when nothing came for a few seconds of
  // real time the clock is moved on by the step that re-arms them.
  bool WaitForForwards(CKivDesk_List_Zixuan4& list, size_t count = 1) {
    auto quiet = std::chrono::steady_clock::now();
    return PumpUntil([&] {
      if (forwarded_.size() >= count) return true;
      if (std::chrono::steady_clock::now() - quiet > std::chrono::seconds(5) && !list.Synchronising()) {
        clock_.Advance(list.WatchedCount() > 0 ? kWatchQuoteAfterRebuildMs : kWatchSyncRetryMs);
        quiet = std::chrono::steady_clock::now();
      }
      return false;
    });
  }

  // Requests of the watch list's quotes the stand-in has answered, every
  // earlier reply handled.
  size_t QuoteRequestsAnswered() {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(DT_OWN_STOCKS).size();
  }
  // Requests to the watch-list web service.
  size_t WatchListFetches() {
    size_t count = 0;
    for (const std::string& path : server_.Http().RequestedPaths()) {
      if (path.rfind(standin::kWatchListPath, 0) == 0) ++count;
    }
    return count;
  }

  ScratchFolder scratch_{"watchlist"};
  standin::StandinServer server_{StandinAt(NowUtc())};
  standin::MarketService market_{standin::kDefaultSeed};
  CNetService service_{NetTimings::Fast()};
  CKivStockTable stocks_;
  CKIVDesk_ZiXuan watch_;
  CCongfig config_;
  std::unique_ptr<CKivDesk_List_Zixuan3> main_;
  std::unique_ptr<CKivDesk_List_Zixuan4> compact_;
  std::vector<ReceivedAlert> alerts_;
  std::vector<std::vector<WatchQuote>> forwarded_;
  std::vector<int> deleted_;

 private:
  void LoadStockTable() {
    KivNetPack reply = market_.Reply(DT_MARKET_OVERVIEW, KivNetPack(), NowUtc());
    KivNetPack group;
    ASSERT_TRUE(reply.GetPack(group, GROUP_STOCK_TABLE, 0));
    ASSERT_TRUE(stocks_.FillFromPack(group));
  }
};

}  // namespace kiv::test
