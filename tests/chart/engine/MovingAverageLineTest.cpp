// The chart's average lines, summed by the window passes, give bit for bit
// the values of the loop they always had (kept here as the reference): each
// window summed afresh from its oldest bar in single precision, then divided
// in double. Over served stand-in series, a random walk, a flat series and
// series with NaN and infinite closes and volumes; for every period a user
// can set up to the bar count, through CMovingAverageLine and through the
// chart's line set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/ChartLineSet.h"
#include "data/MovingAverage.h"
#include "tests/chart/IndicatorTestSupport.h"

namespace kiv {
namespace {

// The lines' computation before the window passes, unchanged.
std::vector<float> ReferenceAverage(const CKLineSeries& series, int period, bool volume) {
  const int count = series.GetCount();
  if (count < 1 || period < 1 || period >= count) return {};
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  const KLineBar* bars = series.Bars();
  for (int i = period - 1; i < count; ++i) {
    float sum = 0.0f;
    for (int j = i - period + 1; j <= i; ++j) sum += volume ? bars[j].volume : bars[j].close;
    values[i] = static_cast<float>(static_cast<double>(sum) / period);
  }
  return values;
}

std::vector<float> LineValues(const CMovingAverageLine& line) {
  return std::vector<float>(line.Values(), line.Values() + line.GetCount());
}

// Index of the first value whose bits differ, -1 when none (sizes must match).
int FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int>(i);
  }
  return -1;
}

struct SeriesCase {
  const char* name;
  std::function<std::unique_ptr<CKLineSeries>()> make;
};

std::vector<KLineBar> BrokenBars() {
  std::vector<KLineBar> bars = test::WalkBars(400, 9);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  bars[3].close = nan;
  bars[50].volume = nan;
  bars[120].close = inf;
  bars[121].volume = -inf;
  bars[250].close = 1e30f;  // a huge value swallows the window's last bits
  bars[251].close = -1e30f;
  bars[390].close = nan;
  bars[390].volume = inf;
  return bars;
}

const std::vector<SeriesCase>& SeriesCases() {
  static const std::vector<SeriesCase> cases = {
      {"StandinShare", [] { return test::StandinSeries(MakeStockId(600000, 1), DT_KLINE_DAY, 1000); }},
      {"StandinIndex", [] { return test::StandinSeries(MakeStockId(1, 1), DT_KLINE_DAY, 700); }},
      {"StandinMinutes", [] { return test::StandinSeries(MakeStockId(600000, 1), DT_KLINE_MIN5, 500); }},
      {"Walk", [] { return test::SeriesOf(test::WalkBars(1500, 3)); }},
      {"Flat", [] { return test::SeriesOf(test::FlatBars(300)); }},
      {"NaNAndInfinities", [] { return test::SeriesOf(BrokenBars()); }},
      {"TwoBars", [] { return test::SeriesOf(test::WalkBars(2)); }},
  };
  return cases;
}

class MovingAverageLine : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(MovingAverageLine, EveryPeriodGivesTheReferenceBitForBit) {
  const std::unique_ptr<CKLineSeries> series = GetParam().make();
  ASSERT_GE(series->GetCount(), 2);
  std::vector<int> periods = {1, 2, 3, 5, 6, 10, 18, 20, 30, 31, 33, 36, 60, 90, 120, 250};
  periods.push_back(series->GetCount() - 1);
  periods.push_back(series->GetCount());  // no values: the period is not below the bar count
  CMovingAverageLine line;                // reused, as the chart reuses its lines
  for (int period : periods) {
    for (bool volume : {false, true}) {
      SCOPED_TRACE(std::string(volume ? "volume" : "close") + " over " + std::to_string(period));
      const std::vector<float> expected = ReferenceAverage(*series, period, volume);
      if (volume) {
        line.ComputeVolume(series.get(), period);
      } else {
        line.ComputeClose(series.get(), period);
      }
      ASSERT_EQ(line.GetCount(), static_cast<int32_t>(expected.size()));
      EXPECT_EQ(FirstDifference(LineValues(line), expected), -1);
    }
  }
}

TEST_P(MovingAverageLine, TheChartsFourteenLinesGiveTheReferenceBitForBit) {
  const std::unique_ptr<CKLineSeries> series = GetParam().make();
  ChartLineSet lines;
  lines.priceMAPeriod[4] = 60;
  lines.volumeMAPeriod[4] = 120;
  lines.ComputeAverages(series.get(), 1);
  lines.ComputeExtraLines(series.get(), 1);
  for (int k = 0; k < ChartLineSet::kAverages; ++k) {
    EXPECT_EQ(FirstDifference(LineValues(lines.m_PriceMA[k]), ReferenceAverage(*series, lines.priceMAPeriod[k], false)),
              -1)
        << "price average " << k;
    EXPECT_EQ(
        FirstDifference(LineValues(lines.m_VolumeMA[k]), ReferenceAverage(*series, lines.volumeMAPeriod[k], true)), -1)
        << "volume average " << k;
  }
  const int pricePeriods[2] = {18, 90};
  const int volumePeriods[2] = {6, 36};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(FirstDifference(LineValues(lines.m_PriceLines[k]), ReferenceAverage(*series, pricePeriods[k], false)), -1)
        << "price line " << k;
    EXPECT_EQ(FirstDifference(LineValues(lines.m_VolumeLines[k]), ReferenceAverage(*series, volumePeriods[k], true)),
              -1)
        << "volume line " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Series, MovingAverageLine, ::testing::ValuesIn(SeriesCases()),
                         [](const ::testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiv
