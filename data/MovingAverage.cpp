#include "data/MovingAverage.h"

#include <algorithm>

#include "data/KLineSeries.h"
#include "data/WindowPasses.h"

void CMovingAverageLine::FreeValues() {
  std::vector<float>().swap(values_);
  count_ = 0;
}

void CMovingAverageLine::ComputeClose(const CKLineSeries* series, int32_t period) {
  Compute(series, period, false);
}

void CMovingAverageLine::ComputeVolume(const CKLineSeries* series, int32_t period) {
  Compute(series, period, true);
}

void CMovingAverageLine::Compute(const CKLineSeries* series, int32_t period, bool volume) {
  if (period < 1) period = period_;
  // Emptied, but the storage kept for the values computed next.
  values_.clear();
  count_ = 0;
  if (!series || series->GetCount() < 1 || period < 1 || period >= series->GetCount()) {
    FreeValues();
    return;
  }
  period_ = period;
  count_ = series->GetCount();
  const size_t size = static_cast<size_t>(count_);
  const KLineBar* bars = series->Bars();
  std::vector<float> column(size);
  if (volume) {
    for (size_t i = 0; i < size; ++i) column[i] = bars[i].volume;
  } else {
    for (size_t i = 0; i < size; ++i) column[i] = bars[i].close;
  }
  values_.resize(size);
  std::fill(values_.begin(), values_.begin() + (period - 1), 0.0f);
  // Each window summed afresh in bar order in single precision, as the lines
  // always were: a running sum would drift from the drawn values.
  kiv::MeanWindowsForward(column.data(), period, period - 1, count_, values_.data());
}
