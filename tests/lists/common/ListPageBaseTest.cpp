// The pages' base headless, with a page of the test's own (a strip of two
// items over one grid): where each form puts the page, its strip and its
// list, in which list font; the shown flag through a hide and a show; a
// page without a compact form; a page not yet made.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "tests/lists/GridTestSupport.h"
#include "tests/lists/ListPagePlacementSupport.h"

namespace kiv::test {
namespace {

// The panels' tab skins: normal, selected, separator.
const std::vector<UINT> kSkins = {161, 160, 162};
constexpr UINT kTestStripId = 4711;
constexpr UINT kTestListId = 4712;

class TestPage final : public ListPage {
 public:
  TestPage(const std::vector<UINT>& resources, bool compactForm)
      : ListPage(resources, ListServices()), compactForm_(compactForm) {}
  ~TestPage() override { DestroyWindow(); }

  CKivListCtrl* List() { return list_.get(); }
  std::vector<int> placed;       // the modes PlaceContent heard
  std::vector<bool> shownHeard;  // what OnPageShown heard

 protected:
  StripItems StripLayout() const override { return {"TestStrip", kTestStripId, {"甲", "乙"}, 2}; }
  bool CreateContent() override {
    list_ = std::make_unique<CKivListCtrl>();
    return list_->Create(nullptr, "TestList", WS_CHILD | WS_VISIBLE, BelowStrip(), this, kTestListId) != FALSE;
  }
  void PlaceContent(int mode) override {
    placed.push_back(mode);
    PlaceList(list_.get(), mode, mode == 2 ? BelowStrip() : Client());
  }
  void OnPageShown(bool shown) override { shownHeard.push_back(shown); }
  bool HasCompactForm() const override { return compactForm_; }

 private:
  const bool compactForm_;
  std::unique_ptr<CKivListCtrl> list_;
};

class ListPageBaseTest : public GridTest {
 protected:
  void TearDown() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
    GridTest::TearDown();
  }
  TestPage& Open(bool compactForm = true, const std::vector<UINT>& skins = kSkins) {
    page_ = std::make_unique<TestPage>(skins, compactForm);
    EXPECT_TRUE(page_->CreatePage("TestPage", WS_CHILD, CRect(0, 0, 400, 300), parent_, 99));
    PumpPendingMessages();
    return *page_;
  }
  // The list's widest column, fitted to a long name in the list's font.
  int FittedWidth(CKivListCtrl& list) {
    list.SetAutoFitColumns(TRUE);
    list.Invalidate(FALSE);
    PumpPendingMessages();
    return list.GetColumnWidth(1);
  }

  std::unique_ptr<TestPage> page_;
};

TEST_F(ListPageBaseTest, PlacesEachFormWithItsStripListAndFont) {
  // Fonts that differ, as on a large screen.
  InitUiFontsForScreen(UiTheme().Fonts(), 1440, 900);
  TestPage& page = Open();
  ASSERT_NE(page.Strip(), nullptr);
  ASSERT_GT(page.StripHeight(), 0);
  CKivListCtrl& list = *page.List();
  Columns(list, {"", "名称"});
  Fill(list, {{IntCell(0), TextCell("澄川鹏帆发展银行股份有限公司")}});
  const CRect area(10, 40, 410, 340);
  const PagePlacement cases[] = {
      {"compact: the rectangle, no strip, the list over the page", 1, area, false, CRect(0, 0, 400, 300)},
      {"full: one pixel higher, the strip, the list below it", 2, CRect(10, 39, 410, 340), true,
       CRect(0, page.StripHeight(), 400, 301)},
      {"compact again", 1, area, false, CRect(0, 0, 400, 300)},
  };
  std::vector<int> widths;
  for (const PagePlacement& c : cases) {
    SCOPED_TRACE(c.name);
    page.PlacePane(c.mode, area);
    PumpPendingMessages();
    ExpectPlaced(page, list, c);
    if (c.strip) {
      EXPECT_EQ(InParent(*page.Strip()), CRect(0, 0, 400, page.StripHeight()));
    }
    widths.push_back(FittedWidth(list));
  }
  // The small font in the compact form, the large one in the full form.
  EXPECT_LT(widths[0], widths[1]);
  EXPECT_EQ(widths[0], widths[2]);
  EXPECT_EQ(page.placed, (std::vector<int>{1, 2, 1}));
  InitUiFonts(UiTheme().Fonts());
}

TEST_F(ListPageBaseTest, HidesAndShowsTheStripOnlyInTheFullForm) {
  TestPage& page = Open();
  page.PlacePane(2, CRect(0, 0, 400, 300));
  PumpPendingMessages();
  page.PlacePane(0, CRect());
  PumpPendingMessages();
  EXPECT_FALSE(page.IsPageShown());
  EXPECT_FALSE(Visible(&page));
  EXPECT_FALSE(Visible(page.Strip()));
  ASSERT_FALSE(page.shownHeard.empty());
  EXPECT_FALSE(page.shownHeard.back());
  // Shown again by the main dialog without a placement: the form kept.
  page.ShowWindow(SW_SHOW);
  PumpPendingMessages();
  EXPECT_TRUE(page.IsPageShown());
  EXPECT_TRUE(page.shownHeard.back());
  EXPECT_TRUE(Visible(page.Strip()));
  page.PlacePane(1, CRect(0, 0, 400, 300));
  page.ShowWindow(SW_HIDE);
  page.ShowWindow(SW_SHOW);
  PumpPendingMessages();
  EXPECT_TRUE(page.IsPageShown());
  EXPECT_FALSE(Visible(page.Strip()));
  // Modes past the full one change nothing.
  page.PlacePane(3, CRect(5, 5, 50, 50));
  EXPECT_EQ(page.Mode(), 1);
  EXPECT_EQ(InParent(page), CRect(0, 0, 400, 300));
}

TEST_F(ListPageBaseTest, APageWithoutACompactFormKeepsItsPlaceAtTheCompactPlacement) {
  TestPage& page = Open(false);
  page.PlacePane(2, CRect(0, 10, 400, 300));
  PumpPendingMessages();
  page.PlacePane(1, CRect(20, 20, 200, 200));
  PumpPendingMessages();
  EXPECT_EQ(page.Mode(), 2);
  EXPECT_EQ(InParent(page), CRect(0, 9, 400, 300));
  EXPECT_TRUE(Visible(page.Strip()));
  EXPECT_EQ(page.placed, (std::vector<int>{2}));
}

TEST_F(ListPageBaseTest, APageNotYetMadeIgnoresItsPlacementAndOneWithoutSkinsIsNotMade) {
  TestPage unmade(kSkins, true);
  unmade.PlacePane(2, CRect(0, 0, 400, 300));
  EXPECT_EQ(unmade.Mode(), 0);
  EXPECT_FALSE(unmade.IsPageShown());
  // A strip asked for without its three skins: the page is not made.
  TestPage skinless({}, true);
  EXPECT_FALSE(skinless.CreatePage("TestPage", WS_CHILD, CRect(0, 0, 400, 300), parent_, 98));
}

}  // namespace
}  // namespace kiv::test
