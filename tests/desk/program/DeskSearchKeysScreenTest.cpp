// The keyboard around the stock search in the running program, as a user
// meets it: RYKIVDesk on a private X server without a window manager, the
// main window maximised, the search opened by a typed digit and closed with
// Escape or with Enter on its first row. The key that closes the search
// does nothing more in the main window, and the keys reach the main window
// again (F3 and F4 open the indices), up to its close with status 0.
#include <gtest/gtest.h>

#include <string>

#include "net/FieldIds.h"
#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {
namespace {

constexpr StockId kShanghaiIndex = MakeStockId(1, kMarketShanghai);
constexpr StockId kShenzhenIndex = MakeStockId(399001, kMarketShenzhen);
// The stock view's chart, on the maximised window's page.
const CRect kChart(180, 60, 1090, 390);

class DeskSearchKeysScreenTest : public DeskProgramTest {
 protected:
  // Candles in the chart: the stock view shows a chart.
  static bool ChartShown(const Screenshot& s) { return IndexFigurePixels(s, kChart) > 500; }

  // A key press opens the index's chart: the view asks for its bars and
  // shows them.
  void OpensIndexWith(const std::string& key, StockId stock, const char* shot) {
    standin_.ClearRequests();
    ASSERT_TRUE(Xdo("key " + key));
    EXPECT_TRUE(WaitUntil([&] { return StockAsked(stock); }, std::chrono::seconds(20)))
        << key << " asked nothing about " << stock << "\n"
        << Output("desk.out");
    Screenshot s;
    EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return ChartShown(x); }, &s, shot));
  }
  // "6" opens the search; closeKey closes it.
  void SearchesAndCloses(const std::string& closeKey, const char* shot) {
    Screenshot s;
    ASSERT_TRUE(Xdo("key 6"));
    ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return SearchShown(x); }, &s,
                                   (std::string(shot) + "-open").c_str()))
        << Output("desk.out");
    ASSERT_TRUE(Xdo("key " + closeKey));
    ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return !SearchShown(x); }, &s, shot))
        << Output("desk.out");
  }
};

TEST_F(DeskSearchKeysScreenTest, KeysReachTheMainWindowAgainAfterTheSearchClosesAndTheClosingKeyStaysThere) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));  // logs in by itself
  std::unique_ptr<DeskProcess> desk;
  ASSERT_NO_FATAL_FAILURE(desk = StartMaximised("desk.out", "keys"));
  Screenshot shot;
  ASSERT_NO_FATAL_FAILURE(OpensIndexWith("F3", kShanghaiIndex, "keys-f3"));

  // Escape closes the search, and the main window does not take it as its
  // own Escape (which leaves the stock view for the page before it).
  ASSERT_NO_FATAL_FAILURE(SearchesAndCloses("Escape", "keys-escape"));
  EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return ChartShown(s); }, &shot, "keys-after-escape"));
  ASSERT_NO_FATAL_FAILURE(OpensIndexWith("F4", kShenzhenIndex, "keys-f4"));

  // Enter on the first row (06, the watch list) closes it too.
  ASSERT_NO_FATAL_FAILURE(SearchesAndCloses("Return", "keys-enter"));
  ASSERT_NO_FATAL_FAILURE(OpensIndexWith("F3", kShanghaiIndex, "keys-f3-again"));

  // Closed from the title bar: status 0.
  CloseMaximised(*desk, "desk.out");
  EXPECT_NE(ReadFileBytes(folder_.File("system.ini")).find("Placement="), std::string::npos);
}

}  // namespace
}  // namespace kiv::test
