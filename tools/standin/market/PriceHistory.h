// PriceHistory: the synthetic market's bars. Everything is a pure function
// of the universe's seed, so any request at any time gets the same numbers.
//
// Daily series (memoised per security, from 2005-01-04 or the listing date
// to 2030-12-31, trading days Monday to Friday but the exchange holidays,
// IsTradingDay):
//   - a market factor (the change of a course through remembered turns and
//     of a deviation about it that reverts within months), industry
//     factors, and a share's own return = beta x market + industry + its
//     own noise, the industry's and its own wandering boundedly, clipped at
//     its daily limit; rare suspension days have no bar;
//   - ex-rights events of shares: a cash dividend every June or July and
//     now and then bonus shares; the raw price drops on the ex-date by
//     (p - cash) / (1 + bonus), so a forward-adjusted series is continuous;
//   - prices in units of 1/10000 yuan on the security's tick (0.01 yuan, or
//     0.001 for three-decimal codes); volume in lots, amount in yuan; the
//     main-force inflow and outflow of the day, yuan;
//   - indices and sectors follow the market factor on their own scale (their
//     members are not summed here); the bar replies give the nine indices'
//     day, week and month bars the members' levels (IndexLevels) through a
//     day-bar shaper.
// Intraday: one minute path per security and day, 241 points (09:30, then
// 09:31..11:30 and 13:01..15:00) from the day's open to its close through
// its high and low at hashed minutes. Every intraday period and today's
// forming day bar are cut from it, so all periods agree at any instant.
// Bars carry stable stamps: days at 15:00 Beijing, intraday bars at their
// end, weeks and months at their last trading day's 15:00 even while
// incomplete.
//
// Thread-safe: each memo takes its own lock; the rest is pure.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/StockId.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/market/Wander.h"

namespace kiv::standin {

// One bar of any period as the replies carry it.
struct MarketBar {
  int64_t time = 0;  // seconds since 1970 UTC (its stable stamp)
  int32_t open = 0;  // yuan x 10000
  int32_t high = 0;
  int32_t low = 0;
  int32_t close = 0;
  int64_t volume = 0;   // lots
  int64_t amount = 0;   // yuan
  int64_t flowIn = 0;   // main-force inflow, yuan
  int64_t flowOut = 0;  // main-force outflow, yuan
  uint32_t signal = 0;  // signal word: nibble 0 short-term state, nibble 2 mid-term crossings
};

struct ExRightsEvent {
  int64_t day = 0;         // days since 1970 of the ex-date
  int32_t bonusX1000 = 0;  // bonus shares per share x 1000
  int32_t cashX1000 = 0;   // cash per share, yuan x 1000
};

// One day of a security's model before rounding: its close, open, high and
// low as factors of its reference price (the previous close, adjusted for
// the day's ex-rights), within its daily band. What aggregates over many
// members (the indices) read instead of the rounded bars.
struct ModelDay {
  bool traded = false;  // listed and not suspended that day
  double close = 1.0;
  double open = 1.0;
  double high = 1.0;
  double low = 1.0;
};

// A quote at an instant of the market clock: the last price (or level) and
// the previous close it is measured against, x 10000.
struct MarketQuote {
  int32_t last = 0;
  int32_t previousClose = 0;
};

// Bar periods, in minutes for the intraday ones.
enum class BarPeriod { kMinute1, kMinute5, kMinute15, kMinute30, kHour, kDay, kWeek, kMonth };

// The period of a K-line data type; false for another type.
bool BarPeriodOf(uint32_t dataType, BarPeriod& out);

// 15:00 Beijing of a day (days since 1970), seconds since 1970 UTC.
int64_t CloseStampOf(int64_t day);

// The day of the market clock and how many of its 240 trading minutes have
// passed (0 before 09:31 or on a day without trading, 240 after 15:00).
struct MarketInstant {
  int64_t day = 0;
  int minutes = 0;
  bool tradingDay = false;
};
MarketInstant MarketInstantOf(int64_t nowUtc);

// A security's trading session at an instant of the market clock: what the
// intraday replies (ticks, quote, order book, trades) are all cut from, so
// that they agree with each other and with the bars on the last price.
struct IntradaySession {
  int64_t day = 0;  // days since 1970 of the session
  // Whether the session has opened (the clock has reached its 09:30); when
  // not, nothing has traded: no path points, no volume.
  bool opened = false;
  int minutes = 0;            // path[minutes] is the last price (0 = the opening match)
  int32_t previousClose = 0;  // the day's reference price, x 10000
  int32_t tick = 100;         // price step, x 10000
  // The daily band (0: none, as for an index): book levels beyond it are empty.
  int32_t limitUp = 0;
  int32_t limitDown = 0;
  int64_t dayVolume = 0;      // lots of the whole day
  std::vector<int32_t> path;  // 241 points, x 10000 (empty before the open)
  // Lots and yuan traded at each point: [0] the opening match, [m] minute m.
  // Their sums from 0 through m (m >= 1) are the forming day bar's volume and
  // amount at that minute.
  std::vector<int64_t> volumes;
  std::vector<int64_t> amounts;
};

// A market-50 option's session at an instant of the clock (codes 1 to 8).
struct OptionSession {
  int64_t day = 0;
  bool opened = false;
  int minutes = 0;             // path[minutes] is the last price
  int32_t previousSettle = 0;  // the previous day's close, x 10000
  int daysToExpiry = 0;
  MarketBar bar;              // the session's day bar as the bar text serves it
  std::vector<int32_t> path;  // 241 points, x 10000, within the bar's low and high
};

// Reshapes the minute path of a day (days since 1970; 241 points) before
// the intraday bars are cut from it, when the security's own path is not its
// price (an index made from its members). A path left with another length
// is replaced by the own path again.
using MinutePathShaper = std::function<void(int64_t day, std::vector<int32_t>& path)>;
// What a day's minutes trade (points 1..240 of 241; point 0 unused), where
// an aggregate takes its turnover from elsewhere (a sector from its
// members): lots, yuan, main-force inflow and outflow.
struct MinuteTurnover {
  std::vector<int64_t> volumes, amounts, flowIn, flowOut;
};
// Fills a day's minute turnover; false to keep the security's own.
using MinuteTurnoverSource = std::function<bool(int64_t day, MinuteTurnover& out)>;

class PriceHistory {
 public:
  static constexpr int kPathPoints = 241;
  // The day on which every share's model close is its level (its
  // Security::basePrice): the walk before it is scaled to arrive there, the
  // walk after it carries on, so the shares trade near their levels around
  // the market's present and the same seed gives the same market.
  static int64_t LevelDay();

  explicit PriceHistory(const Universe& universe);
  uint64_t Seed() const { return universe_.Seed(); }

  // Reshapes one day bar before the day, week and month series are made
  // from it and their signals computed: `day` (days since 1970) and the
  // trading minutes it holds (240 for a whole day, fewer for today's
  // forming bar). How an aggregate made elsewhere (an index from its
  // members) gives the bars its own levels.
  using DayBarShaper = std::function<void(int64_t day, int minutes, MarketBar& bar)>;

  // The newest `count` bars (at most) of the period up to the market clock,
  // oldest first. Empty for a security the universe does not list. The
  // shaper, when given, reshapes every day bar of the day, week and month
  // periods.
  // The path shaper, when given, reshapes the intraday periods' minute paths.
  std::vector<MarketBar> Bars(StockId stock, BarPeriod period, int64_t nowUtc, int count,
                              const DayBarShaper& shaper = DayBarShaper(),
                              const MinutePathShaper& paths = MinutePathShaper(),
                              const MinuteTurnoverSource& turnover = MinuteTurnoverSource());
  // The ex-rights events of the security up to the market clock, ascending.
  std::vector<ExRightsEvent> ExRights(StockId stock, int64_t nowUtc);
  // Its bonus issues through `lastDay` (days since 1970), ascending, on the
  // days and in the ratios its bars take them (cash left 0), from the hashes
  // alone: what a per-share figure divided by each bonus issue reads without
  // building the bars.
  std::vector<ExRightsEvent> BonusIssuesOf(const Security& security, int64_t lastDay) const;
  // Every ex-rights day of the security through `lastDay`, ascending, with
  // the factor its model price drops by that morning, (1 - the cash yield) /
  // (1 + the bonus ratio): the days its bars take their events on, from the
  // hashes alone, so that an aggregate walking its model returns (the
  // indices' weights) follows the price its bars show.
  struct ModelDrop {
    int64_t day = 0;  // days since 1970
    double factor = 1;
    int32_t bonusX1000 = 0;
  };
  std::vector<ModelDrop> ModelDropsOf(const Security& security, int64_t lastDay) const;
  // The minute path of a day (prices x 10000); empty without a bar that day.
  std::vector<int32_t> MinutePath(StockId stock, int64_t day);
  // The close of a day (x 10000), 0 when the security has no bar that day.
  int32_t CloseOf(StockId stock, int64_t day);
  // Whether the security is suspended at the clock: a trading day on which
  // it, listed by then, has no bar (no trade, no book, no flow all day).
  bool SuspendedAt(StockId stock, int64_t nowUtc);
  // The close of its last bar on or before a day, 0 before its first bar.
  int32_t CloseOnOrBefore(StockId stock, int64_t day);
  // Its quote at nowUtc, the price every view shows at that minute: on a
  // trading day before 09:30 the last is the previous close; from 09:30 the
  // minute path at the minute the clock has reached (frozen at 11:30 over
  // lunch, the close from 15:00), so that it is the close of the forming day
  // bar; while suspended the last close against itself; on a day without
  // trading the last session's close against the one before. The previous
  // close of an ex-date is the reference price after the event, as the
  // day's band is. False for a security the universe does not list or
  // before its first bar.
  bool QuoteAt(StockId stock, int64_t nowUtc, MarketQuote* out);
  // Its session at nowUtc, agreeing with QuoteAt: on a trading day before
  // 09:30 (and while suspended) not opened; from 09:30 the path up to the
  // minute the clock has reached (frozen over lunch, whole from 15:00); on a
  // day without trading the last session whole. False as QuoteAt.
  bool SessionAt(StockId stock, int64_t nowUtc, IntradaySession* out);
  // Sets a session's lots and amounts of each point (its path set) as the
  // minute bars of the day cut them: the day's lots spread over the minutes,
  // each minute's amount priced along the path and scaled so that they add
  // up to dayAmount; the opening match takes a fifth of the first minute.
  // What an aggregate that reshapes a session's path (an index) prices its
  // minutes with, so that its quote's amount stays its forming day bar's.
  static void PriceSessionMinutes(uint64_t seed, StockId id, int64_t day, int64_t dayVolume, int64_t dayAmount,
                                  IntradaySession& session);
  // Options of market 50: their daily bars (codes 1 to 8).
  std::vector<MarketBar> OptionBars(uint32_t code, int64_t nowUtc, int count);
  static std::string OptionNameUtf8(uint32_t code);
  // An option's session: on its bar's day, the option's price along the
  // underlying's minute path. False for another code or before its listing.
  bool OptionSessionAt(uint32_t code, int64_t nowUtc, OptionSession* out);

  // The model price (x 10000) a security starts its first day from:
  // what its own walk and every aggregate over it (the indices' weights)
  // start from.
  double StartPrice(const Security& security) const { return StartPriceOf(security); }
  // The same for a caller that walks the security's returns from the first
  // trading day through the level day anyway (ModelReturns(security, 0,
  // n)): taken from them rather than from a walk of its own.
  double StartPrice(const Security& security, const std::vector<double>& returns) const {
    return StartPriceOf(security, &returns);
  }

  // The model beneath the bars, for aggregates over members, computed
  // without building (or keeping) each member's bars:
  // the trading days, ascending (days since 1970), which every index below
  // counts in;
  const std::vector<int64_t>& TradingDays() const;
  // whether the security is listed and not suspended on that day;
  bool ModelTrades(const Security& security, size_t dayIndex) const;
  // its return of the day (close over reference, less 1): the value its
  // bar's close is rounded from;
  double ModelReturn(const Security& security, size_t dayIndex) const;
  // its returns on the trading days [from, to) (element 0 is day `from`'s),
  // ModelReturn's bit for bit, NaN on a day it does not trade (ModelTrades):
  // one walk over the days, at a fraction of the draws of asking each day
  // (the hash chains' heads taken once, each industry's wandering read from
  // IndustryDaysOf);
  std::vector<double> ModelReturns(const Security& security, size_t from, size_t to) const;
  // the same returns for a walk over a security's days in ascending order,
  // bit for bit, at a fraction of the draws (one walker a security and a
  // thread);
  class ReturnWalk {
   public:
    ReturnWalk(const PriceHistory& prices, const Security& security);
    double At(size_t dayIndex);

   private:
    friend class PriceHistory;
    const PriceHistory* prices_;
    const Security* security_;
    WanderWalk industry_;  // the wanderings its return follows
    WanderWalk own_;
  };
  // the day's shape (untraded: traded false and every factor 1);
  ModelDay ModelDayOf(const Security& security, size_t dayIndex) const;
  // the day's minute path in the shape's units (241 points, the shape's
  // open first and close last, touching its high and low at the minutes the
  // bars' path does), with noise of at least tickShare (the tick over the
  // reference price).
  std::vector<double> ModelPath(const Security& security, int64_t day, const ModelDay& shape, double tickShare) const;

  // A security's newest whole days on or before one day, computed afresh
  // and held by the caller (nothing here is memoised): what a reader over
  // every share keeps through a trading day instead of each whole history.
  struct RecentDays {
    const Security* security = nullptr;
    int32_t tick = 100;  // price step, x 10000
    // How many of its days are older than bars[0]: its series' bar number of bars[0].
    size_t before = 0;
    // Its whole day bars, oldest first, their signal words computed over the
    // whole history (today's whole bar last when it trades today).
    std::vector<MarketBar> bars;
    int32_t lastReference = 0;  // the reference price of the last bar's day
  };
  // The newest `keep` (at least kRecentMinimum) whole days on or before
  // `day` (days since 1970).
  static constexpr size_t kRecentMinimum = 130;
  RecentDays RecentDaysOf(const Security& security, int64_t day, size_t keep) const;
  // What a share's minutes trade on a day of its kept days, as its own
  // intraday bars cut them (the opening match inside minute 1), added into
  // `sum` (241 points each, sized on the first call); false without a bar
  // that day.
  bool AddMinuteTurnover(const RecentDays& recent, int64_t day, MinuteTurnover& sum) const;
  // A security's whole day bars through `day` (days since 1970), oldest
  // first, as Bars gives them but without signal words, computed afresh and
  // held by the caller: what a sum over many members reads for the days
  // older than those a market-wide reader keeps.
  std::vector<MarketBar> WholeDaysOf(const Security& security, int64_t day) const;
  // What Bars(kDay, count) and QuoteAt give at nowUtc, cut from the days
  // RecentDaysOf kept through nowUtc's day (another day's clock gets
  // nothing meaningful): the last one today's forming bar while the session
  // runs, its signal word continued from the whole days before it.
  std::vector<MarketBar> DayBarsFrom(const RecentDays& recent, int64_t nowUtc, size_t count) const;
  bool QuoteFrom(const RecentDays& recent, int64_t nowUtc, MarketQuote* out) const;
  // What SessionAt gives at nowUtc, made from those days alone.
  bool SessionFrom(const RecentDays& recent, int64_t nowUtc, IntradaySession* out) const;

 private:
  struct DayRecord {
    int64_t day;
    MarketBar bar;  // the full day
    // Its reference price on an ex-rights day (what its move is measured
    // from), else 0: the previous close.
    int32_t exReference;
  };
  struct History {
    const Security* security = nullptr;
    int32_t tick = 100;  // price step, x 10000
    std::vector<DayRecord> days;
    std::vector<ExRightsEvent> events;
    int32_t firstReference = 0;  // the reference price of its first day
  };
  std::shared_ptr<const History> HistoryOf(StockId stock);
  // The price (x 10000, not rounded) its model starts from on its first
  // day, so that its model close on kLevelDay is its level (Security::
  // basePrice); the level itself for a security listed later or without a
  // level of its own. Memoised.
  // Taken from `returns` (ModelReturns from day 0) when they reach the level
  // day, else from a walk of its own.
  double StartPriceOf(const Security& security, const std::vector<double>* returns = nullptr) const;
  // Whether StartPriceOf needs no walk (memoised, or no share).
  bool StartPriceKnown(const Security& security) const;
  // How many trading days lie on or before the level day.
  size_t DaysThroughLevelDay() const;
  // The wandering of a share's industry on every day from
  // IndustryFirstDay() through the last trading day, the same for all its
  // shares and built once; null for a security whose return follows none.
  const double* IndustryDaysOf(const Security& security) const;
  static int64_t IndustryFirstDay();
  // The model's product of its days' moves (returns and ex-rights drops)
  // from its first day through kLevelDay, from its returns from day 0.
  double GrowthToLevelDay(const Security& security, const std::vector<double>& returns) const;
  // Its days from its first through `lastDay` (days since 1970): the
  // series is built forward, so a shorter build is the longer one's start.
  // Only the newest `detailed` days are whole bars; the older ones carry
  // their time and close alone (the rest 0), which is all the signal words
  // and the reference prices read. With `olderCloses`, those older days go
  // there as their closes alone, oldest first, and the history's days are
  // the newest `detailed`; with `olderReferences` too, their exReference
  // values go there alongside.
  std::shared_ptr<const History> Build(const Security& security, int64_t lastDay = INT64_MAX,
                                       size_t detailed = SIZE_MAX, std::vector<int32_t>* olderCloses = nullptr,
                                       std::vector<int32_t>* olderReferences = nullptr) const;
  double MarketFactor(size_t dayIndex) const;
  std::vector<int32_t> PathOf(const History& history, const DayRecord& record) const;
  // How many of its day records lie on or before `day`.
  static size_t DaysThrough(const History& history, int64_t day);
  // Its record of `day`; null when it has none.
  static const DayRecord* DayOf(const History& history, int64_t day);
  // The day's reference price: the close before it, after its ex-rights event.
  int32_t ReferenceOf(const History& history, size_t dayIndex) const;
  // Every option bar since its listing and the strike of the option.
  std::vector<MarketBar> OptionSeries(uint32_t code, int64_t nowUtc, double* strike);
  // The day's bar cut at `minutes` trading minutes (240: the whole day).
  MarketBar DayBarAt(const History& history, const DayRecord& record, int minutes, const MinutePathShaper& paths,
                     const MinuteTurnoverSource& turnover) const;
  void IntradayBars(const History& history, const DayRecord& record, int minutes, int period,
                    std::vector<MarketBar>& out, const MinutePathShaper& paths,
                    const MinuteTurnoverSource& turnover) const;

  const Universe& universe_;
  std::vector<int64_t> tradingDays_;  // days since 1970
  std::vector<double> marketFactor_;  // per trading day
  Mutex mutex_;
  std::map<StockId, std::shared_ptr<const History>> memo_ KIV_GUARDED_BY(mutex_);
  mutable Mutex startMutex_;
  mutable std::map<StockId, double> startPrices_ KIV_GUARDED_BY(startMutex_);
  mutable std::once_flag industryOnce_;
  mutable std::vector<std::vector<double>> industryDays_;  // per industry, from IndustryFirstDay()

  // The day paths PathOf made last, in a slot each by a hash of all a path
  // is made from: a reply's minute bars, its hour bars and its forming day
  // bar each walk the same days' paths, and so do the replies after it. A
  // slot holds the newest path that hashed to it.
  // What a path is made from: the security, the day, the bar's open, high,
  // low and close, the tick.
  using PathKey = std::array<int64_t, 7>;
  struct KeptPath {  // empty until a path is kept
    PathKey key{};
    std::vector<int32_t> path;
  };
  static constexpr size_t kKeptPaths = 4096;
  static constexpr size_t kKeptPathLocks = 64;  // slot i is guarded by lock i % kKeptPathLocks
  mutable std::array<Mutex, kKeptPathLocks> keptPathLocks_;
  mutable std::vector<KeptPath> keptPaths_ = std::vector<KeptPath>(kKeptPaths);
};

// A bar's move from its reference price (both x 10000) when it is hard:
// -1 down by kSignalHardMovePercent or more, 1 up by as much, else 0 (and
// 0 without a reference).
constexpr int kSignalHardMovePercent = 5;
int SignalHardMove(int32_t close, int32_t reference);

// Fills the signal words of a series in order: nibble 0 from the state
// machine of the 18- and 90-bar close averages (1 for one bar at a buy
// crossing, then 4; 3 at a sell crossing, then 2), the bar's own move
// overriding them: a bar down hard (SignalHardMove) in the long state or at
// a buy point is a sell point, one up hard in the short state or at a sell
// point a buy point; nibble 2 1 or 3 where the 60-bar average crosses the
// 120-bar one upwards or downwards. A bar's move is measured from
// (*references)[i] where that is given and not 0 (an ex-rights day's
// reference price), else from the close before it.
void ComputeSignalWords(std::vector<MarketBar>& bars, const std::vector<int32_t>* references = nullptr);
// The same for bars[from..] of a series whose bars[0] is its bar number
// `offset`, the bars before `from` carrying their words already: the state
// carries on from bars[from - 1]. With an offset, the averages need the 121
// bars before each new one, so `from` must be at least 122 (or offset 0).
void ContinueSignalWords(std::vector<MarketBar>& bars, size_t from, size_t offset,
                         const std::vector<int32_t>* references = nullptr);

// The band of the state machine above at a close (yuan): the short state
// turns long above up x the 18-bar average, the long state short below
// down x it (with the two bars' fall).
void SignalBandOf(double close, double* up, double* down);

}  // namespace kiv::standin
