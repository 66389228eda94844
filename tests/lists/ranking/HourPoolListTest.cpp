// The hourly pools of the pool page against the stand-in's HTTP route: the
// rows it serves shown and kept under the kind's lead, the next fetch
// asking for the reply's "total", a fetch for an earlier kind dropped when
// it comes late, and a failing host changing nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/model/HourPoolReply.h"
#include "tests/lists/ranking/RankingCellsTestSupport.h"
#include "tests/lists/ranking/RankingPagesTestSupport.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::test {
namespace {

class HourPoolListTest : public RankingPagesFixture {
 protected:
  CKivDesk_Wnd_PoolEx& OpenHourly() {
    CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
    page.PlacePane(2, CRect(0, 0, 880, 560));
    return page;
  }
  std::vector<std::string> HourPaths() {
    std::vector<std::string> paths;
    for (const std::string& p : server_.Http().RequestedPaths()) {
      if (p.rfind("/data&4353&", 0) == 0) paths.push_back(p);
    }
    return paths;
  }
};

TEST_F(HourPoolListTest, ShowsTheServedPoolAndAsksForItsTotalNext) {
  CKivDesk_Wnd_PoolEx& page = OpenHourly();
  Select(page, kIdcPoolStrip, 4);
  CKivDesk_List_Pool& left = *page.LeftPool();
  CKivDesk_List_Pool& right = *page.RightPool();
  ASSERT_TRUE(PumpUntil([&] { return left.GetRowCount() > 0 && right.GetRowCount() > 0 && !left.HourFetchPending(); }));
  EXPECT_EQ(left.ListKind(), kHourPoolLongKind);
  EXPECT_EQ(right.ListKind(), kHourPoolShortKind);
  // The stand-in lists every match in "total": the next fetch asks for it.
  const int budget = left.HourBudget();
  EXPECT_GE(budget, left.GetRowCount());
  EXPECT_LE(left.GetRowCount(), kHourPoolFirstBudget);
  // Kept under the kind as lead word.
  EXPECT_EQ(CachedCodes(CKivDesk_List_Pool::CacheFileOf(DataFolder(), kHourPoolLongKind), kHourPoolLongKind).size(),
            static_cast<size_t>(left.GetRowCount()));
  clock_.Advance(kPoolListPeriodMs);
  Pump();
  const std::string next = "/data&4353&1&" + std::to_string(budget) + "&";
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<std::string> paths = HourPaths();
    return std::find(paths.begin(), paths.end(), next) != paths.end();
  }));
}

TEST_F(HourPoolListTest, DropsAFetchForAnEarlierKind) {
  CKivDesk_Wnd_PoolEx& page = OpenHourly();
  CKivDesk_List_Pool& left = *page.LeftPool();
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(left, 600000); }));
  // The long side's answer comes a while after its request; the kind
  // changes meanwhile.
  server_.Http().DelayEndpoint("/data&4353&1&", std::chrono::milliseconds(1000));
  Select(page, kIdcPoolStrip, 4);
  ASSERT_TRUE(left.HourFetchPending());
  Select(page, kIdcPoolStrip, 0);
  ASSERT_TRUE(PumpUntil([&] { return !left.HourFetchPending(); }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_EQ(left.ListKind(), 0);
  EXPECT_TRUE(ShowsBase(left, 600000));
  EXPECT_EQ(left.HourBudget(), kHourPoolFirstBudget);
  EXPECT_NE(::access(CKivDesk_List_Pool::CacheFileOf(DataFolder(), kHourPoolLongKind).Path().c_str(), F_OK), 0);
}

// The entry times show in Beijing time whatever the machine's zone: the
// suite runs under UTC and New York's zone as well, where reading them in
// the machine's zone showed 06:02 for 14:02.
class HourPoolListAnyZone : public HourPoolListTest {};

TEST_F(HourPoolListAnyZone, ShowsEntryTimesInBeijingTime) {
  server_.Http().Route("/data&4353&", [](const standin::HttpRequest&) {
    return standin::JsonResponse(
        R"({"total": 2, "count": 2, "values": [)"
        R"({"stockId": 17377216, "stockName": "a", "time": 1773900120, "price": 10.5, "lastPrice": 10.0},)"
        R"({"stockId": 17377217, "stockName": "b", "time": 1773937800, "price": 10.5, "lastPrice": 10.0}]})");
  });
  CKivDesk_Wnd_PoolEx& page = OpenHourly();
  Select(page, kIdcPoolStrip, 4);
  CKivDesk_List_Pool& left = *page.LeftPool();
  CKivDesk_List_Pool& right = *page.RightPool();
  ASSERT_TRUE(PumpUntil([&] {
    return left.GetRowCount() == 2 && right.GetRowCount() == 2 && !left.HourFetchPending() && !right.HourFetchPending();
  }));
  for (CKivDesk_List_Pool* list : {&left, &right}) {
    std::vector<std::string> times;
    for (int row = 0; row < 2; ++row) {
      KivListCell cell;
      ASSERT_TRUE(list->GetCellAt(row, 5, &cell));
      times.push_back(ShownText(cell));
    }
    std::sort(times.begin(), times.end());
    // 06:02 UTC, and 16:30 UTC, already the next day in Beijing.
    EXPECT_EQ(times, (std::vector<std::string>{"03-19 14:02", "03-20 00:30"}));
  }
}

TEST_F(HourPoolListTest, AFailingHostChangesNothing) {
  CKivDesk_Wnd_PoolEx& page = OpenHourly();
  CKivDesk_List_Pool& left = *page.LeftPool();
  CKivDesk_List_Pool& right = *page.RightPool();
  Select(page, kIdcPoolStrip, 4);
  // Both sides answered: a side still fetching would let the next period's
  // turn pass without asking again.
  ASSERT_TRUE(PumpUntil([&] {
    return left.GetRowCount() > 0 && right.GetRowCount() > 0 && !left.HourFetchPending() && !right.HourFetchPending();
  }));
  const int rows = left.GetRowCount();
  const int budget = left.HourBudget();
  server_.Http().FailEndpoint("/data&4353&", 500);
  const size_t asked = HourPaths().size();
  clock_.Advance(kPoolListPeriodMs);
  Pump();
  ASSERT_TRUE(PumpUntil(
      [&] { return HourPaths().size() >= asked + 2 && !left.HourFetchPending() && !right.HourFetchPending(); }));
  Pump();
  EXPECT_EQ(left.GetRowCount(), rows);
  EXPECT_EQ(left.HourBudget(), budget);
}

}  // namespace
}  // namespace kiv::test
