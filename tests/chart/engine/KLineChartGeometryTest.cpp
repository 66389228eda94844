// The chart's geometry as tables: plots from the client size, bar edges and
// slots at zoom 0, 6 and 9, the price and volume scales, the projected day
// volume by the clock, volume labels, zoom anchoring, drag zoom levels and crosshair steps.
#include "chart/engine/KLineChartGeometry.h"

#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

namespace kiv {
namespace {

// The left edge is the label column plus a 10-pixel gap (0+60+10=70), and the right edge is one
// pixel in from the client's. The price plot ends at 7/9 of the height (450*7/9=350). The volume
// plot starts 2 below it and stops 2 above the client bottom. The odd rect tests integer division:
// 100*7/9 truncates to 77, so the price bottom is 87 and the volume top is 89.
TEST(KLinePlotLayoutTest, PricePlotTakesSevenNinthsRightOfTheLabelsAndVolumeTheRest) {
  const KLinePlots plots = LayoutKLinePlots(CRect(0, 0, 600, 450), 60);
  EXPECT_EQ(plots.price, CRect(70, 0, 599, 350));
  EXPECT_EQ(plots.volume, CRect(70, 352, 599, 448));
  const KLinePlots odd = LayoutKLinePlots(CRect(5, 10, 305, 110), 40);
  EXPECT_EQ(odd.price, CRect(55, 10, 304, 10 + 700 / 9));
  EXPECT_EQ(odd.volume, CRect(55, 10 + 700 / 9 + 2, 304, 108));
}

// One bar's expected left edge, centre and right edge for a slot at a zoom level, with the plot's
// left fixed at 70.
struct EdgeCase {
  const char* name;
  int level;
  int slot;
  int x0, xc, x1;
};

class BarEdgesTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BarEdgesTest, EdgesCentreAndSlotAgree) {
  const EdgeCase& c = GetParam();
  const KLineBarEdges e = BarEdgesAt(70, c.slot, c.level);
  EXPECT_EQ(e.x0, c.x0);
  EXPECT_EQ(e.xc, c.xc);
  EXPECT_EQ(e.x1, c.x1);
  // Every pixel of the bar and of the gap after it maps back to its slot.
  for (int x = e.x0; x < e.x0 + ZoomStep(c.level); ++x) EXPECT_EQ(BarSlotAtX(x, 70, c.level), c.slot) << x;
}

// Level 0 steps 41 pixels a slot, so slot 3 starts at 70+3*41=193, and its bar runs from x0 to
// x0+38. Level 6 steps 7 with a bar 5 pixels across. Level 9 steps 1, so slot 528 lands on 598,
// the last pixel of the 529-wide plot.
INSTANTIATE_TEST_SUITE_P(Zooms, BarEdgesTest,
                         ::testing::Values(EdgeCase{"level0_first", 0, 0, 70, 89, 108},
                                           EdgeCase{"level0_fourth", 0, 3, 193, 212, 231},
                                           EdgeCase{"level6_fourth", 6, 3, 91, 93, 95},
                                           EdgeCase{"level9_onePixel", 9, 3, 73, 73, 73},
                                           EdgeCase{"level9_last", 9, 528, 598, 598, 598}),
                         test::CaseName());

TEST(BarSlotTest, LeftOfThePlotIsNoSlotAndVisibleBarsDivideTheWidth) {
  EXPECT_EQ(BarSlotAtX(69, 70, 6), -1);
  EXPECT_EQ(BarSlotAtX(70, 70, 6), 0);
  // The plot is 599-70=529 wide, and the visible bars are the whole slots that fit: 529/41=12,
  // 529/7=75 and 529/1=529. A zero width gives none.
  EXPECT_EQ(ZoomVisibleBars(529, 0), 12);
  EXPECT_EQ(ZoomVisibleBars(529, 6), 75);
  EXPECT_EQ(ZoomVisibleBars(529, 9), 529);
  EXPECT_EQ(ZoomVisibleBars(0, 6), 0);
}

TEST(ClampBarIndexTest, HoldsASharedStartInsideThisSeries) {
  // The index is held to [0, count-1]; an empty series gives 0, not -1.
  EXPECT_EQ(ClampBarIndex(5000, 200), 199);
  EXPECT_EQ(ClampBarIndex(-1, 200), 0);
  EXPECT_EQ(ClampBarIndex(17, 200), 17);
  EXPECT_EQ(ClampBarIndex(3, 0), 0);
}

KLineScale TestScale() {
  // The extremes are set by hand after MakeKLineScale so that every mapping below is plain
  // arithmetic on 17 at the top and 13 at the bottom of the price band.
  KLineScale s = MakeKLineScale(LayoutKLinePlots(CRect(0, 0, 600, 450), 60), 13, 17);
  s.highest = 20;
  s.lowest = 10;
  s.range = 10;
  s.maxVolume = 1000;
  return s;
}

TEST(KLineScaleTest, PriceAndVolumeMapToTheirBands) {
  const KLineScale s = TestScale();
  // 350-17-13 gives the 320-pixel price band; the 96-pixel volume plot less 17 gives 79.
  EXPECT_EQ(s.priceHeight, 320);
  EXPECT_EQ(s.volumeHeight, 79);
  EXPECT_EQ(s.PriceToY(20), 17);   // price top + label height
  EXPECT_EQ(s.PriceToY(10), 337);  // price bottom - text height
  // 15 is halfway, so 17+320/2=177.
  EXPECT_EQ(s.PriceToY(15), 177);
  EXPECT_EQ(s.VolumeToY(1000), 368);
  // 500 lies 79*0.5=39.5 above the bottom pixel 447 and truncates to 408. Reading 408 back gives
  // 39/79*1000≈493.7, hence the loose tolerance below.
  EXPECT_EQ(s.VolumeToY(500), 408);
  EXPECT_EQ(s.VolumeToY(0), 447);
  EXPECT_NEAR(s.PriceAtY(177), 15.0, 0.05);
  EXPECT_NEAR(s.VolumeAtY(408), 493.7, 1.0);
}

TEST(KLineScaleTest, AZeroRangeDrawsEveryPriceAtMidHeight) {
  KLineScale s = TestScale();
  s.highest = s.lowest = 12;
  s.range = 0;
  // With a zero range, every price takes the band's middle, 177. A zero maxVolume puts any volume
  // on the bottom pixel, 447.
  EXPECT_EQ(s.PriceToY(12), 177);
  EXPECT_EQ(s.PriceToY(1000), 177);
  s.maxVolume = 0;
  EXPECT_EQ(s.VolumeToY(5), 447);
}

struct ProjectionCase {
  const char* name;
  float volume;
  int hour, minute;
  float projected;
};

class VolumeProjectionTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(VolumeProjectionTest, ProjectsTheDayByTheClock) {
  const ProjectionCase& c = GetParam();
  EXPECT_FLOAT_EQ(ProjectedDayVolume(c.volume, c.hour, c.minute), c.projected);
}

// The session counts 240 minutes from 9:30, with the midday break frozen at 120. At 10:00, 30
// minutes have passed, so 1000*240/30=8000; at 9:32, two minutes give 120000; at 13:30, 150
// minutes give 1600; at 15:00 the volume stands. At 9:31, after 15:00, and for a near-zero volume,
// the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Clock, VolumeProjectionTest,
    ::testing::Values(ProjectionCase{"at0931_none", 1000, 9, 31, 0}, ProjectionCase{"at0932", 1000, 9, 32, 120000},
                      ProjectionCase{"at1000", 1000, 10, 0, 8000}, ProjectionCase{"at1130", 1000, 11, 30, 2000},
                      ProjectionCase{"at1200_doubled", 1000, 12, 0, 2000}, ProjectionCase{"at1330", 1000, 13, 30, 1600},
                      ProjectionCase{"at1500", 1000, 15, 0, 1000}, ProjectionCase{"at1501_none", 1000, 15, 1, 0},
                      ProjectionCase{"tinyVolume_none", 0.00001f, 10, 0, 0}),
    test::CaseName());

TEST(ZoomAnchorTest, KeepsTheLastVisibleBar) {
  // The old view's last bar (900+75-1=974) stays last, so the new start is 974-12+1=963. With
  // start 990 the last bar is capped at 999, giving 999-529+1=471. A start that would go negative
  // clamps to 0.
  EXPECT_EQ(ZoomAnchoredStart(1000, 900, 75, 12), 963);   // wider bars: the last bar stays at 974
  EXPECT_EQ(ZoomAnchoredStart(1000, 990, 75, 529), 471);  // narrower: the series end stays right
  EXPECT_EQ(ZoomAnchoredStart(100, 0, 75, 529), 0);
  EXPECT_EQ(ZoomAnchoredStart(1000, 900, 12, 12), 900);  // the same level only re-anchors
}

struct DragCase {
  const char* name;
  int from, to;
  int level;
};

class DragZoomTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragZoomTest, PicksTheWidestLevelThatFits) {
  EXPECT_EQ(DragZoomLevel(529, GetParam().from, GetParam().to), GetParam().level);
}

// Ten bars fit at 41 pixels each within 529; twenty do not and drop to level 3. Direction does not
// matter. More bars than pixels falls back to level 0, as does a single bar.
INSTANTIATE_TEST_SUITE_P(Drags, DragZoomTest,
                         ::testing::Values(DragCase{"tenBars", 0, 10, 0}, DragCase{"twentyBars", 0, 20, 3},
                                           DragCase{"backwards", 20, 0, 3}, DragCase{"onePixelEach", 0, 529, 9},
                                           DragCase{"moreBarsThanPixels", 0, 600, 0}, DragCase{"oneBar", 5, 5, 0}),
                         test::CaseName());

TEST(DragZoomTest, EndsTheViewAtTheDraggedBar) {
  // The dragged bar becomes the last visible one: 500-75+1=426. 10-75+1 clamps to 0, and with 5
  // bars 900-2+1=899 clamps to the last index, 4.
  EXPECT_EQ(DragZoomStart(1000, 500, 75), 426);
  EXPECT_EQ(DragZoomStart(1000, 10, 75), 0);
  EXPECT_EQ(DragZoomStart(5, 900, 2), 4);
}

struct StepCase {
  const char* name;
  int count, start, visible, slot, step;
  bool left, on;
  int wantStart, wantSlot;
  bool redraw, turnedOn;
};

class CrosshairStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(CrosshairStepTest, StepsAndScrollsAtTheEdges) {
  const StepCase& c = GetParam();
  const CrosshairStepResult r = StepCrosshair(c.count, c.start, c.visible, c.slot, c.step, c.left, c.on);
  EXPECT_EQ(r.start, c.wantStart);
  EXPECT_EQ(r.slot, c.wantSlot);
  EXPECT_EQ(r.redraw, c.redraw);
  EXPECT_EQ(r.turnedOn, c.turnedOn);
}

// A step inside the view moves only the slot. At an edge the start scrolls by the whole step: slot
// 2 stepping 5 left moves the start from 50 to 45 and pins the slot at 0. The start stays in [0,
// count-visible], so at start 90 a right step changes nothing and needs no redraw. With the
// crosshair off, a step turns it on at the series end, or at the last bar when there are fewer
// bars than slots.
INSTANTIATE_TEST_SUITE_P(
    Steps, CrosshairStepTest,
    ::testing::Values(StepCase{"leftInside", 100, 50, 10, 3, 1, true, true, 50, 2, false, false},
                      StepCase{"leftEdgeScrollsOne", 100, 50, 10, 0, 1, true, true, 49, 0, true, false},
                      StepCase{"leftEdgeScrollsFive", 100, 50, 10, 2, 5, true, true, 45, 0, true, false},
                      StepCase{"leftNeverBelowBarZero", 100, 2, 10, 0, 5, true, true, 0, 0, true, false},
                      StepCase{"rightInside", 100, 50, 10, 3, 1, false, true, 50, 4, false, false},
                      StepCase{"rightEdgeScrollsOne", 100, 50, 10, 9, 1, false, true, 51, 9, true, false},
                      StepCase{"rightEdgeScrollsFive", 100, 50, 10, 9, 5, false, true, 55, 9, true, false},
                      StepCase{"rightAtTheLastBar", 100, 90, 10, 9, 1, false, true, 90, 9, false, false},
                      StepCase{"offTurnsOnAtTheEnd", 100, 20, 10, 3, 1, false, false, 90, 9, true, true},
                      StepCase{"offWithFewBars", 5, 0, 10, 0, 1, true, false, 0, 4, true, true}),
    test::CaseName());

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

TEST(VolumeLabelTest, HundredMillionsTenThousandsOrWhole) {
  struct Case {
    double volume;
    const char* label;
  };
  // Up to 1000000 the label is the whole number rounded (999.6 gives 1000). Above that it is in
  // tens of thousands with one decimal, and above 100000000 in hundreds of millions with two. Each
  // bound itself stays in the lower unit.
  for (const Case& c : {Case{0, "0"}, Case{999.6, "1000"}, Case{1000000, "1000000"}, Case{1000001, "100.0万"},
                        Case{100000000, "10000.0万"}, Case{100000001, "1.00亿"}, Case{123456789012.0, "1234.57亿"}}) {
    EXPECT_EQ(VolumeLabel(c.volume), c.label) << c.volume;
  }
}

TEST(LegendRowTest, FitsInTheChartsFontElseSmallerElseFewerElseOneCut) {
  struct Case {
    const char* name;
    std::vector<int> widths, smallWidths;
    int room;
    bool smallFont;
    int count;
    bool cut;
  };
  const std::vector<int> four = {60, 60, 60, 60}, fourSmall = {45, 45, 45, 45};
  // With a gap of 5, four legends at 60 need exactly 255. One pixel less switches all of them to
  // the 45-wide font (195). At 155, three small ones fit (145). Room under one small legend still
  // shows the first, cut. Zero room shows none and keeps the normal font.
  const Case cases[] = {
      {"allFitExactly", four, fourSmall, 4 * 60 + 3 * 5, false, 4, false},
      {"onePixelShortTakesTheSmallerFont", four, fourSmall, 4 * 60 + 3 * 5 - 1, true, 4, false},
      {"smallerFontStillTooWideLeavesOutTheLast", four, fourSmall, 3 * 45 + 2 * 5 + 10, true, 3, false},
      {"roomForOneSmall", four, fourSmall, 50, true, 1, false},
      {"roomForNoneCutsTheFirst", four, fourSmall, 30, true, 1, true},
      {"noRoomShowsNone", four, fourSmall, 0, false, 0, false},
      {"noLegends", {}, {}, 300, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LegendRowFit fit = FitLegendRow(c.widths, c.smallWidths, c.room, 5);
    EXPECT_EQ(fit.smallFont, c.smallFont);
    EXPECT_EQ(fit.count, c.count);
    EXPECT_EQ(fit.cut, c.cut);
  }
}

TEST(AxisLabelTest, LeavesOutLabelsThatTouchOrRepeatOneTakenBefore) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int> tops;
    std::vector<int> taken;
    bool repeats;
  };
  // Labels are taken top down. One is skipped when its top is 12 or fewer pixels below the last
  // taken top, or when its text matches one already taken. HasRepeatedText is true when any text
  // occurs twice.
  const Case cases[] = {
      {"apartAllTaken", {"9", "4", "0"}, {0, 20, 40}, {0, 1, 2}, false},
      // Boxes 12 high: 13 apart leaves a free pixel, 12 apart touches.
      {"touchingFootLeftOut", {"435702", "217851", "0"}, {0, 26, 38}, {0, 1}, false},
      {"onePixelFreeKept", {"435702", "217851", "0"}, {0, 25, 38}, {0, 1, 2}, false},
      {"repeatedTextWrittenOnce", {"6.75", "6.74", "6.74", "6.73"}, {0, 20, 40, 60}, {0, 1, 3}, true},
      {"flatRangeOnce", {"5.00", "5.00", "5.00"}, {0, 20, 40}, {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PickAxisLabels(c.texts, c.tops, 12), c.taken);
    EXPECT_EQ(HasRepeatedText(c.texts), c.repeats);
  }
}

}  // namespace
}  // namespace kiv
