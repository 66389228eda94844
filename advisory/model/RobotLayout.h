// Where the robot page puts its children: a pure function of the client
// width W and height H, the tab strip's height S (its background bitmap's)
// and, for the overview tabs' text inset, the screen's width.
//
// With F = W / 5, G = H / 5, X = W - F - 1 (the left area's right edge) and
// R = W - F + 1 (the right column's left edge):
//   - first (the layout right after creation): the overview's panes, the
//     ranking from the top, the captions placed but hidden;
//   - overview: income table, position panel, period tabs, ranking below
//     the position panel, curve, the two captions and the showcase lists;
//   - detail (one robot): account, catch-rise and avoid-fall panels in the
//     right column, the holdings list, the detail tabs, the curve and the
//     three buttons; the trade lists hidden until a button shows one in
//     the trade-list rectangle.
// Every pane not named in a layout is hidden by it. Plain functions.
#pragma once

#include <array>
#include <cstddef>

namespace kiv::robots {

enum class RobotPane {
  kIncome,
  kPosition,
  kOverviewTabs,  // 904
  kRanking,
  kCurve,
  kRiseCaption,   // 912, over the caught rises
  kFallCaption,   // 913
  kRiseShowcase,  // "Valuefloat1"
  kFallShowcase,  // "Valuefloat2"
  kAccount,
  kRisePanel,   // 902
  kFallPanel,   // 901
  kHoldings,    // 906
  kDetailTabs,  // 905
  kRiseButton,  // 585 "抓住大涨"
  kFallButton,  // 586 "避免大跌"
  kAllButton,   // 587 "所有交易"
  kRiseTrades,  // 907
  kFallTrades,  // 908
  kAllTrades,   // 909
  kCount
};

struct RobotRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const RobotRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

struct RobotPanePlace {
  bool moved = false;  // placed at rect
  bool shown = false;
  RobotRect rect;
};

enum class RobotLayoutMode { kFirst, kOverview, kDetail };

using RobotLayout = std::array<RobotPanePlace, static_cast<size_t>(RobotPane::kCount)>;

RobotLayout LayOutRobotPage(RobotLayoutMode mode, int width, int height, int tabHeight);

// The rectangle a trade-list button moves its list to.
RobotRect RobotTradeListRect(int width, int height, int tabHeight);

// Where the panes start that are placed once, at creation: the showcase
// lists (which every overview shows where they are) and the position panel.
RobotRect RobotShowcaseRect(bool fallSide, int width, int height, int tabHeight);

// The text inset of the overview tabs (116 on a screen exactly 1024 pixels
// wide, else 212) and of the detail tabs.
int RobotOverviewTabInset(int screenWidth);
constexpr int kRobotDetailTabInset = 20;

// The place of one pane; the layout must outlive the reference.
inline const RobotPanePlace& PlaceOf(const RobotLayout& layout, RobotPane pane) {
  return layout[static_cast<size_t>(pane)];
}
const RobotPanePlace& PlaceOf(RobotLayout&& layout, RobotPane pane) = delete;  // would dangle

}  // namespace kiv::robots
