// The ranking pages in the running program against the stand-in, as a user
// meets them in the maximised window: "排行榜" lists the Shanghai A shares
// in the rise and fall colours; "推荐" shows the long pool beside its
// pre-selection, and its third tab the three return-rate lists side by
// side; "热点板块" ranks the industries, a sector double-clicked opens in
// the stock view with its member grid, and Esc from a member opened there
// leads back to the sector page. Each once on the SDL display.
#include <gtest/gtest.h>

#include <string>

#include "lists/common/ListPage.h"
#include "net/DataTypes.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"

namespace kiv::test {
namespace {

// A sector: every sector's view has the same layout, its member grid at
// the right.
constexpr StockId kSectorShown = MakeStockId(880001, kMarketFourthBoard);

// The page buttons of the maximised window's left column.
const CPoint kPoolButton(55, 197);
const CPoint kGenreButton(55, 438);
const CPoint kRiseButton(55, 557);

class DeskRankingPagesScreenTest : public DeskDrawnTest {
 protected:
  void Click(CPoint p) {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
  }
  // Rise- and fall-coloured pixels in a part of the page.
  static int Coloured(const Screenshot& s, const CRect& box) {
    return DeskColourCount(s, box, UiTheme().clrRise) + DeskColourCount(s, box, UiTheme().clrFall);
  }
  static CRect Page() { return DeskViewRect(); }
  // The page's strip shows items items, the chosen one in the selected
  // colour, the others in the theme's text colour, and nothing after them. A page's own strip
  // tells it from the page shown before it, which may still be on the
  // screen just after a page button's click.
  static bool StripShows(const Screenshot& s, int chosen, int items) {
    const CRect page = Page();
    for (int i = 0; i <= items; ++i) {
      const CRect item(page.left + i * kPageTabItemWidth + 2, page.top + 2, page.left + (i + 1) * kPageTabItemWidth - 4,
                       page.top + 18);
      const int selected = DeskColourCount(s, item, kPageTabSelectedText);
      const int other = DeskColourCount(s, item, UiTheme().clrText);
      const bool ok = i == items ? selected + other == 0 : i == chosen ? selected > 50 : other > 50;
      if (!ok) return false;
    }
    return true;
  }
  // The lower part of the page: the watch list's three rows never reach it.
  static CRect LowerPage() {
    const CRect page = Page();
    return CRect(page.left, page.top + 300, page.right, page.bottom);
  }
  // Pixels of a grid's row stripes in the page's left half: the sector
  // list shows them there, the stock view's chart does not.
  static int Stripes(const Screenshot& s) {
    return DeskColourCount(s, Half(0), 0x0F0F0F) + DeskColourCount(s, Half(0), 0x181818);
  }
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

  // Each page is waited for by what only it shows, with its rows: the
  // page before it may still be on the screen just after the click.
  Click(kRiseButton);
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& s) { return StripShows(s, 0, 7) && Coloured(s, LowerPage()) > 200; },
                         &shot, "ranking-rise"))
      << Output("desk.out");

  Click(kPoolButton);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return StripShows(s, 0, 5) && Coloured(s, Half(0)) > 50 && Coloured(s, Half(1)) > 50;
      },
      &shot, "ranking-pools"))
      << Output("desk.out");

  // The strip's third item: the return rates of the quarter, half year and year.
  Click(CPoint(Page().left + 2 * kPageTabItemWidth + 53, Page().top + 10));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return StripShows(s, 2, 5) && Coloured(s, Third(0)) > 50 && Coloured(s, Third(1)) > 50 &&
               Coloured(s, Third(2)) > 50;
      },
      &shot, "ranking-returns"))
      << Output("desk.out");

  // The sectors: three classifications, the industries' rows under them.
  // The strip may paint before the list beneath it, over which the page
  // before still shows: the list's own row stripes are waited for too, so
  // that the double-click below meets its rows.
  Click(kGenreButton);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return StripShows(s, 0, 3) && Coloured(s, Page()) > 100 && Stripes(s) >= 100; }, &shot,
      "ranking-sectors"))
      << Output("desk.out");

  // The top sector double-clicked opens in the stock view; Esc leads back.
  standin_.ClearRequests();
  const CPoint topRow(Page().left + 20, Page().top + 20 + 20 + 10);
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(topRow.x) + " " + std::to_string(topRow.y) +
                  " click 1 sleep 0.3 click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(WaitUntil([&] {
    for (const standin::LoggedRequest& r : standin_.Requests()) {
      KivNetPack payload(r.payload);
      if (StockMarket(static_cast<StockId>(payload.GetInt32(FIELD_STOCK_ID, 0))) == kMarketFourthBoard) return true;
    }
    return false;
  })) << Output("desk.out");
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Stripes(s) < 100; }, &shot, "ranking-sector-view"))
      << Stripes(shot);
  // A member opened from the sector's member grid; Esc from it leads back
  // to the sector page.
  const CRect members = DeskViewOnScreen(DeskViewLayout(kSectorShown, 0).children[kViewIndustryList].rect);
  int rowHeight = 0;
  DeskTextWidth(UiTheme().lfNormal, "国", &rowHeight);
  rowHeight += 5;
  const CPoint member(members.left + 30, members.top + rowHeight + 5 + rowHeight / 2);
  // The members come in a reply of their own, after the chart: a
  // double-click on a grid still empty opens nothing. The grid's odd rows
  // show once it holds two rows.
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return DeskColourCount(s, members, 0x181818) > 100; },
                                 &shot, "ranking-sector-members"))
      << Output("desk.out");
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(member.x) + " " + std::to_string(member.y) +
                  " click 1 sleep 0.3 click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(WaitUntil([&] {
    for (const standin::LoggedRequest& r : standin_.Requests()) {
      KivNetPack payload(r.payload);
      const StockId stock = static_cast<StockId>(payload.GetInt32(FIELD_STOCK_ID, 0));
      if (stock != 0 && StockMarket(stock) != kMarketFourthBoard) return true;
    }
    return false;
  })) << Output("desk.out");
  ASSERT_TRUE(Xdo("key Escape"));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Stripes(s) > 5000 && Coloured(s, Page()) > 100; },
                                 &shot, "ranking-sectors-again"))
      << Output("desk.out");

  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

}  // namespace
}  // namespace kiv::test
