// The grade list's double-click and the panels' forwarding: the stock of
// column 1 of the row the first click selected reaches the parent as a heap
// StockId with the list as origin, freed once by the receiver, or by the
// queue when the receiver is gone first (LeakSanitizer watches); nothing
// for no selection, the header or the scroll bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lists/common/ListPage.h"
#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

class GradeListTest : public GridTest {
 protected:
  // Members as the stock view fills them: number, code, name.
  std::unique_ptr<GradeList> Members(int n, CRect rect = CRect(0, 0, 400, 300)) {
    auto list = Make<GradeList>(rect);
    Columns(*list, {"", "代码", "名称"});
    std::vector<std::vector<KivListCell>> rows;
    for (int i = 0; i < n; ++i) {
      const StockId stock = MakeStockId(600000 + i, 1);
      rows.push_back({IntCell(0), TextCell(std::to_string(600000 + i).c_str(), stock), TextCell("甲", stock)});
    }
    Fill(*list, rows);
    Pump();
    return list;
  }
  int Line(CKivListCtrl& list, int line) { return list.HeaderHeight() + line * list.RowHeight() + 2; }
};

TEST_F(GradeListTest, ADoubleClickOpensColumnOnesStockWithTheListAsOrigin) {
  auto list = Members(3);
  DoubleClick(*list, CPoint(100, Line(*list, 2)));
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(600002, 1));
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(list->m_hWnd));
}

// A list that opens stocks as the ranking lists do: column 0's stock.
class OpeningList : public CKivListCtrl {
 protected:
  void OnLButtonDblClk(UINT flags, CPoint point) override {
    OnRowDoubleClick(flags, point);
    CKivListCtrl::OnLButtonDblClk(flags, point);
  }
};

TEST_F(GradeListTest, ARankingListOpensColumnZerosStock) {
  auto list = Make<ScopedWindow<OpeningList>>();
  Columns(*list, {"", "代码"});
  Fill(*list, {{IntCell(0, MakeStockId(600036, 1)), TextCell("600036", MakeStockId(1, 0))}});
  Pump();
  DoubleClick(*list, CPoint(100, Line(*list, 0)));
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(600036, 1));
}

TEST_F(GradeListTest, AnOwnerFillingOnlyColumnZeroOpensStockZero) {
  auto list = Make<GradeList>();
  Columns(*list, {"", "代码"});
  list->SetRowCount(1);
  list->SetCell(0, 0, IntCell(1, MakeStockId(600000, 1)));
  Pump();
  DoubleClick(*list, CPoint(100, Line(*list, 0)));
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, 0u);
}

TEST_F(GradeListTest, NothingOpensWithoutASelectionOrOffTheRows) {
  auto list = Members(40);
  // No row selected yet: a double-click that did not select.
  list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, Line(*list, 0)));
  // On the header (the first click sorts, selects nothing).
  DoubleClick(*list, CPoint(150, list->HeaderHeight() / 2));
  // A row selected, then a double-click on the scroll bar.
  clock_.Advance(1000);
  Screen().Click(ToScreen(*list, CPoint(100, Line(*list, 1))));
  Pump();
  ASSERT_TRUE(list->VerticalBarShown());
  DoubleClick(*list, CPoint(395, 150));
  Pump();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(GradeListTest, AKeyWhoseReceiverIsGoneIsFreedByTheQueue) {
  auto list = Members(2);
  DoubleClick(*list, CPoint(100, Line(*list, 0)));
  // The receiver goes before the message is handled; the list with it.
  parent_->DestroyWindow();
  Pump();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(GradeListTest, APanelForwardsTheKeyUnchangedToItsParent) {
  // A panel between the list and the main window, forwarding as the panels do.
  TestWnd* panel = Child(parent_, "panel", CRect(0, 0, 500, 400));
  panel->hook = [panel](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != WM_KIV_OPEN_STOCK) return false;
    *result = ForwardOpenStock(panel, wParam, lParam);
    return true;
  };
  auto list = std::make_unique<GradeList>();
  ASSERT_TRUE(list->CreateList("KIV_LIST_Idus", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), panel, 586));
  Columns(*list, {"", "代码"});
  Fill(*list, {{IntCell(0), TextCell("000001", MakeStockId(1, 0))}});
  Pump();
  DoubleClick(*list, CPoint(100, Line(*list, 0)));
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(1, 0));
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(list->m_hWnd));
}

// The grid under a fill that moves the selected row's stock: the plain grid
// opening column 0's stock as the ranking lists do, and the grade list
// (the sector members, the attention lists) opening column 1's.
TEST_F(GradeListTest, TheSelectionFollowsItsStockThroughAFillThatMovesIt) {
  std::vector<StockId> stocks;
  for (uint32_t i = 0; i < 8; ++i) stocks.push_back(MakeStockId(600100 + i, 1));
  const auto rowsOf = [](const std::vector<StockId>& order, int stockColumn) {
    std::vector<std::vector<KivListCell>> rows;
    for (StockId stock : order) {
      const std::string code = std::to_string(StockCode(stock));
      rows.push_back({IntCell(0, stockColumn == 0 ? stock : 0), TextCell(code.c_str(), stock), TextCell("甲", stock)});
    }
    return rows;
  };
  {
    SCOPED_TRACE("grid");
    auto list = Make<ScopedWindow<OpeningList>>();
    Columns(*list, {"", "代码", "名称"});
    ExpectSelectionFollowsItsStock(
        *list, [&](const std::vector<StockId>& order) { Fill(*list, rowsOf(order, 0)); }, stocks);
  }
  {
    SCOPED_TRACE("grade list");
    auto list = Make<GradeList>();
    Columns(*list, {"", "代码", "名称"});
    ExpectSelectionFollowsItsStock(
        *list, [&](const std::vector<StockId>& order) { Fill(*list, rowsOf(order, 1)); }, stocks);
  }
}

// A row without a stock (a list of texts) keeps its number through a fill.
TEST_F(GradeListTest, ARowWithoutAStockKeepsItsNumberThroughAFill) {
  auto list = Make();
  Columns(*list, {"", "标题"});
  Fill(*list, {{IntCell(0), TextCell("a")}, {IntCell(0), TextCell("b")}, {IntCell(0), TextCell("c")}});
  Pump();
  clock_.Advance(1000);
  Screen().Click(ToScreen(*list, CPoint(100, LineMiddle(*list, 1))));
  Pump();
  EXPECT_EQ(list->GetSelectedRow(), 1);
  Fill(*list, {{IntCell(0), TextCell("c")}, {IntCell(0), TextCell("a")}, {IntCell(0), TextCell("b")}});
  EXPECT_EQ(list->GetSelectedRow(), 1);
  EXPECT_EQ(list->GetSelectedStock(), 0u);
}

// A stock that leaves the list takes the selection with it, and keyboard
// stepping goes on from the row the selection follows.
TEST_F(GradeListTest, AStockThatLeavesTheListTakesTheSelectionAndSteppingFollowsIt) {
  auto list = Make<GradeList>();
  Columns(*list, {"", "代码"});
  const auto row = [](uint32_t code) {
    return std::vector<KivListCell>{IntCell(0), TextCell(std::to_string(code).c_str(), MakeStockId(code, 1))};
  };
  Fill(*list, {row(600001), row(600002), row(600003), row(600004)});
  list->SetSelectedRow(1);
  EXPECT_EQ(list->GetSelectedStock(), MakeStockId(600002, 1));
  Fill(*list, {row(600004), row(600003), row(600002), row(600001)});
  EXPECT_EQ(list->GetSelectedRow(), 2);
  EXPECT_EQ(list->StockAtPosition(list->SelectNextRow()), MakeStockId(600001, 1));
  EXPECT_EQ(list->GetSelectedStock(), MakeStockId(600001, 1));
  Fill(*list, {row(600004), row(600003), row(600002)});
  EXPECT_EQ(list->GetSelectedRow(), -1);
  EXPECT_EQ(list->GetSelectedStock(), 0u);
  Fill(*list, {row(600004), row(600003), row(600002), row(600001)});
  EXPECT_EQ(list->GetSelectedRow(), -1) << "a stock that came back is not lit again";
}

TEST_F(GradeListTest, APanelWithoutParentFreesTheKey) {
  TestWnd* lone = Top("lone", CRect(0, 0, 100, 100));
  EXPECT_EQ(ForwardOpenStock(lone, reinterpret_cast<WPARAM>(new StockId(MakeStockId(1, 0))), 0), 0);
  EXPECT_EQ(ForwardOpenStock(nullptr, reinterpret_cast<WPARAM>(new StockId(MakeStockId(2, 0))), 0), 0);
}

}  // namespace
}  // namespace kiv::test
