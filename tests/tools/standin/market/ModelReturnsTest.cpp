// A security's returns walked over a stretch of days are each day's model
// return bit for bit, wherever the stretch starts and ends; the start price
// and the bars made from them do not depend on which was asked for first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {
namespace {

constexpr uint64_t kReturnsSeed = 20050104;

// A share listed before the first trading day, one listed later, a B share,
// an index and a fund: each kind of walk.
std::vector<const Security*> ReturnPicks(const Universe& universe) {
  std::vector<const Security*> out;
  const Security* early = nullptr;
  const Security* late = nullptr;
  const Security* bShare = nullptr;
  const Security* index = nullptr;
  const Security* fund = nullptr;
  for (const Security& s : universe.Securities()) {
    if (IsAShareGroup(s.group) && s.listDate > 0 && s.listDate < 20050101 && early == nullptr) early = &s;
    if (IsAShareGroup(s.group) && s.listDate > 20150101 && late == nullptr) late = &s;
    if (s.group == SecurityGroup::kShBShare && bShare == nullptr) bShare = &s;
    if (IsIndexGroup(s.group) && index == nullptr) index = &s;
    if (s.group == SecurityGroup::kShFund && fund == nullptr) fund = &s;
  }
  for (const Security* s : {early, late, bShare, index, fund}) {
    if (s != nullptr) out.push_back(s);
  }
  return out;
}

TEST(ModelReturnsTest, AreEachDaysReturnBitForBitWhereverTheWalkStarts) {
  const Universe universe(kReturnsSeed);
  const PriceHistory prices(universe);
  const size_t days = prices.TradingDays().size();
  const std::vector<const Security*> picks = ReturnPicks(universe);
  ASSERT_EQ(picks.size(), 5u);
  for (const Security* s : picks) {
    SCOPED_TRACE(std::to_string(s->id));
    const std::vector<double> all = prices.ModelReturns(*s, 0, days);
    ASSERT_EQ(all.size(), days);
    size_t traded = 0;
    for (size_t t = 0; t < days; ++t) {
      if (!prices.ModelTrades(*s, t)) {
        ASSERT_TRUE(std::isnan(all[t])) << t;
        continue;
      }
      ++traded;
      ASSERT_EQ(all[t], prices.ModelReturn(*s, t)) << t;
    }
    EXPECT_GT(traded, 1000u);
    // Stretches starting mid-span, on a Monday, at the last day, past the end.
    struct Stretch {
      size_t from, to;
    };
    for (const Stretch& stretch : {Stretch{1, 2}, Stretch{300, 2999}, Stretch{2999, 3000}, Stretch{days / 2, days},
                                   Stretch{days - 1, days + 5}, Stretch{days + 1, days + 9}}) {
      const std::vector<double> part = prices.ModelReturns(*s, stretch.from, stretch.to);
      const size_t to = std::min(stretch.to, days);
      ASSERT_EQ(part.size(), to > stretch.from ? to - stretch.from : 0) << stretch.from;
      for (size_t t = stretch.from; t < to; ++t) {
        const double r = part[t - stretch.from];
        if (std::isnan(all[t])) {
          ASSERT_TRUE(std::isnan(r)) << t;
        } else {
          ASSERT_EQ(r, all[t]) << t;
        }
      }
    }
  }
}

TEST(ModelReturnsTest, GiveTheSameStartPriceAndBarsWhicheverIsAskedFirst) {
  const Universe universe(kReturnsSeed);
  const int64_t now = 1773900300;  // 2026-03-19 14:05 Beijing
  PriceHistory startFirst(universe), barsFirst(universe);
  for (const Security* s : ReturnPicks(universe)) {
    SCOPED_TRACE(std::to_string(s->id));
    const double start = startFirst.StartPrice(*s);  // walks through the level day only
    const std::vector<MarketBar> late = barsFirst.Bars(s->id, BarPeriod::kDay, now, 100000);
    EXPECT_EQ(barsFirst.StartPrice(*s), start);
    const std::vector<MarketBar> early = startFirst.Bars(s->id, BarPeriod::kDay, now, 100000);
    ASSERT_EQ(early.size(), late.size());
    ASSERT_GT(early.size(), 1000u);
    for (size_t i = 0; i < early.size(); ++i) {
      ASSERT_EQ(early[i].time, late[i].time) << i;
      ASSERT_EQ(early[i].close, late[i].close) << i;
      ASSERT_EQ(early[i].open, late[i].open) << i;
      ASSERT_EQ(early[i].amount, late[i].amount) << i;
      ASSERT_EQ(early[i].signal, late[i].signal) << i;
    }
  }
}

}  // namespace
}  // namespace kiv::standin
