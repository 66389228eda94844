// The main-force and market-risk pages on the real SDL display under Xvfb,
// once: the pool's rows with their share bars, and a market-risk cell with
// its border and the three sectors of its disc.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lists/mainforce/KivDesk_Wnd_Zhuli.h"
#include "lists/model/MarketRiskCell.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "tests/lists/MainForceTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv::test {
namespace {

class MainForceScreenTest : public MainForceFixture {
 protected:
  void TearDown() override {
    service_.Shutdown();
    CloseWindows();
    ResetWindowSystemForTesting();  // every window goes before the display
    screen_.Close();
    MainForceFixture::TearDown();
  }
  bool ParentAtSetUp() override { return false; }  // the display first, then the windows
  void CloseWindows() override {
    if (zhuli_) zhuli_->DestroyWindow();
    if (risk_) risk_->DestroyWindow();
    zhuli_.reset();
    risk_.reset();
  }
  static int Count(const Screenshot& s, const CRect& box, COLORREF colour) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) n += s.Pixel(x, y) == colour;
    }
    return n;
  }

  XvfbScreen screen_;
  std::unique_ptr<CKivDesk_Wnd_Zhuli> zhuli_;
  std::unique_ptr<CKivDesk_Wnd_MarkRisk> risk_;
};

TEST_F(MainForceScreenTest, ShowsThePoolsBarsAndARiskCellsDiscOnTheSdlDisplay) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(900, 600));
  OpenParent();
  const CRect area(0, 0, 880, 560);
  zhuli_ = std::make_unique<CKivDesk_Wnd_Zhuli>(std::vector<UINT>{161, 160, 162}, Services());
  ASSERT_TRUE(zhuli_->CreatePage("CKivDesk_Wnd_Zhuli", WS_CHILD | WS_VISIBLE, area, parent_, 168));
  zhuli_->PlacePane(2, area);
  ASSERT_TRUE(WaitForCell(*zhuli_->PoolList(), 3, CKivDesk_List_ZhuliPool::kName, "P31-3"));
  zhuli_->PoolList()->Invalidate(FALSE);
  Pump();
  CRect pool;
  zhuli_->PoolList()->GetWindowRect(&pool);
  const COLORREF rise = UiTheme().clrRise, fall = UiTheme().clrFall;
  Screenshot shot;
  // The scripted pool: a rising 1-day share, a falling 5-day one.
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return Count(s, pool, rise) > 100 && Count(s, pool, fall) > 100; }, &shot));

  // The market-risk page in the same place.
  zhuli_->PlacePane(0, area);
  server_.SetReplyOverride(DT_MARKET_RISK, [](const standin::LoggedRequest&) {
    KivNetPack group;
    group.SetInt32(static_cast<int32_t>(MakeStockId(1, 1)), FIELD_STOCK_ID, 0);
    PutScriptedName(group, "上证指数", 0);
    group.SetInt64(400, FIELD_RISK_AMOUNT, 0);
    group.SetInt64(100, FIELD_RISK_INFLOW, 0);
    group.SetInt64(100, FIELD_RISK_OUTFLOW, 0);
    KivNetPack reply;
    reply.SetPack(group, GROUP_MARKET_RISK, 0);
    return reply;
  });
  risk_ = std::make_unique<CKivDesk_Wnd_MarkRisk>(Services());
  ASSERT_TRUE(risk_->CreatePage("CKivDesk_Wnd_MarkRisk", WS_CHILD | WS_VISIBLE, area, parent_, 240));
  risk_->PlacePane(2, area);
  ASSERT_TRUE(PumpUntil([&] { return risk_->RowCount() == 1; }));
  risk_->Invalidate(FALSE);
  Pump();
  CRect cell = risk_->CellRect(0);
  risk_->ClientToScreen(&cell);
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return s.Pixel(cell.left, cell.top + 50) == kRiskBorder && Count(s, cell, kRiskInflow) > 200 &&
               Count(s, cell, kRiskOutflow) > 200 && Count(s, cell, kRiskOther) > 400;
      },
      &shot));
}

}  // namespace
}  // namespace kiv::test
