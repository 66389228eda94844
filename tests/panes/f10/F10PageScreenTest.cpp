// The main dialog's F10 page on the real SDL display under Xvfb, once: the
// first section's text in the edit's yellow and 600202's quote line in the
// panel's corner.
#include <gtest/gtest.h>

#include "tests/panes/f10/F10PageTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv::test {
namespace {

class F10PageScreenTest : public F10PageTest {
 protected:
  void TearDown() override {
    service_.Shutdown();
    if (page_) page_->DestroyWindow();
    page_.reset();
    ResetWindowSystemForTesting();  // every window goes before the display
    screen_.Close();
    F10PageTest::TearDown();
  }
  static int Count(const Screenshot& s, const CRect& box, std::initializer_list<COLORREF> colours) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        for (COLORREF c : colours) n += s.Pixel(x, y) == c ? 1 : 0;
      }
    }
    return n;
  }
  XvfbScreen screen_;
};

TEST_F(F10PageScreenTest, ShowsTheFirstSectionAndTheQuoteOnTheSdlDisplay) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(1500, 600));
  WriteText(standin::F10LocalPageText());
  CKivDesk_F10Wnd& page = OpenPage();
  ShowPage();
  BS5Record record{};
  ASSERT_TRUE(PumpUntil([&] { return page.QuotePanel()->CopyRecord(record); }, 60000));
  page.QuotePanel()->Invalidate(FALSE);
  EXPECT_EQ(EditText(), Section("最新提示"));
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        // The text; the price, and right of it the change and rate in the
        // same colour.
        return Count(s, CRect(0, 120, 600, 300), {kF10PageEditText}) > 50 &&
               Count(s, CRect(100, 1, 190, 65), {kRise, kFall, kText}) > 20 &&
               Count(s, CRect(195, 1, 298, 65), {kRise, kFall, kText}) > 40;
      },
      &shot));
}

}  // namespace
}  // namespace kiv::test
