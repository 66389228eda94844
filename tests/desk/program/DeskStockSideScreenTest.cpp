// The stock side dialog and the F10 viewer in the running program: RYKIVDesk
// on a private X server against the stand-in at a trading day's 14:05, the
// demo user logged in. In the compact state the side dialog is docked below
// the main window; F3 opens a stock in it, and each of its nine pages draws
// it. Maximised, F10 in the stock view of 600000 shows the stand-in's text
// on a two-row strip. The screen is read back.
#include <gtest/gtest.h>

#include <string>

#include "chart/view/StockViewLayout.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"

namespace kiv::test {
namespace {

constexpr COLORREF kSelectedCaption = 0xE0A000;  // the F10 strip's chosen item
constexpr COLORREF kCaption = 0xCCCCCC;

class DeskStockSideScreenTest : public DeskDrawnTest {
 protected:
  // Pixels that are not the page's black.
  static int Lit(const Screenshot& s, const CRect& box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) n += Black(s.Pixel(x, y)) ? 0 : 1;
    }
    return n;
  }
  static int Changed(const Screenshot& a, const Screenshot& b, const CRect& box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) n += a.Pixel(x, y) == b.Pixel(x, y) ? 0 : 1;
    }
    return n;
  }
};

TEST_F(DeskStockSideScreenTest, TheDockedSideDialogShowsF3sStockOnEachPageAndF10ShowsTwoRows) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartDesk("desk.out");
  ASSERT_TRUE(desk->Started());
  // Docked right below the compact 300 x 250 window: its strip and page.
  const int top = 251;
  const CRect strip(0, top, 270, top + 24);
  const CRect page(1, top + 26, 299, top + 249);
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(150, 14)) && Lit(s, strip) > 200; },
                                 &shot, "side-docked"))
      << Output("desk.out");
  ASSERT_TRUE(Xdo("mousemove 150 200 click 1 key F3"));
  // The tick page: the index's price line and volumes.
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Lit(s, page) > 1500; }, &shot, "side-page-0"))
      << Output("desk.out");
  const int step = DeskTextWidth(UiTheme().lfSmall, "分") + 10 + 1 + 2;  // caption, inset, gap, separator
  Screenshot previous = shot;
  for (int item = 1; item < 9; ++item) {
    const int x = item * step + step / 2;
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(top + 12) + " click 1"));
    EXPECT_TRUE(
        screen_.ShootUntil([&](const Screenshot& s) { return Changed(s, previous, page) > 500 && Lit(s, page) > 300; },
                           &shot, "side-page-" + std::to_string(item)))
        << "page " << item;
    previous = shot;
  }

  // Maximised: 600000 typed into the stock search, then F10.
  ASSERT_TRUE(Xdo("mousemove 215 14 click 1"));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(kScreenWidth - 100, 14)); }, &shot,
                                 "side-maximised"));
  ASSERT_TRUE(Xdo("type 600000"));
  ASSERT_TRUE(Xdo("key Return"));
  StockViewLayoutInput in;
  const CRect view = DeskViewRect();
  in.client = CRect(0, 0, view.Width(), view.Height());
  in.tabHeight = kDeskViewTabHeight;
  in.stock = MakeStockId(600000, kMarketShanghai);
  in.periodItem = 0;
  in.stockMode = 1;
  const CRect f10 = DeskViewOnScreen(StockViewF10Rect(in));
  // The view, not the watch list under the search: the search gone and the
  // period strip's chosen item lit above the chart. The watch list asks
  // for 600000 too and fills the same place, and an F10 pressed while the
  // search is still open goes to the search.
  const CRect periodStrip(f10.left, f10.top - kDeskViewTabHeight - 4, f10.right, f10.top);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return StockAsked(in.stock) && !SearchShown(s) && DeskColourCount(s, periodStrip, kSelectedCaption) > 10 &&
               Lit(s, f10) > 1000;
      },
      &shot, "side-view-600000"));
  ASSERT_TRUE(Xdo("key F10"));
  const CRect firstRow(f10.left, f10.top + 1, f10.right, f10.top + 25);
  const CRect secondRow(f10.left, f10.top + 26, f10.right, f10.top + 50);
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, firstRow, kSelectedCaption) > 10 && DeskColourCount(s, secondRow, kCaption) > 10;
      },
      &shot, "side-f10"))
      << "the selected 公司概况 on the first row, more titles on the second";
  CloseMaximised(*desk, "desk.out");
}

}  // namespace
}  // namespace kiv::test
