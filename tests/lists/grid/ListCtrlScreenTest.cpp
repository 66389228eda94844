// The grid on the real SDL display under Xvfb, once: after a click on a
// column header the screen shows the black header with the red "↓", the
// striped rows and the vertical scroll bar's thumb.
#include <gtest/gtest.h>

#include <vector>

#include "tests/lists/GridTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv::test {
namespace {

class ListCtrlScreenTest : public GridTest {
 protected:
  void TearDown() override {
    grid_.reset();
    ResetWindowSystemForTesting();  // every window goes before the display
    screen_.Close();
    GridTest::TearDown();
  }
  bool ParentAtSetUp() override { return false; }  // the display first, then the windows

  XvfbScreen screen_;
  std::unique_ptr<Grid> grid_;
};

TEST_F(ListCtrlScreenTest, ShowsTheSortedGridOnTheSdlDisplay) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(800, 600));
  OpenParent();
  grid_ = Make(CRect(0, 0, 400, 300));
  Columns(*grid_, {"", "名称", "涨幅"});
  std::vector<std::vector<KivListCell>> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({IntCell(0), TextCell("甲"), FloatCell(i * 0.25f)});
  Fill(*grid_, rows);
  PumpPendingMessages();
  const int h = grid_->HeaderHeight();
  ASSERT_GT(h, 0);
  // The click as the window system delivers it.
  grid_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, h / 2));
  grid_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, h / 2));
  ASSERT_EQ(grid_->GetSortKey(), 3);

  CPoint origin(0, 0);
  grid_->ClientToScreen(&origin);
  const int rowH = grid_->RowHeight();
  const int barX = origin.x + 400 - CKivListCtrl::kScrollBarSize - 1 + 5;
  const int thumbY = origin.y + h + grid_->ArrowSize() + 1;
  auto shows = [&](const Screenshot& s) {
    bool mark = false;
    for (int y = origin.y + 2; y < origin.y + h && !mark; ++y) {
      for (int x = origin.x + 120; x < origin.x + 180 && !mark; ++x)
        mark = s.Pixel(x, y) == CKivListCtrl::kDescendingMark;
    }
    return mark && s.Pixel(origin.x + 3, origin.y + h / 2) == CKivListCtrl::kHeaderBack &&
           s.Pixel(origin.x + 4, origin.y + h + rowH / 2) == CKivListCtrl::kEvenRow &&
           s.Pixel(origin.x + 4, origin.y + h + rowH + rowH / 2) == CKivListCtrl::kOddRow &&
           s.Pixel(barX, thumbY) == CKivListCtrl::kThumb;
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(shows, &shot));
}

}  // namespace
}  // namespace kiv::test
