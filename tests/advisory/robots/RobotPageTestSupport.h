// The robot page's fixture: a fresh headless screen and virtual clock
// (WindowTest), the terminal's resource table and fonts, a scratch folder as
// the current and data folder (the page's caches go there), the stand-in at
// 2026-03-19 14:05 with the network connected, and a host window standing
// for the main dialog, which takes the stocks the page opens. The page is
// made and shown as the main dialog makes page 12.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "advisory/robots/RobotIds.h"
#include "data/CachePath.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/gdi/Resources.h"
#include "platform/post/Posting.h"
#include "res/ResourceTables.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/DeskPageCommands.h"
#include "tests/advisory/AdvisoryWindowTestSupport.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// Stands for the main dialog: keeps the stocks opened through it (and frees
// their heap keys, as the stock view does).
class RobotHost : public CWnd {
 public:
  std::vector<StockId> opened;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KIV_OPEN_STOCK) {
      std::unique_ptr<StockId> stock = AdoptPosted<StockId>(wParam);
      if (stock) opened.push_back(*stock);
      return 0;
    }
    return CWnd::OnMessage(msg, wParam, lParam);
  }
};

// A list cell as the grid shows it.
inline std::string RobotCellText(const KivListCell& cell) {
  char text[300] = {};
  if (cell.kind == KivListCell::kText) return cell.value;
  if (cell.kind == KivListCell::kInteger) {
    int32_t v = 0;
    std::memcpy(&v, cell.value, sizeof v);
    std::snprintf(text, sizeof text, cell.format, v);
  } else {
    float v = 0;
    std::memcpy(&v, cell.value, sizeof v);
    std::snprintf(text, sizeof text, cell.format, static_cast<double>(v));
  }
  return text;
}

// A 16-byte name field in a test's reply row: the name's first 16 bytes,
// NUL-padded.
inline void SetRobotRowName(KivNetPack& rows, const char* name, int32_t row) {
  char field[16] = {};
  std::memcpy(field, name, std::min<size_t>(std::strlen(name), sizeof field));
  rows.SetText(field, 16, FIELD_STOCK_NAME, row);
}

class RobotPageTest : public AdvisoryWindowTest {
 protected:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 640;

  RobotPageTest() : AdvisoryWindowTest("robots") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AdvisoryWindowTest::SetUp());
    // The robots' book costs seconds of a core the first time: built here,
    // outside the bounded waits for the page's replies.
    server_.PrepareMarket(standin::MarketParts::kMarketAndRobots);
    ASSERT_NO_FATAL_FAILURE(ConnectNetwork());
    ASSERT_TRUE(host_.CreateEx(0, "RobotHost", "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(0, 0, kWidth, kHeight), nullptr, 0));
  }
  void TearDown() override {
    StopNetwork();
    ClosePage();
    if (host_.m_hWnd) host_.DestroyWindow();
    AdvisoryWindowTest::TearDown();
  }

  // As the main dialog makes page 12 and shows it.
  CKivDesk_Wnd_Robot& OpenPage() {
    page_ = std::make_unique<CKivDesk_Wnd_Robot>(std::vector<UINT>{165, 163, 164, 215, 214, 182, 181}, service_);
    EXPECT_TRUE(page_->CreatePage("CKivDesk_Wnd_Robot", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host_,
                                  kIdcRobotPage));
    page_->InitPanes();
    ShowOverview();
    Pump();
    return *page_;
  }
  // For tests that hand the page replies of their own: the link stops, and
  // what its replies had posted is handled, so no served reply lands among
  // the test's.
  void StopLink() {
    service_.Shutdown();
    Pump();
  }
  // What the main dialog does on every selection of the page and on Esc.
  void ShowOverview() {
    page_->PostMessage(WM_KIV_PAGE_OVERVIEW, 0, 0);
    page_->SetOverview();
    page_->RefreshCurve();
    page_->KillTimer(kRobotPageTimer);
  }
  void ClosePage() {
    if (page_ && page_->m_hWnd) page_->DestroyWindow();
    page_.reset();
  }
  // The ranking's double-click on a robot: a heap key to the page.
  void OpenRobot(StockId robot) {
    ASSERT_TRUE(PostOwned(page_->m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(robot),
                          reinterpret_cast<LPARAM>(page_->Ranking()->m_hWnd)));
    Pump();
  }

  // Requests of a type the stand-in received, once every earlier reply is in.
  std::vector<standin::LoggedRequest> Received(uint32_t type) {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(type);
  }
  bool WaitForRows(CKivListCtrl* grid, int rows) {
    return PumpUntil([&] { return grid && grid->GetRowCount() >= rows; }, 60000);
  }
  // The trade lists filled and the page through with the fill: the I/O
  // thread fills the rows first and then has the page hide the lists, so a
  // list shown between the two would be hidden again under the test.
  bool WaitForTrades(int rows) {
    return WaitForRows(page_->TradeList(2), rows) && PumpUntil([&] { return page_->TradeFillsSeen() > 0; }, 60000);
  }
  static std::string Cell(CKivListCtrl* grid, int row, int col) {
    KivListCell cell;
    if (!grid || !grid->GetCellAt(row, col, &cell)) return "<none>";
    return RobotCellText(cell);
  }
  static COLORREF CellColour(CKivListCtrl* grid, int row, int col) {
    KivListCell cell;
    if (!grid || !grid->GetCellAt(row, col, &cell)) return CLR_INVALID;
    return cell.colour;
  }

  RobotHost host_;
  std::unique_ptr<CKivDesk_Wnd_Robot> page_;
};

}  // namespace kiv::test
