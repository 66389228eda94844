// What the grid's tests share: a headless screen with the terminal's
// resource table (the scroll arrows) and the theme's fonts, a parent window
// that logs what it is posted (and frees the open-stock keys it gets, as
// the main dialog does), a grid made as an owner makes it, cells of each
// kind, and the grid read back in display order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lists/grid/KivDesk_List_Grade.h"
#include "lists/grid/KivListCtrl.h"
#include "platform/gdi/Surface.h"
#include "platform/post/Posting.h"
#include "platform/sys/Thread.h"
#include "res/ResourceTables.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/KivListFill.h"
#include "tests/platform/core/WindowTestSupport.h"

namespace kiv::test {

using Grid = ScopedWindow<CKivListCtrl>;
using GradeList = ScopedWindow<CKivDesk_List_Grade>;

inline KivListCell TextCell(const char* text, StockId stock = 0) {
  KivListCell cell;
  cell.SetText(text);
  cell.SetFormat("%s");
  cell.stock = stock;
  return cell;
}

inline KivListCell IntCell(int32_t value, StockId stock = 0) {
  KivListCell cell;
  cell.SetInteger(value);
  cell.stock = stock;
  return cell;
}

inline KivListCell FloatCell(float value, StockId stock = 0) {
  KivListCell cell;
  cell.SetFloat(value);
  cell.SetFormat("%.2f");
  cell.stock = stock;
  return cell;
}

// A missing value in a float column, as the lists write it.
inline KivListCell DashCell(StockId stock = 0) { return TextCell("--", stock); }

inline KivListCell Caption(const char* text) {
  KivListCell cell;
  cell.SetText(text);
  cell.SetFormat("%s");
  cell.colour = 0xFCFC54;
  return cell;
}

// An open-stock key the parent received: the stock and the origin.
struct OpenedStock {
  StockId stock;
  LPARAM origin;
};

class GridTest : public WindowTest {
 protected:
  static constexpr int kParentLeft = 100;
  static constexpr int kParentTop = 80;

  void SetUp() override {
    WindowTest::SetUp();
    res::UseDeskResources();
    InitUiFonts(UiTheme().Fonts());
    if (ParentAtSetUp()) OpenParent();
  }
  // A test that installs another display first opens the parent itself.
  virtual bool ParentAtSetUp() { return true; }

  void OpenParent() {
    parent_ = Top("parent", CRect(kParentLeft, kParentTop, kParentLeft + 900, kParentTop + 600));
    // As the main dialog: takes every key it is posted and frees it.
    parent_->hook = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
      if (msg != WM_KIV_OPEN_STOCK) return false;
      std::unique_ptr<StockId> key = AdoptPosted<StockId>(wParam);
      opened_.push_back({key ? *key : 0, lParam});
      *result = 0;
      return true;
    };
  }

  // Created as an owner creates one: no class name, a child of the parent.
  template <class G = Grid>
  std::unique_ptr<G> Make(CRect rect = CRect(0, 0, 400, 300)) {
    auto grid = std::make_unique<G>();
    EXPECT_TRUE(grid->Create(nullptr, "Kiv_List_Test", WS_CHILD | WS_VISIBLE, rect, parent_, 1));
    return grid;
  }

  // Columns with these captions (column 0 usually the number column, "").
  static void Columns(CKivListCtrl& grid, const std::vector<const char*>& captions, int frozen = 1) {
    grid.SetColumnCount(static_cast<int>(captions.size()));
    for (size_t c = 0; c < captions.size(); ++c) grid.SetColumn(static_cast<int>(c), Caption(captions[c]));
    grid.SetFrozenColumnCount(frozen);
  }

  // The rows as a list's fill writes them: count, cells, resort; the
  // fill's end asks for the picture.
  static void Fill(CKivListCtrl& grid, const std::vector<std::vector<KivListCell>>& rows) {
    KivListFill fill(&grid);
    fill.SetRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
      fill.SetRow(static_cast<int>(r), rows[r].data(), static_cast<int>(rows[r].size()));
    }
    fill.Resort();
  }

  // n rows under "", "名称", "涨幅": names "0".., changes counting up by
  // 0.5, each row standing for 600000 + its storage index; painted once, so
  // the heights are measured.
  std::unique_ptr<Grid> Rows(int n, CRect rect = CRect(0, 0, 400, 300)) {
    auto grid = Make(rect);
    Columns(*grid, {"", "名称", "涨幅"});
    std::vector<std::vector<KivListCell>> rows;
    for (int i = 0; i < n; ++i) {
      const StockId stock = MakeStockId(600000 + i, 1);
      rows.push_back({IntCell(0, stock), TextCell(std::to_string(i).c_str(), stock), FloatCell(i * 0.5f, stock)});
    }
    Fill(*grid, rows);
    PumpPendingMessages();
    return grid;
  }

  // Order positions from the top of the screen down.
  static std::vector<int> DisplayPositions(CKivListCtrl& grid) {
    const int rows = grid.GetRowCount();
    std::vector<int> positions;
    for (int i = 0; i < rows; ++i) positions.push_back(grid.GetSortKey() >= 0 ? i : rows - 1 - i);
    return positions;
  }

  // Column col's display texts from the top down (numbers as "%d").
  static std::vector<std::string> Shown(CKivListCtrl& grid, int col) {
    std::vector<std::string> texts;
    for (int p : DisplayPositions(grid)) {
      KivListCell cell;
      if (!grid.GetCellAt(p, col, &cell)) continue;
      if (cell.kind == KivListCell::kInteger) {
        texts.push_back(std::to_string(cell.Integer()));
      } else if (cell.kind == KivListCell::kFloat) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", cell.Float());
        texts.push_back(buffer);
      } else {
        texts.push_back(cell.value);
      }
    }
    return texts;
  }

  static CPoint ToScreen(CWnd& wnd, CPoint client) {
    wnd.ClientToScreen(&client);
    return client;
  }
  // A double-click at a client point of a list, as the user makes one: the
  // first click selects, the second arrives as a double-click.
  void DoubleClick(CWnd& list, CPoint p) {
    clock_.Advance(1000);  // a fresh click, not the second of a pair
    Screen().Click(ToScreen(list, p));
    Pump();
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  // Double-clicks the list's second line as the user does, and gives the
  // stock that line showed (0: it showed none).
  StockId DoubleClickSecondLine(CKivListCtrl& list) {
    KivListCell shown;
    if (!list.GetCellAt(1, 0, &shown)) return 0;
    DoubleClick(list, CPoint(100, list.HeaderHeight() + list.RowHeight() + 2));
    Pump();
    return shown.stock;
  }
  COLORREF Pixel(CWnd& wnd, int x, int y) {
    const CPoint p = ToScreen(wnd, CPoint(x, y));
    return Screen().ScreenPixel(p.x, p.y);
  }
  // Whether any pixel of the client rectangle r shows colour (the screen
  // composed once).
  bool Shows(CWnd& wnd, const CRect& r, COLORREF colour) {
    const std::unique_ptr<gdi::Surface> screen = Screen().ComposeScreen();
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const CPoint p = ToScreen(wnd, CPoint(x, y));
        if (screen->PixelAt(p.x, p.y) == colour) return true;
      }
    }
    return false;
  }

  // The client y of the middle of display line `line` of a list.
  static int LineMiddle(CKivListCtrl& list, int line) {
    return list.HeaderHeight() + line * list.RowHeight() + list.RowHeight() / 2;
  }
  // The display line showing stock (by the list's stock column); -1 for
  // none.
  static int LineOf(CKivListCtrl& list, StockId stock) {
    const std::vector<int> positions = DisplayPositions(list);
    for (size_t line = 0; line < positions.size(); ++line) {
      if (list.StockAtPosition(positions[line]) == stock) return static_cast<int>(line);
    }
    return -1;
  }
  // Whether display line `line` is drawn lit: the selected row's colour at
  // the left of its first cell, where no text reaches.
  bool LineLit(CKivListCtrl& list, int line) {
    return Pixel(list, 4, LineMiddle(list, line)) == CKivListCtrl::kSelectedRow;
  }

  // A list whose reply moves the selected stock three rows. feed(stocks)
  // hands the list a reply (or a fill) listing the stocks in that order and
  // returns once the list holds them; the list shows its rows in the order
  // they come. The stock on line 1 is clicked; a reply moves it to line 4:
  // the selection follows it there. Then double-clicks whose first click
  // comes on a picture that a reply has made stale, and whose clicks a
  // reply comes between: each opens the stock drawn under the pointer at
  // the first click, with the list as origin.
  void ExpectSelectionFollowsItsStock(CKivListCtrl& list, const std::function<void(const std::vector<StockId>&)>& feed,
                                      const std::vector<StockId>& stocks) {
    ASSERT_GE(stocks.size(), 6u);
    const size_t opened = opened_.size();
    const auto posted = [&](size_t i) { return opened_[opened + i]; };
    const StockId picked = stocks[1];
    // The stored rows a list reads on a worker when it is made are handed
    // over before the first feed. Handed over after one, they give way to
    // it, but the fill they open holds the list's last picture while it
    // lasts, and a click picks what the picture shows.
    ASSERT_TRUE(WaitForWorkerThreads(60000));
    Pump();
    // Storage row 1 moved to row 4, the rows between moving up one each.
    std::vector<StockId> moved = stocks;
    moved.erase(moved.begin() + 1);
    moved.insert(moved.begin() + 4, picked);

    feed(stocks);
    Pump();
    const int before = LineOf(list, picked);
    ASSERT_GE(before, 0);
    clock_.Advance(1000);
    Screen().Click(ToScreen(list, CPoint(100, LineMiddle(list, before))));
    Pump();
    EXPECT_EQ(list.GetSelectedStock(), picked);
    EXPECT_TRUE(LineLit(list, before));

    feed(moved);
    Pump();
    const int after = LineOf(list, picked);
    ASSERT_EQ(after, before + 3) << "the reply moves the stock three rows";
    EXPECT_EQ(list.GetSelectedStock(), picked);
    EXPECT_EQ(list.StockAtPosition(DisplayPositions(list)[static_cast<size_t>(after)]), picked);
    EXPECT_TRUE(LineLit(list, after)) << "the highlight follows the stock";
    EXPECT_FALSE(LineLit(list, before)) << "the row number it left is not lit";

    // A reply moves it back, and the first click comes before the list is
    // drawn anew (a feed that pumps has drawn it): it picks the stock the
    // screen shows under it.
    const CPoint at(100, LineMiddle(list, after));
    feed(stocks);
    const StockId clicked =
        list.IsDirty() ? picked : list.StockAtPosition(DisplayPositions(list)[static_cast<size_t>(after)]);
    clock_.Advance(1000);
    Screen().Click(ToScreen(list, at));
    Pump();
    if (clicked == picked) {
      EXPECT_NE(list.StockAtPosition(DisplayPositions(list)[static_cast<size_t>(after)]), picked);
    }
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    Pump();
    ASSERT_EQ(opened_.size(), opened + 1);
    EXPECT_EQ(posted(0).stock, clicked) << "the stock drawn under the first click opens";
    EXPECT_EQ(posted(0).origin, reinterpret_cast<LPARAM>(list.m_hWnd));
    EXPECT_EQ(list.GetSelectedStock(), clicked);
    EXPECT_TRUE(LineLit(list, LineOf(list, clicked)));

    // The first click on the stock, a reply that moves it and is drawn,
    // then the second click.
    const int line = LineOf(list, clicked);
    const CPoint back(100, LineMiddle(list, line));
    clock_.Advance(1000);
    Screen().Click(ToScreen(list, back));
    Pump();
    feed(moved);
    Pump();
    ASSERT_NE(LineOf(list, clicked), line);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(back.x, back.y));
    Pump();
    ASSERT_EQ(opened_.size(), opened + 2);
    EXPECT_EQ(posted(1).stock, clicked) << "a reply between the clicks changes nothing";
    EXPECT_TRUE(LineLit(list, LineOf(list, clicked)));
    EXPECT_FALSE(LineLit(list, line));
  }

  TestWnd* parent_ = nullptr;
  std::vector<OpenedStock> opened_;
};

}  // namespace kiv::test
