// The value and monitoring pages in the running program, as a user meets them.
// Maximised, "价值排行" shows "价值优秀" and "价值风险" side by side with their grey
// composite bars, its tab "价值排行" the ranking with four coloured score bars,
// and a double-click on a row opens that stock; "盯盘" lists the stand-in's
// alerts in their kinds' colours and its "董监高异动" tab the insider changes,
// rises and falls in their colours. Compact, the second strip's "价值排行" shows
// "价值优秀" alone.
#include <gtest/gtest.h>

#include <string>

#include "net/DataTypes.h"
#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {
namespace {

constexpr COLORREF kCompositeBar = 0x888888;
constexpr COLORREF kProfitBar = 0xF4E202;
constexpr COLORREF kValuationBar = 0xB46496;
constexpr COLORREF kCodeColour = 0x54FCFC;  // a code or name the watch list does not hold
// The maximised window's page, right of the button column, above the
// ticker.
const CRect kLeftHalf(112, 80, 736, 740);
const CRect kRightHalf(742, 80, kScreenWidth - 12, 740);
const CRect kPage(112, 55, kScreenWidth - 12, 740);
// The compact window's page under the two strips, above its ticker.
const CRect kCompactPage(0, 76, 300, 226);

int Count(const Screenshot& s, const CRect& box, COLORREF colour) {
  int found = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) found += s.Pixel(x, y) == colour;
  }
  return found;
}

// Pixels in any alert kind's colour: the type and value cells.
int AlertKindPixels(const Screenshot& s, const CRect& box) {
  const COLORREF kinds[] = {0x0000E3, 0x2BA72F, 0x336EE7, 0xE09F00, 0x36AAFF, 0x00FFFF, 0x6E63C3, 0x8EC891};
  int found = 0;
  for (COLORREF kind : kinds) found += Count(s, box, kind);
  return found;
}

class DeskListPagesScreenTest : public DeskProgramTest {
 protected:
  void Click(int x, int y, const char* how = "click 1") {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " " + how));
  }
};

TEST_F(DeskListPagesScreenTest, ValueAndMonitoringPagesShowTheirListsMaximised) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "lists");
  Screenshot s;
  ASSERT_NO_FATAL_FAILURE(Click(55, 378));  // 价值排行
  EXPECT_TRUE(screen_.ShootUntil(
      [](const Screenshot& x) {
        return Count(x, kLeftHalf, kCompositeBar) > 1000 && Count(x, kRightHalf, kCompositeBar) > 200;
      },
      &s, "lists-value"))
      << Output("desk.out");

  ASSERT_NO_FATAL_FAILURE(Click(268, 39));  // its tab 价值排行
  EXPECT_TRUE(screen_.ShootUntil(
      [](const Screenshot& x) { return Count(x, kPage, kProfitBar) > 1000 && Count(x, kPage, kValuationBar) > 1000; },
      &s, "lists-ranking"));

  // A double-click on the first row opens its stock in the stock view,
  // which asks for its ticks.
  standin_.ClearRequests();
  ASSERT_NO_FATAL_FAILURE(Click(300, 88, "click --repeat 2 --delay 80 1"));
  EXPECT_TRUE(WaitUntil([&] { return !standin_.RequestsOfType(DT_TICKS).empty(); }, std::chrono::seconds(60)))
      << Output("desk.out");

  ASSERT_NO_FATAL_FAILURE(Click(55, 258));  // 盯盘: the stand-in's alerts in their kinds' colours
  EXPECT_TRUE(
      screen_.ShootUntil([](const Screenshot& x) { return AlertKindPixels(x, kPage) > 300; }, &s, "lists-alerts"));
  ASSERT_NO_FATAL_FAILURE(Click(268, 39));  // 董监高异动
  EXPECT_TRUE(
      screen_.ShootUntil([](const Screenshot& x) { return Count(x, kPage, kRise) > 50 && Count(x, kPage, kFall) > 50; },
                         &s, "lists-insiders"));
  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

TEST_F(DeskListPagesScreenTest, TheCompactStripShowsTheBestRatedAlone) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartDesk("desk.out");
  ASSERT_TRUE(desk->Started());
  Screenshot s;
  ASSERT_TRUE(screen_.ShootUntil([](const Screenshot& x) { return !Black(x.Pixel(150, 14)); }, &s, "compact"))
      << Output("desk.out");
  ASSERT_NO_FATAL_FAILURE(Click(110, 40));  // 选股
  ASSERT_NO_FATAL_FAILURE(Click(160, 63));  // the second strip's 价值排行
  // Its rows' codes and names (the bars lie right of the narrow window).
  EXPECT_TRUE(screen_.ShootUntil([](const Screenshot& x) { return Count(x, kCompactPage, kCodeColour) > 300; }, &s,
                                 "compact-value"))
      << Output("desk.out");
  ASSERT_NO_FATAL_FAILURE(Click(281, 14));  // the compact title's close button
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
}

}  // namespace
}  // namespace kiv::test
