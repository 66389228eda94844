// Every page of the lists' room that has a compact form, made in one form
// and shown in the other: each list it shows has the font and the row
// height of the form it is shown in, the same as the same page made in that
// form, whichever form the page was made and first painted in (the compact
// window's 选股 pages, maximised later, and back).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lists/grid/KivListCtrl.h"
#include "lists/maker/ListPageMaker.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/DeskPageTable.h"
#include "tests/lists/ListPageTestSupport.h"

namespace kiv::test {
namespace {

// A list as painted: its font's text height and its row height.
struct ListLook {
  int line = 0;
  int row = 0;
  bool operator==(const ListLook& o) const { return line == o.line && row == o.row; }
};

// The shown lists of a page by control id.
using PageLook = std::map<UINT, ListLook>;

struct PageKind {
  const char* name;
  DeskPageNumber number;
};

const PageKind kPageKinds[] = {
    {"pool", kPagePool},       {"rise", kPageRise},           {"monitor", kPageMonitor}, {"value", kPageValue},
    {"sectors", kPageSectors}, {"mainForce", kPageMainForce}, {"news", kPageNews},
};

class ListPageFontTest : public ListPageTest {
 protected:
  void SetUp() override {
    ListPageTest::SetUp();
    // Fonts that differ, as on the 1366 x 768 screen and larger.
    InitUiFontsForScreen(UiTheme().Fonts(), 1440, 900);
  }
  void TearDown() override {
    ListPageTest::TearDown();
    InitUiFonts(UiTheme().Fonts());
  }
  void ClosePages() override {
    for (auto& page : pages_) page->Window().DestroyWindow();
    pages_.clear();
  }

  std::unique_ptr<DeskPage> Make(DeskPageNumber number) {
    const DeskPageRow* row = DeskPageRowOf(number);
    if (!row) return nullptr;
    const std::vector<UINT> resources(row->resources);
    switch (number) {
      case kPageSectors: return MakeSectorPage(resources, Services());
      case kPageMonitor: return MakeMonitoringPage(resources, Services());
      default: return MakeListPage(number, resources, Services());
    }
  }
  // The page made as the main dialog makes it, placed in `mode` and painted.
  DeskPage* Open(DeskPageNumber number, int mode) {
    std::unique_ptr<DeskPage> page = Make(number);
    if (!page) return nullptr;
    const DeskPageRow* row = DeskPageRowOf(number);
    EXPECT_TRUE(page->CreatePage(row->windowName, WS_CHILD | WS_VISIBLE, kArea, parent_, row->controlId));
    pages_.push_back(std::move(page));
    Show(*pages_.back(), mode);
    return pages_.back().get();
  }
  // Placed in `mode` and painted, the other pages hidden as the main dialog
  // hides them: the shown lists measure their rows.
  void Show(DeskPage& page, int mode) {
    for (auto& other : pages_) {
      if (other.get() != &page) other->Window().ShowWindow(SW_HIDE);
    }
    page.PlacePane(mode, kArea);
    PumpPendingMessages();
    for (CWnd* child = page.Window().GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      child->Invalidate(FALSE);
    }
    PumpPendingMessages();
  }
  // The lists the page shows (shown while the page is) as their last
  // pictures drew them.
  static PageLook LookOf(DeskPage& page) {
    PageLook look;
    for (CWnd* child = page.Window().GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      auto* list = dynamic_cast<CKivListCtrl*>(child);
      if (!list || !(list->GetStyle() & WS_VISIBLE)) continue;
      look[static_cast<UINT>(list->GetDlgCtrlID())] = {list->LineHeight(), list->RowHeight()};
    }
    return look;
  }
  // Each list's text height in the font of the form, and its rows five
  // pixels higher.
  static void ExpectForm(const PageLook& look, int line, const char* form) {
    SCOPED_TRACE(form);
    EXPECT_FALSE(look.empty());
    for (const auto& [id, list] : look) {
      EXPECT_EQ(list.line, line) << "list " << id;
      EXPECT_EQ(list.row, line + 5) << "list " << id;
    }
  }
  // The text height of "国" in a shared list font.
  int LineOf(const LOGFONT& font) {
    CFont f;
    f.CreateFontIndirect(&font);
    CClientDC dc(parent_);
    gdi::ScopedSelect select(dc, &f);
    return dc.GetTextExtent("国").cy;
  }

  const CRect kArea{0, 0, 880, 560};
  std::vector<std::unique_ptr<DeskPage>> pages_;
};

TEST_F(ListPageFontTest, APageTakesTheFontAndRowsOfTheFormItIsShownInWhereverItWasMade) {
  const int small = LineOf(UiTheme().lfSmall), large = LineOf(UiTheme().lfNormal);
  ASSERT_LT(small, large);
  for (const PageKind& kind : kPageKinds) {
    SCOPED_TRACE(kind.name);
    DeskPage* compactFirst = Open(kind.number, 1);
    ASSERT_TRUE(compactFirst);
    const PageLook madeCompact = LookOf(*compactFirst);
    ExpectForm(madeCompact, small, "made compact");
    DeskPage* fullFirst = Open(kind.number, 2);
    ASSERT_TRUE(fullFirst);
    const PageLook madeFull = LookOf(*fullFirst);
    ExpectForm(madeFull, large, "made full");

    // The compact window maximised: the first page as the one made full.
    Show(*compactFirst, 2);
    EXPECT_EQ(LookOf(*compactFirst), madeFull);
    // And back: both as the one made compact.
    Show(*compactFirst, 1);
    EXPECT_EQ(LookOf(*compactFirst), madeCompact);
    Show(*fullFirst, 1);
    EXPECT_EQ(LookOf(*fullFirst), madeCompact);
    ClosePages();
  }
}

}  // namespace
}  // namespace kiv::test
