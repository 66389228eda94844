// The technical conditions of formula picking: seventeen named conditions,
// each one bit of a 32-bit condition mask (bit i set: condition i chosen),
// on one of two pages, the bull formulas and the bear formulas. The
// condition-set dialog shows them by page; the scan sends the mask of one
// page to the block data server.
//
// Pure functions over constant tables; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

constexpr int kFormulaConditionCount = 17;
// Slots of the condition table; those past the seventeen conditions are
// empty.
constexpr int kFormulaConditionSlots = 32;

enum class FormulaPage { kBull = 0, kBear = 1 };

// Every condition of a page: bits 0, 2, 4, 6, 8, 10, 12, 13, 16 (bull) and
// 1, 3, 5, 7, 9, 11, 14, 15 (bear).
constexpr uint32_t kBullFormulaMask = 0x13555;
constexpr uint32_t kBearFormulaMask = 0xCAAA;

uint32_t FormulaPageMask(FormulaPage page);

// The name (GBK) of condition `bit`; "" for a slot without a condition.
const char* FormulaConditionName(int bit);

// The names of a page split by a mask, each in bit order: those whose bit is
// clear (still to choose) and those whose bit is set (chosen).
void SplitFormulaPage(FormulaPage page, uint32_t mask, std::vector<std::string>* available,
                      std::vector<std::string>* chosen);

}  // namespace kiv
