// The advice reply (data type 20000009) turned into what the two advice
// reports keep: the personal report's TGRecord and the market report's
// index code. Window-free, so that the decoders are fuzzed on their own.
//
// Payload row 0 holds group 100010056 (the stock, or the index for the
// market report), whose row 0 holds group 100010021 (the stock's industry).
// Only 300000001 is read from both groups, the stock from the outer one and
// the industry from the inner one; every other field is read from the
// outer group (the servers put it in both):
//
//   field                   TGRecord      content
//   300000001 outer         stock         the stock's StockId
//   700000005               name          15 bytes of text at most
//   300000001 inner         industry      the industry's StockId
//   700000017               industryName  14 bytes of text at most
//   300000045..300000060,   finance[28]   values in thousandths, in this
//   300000155,                            order
//   300000062..300000072
//   500000016               industryAdvice  the industry's AdviceCode
//   500000008               stockAdvice     the stock's AdviceCode
//   500000009               marketAdvice    the market's AdviceCode
//   500000007               grade           GradeCode, its low 32 bits
//   300000042               marketIndex     the market index's StockId
//   300000043               accounts        shareholder accounts
//   300000044               averageShares   shares per account
//   700000015               changeText      39 bytes of text at most
//   700000016               concentrationText  19 bytes of text at most
//
// The reply is untrusted: a field that is missing or of another type leaves
// its part of the record zero, a text is read only from a text field, cut
// on a GBK character boundary (never half a character, also not at the
// field's end) and always NUL-terminated. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "data/TGRecord.h"
#include "net/KivNetPack.h"
#include "net/StockId.h"

namespace kiv {

// Groups and fields of the advice reply.
constexpr int32_t GROUP_ADVICE = 100010056;               // the stock or index, payload row 0
constexpr int32_t GROUP_ADVICE_INDUSTRY = 100010021;      // the industry, row 0 of GROUP_ADVICE
constexpr int32_t FIELD_ADVICE_GRADE = 500000007;         // GradeCode in the low 32 bits
constexpr int32_t FIELD_ADVICE_STOCK = 500000008;         // the stock's (the index's) AdviceCode
constexpr int32_t FIELD_ADVICE_MARKET = 500000009;        // the market's AdviceCode
constexpr int32_t FIELD_ADVICE_INDUSTRY = 500000016;      // the industry's AdviceCode
constexpr int32_t FIELD_ADVICE_MARKET_INDEX = 300000042;  // StockId of the market's index
constexpr int32_t FIELD_ADVICE_ACCOUNTS = 300000043;      // shareholder accounts
constexpr int32_t FIELD_ADVICE_AVERAGE_SHARES = 300000044;
constexpr int32_t FIELD_ADVICE_CHANGE_TEXT = 700000015;         // change against the last period
constexpr int32_t FIELD_ADVICE_CONCENTRATION_TEXT = 700000016;  // chip concentration
constexpr int32_t FIELD_ADVICE_INDUSTRY_NAME = 700000017;

constexpr int kAdviceFinanceValues = 28;
// The finance values' fields in the record's order (thousandths).
constexpr int32_t kAdviceFinanceFields[kAdviceFinanceValues] = {
    300000045, 300000046, 300000047, 300000048, 300000049, 300000050, 300000051, 300000052, 300000053, 300000054,
    300000055, 300000056, 300000057, 300000058, 300000059, 300000060, 300000155, 300000062, 300000063, 300000064,
    300000065, 300000066, 300000067, 300000068, 300000069, 300000070, 300000071, 300000072};

// Text bytes each text of the record keeps, its terminator not counted.
constexpr size_t kAdviceNameBytes = 15;
constexpr size_t kAdviceIndustryNameBytes = 14;
constexpr size_t kAdviceChangeTextBytes = 39;
constexpr size_t kAdviceConcentrationTextBytes = 19;

// The personal report's record: *out zeroed, then filled as the table
// above says. False (and *out zeroed) when the payload has no row 0 of
// group 100010056 or that row no row 0 of group 100010021; true otherwise,
// whatever fields are missing.
bool DecodeAdviceRecord(const KivNetPack& reply, TGRecord* out);

// The market report's figures: the index's AdviceCode (500000008) and
// StockId (300000001) of row 0 of group 100010056, and with `name` its name
// (700000005, up to its first NUL). False, all 0 or empty, when the group
// or its row 0 is missing; a missing field or one of another type gives 0
// or an empty name.
bool DecodeMarketAdvice(const KivNetPack& reply, int64_t* indexCode, StockId* index, std::string* name = nullptr);

}  // namespace kiv
