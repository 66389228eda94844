/*
 * Fills a RobotLayout array that starts with every pane hidden and unmoved. Place records a pane's
 * rectangle and visibility, and Show only makes a pane visible where it already stands. Each mode
 * calls these for its own panes, and RobotShowcaseRect gives the spot where the showcase lists
 * stay.
 */
#include "advisory/model/RobotLayout.h"

namespace kiv::robots {

namespace {

void Place(RobotLayout& layout, RobotPane pane, int x, int y, int width, int height, bool shown = true) {
  RobotPanePlace& p = layout[static_cast<size_t>(pane)];
  p.moved = true;
  p.shown = shown;
  // moved tells the caller to move the pane to rect; panes that only Show touches keep moved
  // false.
  p.rect = RobotRect{x, y, width, height};
}

void Show(RobotLayout& layout, RobotPane pane) { layout[static_cast<size_t>(pane)].shown = true; }

}  // namespace

RobotRect RobotShowcaseRect(bool fallSide, int width, int height, int tabHeight) {
  const int f = width / 5;
  const int x = width - f - 1;
  const int y0 = tabHeight + 66;
  const int top = y0 + 4 * (height - y0) / 5 + 6;
  const int bottom = height - tabHeight - 2;
  const int m = x - x / 2;
  // With W 1000, H 600, S 20: x 799, top 503, bottom 578, m 400, so the rise list is {0, 503, 399,
  // 75} and the fall list is {400, 503, 399, 75}.
  return fallSide ? RobotRect{m, top, x - m, bottom - top} : RobotRect{0, top, m - 1, bottom - top};
}

RobotLayout LayOutRobotPage(RobotLayoutMode mode, int width, int height, int tabHeight) {
  const int w = width, h = height, s = tabHeight;
  const int f = w / 5, g = h / 5;
  const int x = w - f - 1, r = w - f + 1;
  // The array is value-initialised, so every pane not placed or shown below stays hidden.
  RobotLayout layout{};
  if (mode == RobotLayoutMode::kDetail) {
    Place(layout, RobotPane::kAccount, r, 0, f - 1, h - 4 * h / 5 - 1);
    Place(layout, RobotPane::kRisePanel, r, g + 1, f - 1, (h - 2 * h / 5 - 1) - (g + 1));
    Place(layout, RobotPane::kFallPanel, r, 3 * h / 5 + 1, f - 1, (h - s) - (3 * h / 5 + 1));
    Place(layout, RobotPane::kHoldings, 0, 0, x, (h - s - 66) / 5 - 1);
    // The tabs end at X - 195, where the all-trades button starts; the three 65-wide buttons fill
    // the rest up to X.
    Place(layout, RobotPane::kDetailTabs, 0, (h - s - 67) / 5, w - f - 196, s + 1);
    Place(layout, RobotPane::kCurve, 1, g + 6, x - 1, (h - s) - (g + 6));
    const int buttonY = (h - s - 66) / 5;
    Place(layout, RobotPane::kRiseButton, x - 65, buttonY, 65, s - 3);
    Place(layout, RobotPane::kFallButton, x - 130, buttonY, 65, s - 3);
    Place(layout, RobotPane::kAllButton, x - 195, buttonY, 65, s - 3);
    return layout;
  }
  // With H 600 and S 20: the income table is 101 high, the tabs sit at y 102, and the overview's
  // ranking starts at y 121.
  const int incomeHeight = (h - s - 66) / 5 - 1;
  const int belowTabs = incomeHeight + s;
  Place(layout, RobotPane::kIncome, 0, 0, x, incomeHeight);
  Place(layout, RobotPane::kPosition, r, 0, f - 1, belowTabs);
  Place(layout, RobotPane::kOverviewTabs, 0, (h - s - 67) / 5, x, s);
  if (mode == RobotLayoutMode::kFirst) {
    // In the first layout the ranking runs from the top, over the position panel's place in the
    // column.
    Place(layout, RobotPane::kRanking, r, 0, f - 1, h - s);
  } else {
    Place(layout, RobotPane::kRanking, r, belowTabs, f - 1, h - s - belowTabs);
  }
  Place(layout, RobotPane::kCurve, 1, g + 6, x - 1, (4 * h / 5 - 1) - (g + 6));
  const bool captions = mode == RobotLayoutMode::kOverview;
  Place(layout, RobotPane::kRiseCaption, 0, 4 * h / 5 - 1, (w - f) / 2 - 1, s + 2, captions);
  Place(layout, RobotPane::kFallCaption, (w - f) / 2, 4 * h / 5 - 1, (w - f) - (w - f) / 2, s + 2, captions);
  Show(layout, RobotPane::kRiseShowcase);
  Show(layout, RobotPane::kFallShowcase);
  return layout;
}

RobotRect RobotTradeListRect(int width, int height, int tabHeight) {
  const int f = width / 5, g = height / 5;
  const int x = width - f - 1;
  // The list starts one pixel below the detail curve's top (G + 6) and ends at the tab strip.
  return RobotRect{1, g + 7, x - 1, (height - tabHeight) - (g + 7)};
}

// Only a width of exactly 1024 gets the narrow inset.
int RobotOverviewTabInset(int screenWidth) { return screenWidth == 1024 ? 116 : 212; }

}  // namespace kiv::robots
