// The stock table in the running program, as a user meets it: typing
// 600000 in the maximised window lists it with its name in the stock search,
// and Enter opens it in the stock view. Started again against a stand-in
// whose stock-table replies are empty, the program still finds it, from the
// copy the first run stored in Data/market.dat, which the empty reply
// leaves as it was.
#include <gtest/gtest.h>

#include <string>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {
namespace {

constexpr StockId kSh600000 = MakeStockId(600000, kMarketShanghai);
// The stock view's chart, on the maximised window's page.
const CRect kTableChart(180, 60, 1090, 390);
// The search pop-up's first row, right of where its code ends
// ("SH600000 "): only a name leaves text there.
const CRect kFirstRowName(kScreenWidth - 78, kScreenHeight - 176, kScreenWidth - 8, kScreenHeight - 166);

class DeskStockTableScreenTest : public DeskProgramTest {
 protected:
  static bool ChartShown(const Screenshot& s) { return IndexFigurePixels(s, kTableChart) > 500; }
  // Pixels of the row's name: those unlike the row's own background.
  static int NamePixels(const Screenshot& s) {
    const COLORREF background = s.Pixel(kFirstRowName.right, kFirstRowName.top + 5);
    int found = 0;
    for (int y = kFirstRowName.top; y < kFirstRowName.bottom; ++y) {
      for (int x = kFirstRowName.left; x < kFirstRowName.right; ++x) found += s.Pixel(x, y) != background;
    }
    return found;
  }
  std::string StoredTable() const { return ReadFileBytes(folder_.File("Data/market.dat")); }

  // Types the code: the search lists the stock with its name; Enter opens
  // it in the stock view, which asks for its bars and draws them.
  void FindsAndOpens600000(const std::string& output, const char* shot) {
    standin_.ClearRequests();
    ASSERT_TRUE(Xdo("type --delay 60 600000"));
    Screenshot s;
    EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return NamePixels(x) > 20; }, &s,
                                   (std::string(shot) + "-search").c_str()))
        << Output(output);
    ASSERT_TRUE(Xdo("key Return"));
    EXPECT_TRUE(WaitUntil([&] { return StockAsked(kSh600000); }, std::chrono::seconds(30))) << Output(output);
    EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return ChartShown(x); }, &s,
                                   (std::string(shot) + "-chart").c_str()));
  }
};

TEST_F(DeskStockTableScreenTest, SearchFindsAStockServedAndLaterFromTheStoredTable) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  {
    auto desk = StartMaximised("first.out", "table-first");
    // The loader asked at creation; its reply refilled the table and stored it.
    ASSERT_TRUE(WaitUntil([&] { return !StoredTable().empty(); })) << Output("first.out");
    ASSERT_NO_FATAL_FAILURE(FindsAndOpens600000("first.out", "table-first"));
    ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "first.out"));
  }
  const std::string stored = StoredTable();

  // Every stock-table reply empty from now on.
  standin_.SetReplyOverride(DT_MARKET_OVERVIEW, [](const standin::LoggedRequest&) { return KivNetPack(); });
  standin_.ClearRequests();
  auto desk = StartMaximised("second.out", "table-second");
  ASSERT_TRUE(WaitUntil([&] { return !standin_.RequestsOfType(DT_MARKET_OVERVIEW).empty(); })) << Output("second.out");
  ASSERT_NO_FATAL_FAILURE(FindsAndOpens600000("second.out", "table-second"));
  EXPECT_EQ(StoredTable(), stored);
  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "second.out"));
}

}  // namespace
}  // namespace kiv::test
