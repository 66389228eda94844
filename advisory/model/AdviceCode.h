// AdviceCode: the 64-bit state code that the market-data servers compute for
// the market, an industry or a stock (fields 500000007, 500000008 and
// 500000009 of the stock analysis reply), and GradeCode, the 32-bit finance
// grade word. Every advice text derives from them. Each field is named here
// once, so that the resolver's rules, the stand-in that composes codes and
// the reports that read them share one layout. Pure values; any thread.
//
//   bits   field              values
//   0-1    LongTrend          1 up, 2 down, 3 flat (90-day average)
//   2-3    MidTrend           1 up, 2 down, 3 flat (18-day average)
//   4-5    AuxRelation        1..3, a key of the short-term comments only
//   6-7    TrendCross         18-day against 90-day: 1 above, 2 below, 3 equal
//   8-9    VolumeCross        6-day volume against 36-day: 1 above, 2 below, 3 equal
//   10     MidVolumeChance    flag
//   11     MidVolumeRisk      flag
//   12-13  flags              keys of the mid-term comments only
//   14     ShortVolumeChance  flag
//   15     ShortVolumeRisk    flag
//   16-17  flags              keys of the short-term comments only
//   18     Gap                flag
//   19     Overbought         flag
//   20-21  IndustryStrength   1 strong, 2 weak
//   22-24  ShortSignal        1 机会点, 2 多, 3 风险点, 4 空
//   25-27  MidSignal          1 机会点, 2 多头趋势-加码点, 3 多头趋势,
//                             4 空头趋势-出逃点, 5 风险点, 6 空头趋势
//   28-30  NewStockShort      1..5, a newly listed stock's short-term state
//   31-33  NewStockMid        1 新股上市, 2 机会点, 3 多, 4 风险点, 5 空
//   34-63  unused
#pragma once

#include <cstdint>

typedef uint64_t AdviceCode;
typedef uint32_t GradeCode;

namespace kiv {

// A field of an AdviceCode: its lowest bit and its width in bits.
struct AdviceField {
  int shift;
  int width;
  constexpr AdviceCode Mask() const { return ((AdviceCode{1} << width) - 1) << shift; }
};

constexpr AdviceField kLongTrendField{0, 2};
constexpr AdviceField kMidTrendField{2, 2};
constexpr AdviceField kAuxRelationField{4, 2};
constexpr AdviceField kTrendCrossField{6, 2};
constexpr AdviceField kVolumeCrossField{8, 2};
constexpr AdviceField kIndustryStrengthField{20, 2};
constexpr AdviceField kShortSignalField{22, 3};
constexpr AdviceField kMidSignalField{25, 3};
constexpr AdviceField kNewStockShortField{28, 3};
constexpr AdviceField kNewStockMidField{31, 3};

// The fields a rule keys on by value: where the rule's pattern holds a value
// other than 0, the code must hold the same value (its set bits alone are
// not enough: 3 holds the bits of 1 and 2).
constexpr AdviceField kValueFields[] = {
    kLongTrendField,        kMidTrendField,    kAuxRelationField, kTrendCrossField,    kVolumeCrossField,
    kIndustryStrengthField, kShortSignalField, kMidSignalField,   kNewStockShortField, kNewStockMidField,
};

// One-bit flags.
constexpr AdviceCode kMidVolumeChanceBit = AdviceCode{1} << 10;
constexpr AdviceCode kMidVolumeRiskBit = AdviceCode{1} << 11;
constexpr AdviceCode kMidKeyBit12 = AdviceCode{1} << 12;
constexpr AdviceCode kMidKeyBit13 = AdviceCode{1} << 13;
constexpr AdviceCode kShortVolumeChanceBit = AdviceCode{1} << 14;
constexpr AdviceCode kShortVolumeRiskBit = AdviceCode{1} << 15;
constexpr AdviceCode kShortKeyBit16 = AdviceCode{1} << 16;
constexpr AdviceCode kShortKeyBit17 = AdviceCode{1} << 17;
constexpr AdviceCode kGapBit = AdviceCode{1} << 18;
constexpr AdviceCode kOverboughtBit = AdviceCode{1} << 19;

constexpr uint32_t FieldValue(AdviceCode code, AdviceField field) {
  return static_cast<uint32_t>((code & field.Mask()) >> field.shift);
}
// The code with the field replaced by value (cut to the field's width).
constexpr AdviceCode WithField(AdviceCode code, AdviceField field, uint32_t value) {
  return (code & ~field.Mask()) | ((AdviceCode{value} << field.shift) & field.Mask());
}
constexpr bool HasFlag(AdviceCode code, AdviceCode flag) { return (code & flag) != 0; }

constexpr uint32_t LongTrend(AdviceCode code) { return FieldValue(code, kLongTrendField); }
constexpr uint32_t MidTrend(AdviceCode code) { return FieldValue(code, kMidTrendField); }
constexpr uint32_t AuxRelation(AdviceCode code) { return FieldValue(code, kAuxRelationField); }
constexpr uint32_t TrendCross(AdviceCode code) { return FieldValue(code, kTrendCrossField); }
constexpr uint32_t VolumeCross(AdviceCode code) { return FieldValue(code, kVolumeCrossField); }
constexpr uint32_t IndustryStrength(AdviceCode code) { return FieldValue(code, kIndustryStrengthField); }
constexpr uint32_t ShortSignal(AdviceCode code) { return FieldValue(code, kShortSignalField); }
constexpr uint32_t MidSignal(AdviceCode code) { return FieldValue(code, kMidSignalField); }
constexpr uint32_t NewStockShort(AdviceCode code) { return FieldValue(code, kNewStockShortField); }
constexpr uint32_t NewStockMid(AdviceCode code) { return FieldValue(code, kNewStockMidField); }

constexpr bool MidVolumeChance(AdviceCode code) { return HasFlag(code, kMidVolumeChanceBit); }
constexpr bool MidVolumeRisk(AdviceCode code) { return HasFlag(code, kMidVolumeRiskBit); }
constexpr bool ShortVolumeChance(AdviceCode code) { return HasFlag(code, kShortVolumeChanceBit); }
constexpr bool ShortVolumeRisk(AdviceCode code) { return HasFlag(code, kShortVolumeRiskBit); }
constexpr bool Gap(AdviceCode code) { return HasFlag(code, kGapBit); }
constexpr bool Overbought(AdviceCode code) { return HasFlag(code, kOverboughtBit); }

// The four fields the market and industry rules key on.
constexpr AdviceCode MakeTrendCode(uint32_t longTrend, uint32_t midTrend, uint32_t trendCross, uint32_t volumeCross) {
  return WithField(WithField(WithField(WithField(0, kLongTrendField, longTrend), kMidTrendField, midTrend),
                             kTrendCrossField, trendCross),
                   kVolumeCrossField, volumeCross);
}

// GradeCode: three grades of 4 bits each, 1 best to 6 worst, 0 not graded.
// The grade names are keyed by one field left in place (0x3, 0x30, 0x300).
constexpr GradeCode kProfitGradeMask = 0x00F;  // profitability
constexpr GradeCode kGrowthGradeMask = 0x0F0;
constexpr GradeCode kValueGradeMask = 0xF00;  // valuation
constexpr int kProfitGradeShift = 0;
constexpr int kGrowthGradeShift = 4;
constexpr int kValueGradeShift = 8;

constexpr uint32_t ProfitGrade(GradeCode grade) { return (grade & kProfitGradeMask) >> kProfitGradeShift; }
constexpr uint32_t GrowthGrade(GradeCode grade) { return (grade & kGrowthGradeMask) >> kGrowthGradeShift; }
constexpr uint32_t ValueGrade(GradeCode grade) { return (grade & kValueGradeMask) >> kValueGradeShift; }
constexpr GradeCode MakeGradeCode(uint32_t profit, uint32_t growth, uint32_t value) {
  return ((profit << kProfitGradeShift) & kProfitGradeMask) | ((growth << kGrowthGradeShift) & kGrowthGradeMask) |
         ((value << kValueGradeShift) & kValueGradeMask);
}

}  // namespace kiv
