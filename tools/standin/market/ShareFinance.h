// ShareFinance: the one source of a share's per-share figures, one set per
// reporting period (each quarter end from the quarter of its listing to the
// price model's last day), from the seed's hashes and the share's bonus
// issues alone (no price history is read), so that a list over every share
// may ask for each. Every reply that shows them reads them here: the
// finance quarters (20000055), the change ranking's ratios, the advice
// reply's ratios and shareholders, F10's shareholder count.
//
// Per period a share has:
//   - its return on equity of the quarter (an annual rate), drifting about
//     a level of its own; a share under special treatment, and a few
//     others, have a level below zero, so their reports show losses;
//   - its book value per share at the quarter end: it grows by the retained
//     part of each quarter's earnings (six tenths of a profit, all of a
//     loss) and is divided by each bonus issue, as the price is; its scale
//     is set so that on the last quarter end before the price model's level
//     day the price level (Security::basePrice) is a price-to-book ratio of
//     the share's own (0.6 to 8, low where its valuation calls it cheap);
//   - its earnings per share over the trailing four quarters (each quarter's
//     the book value's return of the quarter, earlier ones divided by each
//     bonus issue; annualised over fewer after the listing), negative on a
//     loss;
//   - its shareholder accounts, a few times the square root of its float
//     shares (a large company's holders hold more each), moving a few
//     percent a quarter;
//   - four scores, 0 to 100 (x 10000): profitability from the return on
//     equity, solvency, growth (with the return on equity's change over the
//     year) and valuation, each mapped through the normal distribution as
//     percentiles would spread them.
//
// The price-to-book and price-to-earnings ratios at a price follow from
// them (ValuationAt), rounded to the hundredth every window shows, so that
// a reply carrying them x 10000 and one carrying them x 1000 show the same
// text. Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

constexpr int kScoreCount = 4;  // profitability, solvency, growth, valuation

struct PeriodFigures {
  int32_t quarterEnd = 0;                     // yyyymmdd
  int64_t day = 0;                            // the quarter end, days since 1970
  int64_t disclosed = 0;                      // the day it is made public (at 15:00), days since 1970
  double roe = 0;                             // the quarter's return on equity, annual rate
  double bookPerShare = 0;                    // yuan
  double earningsPerShare = 0;                // trailing four quarters, yuan; negative: a loss
  int64_t shareholders = 0;                   // accounts
  std::array<int32_t, kScoreCount> scores{};  // x 10000: 0 .. 1 000 000
};

// The price ratios of a period's figures at a price, x 10000, each a
// multiple of 100 (rounded to the hundredth).
struct Valuation {
  int32_t pbX10000 = 0;
  int32_t pbValid = 0;   // 1 when the book value is positive
  int32_t peX10000 = 0;  // negative on a loss
  int32_t peValid = 0;   // 1 when the trailing earnings are positive
};

// Whether the security reports (A and B shares).
bool HasFinance(const Security& security);

// Its periods from the quarter of its listing to the price model's last,
// oldest first, each with its disclosure day; empty for a security that does not report.
std::vector<PeriodFigures> SharePeriods(const PriceHistory& prices, const Security& share);

// The day a period's report is made public, days since 1970: a trading day
// within its window, as the exchanges' calendars have it (the first
// quarter's from 10 to 30 April, the half year's from 15 July to 31 August,
// the third quarter's from 10 to 31 October, the year's from 1 March to
// 30 April of the next year), the day within it from the seed's hashes.
// Never before the previous period's day (a first quarter whose day would
// come before the year's is made public with it): the reports are public
// in the order of their periods.
int64_t DisclosureDay(uint64_t seed, StockId stock, int32_t quarterEnd, int64_t previousDisclosed);

// The newest period public at nowUtc (its disclosure day's 15:00 Beijing
// passed); false without one.
bool NewestPeriod(const PriceHistory& prices, const Security& share, int64_t nowUtc, PeriodFigures* out);

// The ratios at a price (yuan x 10000).
Valuation ValuationAt(const PeriodFigures& period, int32_t priceX10000);

// Quarters as numbered here: year x 4 + (0..3).
int QuarterOfDate(int32_t yyyymmdd);
// The quarters the reports cover: from before the earliest listing through
// the price model's last year (the sector averages' table spans the same).
constexpr int kFirstQuarter = 1990 * 4;
constexpr int kLastQuarter = 2030 * 4 + 3;
int32_t QuarterEndDate(int quarter);

}  // namespace kiv::standin
