// The ranking pages' lists under replies that re-sort their rows: the
// change ranking, a stock pool and the sector list, each on its page against
// the stand-in, as one table. A reply moving the selected row's stock three
// rows takes the selection with it, and a double-click opens what was drawn
// under the first click even when a reply moved the rows before the second.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "tests/lists/ranking/RankingPagesTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv::test {
namespace {

enum class RankingPage { kRise, kPool, kSector };

struct MovingListCase {
  const char* name;
  RankingPage page;
  uint32_t dataType;  // the list's replies
  int32_t group;
  uint32_t base;  // the first scripted rows' first code; the stocks' too
  uint32_t market;
};

class RankingSelectionTest : public RankingPagesFixture, public ::testing::WithParamInterface<MovingListCase> {
 protected:
  // The case's page, shown whole, and its list once it shows the scripted
  // rows.
  ListBase* OpenList(const MovingListCase& c) {
    ListBase* list = nullptr;
    switch (c.page) {
      case RankingPage::kRise: {
        CKivDesk_Wnd_Rise& page = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
        page.PlacePane(2, CRect(0, 0, 880, 560));
        list = page.List();
        break;
      }
      case RankingPage::kPool: {
        CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
        page.PlacePane(2, CRect(0, 0, 880, 560));
        list = page.LeftPool();
        break;
      }
      case RankingPage::kSector: {
        CKivDesk_Wnd_Genre& page = OpenPage(genre_, kStripSkins, "CKivDesk_Wnd_Genre", 164);
        page.PlacePane(2, CRect(0, 0, 880, 560));
        list = page.List();
        break;
      }
    }
    if (!list || !PumpUntil([&] { return ShowsBase(*list, c.base); })) return nullptr;
    // The refresh timer runs on the test's clock, which stands still: only
    // the test's replies come from here on.
    if (!WaitForEarlierReplies(service_)) return nullptr;
    Pump();
    return list;
  }
};

TEST_P(RankingSelectionTest, TheSelectionFollowsItsStockAndADoubleClickOpensTheOneClicked) {
  const MovingListCase& c = GetParam();
  ListBase* list = OpenList(c);
  ASSERT_NE(list, nullptr);
  std::vector<StockId> stocks;
  for (uint32_t i = 0; i < 8; ++i) stocks.push_back(MakeStockId(c.base + i, c.market));
  const auto feed = [&](const std::vector<StockId>& order) {
    KivNetPack reply = OrderedRankingReply(c.group, order);
    bool handled = false;
    // On another thread, as the network's replies come.
    std::thread network([&] { handled = list->ReplyHandler()(reply, c.dataType, 0); });
    network.join();
    EXPECT_TRUE(handled);
  };
  ExpectSelectionFollowsItsStock(*list, feed, stocks);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RankingSelectionTest,
    ::testing::Values(MovingListCase{"rise", RankingPage::kRise, DT_RISE, GROUP_RISE_ROWS, 17000, kMarketShanghai},
                      MovingListCase{"pool", RankingPage::kPool, DT_POOL_BUY, GROUP_POOL_ROWS, 600000, kMarketShanghai},
                      MovingListCase{"sector", RankingPage::kSector, DT_GENRE, GROUP_GENRE_ROWS, 880000,
                                     kMarketFourthBoard}),
    CaseName());

}  // namespace
}  // namespace kiv::test
