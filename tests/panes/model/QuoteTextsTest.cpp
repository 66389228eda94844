// The quote panes' pure rules as tables: minute slots, band scale, trade
// times, daily limits, volume and amount thresholds, price decimals, the
// change texts, the quote strip's columns and the outer and inner volume.
#include "panes/model/QuoteTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kiv {
namespace {

constexpr StockId Sh(uint32_t code) { return (kMarketShanghai << 24) | code; }
constexpr StockId Sz(uint32_t code) { return (kMarketShenzhen << 24) | code; }
constexpr StockId Fifty(uint32_t code) { return (kMarketFifty << 24) | code; }

TEST(QuoteTextsTest, MinuteSlotsLabelAndPlaceTheTradingDay) {
  const std::pair<int, const char*> labels[] = {{0, "9:30"},    {29, "9:59"}, {120, "11:30"}, {121, "13:00"},
                                                {241, "15:00"}, {242, ""},    {-1, ""}};
  for (const auto& [slot, label] : labels) EXPECT_EQ(TickSlotLabel(slot), label) << slot;
  // 242 pixels: one pixel per slot, slot 0 one pixel in.
  EXPECT_EQ(TickSlotX(0, 100, 342), 101);
  EXPECT_EQ(TickSlotX(241, 100, 342), 342);
  EXPECT_EQ(TickSlotOfX(100, 100, 342), 0);
  EXPECT_EQ(TickSlotOfX(341, 100, 342), 241);
  EXPECT_EQ(TickSlotOfX(342, 100, 342), 242);
  EXPECT_EQ(TickSlotOfX(50, 100, 100), -1);  // no width: no slot
}

TEST(QuoteTextsTest, BandScaleCoversPricesAndAveragesAroundTheClose) {
  struct Case {
    const char* name;
    std::vector<TickEntry> entries;
    bool withAverage;
    int32_t half;
    int32_t maxVolume;
  };
  const Case cases[] = {
      {"no entries: one percent", {}, true, 1000, 1},
      {"flat day: one percent", {{100000, 50, 100000, 0}, {100000, 80, 100000, 0}}, true, 1000, 50},
      {"share: average widens", {{101000, 10, 101000, 0}, {102000, 30, 104000, 0}}, true, 4000, 20},
      {"index: average left out", {{101000, 10, 101000, 0}, {102000, 30, 104000, 0}}, false, 2000, 20},
      {"no trade minutes skipped", {{0, 0, 0, 0}, {0, 90, 0, 0}, {97000, 100, 97000, 0}}, true, 3000, 10},
  };
  for (const Case& c : cases) {
    const TickBand band = ScaleTickBand(100000, c.entries.data(), static_cast<int>(c.entries.size()), c.withAverage);
    EXPECT_EQ(band.halfRange, c.half) << c.name;
    EXPECT_EQ(band.top, 100000 + c.half) << c.name;
    EXPECT_EQ(band.bottom, 100000 - c.half) << c.name;
    EXPECT_EQ(band.maxVolume, c.maxVolume) << c.name;
  }
}

TEST(QuoteTextsTest, IndicesAndSpecialCodesDrawNoAverageLine) {
  const std::pair<StockId, bool> cases[] = {{Sh(1), false}, {Sz(399001), false}, {Sh(600000), true},
                                            {Sz(1), true},  {Sh(204001), false}, {Sz(131810), false}};
  for (const auto& [stock, draws] : cases) EXPECT_EQ(DrawsAverageLine(stock), draws) << std::hex << stock;
}

TEST(QuoteTextsTest, TradeTimesOfSharesAndMarketFifty) {
  const std::pair<int16_t, const char*> shares[] = {{0, "09:30"}, {120, "11:30"}, {121, "13:01"}, {240, "15:00"}};
  for (const auto& [time, text] : shares) EXPECT_EQ(TradeTimeText(time, false), text) << time;
  EXPECT_EQ(TradeTimeText(3600, true), "10:00:00");
  EXPECT_EQ(TradeTimeText(0, true), "09:00:00");
  EXPECT_STREQ(TradeNatureText(2), "多换");
  EXPECT_STREQ(TradeNatureText(9), "");
}

TEST(QuoteTextsTest, DailyLimitsByNameBoardAndDecimals) {
  ASSERT_EQ(PriceDecimals(510050), 3);
  struct Case {
    const char* name;
    const char* stockName;
    StockId stock;
    int32_t preClose;
    const char* up;
    const char* down;
  };
  const Case cases[] = {
      {"main board", "鹏帆银行", Sh(600000), 100000, "(涨停:11.00)", "(跌停:9.00)"},
      {"ST", "*ST泓屿", Sh(600401), 100000, "(涨停:10.50)", "(跌停:9.50)"},
      {"STAR market", "", Sh(688001), 100000, "(涨停:12.00)", "(跌停:8.00)"},
      {"ChiNext", "", Sz(300001), 100000, "(涨停:12.00)", "(跌停:8.00)"},
      {"fund", "", Sh(510050), 25000, "(涨停:2.750)", "(跌停:2.250)"},
      {"market 50", "", Fifty(1234), 2512, "(涨停:0.2763)", "(跌停:0.2261)"},
  };
  for (const Case& c : cases) {
    const LimitTexts limits = DailyLimitTexts(c.stockName, c.stock, c.preClose);
    EXPECT_EQ(limits.up, c.up) << c.name;
    EXPECT_EQ(limits.down, c.down) << c.name;
  }
}

TEST(QuoteTextsTest, VolumeAndAmountThresholds) {
  EXPECT_EQ(StripVolumeText(999999), "999999");
  EXPECT_EQ(StripVolumeText(1000000), "100.0 万");
  EXPECT_EQ(StripAmountText(999999), "999999 万");
  EXPECT_EQ(StripAmountText(1000000), "100.0 亿");
  EXPECT_EQ(StripCirculatingText(999999), "999999万");
  EXPECT_EQ(StripCirculatingText(2930000), "293.0亿");
  EXPECT_EQ(PanelCirculatingText(0), "0 万");
  EXPECT_EQ(FiftyAmountText(999999), "9999.99");
  EXPECT_EQ(FiftyAmountText(3000050), "3.0万");
  EXPECT_EQ(TurnoverText(5000, 0), "--");
  EXPECT_EQ(TurnoverText(5000, 20000), "0.25%");
}

// The quote strip's columns: equal while everything fits; a wide column
// takes room from narrow ones; needs beyond the strip shrink together.
TEST(QuoteTextsTest, StripColumnsFitTheirContents) {
  struct Case {
    const char* name;
    double equal;
    std::array<int, 5> needs;
    std::array<int, 6> edges;
  };
  const Case cases[] = {
      {"allFitEqual", 100, {90, 100, 60, 60, 60}, {200, 300, 400, 500, 600, 700}},
      {"fractionalEqual", 150.4, {90, 90, 90, 90, 90}, {200, 350, 500, 651, 801, 952}},
      // 160 leaves 85 a column, below the 90 of the third: it keeps its need
      // and three share 250.
      {"limitsTakeFromTheOthers", 100, {80, 160, 90, 60, 70}, {200, 283, 443, 533, 616, 700}},
      {"twoWide", 100, {120, 140, 60, 60, 60}, {200, 320, 460, 540, 620, 700}},
      // 140 and 130 leave 230 for three: 76.7 each is below 80, so that
      // column keeps its need too and two share the remaining 150.
      {"shareFallsBelowANeed", 100, {130, 140, 80, 50, 50}, {200, 330, 470, 550, 625, 700}},
      {"tooNarrowForAll", 100, {200, 200, 200, 200, 200}, {200, 300, 400, 500, 600, 700}},
      {"tooNarrowUneven", 50, {100, 200, 50, 50, 100}, {200, 250, 350, 375, 400, 450}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitStripColumns(200, c.equal, c.needs), c.edges) << c.name;
  }
}

// The tick chart's volume labels: the largest below the border it shares
// with the lowest price label, the others centred on their lines unless
// the one above reaches down there.
TEST(QuoteTextsTest, TickVolumeLabelsStandBelowTheBorderAndEachOther) {
  struct Case {
    const char* name;
    int bottom, third, parts, textHeight;
    std::vector<int> tops;  // k = 1..parts
  };
  const Case cases[] = {
      // Room enough: only the largest moves, below the border at 250.
      {"wide", 400, 150, 5, 14, {363, 333, 303, 273, 251}},
      // Lines 21 apart: the middle label is pushed under the largest.
      {"sideDialog", 200, 63, 3, 14, {172, 152, 138}},
      // Lines 10 apart: each stands under the one above.
      {"cramped", 100, 30, 3, 14, {99, 85, 71}},
      {"none", 100, 30, 0, 14, {}},
  };
  for (const Case& c : cases) {
    const std::array<int, 8> tops = TickVolumeLabelTops(c.bottom, c.third, c.parts, c.textHeight);
    EXPECT_EQ(std::vector<int>(tops.begin(), tops.begin() + c.parts), c.tops) << c.name;
  }
}

TEST(QuoteTextsTest, PricesShowTheirCodesDecimals) {
  EXPECT_EQ(PriceText(123400, PriceDecimalsOf(Sh(600000))), "12.34");
  EXPECT_EQ(PriceText(123400, PriceDecimalsOf(Sh(510050))), "12.340");
  EXPECT_EQ(PriceText(123400, PriceDecimalsOf(Fifty(1234))), "12.3400");
  EXPECT_EQ(CodeText(Fifty(1234)), "10001234");
  EXPECT_EQ(CodeText(Sz(1)), "000001");
}

TEST(QuoteTextsTest, ChangeTexts) {
  struct Case {
    const char* name;
    int32_t last, preClose;
    const char* change;
    const char* percent;
    int sign;
  };
  const Case cases[] = {
      {"rise to the limit", 110000, 100000, "▲ 1.00", "+10.00%", 1},
      {"fall", 95000, 100000, "▼ -0.50", "-5.00%", -1},
      {"flat", 100000, 100000, " 0.00", "0.00%", 0},
      {"no trade yet", 5, 100000, "      --", "  --", 0},
      {"no previous close", 100000, 0, "▲ 10.00", "--", 1},
  };
  for (const Case& c : cases) {
    const ChangeTexts texts = QuoteChangeTexts(c.last, c.preClose, 2);
    EXPECT_EQ(texts.change, c.change) << c.name;
    EXPECT_EQ(texts.percent, c.percent) << c.name;
    EXPECT_EQ(texts.sign, c.sign) << c.name;
  }
}

TEST(QuoteTextsTest, CompactPanelChangeAndPrices) {
  const ChangeTexts flat = PanelChangeTexts(100000, 100000);
  EXPECT_EQ(flat.change, " 0.00");
  EXPECT_EQ(flat.percent, "0.00%");
  EXPECT_EQ(flat.sign, 0);
  EXPECT_EQ(PanelChangeTexts(95000, 100000).change, "▼ -0.50");
  EXPECT_EQ(PanelChangeTexts(100000, 0).percent, "--");
  EXPECT_EQ(PanelPriceText(0), "--");
  EXPECT_EQ(PanelPriceText(123400), "12.34");
  EXPECT_EQ(PanelPriceText(-5), "--");
  // An index's or a sector's level, above 1000 points.
  EXPECT_EQ(PanelPriceText(21143700), "2114.37");
  EXPECT_EQ(PanelPriceText(71443400), "7144.34");
}

TEST(QuoteTextsTest, OuterAndInnerVolumes) {
  EXPECT_EQ(OuterText(-5), "--");
  EXPECT_EQ(OuterText(0), "--");
  EXPECT_EQ(OuterText(12), "12");
  EXPECT_EQ(InnerText(-5), "-5");
  EXPECT_EQ(InnerText(0), "--");
}

}  // namespace
}  // namespace kiv
