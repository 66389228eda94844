#include "data/MovingAverage.h"

#include <algorithm>

#include "data/KLineSeries.h"
#include "data/WindowPasses.h"

void CMovingAverageLine::FreeValues() {
  std::vector<float>().swap(values_);
  count_ = 0;
}

void CMovingAverageLine::ComputeClose(const CKLineSeries* series, int32_t period) { Compute(series, period, false); }

void CMovingAverageLine::ComputeVolume(const CKLineSeries* series, int32_t period) { Compute(series, period, true); }

void CMovingAverageLine::Compute(const CKLineSeries* series, int32_t period, bool volume) {
  const int32_t count = series ? series->GetCount() : 0;
  std::vector<float> column(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) kiv::SeriesColumn(*series, volume, column.data());
  ComputeColumn(column.data(), count, period);
}

void CMovingAverageLine::ComputeColumn(const float* column, int32_t count, int32_t period) {
  if (period < 1) period = period_;
  // Emptied, but the storage kept for the values computed next.
  values_.clear();
  count_ = 0;
  if (!column || count < 1 || period < 1 || period >= count) {
    FreeValues();
    return;
  }
  period_ = period;
  count_ = count;
  values_.resize(static_cast<size_t>(count));
  std::fill(values_.begin(), values_.begin() + (period - 1), 0.0f);
  // Each window summed afresh in bar order in single precision, as the lines
  // always were: a running sum would drift from the drawn values.
  kiv::MeanWindowsForward(column, period, period - 1, count, values_.data());
}

namespace kiv {

void SeriesColumn(const CKLineSeries& series, bool volume, float* out) {
  const KLineBar* bars = series.Bars();
  const int32_t count = series.GetCount();
  if (volume) {
    for (int32_t i = 0; i < count; ++i) out[i] = bars[i].volume;
  } else {
    for (int32_t i = 0; i < count; ++i) out[i] = bars[i].close;
  }
}

}  // namespace kiv
