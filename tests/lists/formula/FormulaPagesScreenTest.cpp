// Pages 10 and 11 on the real SDL display under Xvfb, once each: the
// formula page's buttons over its pictures with a scan's rows in its list,
// and the investment page's three bands.
#include <gtest/gtest.h>

#include <memory>

#include "lists/invest/KivDesk_Wnd_Invesment.h"
#include "tests/lists/formula/FormulaPickingTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv::test {
namespace {

class FormulaPagesScreenTest : public FormulaPageTest {
 protected:
  void TearDown() override {
    ClosePanel();
    if (invest_) invest_->DestroyWindow();
    invest_.reset();
    ResetWindowSystemForTesting();  // every window goes before the display
    screen_.Close();
    FormulaPageTest::TearDown();
  }
  bool ParentAtSetUp() override { return false; }  // the display first, then the windows

  XvfbScreen screen_;
  std::unique_ptr<CKivDesk_Wnd_Invesment> invest_;
};

TEST_F(FormulaPagesScreenTest, ShowsTheFormulaPageWithItsPicksThenTheInvestmentPage) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(800, 600));
  OpenParent();
  OpenPanel(CRect(0, 0, 700, 400));
  ServeFirstShares(20);
  Scan(0x10);
  ASSERT_FALSE(ShownRows().empty());
  Pump();

  CRect button;
  panel_->Button(0)->GetWindowRect(&button);
  CRect list;
  List().GetWindowRect(&list);
  const CRect area = List().RowsArea();
  // The first row's code cell: digits over the even row's colour.
  const CRect firstCode(list.left + 40, list.top + area.top, list.left + 110, list.top + area.top + List().RowHeight());
  CRect below;
  panel_->Picture(2)->GetWindowRect(&below);
  const CPoint empty(below.left + 5, below.bottom + 20);  // under the pictures: the panel's own back
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return s.CountUnlike(button, CKivListCtrl::kEvenRow) > 100 &&
               s.CountUnlike(firstCode, CKivListCtrl::kEvenRow) > 10 && NearColour(s.Pixel(empty.x, empty.y), 0x0F0F0F);
      },
      &shot, "formula-page"));

  ClosePanel();
  invest_ = std::make_unique<CKivDesk_Wnd_Invesment>();
  ASSERT_TRUE(
      invest_->CreatePage("CKivDesk_Wnd_Invesment", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 450), parent_, 70001));
  Pump();
  CPoint origin(0, 0);
  invest_->ClientToScreen(&origin);
  SIZE title{};
  ASSERT_TRUE(res::DeskResources().BitmapSize(kIdbInvestTitleFirst, &title));
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        for (int top : {0, 150, 300}) {  // the bands of a 450-pixel page
          if (!NearColour(s.Pixel(origin.x + 590, origin.y + top + 2), CKivDesk_Wnd_Invesment::kTitleStrip))
            return false;
          // The rule under each band's title.
          if (!NearColour(s.Pixel(origin.x + 590, origin.y + top + title.cy), CKivDesk_Wnd_Invesment::kRule))
            return false;
          if (s.CountUnlike(CRect(origin.x, origin.y + top + 2, origin.x + title.cx, origin.y + top + title.cy - 2),
                            CKivDesk_Wnd_Invesment::kTitleStrip) < 100)
            return false;
        }
        return true;
      },
      &shot, "investment-page"));
}

}  // namespace
}  // namespace kiv::test
