// The advice reply (20000009) as the terminal reads it: the outer group of
// the security and the inner group of its industry, every field but
// 300000001 in both; AdviceCodes whose every field holds a value its
// reader knows, and across the universe every state the trend fields can
// take; grades, finance values and shareholder texts as the reports read
// them; nothing for a security the market does not list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/sys/CodePage.h"
#include "tests/tools/standin/ReplyTestSupport.h"
#include "tools/standin/market/Advice.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::standin::advice_reply_test {
namespace {

// Shared clock for the single-clock tests: reply fields are compared with CodeOf results, and the
// two only agree when both use this same clock.
const int64_t kMorning = BeijingTime(2026, 3, 16, 10, 30, 0);  // a Monday

// Builds a request whose only field is the stock id, cast to int32 at row 0; a pack without that
// field is the no-security case tested in AnUnlistedSecurityGetsNoGroups.
KivNetPack AdviceRequest(StockId stock) {
  KivNetPack request;
  request.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  return request;
}

// Both groups of a reply as it arrives; `found` false without them.
struct Groups {
  bool found = false;
  KivNetPack outer;
  KivNetPack inner;
};

// Passes the reply through testing::Arrived so fields are read as they arrive, then takes the
// outer group and the inner group inside it. found is true only when both exist, and && skips the
// inner lookup when the outer one is missing.
Groups Read(const KivNetPack& reply) {
  KivNetPack loaded = testing::Arrived(reply);
  Groups g;
  g.found = loaded.GetPack(g.outer, 100010056, 0) && g.outer.GetPack(g.inner, 100010021, 0);
  return g;
}

// Position i here is the index used in Served::values and in the own/industryColumn/marketColumn
// tables below, so the order of this list matters. Position 16 holds 300000155 rather than the
// next id in the run.
constexpr int32_t kFinanceFields[kAdviceFinanceCount] = {
    300000045, 300000046, 300000047, 300000048, 300000049, 300000050, 300000051, 300000052, 300000053, 300000054,
    300000055, 300000056, 300000057, 300000058, 300000059, 300000060, 300000155, 300000062, 300000063, 300000064,
    300000065, 300000066, 300000067, 300000068, 300000069, 300000070, 300000071, 300000072};

// Whether every field of an AdviceCode holds a value its reader knows.
bool FieldsInRange(uint64_t code, bool share) {
  // Inclusive range check on one field, using the value AdviceFieldOf extracts from the code.
  auto in = [&](AdviceField f, uint64_t low, uint64_t high) {
    const uint64_t v = AdviceFieldOf(code, f);
    return v >= low && v <= high;
  };
  // Besides the named fields, all bits from 34 up and the two-bit slots at bits 12–13 and 16–17
  // must be zero, so no stray bit can pass. IndustryStrength must be 1 or 2 when share is true and
  // exactly 0 when it is false.
  return in(kLongTrend, 1, 3) && in(kMidTrend, 1, 3) && in(kAuxRelation, 1, 3) && in(kTrendCross, 1, 3) &&
         in(kVolumeCross, 1, 3) && in(kIndustryStrength, share ? 1 : 0, share ? 2 : 0) && in(kShortSignal, 0, 4) &&
         in(kMidSignal, 0, 6) && in(kNewStockShort, 0, 5) && in(kNewStockMid, 0, 5) && (code >> 34) == 0 &&
         (code & (uint64_t{0x3} << 12 | uint64_t{0x3} << 16)) == 0;
}

TEST(AdviceReplyTest, ShareRepliesCarryEveryFieldInBothGroups) {
  MarketService service(20050104);
  struct Case {
    const char* what;
    StockId stock;
    StockId marketIndex;
  };
  // One share from each exchange, paired with the index its board is judged against: Shanghai with
  // MakeStockId(1, 1), the Shenzhen main board with 399001.
  const Case cases[] = {
      {"Shanghai share", MakeStockId(600000, 1), MakeStockId(1, 1)},
      {"Shenzhen main board share", MakeStockId(1, 2), MakeStockId(399001, 2)},
  };
  for (const Case& c : cases) {
    // The reply is made at kMorning, the clock that CodeOf is later called with for the market
    // index.
    Groups g = Read(service.Reply(DT_STOCK_ANALYSIS, AdviceRequest(c.stock), kMorning));
    ASSERT_TRUE(g.found) << c.what;
    const Security* share = service.GetUniverse().Find(c.stock);
    ASSERT_NE(share, nullptr) << c.what;
    EXPECT_EQ(StockId(g.outer.GetInt32(FIELD_STOCK_ID, 0)), c.stock) << c.what;
    // The inner group belongs to the industry sector. Its id is 880001 plus the share's industry
    // number, in market 4; for example, industry 5 gives 880006.
    EXPECT_EQ(StockId(g.inner.GetInt32(FIELD_STOCK_ID, 0)), MakeStockId(880001 + share->industry, 4)) << c.what;
    // Every check below runs on both groups, so each field must be present and equal in the outer
    // group and the inner group alike.
    for (KivNetPack* group : {&g.outer, &g.inner}) {
      EXPECT_EQ(group->GetValueText(FIELD_STOCK_NAME, 0), share->name) << c.what;
      EXPECT_EQ(StockId(group->GetInt32(300000042, 0)), c.marketIndex) << c.what;
      // 500000009 carries the market index's own code, so it must equal CodeOf for that index at
      // the same clock.
      EXPECT_EQ(group->GetInt64(500000009, 0), int64_t(service.Advice().CodeOf(c.marketIndex, kMorning))) << c.what;
      // 500000008 and 500000016 are checked as share codes (industry strength 1–2); 500000009 is
      // checked as an index code (strength 0).
      EXPECT_TRUE(FieldsInRange(uint64_t(group->GetInt64(500000008, 0)), true)) << c.what;
      EXPECT_TRUE(FieldsInRange(uint64_t(group->GetInt64(500000016, 0)), true)) << c.what;
      EXPECT_TRUE(FieldsInRange(uint64_t(group->GetInt64(500000009, 0)), false)) << c.what;
      // Three four-bit grades at shifts 0, 4 and 8, each between 1 and 6; a zero nibble fails the
      // check.
      const int64_t grade = group->GetInt64(500000007, 0);
      for (int shift : {0, 4, 8}) {
        EXPECT_GE((grade >> shift) & 0xF, 1) << c.what;
        EXPECT_LE((grade >> shift) & 0xF, 6) << c.what;
      }
      EXPECT_GT(group->GetInt32(300000043, 0), 0) << c.what;
      EXPECT_GT(group->GetInt32(300000044, 0), 0) << c.what;
      const Security* industry = service.GetUniverse().Find(MakeStockId(880001 + share->industry, 4));
      // 700000017 carries the industry sector's name, looked up under the same id that the inner
      // group carries.
      EXPECT_EQ(group->GetValueText(700000017, 0), industry->name) << c.what;
      EXPECT_EQ(group->GetValueText(700000016, 0).empty(), false) << c.what;
      const std::string change = group->GetValueText(700000015, 0);
      // rfind(prefix, 0) == 0 tests that the text starts with the prefix. The literal goes through
      // Utf8ToGbk so that it is compared in the same encoding as the reply's text.
      EXPECT_EQ(change.rfind(Utf8ToGbk(u8"较上期"), 0), 0u) << c.what;
      // The industry grade reads the first ten in pairs, each at least 1.0.
      for (int i = 0; i < 10; ++i) EXPECT_GE(group->GetInt32(kFinanceFields[i], 0), 1000) << c.what << " " << i;
      // FindField must return a non-negative result for every finance field, including the fields
      // whose values are not checked above.
      PackFieldDesc desc;
      for (int32_t field : kFinanceFields) EXPECT_GE(group->FindField(field, desc), 0) << c.what << " " << field;
    }
  }
}

TEST(AdviceReplyTest, WalkingTheUniverseFindsEveryTrendCombinationAndSignal) {
  MarketService service(20050104);
  std::set<uint64_t> trends;  // LongTrend, MidTrend, TrendCross, VolumeCross, two bits each
  std::set<int> flags;        // bits set
  std::set<uint64_t> shortSignals, midSignals, newShort, newMid;
  // Nine clocks spread over many years, so the universe's series pass through many states; the set
  // checks after the loop depend on this spread.
  const int64_t clocks[] = {kMorning,
                            BeijingTime(2025, 11, 20, 15, 30, 0),
                            BeijingTime(2024, 6, 5, 14, 0, 0),
                            BeijingTime(2023, 9, 12, 16, 0, 0),
                            BeijingTime(2022, 4, 26, 11, 0, 0),
                            BeijingTime(2021, 2, 18, 15, 30, 0),
                            BeijingTime(2019, 8, 7, 15, 30, 0),
                            BeijingTime(2009, 1, 20, 15, 30, 0),
                            BeijingTime(2015, 10, 20, 15, 30, 0)};
  for (int64_t now : clocks) {
    for (const Security& s : service.GetUniverse().Securities()) {
      const uint64_t code = service.Advice().CodeOf(s.id, now);
      // A zero code is what AdviceCodeOfBars returns for an empty series (checked at the end of
      // FieldsFollowTheirRules), so it is left out of the tally.
      if (code == 0) continue;
      // Industry strength is expected only when IndustryOf gives a nonzero industry.
      ASSERT_TRUE(FieldsInRange(code, AdviceModel::IndustryOf(s) != 0)) << s.id << " " << code;
      if (IsIndexGroup(s.group) || s.group == SecurityGroup::kIndustrySector) {
        // Indices and industry sectors never show a level (3) mid trend; the combination check
        // below does not require mid 3 for any security.
        EXPECT_NE(AdviceFieldOf(code, kMidTrend), 3u) << s.id;
      }
      // Packs four two-bit fields into one byte: long at bit 0, mid at 2, cross at 4, volume at 6.
      // For example, long 1, mid 2, cross 3 and volume 1 give 1 | 8 | 48 | 64 = 121.
      const uint64_t trend = AdviceFieldOf(code, kLongTrend) | AdviceFieldOf(code, kMidTrend) << 2 |
                             AdviceFieldOf(code, kTrendCross) << 4 | AdviceFieldOf(code, kVolumeCross) << 6;
      // Only an index's or a sector's volume is ever level: the proposal
      // knows a rising or a falling one only.
      const bool aggregate = IsIndexGroup(s.group) || IsSectorGroup(s.group);
      trends.insert(trend);
      if (!aggregate) {
        EXPECT_NE(AdviceFieldOf(code, kVolumeCross), 3u) << s.id;
      }
      // Collects every bit set in any code, so the flag check below can see whether each flag bit
      // was set at least once.
      for (int bit = 0; bit < 64; ++bit) {
        if ((code >> bit) & 1) flags.insert(bit);
      }
      shortSignals.insert(AdviceFieldOf(code, kShortSignal));
      midSignals.insert(AdviceFieldOf(code, kMidSignal));
      newShort.insert(AdviceFieldOf(code, kNewStockShort));
      newMid.insert(AdviceFieldOf(code, kNewStockMid));
    }
  }
  // The mid trend has no level (3): the market and industry tables have no
  // rule for one. Every other combination of a rising or a falling volume;
  // a level volume, which only the indices and sectors show, with every
  // long and mid trend (the TrendCross of each is more than their few
  // series meet at nine clocks).
  std::string missing;
  // Only mid 1 and 2 are required. For each long/mid pair, a level volume must appear with some
  // cross, and each rising or falling volume must appear with every cross.
  for (uint64_t l = 1; l <= 3; ++l) {
    for (uint64_t m = 1; m <= 2; ++m) {
      const bool level = std::any_of(trends.begin(), trends.end(),
                                     [&](uint64_t t) { return (t & 0xF) == (l | m << 2) && (t >> 6) == 3; });
      // Missing combinations are gathered into one string, such as " L1M2V3", so a failure lists
      // all of them at once.
      if (!level) missing += " L" + std::to_string(l) + "M" + std::to_string(m) + "V3";
      for (uint64_t t = 1; t <= 3; ++t) {
        for (uint64_t v = 1; v <= 2; ++v) {
          if (trends.count(l | m << 2 | t << 4 | v << 6) == 0) {
            missing +=
                " L" + std::to_string(l) + "M" + std::to_string(m) + "T" + std::to_string(t) + "V" + std::to_string(v);
          }
        }
      }
    }
  }
  EXPECT_EQ(missing, "");
  // Each named flag bit must have been set for some security at some clock.
  for (int bit :
       {kMidVolumeChanceBit, kMidVolumeRiskBit, kShortVolumeChanceBit, kShortVolumeRiskBit, kGapBit, kOverboughtBit}) {
    EXPECT_EQ(flags.count(bit), 1u) << "flag " << bit;
  }
  // Every series has a short-term state, its first bars too.
  EXPECT_EQ(shortSignals, (std::set<uint64_t>{1, 2, 3, 4}));
  // All seven mid states, 0 included, must appear somewhere in the universe.
  EXPECT_EQ(midSignals, (std::set<uint64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_GT(newShort.size(), 1u);  // some share listed within 60 bars of a clock
  EXPECT_GT(newMid.size(), 1u);
}

// A series of day bars: closes, and each bar's high and low 1 % around its
// close, volume 1000 lots.
std::vector<MarketBar> Series(const std::vector<double>& closes) {
  std::vector<MarketBar> bars;
  for (double close : closes) {
    MarketBar b;
    // Prices are integers scaled by 10000: a close of 10 becomes 100000, with a high of 101000 and
    // a low of 99000. static_cast truncates any fraction left after scaling.
    b.close = static_cast<int32_t>(close * 10000);
    b.open = b.close;
    b.high = static_cast<int32_t>(close * 10100);
    b.low = static_cast<int32_t>(close * 9900);
    b.volume = 1000;
    bars.push_back(b);
  }
  return bars;
}

// n evenly spaced values starting at first. A step of 0 gives a flat series and a negative step a
// falling one; for example, Line(3, 10, 0.1) gives 10, 10.1, 10.2.
std::vector<double> Line(int n, double first, double step) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(first + step * i);
  return out;
}

TEST(AdviceCodeOfBarsTest, FieldsFollowTheirRules) {
  struct Expect {
    AdviceField field;
    uint64_t value;
  };
  struct Case {
    const char* what;
    std::vector<MarketBar> bars;
    bool newListing;
    bool index;
    std::vector<Expect> fields;
    std::vector<int> flagsSet;
    std::vector<int> flagsClear;
  };
  std::vector<Case> cases;
  // 130 bars give every average up to MA120 a full window. Passing index as true lets the volume
  // field read level (3).
  cases.push_back({"a flat market is flat and level everywhere but in its mid trend, which has no level",
                   Series(Line(130, 10, 0)),
                   false,
                   true,
                   {{kLongTrend, 3},
                    {kMidTrend, 1},
                    {kAuxRelation, 3},
                    {kTrendCross, 3},
                    {kVolumeCross, 3},
                    {kMidSignal, 4},
                    {kNewStockShort, 0}},
                   {},
                   {kGapBit, kOverboughtBit, kShortVolumeChanceBit}});
  cases.push_back(
      {"a steady rise trends up, the 18 over the 90, overbought",
       Series(Line(130, 10, 0.1)),
       false,
       false,
       {{kLongTrend, 1}, {kMidTrend, 1}, {kAuxRelation, 1}, {kTrendCross, 1}, {kMidSignal, 3}, {kShortSignal, 2}},
       {kOverboughtBit},
       {}});
  cases.push_back(
      {"a steady fall trends down, the 18 under the 90",
       Series(Line(130, 30, -0.1)),
       false,
       false,
       {{kLongTrend, 2}, {kMidTrend, 2}, {kAuxRelation, 2}, {kTrendCross, 2}, {kMidSignal, 6}, {kShortSignal, 4}},
       {},
       {kOverboughtBit}});
  cases.push_back({"a listing's first three days",
                   Series(Line(3, 10, 0.1)),
                   true,
                   false,
                   {{kNewStockShort, 1}, {kNewStockMid, 1}, {kMidSignal, 0}, {kShortSignal, 2}},
                   {},
                   {}});
  cases.push_back({"a new listing rising above its averages",
                   Series(Line(20, 10, 0.1)),
                   true,
                   false,
                   {{kNewStockShort, 3}, {kNewStockMid, 3}, {kShortSignal, 2}, {kMidSignal, 0}},
                   {},
                   {}});
  cases.push_back({"a new listing falling below its averages",
                   Series(Line(20, 20, -0.1)),
                   true,
                   false,
                   {{kNewStockShort, 5}, {kNewStockMid, 5}, {kShortSignal, 4}},
                   {},
                   {}});
  {
    std::vector<double> closes = Line(20, 20, -0.1);
    // The closes fall from 20 to 18.1, under their MA5 of 18.3. The new last close is 18.1 × 1.1 =
    // 19.91, above the MA5 that now includes it (about 18.58), so the cross happens today.
    closes.push_back(closes.back() * 1.1);  // today crosses its MA5 upwards
    cases.push_back({"a new listing crossing its MA5 today",
                     Series(closes),
                     true,
                     false,
                     {{kNewStockShort, 2}, {kShortSignal, 1}},
                     {},
                     {}});
  }
  {
    std::vector<MarketBar> bars = Series(Line(40, 10, 0));
    // A close of 11.0 against a flat 10.0: the low of 110000 stays above the prior high of 101000,
    // which makes a gap. Volume 5000 is five times the 1000 on every other bar.
    bars.back().close = bars.back().open = bars.back().low = 110000;  // gapped up 10 %
    bars.back().high = 111000;
    bars.back().volume = 5000;
    cases.push_back({"a gap up on five times the volume",
                     bars,
                     false,
                     false,
                     {{kVolumeCross, 1}},
                     {kGapBit, kShortVolumeChanceBit},
                     {kShortVolumeRiskBit}});
  }
  {
    std::vector<MarketBar> bars = Series(Line(40, 10, 0));
    // A close of 9.8 against a flat 10 is a 2 % fall, on three times the usual volume.
    bars.back().close = 98000;
    bars.back().volume = 3000;
    cases.push_back({"a falling day on three times the volume",
                     bars,
                     false,
                     false,
                     {},
                     {kShortVolumeRiskBit},
                     {kShortVolumeChanceBit, kGapBit}});
  }
  {
    std::vector<MarketBar> bars = Series(Line(130, 10, 0));
    // A single bar at 4000 lies within the last ten (index 125 of 0–129), and the last close of
    // 10.1 makes the last day a rise.
    bars[125].volume = 4000;
    bars.back().close = 101000;
    cases.push_back({"a burst of volume in the last ten days on a rise",
                     bars,
                     false,
                     false,
                     {},
                     {kMidVolumeChanceBit},
                     {kMidVolumeRiskBit}});
  }
  {
    std::vector<MarketBar> bars = Series(Line(130, 10, 0));
    bars.back().signal = 0x301;  // buy point today, mid-term sell crossing
    cases.push_back({"today's signal word", bars, false, false, {{kShortSignal, 1}, {kMidSignal, 5}}, {}, {}});
    // The same bars are reused with only the signal word changed; push_back copies bars into each
    // Case, so earlier cases keep their own word.
    bars.back().signal = 0x104;
    cases.push_back({"today's long state and a mid-term buy crossing",
                     bars,
                     false,
                     false,
                     {{kShortSignal, 2}, {kMidSignal, 1}},
                     {},
                     {}});
    bars.back().signal = 0x2;
    cases.push_back({"today's short state", bars, false, false, {{kShortSignal, 4}}, {}, {}});
  }
  cases.push_back({"a flat share's volume has no level: not below is rising",
                   Series(Line(130, 10, 0)),
                   false,
                   false,
                   {{kLongTrend, 3}, {kVolumeCross, 1}, {kMidSignal, 4}},
                   {},
                   {}});
  {
    // MA60 under MA120, the close 3 % under MA60, MA90 down by 0.03 % in
    // five bars: level for an index, falling for a share.
    std::vector<double> closes(30, 12);
    // 30 bars at 12, then 99 at 10, then a last bar at 9.7: 130 bars in all. MA60 is about 9.995,
    // under an MA120 of about 10.33, and the close of 9.7 sits about 3 % under MA60.
    const std::vector<double> tens(99, 10);
    closes.insert(closes.end(), tens.begin(), tens.end());
    closes.push_back(9.7);
    // The same closes are expected to read level for an index and falling for a share; only the
    // index argument differs between the two cases.
    cases.push_back({"an index's MA90 within its band is level",
                     Series(closes),
                     false,
                     true,
                     {{kLongTrend, 3}, {kMidSignal, 6}, {kShortSignal, 4}},
                     {},
                     {}});
    cases.push_back({"a share's MA90 in a downtrend has no level",
                     Series(closes),
                     false,
                     false,
                     {{kLongTrend, 2}, {kMidSignal, 6}},
                     {},
                     {}});
  }
  {
    std::vector<MarketBar> bars = Series(Line(130, 10, 0));
    for (MarketBar& bar : bars) bar.volume = 0;
    cases.push_back(
        {"a series without turnover: a share's volume is not below", bars, false, false, {{kVolumeCross, 1}}, {}, {}});
    cases.push_back({"the same of an index", bars, false, true, {{kVolumeCross, 3}}, {}, {}});
  }
  // 100 bars rising by 0.1 end at 19.9. With the mean of all 100 taken as MA120, the mid signal is
  // expected to read 3, the same as for the full 130-bar rise.
  cases.push_back({"fewer than 120 bars: the mean of all of them stands for MA120",
                   Series(Line(100, 10, 0.1)),
                   false,
                   false,
                   {{kMidSignal, 3}},
                   {},
                   {}});
  {
    // The long state over a rising MA18, today 3.5 % down on a volume that
    // has waned for six days: the close 2.5 % under MA18.
    std::vector<MarketBar> bars = Series(Line(130, 10, 0.01));
    // The last six bars get half volume, which makes the waning; size() − 6 stays in range with
    // 130 bars.
    for (size_t i = bars.size() - 6; i < bars.size(); ++i) bars[i].volume = 500;
    // The line would reach 11.29 on the last bar; 10.9 is a drop from the previous close of 11.28,
    // with the high and low set 1 % around it.
    bars.back().close = bars.back().open = 109000;
    bars.back().high = 110090;
    bars.back().low = 107910;
    // 0x4 is the long state, as in the signal-word cases above.
    bars.back().signal = 0x4;
    cases.push_back({"a pullback of the long state on waning volume counts as above MA18",
                     bars,
                     false,
                     false,
                     {{kShortSignal, 2}, {kMidTrend, 1}, {kVolumeCross, 2}, {kAuxRelation, 1}},
                     {},
                     {kShortVolumeChanceBit, kShortVolumeRiskBit}});
    // Putting every bar back at 1000 removes the waning. The volume field then reads 1 and
    // AuxRelation reads 2, so the pullback no longer counts as above MA18.
    for (MarketBar& bar : bars) bar.volume = 1000;
    cases.push_back({"the same pullback on a level volume",
                     bars,
                     false,
                     false,
                     {{kShortSignal, 2}, {kMidTrend, 1}, {kVolumeCross, 1}, {kAuxRelation, 2}},
                     {},
                     {}});
  }
  for (const Case& c : cases) {
    // Industry strength 2 goes in for every case and must come back unchanged in its field.
    const uint64_t code = AdviceCodeOfBars(c.bars, 2, c.newListing, c.index);
    EXPECT_EQ(AdviceFieldOf(code, kIndustryStrength), 2u) << c.what;
    for (const Expect& e : c.fields)
      EXPECT_EQ(AdviceFieldOf(code, e.field), e.value) << c.what << " bit " << e.field.shift;
    for (int bit : c.flagsSet) EXPECT_TRUE((code >> bit) & 1) << c.what << " flag " << bit;
    for (int bit : c.flagsClear) EXPECT_FALSE((code >> bit) & 1) << c.what << " flag " << bit;
  }
  // An empty series yields 0, the same value the universe walk skips.
  EXPECT_EQ(AdviceCodeOfBars({}, 1, false, false), 0u);
}

TEST(GradeCodeTest, GradesTheShareAgainstItsIndustrysColumns) {
  PeerAdviceFigures industry;
  industry.netMargin = 8;
  industry.revenueGrowth = 10;
  industry.pb = 2;
  industry.pe = 20;
  // Each validity flag follows the sign of its ratio: zero or below is marked invalid, which the
  // loss and "no positive book" cases exercise.
  auto share = [](double net, double revenue, double pb, double pe) {
    ShareAdviceFigures f;
    f.netMargin = net;
    f.revenueGrowth = revenue;
    f.pb = pb;
    f.pbValid = pb > 0;
    f.pe = pe;
    f.peValid = pe > 0;
    return f;
  };
  struct Case {
    const char* what;
    ShareAdviceFigures figures;
    uint32_t grade;  // profitability | growth << 4 | valuation << 8
  };
  // 0x342 reads as profitability 2, growth 4, valuation 3. Per field, 3 is just ahead of the
  // industry, 4 just behind, 1 and 2 further ahead, 5 and 6 further behind. For valuation, a lower
  // pb or pe counts as ahead.
  const Case cases[] = {
      {"just above on all three", share(8.1, 10.5, 1.95, 19.5), 0x333},
      {"just below on all three", share(7.9, 9.5, 2.05, 20.5), 0x444},
      {"a clear lead on all three", share(15, 30, 1.0, 10), 0x111},
      {"a lead on all three", share(10, 15, 1.6, 16), 0x222},
      {"behind on all three", share(5, 5, 2.6, 26), 0x555},
      {"far behind on all three", share(-2, -10, 4, 40), 0x666},
      {"growth below the industry's median though the margin leads", share(12, 9.9, 1.9, 19), 0x342},
      {"cheap by book, dear by earnings: no more than slightly", share(8.1, 10.1, 1.0, 22), 0x333},
      {"dear by book, cheap by earnings: no more than slightly", share(8.1, 10.1, 3.0, 19), 0x433},
      {"a loss is never cheap", share(8.1, 10.1, 1.0, -5), 0x433},
      {"a loss and a dear book", share(8.1, 10.1, 4.0, -5), 0x633},
      {"no positive book", share(8.1, 10.1, -1, 10), 0x633},
  };
  for (const Case& c : cases) EXPECT_EQ(GradeCodeOf(c.figures, industry), c.grade) << c.what;
}

// Over the served universe at several clocks, the proposal's columns are
// its peers' own served figures: the industry's members' and the
// market's margins' means, growths' and ratios' medians (over the valid
// ratios); every share's grade words agree with its figures against its
// industry's; and the market's column moves with the clock.
TEST(AdviceReplyTest, ColumnsAreThePeersServedFiguresAndGradesAgreeWithThem) {
  MarketService service(20050104);
  // Six figures that index the three column tables below; kFigures is their count.
  enum { kGross, kNet, kRevenue, kProfit, kPb, kPe, kFigures };
  // The share's field and its industry's and the market's, per figure.
  const int own[kFigures] = {10, 13, 16, 19, 22, 25};
  const int industryColumn[kFigures] = {12, 14, 17, 20, 23, 26};
  const int marketColumn[kFigures] = {11, 15, 18, 21, 24, 27};
  struct Served {
    StockId id;
    int industry;
    std::array<int32_t, kAdviceFinanceCount> values;
    uint32_t grade;
  };
  // An empty vector gives 0 instead of dividing by zero. The median also returns 0 when empty and
  // averages the two middle values for an even count; for example, {1, 2, 3, 4} gives 2.5.
  auto mean = [](std::vector<double> v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
  };
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  std::set<int32_t> marketPe;
  for (int64_t now :
       {BeijingTime(2026, 3, 19, 14, 5, 0), BeijingTime(2025, 11, 20, 15, 30, 0), BeijingTime(2024, 6, 5, 10, 0, 0)}) {
    std::vector<Served> served;
    for (const Security& s : service.GetUniverse().Securities()) {
      // Only A shares and B shares are graded; every other group is skipped.
      if (!IsAShareGroup(s.group) && s.group != SecurityGroup::kShBShare && s.group != SecurityGroup::kSzBShare) {
        continue;
      }
      Groups g = Read(service.Reply(DT_STOCK_ANALYSIS, AdviceRequest(s.id), now));
      ASSERT_TRUE(g.found) << s.id;
      // The grade comes from the outer group's 500000007, as three nibbles in the layout used in
      // GradeCodeTest.
      Served row{s.id, s.industry, {}, uint32_t(g.outer.GetInt64(500000007, 0))};
      for (int i = 0; i < kAdviceFinanceCount; ++i) row.values[size_t(i)] = g.outer.GetInt32(kFinanceFields[i], 0);
      if (row.values[0] == 0) continue;  // no report yet
      served.push_back(row);
    }
    // A floor on the number of shares with reports, so the checks below cannot pass on an almost
    // empty set.
    ASSERT_GT(served.size(), 300u);
    // The columns from the served figures: means of the margins, medians
    // of the rest, ratios over the positive ones.
    auto column = [&](int figure, const std::vector<const Served*>& peers) {
      std::vector<double> v;
      for (const Served* p : peers) {
        const double x = p->values[size_t(own[figure])];
        // pb and pe at or below zero are left out, matching GradeCodeTest, where such ratios are
        // invalid.
        if ((figure == kPb || figure == kPe) && x <= 0) continue;
        v.push_back(x);
      }
      return figure == kGross || figure == kNet ? mean(v) : median(v);
    };
    std::vector<const Served*> all;
    std::map<int, std::vector<const Served*>> byIndustry;
    for (const Served& s : served) {
      all.push_back(&s);
      // These pointers into served stay valid because served is not changed after this loop.
      byIndustry[s.industry].push_back(&s);
    }
    double market[kFigures];
    for (int f = 0; f < kFigures; ++f) market[f] = column(f, all);
    // The rounded market pe is kept once per clock; three distinct values at the end show the
    // column depends on the clock.
    marketPe.insert(int32_t(std::lround(market[kPe])));
    int checked = 0;
    for (const Served& s : served) {
      const std::vector<const Served*>& peers = byIndustry[s.industry];
      double industry[kFigures];
      for (int f = 0; f < kFigures; ++f) {
        industry[f] = column(f, peers);
        // Rounding each share's figure to the thousandth moves a mean or a
        // median by at most one.
        EXPECT_NEAR(s.values[size_t(industryColumn[f])], industry[f], 1.01) << s.id << " figure " << f;
        EXPECT_NEAR(s.values[size_t(marketColumn[f])], market[f], 1.01) << s.id << " figure " << f;
      }
      const double net = s.values[size_t(own[kNet])], revenue = s.values[size_t(own[kRevenue])],
                   profit = s.values[size_t(own[kProfit])];
      const double pb = s.values[size_t(own[kPb])], pe = s.values[size_t(own[kPe])];
      // Splits the grade nibbles: the low one is profitability, then growth, then valuation.
      const uint32_t profitGrade = s.grade & 0xF, growthGrade = s.grade >> 4 & 0xF, valueGrade = s.grade >> 8 & 0xF;
      // "略好于行业" and better above the industry's column, "略差于行业" and
      // worse not above it.
      if (std::fabs(net - industry[kNet]) > 1) {
        EXPECT_EQ(profitGrade <= 3, net > industry[kNet]) << s.id;
      }
      if (std::fabs(revenue - industry[kRevenue]) > 1) {
        EXPECT_EQ(growthGrade <= 3, revenue > industry[kRevenue]) << s.id;
        // Whenever revenue is clear of the column, the growth grade must agree with both revenue
        // growth and profit growth against the industry.
        EXPECT_EQ(growthGrade <= 3, profit > industry[kProfit]) << s.id;
      }
      // Undervalued (1, 2) only below both medians, overvalued (5, 6) only
      // above one of them or without positive earnings; a loss never cheap.
      if (valueGrade <= 2) {
        EXPECT_TRUE(pb < industry[kPb] && pe > 0 && pe < industry[kPe]) << s.id;
      }
      if (valueGrade >= 5) {
        EXPECT_TRUE((pb <= 0 || pb >= industry[kPb]) && (pe <= 0 || pe >= industry[kPe])) << s.id;
      }
      if (pe <= 0) {
        EXPECT_GE(valueGrade, 4u) << s.id;
      }
      for (uint32_t grade : {profitGrade, growthGrade, valueGrade}) {
        EXPECT_GE(grade, 1u) << s.id;
        EXPECT_LE(grade, 6u) << s.id;
      }
      ++checked;
    }
    EXPECT_EQ(checked, int(served.size()));
  }
  EXPECT_EQ(marketPe.size(), 3u) << "the market's median moves with the clock";
}

TEST(AdviceReplyTest, AnIndexCarriesItsOwnCodeAsTheMarketsAndNoIndustry) {
  MarketService service(20050104);
  for (StockId index : {MakeStockId(1, 1), MakeStockId(399006, 2)}) {
    Groups g = Read(service.Reply(DT_STOCK_ANALYSIS, AdviceRequest(index), kMorning));
    ASSERT_TRUE(g.found) << index;
    const int64_t code = g.outer.GetInt64(500000008, 0);
    EXPECT_EQ(code, int64_t(service.Advice().CodeOf(index, kMorning))) << index;
    EXPECT_TRUE(FieldsInRange(uint64_t(code), false)) << index;
    // An index carries its own code both as its code and as the market's, and 300000042 names the
    // index itself.
    EXPECT_EQ(g.outer.GetInt64(500000009, 0), code) << index;
    EXPECT_EQ(StockId(g.outer.GetInt32(300000042, 0)), index) << index;
    // An index has no industry: the inner group has no stock id and no 500000016, yet repeats the
    // index's code in 500000008.
    EXPECT_EQ(g.inner.GetInt32(FIELD_STOCK_ID, 0), 0) << index;
    EXPECT_EQ(g.inner.GetInt64(500000016, 0), 0) << index;
    EXPECT_EQ(g.inner.GetInt64(500000008, 0), code) << index;
  }
}

TEST(AdviceReplyTest, BoardsAreJudgedByTheirOwnIndex) {
  MarketService service(20050104);
  struct Case {
    SecurityGroup group;
    StockId index;
  };
  // STAR shares are judged by the same index as the Shanghai main board; SME and ChiNext shares
  // each by their own index.
  const Case cases[] = {{SecurityGroup::kShShare, MakeStockId(1, 1)},
                        {SecurityGroup::kStarShare, MakeStockId(1, 1)},
                        {SecurityGroup::kSzMainShare, MakeStockId(399001, 2)},
                        {SecurityGroup::kSmeShare, MakeStockId(399005, 2)},
                        {SecurityGroup::kChiNextShare, MakeStockId(399006, 2)}};
  for (const Case& c : cases) {
    // front() takes the first share of each group, so each group must list at least one share.
    const Security* share = service.GetUniverse().OfGroup(c.group).front();
    Groups g = Read(service.Reply(DT_STOCK_ANALYSIS, AdviceRequest(share->id), kMorning));
    ASSERT_TRUE(g.found) << share->id;
    EXPECT_EQ(StockId(g.outer.GetInt32(300000042, 0)), c.index) << share->id;
  }
}

TEST(AdviceReplyTest, AnUnlistedSecurityGetsNoGroups) {
  MarketService service(20050104);
  // A request for an id the market does not list, and a request with no id at all, both give a
  // reply without the groups.
  EXPECT_FALSE(Read(service.Reply(DT_STOCK_ANALYSIS, AdviceRequest(MakeStockId(999999, 1)), kMorning)).found);
  EXPECT_FALSE(Read(service.Reply(DT_STOCK_ANALYSIS, KivNetPack(), kMorning)).found);
}

TEST(AdviceReplyTest, OneSeedAndClockGiveTheSameBytes) {
  MarketService first(20050104), second(20050104);
  std::string a, b;
  // Serving another stock first on the second service checks that earlier replies leave no state
  // that changes the bytes of later ones.
  second.Reply(DT_STOCK_ANALYSIS, AdviceRequest(MakeStockId(300001, 2)), kMorning);  // other work first
  first.Reply(DT_STOCK_ANALYSIS, AdviceRequest(MakeStockId(600000, 1)), kMorning).GetAllPackData(a);
  second.Reply(DT_STOCK_ANALYSIS, AdviceRequest(MakeStockId(600000, 1)), kMorning).GetAllPackData(b);
  EXPECT_EQ(a, b);
  // A floor on size, so two equally empty replies cannot pass as equal.
  EXPECT_GT(a.size(), 300u);
}

}  // namespace
}  // namespace kiv::standin::advice_reply_test
