/*
 * Computes the chart's moving-average lines and skips any line whose key, the series generation
 * and period it was last computed with, still matches. Compute checks a line's key and asks Column
 * for the closes or volumes. Column copies them from the series once per series state into one of
 * two vectors, which every price line or every volume line then shares. Clear drops values, keys
 * and columns, so the next compute starts from nothing.
 */
#include "chart/engine/ChartLineSet.h"

namespace kiv {

namespace {

// The fifth price and volume average start at period 0.
constexpr int32_t kDefaultPeriods[ChartLineSet::kAverages] = {5, 10, 20, 30, 0};
constexpr uint32_t kDefaultColors[ChartLineSet::kAverages] = {0x0BFFFF, 0xFF80FF, 0x00E600, 0xF4E202, 0x0000FF};
constexpr int32_t kPriceLinePeriods[2] = {18, 90};
constexpr int32_t kVolumeLinePeriods[2] = {6, 36};
constexpr uint32_t kExtraColors[2] = {0x0BFFFF, 0xFF80FF};

}  // namespace

ChartLineSet::ChartLineSet() {
  for (int i = 0; i < kAverages; ++i) {
    priceMAPeriod[i] = volumeMAPeriod[i] = kDefaultPeriods[i];
    m_PriceMA[i].SetColor(kDefaultColors[i]);
    m_VolumeMA[i].SetColor(kDefaultColors[i]);
  }
  for (int i = 0; i < 2; ++i) {
    m_PriceLines[i].SetColor(kExtraColors[i]);
    m_VolumeLines[i].SetColor(kExtraColors[i]);
  }
}

void ChartLineSet::Compute(CMovingAverageLine& line, Key& key, const CKLineSeries* series, uint64_t generation,
                           int32_t period, bool volume) {
  // Example: a key of {7, 10} and a call with generation 7 and period 10 returns at once, while
  // generation 8 recomputes. Generation 0 never matches and always recomputes.
  if (key.generation == generation && key.period == period && generation != 0) return;
  // A null series gives a null column and a count of 0.
  line.ComputeColumn(Column(series, generation, volume), series ? series->GetCount() : 0, period);
  key.generation = generation;
  key.period = period;
  ++recomputations_;
}

const float* ChartLineSet::Column(const CKLineSeries* series, uint64_t generation, bool volume) {
  if (!series) return nullptr;
  const int k = volume ? 1 : 0;
  // Generation 0 names no state: such a column is never kept.
  if (columnSeries_[k] != series || columnGeneration_[k] != generation || generation == 0) {
    // Resized to the series' current count before SeriesColumn writes into it.
    columns_[k].resize(static_cast<size_t>(series->GetCount()));
    SeriesColumn(*series, volume, columns_[k].data());
    columnSeries_[k] = series;
    columnGeneration_[k] = generation;
  }
  return columns_[k].data();
}

void ChartLineSet::ComputeAverages(const CKLineSeries* series, uint64_t generation) {
  for (int i = 0; i < kAverages; ++i) {
    Compute(m_PriceMA[i], priceKeys_[i], series, generation, priceMAPeriod[i], false);
    Compute(m_VolumeMA[i], volumeKeys_[i], series, generation, volumeMAPeriod[i], true);
  }
}

void ChartLineSet::ComputeExtraLines(const CKLineSeries* series, uint64_t generation) {
  for (int i = 0; i < 2; ++i) {
    Compute(m_PriceLines[i], priceLineKeys_[i], series, generation, kPriceLinePeriods[i], false);
    Compute(m_VolumeLines[i], volumeLineKeys_[i], series, generation, kVolumeLinePeriods[i], true);
  }
}

void ChartLineSet::Clear() {
  for (int i = 0; i < kAverages; ++i) {
    m_PriceMA[i].FreeValues();
    m_VolumeMA[i].FreeValues();
    priceKeys_[i] = volumeKeys_[i] = Key();
  }
  for (int i = 0; i < 2; ++i) {
    m_PriceLines[i].FreeValues();
    m_VolumeLines[i].FreeValues();
    priceLineKeys_[i] = volumeLineKeys_[i] = Key();
  }
  for (int k = 0; k < 2; ++k) {
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<float>().swap(columns_[k]);
    columnSeries_[k] = nullptr;
    columnGeneration_[k] = 0;
  }
}

}  // namespace kiv
