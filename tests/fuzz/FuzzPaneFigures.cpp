// The arithmetic the quote and analysis panes paint with, over hostile
// reply values: the input picks each value from the 32- and 64-bit bounds,
// the values where the rules turn, or raw bits. Every text and figure the
// panes draw from a reply is computed; whatever the values, none overflows
// (the fuzz tree stops at any undefined behaviour) and the tick band holds
// the previous close.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panes/model/AnalysisRules.h"
#include "panes/model/QuoteTexts.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Done() const { return at_ >= size_; }
  int64_t Value() {
    static constexpr int64_t kChosen[] = {0,
                                          1,
                                          -1,
                                          INT32_MAX,
                                          INT32_MIN,
                                          INT64_MAX,
                                          INT64_MIN,
                                          5,
                                          6,
                                          1000000,
                                          -1000000,
                                          1000000000,
                                          -1000000000,
                                          100000000,
                                          10000,
                                          -10000,
                                          INT32_MAX - 1,
                                          INT32_MIN + 1,
                                          INT64_MIN + 1,
                                          9999999};
    const uint8_t pick = Byte();
    constexpr size_t kCount = sizeof kChosen / sizeof kChosen[0];
    if (pick < kCount) return kChosen[pick];
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
    return static_cast<int64_t>(v);
  }
  int32_t Value32() { return static_cast<int32_t>(Value()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const StockId stock = static_cast<StockId>(in.Value());
  const int32_t last = in.Value32(), preClose = in.Value32();
  const int64_t wide = in.Value();

  // The analysis panes.
  (void)kiv::RisingContributionText(in.Value32());
  (void)kiv::FallingContributionText(in.Value32());
  (void)kiv::NetFlowText(wide);
  (void)kiv::ChangePercentText(last, preClose);
  (void)kiv::BoardPriceText(last);
  (void)kiv::MarketVolumeText(wide, in.Byte() & 1);
  (void)kiv::MarketAmountText(in.Value(), in.Byte() & 1);
  (void)kiv::AlertTimeText(in.Value32());
  (void)kiv::ShortSignalKindOf(in.Value32());
  kiv::GaugeFigures figures;
  figures.inflow = static_cast<double>(in.Value());
  figures.outflow = static_cast<double>(in.Value());
  figures.turnover = static_cast<double>(in.Value());
  figures.ratio = static_cast<double>(in.Value32()) / 10000.0;
  if (kiv::GaugeShown(figures)) {
    const kiv::GaugeAngles angles = kiv::GaugeAnglesOf(figures);
    (void)kiv::GaugePoint(100, 100, 80, angles.inflowEnd);
    (void)kiv::GaugePoint(100, 100, 80, angles.outflowEnd);
  }
  (void)kiv::TurnoverText(static_cast<double>(wide));
  (void)kiv::FlowText(static_cast<double>(wide));

  // The quote panes.
  const int decimals = kiv::PriceDecimalsOf(stock);
  (void)kiv::PriceText(last, decimals);
  (void)kiv::CodeText(stock);
  (void)kiv::TradeTimeText(static_cast<int16_t>(in.Value()), in.Byte() & 1);
  (void)kiv::OuterText(in.Value32());
  (void)kiv::InnerText(in.Value32());
  (void)kiv::QuoteChangeTexts(last, preClose, decimals);
  (void)kiv::PanelChangeTexts(last, preClose);
  (void)kiv::PanelPriceText(last);
  (void)kiv::DailyLimitTexts("", stock, preClose);
  (void)kiv::StripVolumeText(wide);
  (void)kiv::StripAmountText(wide);
  (void)kiv::StripCirculatingText(in.Value32());
  (void)kiv::PanelCirculatingText(in.Value32());
  (void)kiv::FiftyAmountText(wide);
  (void)kiv::TurnoverText(wide, in.Value32());

  // The tick chart's band over the minutes the rest of the input makes.
  std::vector<TickEntry> entries;
  while (!in.Done() && entries.size() < 242) {
    entries.push_back(TickEntry{in.Value32(), in.Value32(), in.Value32(), in.Value32()});
  }
  const kiv::TickBand band =
      kiv::ScaleTickBand(preClose, entries.data(), static_cast<int>(entries.size()), in.Byte() & 1);
  Check(band.halfRange >= 0 && band.maxVolume >= 1);
  return 0;
}
