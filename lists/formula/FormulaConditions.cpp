/*
 * Maps condition bits to names and to the bull or bear page, and splits a page's names into
 * unchosen and chosen lists by a mask.
 */
#include "lists/formula/FormulaConditions.h"

namespace kiv {

namespace {

const char* const kConditionNames[kFormulaConditionCount] = {
    "KDJ买入条件选股",    "KDJ卖出条件选股",    "MACD买入条件选股", "MACD卖出条件选股",   "MA线多头排列",
    "MA线空头排列",       "MA线买入条件选股",   "MA线卖出条件选股", "RSI买入条件选股",    "RSI卖出条件选股",
    "布林线买入条件选股", "布林线卖出条件选股", "放量上攻",         "乖离率买入条件选股", "乖离率卖出条件选股",
    "黄昏之星",           "早晨之星",
};

}  // namespace

uint32_t FormulaPageMask(FormulaPage page) { return page == FormulaPage::kBull ? kBullFormulaMask : kBearFormulaMask; }

const char* FormulaConditionName(int bit) {
  // Negative bits and bits of 17 or more give an empty string instead of reading past the table.
  return bit >= 0 && bit < kFormulaConditionCount ? kConditionNames[bit] : "";
}

void SplitFormulaPage(FormulaPage page, uint32_t mask, std::vector<std::string>* available,
                      std::vector<std::string>* chosen) {
  const uint32_t pageMask = FormulaPageMask(page);
  for (int bit = 0; bit < kFormulaConditionCount; ++bit) {
    const uint32_t flag = 1u << bit;
    // Bits of the other page are skipped, even when the mask sets them.
    if ((pageMask & flag) == 0) continue;
    std::vector<std::string>* into = (mask & flag) != 0 ? chosen : available;
    // A null output vector simply drops that side's names.
    if (into) into->push_back(kConditionNames[bit]);
  }
}

}  // namespace kiv
