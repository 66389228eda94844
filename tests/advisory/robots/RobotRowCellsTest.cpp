// The robot page's row cells outside the page: a double-click anywhere on a
// row opens the row's stock (a ranking row: its robot), so every cell of
// every kind of row must carry it, whichever branch made the cell ("--"
// or a figure, either showcase side).
#include "advisory/robots/RobotRowCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/StockId.h"

namespace kiv::robots {
namespace {

const StockId kShare = MakeStockId(600519, kMarketShanghai);

RobotTradeRow Trade(int64_t sellTime, int32_t avoidedFall) {
  RobotTradeRow t;
  t.stock = kShare;
  t.name = "share";
  t.buyTime = 1700000000;
  t.buyPrice = 100000;
  t.sellTime = sellTime;
  t.sellPrice = sellTime < 1 ? 0 : 120000;
  t.returnPct2 = 2000;
  t.avoidedFall = avoidedFall;
  t.shares = 300;
  return t;
}

template <size_t N>
std::vector<StockId> StocksOf(const std::array<KivListCell, N>& cells) {
  std::vector<StockId> stocks;
  for (const KivListCell& cell : cells) stocks.push_back(cell.stock);
  return stocks;
}

TEST(RobotRowCellsTest, EveryCellOfEveryRowKindCarriesItsRowsStock) {
  const RobotTradeRow sold = Trade(1700086400, -400);
  const RobotTradeRow open = Trade(0, -995);  // "--" for the sell price and the fall
  RobotHoldingRow held;
  held.stock = kShare;
  held.name = "held";
  RobotHoldingRow priced = held;
  priced.shares = 100;
  priced.buyPrice = 100000;
  priced.price = 110000;
  RobotRankRow rank;
  rank.number = 7;
  rank.totalPct3 = -1500;

  struct Case {
    const char* name;
    std::vector<StockId> stocks;
    StockId expected;
  };
  const Case cases[] = {
      {"ranking row: its robot", StocksOf(RankingCells(rank, 3)), 7},
      {"caught-rise showcase", StocksOf(ShowcaseCells(sold, 0)), kShare},
      {"avoided-fall showcase", StocksOf(ShowcaseCells(sold, 1)), kShare},
      {"empty holding slot, all --", StocksOf(HoldingCells(held)), kShare},
      {"priced holding", StocksOf(HoldingCells(priced)), kShare},
      {"sold trade", StocksOf(TradeCells(sold, 0)), kShare},
      {"open trade", StocksOf(TradeCells(open, 1)), kShare},
      {"avoided-fall list", StocksOf(AvoidedFallCells(open, 0)), kShare},
      {"caught-rise list", StocksOf(CaughtRiseCells(open, 0)), kShare},
  };
  for (const Case& c : cases) {
    for (size_t col = 0; col < c.stocks.size(); ++col) {
      EXPECT_EQ(c.stocks[col], c.expected) << c.name << ", column " << col;
    }
  }
}

TEST(RobotRowCellsTest, ColumnZeroNumbersRowsFromOne) {
  RobotRankRow rank;
  rank.number = 42;
  EXPECT_EQ(RankingCells(rank, 0)[0].Integer(), 1);
  EXPECT_EQ(TradeCells(Trade(0, 0), 4)[0].Integer(), 5);
  EXPECT_EQ(AvoidedFallCells(Trade(0, 0), 9)[0].Integer(), 10);
  EXPECT_EQ(CaughtRiseCells(Trade(0, 0), 0)[0].Integer(), 1);
}

}  // namespace
}  // namespace kiv::robots
