// The indicators computed with the window passes and the BOLL bands built
// for AVX2 and for AVX-512 give the plain build's arrays bit for bit, on the
// stand-in's series and the walk, flat, broken and odd-length fixtures, in a
// full computation and in one resumed after appended bars. Each build is run
// here by capping the instruction set, whatever this processor's widest.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/SimdLevel.h"
#include "tests/chart/IndicatorTestSupport.h"

namespace kiv {
namespace {

using test::BarOf;
using test::IndicatorKind;
using test::IndicatorKinds;
using test::SeriesOf;

struct SimdFixture {
  const char* name;
  std::function<std::unique_ptr<CKLineSeries>()> series;
  // Bars of the series computed first, the rest resumed from; 0: all at once.
  int resumeAfter;
};

std::vector<SimdFixture> SimdFixtures() {
  const StockId share = MakeStockId(600000, 1);
  const StockId index = MakeStockId(1, 1);  // large volumes
  return {
      {"served days of 600000", [=] { return test::StandinSeries(share, DT_KLINE_DAY, 1000); }, 0},
      {"served days of the index", [=] { return test::StandinSeries(index, DT_KLINE_DAY, 1000); }, 0},
      {"served 5-minute bars of 600000", [=] { return test::StandinSeries(share, DT_KLINE_MIN5, 600); }, 0},
      {"walk of 30 bars", [] { return SeriesOf(test::WalkBars(30, 9)); }, 0},
      {"flat", [] { return SeriesOf(test::FlatBars(60)); }, 0},
      {"broken bars", [] { return SeriesOf(test::BrokenBars()); }, 0},
      {"odd length", [] { return SeriesOf(test::WalkBars(601, 21)); }, 0},  // a tail of every width
      {"odd length resumed", [] { return SeriesOf(test::WalkBars(601, 21)); }, 587},
  };
}

// Every array of `kind` on `series`, computed at `level`; resumed after
// `resumeAfter` bars when that is not 0.
std::vector<std::vector<float>> ArraysAtLevel(SimdLevel level, const IndicatorKind& kind, const CKLineSeries& series,
                                              int resumeAfter) {
  SetSimdLevelForTesting(level);
  auto indicator = kind.make(FALSE, nullptr);
  std::unique_ptr<CKLineSeries> head;
  if (resumeAfter > 0) {
    head = SeriesOf(std::vector<KLineBar>(series.Bars(), series.Bars() + resumeAfter));
    indicator->Compute(head.get());
  }
  indicator->Compute(&series);
  std::vector<std::vector<float>> arrays;
  for (size_t k = 0; k < kind.arrays.size(); ++k) arrays.push_back(test::ResultVector(*indicator, static_cast<int>(k)));
  return arrays;
}

// Runs a test at one instruction set and lifts the cap after it.
class IndicatorsAtLevel : public testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > SupportedSimdLevel()) GTEST_SKIP() << "this processor lacks " << SimdLevelName(GetParam());
  }
  void TearDown() override { SetSimdLevelForTesting(SimdLevel::kAvx512); }
};

TEST_P(IndicatorsAtLevel, GiveThePlainBuildsArraysBitForBit) {
  for (const SimdFixture& fixture : SimdFixtures()) {
    const auto series = fixture.series();
    ASSERT_GT(series->GetCount(), fixture.resumeAfter) << fixture.name;
    for (const IndicatorKind& kind : IndicatorKinds()) {
      if (kind.arrays.empty()) continue;
      SCOPED_TRACE(std::string(fixture.name) + ", " + kind.name);
      const auto plain = ArraysAtLevel(SimdLevel::kPlain, kind, *series, fixture.resumeAfter);
      const auto wide = ArraysAtLevel(GetParam(), kind, *series, fixture.resumeAfter);
      for (size_t k = 0; k < plain.size(); ++k) {
        ASSERT_EQ(plain[k].size(), static_cast<size_t>(series->GetCount())) << kind.arrays[k];
        ASSERT_EQ(wide[k].size(), plain[k].size()) << kind.arrays[k];
        EXPECT_EQ(std::memcmp(plain[k].data(), wide[k].data(), plain[k].size() * sizeof(float)), 0) << kind.arrays[k];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, IndicatorsAtLevel, testing::Values(SimdLevel::kAvx2, SimdLevel::kAvx512),
                         [](const testing::TestParamInfo<SimdLevel>& info) { return SimdLevelName(info.param); });

}  // namespace
}  // namespace kiv
