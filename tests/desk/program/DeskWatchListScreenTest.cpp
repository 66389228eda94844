// The watch lists in the running program, as ry0001 meets them at
// 2026-03-19 14:05: the compact window lists 600000, 000002 and 300750 with
// the stand-in's prices in the rise and fall colours; maximised, 我的股票
// shows them in eleven columns; the monitor window, from the tray icon,
// shows them with the two indices; 删除自选股 removes the selected stock
// from both lists and the web service, Insert in the stock view adds its
// stock back; a double-click on page 0 and a click in the monitor window
// open a stock, and Page Down steps to the list's next row; the stock
// added back raises its alert pop-up. The program ends with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/DataTypes.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"
#include "tools/standin/market/Accounts.h"

namespace kiv::test::desk_watch_test {
namespace {

constexpr int32_t kUser = 10001;  // ry0001
const StockId kSh600000 = MakeStockId(600000, kMarketShanghai);
const StockId kSz000002 = MakeStockId(2, kMarketShenzhen);
const StockId kChiNext = MakeStockId(300750, kMarketShenzhen);

// Rows of the three lists on the screen: the middle line of row r (from 0)
// and the part of it where the prices and signals stand.
constexpr int kRowHeight = 18;
CRect CompactRow(int r) { return CRect(40, 78 + r * kRowHeight, 299, 92 + r * kRowHeight); }
// Maximised, the large font's rows and header are two pixels higher.
constexpr int kMaximisedRowHeight = 20;
CRect MaximisedRow(int r) { return CRect(113, 57 + r * kMaximisedRowHeight, 1100, 71 + r * kMaximisedRowHeight); }
// The date column of a maximised row.
CRect DateCell(int r) { return CRect(1190, 57 + r * kMaximisedRowHeight, 1300, 71 + r * kMaximisedRowHeight); }
// The monitor window above the tray icon, at the bottom right.
CRect MonitorRow(int r) { return CRect(1240, 402 + r * kRowHeight, 1360, 416 + r * kRowHeight); }
const CPoint kTrayIcon(kScreenWidth - 16, kScreenHeight - 16);
const CPoint kDeleteItem(355, 73);  // the right-click menu's item, under row 0
const CPoint kMyStocksButton(55, 138);
// The alert pop-up at the bottom right: its caption bar and close picture.
const CPoint kAlertCaption(kScreenWidth - 120, kScreenHeight - 111);
const CPoint kAlertClose(kScreenWidth - 16, kScreenHeight - 109);

constexpr COLORREF kLevel = 0xCCCCCC;  // an unchanged price and its 0.00%

int Coloured(const Screenshot& s, const CRect& box) {
  return DeskColourCount(s, box, kRise) + DeskColourCount(s, box, kFall);
}
// Rows 0..count-1 of a list show coloured figures, row count none.
bool ShowsRows(const Screenshot& s, CRect (*row)(int), int count) {
  for (int r = 0; r < count; ++r) {
    if (Coloured(s, row(r)) < 6) return false;
  }
  return Coloured(s, row(count)) == 0;
}
// The monitor's rows hold nothing but the last price and the change, so a
// stock standing at its previous close shows its figures in the level
// colour and nothing in the rise or fall colours.
bool ShowsMonitorRows(const Screenshot& s, int count) {
  auto figures = [&](int r) { return Coloured(s, MonitorRow(r)) + DeskColourCount(s, MonitorRow(r), kLevel); };
  for (int r = 0; r < count; ++r) {
    if (figures(r) < 6) return false;
  }
  return figures(count) == 0;
}

class DeskWatchListScreenTest : public DeskProgramTest {
 protected:
  std::vector<StockId> Served() {
    std::vector<StockId> ids;
    for (const standin::WatchItem& item : standin_.AccountService().WatchList(kUser)) ids.push_back(item.stockId);
    return ids;
  }
  bool MouseTo(CPoint p) { return Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  // The stock view opened (or stepped to) this stock: it asked for it.
  void ExpectOpened(StockId stock, const char* what) {
    EXPECT_TRUE(WaitUntil([&] { return StockAsked(stock); }, std::chrono::seconds(30))) << what;
  }
  // The monitor window over the tray icon (the cursor rests on the icon).
  void ShowMonitor(int rows, const char* shot) {
    Screenshot s;
    ASSERT_TRUE(MouseTo(kTrayIcon));
    ASSERT_TRUE(MouseTo(CPoint(kTrayIcon.x - 1, kTrayIcon.y - 1)));
    EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return ShowsMonitorRows(x, rows); }, &s, shot));
  }
};

TEST_F(DeskWatchListScreenTest, BothListsShowTheWatchListAndOpenAddAndRemoveItsStocks) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartDesk("watch.out");
  ASSERT_TRUE(desk->Started());
  Screenshot s;
  // Compact: 我的股票 lists the three with the stand-in's prices.
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return ShowsRows(x, CompactRow, 3); }, &s, "watch-compact"))
      << Output("watch.out");
  // The monitor window from the tray icon: the three and the two indices.
  ASSERT_NO_FATAL_FAILURE(ShowMonitor(5, "watch-monitor"));
  ASSERT_TRUE(MouseTo(CPoint(700, 600)));

  // Maximised: eleven columns, down to the date added.
  ASSERT_TRUE(Xdo("mousemove 215 14 click 1"));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& x) {
        return ShowsRows(x, MaximisedRow, 3) && DeskColourCount(x, DateCell(2), 0xCCCCCC) > 10;
      },
      &s, "watch-maximised"));

  // 删除自选股 on the first row: gone from the web service and both lists.
  ASSERT_TRUE(Xdo("mousemove 300 62 click 1"));
  ASSERT_TRUE(Xdo("click 3"));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& x) {
        return x.Pixel(kDeleteItem.x + 40, kDeleteItem.y) != x.Pixel(kDeleteItem.x + 40, kDeleteItem.y + 40);
      },
      &s, "watch-menu"));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(kDeleteItem.x) + " " + std::to_string(kDeleteItem.y) + " click 1"));
  ASSERT_TRUE(WaitUntil([&] {
    return Served() == std::vector<StockId>({kSz000002, kChiNext});
  })) << Output("watch.out");
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& x) { return ShowsRows(x, MaximisedRow, 2); }, &s, "watch-deleted"));

  // A double-click on page 0 opens its stock; Page Down the next row.
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("mousemove 300 62 click --repeat 2 1"));
  ExpectOpened(kSz000002, "double-click");
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("key Next"));
  ExpectOpened(kChiNext, "page down");

  // Insert in the stock view adds its stock: 600000, found by the search.
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("type --delay 60 600000"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(Xdo("key Return"));
  ExpectOpened(kSh600000, "search");
  // The search gone from the screen, the keyboard is the main window's again.
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return !SearchShown(x); }, &s, "watch-search-closed"));
  // What the stock view shows where the pop-up's caption comes (the short
  // alerts' rows may reach there), once the view has its replies and has
  // stood still for three seconds and at least three shots (a loaded
  // machine takes seconds a shot): the pop-up shows over it and leaves it.
  ASSERT_TRUE(WaitUntil([&] { return !standin_.RequestsOfType(DT_SHORT_FAIRY).empty(); })) << Output("watch.out");
  std::vector<COLORREF> before;
  int still = 0;
  auto changed = std::chrono::steady_clock::now();
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& x) {
        std::vector<COLORREF> now;
        for (int y = kScreenHeight - 130; y < kScreenHeight - 24; y += 4) {
          for (int px = kScreenWidth - 260; px < kScreenWidth; px += 4) now.push_back(x.Pixel(px, y));
        }
        if (now == before) {
          ++still;
        } else {
          still = 0;
          changed = std::chrono::steady_clock::now();
        }
        before = std::move(now);
        return still >= 3 && std::chrono::steady_clock::now() - changed >= std::chrono::seconds(3);
      },
      &s, "watch-view-settled"));
  const auto under = s.Pixel(kAlertCaption.x, kAlertCaption.y);
  ASSERT_TRUE(Xdo("key Insert"));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return !Black(x.Pixel(kScreenWidth / 2, 345)); }, &s,
                                 "watch-insert"));
  ASSERT_TRUE(Xdo("key Return"));  // 是
  ASSERT_TRUE(WaitUntil([&] {
    return Served() == std::vector<StockId>({kSz000002, kChiNext, kSh600000});
  })) << Output("watch.out");
  // Its signals are all new to the list: the alert pop-up names it at the
  // bottom right; closed by its close picture.
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& x) { return x.Pixel(kAlertCaption.x, kAlertCaption.y) != under; }, &s, "watch-alert"));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(kAlertClose.x) + " " + std::to_string(kAlertClose.y) + " click 1"));
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& x) { return x.Pixel(kAlertCaption.x, kAlertCaption.y) == under; }, &s,
                         "watch-alert-closed"));
  ASSERT_TRUE(MouseTo(kMyStocksButton));
  ASSERT_TRUE(Xdo("click 1"));
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& x) { return ShowsRows(x, MaximisedRow, 3); }, &s, "watch-added"));

  // To the tray; a click in the monitor window brings the terminal back
  // with the stock open, and Page Down steps through the monitor's rows.
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(kScreenWidth - 47) + " 14 click 1"));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return Black(x.Pixel(kScreenWidth - 100, 14)); }, &s,
                                 "watch-tray"));
  ASSERT_NO_FATAL_FAILURE(ShowMonitor(5, "watch-monitor-again"));
  standin_.ClearRequests();
  const CRect second = MonitorRow(1);
  ASSERT_TRUE(
      Xdo("mousemove " + std::to_string(second.left - 60) + " " + std::to_string(second.CenterPoint().y) + " click 1"));
  ExpectOpened(kChiNext, "monitor click");
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return !Black(x.Pixel(kScreenWidth - 100, 14)); }, &s,
                                 "watch-from-monitor"));
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("mousemove 600 14 click 1"));  // the title bar: the keys are the terminal's
  ASSERT_TRUE(Xdo("key Next"));
  ExpectOpened(kSh600000, "page down in the monitor's list");

  CloseMaximised(*desk, "watch.out");
}

}  // namespace
}  // namespace kiv::test::desk_watch_test
