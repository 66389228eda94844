// Advice: the state codes of the advice reply (20000009), derived from the
// synthetic market at an instant of its clock.
//
// AdviceCode, a 64-bit word of bit fields, is computed the same way for a
// share, a sector and an index from its day bars up to the clock (today's
// forming bar included once the session has opened): shares from their
// own bars, sectors from their members' levels and turnover, the nine
// indices from the levels of their members (IndexLevels). MA(n) is the mean close of the
// newest n bars (all of them when fewer), MAV(n) the same of the volumes.
//
//   bits   field             rule
//   0-1    LongTrend         MA90 against MA90 five bars ago: up by more
//                            than 0.3 % 1 (up), down by more 2, else 3 (flat);
//                            outside an index or a sector, with MidSignal 3
//                            or 6 no level: 1 when not below, else 2
//   2-3    MidTrend          MA18 against MA18 three bars ago, no band: 1
//                            when not below it, 2 below; 3 only without
//                            three bars before (a share's first days), so
//                            that every index's and industry's code has an
//                            outlook and a strategy in the rule tables
//   4-5    AuxRelation       close against MA18, band 1 %: 1 above, 2 below,
//                            3; outside an index or a sector 1 in the long
//                            state (ShortSignal 2) over a rising MA18
//                            (MidTrend 1) without a rising volume
//                            (VolumeCross 1) or a short-term burst (bits 14,
//                            15): a pullback of a rising trend
//   6-7    TrendCross        MA18 against MA90, band 1 %: 1 >, 2 <, 3 =
//   8-9    VolumeCross       MAV6 against MAV36: an index's or a sector's with
//                            a band of 8 %, 1 >, 2 <, 3 =; anything else's
//                            without a band, 1 when not below, else 2
//   10/11  mid-term volume   the largest volume of the last 10 bars at least
//                            2.5 times MAV90 before them: 10 when the close
//                            is above the close 10 bars ago, else 11
//   14/15  short-term volume today's volume at least twice the mean of the
//                            5 bars before: 14 on a day not falling, else 15
//   18     Gap               today's low above yesterday's high, or its high
//                            below yesterday's low
//   19     Overbought        RSI of 14 bars above 80
//   20-21  IndustryStrength  shares and industry sectors: 1 when the
//                            industry's 20-bar return is at least the median
//                            of the 28 industries', else 2; 0 elsewhere
//   22-24  ShortSignal       nibble 0 of today's signal word: buy point 1,
//                            long 2, sell point 3, short 4; where the word
//                            has none (a series' first 89 bars) a new
//                            listing's NewStockShort 2-5 as 1-4 (its first
//                            three bars, and anything else, 2 with the close
//                            at or above MA18, else 4), then 4 for a 1 or 2
//                            on a close down 5 % or more from the bar before
//                            and 2 for a 3 or 4 on one up as much (as the
//                            word's own state follows the day): never 0
//   25-27  MidSignal         nibble 2 of today's signal word: 1 at an MA60
//                            over MA120 crossing, 5 at the crossing down;
//                            otherwise with MA60 above MA120 2 when the close
//                            lies within 2 % above MA60 (a dip to add on),
//                            else 3; with MA60 below MA120 4 when the close
//                            lies within 2 % below MA60 (a rally to leave
//                            on), else 6; with fewer than 120 bars the mean
//                            of all of them stands for MA120; 0 for a new
//                            listing (its NewStockMid speaks instead)
//   28-30  NewStockShort     shares with at most 60 bars (listed within 60
//                            trading days): 1 in the first 3 bars, then the
//                            close against MA5: 2 crossing up today, 3
//                            above, 4 crossing down today, 5 below
//   31-33  NewStockMid       likewise: 1 in the first 5 bars, then MA5
//                            against MA10: 2 crossing up, 3 above, 4
//                            crossing down, 5 below
//
// So every code of a share, or of any other security the proposal reads
// (an index or a sector has the service plan, or no report), has a
// short-term and a mid-term comment, a signal word each and a short-term
// volume-price word in the terminal's rule tables; every index's code the
// market's state, outlook, strategy and plan, and every industry's the
// industry's state, outlook and strategy, their level values included.
//
// Bits 12, 13, 16, 17 and 34-63 stay 0.
//
// The peers (shares with reports): every A and B share with a public
// report and a price at the clock, each with its figures (below) and the
// ratios of its newest report at the price at the clock
// (FinanceModel::Reports, the quote strip's and the ranking's); an
// industry's peers its members among them, the market's all of them.
//
// GradeCode (shares with reports): the share against its industry's peers
// (GradeCodeOf): bits 0-3 profitability, 4-7 growth, 8-11 valuation.
//
// The 28 finance values (thousandths) of a share with reports, in the
// reply's field order 300000045..060, 155, 062..072:
//   045..049  its industry's peers' mean scores (profitability, solvency,
//             growth, valuation, their mean), points x 1000;
//   050..054  the same of the market's peers; every one of the ten at
//             least 1000, so that the industry grade always resolves;
//   then the triples (share, and the industry and market columns in the
//   order the fields hold them): gross margin 055/057/056, net margin
//   058/059/060, revenue growth 155/062/063, profit growth 064/065/066
//   (percent x 1000), price to book 067/068/069 and price to earnings
//   070/071/072 (x 1000). The share's figures follow from its scores
//   (gross margin 28 + 12 z %, net margin 8 + 6 z % of the profitability
//   score's normal quantile z; revenue growth 10 + 15 z %, profit growth
//   8 + 30 z % of the growth score's) and its ratios at the clock; the
//   columns are the peers' (PeerFiguresOf): the margins' means (行业平均,
//   市场平均), the other four's medians (行业中位数, 市场中位数), the
//   ratios' over the peers with valid ones.
//
// Shareholders: the accounts of the latest public report (ShareFinance, as
// F10 shows them) and the float shares per account; the change text
// compares the accounts with the report before ("较上期增加3.25%"), the
// concentration text follows it ("筹码趋于集中" when the accounts fell by
// more than 2 %, "筹码趋于分散" when they rose by more, else
// "筹码变化不大"). GBK.
//
// Everything is a pure function of the seed and the clock. Thread-safe:
// one lock over the memo of the industries' strengths; the models it reads
// are thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/StockId.h"
#include "platform/sys/ThreadSafety.h"
#include "tools/standin/market/Finance.h"
#include "tools/standin/market/IndexLevels.h"
#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

// The fields of an AdviceCode: shifts and widths.
struct AdviceField {
  int shift;
  int bits;
};
constexpr AdviceField kLongTrend{0, 2};
constexpr AdviceField kMidTrend{2, 2};
constexpr AdviceField kAuxRelation{4, 2};
constexpr AdviceField kTrendCross{6, 2};
constexpr AdviceField kVolumeCross{8, 2};
constexpr AdviceField kIndustryStrength{20, 2};
constexpr AdviceField kShortSignal{22, 3};
constexpr AdviceField kMidSignal{25, 3};
constexpr AdviceField kNewStockShort{28, 3};
constexpr AdviceField kNewStockMid{31, 3};
// Single-bit flags.
constexpr int kMidVolumeChanceBit = 10;
constexpr int kMidVolumeRiskBit = 11;
constexpr int kShortVolumeChanceBit = 14;
constexpr int kShortVolumeRiskBit = 15;
constexpr int kGapBit = 18;
constexpr int kOverboughtBit = 19;

constexpr uint64_t AdviceFieldOf(uint64_t code, AdviceField field) {
  return (code >> field.shift) & ((uint64_t{1} << field.bits) - 1);
}
constexpr uint64_t WithAdviceField(uint64_t code, AdviceField field, uint64_t value) {
  const uint64_t mask = ((uint64_t{1} << field.bits) - 1) << field.shift;
  return (code & ~mask) | ((value << field.shift) & mask);
}

// The finance values of the advice reply, in its field order.
constexpr int kAdviceFinanceCount = 28;
using AdviceFinance = std::array<int32_t, kAdviceFinanceCount>;

struct ShareholderFigures {
  int32_t accounts = 0;           // shareholder accounts
  int32_t averageShares = 0;      // float shares per account
  std::string changeText;         // GBK
  std::string concentrationText;  // GBK
};

// The AdviceCode of a series of day bars, oldest first, the newest today's;
// industryStrength 0, 1 or 2 goes into its field as it is; newListing makes
// the new-stock fields (the series then starts at the listing); aggregate
// (an index's or a sector's series) keeps the level bands the market's and
// the industries' tables read.
uint64_t AdviceCodeOfBars(const std::vector<MarketBar>& bars, int industryStrength, bool newListing, bool aggregate);

// What the proposal shows of a share with a report at a clock: its scores
// (x 10000), the figures that follow from them and its ratios at the price
// at the clock (valid: above zero, from a positive book and earnings).
struct ShareAdviceFigures {
  std::array<int32_t, kScoreCount> scores{};
  double grossMargin = 0, netMargin = 0;       // %
  double revenueGrowth = 0, profitGrowth = 0;  // %
  double pb = 0, pe = 0;
  bool pbValid = false, peValid = false;
};
ShareAdviceFigures AdviceFiguresOf(const std::array<int32_t, kScoreCount>& scores, const Valuation& valuation);

// The comparison columns of a group of shares (an industry's, the
// market's): the means of the margins and of the scores (平均), the medians
// of the growths, of the scores and of the valid ratios (中位数; 0 without
// any).
struct PeerAdviceFigures {
  int count = 0;
  std::array<double, kScoreCount> meanScores{}, medianScores{};
  double grossMargin = 0, netMargin = 0;
  double revenueGrowth = 0, profitGrowth = 0;
  double pb = 0, pe = 0;
};
PeerAdviceFigures PeerFiguresOf(const std::vector<ShareAdviceFigures>& shares);

// The GradeCode of a share against its industry, each grade 1 (best) to 6
// (worst) by its lead over the industry's column in the proposal, 3 and 4
// just either side of it: profitability by the net margin against the
// industry's mean (a lead of 6 points counting 1), growth by the revenue
// growth against the industry's median (15 points counting 1); grades 1,
// 2 at a lead above 1 and 0.3, 5, 6 at one below -0.3 and -1. Valuation by
// the price-to-book and price-to-earnings ratios against the industry's
// medians (a ratio 1.4 times lower counting 1, the mean of the two):
// beyond 3 and 4 only when both lie on one side; a share without positive
// earnings by its book alone and at best 4; without a positive book 6.
uint32_t GradeCodeOf(const ShareAdviceFigures& share, const PeerAdviceFigures& industry);

class AdviceModel {
 public:
  // Day bars a code is computed from: MA120 and the crossings before it.
  static constexpr int kBarsUsed = 130;
  // New listings: at most this many bars since the listing.
  static constexpr size_t kNewListingBars = 60;

  AdviceModel(const Universe& universe, PriceHistory& prices, IndexLevels& indices, FinanceModel& finance);

  // The AdviceCode of a share, sector or index at nowUtc; 0 for a security
  // the universe does not list or without bars by then.
  uint64_t CodeOf(StockId id, int64_t nowUtc);
  // The GradeCode against its industry at the clock; 0 without a report.
  uint32_t GradeOf(StockId share, int64_t nowUtc);
  // The finance values; all 0 without a report.
  AdviceFinance FinanceOf(StockId share, int64_t nowUtc);
  ShareholderFigures ShareholdersOf(StockId share, int64_t nowUtc);

  // The index a security's market is judged by: 000001 (market 1) for
  // Shanghai and the sectors, 399005 for the 002 board, 399006 for 300
  // codes, 399001 (market 2) for the rest of Shenzhen; an index itself.
  static StockId MarketIndexOf(const Security& security);
  // The industry sector of a share (880001 + its industry, market 4), an
  // industry sector itself; 0 for anything else.
  static StockId IndustryOf(const Security& security);

 private:
  static constexpr size_t kKeptInstants = 8;  // strength tables memoised
  // Codes memoised: every share's reply carries its index's and its
  // industry's codes too, so a walk over the market asks for those again
  // and again at one clock.
  static constexpr size_t kKeptCodes = 4096;

  // Its day bars up to the clock as its chart shows them: a sector's and an
  // index's at their levels, a sector's lots and amounts its members' (with
  // `turnover`; the industries' strengths read closes only).
  std::vector<MarketBar> DayBars(const Security& security, int64_t nowUtc, bool turnover);
  // 1 or 2 for each industry at the clock (memoised).
  std::array<int, kIndustryCount> IndustryStrengths(int64_t nowUtc);

  // Every served share with a report and a price at the clock, its
  // figures; the columns of each industry and of the market (memoised).
  struct Peers {
    std::map<StockId, ShareAdviceFigures> shares;
    std::array<PeerAdviceFigures, kIndustryCount> industries{};
    PeerAdviceFigures market;
  };
  std::shared_ptr<const Peers> PeersAt(int64_t nowUtc);

  const Universe& universe_;
  PriceHistory& prices_;
  IndexLevels& indices_;
  FinanceModel& finance_;
  Mutex mutex_;
  std::map<int64_t, std::array<int, kIndustryCount>> strengths_ KIV_GUARDED_BY(mutex_);  // by nowUtc
  std::map<std::pair<StockId, int64_t>, uint64_t> codes_ KIV_GUARDED_BY(mutex_);         // by (id, nowUtc)
  std::map<int64_t, std::shared_ptr<const Peers>> peers_ KIV_GUARDED_BY(mutex_);         // by nowUtc
};

}  // namespace kiv::standin
