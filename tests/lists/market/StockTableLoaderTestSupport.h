// The stock-table loader's fixture: a fresh headless screen and virtual
// clock, the stand-in on loopback with the network service connected, a
// stock table and watch list of the test's own, a data folder in the test's
// scratch folder, and a parent window standing in for the main dialog that
// records what the loader posts it.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/ListIds.h"
#include "lists/market/KivDesk_Wnd_Market.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "platform/sys/AtomicFile.h"
#include "shell/chrome/ChromeIds.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/DiskGate.h"
#include "tests/support/StandinLink.h"
#include "tests/support/StockTableRows.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// The main dialog's control id of the loader.
constexpr UINT kLoaderId = 175;

class StockTableLoaderFixture : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CreateFolders(DataFolder(), 0755);
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
    desk_ = Top("desk", CRect(0, 0, 300, 200));
  }
  void TearDown() override {
    service_.Shutdown();  // the network stops before any window goes
    CloseLoader();
    server_.Stop();
    WindowTest::TearDown();
  }

  std::string DataFolder() const { return scratch_.File("Data"); }
  std::string StoredPath() const { return DataFolder() + "/" + kStockTableFile; }

  // Made and created as the main dialog does.
  CKivDesk_Wnd_Market& Construct() {
    ListServices services;
    services.net = &service_;
    services.stocks = &stocks_;
    services.watchList = &watch_;
    services.dataFolder = DataFolder();
    loader_ = std::make_unique<CKivDesk_Wnd_Market>(services);
    return *loader_;
  }
  CKivDesk_Wnd_Market& Open() {
    if (!loader_) Construct();
    EXPECT_TRUE(loader_->CreatePage("Kiv_Wnd_Market", WS_CHILD, CRect(0, 0, 0, 0), desk_, kLoaderId));
    return *loader_;
  }
  void CloseLoader() {
    if (loader_) loader_->DestroyWindow();
    loader_.reset();
  }

  void StoreTable(const std::vector<StockId>& ids) {
    ASSERT_TRUE(CKivStockTable::SaveToFile(StoredPath(), StockTableGroup(ids, "stored")));
  }
  // The stored copy as the disk holds it once the file writer is done.
  std::string StoredBytes() const { return FileBytesAfterWrites(StoredPath()); }

  // The securities the stand-in's table lists.
  size_t ServedCount() const {
    size_t count = 0;
    for (const standin::Security& s : server_.Service().GetUniverse().Securities()) {
      const uint32_t market = StockMarket(s.id);
      if (market == kMarketShanghai || market == kMarketShenzhen || market == kMarketFourthBoard) ++count;
    }
    return count;
  }
  std::string NameOf(StockId id) {
    StockRecord record;
    return stocks_.Find(id, record) ? record.name : "<absent>";
  }

  // Every stock-table request received so far, with its reply handled: once
  // a later probe of another type has been answered, the link (which keeps
  // order) has delivered every reply before it, on the one I/O thread.
  size_t TableRequestsAnswered() {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(DT_MARKET_OVERVIEW).size();
  }
  // What the loader told the parent, handled so far.
  std::vector<Received> Refills() {
    Pump();
    return Of("desk", WM_KIV_TIP_REFRESH);
  }

  ScratchFolder scratch_{"loader"};
  standin::StandinServer server_;
  CNetService service_{NetTimings::Fast()};
  CKivStockTable stocks_;
  CKIVDesk_ZiXuan watch_;
  TestWnd* desk_ = nullptr;
  std::unique_ptr<CKivDesk_Wnd_Market> loader_;
};

}  // namespace kiv::test
