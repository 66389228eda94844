// The main-force and market-risk pages in the running program, maximised:
// "主力动向" shows the accumulation pool with its share bars, "主力吐货"
// the distribution pool's, "1日排行" the inflow and outflow rankings side
// by side, and restored to the compact window the inflow ranking alone in
// its strip; "市场风险" the eight index cells, each with its disc.
#include <gtest/gtest.h>

#include <string>

#include "lists/model/MarketRiskCell.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"

namespace kiv::test {
namespace {

// The page buttons of the maximised window's column, and the main-force
// page's tabs (106 pixels each from the page's left).
const CPoint kMainForceButton(55, 318);
const CPoint kMarketRiskButton(55, 498);
const CPoint kDistributionTab(268, 39);
const CPoint kOneDayTab(375, 39);
// The pool's 5-day share bars (clear of the 1-day column's right-aligned
// texts), and each ranking's share bars.
const CRect kPoolFiveDayBars(778, 80, 905, 700);
const CRect kInflowBars(595, 80, 670, 700);
const CRect kOutflowBars(1225, 80, 1300, 700);
// The compact window's page, under its two strips; its restore and
// maximise buttons.
const CRect kMainForceCompactPage(2, 80, 290, 222);
const CPoint kRestoreButton(1281, 14);
const CPoint kMaximiseButton(215, 14);
// The market-risk page: right of the button column, under the title, above
// the ticker.
const CRect kRiskPage(112, 31, kScreenWidth - 1, 743);

class DeskMainForceScreenTest : public DeskProgramTest {
 protected:
  void ClickAt(CPoint p) {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
  }
  static CRect RiskCell(int i) {
    const double w = kRiskPage.Width() / 4.0, h = kRiskPage.Height() / 2.0;
    const int left = kRiskPage.left + static_cast<int>((i % 4) * w);
    const int top = kRiskPage.top + static_cast<int>((i / 4) * h);
    return CRect(left, top, left + static_cast<int>(w), top + static_cast<int>(h));
  }
  // Every cell shows the three sectors of its disc.
  static bool DiscsInEveryCell(const Screenshot& s) {
    for (int i = 0; i < 8; ++i) {
      const CRect cell = RiskCell(i);
      for (COLORREF sector : {kRiskInflow, kRiskOutflow, kRiskOther}) {
        if (DeskColourCount(s, cell, sector) < 300) return false;
      }
    }
    return true;
  }
};

TEST_F(DeskMainForceScreenTest, ShowsThePoolsTheRankingsAndTheMarketRiskCells) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "mainforce");
  const COLORREF rise = kRise, fall = kFall;
  Screenshot shot;

  ClickAt(kMainForceButton);
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return DeskColourCount(s, kPoolFiveDayBars, rise) > 300; },
                                 &shot, "mainforce-accumulation"))
      << Output("desk.out");
  EXPECT_LT(DeskColourCount(shot, kPoolFiveDayBars, fall), 100);

  ClickAt(kDistributionTab);
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return DeskColourCount(s, kPoolFiveDayBars, fall) > 300; },
                                 &shot, "mainforce-distribution"))
      << Output("desk.out");
  EXPECT_LT(DeskColourCount(shot, kPoolFiveDayBars, rise), 100);

  ClickAt(kOneDayTab);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, kInflowBars, rise) > 100 && DeskColourCount(s, kOutflowBars, fall) > 100;
      },
      &shot, "mainforce-rankings"))
      << Output("desk.out");

  // Compact: the inflow ranking alone, its prices and changes coloured.
  ClickAt(kRestoreButton);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return Black(s.Pixel(kScreenWidth - 100, 14)) && DeskColourCount(s, kMainForceCompactPage, rise) > 50;
      },
      &shot, "mainforce-compact"))
      << Output("desk.out");
  ClickAt(kMaximiseButton);
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(kScreenWidth - 100, 14)); }, &shot,
                                 "mainforce-maximised-again"));

  ClickAt(kMarketRiskButton);
  ASSERT_TRUE(screen_.ShootUntil(DiscsInEveryCell, &shot, "market-risk")) << Output("desk.out");

  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

}  // namespace
}  // namespace kiv::test
