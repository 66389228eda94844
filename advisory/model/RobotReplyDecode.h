// The robot page's reply decoders: each turns one reply payload into plain
// rows, reading the group path its data type names and nothing else. They
// touch no window, so the fuzz target links them alone.
//
// A missing group makes the decoder return false and leave its output as it
// was (the page keeps what it shows). A field a row lacks reads as 0 or an
// empty name. A group holding more rows than kMaxRobotReplyRows is refused
// (false, one trace line): no request asks for as many. Names are cut at
// 15 bytes on a character boundary.
//
// Plain functions; any thread (the reply handlers call them on the network
// I/O thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv::robots {

constexpr size_t kMaxRobotReplyRows = 20000;
constexpr size_t kRobotNameBytes = 15;
constexpr int kRobotIncomeRows = 4;
constexpr int kRobotIncomePeriods = 3;

struct RobotRankRow {
  int32_t number = 0;     // the robot (1..100)
  int32_t totalPct3 = 0;  // total return, percent x 1000
};

// The income block: [pack row][period]. Row 0 the market's change, 1 the
// robots' average return, 3 the funds' (percent x 1000); row 2 the share of
// robots with a gain (percent x 100000).
using RobotIncomeTable = std::array<std::array<int32_t, kRobotIncomePeriods>, kRobotIncomeRows>;

struct RobotRanking {
  std::vector<RobotRankRow> rows;
  bool hasIncome = false;
  RobotIncomeTable income{};
};

// A trade of the showcase (20000013) or of one robot (20000015).
struct RobotTradeRow {
  StockId stock = 0;
  std::string name;     // GBK, at most 15 bytes
  int64_t buyTime = 0;  // seconds since 1970
  int32_t buyPrice = 0;
  int64_t sellTime = 0;  // below 1 while the position is open
  int32_t sellPrice = 0;
  int32_t returnPct2 = 0;     // percent x 100
  int32_t shownBuyPrice = 0;  // showcase only: the avoided-fall side's buy price
  int32_t avoidedFall = 0;    // percent x 100 in the showcase, x 10 in the trades
  int32_t shares = 0;         // trades only
  uint16_t side = 0;          // showcase only: 1 caught rise, 2 avoided fall
};

struct RobotHoldingRow {
  std::string name;
  StockId stock = 0;
  int32_t shares = 0;
  int32_t buyPrice = 0;
  int32_t price = 0;
  int32_t changePct2 = 0;  // change of the day, percent x 100
};

struct RobotAccountRow {
  int32_t totalPct2 = 0;  // percent x 100
  double assets = 0;      // units of 100 yuan
  double cash = 0;        // units of 100 yuan
};

struct RobotCurvePoint {
  int64_t day = 0;  // seconds since 1970
  int32_t market = 0;
  int32_t robot = 0;
  int32_t fund = 0;
};

// 20000012: 100010063 > 100010023 (and 100010045 when present).
bool DecodeRobotRanking(KivNetPack& reply, RobotRanking& out);
// 20000012's income block alone: 100010063 > 100010045.
bool DecodeRobotIncome(KivNetPack& reply, RobotIncomeTable& out);
// 20000013: 100010024.
bool DecodeRobotShowcase(KivNetPack& reply, std::vector<RobotTradeRow>& out);
// 20000014: row 0 of 100010046 and its 100010025.
bool DecodeRobotHoldings(KivNetPack& reply, RobotAccountRow& account, std::vector<RobotHoldingRow>& holdings);
// 20000014's account row alone (the holdings may be missing).
bool DecodeRobotAccount(KivNetPack& reply, RobotAccountRow& account);
// 20000015: 100010026.
bool DecodeRobotTrades(KivNetPack& reply, std::vector<RobotTradeRow>& out);
// 20000039: 100010043.
bool DecodeRobotCurve(KivNetPack& reply, std::vector<RobotCurvePoint>& out);
// 20000053: 300000081 of row 0 of 100010065.
bool DecodeRobotPosition(KivNetPack& reply, int32_t& count);

}  // namespace kiv::robots
