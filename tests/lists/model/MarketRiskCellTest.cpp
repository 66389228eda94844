// The market-risk cell's pure rules: value texts, the signal by the clock,
// the net inflow, the disc's shares and when it is drawn, the cells' places.
#include "lists/model/MarketRiskCell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kiv {
namespace {

// The cases give three bands. Below 1,000,000 the raw integer is printed before the unit. From
// 1,000,000 the value is divided by 10,000 with two decimals, so 1000000 gives 100.00 万. From
// 1,000,000,000 it is divided by 100,000,000, so 123456789012345 gives 1234567.89 亿. Negative
// values are never scaled, even -5000000000.
TEST(MarketRiskCellTest, ScalesVolumesAndAmountsAsTheCellShowsThem) {
  struct Case {
    int64_t value;
    const char* unit;
    const char* shown;
  };
  const Case cases[] = {
      {999999, "股", "999999 股"},
      {1000000, "股", "100.00 万股"},
      {1000000000, "股", "10.00 亿股"},
      {999999, "元", "999999 元"},
      {1000000, "元", "100.00 万元"},
      {1000000000, "元", "10.00 亿元"},
      {0, "元", "0 元"},
      // Beyond 32 bits below the scaled range: only a negative value.
      {-5000000000LL, "元", "-5000000000 元"},
      {-1, "股", "-1 股"},
      {123456789012345LL, "元", "1234567.89 亿元"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RiskScaledText(c.value, c.unit), c.shown);
  }
}

// Code 1 always gives rise and code 2 always gives fall. Codes 3 and 4 give the pending texts from
// 930 through 1429 inclusive, and the plain texts at 929 and from 1430 on. 0x13 behaves like 3, so
// the bits above the low ones do not count.
TEST(MarketRiskCellTest, ReadsTheSignalByItsLowBitsAndTheClock) {
  struct Case {
    int32_t code;
    int hhmm;
    const char* text;
    COLORREF colour;
  };
  const Case cases[] = {
      {1, 1000, "多", kRiskRise},          {2, 1000, "空", kRiskFall},      {3, 929, "多", kRiskRise},
      {3, 930, "预多", kRiskRise},         {3, 1429, "预多", kRiskRise},    {3, 1430, "多", kRiskRise},
      {4, 929, "空", kRiskFall},           {4, 930, "预空", kRiskFall},     {4, 1429, "预空", kRiskFall},
      {4, 1430, "空", kRiskFall},          {0x13, 1000, "预多", kRiskRise}, {0x13, 1500, "多", kRiskRise},
      {0, 1000, "无", kRiskText},          {5, 1000, "无", kRiskText},      {15, 1000, "无", kRiskText},
      {0x7FFFFFF0, 1000, "无", kRiskText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.hhmm);
    const RiskSignal signal = RiskSignalOf(c.code, c.hhmm);
    EXPECT_STREQ(signal.text, c.text);
    EXPECT_EQ(signal.colour, c.colour);
  }
  // Every code from 5 through 15 shows none at 1000.
  for (int code = 5; code <= 15; ++code) EXPECT_STREQ(RiskSignalOf(code, 1000).text, "无") << code;
}

// The text is (inflow − outflow) / amount as a percent with two decimals: (300 − 100) / 1000 gives
// 20.00%. A zero or negative amount gives "--" in the flat colour. In the last case INT64_MAX −
// INT64_MIN is 2^64 − 1, which overflows int64. The expected 200.00% therefore requires the
// difference to be computed wider than 64 bits.
TEST(MarketRiskCellTest, ShowsTheNetInflowAsAShareOfTheAmount) {
  struct Case {
    int64_t amount, inflow, outflow;
    const char* text;
    COLORREF colour;
  };
  const Case cases[] = {
      {1000, 300, 100, "20.00%", kRiskRise},
      {1000, 100, 300, "-20.00%", kRiskFall},
      {1000, 200, 200, "0.00%", kRiskFlat},
      {0, 5, 1, "--", kRiskFlat},
      {-10, 5, 1, "--", kRiskFlat},
      // Far beyond 32 bits, and a difference beyond 64.
      {INT64_MAX, INT64_MAX, INT64_MIN, "200.00%", kRiskRise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RiskNetInflow net = RiskNetInflowOf(c.amount, c.inflow, c.outflow);
    EXPECT_EQ(net.text, c.text);
    EXPECT_EQ(net.colour, c.colour);
  }
}

// The legend's rest of the amount: exact within 64 bits, held at the
// nearer bound beyond them, whatever three values the reply carries.
TEST(MarketRiskCellTest, ShowsTheRestOfTheAmountForAnyThreeValues) {
  // The rest is amount − inflow − outflow, held at the int64 bounds. "back within the bounds"
  // needs the exact result, INT64_MAX − INT64_MAX − 1 = −1, even though inflow + outflow alone
  // exceeds INT64_MAX. A partial sum clamped early would give the wrong answer. "just the
  // greatest" reaches INT64_MAX exactly: INT64_MAX − 1 + 1 − 0.
  struct Case {
    const char* name;
    int64_t amount, inflow, outflow, rest;
  };
  const Case cases[] = {
      {"a split", 1000, 300, 200, 500},
      {"flows beyond the amount", 1000, 3000, 2000, -4000},
      {"beyond 32 bits", 0, INT32_MAX, INT32_MAX, -2 * int64_t{INT32_MAX}},
      {"the greatest amount, flows at the least", INT64_MAX, INT64_MIN, INT64_MIN, INT64_MAX},
      {"the least amount, flows at the greatest", INT64_MIN, INT64_MAX, INT64_MAX, INT64_MIN},
      {"back within the bounds", INT64_MAX, INT64_MAX, 1, -1},
      {"back from below", INT64_MIN, INT64_MIN, -1, 1},
      {"just the greatest", INT64_MAX - 1, -1, 0, INT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RiskOtherOf(c.amount, c.inflow, c.outflow), c.rest) << c.name;
  }
  // INT64_MIN − INT64_MAX is held at INT64_MIN. Negative values are printed raw, so the full
  // 19-digit figure must come out without an overflow on negating it.
  EXPECT_EQ(RiskScaledText(RiskOtherOf(INT64_MIN, INT64_MAX, 0), "元"), "-9223372036854775808 元");
}

// Drawn only when amount is positive, both flows are non-negative, their sum is at most the
// amount, and neither flow alone is the whole amount. So 600 + 400 of 1000 draws, while 1000 + 0
// or 600 + 401 do not. The last case's flows sum past 64 bits and must still be found too large.
TEST(MarketRiskCellTest, DrawsTheDiscOnlyForASplitOfTheAmount) {
  struct Case {
    const char* name;
    int64_t amount, inflow, outflow;
    bool disc;
  };
  const Case cases[] = {
      {"a split", 1000, 300, 200, true},
      {"all other", 1000, 0, 0, true},
      {"in and out fill it", 1000, 600, 400, true},
      {"no amount", 0, 0, 0, false},
      {"in and out beyond it", 1000, 600, 401, false},
      {"in is all of it", 1000, 1000, 0, false},
      {"out is all of it", 1000, 0, 1000, false},
      {"negative in", 1000, -1, 0, false},
      {"negative out", 1000, 0, -1, false},
      {"sums beyond 64 bits", INT64_MAX, INT64_MAX - 1, INT64_MAX - 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RiskDrawsDisc(c.amount, c.inflow, c.outflow), c.disc) << c.name;
  }
}

// Each share is its flow over the amount, labelled with one decimal: 125 / 1000 gives 12.5%. The
// rest, 625, gives 62.5%.
TEST(MarketRiskCellTest, LabelsTheSharesInPercent) {
  const RiskShares none = RiskSharesOf(1000, 0, 0);
  EXPECT_EQ(RiskShareText(none.inflow), "0.0%");
  EXPECT_EQ(RiskShareText(none.outflow), "0.0%");
  EXPECT_EQ(RiskShareText(none.other), "100.0%");
  const RiskShares split = RiskSharesOf(1000, 250, 125);
  EXPECT_EQ(RiskShareText(split.inflow), "25.0%");
  EXPECT_EQ(RiskShareText(split.outflow), "12.5%");
  EXPECT_EQ(RiskShareText(split.other), "62.5%");
}

// The cases fit radius = (smaller side − 30) / 2, rounded down, with a disc drawn only when that
// is at least 1. 31 × 31 gives 0, 32 × 40 gives 1, 120 × 80 gives 25. A negative width draws
// nothing.
TEST(MarketRiskCellTest, LeavesNoDiscInAnAreaTooSmallForARadius) {
  const RiskShares shares = RiskSharesOf(1000, 250, 250);
  struct Case {
    CRect area;
    bool drawn;
    int radius;
  };
  const Case cases[] = {
      {CRect(0, 0, 29, 200), false, 0}, {CRect(0, 0, 200, 29), false, 0},    {CRect(0, 0, 31, 31), false, 0},
      {CRect(0, 0, 32, 40), true, 1},   {CRect(10, 20, 130, 100), true, 25}, {CRect(0, 0, -50, 100), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.Width() << " x " << c.area.Height());
    const RiskDisc disc = RiskDiscIn(c.area, shares);
    EXPECT_EQ(disc.drawn, c.drawn);
    EXPECT_EQ(disc.radius, c.radius);
  }
}

// Sector 0 is the inflow, 1 the outflow and 2 the rest. With a quarter each, the inflow spans from
// the leftmost point to the top. The outflow ends at the bottom, and the rest's half has its
// middle at the rightmost point. In a 130 × 130 area the radius is (130 − 30) / 2 = 50.
TEST(MarketRiskCellTest, PlacesTheSectorsInflowOverTheTopOutflowUnderTheBottom) {
  // A quarter in, a quarter out: inflow from the leftmost point over the
  // top to the highest, outflow under the bottom to the lowest.
  const RiskDisc disc = RiskDiscIn(CRect(0, 0, 130, 130), RiskSharesOf(1000, 250, 250));
  // ASSERT stops the test before the sectors of an undrawn disc are read.
  ASSERT_TRUE(disc.drawn);
  const POINT c = disc.centre;
  EXPECT_EQ(c.x, 75);
  EXPECT_EQ(c.y, 70);
  EXPECT_EQ(disc.radius, 50);
  EXPECT_EQ(disc.box, CRect(25, 20, 125, 120));
  const RiskSector& in = disc.sectors[0];
  EXPECT_EQ(in.chord1[0].x, c.x);
  EXPECT_EQ(in.chord1[0].y, c.y - 50);  // the top
  EXPECT_EQ(in.chord2[1].x, c.x - 50);  // the leftmost point
  EXPECT_LT(in.label.y, c.y);
  EXPECT_LT(in.label.x, c.x);
  const RiskSector& out = disc.sectors[1];
  EXPECT_EQ(out.chord2[1].x, c.x);
  EXPECT_EQ(out.chord2[1].y, c.y + 50);  // the bottom
  EXPECT_GT(out.label.y, c.y);
  const RiskSector& other = disc.sectors[2];
  EXPECT_EQ(other.chord1[1].x, c.x + 50);  // the rest's middle: the rightmost point
  EXPECT_EQ(other.chord1[1].y, c.y);
  EXPECT_GT(other.label.x, c.x);
  EXPECT_EQ(disc.ringStart.x, c.x - 50);
  // The ring's end lies one pixel above the centre's row.
  EXPECT_EQ(disc.ringEnd.y, c.y - 1);
}

// 1366 / 4 = 341 per column, rounded down, and 700 / 2 = 350 per row. The last column ends at
// 1365, leaving one pixel unused. Only eight cells exist: index 8 is empty. RiskCellAt gives −1
// for a point in an unused or missing cell, and a ninth row is never hit.
TEST(MarketRiskCellTest, LaysTheCellsFourAcrossTwoDown) {
  const CRect client(0, 0, 1366, 700);
  EXPECT_EQ(RiskCellRect(client, 0), CRect(0, 0, 341, 350));
  EXPECT_EQ(RiskCellRect(client, 1), CRect(341, 0, 682, 350));
  EXPECT_EQ(RiskCellRect(client, 5), CRect(341, 350, 682, 700));
  EXPECT_EQ(RiskCellRect(client, 7), CRect(1024, 350, 1365, 700));
  EXPECT_TRUE(RiskCellRect(client, 8).IsRectEmpty());
  struct Case {
    int count;
    POINT point;
    int cell;
  };
  const Case cases[] = {
      {5, {10, 400}, 4},    // the one cell of the second row
      {5, {500, 400}, -1},  // the empty rest of that row
      {9, {1100, 400}, 7},  // the eighth of nine
      {9, {10, 710}, -1},   // below the client: the ninth is never hit
      {0, {10, 10}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RiskCellAt(client, c.count, c.point), c.cell) << c.count << " rows, " << c.point.x << "," << c.point.y;
  }
}

}  // namespace
}  // namespace kiv
