// The fixture the lists' tests stand on, whether they test a list or a
// page: the grid's headless screen and parent (GridTest), the stand-in on
// loopback with the network service connected, a stock table and a watch
// list of the test's own and a data folder in the test's scratch folder,
// handed to a list as the services its room gives it.
#pragma once

#include <string>

#include "data/CachePath.h"
#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/common/ListServices.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "tests/lists/GridTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

class ListServicesFixture : public GridTest {
 protected:
  // scratchTag names the test's scratch folder.
  explicit ListServicesFixture(const char* scratchTag) : scratch_(scratchTag) {}

  void SetUp() override {
    GridTest::SetUp();
    SetDataFolder(DataFolder());
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
  }
  void TearDown() override {
    service_.Shutdown();  // the network stops before any window goes
    CloseWindows();
    server_.Stop();
    SetDataFolder("");
    GridTest::TearDown();
  }
  // The test's windows go here, destroyed before their objects.
  virtual void CloseWindows() {}

  std::string DataFolder() const { return scratch_.File("Data"); }
  ListServices Services() {
    ListServices services;
    services.net = &service_;
    services.stocks = &stocks_;
    services.watchList = &watch_;
    services.dataFolder = DataFolder();
    return services;
  }

  ScratchFolder scratch_;
  standin::StandinServer server_{StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0))};
  CNetService service_{NetTimings::Fast()};
  CKivStockTable stocks_;
  CKIVDesk_ZiXuan watch_;
};

}  // namespace kiv::test
