// The item operations, the click handler, sizing and pass-through
// hit-testing that the shell's tab strip and the F10 view's two-row strip
// share: every case runs against both classes, which must answer alike.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panes/f10/KivDesk_Wnd_TabF10.h"
#include "tests/shell/controls/TabStripTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv {
namespace test {
namespace {

// A strip of either class that counts its paints, and destroys its window
// before it goes.
template <class Strip>
class CountedStrip : public Strip {
 public:
  CountedStrip(int* paints, BOOL passThrough)
      : Strip(kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, 0xE0A000, TRUE, passThrough), paints_(paints) {}
  // The window is destroyed here, while the derived object is still whole, so messages sent during
  // destruction still reach this class's overrides; the IsWindow check skips a strip whose window
  // is already gone.
  ~CountedStrip() override {
    if (::IsWindow(this->m_hWnd)) this->DestroyWindow();
  }

 protected:
  // Each paint is counted before the base class draws, so a case can tell whether its press caused
  // a repaint.
  void OnPaint() override {
    ++*paints_;
    Strip::OnPaint();
  }

 private:
  // The fixture owns this counter; strip_ is declared after paints_ and so is destroyed first,
  // which keeps the pointer valid for the strip's whole life.
  int* paints_;
};

// The class a case constructs; every shared body runs once with each kind.
enum class StripKind { kShell, kF10 };

class SharedStripTest;
using SharedCaseBody = std::function<void(SharedStripTest&)>;

// One shared body bound to one strip class, under a name prefixed by that class so the two
// instances of each case stay apart.
struct SharedCase {
  std::string name;
  StripKind kind;
  SharedCaseBody body;
};

class SharedStripTest : public TabStripTest, public ::testing::WithParamInterface<SharedCase> {
 public:
  static constexpr int kWidth = 600;

  // The strip of the case's class, text-sized, one face high, on the
  // parent at (0, 0), with the given captions, painted once.
  CKivDesk_Wnd_Tab& Make(const std::vector<const char*>& texts, BOOL passThrough = FALSE) {
    // Both branches hold the strip through the shell class, so a body calls the same members
    // whichever class is under test.
    if (GetParam().kind == StripKind::kShell) {
      strip_ = std::make_unique<CountedStrip<CKivDesk_Wnd_Tab>>(&paints_, passThrough);
    } else {
      strip_ = std::make_unique<CountedStrip<CKivDesk_Wnd_TabF10>>(&paints_, passThrough);
    }
    CreateTab(*strip_, kWidth);
    SetItems(*strip_, texts);
    Pump();
    // The counter is reset only after the first paint has been pumped, so Paints() counts only
    // what the case's own actions cause.
    paints_ = 0;
    return *strip_;
  }
  int Paints() const { return paints_; }
  using TabStripTest::Click;
  using TabStripTest::FaceHeight;
  using TabStripTest::ItemRect;
  using TabStripTest::OnScreen;
  using TabStripTest::Pump;
  using TabStripTest::Selections;
  using TabStripTest::SkinPixel;
  using TabStripTest::StripPixel;
  using WindowTest::Screen;
  // A case sets the parent's hit-test answer before Make to see where a passed-through press
  // lands.
  TestWnd* Parent() { return parent_; }

 private:
  int paints_ = 0;
  std::unique_ptr<CKivDesk_Wnd_Tab> strip_;
};

using Posts = std::vector<std::pair<WPARAM, LPARAM>>;
// Item 2 has an empty caption, so it takes no room and can never be chosen; the other three are
// captioned.
const std::vector<const char*> kFourItems = {"公司概况", "财务数据", "", "股东研究"};

// Built once on first use; each body takes the fixture by reference and gets its strip from Make.
const std::vector<std::pair<std::string, SharedCaseBody>>& SharedCases() {
  static const std::vector<std::pair<std::string, SharedCaseBody>> cases = {
      {"a_press_on_another_captioned_item_selects_it_posts_once_and_repaints",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         // A press at the centre of item 3 must select it, post exactly one (kMainTabId, 3) pair,
         // repaint once, and draw the item's left edge (x = left + 1, y = 1) with the selected
         // skin.
         t.Click(strip, t.ItemRect(strip, 3).CenterPoint());
         EXPECT_EQ(strip.GetCurSel(), 3);
         EXPECT_EQ(t.Selections(), (Posts{{kMainTabId, 3}}));
         EXPECT_EQ(t.Paints(), 1);
         EXPECT_EQ(t.StripPixel(strip, t.ItemRect(strip, 3).left + 1, 1),
                   SharedStripTest::SkinPixel(kIdbTabSelected, 0, 1));
       }},
      {"a_press_on_the_current_item_posts_nothing_and_does_not_repaint",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         // SetCurSel answers the index it set, or -1 when it refuses.
         ASSERT_EQ(strip.SetCurSel(1), 1);
         t.Click(strip, t.ItemRect(strip, 1).CenterPoint());
         EXPECT_EQ(strip.GetCurSel(), 1);
         EXPECT_TRUE(t.Selections().empty());
         EXPECT_EQ(t.Paints(), 0);
       }},
      {"a_press_where_no_captioned_item_lies_posts_nothing",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         // At x = 595, y = 8 the press falls right of every captioned item.
         t.Click(strip, CPoint(SharedStripTest::kWidth - 5, 8));
         EXPECT_TRUE(t.ItemRect(strip, 2).IsRectEmpty()) << "an item without caption takes no room";
         EXPECT_EQ(strip.GetCurSel(), 0);
         EXPECT_TRUE(t.Selections().empty());
         EXPECT_EQ(t.Paints(), 0);
       }},
      {"an_item_emptied_after_painting_is_no_longer_chosen_where_it_was",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         const CPoint place = t.ItemRect(strip, 1).CenterPoint();
         // The first press comes before any repaint, yet the emptied item must not be chosen. The
         // second press follows a repaint that also empties item 3 through a null caption.
         ASSERT_EQ(strip.SetItemText(1, ""), 1);
         t.Click(strip, place);
         ASSERT_EQ(strip.SetItemText(3, nullptr), 3);
         strip.Invalidate();
         t.Pump();
         t.Click(strip, place);
         EXPECT_EQ(strip.GetCurSel(), 0);
         EXPECT_TRUE(t.Selections().empty());
       }},
      {"emptying_keeps_the_old_selection_and_refuses_every_index",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         ASSERT_EQ(strip.SetCurSel(3), 3);
         // A count of 0 leaves GetCurSel at the stale 3 but refuses every index. A count of -1
         // changes nothing either.
         strip.SetItemCount(0);
         EXPECT_EQ(strip.GetItemCount(), 0);
         EXPECT_EQ(strip.GetCurSel(), 3);
         EXPECT_EQ(strip.SetCurSel(0), -1);
         EXPECT_EQ(strip.SetItemText(0, "公司概况"), -1);
         strip.SetItemCount(-1);
         EXPECT_EQ(strip.GetCurSel(), 3);
         strip.Invalidate();
         t.Pump();
         // With no items, x = 0, 300 and 599 all show the normal skin, so no item is drawn as
         // selected.
         for (int x : {0, 300, SharedStripTest::kWidth - 1}) {
           EXPECT_EQ(t.StripPixel(strip, x, 1), SharedStripTest::SkinPixel(kIdbTabNormal, 0, 1)) << x;
         }
         t.Click(strip, CPoint(20, 8));
         EXPECT_TRUE(t.Selections().empty());
         // A new count starts again at item 0.
         strip.SetItemCount(2);
         EXPECT_EQ(strip.GetCurSel(), 0);
       }},
      {"out_of_range_indexes_are_refused_and_change_nothing",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         ASSERT_EQ(strip.SetCurSel(1), 1);
         // The index 4 is one past the last item. INT_MIN and INT_MAX test the range check at both
         // extremes.
         for (int index : {-1, 4, INT_MIN, INT_MAX}) {
           EXPECT_EQ(strip.SetItemText(index, "坏"), -1) << index;
           EXPECT_EQ(strip.SetCurSel(index), -1) << index;
         }
         EXPECT_EQ(strip.GetCurSel(), 1);
         EXPECT_EQ(strip.SetItemText(3, "股东"), 3);
         EXPECT_EQ(strip.SetCurSel(3), 3);
       }},
      {"pass_through_lets_a_press_on_the_empty_area_reach_the_parent",
       [](SharedStripTest& t) {
         // With the parent answering HTCAPTION, a press the strip passes through drags the parent.
         // Dragging by (10, 20) from 20 px inside the right end moves the parent by exactly that,
         // while a press on an item still selects it.
         t.Parent()->hitTest = HTCAPTION;
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems, TRUE);
         CRect before;
         t.Parent()->GetWindowRect(&before);
         const CPoint empty = SharedStripTest::OnScreen(strip, CPoint(SharedStripTest::kWidth - 20, 8));
         t.Screen().Drag(empty, CPoint(empty.x + 10, empty.y + 20), 2);
         t.Pump();
         CRect after;
         t.Parent()->GetWindowRect(&after);
         EXPECT_EQ(after.TopLeft(), CPoint(before.left + 10, before.top + 20));
         t.Click(strip, t.ItemRect(strip, 1).CenterPoint());
         EXPECT_EQ(t.Selections(), (Posts{{kMainTabId, 1}}));
       }},
      {"a_resize_rebuilds_the_picture_at_the_new_width",
       [](SharedStripTest& t) {
         CKivDesk_Wnd_Tab& strip = t.Make(kFourItems);
         // The strip widens from 600 to 900 px. The pixels at 610 and 899, past the old width,
         // must show the normal skin, and item 0 still shows as selected at x = 1.
         strip.MoveWindow(0, 0, 900, SharedStripTest::FaceHeight());
         t.Pump();
         for (int x : {SharedStripTest::kWidth + 10, 899}) {
           EXPECT_EQ(t.StripPixel(strip, x, 1), SharedStripTest::SkinPixel(kIdbTabNormal, 0, 1)) << x;
         }
         EXPECT_EQ(t.StripPixel(strip, 1, 1), SharedStripTest::SkinPixel(kIdbTabSelected, 0, 1));
       }},
  };
  return cases;
}

// Each shared case becomes two instances, shell_ then f10_, one for each strip class.
std::vector<SharedCase> BothStrips() {
  std::vector<SharedCase> all;
  for (const auto& [name, body] : SharedCases()) {
    all.push_back(SharedCase{"shell_" + name, StripKind::kShell, body});
    all.push_back(SharedCase{"f10_" + name, StripKind::kF10, body});
  }
  return all;
}

TEST_P(SharedStripTest, AnswersAsTheSharedItemsSay) { GetParam().body(*this); }

INSTANTIATE_TEST_SUITE_P(Strips, SharedStripTest, ::testing::ValuesIn(BothStrips()), CaseName());

}  // namespace
}  // namespace test
}  // namespace kiv
