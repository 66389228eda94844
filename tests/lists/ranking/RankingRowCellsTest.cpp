// The ranking lists' row cells, one table per list: what each column shows
// and in which colour, for the values where the rules turn (the scales,
// "--" for a missing or impossible value, the signs, the session's hours).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "lists/common/ListRowCells.h"
#include "lists/model/HourPoolReply.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/GenreRowCells.h"
#include "lists/ranking/IncomeRateRowCells.h"
#include "lists/ranking/PoolRowCells.h"
#include "lists/ranking/RiseRowCells.h"
#include "net/StockId.h"
#include "shell/look/KivUiTheme.h"
#include "tests/lists/ranking/RankingCellsTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv::test {
namespace {

// The one stock every row below carries; each test checks that the cells it reads hand this id
// back, so a click on any of them would open it.
const StockId kShare = MakeStockId(600000, kMarketShanghai);
// kRise, kFall and kFlat are the colours a cell takes when its value lies above, below or level
// with what it is compared to (the close, or zero for a change).
constexpr COLORREF kRise = 0x0000E2;
constexpr COLORREF kFall = 0x2BA631;
constexpr COLORREF kFlat = 0xCCCCCC;

// --- Change ranking ---------------------------------------------------------

struct RiseCase {
  // A row gets the previous close of 10.00 (100000) plus this one field. The expected text and
  // colour are those of the cell at column.
  const char* name;
  RankingField field;
  int column;
  const char* text;
  COLORREF colour;
};

// Runs once per RiseCase in the table below.
class RiseCellsTest : public ::testing::TestWithParam<RiseCase> {};

TEST_P(RiseCellsTest, ShowsTheColumnAtItsScale) {
  const RiseCase& c = GetParam();
  // Previous close 10.00 (x 10000); the case's field on top.
  KivNetPack group = RankingGroupRow(kShare, "鹏帆银行", {{FIELD_PREV_CLOSE, 100000}, c.field});
  // The columns are read from the same group the row is then filled from.
  RiseColumns columns(group);
  RiseRow row;
  // Fills the cells of record 0 of the group into row.
  RiseRowCells(group, columns, 0, nullptr, row);
  const KivListCell& cell = row[static_cast<size_t>(c.column)];
  EXPECT_EQ(ShownText(cell), c.text);
  EXPECT_EQ(cell.colour, c.colour);
  EXPECT_EQ(cell.stock, kShare);
}

// The worked scales: a high of 10500 shows "10.50" and, at ten times (105000), lies above the
// close of 100000. A change of 23500 shows "2.35%". A volume of 1234567 shows "123.46 万". A change
// of exactly -1000000 (minus 100%) or a zero open, high, low, bid, turnover or value shows "--".
INSTANTIATE_TEST_SUITE_P(
    Columns, RiseCellsTest,
    ::testing::Values(RiseCase{"high in thousandths", {FIELD_RISE_HIGH, 10500}, 9, "10.50", kRise},
                      RiseCase{"low in thousandths", {FIELD_RISE_LOW, 9800}, 10, "9.80", kFall},
                      RiseCase{"low at the close", {FIELD_RISE_LOW, 10000}, 10, "10.00", kFlat},
                      RiseCase{"no bid", {FIELD_RISE_BID, 0}, 5, "--", kFlat},
                      RiseCase{"no ask", {FIELD_RISE_ASK, -1}, 6, "--", kFlat},
                      RiseCase{"ask above the close", {FIELD_RISE_ASK, 100100}, 6, "10.01", kRise},
                      RiseCase{"change in percent", {FIELD_RISE_CHANGE, 23500}, 4, "2.35%", kRise},
                      RiseCase{"change of minus 100", {FIELD_RISE_CHANGE, -1000000}, 4, "--", kFlat},
                      RiseCase{"change just above minus 100", {FIELD_RISE_CHANGE, -999900}, 4, "-99.99%", kFall},
                      RiseCase{
                          "volume in ten thousands", {FIELD_RISE_VOLUME, 1234567, true}, 11, "123.46 万", 0x40FFFF},
                      RiseCase{"turnover in hundredths", {FIELD_RISE_TURNOVER, 125}, 14, "1.25", kFlat},
                      RiseCase{"bid ratio below zero", {FIELD_RISE_BID_RATIO, -52500}, 18, "-5.25", kFall},
                      RiseCase{"float value", {FIELD_RISE_FLOAT_VALUE, 123456789, true}, 19, "12345.7", kFlat},
                      // No trade today, or a figure a bond does not have.
                      RiseCase{"no open", {FIELD_RISE_OPEN, 0}, 8, "--", kFlat},
                      RiseCase{"no high", {FIELD_RISE_HIGH, 0}, 9, "--", kFlat},
                      RiseCase{"no low", {FIELD_RISE_LOW, 0}, 10, "--", kFlat},
                      RiseCase{"open below the close", {FIELD_RISE_OPEN, 99500}, 8, "9.95", kFall},
                      RiseCase{"no turnover", {FIELD_RISE_TURNOVER, 0}, 14, "--", kFlat},
                      RiseCase{"no book value", {FIELD_RISE_PB, 0}, 15, "--", kFlat},
                      RiseCase{"book value", {FIELD_RISE_PB, 12500}, 15, "1.25", kFlat},
                      RiseCase{"no earnings ratio", {FIELD_RISE_PE, 0}, 16, "--", kFlat},
                      RiseCase{"a loss", {FIELD_RISE_PE, -125000}, 16, "-12.50", kFlat},
                      RiseCase{"no float value", {FIELD_RISE_FLOAT_VALUE, 0, true}, 19, "--", kFlat},
                      RiseCase{"no total value", {FIELD_RISE_TOTAL_VALUE, 0, true}, 20, "--", kFlat},
                      RiseCase{"total value", {FIELD_RISE_TOTAL_VALUE, 50000, true}, 20, "5.0", kFlat}),
    CaseName());

// ListFloatCell builds a plain cell and RiseCellText rescales it: 9999 stays "9999.00", while
// 10000 and above are divided by 10000 and marked 亿, so 123456 becomes "12.35 亿". A missing cell
// stays "--".
TEST(RiseCellsTest, ShowsTenThousandOrMoreInHundredMillionsInItsThreeColumns) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{9999.0f, "9999.00"}, {10000.0f, "1.00 亿"}, {123456.0f, "12.35 亿"}};
  for (const auto& c : cases) {
    KivListCell cell = ListFloatCell(c.value, "%.2f", kFlat, kShare);
    EXPECT_EQ(RiseCellText(cell), c.text);
  }
  EXPECT_EQ(RiseCellText(ListMissingCell(kShare)), "--");
  // Checks every column index, so exactly columns 10, 17 and 18 take that scale and no other
  // column does.
  for (int col = 0; col < kRiseColumns; ++col) {
    EXPECT_EQ(IsRiseHundredMillionColumn(col), col == 10 || col == 17 || col == 18) << col;
  }
}

// The high and low are compared with the close at ten times their value:
// every 32-bit value a reply may carry, beyond 214,748,364 included, is
// coloured by where it truly lies.
TEST(RiseCellsTest, ColoursTheHighAndLowOfAnyValueAgainstTheClose) {
  struct Case {
    const char* name;
    int32_t close, high, low;
    COLORREF highColour, lowColour;
  };
  // In the first case the close is INT32_MAX (2147483647) and the high times ten is 2147483650,
  // beyond 32 bits. It must still count as above the close, and the low times ten (2147483640) as
  // below it.
  const Case cases[] = {
      {"just beyond a tenth of 32 bits", INT32_MAX, 214748365, 214748364, kRise, kFall},
      {"the bounds", 0, INT32_MAX, INT32_MIN, kRise, kFall},
      {"the bounds below the least close", INT32_MIN, INT32_MIN, INT32_MIN, kFall, kFall},
      {"the bounds above the greatest close", INT32_MAX, INT32_MAX, INT32_MAX, kRise, kRise},
  };
  for (const Case& c : cases) {
    // Names the case in any failure inside the loop.
    SCOPED_TRACE(c.name);
    KivNetPack group = RankingGroupRow(
        kShare, "鹏帆银行", {{FIELD_PREV_CLOSE, c.close}, {FIELD_RISE_HIGH, c.high}, {FIELD_RISE_LOW, c.low}});
    RiseColumns columns(group);
    RiseRow row;
    RiseRowCells(group, columns, 0, nullptr, row);
    // Column 9 is the high and column 10 the low, as in the table above.
    EXPECT_EQ(row[9].colour, c.highColour);
    EXPECT_EQ(row[10].colour, c.lowColour);
  }
}

// --- Stock pools ------------------------------------------------------------

struct PoolCase {
  // kind chooses the pool, and with it how many columns the row has and what each one shows. The
  // last price is fixed at 10.50 (105000).
  const char* name;
  int kind;
  RankingField field;
  int column;
  const char* text;
  COLORREF colour;
};

// Runs once per PoolCase in the table below.
class PoolCellsTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolCellsTest, ShowsTheKindsColumns) {
  const PoolCase& c = GetParam();
  KivNetPack group = RankingGroupRow(kShare, "鹏帆银行", {{FIELD_LAST_PRICE, 105000}, c.field});
  // Sized for the widest kind; only the first PoolRowCells' return count of cells is filled.
  KivListCell row[kPoolMaxColumns];
  // The count of filled cells must match the kind's captions, so a kind's header and its cells
  // stay aligned.
  ASSERT_EQ(PoolRowCells(group, 0, c.kind, nullptr, row), static_cast<int>(PoolCaptions(c.kind).size()));
  const KivListCell& cell = row[c.column];
  EXPECT_EQ(ShownText(cell), c.text);
  EXPECT_EQ(cell.colour, c.colour);
  EXPECT_EQ(cell.stock, kShare);
}

// The change is a fraction x 10000 shown as a percent: 250 is "↑ 2.50%" and 9900 is "↑ 99.00%".
// Anything beyond 0.99 either way (9950, -9900) shows "--". A change of -1 alone colours the price
// column kFall. The style bits give a size and a type, and a size alone drops the type and the
// colour.
INSTANTIATE_TEST_SUITE_P(
    Columns, PoolCellsTest,
    ::testing::Values(
        PoolCase{"rise with an arrow", 0, {FIELD_POOL_CHANGE, 250}, 4, "↑ 2.50%", kRise},
        PoolCase{"fall with an arrow", 0, {FIELD_POOL_CHANGE, -250}, 4, "↓ -2.50%", kFall},
        PoolCase{"no change flat", 0, {FIELD_POOL_CHANGE, 0}, 4, "0.00%", kFlat},
        PoolCase{"change of 0.99 shown", 0, {FIELD_POOL_CHANGE, 9900}, 4, "↑ 99.00%", kRise},
        PoolCase{"change of 0.995 missing", 0, {FIELD_POOL_CHANGE, 9950}, 4, "--", kFlat},
        PoolCase{"change of minus 0.99 missing", 2, {FIELD_POOL_CHANGE, -9900}, 4, "--", kFlat},
        PoolCase{"price by change", 0, {FIELD_POOL_CHANGE, -1}, 3, "10.50", kFall},
        PoolCase{"planned buy price", 1, {FIELD_POOL_PLAN_OR_RETURN, 98765}, 5, "9.88", kFlat},
        PoolCase{"entered the long pool", 1, {FIELD_POOL_ENTERED, 1}, 6, "是", kFlat},
        PoolCase{"not entered the short pool", 3, {FIELD_POOL_ENTERED, 0}, 6, "否", kFlat},
        PoolCase{"short pool return", 2, {FIELD_POOL_PLAN_OR_RETURN, -315}, 5, "-3.15%", kFall},
        PoolCase{
            "large growth", 5, {FIELD_POOL_STYLE, kPoolStyleLarge | kPoolStyleGrowth}, 5, "大盘股,成长型", 0x36AAFF},
        PoolCase{
            "mid balanced", 5, {FIELD_POOL_STYLE, kPoolStyleMid | kPoolStyleBalanced}, 5, "中盘股,平衡型", 0x36AAFF},
        PoolCase{"small value", 5, {FIELD_POOL_STYLE, kPoolStyleValue}, 5, "小盘股,价值型", 0x36AAFF},
        PoolCase{"size alone", 5, {FIELD_POOL_STYLE, kPoolStyleLarge | kPoolStyleMid}, 5, "大盘股", 0x00FFFF}),
    CaseName());

// Entry times read in Beijing time whatever the machine's zone (the suite
// runs under UTC and New York's zone as well): 06:02 UTC is 14:02 in
// Beijing, 16:30 UTC already the next day there.
TEST(PoolCellsAnyZone, ShowsEntryDatesAndHoursInBeijingTime) {
  const struct {
    int64_t utc;
    const char* date;
    const char* minute;
  } cases[] = {{1773900120, "2026-03-19", "03-19 14:02"}, {1773937800, "2026-03-20", "03-20 00:30"}};
  // Each instant is read by both daily kinds and both hourly kinds from the same group.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utc);
    KivNetPack group = RankingGroupRow(kShare, "a", {{FIELD_POOL_ENTRY_TIME, c.utc, true}});
    KivListCell row[kPoolMaxColumns];
    // Kind 0 shows the entry date in column 5 and kind 2 in column 6. The hourly kinds show month,
    // day, hour and minute in column 5.
    PoolRowCells(group, 0, 0, nullptr, row);
    EXPECT_EQ(ShownText(row[5]), c.date);
    PoolRowCells(group, 0, 2, nullptr, row);
    EXPECT_EQ(ShownText(row[6]), c.date);
    PoolRowCells(group, 0, kHourPoolLongKind, nullptr, row);
    EXPECT_EQ(ShownText(row[5]), c.minute);
    PoolRowCells(group, 0, kHourPoolShortKind, nullptr, row);
    EXPECT_EQ(ShownText(row[5]), c.minute);
  }
}

TEST(PoolCellsTest, NamesEachKindsColumnsAndTakesOnlyItsReplies) {
  // Kind 0 has six captions and kind 1 has seven; kind 4 has none, so it is no pool kind.
  EXPECT_EQ(PoolCaptions(0).size(), 6u);
  EXPECT_EQ(PoolCaptions(1).size(), 7u);
  EXPECT_STREQ(PoolCaptions(kHourPoolShortKind)[4], "小时涨幅");
  EXPECT_TRUE(PoolCaptions(4).empty());
  // DT_POOL_FORE's replies fit kinds 1 and 3, while DT_POOL_RISK's do not fit kind 0 and
  // DT_POOL_CHANCE's do not fit kind 2. An hourly kind's replies fit only that kind.
  EXPECT_TRUE(PoolReplyFitsKind(DT_POOL_FORE, 1));
  EXPECT_TRUE(PoolReplyFitsKind(DT_POOL_FORE, 3));
  EXPECT_FALSE(PoolReplyFitsKind(DT_POOL_RISK, 0));
  EXPECT_FALSE(PoolReplyFitsKind(DT_POOL_CHANCE, 2));
  EXPECT_TRUE(PoolReplyFitsKind(kHourPoolLongKind, kHourPoolLongKind));
  EXPECT_FALSE(PoolReplyFitsKind(kHourPoolLongKind, kHourPoolShortKind));
  // Kinds 1 and 3 share one cache file.
  EXPECT_STREQ(FindPoolKind(1)->file, FindPoolKind(3)->file);
}

// --- Return rates -----------------------------------------------------------

struct IncomeCase {
  const char* name;
  int period;
  int32_t year, half, quarter;  // fractions x 10000
  const char* texts[3];
  COLORREF colours[3];
};

class IncomeRateCellsTest : public ::testing::TestWithParam<IncomeCase> {};

// Index 0 of texts and colours is the year, 1 the half year and 2 the quarter. Only the index
// equal to period may take a colour other than kFlat.
TEST_P(IncomeRateCellsTest, ColoursOnlyTheListsOwnPeriod) {
  const IncomeCase& c = GetParam();
  KivNetPack group = RankingGroupRow(
      kShare, "a", {{FIELD_RETURN_YEAR, c.year}, {FIELD_RETURN_HALF_YEAR, c.half}, {FIELD_RETURN_QUARTER, c.quarter}});
  IncomeRateRow row;
  // period picks the list's own return, the one coloured.
  IncomeRateRowCells(group, 0, c.period, nullptr, row);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const KivListCell& cell = row[static_cast<size_t>(IncomeRateColumnOfPeriod(p))];
    EXPECT_EQ(ShownText(cell), c.texts[p]);
    EXPECT_EQ(cell.colour, c.colours[p]);
  }
}

// 1000 shows "10.00%", since a fraction x 10000 is divided by 100 for the percent. -10000 (all
// lost) shows "--", even in the list's own period, and -9999 still shows "-99.99%".
INSTANTIATE_TEST_SUITE_P(
    Periods, IncomeRateCellsTest,
    ::testing::Values(
        IncomeCase{"quarter list", 2, 1000, -5000, -5000, {"10.00%", "-50.00%", "-50.00%"}, {kFlat, kFlat, kFall}},
        IncomeCase{"year list", 0, 1000, -5000, 0, {"10.00%", "-50.00%", "0.00%"}, {kRise, kFlat, kFlat}},
        IncomeCase{"all lost", 1, -10000, -10000, -9999, {"--", "--", "-99.99%"}, {kFlat, kFlat, kFlat}}),
    CaseName());

// Slot 0, the leftmost, shows the quarter (period 2) and slot 2 the year (period 0). Slot 3 has no
// period and returns -1.
TEST(IncomeRateCellsTest, SlotsShowQuarterHalfYearAndYearFromTheLeft) {
  EXPECT_EQ(IncomeRatePeriodOfSlot(0), 2);
  EXPECT_EQ(IncomeRatePeriodOfSlot(1), 1);
  EXPECT_EQ(IncomeRatePeriodOfSlot(2), 0);
  EXPECT_EQ(IncomeRatePeriodOfSlot(3), -1);
}

// --- Sectors ----------------------------------------------------------------

struct SignalCase {
  const char* name;
  // The time is hhmmss as an integer: 93000 is 09:30:00.
  int signal;
  int time;
  const char* text;
  COLORREF colour;
};

class GenreSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(GenreSignalTest, ShowsPreSignalsOnlyInTheSession) {
  const SignalCase& c = GetParam();
  // A sector id in market kMarketFourthBoard; the signal cell is column 1.
  KivNetPack group = RankingGroupRow(MakeStockId(880001, kMarketFourthBoard), "a", {{FIELD_GENRE_SIGNAL, c.signal}});
  GenreRow row;
  GenreRowCells(group, 0, c.time, row);
  EXPECT_EQ(ShownText(row[1]), c.text);
  EXPECT_EQ(row[1].colour, c.colour);
}

// Signal 1 shows "预多" at 09:30:01 but "多" at 09:30:00 and at 14:30:00. 0x13 shows "预空" at 142999
// and 3 shows "空" at 15:00, so the "预" texts appear only strictly between the open and half past
// two. Signals 4 and 2 show "多" and "空" at any hour, and 0 shows "--".
INSTANTIATE_TEST_SUITE_P(Signals, GenreSignalTest,
                         ::testing::Values(SignalCase{"pre long at the open", 1, 93000, "多", kRise},
                                           SignalCase{"pre long a second later", 1, 93001, "预多", kRise},
                                           SignalCase{"pre long at half past two", 1, 143000, "多", kRise},
                                           SignalCase{"pre short in the session", 0x13, 142999, "预空", kFall},
                                           SignalCase{"pre short after it", 3, 150000, "空", kFall},
                                           SignalCase{"long", 4, 100000, "多", kRise},
                                           SignalCase{"short", 2, 100000, "空", kFall},
                                           SignalCase{"none", 0, 100000, "--", kFlat}),
                         CaseName());

TEST(GenreCellsTest, ShowsNoInflowShareBelowTenThousandYuan) {
  const StockId sector = MakeStockId(880001, kMarketFourthBoard);
  const struct {
    int64_t amount, inflow;
    const char* amountText;
    const char* shareText;
    COLORREF colour;
  } cases[] = {
      {9999, 5, "0", "--", kFlat}, {20000000, 500, "2000", "25.00%", kRise}, {20000000, -100, "2000", "-5.00%", kFall}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shareText);
    KivNetPack group = RankingGroupRow(sector, "a",
                                       {{FIELD_GENRE_AMOUNT, c.amount, true},
                                        {FIELD_GENRE_NET_INFLOW, c.inflow, true},
                                        {FIELD_GENRE_CHANGE, -10000},
                                        {FIELD_GENRE_FLOAT_VALUE, 1234, true}});
    GenreRow row;
    GenreRowCells(group, 0, 100000, row);
    EXPECT_EQ(ShownText(row[4]), c.amountText);
    EXPECT_EQ(ShownText(row[6]), c.shareText);
    EXPECT_EQ(row[6].colour, c.colour);
    EXPECT_EQ(ShownText(row[3]), "--");  // a change of -1 (all lost) is no change to show
    // The float value shows in tenths: 1234 is "123.4".
    EXPECT_EQ(ShownText(row[7]), "123.4");
    // Every cell of a sector row, not only the name, carries the sector's id.
    for (const KivListCell& cell : row) EXPECT_EQ(cell.stock, sector);
  }
}

}  // namespace
}  // namespace kiv::test
