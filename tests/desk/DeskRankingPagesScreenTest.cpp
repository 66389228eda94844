// The ranking pages in the running program against the stand-in, as a user
// meets them in the maximised window: "排行榜" lists the Shanghai A shares
// in the rise and fall colours; "推荐" shows the long pool beside its
// pre-selection, and its third tab the three return-rate lists side by
// side; "热点板块" ranks the industries. Each once on the SDL display.
#include <gtest/gtest.h>

#include <string>

#include "net/DataTypes.h"
#include "tests/desk/DeskProgramSupport.h"
#include "tests/desk/DeskViewGeometry.h"

namespace kiv::test {
namespace {

// The page buttons of the maximised window's left column.
const CPoint kPoolButton(55, 197);
const CPoint kGenreButton(55, 438);
const CPoint kRiseButton(55, 557);

class DeskRankingPagesScreenTest : public DeskProgramTest {
 protected:
  void Click(CPoint p) {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
  }
  // Rise- and fall-coloured pixels in a part of the page.
  static int Coloured(const Screenshot& s, const CRect& box) {
    return DeskColourCount(s, box, UiTheme().clrRise) + DeskColourCount(s, box, UiTheme().clrFall);
  }
  static CRect Page() { return DeskViewRect(); }
  // The page's width in thirds, from the left.
  static CRect Third(int i) {
    const CRect page = Page();
    const int w = page.Width() / 3;
    return CRect(page.left + i * w, page.top + 40, page.left + (i + 1) * w - 2, page.bottom);
  }
  static CRect Half(int i) {
    const CRect page = Page();
    const int w = page.Width() / 2;
    return CRect(page.left + i * w, page.top + 60, page.left + (i + 1) * w - 2, page.bottom);
  }
};

TEST_F(DeskRankingPagesScreenTest, ShowsTheRankingPoolAndSectorPages) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "ranking");
  ASSERT_TRUE(WaitUntil([&] { return !standin_.RequestsOfType(DT_MARKET_OVERVIEW).empty(); }));
  Screenshot shot;

  Click(kRiseButton);
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Coloured(s, Page()) > 200; }, &shot, "ranking-rise"))
      << Output("desk.out");

  Click(kPoolButton);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return Coloured(s, Half(0)) > 50 && Coloured(s, Half(1)) > 50; }, &shot,
      "ranking-pools"))
      << Output("desk.out");

  // The strip's third item: the return rates of the quarter, half year and year.
  Click(CPoint(Page().left + 2 * 106 + 53, Page().top + 10));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return Coloured(s, Third(0)) > 50 && Coloured(s, Third(1)) > 50 && Coloured(s, Third(2)) > 50; },
      &shot, "ranking-returns"))
      << Output("desk.out");

  Click(kGenreButton);
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Coloured(s, Page()) > 100; }, &shot,
                                 "ranking-sectors"))
      << Output("desk.out");

  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

}  // namespace
}  // namespace kiv::test
