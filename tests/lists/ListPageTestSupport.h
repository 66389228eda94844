// The fixture of the lists' pages (value, monitoring, news): the grid's
// headless screen and parent (GridTest), the stand-in on loopback with the
// network service connected, a stock table and a watch list of the test's
// own and a data folder in the test's scratch folder; and a page made as
// the main dialog makes it, with the panels' tab skins.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/CachePath.h"
#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/common/ListServices.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "tests/lists/GridTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// The skins the main dialog hands the panels: normal, selected, separator.
inline const std::vector<UINT> kPanelSkins = {161, 160, 162};

class ListPageTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    SetDataFolder(DataFolder());
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
  }
  void TearDown() override {
    service_.Shutdown();  // the network stops before any window goes
    ClosePages();
    server_.Stop();
    SetDataFolder("");
    GridTest::TearDown();
  }
  // The test's pages go here, their windows destroyed before the objects.
  virtual void ClosePages() {}

  std::string DataFolder() const { return scratch_.File("Data"); }
  ListServices Services() {
    ListServices services;
    services.net = &service_;
    services.stocks = &stocks_;
    services.watchList = &watch_;
    services.dataFolder = DataFolder();
    return services;
  }
  // The page as the main dialog makes it: a visible child of the parent.
  template <class Page>
  void OpenPage(Page& page, const char* name, UINT id, CRect rect = CRect(0, 0, 880, 560)) {
    ASSERT_TRUE(page.CreatePage(name, WS_CHILD | WS_VISIBLE, rect, parent_, id));
    PumpPendingMessages();
  }
  // The stand-in answers these types with empty payloads, so that the rows
  // a test hands a list are the last it gets.
  void Unserved(std::initializer_list<uint32_t> types) {
    for (uint32_t type : types) server_.SetReplyOverride(type, [](const standin::LoggedRequest&) { return KivNetPack(); });
  }
  static bool Visible(CWnd* wnd) { return wnd && wnd->m_hWnd && (wnd->GetStyle() & WS_VISIBLE); }

  ScratchFolder scratch_{"listpage"};
  standin::StandinServer server_{StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0))};
  CNetService service_{NetTimings::Fast()};
  CKivStockTable stocks_;
  CKIVDesk_ZiXuan watch_;
};

}  // namespace kiv::test
