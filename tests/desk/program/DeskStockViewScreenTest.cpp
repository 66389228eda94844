// The stock view in the running program, as a user sees it: RYKIVDesk on a
// private X server against the stand-in at a trading day's 14:05, the demo
// user logged in, the main window maximised and 600000 (or an option)
// opened as another program asks the terminal to open a stock. Where things
// must be is computed the way the program computes it (the view's layout,
// the chart's geometry, the fonts' metrics), the bars are fetched from the
// same stand-in, and the screen is read back.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "chart/engine/ChartBarDecoders.h"
#include "chart/engine/KLineChartGeometry.h"
#include "chart/engine/KLineViewState.h"
#include "chart/indicators/IndicatorIds.h"
#include "chart/indicators/IndicatorStyle.h"
#include "chart/view/StockViewIds.h"
#include "chart/view/StockViewLayout.h"
#include "data/CachePath.h"
#include "net/DataTypes.h"
#include "net/NetService.h"
#include "platform/gdi/DC.h"
#include "platform/sys/SingleInstance.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::test {
namespace {

constexpr StockId k600000 = MakeStockId(600000, kMarketShanghai);
constexpr COLORREF kCrosshair = 0x555555;
constexpr COLORREF kFirstAverage = 0x0BFFFF;  // MA5's colour

class DeskStockViewScreenTest : public DeskDrawnTest {
 protected:
  CRect ViewRect() const { return DeskViewRect(); }
  StockViewLayoutResult Layout(StockId stock, int item, int stockMode = 1) const {
    return DeskViewLayout(stock, item, stockMode);
  }
  CRect OnScreen(const CRect& inView) const { return DeskViewOnScreen(inView); }
  // The price plot of a chart of this screen rectangle.
  static KLinePlots Plots(const CRect& chart) {
    int labelHeight = 0;
    const int margin = DeskTextWidth(UiTheme().lfSmall, "20000000", &labelHeight) + 2;
    return LayoutKLinePlots(CRect(0, 0, chart.Width(), chart.Height()), margin);
  }
  // The period strip's item i on the screen: text-sized items in the small
  // font, 20 wider than their captions, a 2-pixel separator between.
  CRect PeriodTabItem(const CRect& strip, int item) const {
    static const char* const kTexts[] = {"分时",   "日K",   "1分钟", "5分钟", "15分钟",
                                         "30分钟", "1小时", "周K",   "月K",   "F10"};
    int x = strip.left;
    for (int i = 0; i < item; ++i) x += 20 + DeskTextWidth(UiTheme().lfSmall, kTexts[i]) + 1 + 2;
    return CRect(x, strip.top, x + 20 + DeskTextWidth(UiTheme().lfSmall, kTexts[item]), strip.bottom);
  }
  // Whether the view shows its day chart's strip: 日K in the selected
  // item's colour at its place. The quote strip's coloured figures alone
  // do not tell, since the page before may have some at the same place.
  bool ShowsDayStrip(const Screenshot& s, const StockViewLayoutResult& day) const {
    static const std::vector<CPoint> ink = DeskTextInk(UiTheme().lfSmall, "日K", kViewTabSelectedText);
    return DeskTextShown(s, PeriodTabItem(OnScreen(day.children[kViewPeriodTab].rect), 1), ink, kViewTabSelectedText);
  }
  // Opens a stock as another program asks the running terminal to: the
  // StockId in decimal through the single-instance channel. The answer may
  // take a while when sanitized programs share a loaded machine; a refusal
  // shows what the terminal printed (a program that died answers nothing).
  void OpenFromOutside(StockId stock) {
    ASSERT_EQ(SendOpen(std::to_string(stock)), InstanceSendResult::kDelivered) << Output("desk.out");
  }
  void ClickAt(CPoint p, int button = 1) {
    ASSERT_TRUE(
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click " + std::to_string(button)));
  }
  // Clicks a period strip's item and waits until the strip shows it
  // selected (the pointer moved off it, so that no hover look counts): the
  // view has then laid itself out for the period, and a click that follows
  // finds its buttons where that layout puts them.
  void SelectPeriod(const CRect& item, const std::string& name) {
    Screenshot before;
    ASSERT_TRUE(screen_.Shoot(&before, name + "-before"));
    ClickAt(item.CenterPoint());
    ASSERT_TRUE(Xdo("mousemove 600 14"));  // the maximised title bar
    Screenshot shot;
    ASSERT_TRUE(screen_.ShootUntil(
        [&](const Screenshot& s) {
          int differ = 0;
          for (int y = item.top; y < item.bottom; ++y) {
            for (int x = item.left; x < item.right; ++x) differ += s.Pixel(x, y) != before.Pixel(x, y) ? 1 : 0;
          }
          return differ > item.Width();
        },
        &shot, name))
        << Output("desk.out");
  }

  // 600000's day bars as the stand-in serves them.
  void FetchBars() {
    CNetService net{NetTimings::Fast()};
    ASSERT_TRUE(net.AddServer("127.0.0.1", standin_.MarketPort(), "test"));
    std::atomic<bool> done{false};
    std::mutex mutex;
    ASSERT_TRUE(net.RequestKLine(
        [&](KivNetPack& reply, const uint32_t&, const uint32_t&) {
          StockId stock = 0;
          KivNetPack bars;
          std::lock_guard<std::mutex> hold(mutex);
          bars_.SetDataType(kDataTypeDay);
          if (OpenBarReply(reply, stock, bars)) AddReplyBars(bars, kDataTypeDay, &bars_);
          done = true;
          return true;
        },
        kDataTypeDay, k600000, 0, 20480));
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    net.Shutdown();
    std::lock_guard<std::mutex> hold(mutex);
    ASSERT_GT(bars_.GetCount(), 200);
  }

  // How many of the visible candles show the colour the chart gives them,
  // in their columns of the price plot. With the short-term marks on (as the
  // view opens) the chart colours by the served signal: a buy or holding bar
  // and the bars after it in the rise colour, a sell or empty one and those
  // after it in the fall colour; before the first signal by the bar's own
  // direction.
  struct CandleCount {
    int checked = 0;
    int shown = 0;
  };
  CandleCount Candles(const Screenshot& s, const CRect& chart, int level) const {
    const KLinePlots plots = Plots(chart);
    const int count = bars_.GetCount();
    const int visible = std::min(count, ZoomVisibleBars(plots.price.Width(), level));
    CandleCount c;
    int running = 0;
    for (int slot = 0; slot < visible; ++slot) {
      const int k = count - visible + slot;
      const KLineBar& bar = bars_.Bar(k);
      const uint32_t signal = bars_.Flags(k) & 0xF;
      if (signal == 1 || signal == 4) running = 1;
      if (signal == 2 || signal == 3) running = 2;
      COLORREF want;
      if (running != 0) {
        want = running == 1 ? kRise : kFall;
      } else if (std::abs(bar.close - bar.open) >= 0.01f * bar.close) {
        want = bar.close > bar.open ? kRise : kFall;
      } else {
        continue;  // flat: its colour depends on the bar before
      }
      const KLineBarEdges e = BarEdgesAt(plots.price.left, slot, level);
      bool found = false;
      for (int x = e.x0; x <= e.x1 && !found; ++x) {
        for (int y = plots.price.top + 1; y < plots.price.bottom && !found; ++y) {
          found = s.Pixel(chart.left + x, chart.top + y) == want;
        }
      }
      ++c.checked;
      c.shown += found ? 1 : 0;
    }
    return c;
  }

  CKLineSeries bars_;
};

TEST_F(DeskStockViewScreenTest, OpensAStockWithItsChartPaneAndMenuDialogs) {
  ASSERT_NO_FATAL_FAILURE(FetchBars());
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  // Logged in by itself; maximised from the title bar.
  std::unique_ptr<DeskProcess> desk;
  ASSERT_NO_FATAL_FAILURE(desk = StartMaximised("desk.out", "view"));
  Screenshot shot;

  // 600000 opened: the view on the day chart.
  ASSERT_NO_FATAL_FAILURE(OpenFromOutside(k600000));
  const StockViewLayoutResult day = Layout(k600000, 1);
  const CRect chart = OnScreen(day.children[kViewChart].rect);
  const CRect pane = OnScreen(day.children[kViewIndexPane].rect);
  const int level = KLineViewState().zoomLevel;
  CRect paneLines = pane;
  paneLines.bottom -= kIndexTabHeight;
  const CRect strip = OnScreen(day.children[kViewPeriodTab].rect);
  // The chart, the indicator pane and the period strip paint one after the
  // other: wait for the pane's lines and tabs and the strip as well as the
  // candles.
  auto paneShown = [&](const Screenshot& s) {
    if (Black(s.Pixel(strip.left + 3, strip.top + kDeskViewTabHeight / 2))) return false;
    for (int i = 0; i < 3; ++i) {
      if (DeskColourCount(s, paneLines, kIndexLineColors[i]) <= 30) return false;
    }
    return !Black(s.Pixel(pane.CenterPoint().x, pane.bottom - kIndexTabHeight / 2));
  };
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        const CandleCount c = Candles(s, chart, level);
        return c.checked > 20 && c.shown >= c.checked * 9 / 10 && paneShown(s);
      },
      &shot, "view-600000"))
      << "the candles, the pane's KDJ lines and tabs, the period strip\n"
      << Output("desk.out");
  // The status bar's index figures still show under the view.
  EXPECT_GE(IndexFigurePixels(shot, CRect(ViewRect().left, ViewRect().bottom + 2, kScreenWidth, kScreenHeight)), 5);
  // The first average in its colour.
  const KLinePlots plots = Plots(chart);
  CRect price = plots.price;
  price.OffsetRect(chart.TopLeft());
  EXPECT_GT(DeskColourCount(shot, price, kFirstAverage), 100);
  // The period strip under the quote strip's place.
  EXPECT_TRUE(Black(shot.Pixel(strip.left + 3, strip.top - 10)));

  // A click in the chart: the crosshair down the clicked column, the
  // information panel at the chart's left.
  const CPoint click(price.left + price.Width() / 2, price.top + price.Height() / 2);
  ClickAt(click);
  const CRect panelEdge(chart.left + 1, chart.top + 2, chart.left + 2, chart.top + 40);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, CRect(click.x, price.top + 2, click.x + 1, price.bottom - 2), kCrosshair) >
                   (price.Height() - 4) * 8 / 10 &&
               DeskColourCount(s, panelEdge, kCrosshair) >= 36;
      },
      &shot, "view-crosshair"));

  // 5分钟 and 周K switch the chart: the requests reach the stand-in, and the
  // plot shows other bars.
  const std::vector<COLORREF> dayPicture = [&] {
    std::vector<COLORREF> p;
    for (int x = price.left; x < price.right; x += 3) p.push_back(shot.Pixel(x, price.top + price.Height() / 3));
    return p;
  }();
  const CRect five = PeriodTabItem(strip, 3);
  ClickAt(five.CenterPoint());
  ASSERT_TRUE(WaitUntil([&] { return !standin_.RequestsOfType(20000018).empty(); }, std::chrono::seconds(60)));
  const CRect week = PeriodTabItem(OnScreen(Layout(k600000, 3).children[kViewPeriodTab].rect), 7);
  ClickAt(week.CenterPoint());
  ASSERT_TRUE(WaitUntil([&] { return !standin_.RequestsOfType(20000022).empty(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        int differ = 0;
        size_t i = 0;
        for (int x = price.left; x < price.right; x += 3, ++i) {
          differ += s.Pixel(x, price.top + price.Height() / 3) != dayPicture[i] ? 1 : 0;
        }
        return differ > 10;
      },
      &shot, "view-week"));
  // Back to the day chart.
  const CRect dayItem = PeriodTabItem(OnScreen(Layout(k600000, 7).children[kViewPeriodTab].rect), 1);
  ASSERT_NO_FATAL_FAILURE(SelectPeriod(dayItem, "view-day-again"));

  // Enlarge: chart and pane across the whole width; restore: back.
  const CRect enlarge = OnScreen(day.children[kViewButtonEnlarge].rect);
  ClickAt(enlarge.CenterPoint());
  const StockViewLayoutResult big = Layout(k600000, 1, 2);
  const CRect bigChart = OnScreen(big.children[kViewChart].rect);
  const CRect bigPane = OnScreen(big.children[kViewIndexPane].rect);
  const CRect rightOfNormal(pane.right + 5, bigPane.top, bigPane.right, bigPane.bottom - kIndexTabHeight);
  // The chart and the pane repaint one after the other: wait for both, the
  // pane's lines across the width included.
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        const CandleCount c = Candles(s, bigChart, std::max(level - 2, 0));
        return c.checked > 20 && c.shown >= c.checked * 9 / 10 &&
               DeskColourCount(s, rightOfNormal, kIndexLineColors[0]) > 10;
      },
      &shot, "view-enlarged"))
      << "the chart and the pane span the width\n"
      << Output("desk.out");
  const CRect restore = OnScreen(big.children[kViewButtonRestore].rect);
  ClickAt(restore.CenterPoint());
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        const CandleCount c = Candles(s, chart, level);
        return c.checked > 20 && c.shown >= c.checked * 9 / 10 &&
               DeskColourCount(s, rightOfNormal, kIndexLineColors[0]) == 0;
      },
      &shot, "view-restored"));

  // 区间统计: a right-button drag over the chart, then the menu's first item:
  // the dialog with its counts.
  const int y = price.top + price.Height() / 2;
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(price.left + 60) + " " + std::to_string(y) + " mousedown 3"));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(price.left + 260) + " " + std::to_string(y)));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(price.left + 262) + " " + std::to_string(y) + " mouseup 3"));
  ClickAt(CPoint(price.left + 262 + 30, y + 12));
  const CRect dialog(kScreenWidth / 3, kScreenHeight / 2 - 200, kScreenWidth / 3 + 270, kScreenHeight / 2 + 120);
  const CRect counts(dialog.left + 170, dialog.top + 30, dialog.right - 5, dialog.top + 230);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return !Black(s.Pixel(dialog.left + 40, dialog.top + 8)) && DeskColourCount(s, counts, UiTheme().clrText) > 50;
      },
      &shot, "view-interval"))
      << Output("desk.out");
  // Closed from its title band's close button. The click is the program's
  // to take before another process's request comes, which a dialog still
  // open would answer busy: the dialog's band is gone first.
  const COLORREF band = shot.Pixel(dialog.left + 40, dialog.top + 8);
  ClickAt(CPoint(dialog.right - 5 - 10, dialog.top + 11));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return s.Pixel(dialog.left + 40, dialog.top + 8) != band; },
                                 &shot, "view-interval-closed"))
      << Output("desk.out");

  // 880001, a sector: its own strip at the top, no period strip.
  ASSERT_NO_FATAL_FAILURE(OpenFromOutside(MakeStockId(880001, kMarketFourthBoard)));
  const StockViewLayoutResult sector = Layout(MakeStockId(880001, kMarketFourthBoard), 0);
  const CRect sectorStrip = OnScreen(sector.children[kViewSectorTab].rect);
  const CRect sectorChart = OnScreen(sector.children[kViewChart].rect);
  // Its chart in the left two thirds, nothing of the period strip's (the
  // stock's view before had its strip and candles there too).
  const CPoint periodStripPoint(strip.left + 3, strip.top + kDeskViewTabHeight / 2);
  auto noPeriodStrip = [&](const Screenshot& s) {
    return Black(s.Pixel(periodStripPoint.x, periodStripPoint.y)) || sectorChart.PtInRect(periodStripPoint);
  };
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return !Black(s.Pixel(sectorStrip.left + 3, sectorStrip.top + kDeskViewTabHeight / 2)) && noPeriodStrip(s) &&
               DeskColourCount(s, sectorChart, kRise) + DeskColourCount(s, sectorChart, kFall) > 200;
      },
      &shot, "view-sector"))
      << Output("desk.out");
  EXPECT_FALSE(standin_.RequestsOfType(DT_STOCK_INDUSTRY).empty());

  // Closed from the title bar.
  CloseMaximised(*desk, "desk.out");
}

TEST_F(DeskStockViewScreenTest, ShowsTheTimeSharePageWithItsQuotePanes) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  std::unique_ptr<DeskProcess> desk;
  ASSERT_NO_FATAL_FAILURE(desk = StartMaximised("desk.out", "tick"));
  Screenshot shot;
  ASSERT_NO_FATAL_FAILURE(OpenFromOutside(k600000));
  // Opened from outside on the day chart, the quote strip above it.
  const StockViewLayoutResult day = Layout(k600000, 1);
  const CRect dayQuote = OnScreen(day.children[StockViewSlot(StockViewPaneKind::kQuoteStrip)].rect);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return ShowsDayStrip(s, day) && DeskColourCount(s, dayQuote, kRise) + DeskColourCount(s, dayQuote, kFall) > 10;
      },
      &shot, "tick-day"))
      << Output("desk.out");
  ASSERT_NO_FATAL_FAILURE(
      SelectPeriod(PeriodTabItem(OnScreen(day.children[kViewPeriodTab].rect), 0), "tick-time-share-tab"));

  // The time-share page: the tick chart with its price line, average line
  // and volume bars, the book with its volumes, the trades and the quote
  // strip in the colours of their prices.
  const StockViewLayoutResult page = Layout(k600000, 0);
  const CRect tick = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kTickPane)].rect);
  const CRect book = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kOrderBook)].rect);
  const CRect trades = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kTradeList)].rect);
  const CRect quote = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kQuoteStrip)].rect);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, tick, UiTheme().clrHighlight) > 200 &&
               DeskColourCount(s, tick, UiTheme().clrText) > 200 &&
               DeskColourCount(s, book, UiTheme().clrHighlight) > 20 &&
               DeskColourCount(s, trades, kRise) + DeskColourCount(s, trades, kFall) > 20 &&
               DeskColourCount(s, quote, kRise) + DeskColourCount(s, quote, kFall) > 10;
      },
      &shot, "view-time-share"))
      << Output("desk.out");
  EXPECT_EQ(shot.Pixel(book.left, book.CenterPoint().y), UiTheme().clrGrid) << "the book's frame";
  // The book asks again while shown (every 5 s on the program's clock).
  ASSERT_TRUE(WaitUntil([&] { return standin_.RequestsOfType(20000043).size() >= 2; }, std::chrono::seconds(60)));

  CloseMaximised(*desk, "desk.out");
}

// An option is served over HTTP, here 2 s late. Opened from outside, its
// book shows the days to expiry under "存续期" and its trades a "性质"
// column; while the book's next fetch is held unanswered the window still
// follows the user's clicks.
TEST_F(DeskStockViewScreenTest, ShowsAnOptionsBookAndTradesAndKeepsRespondingWhileTheyAreFetched) {
  for (const char* endpoint : {"/data&8193&", "/data&8194&", "/data&8195&"}) {
    standin_.Http().DelayEndpoint(endpoint, std::chrono::seconds(2));
  }
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "option");
  const StockId option = MakeStockId(1, kMarketHttp);
  ASSERT_NO_FATAL_FAILURE(OpenFromOutside(option));
  // Opened on the day chart, the quote strip above it; then 分时.
  const StockViewLayoutResult opened = Layout(option, 1);
  const CRect quote = OnScreen(opened.children[StockViewSlot(StockViewPaneKind::kQuoteStrip)].rect);
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return ShowsDayStrip(s, opened) && DeskColourCount(s, quote, kRise) + DeskColourCount(s, quote, kFall) > 10;
      },
      &shot, "option-day"))
      << Output("desk.out");
  // The time-share page's book and trades look like the day page's: wait for
  // the strip to show 分时 rather than for them.
  ASSERT_NO_FATAL_FAILURE(
      SelectPeriod(PeriodTabItem(OnScreen(opened.children[kViewPeriodTab].rect), 0), "option-time-share-tab"));

  const StockViewLayoutResult page = Layout(option, 0);
  const CRect tick = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kTickPane)].rect);
  const CRect book = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kOrderBook)].rect);
  const CRect trades = OnScreen(page.children[StockViewSlot(StockViewPaneKind::kTradeList)].rect);
  const std::vector<CPoint> expiry = DeskTextInk(UiTheme().lfSmall, "存续期", UiTheme().clrText);
  const std::vector<CPoint> kind = DeskTextInk(UiTheme().lfSmall, "性质", UiTheme().clrText);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, tick, UiTheme().clrText) > 200 && DeskTextShown(s, book, expiry, UiTheme().clrText) &&
               DeskTextShown(s, trades, kind, UiTheme().clrText) &&
               DeskColourCount(s, book, kRise) + DeskColourCount(s, book, kFall) > 20 &&
               DeskColourCount(s, trades, kRise) + DeskColourCount(s, trades, kFall) > 20;
      },
      &shot, "option-time-share"))
      << Output("desk.out");
  EXPECT_TRUE(standin_.RequestsOfType(20000043).empty()) << "an option's book comes over HTTP only";

  // The book's next fetch is held. Meanwhile the day chart, enlarged: the
  // book gives way to the chart while its fetch still waits.
  standin_.Http().StallEndpoint("/data&8194&", true);
  ASSERT_TRUE(WaitUntil([&] { return standin_.Http().HeldRequests() >= 1; }, std::chrono::seconds(60)))
      << Output("desk.out");
  ASSERT_NO_FATAL_FAILURE(
      SelectPeriod(PeriodTabItem(OnScreen(page.children[kViewPeriodTab].rect), 1), "option-day-again"));
  const StockViewLayoutResult day = Layout(option, 1);
  ClickAt(OnScreen(day.children[kViewButtonEnlarge].rect).CenterPoint());
  EXPECT_TRUE(
      screen_.ShootUntil([&](const Screenshot& s) { return !DeskTextShown(s, book, expiry, UiTheme().clrText); }, &shot,
                         "option-enlarged"))
      << Output("desk.out");
  EXPECT_GE(standin_.Http().HeldRequests(), 1u) << "the window answered only once the fetch had ended";
  standin_.Http().StallEndpoint("/data&8194&", false);

  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

}  // namespace
}  // namespace kiv::test
