// The shape of a day's minute path: it opens at the open, ends at the close,
// touches the day's high and low and never crosses them, and moves like a
// market on the way, never lying along the high or the low for an hour
// (unless the day never moved, or sits at its daily limit) the way a walk
// cut off at the day's range did.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {
namespace {

constexpr uint64_t kMinuteSeed = 20050104;
constexpr int kLongestRunAtAnExtreme = 20;  // minutes

// The longest run of consecutive points of the path equal to value.
int LongestRunAt(const std::vector<int32_t>& path, int32_t value) {
  int longest = 0, run = 0;
  for (int32_t v : path) {
    run = v == value ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

std::vector<int64_t> SampleDays() {
  return {DaysFromCivil(2008, 10, 27), DaysFromCivil(2015, 7, 7),  DaysFromCivil(2026, 3, 16),
          DaysFromCivil(2026, 3, 17),  DaysFromCivil(2026, 3, 18), DaysFromCivil(2026, 3, 19)};
}

TEST(MinutePathTest, ASharesPathTouchesItsHighAndLowAndNeverLiesAlongThem) {
  Universe universe(kMinuteSeed);
  PriceHistory prices(universe);
  int shares = 0, checked = 0;
  for (const Security& s : universe.Securities()) {
    if (!IsAShareGroup(s.group) || shares++ % 4 != 0) continue;
    for (int64_t day : SampleDays()) {
      IntradaySession session;
      const int64_t close = CloseStampOf(day);
      if (!prices.SessionAt(s.id, close, &session) || !session.opened || session.day != day) continue;
      const std::vector<MarketBar> bars = prices.Bars(s.id, BarPeriod::kDay, close, 1);
      ASSERT_EQ(bars.size(), 1u);
      const MarketBar& bar = bars.back();
      const std::vector<int32_t>& path = session.path;
      SCOPED_TRACE(std::to_string(StockCode(s.id)) + " on day " + std::to_string(day));
      ASSERT_EQ(path.size(), static_cast<size_t>(PriceHistory::kPathPoints));
      EXPECT_EQ(path.front(), bar.open);
      EXPECT_EQ(path.back(), bar.close);
      EXPECT_EQ(*std::max_element(path.begin(), path.end()), bar.high);
      EXPECT_EQ(*std::min_element(path.begin(), path.end()), bar.low);
      for (int32_t p : path) EXPECT_EQ(p % session.tick, 0) << "on the tick";
      ++checked;
      if (bar.high == bar.low) continue;
      // A day at its limit may sit there.
      if (bar.high != session.limitUp) {
        EXPECT_LE(LongestRunAt(path, bar.high), kLongestRunAtAnExtreme) << "at the high";
      }
      if (bar.low != session.limitDown) {
        EXPECT_LE(LongestRunAt(path, bar.low), kLongestRunAtAnExtreme) << "at the low";
      }
    }
  }
  EXPECT_GT(checked, 500);
}

TEST(MinutePathTest, AnIndexOrSectorPathNeverLiesAlongItsHighOrLow) {
  Universe universe(kMinuteSeed);
  PriceHistory prices(universe);
  IndexLevels levels(universe, prices);
  std::vector<StockId> sample = {MakeStockId(1, kMarketShanghai), MakeStockId(399001, kMarketShenzhen),
                                 MakeStockId(300, kMarketShanghai), MakeStockId(399006, kMarketShenzhen)};
  int sectors = 0;
  for (const Security& s : universe.Securities()) {
    if (IsSectorGroup(s.group) && sectors++ % 8 == 0) sample.push_back(s.id);
  }
  int checked = 0;
  for (StockId id : sample) {
    for (int64_t day : SampleDays()) {
      const std::vector<int32_t> path = levels.MinutePath(id, day);
      if (path.empty()) continue;
      SCOPED_TRACE(std::to_string(StockCode(id)) + " on day " + std::to_string(day));
      ASSERT_EQ(path.size(), static_cast<size_t>(PriceHistory::kPathPoints));
      EXPECT_EQ(path.back(), levels.CloseOf(id, day));
      const int32_t high = *std::max_element(path.begin(), path.end());
      const int32_t low = *std::min_element(path.begin(), path.end());
      ++checked;
      if (high == low) continue;
      EXPECT_LE(LongestRunAt(path, high), kLongestRunAtAnExtreme) << "at the high";
      EXPECT_LE(LongestRunAt(path, low), kLongestRunAtAnExtreme) << "at the low";
    }
  }
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace kiv::standin
