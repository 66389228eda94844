// The bitmap button: loads its bitmaps from the installed resources, sizes
// itself to the up bitmap, and shows the bitmap of its state when its
// parent leaves the drawing to it. Also the classic system colours that
// controls start from.
#include "platform/ui/BitmapButton.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/DC.h"
#include "res/ResourceTables.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/SkinPixels.h"

namespace kiv::test {
namespace {

// Skin ids from the desk resources that SetUp installs; SizesItselfToTheUpBitmap relies on the up
// skin being 110 by 40.
constexpr UINT kButtonUpSkin = 136;    // 110 x 40
constexpr UINT kButtonDownSkin = 144;  // the same size, another picture
constexpr UINT kButtonFocusSkin = 319;
constexpr UINT kButtonDisabledSkin = 238;

// Each test gets the desk resources and a visible 350 by 250 parent filled with a dark colour, so
// button pixels can be told apart from the background.
class BitmapButtonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    res::UseDeskResources();
    parent_ = Top("parent", CRect(50, 50, 400, 300));
    parent_->fill = 0x202020;
  }
  // Converts a client point of the button to screen coordinates and reads the screen there, so it
  // can be compared with SkinPixel at the same point of the bitmap.
  COLORREF ButtonPixel(CWnd& button, int x, int y) {
    CPoint p(x, y);
    button.ClientToScreen(&p);
    return Screen().ScreenPixel(p.x, p.y);
  }
  TestWnd* parent_ = nullptr;
};

TEST_F(BitmapButtonTest, LoadsItsBitmapsAndFailsOnAMissingOne) {
  ScopedWindow<CBitmapButton> b;
  EXPECT_TRUE(b.LoadBitmaps(kButtonUpSkin, kButtonDownSkin));
  EXPECT_TRUE(b.LoadBitmaps(kButtonUpSkin, kButtonDownSkin, kButtonFocusSkin, kButtonDisabledSkin));
  // 59999 and 0 name no bitmap. A missing down bitmap fails the load even when the up bitmap
  // exists.
  EXPECT_FALSE(b.LoadBitmaps(59999));
  EXPECT_FALSE(b.LoadBitmaps(kButtonUpSkin, 59999)) << "a named bitmap that is missing fails the load";
  EXPECT_FALSE(b.LoadBitmaps(0));
}

TEST_F(BitmapButtonTest, SizesItselfToTheUpBitmap) {
  ScopedWindow<CBitmapButton> b;
  // Created at 20 by 10 so that SizeToContent visibly changes the size.
  ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 25, 15), parent_, 7));
  ASSERT_TRUE(b.LoadBitmaps(kButtonUpSkin, kButtonDownSkin));
  b.SizeToContent();
  CRect r;
  b.GetClientRect(&r);
  // 110 by 40 comes from the up bitmap, not from the rectangle the button was created with.
  EXPECT_EQ(r.Width(), 110);
  EXPECT_EQ(r.Height(), 40);
}

// The states are applied in the order focus, disable, press, and the button must then show the
// bitmap named by shown.
struct StateCase {
  std::string name;
  bool pressed, focused, disabled;
  bool withOthers;  // focus and disabled bitmaps loaded
  UINT shown;
};

class BitmapButtonStates : public BitmapButtonTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(BitmapButtonStates, ShowsTheBitmapOfItsState) {
  const StateCase& c = GetParam();
  ScopedWindow<CBitmapButton> b;
  ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 120, 50), parent_, 7));
  ASSERT_TRUE(c.withOthers ? b.LoadBitmaps(kButtonUpSkin, kButtonDownSkin, kButtonFocusSkin, kButtonDisabledSkin)
                           : b.LoadBitmaps(kButtonUpSkin, kButtonDownSkin));
  if (c.focused) b.SetFocus();
  // With only two bitmaps loaded, focus and disabled have nothing of their own to show and fall
  // back to the up bitmap.
  if (c.disabled) b.EnableWindow(FALSE);
  if (c.pressed) b.SetState(TRUE);
  // Lets the owner-drawn paint reach the screen before any pixel is read.
  Pump();
  // A corner, the middle and a point near the far corner, all inside the 110 by 40 bitmap.
  for (CPoint p : {CPoint(1, 1), CPoint(55, 20), CPoint(108, 38)}) {
    EXPECT_EQ(ButtonPixel(b, p.x, p.y), SkinPixel(c.shown, p.x, p.y)) << p.x << "," << p.y;
  }
}

// Pressed shows the down bitmap even with focus. Focused and disabled show their own bitmaps only
// when those were loaded, else the up bitmap.
INSTANTIATE_TEST_SUITE_P(
    States, BitmapButtonStates,
    ::testing::Values(StateCase{"up", false, false, false, true, kButtonUpSkin},
                      StateCase{"pressed", true, false, false, true, kButtonDownSkin},
                      StateCase{"pressed_and_focused", true, true, false, true, kButtonDownSkin},
                      StateCase{"focused", false, true, false, true, kButtonFocusSkin},
                      StateCase{"focused_without_focus_bitmap", false, true, false, false, kButtonUpSkin},
                      StateCase{"disabled", false, false, true, true, kButtonDisabledSkin},
                      StateCase{"disabled_without_disabled_bitmap", false, false, true, false, kButtonUpSkin}),
    CaseName());

// COLORREF values are 0x00BBGGRR, so the info background reads 0xE1FFFF. Indices -1 and 1000 are
// out of range and give 0.
TEST(SystemColours, AreTheClassicScheme) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0x000000u);
  EXPECT_EQ(GetSysColor(COLOR_INFOTEXT), 0x000000u);
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), 0xE1FFFFu);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0x808080u);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(1000), 0u);
}

}  // namespace
}  // namespace kiv::test
