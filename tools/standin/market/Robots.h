// RobotModel: the hundred simulated trading robots of the robot page. Each
// robot (numbered 1..100) trades the synthetic day bars from 2007-01-01 with
// 500 000 yuan, at most four positions at a time, each buy taking an equal
// share of the cash left for the free slots (whole lots of 100 shares), at
// the close of the day:
//   - buy point: its fast close average crosses above its slow one;
//   - sell point: the fast average crosses below the slow one, or the close
//     falls to its stop loss below the buy price.
// Its parameters are hashed from its number: the two average lengths, the
// stop loss (5 to 12 %) and the dozen shares it watches, out of a pool of
// shares listed before the robots start (a bounded pool, so that a book
// costs a few dozen shares' prices, not the whole market's).
//
// The signals, the stop loss, the worth of a position and the returns read
// the price model's forward-continuous closes (its daily returns, so an
// ex-rights day is no fall); every price a trade or holding shows is the
// share's day bar's close of that day, what its chart shows there. The book
// of a day knows only closes the clock has passed, so no trade is dated
// after the clock.
//
// A book holds everything the robot replies serve at one market day: every
// trade (the avoided fall of a sale is the lowest close of the 20 trading
// days after it against the sell price), each robot's holdings, cash and
// assets, the daily curve from December 2006 (robots' average equity, the
// 000001 index level, a fund level made of 0.7 times the market's return
// plus a small drift) and the income block of the three periods.
//
// Thread-safe: one book is memoised per market day (the days whose closes
// are known at the clock); a later day replaces it. Building one reads the
// index levels, which take seconds the first time: callers on a link's I/O
// thread build it elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/StockId.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int kRobotCount = 100;
constexpr int kRobotSlots = 4;  // positions a robot holds at most
constexpr double kRobotCapitalYuan = 500000.0;
constexpr size_t kRobotPoolShares = 40;  // shares the robots choose from
constexpr int kAvoidedFallDays = 20;     // trading days watched after a sale
constexpr int kIncomePeriods = 3;

struct RobotTrade {
  int robot = 0;  // 1..100
  StockId stock = 0;
  std::string name;       // GBK
  int64_t buyTime = 0;    // seconds since 1970 UTC: the buy day's close
  int32_t buyPrice = 0;   // that day's bar close, yuan x 10000
  int64_t sellTime = 0;   // 0 while the position is open
  int32_t sellPrice = 0;  // the sell day's bar close, yuan x 10000; while open, the last close
  int32_t shares = 0;
  int32_t returnPct2 = 0;  // sell (or last) over buy, rights-adjusted, percent x 100
  int32_t avoidedFallPct2 =
      0;  // lowest close after the sale over the sell price, rights-adjusted, percent x 100 (0 while open)
  int32_t lowAfterSell = 0;  // that lowest day's bar close, yuan x 10000 (0 while open)
};

struct RobotHolding {
  StockId stock = 0;
  std::string name;
  int32_t shares = 0;
  int32_t buyPrice = 0;  // the buy day's bar close, yuan x 10000
  int32_t price = 0;     // last bar close, yuan x 10000
  size_t trade = 0;      // index into the robot's trades
};

struct RobotAccount {
  int number = 0;
  double cashYuan = 0;
  double assetsYuan = 0;               // cash and holdings at the last close
  std::vector<RobotHolding> holdings;  // at most kRobotSlots, in buy order
  std::vector<RobotTrade> trades;      // in buy order, open ones included
};

struct RobotCurveRow {
  int64_t time = 0;         // the day's close, seconds since 1970 UTC
  int32_t marketLevel = 0;  // 000001, points x 10000
  int32_t robotLevel = 0;   // robots' average equity over their capital, x 1000000
  int32_t fundLevel = 0;    // x 1000000
};

// One period of the income block, from the close of its start day.
struct RobotIncomePeriod {
  int32_t marketPct3 = 0;        // 000001's change, percent x 1000
  int32_t robotAveragePct3 = 0;  // robots' average return, percent x 1000
  int32_t profitableShare = 0;   // robots with a gain, percent x 100000 (50 % = 5 000 000)
  int32_t fundPct3 = 0;          // the fund level's change, percent x 1000
};

struct RobotBook {
  int64_t lastDay = 0;               // days since 1970 of the last close it knows
  std::vector<RobotAccount> robots;  // robot n at index n - 1
  std::vector<RobotCurveRow> curve;  // one row per trading day from December 2006
  std::array<RobotIncomePeriod, kIncomePeriods> income{};
  int positions = 0;  // held by all robots together (0..400)

  const RobotAccount* Robot(int number) const {
    return number >= 1 && number <= static_cast<int>(robots.size()) ? &robots[number - 1] : nullptr;
  }
  // Total return of a robot at the last close, percent x 1000.
  static int32_t TotalReturnPct3(const RobotAccount& robot);
};

// The three income periods' start days ("2007-01-01 牛市至今",
// "2007-10-16 熊市至今", "2008-10-28 震荡至今"), days since 1970.
std::array<int64_t, kIncomePeriods> RobotIncomeStarts();

class RobotModel {
 public:
  RobotModel(const Universe& universe, PriceHistory& prices, IndexLevels& indices);

  // The book of the last market day whose close is known at nowUtc (today's
  // from 15:00 Beijing on a trading day, else the day before).
  std::shared_ptr<const RobotBook> BookAt(int64_t nowUtc);

  // The shares the robots trade, universe order.
  const std::vector<const Security*>& Pool() const { return pool_; }

 private:
  std::shared_ptr<const RobotBook> Build(size_t lastDayIndex) const;

  const Universe& universe_;
  PriceHistory& prices_;
  IndexLevels& indices_;
  std::vector<const Security*> pool_;

  Mutex mutex_;  // one build at a time; guards the memo
  std::shared_ptr<const RobotBook> book_ KIV_GUARDED_BY(mutex_);
  size_t bookDayIndex_ KIV_GUARDED_BY(mutex_) = 0;
};

}  // namespace kiv::standin
