// The condition-set dialog of formula picking: what the user's moves make of
// the two pages' masks, and what OK gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/formula/KivDesk_Dlg_GSXG.h"
#include "platform/ui/ListBox.h"
#include "tests/lists/GridTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv::test {
namespace {

// Each move is done through the dialog's own controls (tab items, buttons, list-box clicks), so
// the results depend on the dialog's handlers and not on direct calls into it.
enum class Move {
  kBearPage,              // a click on the tab's second item
  kBullPage,              // a click on its first
  kAddAll,                // ">>"
  kRemoveAll,             // "<<"
  kAddSelected,           // the names selected in 1021, then ">"
  kRemoveSelected,        // the names selected in 1022, then "<"
  kDoubleClickAvailable,  // a double-click on the first name in 1021
  kDoubleClickChosen,     // ... in 1022
};

// `names` is read only by kAddSelected and kRemoveSelected; the other moves ignore it, and an
// empty list selects nothing before the button is pressed.
struct Step {
  Move move;
  std::vector<std::string> names;
};

// The cases in kConditionCases pair KDJ买入条件选股 with 0x1, 放量上攻 with 0x1000 and 早晨之星 with 0x10000, so
// each expected mask can be checked against the names in `chosenShown`.
struct ConditionCase {
  const char* name;
  std::vector<Step> steps;
  uint32_t result;                       // GetResultMask after OK
  std::vector<std::string> chosenShown;  // 1022 before OK
};

// One fixture serves both the parameterised moves and the plain list test below, which reuses it
// through an alias.
class ConditionDialogTest : public GridTest, public ::testing::WithParamInterface<ConditionCase> {
 protected:
  CListBox& ListOf(UINT id) { return *dynamic_cast<CListBox*>(dialog_.GetDlgItem(id)); }
  std::vector<std::string> Items(UINT id) {
    std::vector<std::string> items;
    CListBox& list = ListOf(id);
    for (int i = 0; i < list.GetCount(); ++i) {
      std::string text;
      list.GetText(i, text);
      items.push_back(text);
    }
    return items;
  }
  // The tab item's centre is turned into a screen point and clicked like a user's click, and the
  // pump lets the dialog handle the page change before the next step runs.
  void ClickTab(int item) {
    auto* tab = dynamic_cast<CTabCtrl*>(dialog_.GetDlgItem(kIdcFormulaPageTab));
    ASSERT_NE(tab, nullptr);
    CRect rect;
    ASSERT_TRUE(tab->GetItemRect(item, &rect));
    Screen().Click(ToScreen(*tab, rect.CenterPoint()));
    Pump();
  }
  void Press(UINT id) {
    CWnd* button = dialog_.GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    CRect rect;
    button->GetClientRect(&rect);
    Screen().Click(ToScreen(*button, rect.CenterPoint()));
    Pump();
  }
  // FindStringExact from -1 searches the whole list, and a missing name fails the step. SetSel
  // adds to the current selection, so several names end up selected together.
  void Select(UINT id, const std::vector<std::string>& names) {
    CListBox& list = ListOf(id);
    for (const std::string& name : names) {
      const int index = list.FindStringExact(-1, name.c_str());
      ASSERT_GE(index, 0) << name;
      list.SetSel(index, TRUE);
    }
  }
  // Two clicks land at one point, 6 pixels in and half the first item's height down, which the
  // test counts on being read as a double-click on that item.
  void DoubleClickFirst(UINT id) {
    CListBox& list = ListOf(id);
    const CPoint point = ToScreen(list, CPoint(6, list.GetItemHeight(0) / 2));
    Screen().Click(point);
    Screen().Click(point);
    Pump();
  }
  // The helpers report failures with ASSERT, which only returns from the helper, so callers wrap
  // each Run in ASSERT_NO_FATAL_FAILURE to stop the test at the first failed step.
  void Run(const Step& step) {
    switch (step.move) {
      case Move::kBearPage: return ClickTab(1);
      case Move::kBullPage: return ClickTab(0);
      case Move::kAddAll: return Press(kIdcFormulaAddAll);
      case Move::kRemoveAll: return Press(kIdcFormulaRemoveAll);
      case Move::kAddSelected: Select(kIdcFormulaAvailable, step.names); return Press(kIdcFormulaAdd);
      case Move::kRemoveSelected: Select(kIdcFormulaChosen, step.names); return Press(kIdcFormulaRemove);
      case Move::kDoubleClickAvailable: return DoubleClickFirst(kIdcFormulaAvailable);
      case Move::kDoubleClickChosen: return DoubleClickFirst(kIdcFormulaChosen);
    }
  }

  ScopedWindow<CKivDesk_Dlg_GSXG> dialog_;
};

TEST_P(ConditionDialogTest, GivesTheMaskOfThePageShowingAtOk) {
  const ConditionCase& c = GetParam();
  ASSERT_TRUE(dialog_.Create(kIddFormulaConditions, parent_));
  dialog_.ShowWindow(SW_SHOW);
  Pump();
  for (const Step& step : c.steps) ASSERT_NO_FATAL_FAILURE(Run(step));
  // The chosen list is read before OK, because OK may close the dialog and its controls with it.
  EXPECT_EQ(Items(kIdcFormulaChosen), c.chosenShown);
  // OK is sent as a command rather than clicked, so the mask comes from the dialog's OK handling
  // alone.
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(dialog_.GetResultMask(), c.result);
}

// In "doubleClicksAddAndRemove", the first double-click moves KDJ买入条件选股 into the chosen list.
// MACD买入条件选股 is then first among the available names, so the second double-click adds it. The
// double-click on the chosen list removes KDJ, which leaves 0x4. In "theBullPageShowingAtOk…", the
// bear page's full set is dropped from the result because OK shows the bull page.
const ConditionCase kConditionCases[] = {
    {"nothingChosenGivesZero", {}, 0, {}},
    {"addAllOnTheBearPage",
     {{Move::kBearPage, {}}, {Move::kAddAll, {}}},
     kBearFormulaMask,
     {"KDJ卖出条件选股", "MACD卖出条件选股", "MA线空头排列", "MA线卖出条件选股", "RSI卖出条件选股",
      "布林线卖出条件选股", "乖离率卖出条件选股", "黄昏之星"}},
    {"theBullPageShowingAtOkGivesItsOwnMask",
     {{Move::kBearPage, {}}, {Move::kAddAll, {}}, {Move::kBullPage, {}}, {Move::kAddSelected, {"MA线多头排列"}}},
     0x10,
     {"MA线多头排列"}},
    {"volumeSurgeAndMorningStar", {{Move::kAddSelected, {"放量上攻", "早晨之星"}}}, 0x11000, {"放量上攻", "早晨之星"}},
    {"removeWithNothingSelectedChangesNothing",
     {{Move::kAddSelected, {"KDJ买入条件选股"}}, {Move::kRemoveSelected, {}}},
     0x1,
     {"KDJ买入条件选股"}},
    {"removeSelectedClearsOnlyThose",
     {{Move::kAddAll, {}}, {Move::kRemoveSelected, {"KDJ买入条件选股", "早晨之星"}}},
     kBullFormulaMask & ~0x10001u,
     {"MACD买入条件选股", "MA线多头排列", "MA线买入条件选股", "RSI买入条件选股", "布林线买入条件选股", "放量上攻",
      "乖离率买入条件选股"}},
    {"doubleClicksAddAndRemove",
     {{Move::kDoubleClickAvailable, {}}, {Move::kDoubleClickAvailable, {}}, {Move::kDoubleClickChosen, {}}},
     0x4,
     {"MACD买入条件选股"}},
    {"removeAllEmptiesThePage", {{Move::kAddAll, {}}, {Move::kRemoveAll, {}}}, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Moves, ConditionDialogTest, ::testing::ValuesIn(kConditionCases), CaseName());

using ConditionDialogListsTest = ConditionDialogTest;

// The bull page lists nine names and the bear page eight, and choices added on one page stay
// invisible on the other but come back when it is shown again.
TEST_F(ConditionDialogListsTest, OpensOnTheBullPageWithItsNineConditionsInBitOrder) {
  ASSERT_TRUE(dialog_.Create(kIddFormulaConditions, parent_));
  dialog_.ShowWindow(SW_SHOW);
  Pump();
  const std::vector<std::string> bull = {"KDJ买入条件选股",  "MACD买入条件选股",   "MA线多头排列",
                                         "MA线买入条件选股", "RSI买入条件选股",    "布林线买入条件选股",
                                         "放量上攻",         "乖离率买入条件选股", "早晨之星"};
  EXPECT_EQ(Items(kIdcFormulaAvailable), bull);
  EXPECT_TRUE(Items(kIdcFormulaChosen).empty());
  EXPECT_EQ(dialog_.CurrentPage(), FormulaPage::kBull);
  // Each page keeps its own choices.
  ASSERT_NO_FATAL_FAILURE(Run({Move::kAddAll, {}}));
  ASSERT_NO_FATAL_FAILURE(Run({Move::kBearPage, {}}));
  EXPECT_TRUE(Items(kIdcFormulaChosen).empty());
  EXPECT_EQ(Items(kIdcFormulaAvailable).size(), 8u);
  ASSERT_NO_FATAL_FAILURE(Run({Move::kBullPage, {}}));
  EXPECT_EQ(Items(kIdcFormulaChosen), bull);
  // PageMask reads each page's mask directly, so the bear page's mask stays 0 after the switch
  // back.
  EXPECT_EQ(dialog_.PageMask(FormulaPage::kBull), kBullFormulaMask);
  EXPECT_EQ(dialog_.PageMask(FormulaPage::kBear), 0u);
}

}  // namespace
}  // namespace kiv::test
