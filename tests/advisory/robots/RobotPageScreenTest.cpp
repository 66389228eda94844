// The robot page once on the SDL display under Xvfb, against the stand-in
// started in this process, read back from the X server: the overview (the
// held-share bar's outline, the robots' curve in red, the ranking's
// numbers) and a robot's detail (its holdings' names, its total return).
// Skipped where Xvfb is missing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "advisory/robots/RobotIds.h"
#include "data/CachePath.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/gdi/Resources.h"
#include "platform/post/Posting.h"
#include "res/ResourceTables.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/DeskPageCommands.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbScreen.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {
namespace {

int CountColour(const Screenshot& s, const CRect& box, COLORREF colour) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += s.Pixel(x, y) == colour ? 1 : 0;
  return n;
}

CRect OnScreen(CWnd* wnd) {
  CRect r;
  if (wnd && wnd->m_hWnd) wnd->GetWindowRect(&r);
  return r;
}

class RobotPageScreenTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
    SetDataFolder(scratch_.File("Data"));
    res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
    ASSERT_TRUE(screen_.Open(1366, 768));
    // The robots' book costs seconds of a core the first time: built here,
    // outside the bounded waits for the page's replies.
    server_.PrepareMarket(standin::MarketParts::kMarketAndRobots);
    ASSERT_NO_FATAL_FAILURE(ConnectToStandin(server_, service_));
    connected_ = true;
  }
  void TearDown() override {
    if (connected_) service_.Shutdown();
    if (page_ && page_->m_hWnd) page_->DestroyWindow();
    page_.reset();
    if (host_.m_hWnd) host_.DestroyWindow();
    ResetWindowSystemForTesting();
    screen_.Close();  // the SDL display goes before its X server
    if (connected_) server_.Stop();
    gdi::SetResourceTable(nullptr);
    SetDataFolder("");
    WindowTest::TearDown();
  }

  ScratchFolder scratch_{"robotscreen"};
  XvfbScreen screen_;
  standin::StandinServer server_{StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0))};
  CNetService service_{NetTimings::Fast()};
  bool connected_ = false;
  CWnd host_;
  std::unique_ptr<CKivDesk_Wnd_Robot> page_;
};

TEST_F(RobotPageScreenTest, ShowsTheOverviewThenARobotsDetail) {
  ASSERT_TRUE(host_.CreateEx(0, "RobotHost", "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1200, 700),
                             nullptr, 0));
  page_ = std::make_unique<CKivDesk_Wnd_Robot>(std::vector<UINT>{165, 163, 164, 215, 214, 182, 181}, service_);
  ASSERT_TRUE(
      page_->CreatePage("CKivDesk_Wnd_Robot", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 700), &host_, kIdcRobotPage));
  page_->InitPanes();
  page_->PostMessage(WM_KIV_PAGE_OVERVIEW, 0, 0);
  page_->SetOverview();
  page_->RefreshCurve();
  ASSERT_TRUE(PumpUntil([&] { return page_->Ranking()->GetRowCount() == 100 && page_->Curve()->RowCount() > 0; }));

  Screenshot shot;
  const ::testing::AssertionResult overview = screen_.ShootUntil(
      [&](const Screenshot& s) {
        return CountColour(s, OnScreen(page_->Position()), 0x1C95F5) > 20 &&
               CountColour(s, OnScreen(page_->Curve()), 0x0000FF) > 50 &&
               CountColour(s, OnScreen(page_->Ranking()), 0x54FCFC) > 50;
      },
      &shot, "robot-overview");
  EXPECT_TRUE(overview) << "bar outline, robot curve and ranking numbers";

  ASSERT_TRUE(PostOwned(page_->m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(7),
                        reinterpret_cast<LPARAM>(page_->Ranking()->m_hWnd)));
  ASSERT_TRUE(PumpUntil([&] { return page_->Holdings()->GetRowCount() == 4 && page_->Account()->Account(nullptr); }));
  const ::testing::AssertionResult detail = screen_.ShootUntil(
      [&](const Screenshot& s) {
        return CountColour(s, OnScreen(page_->Holdings()), 0x54FCFC) > 50 &&
               CountColour(s, OnScreen(page_->Account()), 0x0000E2) > 10 &&
               CountColour(s, OnScreen(page_->Ranking()), 0x54FCFC) == 0;
      },
      &shot, "robot-detail");
  EXPECT_TRUE(detail) << "holdings names, the account's total return, no ranking";
}

}  // namespace
}  // namespace kiv::test
