// Signal flags the chart computes (the mid-term state machine of intraday
// bars), the insider-change texts on bars and the trade marks.
#include "chart/engine/ChartSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/engine/KLineHolderMarks.h"
#include "data/CachePath.h"
#include "tests/chart/ChartTestSupport.h"

namespace kiv {
namespace {

using test::kShare;

// Reads bits 8 to 11 of a bar's flags word, where the intraday state machine keeps its state; a
// flags word of 0x311 reads as 3.
uint32_t Nibble2(const CKLineSeries& s, int i) { return (s.Flags(i) >> 8) & 0xF; }

// Covers the length threshold: with 90 bars the call returns false and leaves the preset nibble of
// 3 alone.
TEST(IntradaySignals, NinetyBarsAreTooFewAndNinetyOneStartTheMachine) {
  auto ninety = test::MakeSeries(kShare, kDataTypeMin1, 90, [](int) { return 10.5f; });
  for (int i = 0; i < 90; ++i) ninety->Flags(i) = 0x300;
  EXPECT_FALSE(ComputeIntradaySignals(ninety.get()));
  EXPECT_EQ(Nibble2(*ninety, 89), 3u);

  // With 91 bars the machine runs: bars 0 to 4 keep the preset 3, bars 5 to 88 are cleared to 0,
  // bars 89 and 90 end in state 2, and the low byte 0x11 survives on every bar.
  auto series = test::MakeSeries(kShare, kDataTypeMin1, 91, [](int) { return 10.5f; });
  for (int i = 0; i < 91; ++i) series->Flags(i) = 0x311;
  EXPECT_TRUE(ComputeIntradaySignals(series.get()));
  EXPECT_EQ(Nibble2(*series, 4), 3u) << "bars 0-4 keep their nibble";
  EXPECT_EQ(Nibble2(*series, 5), 0u);
  EXPECT_EQ(Nibble2(*series, 88), 0u);
  EXPECT_EQ(Nibble2(*series, 89), 2u);
  EXPECT_EQ(Nibble2(*series, 90), 2u) << "a flat close stays empty";
  EXPECT_EQ(series->Flags(90) & 0xFF, 0x11u) << "the other nibbles stay";
}

// Each case puts 90 flat closes at the band's price, then one jump on bar 90, and checks whether
// that jump is large enough to turn the state to 1.
TEST(IntradaySignals, EachPriceBandHasItsOwnRiseFactor) {
  // Flat closes at p, then a close of p (1 + e) on bar 90: it turns the
  // state to 1 when it rises more than the band's factor above the 18-bar
  // average, i.e. when e > (up - 1) / (1 - up / 18).
  struct Band {
    const char* what;
    float price;
    double up;
  };
  const Band bands[] = {
      {"above 10", 12.0f, 1.004}, {"8 to 10", 9.0f, 1.006}, {"6 to 8", 7.0f, 1.008},
      {"4 to 6", 5.0f, 1.001},    {"2 to 4", 3.0f, 1.012},  {"2 or below", 1.5f, 1.015},
  };
  for (const Band& band : bands) {
    // The threshold follows from bar 90 being inside its own 18-bar average, which is p (1 + e /
    // 18), so the rise test p (1 + e) > up · p (1 + e / 18) solves to the formula. For the band
    // above 10 (up 1.004), 0.004 / 0.94422 ≈ 0.004236.
    const double threshold = (band.up - 1.0) / (1.0 - band.up / 18.0);
    // The factors 0.7 and 1.3 put the jump 30% below and above the threshold, so float rounding
    // cannot change the outcome. For a price of 12 the jump is about 0.2965% and 0.5507%.
    for (double factor : {0.7, 1.3}) {
      // With a factor of 1.3 the close must turn the state to 1; with 0.7 it must leave the flat
      // state 2.
      const float last = static_cast<float>(band.price * (1.0 + threshold * factor));
      auto series = test::MakeSeries(kShare, kDataTypeMin5, 91, [&](int i) { return i < 90 ? band.price : last; });
      ASSERT_TRUE(ComputeIntradaySignals(series.get()));
      EXPECT_EQ(Nibble2(*series, 90), factor > 1 ? 1u : 2u) << band.what << " x" << factor;
    }
  }
}

TEST(IntradaySignals, StatesCycleThroughBuyHoldSellEmpty) {
  std::vector<float> closes(90, 10.5f);
  // Closes of 11.0 after 90 bars at 10.5 force the rise on bar 90, and repeating 11.0 moves the
  // state into holding (4) on bar 91.
  closes.push_back(11.0f);                                               // 90: rise -> 1
  closes.push_back(11.0f);                                               // 91: -> 4
  // Twelve closes, each 3% below the one before, give the machine enough fall to leave the holding
  // state.
  for (int i = 0; i < 12; ++i) closes.push_back(closes.back() * 0.97f);  // a steady fall
  auto series = test::MakeSeries(kShare, kDataTypeHour, int(closes.size()), [&](int i) { return closes[i]; });
  ASSERT_TRUE(ComputeIntradaySignals(series.get()));
  std::vector<uint32_t> states;
  for (int i = 90; i < series->GetCount(); ++i) states.push_back(Nibble2(*series, i));
  ASSERT_EQ(states[0], 1u);
  ASSERT_EQ(states[1], 4u);
  // Skips the holding bars to find where the fall first changed the state. That bar must read 3
  // and the bar after it 2.
  size_t sell = 2;
  while (sell < states.size() && states[sell] == 4u) ++sell;
  // The assertion guarantees that states[sell + 1] exists before it is read.
  ASSERT_LT(sell + 1, states.size()) << "the fall never turned the state";
  EXPECT_EQ(states[sell], 3u);
  EXPECT_EQ(states[sell + 1], 2u);
}

TEST(IntradaySignals, OtherPeriodsAreLeftAlone) {
  // Even 120 rising bars are refused for these periods; only the 1-minute, 5-minute and hour
  // series in the tests above are accepted.
  for (uint32_t type : {kDataTypeDay, kDataTypeMin15, kDataTypeMin30, kDataTypeWeek}) {
    auto series = test::MakeSeries(kShare, type, 120, [](int i) { return 10.0f + i; });
    EXPECT_FALSE(ComputeIntradaySignals(series.get())) << type;
  }
}

// Insider records as the worker delivers them (GBK texts).
struct Holder {
  const char* date;
  const char* count;
  const char* name;
  const char* duty;
};

// Fills slots 4, 5, 10 and 11 with the date, count, name and duty, in the way the holder worker's
// records carry them. Each is a strdup copy, not a pointer into the literals.
std::unique_ptr<StringRecord15[]> Records(const std::vector<Holder>& rows) {
  auto records = std::make_unique<StringRecord15[]>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    records[i].slot[4] = strdup(rows[i].date);
    records[i].slot[5] = strdup(rows[i].count);
    records[i].slot[10] = strdup(rows[i].name);
    records[i].slot[11] = strdup(rows[i].duty);
  }
  return records;
}

// A bar with no holder text compares as "", so the expected text lists can use empty strings for
// bars without records.
std::string TextOf(const CKLineSeries& s, int i) { return s.HolderText(i) ? s.HolderText(i) : ""; }

TEST(HolderTexts, RecordsLandOnTheBarsOfTheirDates) {
  // Five day bars: 2025-01-02, 03, 06, 07, 08 (weekdays, 15:00 Beijing).
  const int64_t days[] = {0, 1, 4, 5, 6};
  struct Case {
    const char* what;
    std::vector<Holder> records;
    std::vector<std::string> texts;  // per bar
    // This is the count that BuildHolderTexts returns: only the records that found a bar and
    // parsed cleanly.
    int attached;
  };
  // A positive count is written as 增持 and a zero or negative count as 减持, with the count's
  // magnitude. Records sharing a date share one text that names the date once.
  const Case cases[] = {
      {"two records on one date give one text with the date once",
       {{"2025-01-07", "1500", "张三", "董事"}, {"2025-01-07", "-200", "李四", "监事"}},
       {"", "", "", "2025年1月7日\n董事 张三, 增持1500股\n监事 李四, 减持200股", ""},
       2},
      {"a count of 0 reads as a decrease of 0 shares",
       {{"2025-01-02", "0", "王五", "高管"}},
       {"2025年1月2日\n高管 王五, 减持0股", "", "", "", ""},
       1},
      {"a date without a bar is skipped and older records still find theirs",
       {{"2025-01-05", "100", "甲", "董事"}, {"2025-01-03", "300", "乙", "董事"}},
       {"", "2025年1月3日\n董事 乙, 增持300股", "", "", ""},
       1},
      {"records after the last bar are skipped",
       {{"2025-02-01", "100", "甲", "董事"}, {"2025-01-08", "-5", "丙", "董事"}},
       {"", "", "", "", "2025年1月8日\n董事 丙, 减持5股"},
       1},
      {"a bad date or count is skipped",
       {{"2025/01/08", "100", "甲", "董事"},
        {"2025-01-08", "12x", "乙", "董事"},
        {"", "1", "丁", "董事"},
        {"2025-01-06", "7", "丙", "董事"}},
       {"", "", "2025年1月6日\n董事 丙, 增持7股", "", ""},
       1},
      {"the 64-bit bounds show their whole magnitude",
       {{"2025-01-06", "-9223372036854775808", "甲", "董事"}, {"2025-01-06", "9223372036854775807", "乙", "董事"}},
       {"", "", "2025年1月6日\n董事 甲, 减持9223372036854775808股\n董事 乙, 增持9223372036854775807股", "", ""},
       2},
  };
  for (const Case& c : cases) {
    CKLineSeries series;
    series.SetStock(kShare);
    series.SetDataType(kDataTypeDay);
    // Each case builds a fresh five-bar series so that texts from earlier cases cannot carry over.
    for (int64_t d : days) series.AddBar(test::MakeBar(test::kFirstDayClose + d * test::kDaySeconds, 10), 0, 0, 0, 1);
    auto records = Records(c.records);
    EXPECT_EQ(BuildHolderTexts(&series, records.get(), int(c.records.size())), c.attached) << c.what;
    for (int i = 0; i < series.GetCount(); ++i) EXPECT_EQ(TextOf(series, i), c.texts[i]) << c.what << ", bar " << i;
  }
}

TEST(HolderMarks, StateFollowsTheKindsAdded) {
  struct Case {
    std::vector<int> kinds;
    int state;
  };
  // Kind 1 sets bit 0 and kind 2 sets bit 1 of the state. A repeated kind changes nothing, but
  // Marks() still keeps every mark that was added.
  const Case cases[] = {{{}, 0}, {{1}, 1}, {{2}, 2}, {{1, 2}, 3}, {{2, 1}, 3}, {{1, 1}, 1}, {{2, 2, 1}, 3}};
  for (const Case& c : cases) {
    KLineHolderMarks marks;
    for (int kind : c.kinds) marks.Add(TradeMark{0, kind, 1.0f, 100});
    EXPECT_EQ(marks.GetState(), c.state);
    EXPECT_EQ(marks.Marks().size(), c.kinds.size());
    marks.Destroy();
    EXPECT_EQ(marks.GetState(), 0);
  }
}

TEST(HolderMarks, TradeMarksConfirmTheNearestSignalOfTheirKind) {
  const StockId stock = MakeStockId(600001, 1);
  // Nibble 0 per bar: 2 1 4 4 3 2 2
  const uint32_t states[] = {2, 1, 4, 4, 3, 2, 2};
  auto fresh = [&] {
    auto series = test::MakeSeries(stock, kDataTypeDay, 7, [](int) { return 10.0f; });
    for (int i = 0; i < 7; ++i) series->Flags(i) = states[i];
    return series;
  };
  struct Case {
    const char* what;
    int bar;
    int kind;
    int confirmed;
    uint32_t nibble;
  };
  const Case cases[] = {
      {"a buy on the buy crossing confirms it", 1, 1, 1, 1},
      {"a buy in the holding state confirms the crossing before", 3, 1, 1, 1},
      {"a buy in the empty state confirms the next crossing", 0, 1, 1, 1},
      {"a sell on the sell crossing confirms it", 4, 2, 4, 3},
      {"a sell in the empty state confirms the crossing before", 6, 2, 4, 3},
      {"a sell in the holding state confirms the next crossing", 2, 2, 4, 3},
  };
  for (const Case& c : cases) {
    auto series = fresh();
    // Each expectation allows one marked bar only, so this relies on Set leaving just this case's
    // mark for the stock.
    g_TradeMarkTable.Set(stock, {TradeMark{series->Bar(c.bar).time, c.kind, 10.0f, 100}});
    ASSERT_TRUE(BuildHolderMarks(series.get(), stock)) << c.what;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(series->SpareWord(i) & 0xF, i == c.confirmed ? c.nibble : 0u) << c.what << ", bar " << i;
      // The mark's own holder marks stay on the bar where it was traded, which is not always the
      // bar it confirmed.
      EXPECT_EQ(series->HolderMarks(i) != nullptr, i == c.bar) << c.what << ", bar " << i;
    }
  }
  g_TradeMarkTable.Clear();
  auto series = fresh();
  // After Clear the stock has no marks, so the build reports false and the fresh series is left
  // unchanged.
  EXPECT_FALSE(BuildHolderMarks(series.get(), stock)) << "an empty table changes nothing";
}

}  // namespace
}  // namespace kiv
