/*
 * Answers the six robot data types from one snapshot of the robot book taken at the request time.
 * Each builder collects pointers to the book's robots, trades or holdings, orders them, picks the
 * requested slice with RequestedRows, and writes the rows into a pack that Group puts on payload
 * row 0. Holdings and trades first resolve the requested id to a robot or a security through
 * SubjectOf. Holdings also price each position from PriceHistory at the same instant.
 */
#include "tools/standin/serve/RobotReplies.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "tools/standin/serve/ReplyBuilder.h"
#include "tools/standin/serve/ReplyIds.h"

namespace kiv::standin {

// Named, not anonymous: the unity build puts several reply files in one unit.
namespace robot_replies {

constexpr int32_t kGroupRankingReply = 100010063;
constexpr int32_t kGroupRanking = 100010023;
constexpr int32_t kGroupIncome = 100010045;
constexpr int32_t kGroupShowcase = 100010024;
constexpr int32_t kGroupAccount = 100010046;
constexpr int32_t kGroupHoldings = 100010025;
constexpr int32_t kGroupTrades = 100010026;
constexpr int32_t kGroupCurve = 100010043;
constexpr int32_t kGroupPosition = 100010065;

constexpr int32_t kFieldRobotNumber = 300000082;
constexpr int32_t kFieldTotalReturnPct3 = 300000083;
constexpr int32_t kFieldPeriod2 = 300000114;
constexpr int32_t kFieldPeriod3 = 300000115;
constexpr int32_t kFieldBuyPrice = 300000003;
constexpr int32_t kFieldSellPrice = 300000009;
constexpr int32_t kFieldPrice = 300000037;
constexpr int32_t kFieldChangePct2 = 300000074;
constexpr int32_t kFieldBuyTime = 300000075;
constexpr int32_t kFieldSellTime = 300000076;
constexpr int32_t kFieldReturnPct2 = 300000077;
constexpr int32_t kFieldLowAfterSell = 300000079;
constexpr int32_t kFieldAvoidedFall = 300000080;
constexpr int32_t kFieldShares = 300000081;  // also the position count of 20000053
constexpr int32_t kFieldHeldShares = 300000085;
constexpr int32_t kFieldAccountReturnPct2 = 300000087;
constexpr int32_t kFieldCurveDay = 400000001;
constexpr int32_t kFieldMarketLevel = 300000116;
constexpr int32_t kFieldRobotLevel = 300000117;
constexpr int32_t kFieldFundLevel = 300000118;
constexpr int32_t kFieldCash = 600000001;
constexpr int32_t kFieldAssets = 600000002;
constexpr int32_t kFieldSide = 200000009;

// Row caps passed to RequestedRows: ranking and showcase lists stop at 200 rows, the other lists
// at 10000.
constexpr int32_t kMaxRankingRows = 200;
constexpr int32_t kMaxShowcaseRows = 200;
constexpr int32_t kMaxListRows = 10000;
// Thresholds in percent x 100: 3000 is 30 %, -1500 is -15 %, -9900 is -99 %.
constexpr int32_t kCaughtRiseAbovePct2 = 3000;
constexpr int32_t kAvoidedFallBelowPct2 = -1500;
constexpr int32_t kAvoidedFallAbovePct2 = -9900;

// Puts the whole rows pack as one nested field on row 0 of a new payload.
KivNetPack Group(const KivNetPack& rows, int32_t id) {
  KivNetPack payload;
  payload.SetPack(rows, id, 0);
  return payload;
}

// Whom 300000001 names: a robot (market byte 0, code 1..100), else a
// security of the universe, else nothing.
struct Subject {
  const RobotAccount* robot = nullptr;
  const Security* security = nullptr;
};

// A missing id reads as 0, which has market none but code 0, so it falls to universe.Find(0). An
// id with market byte 0 and code 7 goes to book.Robot(7) instead.
Subject SubjectOf(const Universe& universe, const RobotBook& book, const KivNetPack& request) {
  KivNetPack query(request);
  const StockId id = static_cast<StockId>(query.GetInt32(FIELD_STOCK_ID, 0));
  Subject s;
  if (StockMarket(id) == kMarketNone && StockCode(id) >= 1 && StockCode(id) <= static_cast<uint32_t>(kRobotCount)) {
    s.robot = book.Robot(static_cast<int>(StockCode(id)));
  } else {
    s.security = universe.Find(id);
  }
  return s;
}

KivNetPack RankingReply(const RobotBook& book, const KivNetPack& request) {
  std::vector<const RobotAccount*> ranked;
  for (const RobotAccount& r : book.robots) ranked.push_back(&r);
  // stable_sort keeps book order among robots with equal total return, so ties rank the same on
  // every request.
  std::stable_sort(ranked.begin(), ranked.end(), [](const RobotAccount* a, const RobotAccount* b) {
    return RobotBook::TotalReturnPct3(*a) > RobotBook::TotalReturnPct3(*b);
  });
  const RowRange range = RequestedRows(request, ranked.size(), kMaxRankingRows);
  KivNetPack rows;
  // Row 0 is written with zeros first, so an empty range still yields row 0 with both fields; the
  // loop overwrites it when rows exist.
  rows.SetInt32(0, kFieldRobotNumber, 0);
  rows.SetInt32(0, kFieldTotalReturnPct3, 0);
  int32_t row = 0;
  for (size_t i = range.begin; i < range.end; ++i, ++row) {
    rows.SetInt32(ranked[i]->number, kFieldRobotNumber, row);
    rows.SetInt32(RobotBook::TotalReturnPct3(*ranked[i]), kFieldTotalReturnPct3, row);
  }
  KivNetPack income;
  // Four rows by three period columns: row r takes the r-th statistic of each period. For example,
  // row 2 in period 1 puts book.income[1].profitableShare under 300000114.
  for (int32_t r = 0; r < 4; ++r) {
    const int32_t fields[kIncomePeriods] = {kFieldTotalReturnPct3, kFieldPeriod2, kFieldPeriod3};
    for (int p = 0; p < kIncomePeriods; ++p) {
      const RobotIncomePeriod& period = book.income[p];
      const int32_t values[4] = {period.marketPct3, period.robotAveragePct3, period.profitableShare, period.fundPct3};
      income.SetInt32(values[r], fields[p], r);
    }
  }
  KivNetPack block;
  block.SetPack(rows, kGroupRanking, 0);
  block.SetPack(income, kGroupIncome, 0);
  return Group(block, kGroupRankingReply);
}

void SetTradeFields(KivNetPack& rows, const RobotTrade& t, int32_t row) {
  rows.SetInt32(static_cast<int32_t>(t.stock), FIELD_STOCK_ID, row);
  SetFixedText(rows, t.name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
  rows.SetInt32(static_cast<int32_t>(t.buyTime), kFieldBuyTime, row);
  rows.SetInt32(t.buyPrice, kFieldBuyPrice, row);
  rows.SetInt32(static_cast<int32_t>(t.sellTime), kFieldSellTime, row);
  rows.SetInt32(t.sellPrice, kFieldSellPrice, row);
  rows.SetInt32(t.returnPct2, kFieldReturnPct2, row);
}

// Only closed trades (sellTime not 0) qualify. One trade may be shown twice, once for each side
// whose test it passes.
KivNetPack ShowcaseReply(const RobotBook& book, const KivNetPack& request) {
  struct Shown {
    const RobotTrade* trade;
    int16_t side;
  };
  std::vector<Shown> shown;
  for (const RobotAccount& r : book.robots) {
    for (const RobotTrade& t : r.trades) {
      if (t.sellTime == 0) continue;
      if (t.returnPct2 > kCaughtRiseAbovePct2) shown.push_back({&t, 1});
      if (t.avoidedFallPct2 < kAvoidedFallBelowPct2 && t.avoidedFallPct2 > kAvoidedFallAbovePct2)
        shown.push_back({&t, 2});
    }
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
    // Newest sale first; equal sell times are ordered by robot, lower first.
    if (a.trade->sellTime != b.trade->sellTime) return a.trade->sellTime > b.trade->sellTime;
    return a.trade->robot < b.trade->robot;
  });
  const RowRange range = RequestedRows(request, shown.size(), kMaxShowcaseRows);
  KivNetPack rows;
  // A default trade fills row 0 with zeros so that every column is present when the range is
  // empty.
  SetTradeFields(rows, RobotTrade(), 0);
  rows.SetInt32(0, kFieldLowAfterSell, 0);
  rows.SetInt32(0, kFieldAvoidedFall, 0);
  rows.SetInt16(0, kFieldSide, 0);
  int32_t row = 0;
  for (size_t i = range.begin; i < range.end; ++i, ++row) {
    const RobotTrade& t = *shown[i].trade;
    SetTradeFields(rows, t, row);
    rows.SetInt32(t.lowAfterSell, kFieldLowAfterSell, row);
    rows.SetInt32(t.avoidedFallPct2, kFieldAvoidedFall, row);
    rows.SetInt16(shown[i].side, kFieldSide, row);
  }
  return Group(rows, kGroupShowcase);
}

// Uses the quote's last price when one exists and is positive, else the holding's stored price,
// with a change of 0. For example, last 105000 over previous close 100000 gives (1.05 - 1) x 10000
// = 500, that is 5.00 %.
void SetHolding(KivNetPack& rows, PriceHistory& prices, const RobotHolding& h, int64_t nowUtc, int32_t row) {
  MarketQuote quote;
  int32_t price = h.price;
  int32_t change = 0;
  if (prices.QuoteAt(h.stock, nowUtc, &quote) && quote.last > 0) {
    price = quote.last;
    if (quote.previousClose > 0) {
      change =
          static_cast<int32_t>(std::lround((static_cast<double>(quote.last) / quote.previousClose - 1.0) * 10000.0));
    }
  }
  SetFixedText(rows, h.name, kStockNameFieldSize, FIELD_STOCK_NAME, row);
  rows.SetInt32(static_cast<int32_t>(h.stock), FIELD_STOCK_ID, row);
  rows.SetInt32(h.shares, kFieldHeldShares, row);
  rows.SetInt32(h.buyPrice, kFieldBuyPrice, row);
  rows.SetInt32(price, kFieldPrice, row);
  rows.SetInt32(change, kFieldChangePct2, row);
}

KivNetPack HoldingsReply(const Universe& universe, PriceHistory& prices, const RobotBook& book,
                         const KivNetPack& request, int64_t nowUtc) {
  const Subject subject = SubjectOf(universe, book, request);
  // An id that is neither a robot nor a listed security gets an empty payload.
  if (subject.robot == nullptr && subject.security == nullptr) return KivNetPack();
  std::vector<const RobotHolding*> held;
  if (subject.robot) {
    for (const RobotHolding& h : subject.robot->holdings) held.push_back(&h);
  } else {
    for (const RobotAccount& r : book.robots) {
      for (const RobotHolding& h : r.holdings) {
        if (h.stock == subject.security->id) held.push_back(&h);
      }
    }
  }
  const RowRange range = RequestedRows(request, held.size(), kMaxListRows);
  KivNetPack rows;
  SetHolding(rows, prices, RobotHolding(), nowUtc, 0);
  int32_t row = 0;
  for (size_t i = range.begin; i < range.end; ++i, ++row) SetHolding(rows, prices, *held[i], nowUtc, row);

  KivNetPack account;
  // A security subject has no account, so return, assets and cash all stay 0.
  const double assets = subject.robot ? subject.robot->assetsYuan : 0.0;
  const double cash = subject.robot ? subject.robot->cashYuan : 0.0;
  // Return in percent x 100: assets of 1.1 times kRobotCapitalYuan give lround(0.1 x 10000) =
  // 1000.
  account.SetInt32(subject.robot ? static_cast<int32_t>(std::lround((assets / kRobotCapitalYuan - 1.0) * 10000.0)) : 0,
                   kFieldAccountReturnPct2, 0);
  // Dividing by 100 gives the doubles in units of 100 yuan. They travel as raw 64-bit patterns
  // until MarkDoubleFields retypes them.
  account.SetInt64(DoubleBits(assets / 100.0), kFieldAssets, 0);
  account.SetInt64(DoubleBits(cash / 100.0), kFieldCash, 0);
  account.SetPack(rows, kGroupHoldings, 0);
  // MarkDoubleFields runs after the holdings pack is nested, on the finished account pack. If it
  // fails, the reply is empty rather than carrying untyped bits.
  if (!MarkDoubleFields(account, {kFieldAssets, kFieldCash})) return KivNetPack();
  return Group(account, kGroupAccount);
}

KivNetPack TradesReply(const Universe& universe, const RobotBook& book, const KivNetPack& request) {
  const Subject subject = SubjectOf(universe, book, request);
  if (subject.robot == nullptr && subject.security == nullptr) return KivNetPack();
  std::vector<const RobotTrade*> trades;
  if (subject.robot) {
    for (const RobotTrade& t : subject.robot->trades) trades.push_back(&t);
  } else {
    for (const RobotAccount& r : book.robots) {
      for (const RobotTrade& t : r.trades) {
        if (t.stock == subject.security->id) trades.push_back(&t);
      }
    }
    // Trades gathered across robots are put in buy-time order; stable_sort keeps book order for
    // equal buy times. A robot's own trades are served as stored.
    std::stable_sort(trades.begin(), trades.end(),
                     [](const RobotTrade* a, const RobotTrade* b) { return a->buyTime < b->buyTime; });
  }
  const RowRange range = RequestedRows(request, trades.size(), kMaxListRows);
  KivNetPack rows;
  SetTradeFields(rows, RobotTrade(), 0);
  rows.SetInt32(0, kFieldAvoidedFall, 0);
  rows.SetInt32(0, kFieldShares, 0);
  int32_t row = 0;
  for (size_t i = range.begin; i < range.end; ++i, ++row) {
    const RobotTrade& t = *trades[i];
    SetTradeFields(rows, t, row);
    // This reply carries the avoided fall in tenths of a percent.
    rows.SetInt32(static_cast<int32_t>(std::lround(t.avoidedFallPct2 / 10.0)), kFieldAvoidedFall, row);
    rows.SetInt32(t.shares, kFieldShares, row);
  }
  return Group(rows, kGroupTrades);
}

KivNetPack CurveReply(const RobotBook& book, const KivNetPack& request) {
  // Curve rows are served in book order, with no sorting here.
  const RowRange range = RequestedRows(request, book.curve.size(), kMaxListRows);
  KivNetPack rows;
  rows.SetInt64(0, kFieldCurveDay, 0);
  rows.SetInt32(0, kFieldMarketLevel, 0);
  rows.SetInt32(0, kFieldRobotLevel, 0);
  rows.SetInt32(0, kFieldFundLevel, 0);
  int32_t row = 0;
  for (size_t i = range.begin; i < range.end; ++i, ++row) {
    const RobotCurveRow& c = book.curve[i];
    rows.SetInt64(c.time, kFieldCurveDay, row);
    rows.SetInt32(c.marketLevel, kFieldMarketLevel, row);
    rows.SetInt32(c.robotLevel, kFieldRobotLevel, row);
    rows.SetInt32(c.fundLevel, kFieldFundLevel, row);
  }
  return Group(rows, kGroupCurve);
}

KivNetPack PositionReply(const RobotBook& book) {
  KivNetPack rows;
  // A single row holding the robots' total position count, with no row selection.
  rows.SetInt32(book.positions, kFieldShares, 0);
  return Group(rows, kGroupPosition);
}

}  // namespace robot_replies

bool IsRobotType(uint32_t type) {
  return type == DT_ROBOT_RANKING || type == DT_ROBOT_SHOWCASE || type == DT_ROBOT_HOLDINGS ||
         type == DT_ROBOT_TRADES || type == DT_ROBOT_CURVE || type == DT_ROBOT_POSITION;
}

KivNetPack BuildRobotReply(const Universe& universe, PriceHistory& prices, RobotModel& robots, uint32_t type,
                           const KivNetPack& request, int64_t nowUtc) {
  // Other types are rejected before the model is asked for a book.
  if (!IsRobotType(type)) return KivNetPack();
  // The shared_ptr keeps the snapshot alive while the builders hold raw pointers into its robots
  // and trades.
  const std::shared_ptr<const RobotBook> book = robots.BookAt(nowUtc);
  switch (type) {
    case DT_ROBOT_RANKING: return robot_replies::RankingReply(*book, request);
    case DT_ROBOT_SHOWCASE: return robot_replies::ShowcaseReply(*book, request);
    case DT_ROBOT_HOLDINGS: return robot_replies::HoldingsReply(universe, prices, *book, request, nowUtc);
    case DT_ROBOT_TRADES: return robot_replies::TradesReply(universe, *book, request);
    case DT_ROBOT_CURVE: return robot_replies::CurveReply(*book, request);
    // Only DT_ROBOT_POSITION can reach default, since IsRobotType has filtered the type.
    default: return robot_replies::PositionReply(*book);
  }
}

}  // namespace kiv::standin
