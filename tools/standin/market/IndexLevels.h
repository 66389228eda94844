// IndexLevels: the levels of the synthetic market's nine indices, made from
// their members as an exchange makes them. An index's daily return is the
// float-cap-weighted mean of its traded members' returns of the day (each
// member weighted by its float shares times its price at the day's start,
// the model price its bars show, which drops on each ex-rights day:
// PriceHistory::ModelDropsOf);
// its level is its base times the product of (1 + return) from 2005-01-04.
// Each member's weight starts from its model's start price
// (PriceHistory::StartPrice).
// Within a day its level follows the same weighting over the members' minute
// paths, so the close of the path is the day's close. Members and their
// returns are the price model's (PriceHistory::ModelReturn, ModelDayOf,
// ModelPath): the values the members' bars are rounded from.
//
//   index          market  level   members
//   000001 上证指数   1      3300    every Shanghai A share (600xxx, 688xxx)
//   000300 沪深300    1      3900    the 300 A shares of the largest value
//   000016 上证50     1      2700    the 50 Shanghai 600xxx shares of largest value
//   000905 中证500    1      5800    the A shares outside the 300
//   000688 科创50     1      1000    the STAR shares (688xxx)
//   399001 深证成指   2     10500    Shenzhen main board and SME shares
//   399005 中小板指   2      6800    SME shares (002xxx)
//   399006 创业板指   2      2100    ChiNext shares (300xxx)
//   399106 深证综指   2      1950    every Shenzhen A share
// The level is the index's close on PriceHistory::LevelDay: its base (its
// level on 2005-01-04) is what the members' moves make arrive there.
// Value ranks a share by its total shares times its price level, so the
// membership does not change with time. The sectors of market 4 (880001..,
// 881001.., 882001..) are made the same way from their members
// (Universe::SectorMembers), each at a level of 800 to 3000 points on the
// level day: Computes, QuoteAt, the shapers and the moves serve them as
// they serve the nine indices, so that a sector's quote, chart and panes
// agree with its row in the sector lists. An index none of whose members
// trade on a day keeps its level.
//
// Levels are on a grid of a thousandth of a point (x 10000, multiples of
// 10): every reply carries the same level, whether x 1000 or x 10000.
//
// Quotes at an instant of the market clock (QuoteAt): on a trading day
// before 09:30 the last is the previous close; from 09:30 the level at the
// minute the clock has reached (frozen at 11:30 over lunch, the close from
// 15:00); on a day without trading, the last session's close against the
// one before it.
//
// Everything is a pure function of the seed: computed once, as far as the
// latest day asked for, and memoised (the daily series grows forward; the
// minute paths of the last few days asked for are kept). The members' chains
// are computed on a few threads of its own, joined before the call returns,
// and summed in one fixed order. Thread-safe: one lock over the memo; the
// price model it reads is pure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "net/StockId.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/AllShares.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

using IndexQuote = MarketQuote;  // levels x 10000

// One member of an index at an instant of the clock, as the price model
// moves it (the values its quote is rounded from).
struct MemberMove {
  const Security* security = nullptr;
  bool traded = false;  // listed and not suspended that day
  double weight = 0;    // its share of the index: float shares x price at the day's start
  double price = 0;     // its price at the day's start (the previous close), yuan x 10000
  double change = 0;    // its return since then at the clock (0 before the open)
};

// An index's members at an instant: the level they move from and each
// member's move. The level at the clock is before x (1 + sum of weight x
// change / totalWeight), the ticker's last; a member's contribution in
// points is before x weight x change / totalWeight, and the contributions
// add up to the index's change.
struct IndexMoves {
  int64_t day = 0;                  // the session's day (days since 1970)
  bool opened = false;              // the clock has reached the session's 09:30
  int minutes = 0;                  // the path point of the clock
  double before = 0;                // the previous close, points
  double totalWeight = 0;           // of the traded members
  std::vector<MemberMove> members;  // universe order
};

class IndexLevels {
 public:
  static constexpr size_t kIndexCount = 9;
  static constexpr size_t kKeptPaths = 256;     // minute paths memoised (a day of every index and sector)
  static constexpr size_t kMaxThreads = 8;      // sharing out the members' chains
  static constexpr size_t kComputeChunk = 260;  // trading days computed at least at once

  // With `shares`, a sector's session trades what its members trade
  // (ShapeSession); without, its own price model's lots.
  IndexLevels(const Universe& universe, const PriceHistory& prices, AllShares* shares = nullptr);

  // Whether the security is one of the nine indices or a sector (by its
  // whole StockId; a market byte of 0 is filled from the code as
  // Universe::Find does).
  bool Computes(StockId index) const;
  // Its members in universe order; empty for any other security.
  std::vector<const Security*> Members(StockId index) const;
  // Its close on a trading day (x 10000); 0 for another day or security.
  int32_t CloseOf(StockId index, int64_t day);
  // Its 241 levels of a trading day (x 10000): 09:30 first, then each
  // minute to 11:30 and from 13:01 to 15:00, the close last; empty for
  // another day or security.
  std::vector<int32_t> MinutePath(StockId index, int64_t day);
  // Gives a day bar of the index the index's own levels: a whole day
  // (minutes 240) closes at CloseOf, its open, high and low scaled with it
  // from the bar's shape; a forming day's bar (minutes 0 to 239) is cut from
  // the day's minute path, so its close is the quote's last at that minute.
  // A bar of another security or day is left as it is.
  void ShapeDayBar(StockId index, int64_t day, int minutes, MarketBar& bar);
  // Reshapes a day's minute path of the index's own price model (241 points,
  // its close last) for its intraday bars: on the day of the session at
  // nowUtc (the last trading day up to it) the index's levels (MinutePath),
  // so that the bars end at its quote; on every earlier day the path scaled
  // to the day's close, as ShapeDayBar scales a whole day's bar, so that a
  // long history costs no more than the price model's own. A path of
  // another security, or of another length, is left as it is.
  void ShapeMinutePath(StockId index, int64_t day, int64_t nowUtc, std::vector<int32_t>& path);
  // Gives a session of the index at nowUtc (PriceHistory::SessionAt) the
  // index's own levels: its path MinutePath's, its previous close the level
  // the day before closed at. With the market-wide model, an index's or a
  // sector's lots and amounts of each minute are its members' summed
  // (AllShares::SumSessions), so that its quote, ticks and panes show the
  // turnover of its row in the sector lists and its amount over its lots
  // lies within its members' prices; without, they add up to its own day
  // bar's, priced along the path as its minute bars are
  // (PriceHistory::PriceSessionMinutes). A session of another security is
  // left as it is.
  void ShapeSession(StockId index, int64_t nowUtc, IntradaySession& session);
  // An index's or sector's members' lots, amount and flows summed per day bar time on
  // every trading day from sinceDay (days since 1970) up to nowUtc, the
  // forming day included, for its day bars to show what its quote and its
  // row in the sector lists count: the newest days from the market-wide
  // model (AllShares::SumDays), the older ones from every member's whole
  // days, summed once and kept for a few sectors. A day on which no member
  // traded has no entry. Empty for anything else, or without the
  // market-wide model.
  std::map<int64_t, MarketBar> MemberDays(StockId sector, int64_t nowUtc, int64_t sinceDay);
  // The shaper of the index's or sector's day, week and month bars at
  // nowUtc (PriceHistory::Bars): its levels (ShapeDayBar) and, with the
  // market-wide model, its members' lots, amount and flows
  // (MemberDays) on every day from sinceDay, none on a day none of them
  // traded; the older bars' turnover is left as it is (they are not shown,
  // and the signal words read closes only). Empty for another security.
  PriceHistory::DayBarShaper DayBarShaperOf(StockId index, int64_t nowUtc, int64_t sinceDay);
  // An index's or sector's minute turnover on the kept days through nowUtc's
  // (AllShares::SumMinutes over its members), so that its minute and hour
  // bars add up to its day bars, which its members' sums make; empty
  // without the market-wide model. Older days keep the sector's
  // own model's minutes.
  MinuteTurnoverSource MinuteTurnoverOf(StockId index, int64_t nowUtc);
  // The oldest day (days since 1970) whose bar can be among the newest
  // `count` bars of the period at nowUtc: what a reply of that many bars
  // needs shaped.
  static int64_t OldestDayShown(BarPeriod period, int64_t nowUtc, int count);
  // Last and previous close at nowUtc (seconds since 1970 UTC); false for a
  // security it does not compute or an instant before its first day.
  bool QuoteAt(StockId index, int64_t nowUtc, IndexQuote* out);
  // Its members' moves in the session at nowUtc (the phases as QuoteAt's);
  // false as QuoteAt.
  bool MovesAt(StockId index, int64_t nowUtc, IndexMoves* out);

 private:
  struct Definition {
    StockId id = 0;
    double base = 0;              // points on the first trading day's start
    double level = 0;             // points on PriceHistory::LevelDay, which sets the base
    std::vector<size_t> members;  // indexes into shares_
  };
  struct Member {
    const Security* security = nullptr;
    double price = 0;  // the model price at the start of the next day to compute, yuan x 10000
    // Float shares times the model price at each computed day's start: the
    // day's weight (0 while not listed). Kept as float, and read back as
    // such by both the daily and the minute computation, so that the two
    // agree to the bit.
    std::vector<float> weights;
  };

  // A sector's members' turnover on each trading day, by its index.
  struct MemberTurnover {
    bool traded = false;
    int64_t volume = 0, amount = 0, flowIn = 0, flowOut = 0;
  };
  static constexpr size_t kKeptMemberHistories = 16;  // sectors whose whole sums are kept

  int FindDefinition(StockId index) const;
  // The definition's members' whole days summed on every trading day
  // before nowUtc's day (at least the first `needed`), memoised.
  std::shared_ptr<const std::vector<MemberTurnover>> MemberHistory(int definition, int64_t nowUtc, size_t needed);
  // Extends the daily series through trading day `dayIndex`. Lock held.
  void ComputeThrough(size_t dayIndex) KIV_REQUIRES(mutex_);
  // Level at the end of a computed trading day (day index), in points.
  double LevelAfter(int definition, size_t dayIndex) const KIV_REQUIRES(mutex_);
  // Lock held.
  std::vector<int32_t> PathLocked(int definition, size_t dayIndex) KIV_REQUIRES(mutex_);
  int32_t CloseLocked(int definition, size_t dayIndex) KIV_REQUIRES(mutex_);
  // The trading day's index of `day`, or -1.
  long DayIndexOf(int64_t day) const;

  const Universe& universe_;
  const PriceHistory& prices_;
  AllShares* const shares_source_;
  std::vector<Definition> definitions_;

  Mutex mutex_;
  // Every A share, universe order: the vector and each member's security
  // are fixed at construction; prices and weights change under mutex_.
  std::vector<Member> shares_;
  size_t computed_ KIV_GUARDED_BY(mutex_) = 0;                      // trading days computed
  std::vector<std::vector<double>> levels_ KIV_GUARDED_BY(mutex_);  // per definition: level after each computed day
  std::map<std::pair<int, size_t>, std::vector<int32_t>> paths_ KIV_GUARDED_BY(mutex_);  // (definition, day index)

  Mutex historyMutex_;  // over the sums below, never held with mutex_
  std::map<int, std::shared_ptr<const std::vector<MemberTurnover>>> memberHistories_ KIV_GUARDED_BY(historyMutex_);
};

}  // namespace kiv::standin
