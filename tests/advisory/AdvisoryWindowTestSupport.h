// What the advisory room's window fixtures share: a fresh headless screen
// and virtual clock (WindowTest), a scratch folder as the current and data
// folder (reports, tables and caches go there), the terminal's resource
// table and theme fonts, and the stand-in at 2026-03-19 14:05 in this
// process with the network service connected to it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include "data/CachePath.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/gdi/Resources.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

class AdvisoryWindowTest : public WindowTest {
 protected:
  // scratchName: the scratch folder's name.
  explicit AdvisoryWindowTest(const char* scratchName) : scratch_(scratchName) {}

  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(::getcwd(savedFolder_, sizeof savedFolder_), savedFolder_);
    ASSERT_EQ(::chdir(scratch_.path().c_str()), 0);
    SetDataFolder(scratch_.File("Data"));
    res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
  }
  // The network service connected to the stand-in; StopNetwork undoes it.
  void ConnectNetwork() {
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
    connected_ = true;
  }
  // As the program ends: the network stops before any window goes, so a
  // fixture calls this first in its TearDown.
  void StopNetwork() {
    if (connected_) service_.Shutdown();
    if (connected_) server_.Stop();
    connected_ = false;
  }
  void TearDown() override {
    StopNetwork();
    gdi::SetResourceTable(nullptr);
    SetDataFolder("");
    EXPECT_EQ(::chdir(savedFolder_), 0);
    WindowTest::TearDown();
  }

  ScratchFolder scratch_;
  char savedFolder_[4096] = {};
  standin::StandinServer server_{StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0))};
  CNetService service_{NetTimings::Fast()};
  bool connected_ = false;
};

}  // namespace kiv::test
