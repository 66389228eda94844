// The compile-time checks over the main dialog's and the stock view's
// control ids and page buttons (shell/plugins/DeskPageTable.h,
// shell/desk/DeskIds.h, chart/view/StockViewIds.h): the tables hold them as
// static_asserts; here the same functions meet tables that must fail, so a
// check that passed everything would be seen.
#include "shell/desk/DeskIds.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "chart/view/StockViewIds.h"
#include "shell/desk/RYKIVDeskDlg.h"

namespace kiv::test {
namespace {

// The ids of the tables that the checks must refuse.
constexpr UINT kStockView = kIdcStockView;    // 162: slot 8's button id
constexpr UINT kSectorPage = kIdcSectorPage;  // 164: slot 10's button id

// Small page tables: a row is a page's control id and its button.
constexpr DeskPageRow Row(UINT id, int slot, int place) {
  return DeskPageRow{kPageWatchList, "", id, false, {}, DeskPageButton{slot, place, 0, 0}};
}

constexpr DeskPageRow kFits[] = {Row(152, 0, 0), Row(165, 1, 1), Row(166, 9, 2), Row(169, -1, -1)};
constexpr DeskPageRow kSlotPastTheColumn[] = {Row(152, 0, 0), Row(165, 10, 1)};
constexpr DeskPageRow kTwoOnOneSlot[] = {Row(152, 3, 0), Row(165, 3, 1)};
constexpr DeskPageRow kTwoOnOnePlace[] = {Row(152, 3, 4), Row(165, 5, 4)};
constexpr DeskPageRow kButtonWithoutPlace[] = {Row(152, 3, -1)};
// A button on slot 8 beside the stock view, on slot 10 beside the sector page.
constexpr DeskPageRow kSlot8BesideTheStockView[] = {Row(152, 0, 0), Row(kStockView, -1, -1), Row(169, 8, 1)};
constexpr DeskPageRow kSlot10BesideTheSectorPage[] = {Row(152, 0, 0), Row(kSectorPage, -1, -1), Row(169, 10, 1)};
constexpr DeskPageRow kTwoPagesOneId[] = {Row(152, 0, 0), Row(152, -1, -1)};

static_assert(DeskButtonsFit(kFits, 10) && !DeskButtonsFit(kFits, 9), "slot 9 needs ten");
static_assert(!DeskButtonsFit(kSlotPastTheColumn, 10), "slot 10 past ten slots");
static_assert(!DeskChildIdsDistinct(kSlot8BesideTheStockView, std::array<UINT, 0>{}), "162 twice");
static_assert(!DeskChildIdsDistinct(kSlot10BesideTheSectorPage, std::array<UINT, 0>{}), "164 twice");

TEST(DeskIdsTest, FirstRepeatedIdFindsTheFirstIdSeenBefore) {
  struct Case {
    std::vector<UINT> ids;
    int expected;
  };
  const Case cases[] = {
      {{}, -1}, {{154}, -1}, {{154, 155, 156}, -1}, {{154, 154}, 1}, {{1, 2, 3, 2, 1}, 3}, {{7, 8, 9, 7}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstRepeatedId(c.ids.data(), c.ids.size()), c.expected) << ::testing::PrintToString(c.ids);
  }
  EXPECT_TRUE(IdsDistinct(std::array<UINT, 3>{1, 2, 3}));
  EXPECT_FALSE(IdsDistinct(std::array<UINT, 3>{1, 2, 1}));
}

TEST(DeskIdsTest, ButtonsFitOnlyAColumnThatHoldsEverySlotOnce) {
  struct Case {
    const char* name;
    bool fits;
  };
  const std::pair<Case, bool> cases[] = {
      {{"fits ten", true}, DeskButtonsFit(kFits, 10)},
      {{"slot 9 in an array of nine", false}, DeskButtonsFit(kFits, 9)},
      {{"slot 10 in ten", false}, DeskButtonsFit(kSlotPastTheColumn, 10)},
      {{"slot 10 in eleven", true}, DeskButtonsFit(kSlotPastTheColumn, 11)},
      {{"two rows on one slot", false}, DeskButtonsFit(kTwoOnOneSlot, 10)},
      {{"two rows on one place", false}, DeskButtonsFit(kTwoOnOnePlace, 10)},
      {{"a button without a place", false}, DeskButtonsFit(kButtonWithoutPlace, 10)},
      {{"the program's table", true}, DeskButtonsFit(kDeskPageTable, kPageButtonSlots)},
      {{"the program's table in one slot fewer", false}, DeskButtonsFit(kDeskPageTable, kPageButtonSlots - 1)},
  };
  for (const auto& [c, got] : cases) EXPECT_EQ(got, c.fits) << c.name;
}

TEST(DeskIdsTest, ChildIdsMustDifferAcrossPagesButtonsAndTheOtherChildren) {
  constexpr std::array<UINT, 0> none{};
  struct Case {
    const char* name;
    bool distinct;
  };
  const std::pair<Case, bool> cases[] = {
      {{"distinct", true}, DeskChildIdsDistinct(kFits, none)},
      {{"slot 8's button is the stock view's id", false}, DeskChildIdsDistinct(kSlot8BesideTheStockView, none)},
      {{"slot 10's button is the sector page's id", false}, DeskChildIdsDistinct(kSlot10BesideTheSectorPage, none)},
      {{"two pages with one id", false}, DeskChildIdsDistinct(kTwoPagesOneId, none)},
      {{"another child with a page's id", false}, DeskChildIdsDistinct(kFits, std::array<UINT, 1>{169})},
      {{"another child with a button's id", false},
       DeskChildIdsDistinct(kFits, std::array<UINT, 1>{DeskPageButtonId(9)})},
      {{"two other children with one id", false}, DeskChildIdsDistinct(kFits, std::array<UINT, 2>{540, 540})},
      {{"the main dialog's", true}, DeskChildIdsDistinct(kDeskPageTable, kDeskOtherChildIds)},
      {{"the main dialog's with a title bar on the robot's button", false},
       DeskChildIdsDistinct(kDeskPageTable, std::array<UINT, 1>{DeskPageButtonId(9)})},
  };
  for (const auto& [c, got] : cases) EXPECT_EQ(got, c.distinct) << c.name;
  EXPECT_TRUE(IdsDistinct(StockViewPaneIds()));
  EXPECT_TRUE(IdsDistinct(StockViewChildIds()));
}

}  // namespace
}  // namespace kiv::test
