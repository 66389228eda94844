// Mouse routing through WM_NCHITTEST (pass-through, caption moves, capture,
// double-clicks, wheel), keys, text and input-method results, focus and
// activation, cursors; which messages are presses of a mouse button.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/InputMessages.h"
#include "platform/core/WindowSystem.h"
#include "platform/gdi/Rgn.h"
#include "tests/platform/core/WindowTestSupport.h"

namespace kiv {
namespace test {
namespace {

class InputTest : public WindowTest {
 protected:
  void SetUp() override { WindowTest::SetUp(); }
  std::vector<std::string> Clicked() { return Who(WM_LBUTTONDOWN); }
};

TEST(InputMessagesTest, APressIsAButtonsDownOrDoubleClickOverTheClientAreaOrTheFrame) {
  struct Case {
    UINT message;
    bool press;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, true},   {WM_LBUTTONDBLCLK, true},   {WM_RBUTTONDOWN, true},   {WM_RBUTTONDBLCLK, true},
      {WM_MBUTTONDOWN, true},   {WM_MBUTTONDBLCLK, true},   {WM_NCLBUTTONDOWN, true}, {WM_NCLBUTTONDBLCLK, true},
      {WM_NCRBUTTONDOWN, true}, {WM_NCRBUTTONDBLCLK, true}, {WM_NCMBUTTONDOWN, true}, {WM_NCMBUTTONDBLCLK, true},
      {WM_MOUSEMOVE, false},    {WM_NCMOUSEMOVE, false},    {WM_LBUTTONUP, false},    {WM_RBUTTONUP, false},
      {WM_MBUTTONUP, false},    {WM_NCLBUTTONUP, false},    {WM_MOUSEWHEEL, false},   {WM_KEYDOWN, false},
      {WM_SYSKEYDOWN, false},   {WM_CHAR, false},           {WM_PAINT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(IsMouseButtonPress(c.message), c.press);
  }
}

TEST_F(InputTest, ClickGoesToTheDeepestChildInClientCoordinates) {
  TestWnd* top = Top("top", CRect(100, 100, 300, 300));
  TestWnd* c = Child(top, "c", CRect(10, 10, 110, 110));
  Child(c, "g", CRect(50, 50, 60, 60));
  Pump();
  Screen().Click(Pt(125, 130));
  Pump();
  auto down = Of("c", WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 15);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 20);
  EXPECT_TRUE(down[0].wParam & MK_LBUTTON);
  auto up = Of("c", WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_FALSE(up[0].wParam & MK_LBUTTON);
}

struct PassCase {
  const char* name;
  LRESULT upperAnswer;
  const char* receiver;
};

class HitTestPassThroughTest : public InputTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(HitTestPassThroughTest, TransparentAnswerPassesThePointToTheWindowBeneath) {
  const PassCase& c = GetParam();
  TestWnd* top = Top("top", CRect(0, 0, 200, 200));
  Child(top, "lower", CRect(0, 0, 100, 100));
  TestWnd* upper = Child(top, "upper", CRect(50, 50, 150, 150));
  upper->hitTest = c.upperAnswer;
  Pump();
  Screen().Click(Pt(75, 75));    // over both children
  Screen().Click(Pt(125, 125));  // over upper and the parent only
  Pump();
  std::vector<std::string> expected{c.receiver, c.upperAnswer == HTTRANSPARENT ? "top" : c.receiver};
  EXPECT_EQ(Clicked(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitTestPassThroughTest,
                         ::testing::Values(PassCase{"client", HTCLIENT, "upper"},
                                           PassCase{"transparent", HTTRANSPARENT, "lower"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, TransparentTopLevelPassesTheClickToTheWindowBelow) {
  Top("below", CRect(0, 0, 100, 100));
  TestWnd* above = Top("above", CRect(0, 0, 100, 100));
  above->hitTest = HTTRANSPARENT;
  Pump();
  Screen().Click(Pt(50, 50));
  Pump();
  EXPECT_EQ(Clicked(), std::vector<std::string>{"below"});
}

TEST_F(InputTest, ClickOutsideAWindowRegionReachesTheWindowBeneath) {
  Top("below", CRect(0, 0, 100, 100));
  TestWnd* shaped = Top("shaped", CRect(0, 0, 100, 100));
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 50, 100);
  shaped->SetWindowRgn(rgn, TRUE);
  Pump();
  Screen().Click(Pt(25, 50));
  Screen().Click(Pt(75, 50));
  Pump();
  EXPECT_EQ(Clicked(), (std::vector<std::string>{"shaped", "below"}));
}

TEST_F(InputTest, CaptionHitStartsTheMoveLoopWhichFollowsTheMouse) {
  TestWnd* w = Top("w", CRect(100, 100, 300, 200));
  w->hitTest = HTCAPTION;
  Pump();
  Screen().Drag(Pt(150, 150), Pt(180, 110), 3);
  Pump();
  CRect r;
  w->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(130, 60, 330, 160));
  EXPECT_EQ(Of("w", WM_NCLBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of("w", WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(Of("w", WM_ENTERSIZEMOVE).size(), 1u);
  EXPECT_EQ(Of("w", WM_EXITSIZEMOVE).size(), 1u);
  EXPECT_TRUE(Clicked().empty());
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) < 0);
}

TEST_F(InputTest, PostedCaptionPressFromAButtonDownHandlerMovesTheTopLevelWindow) {
  TestWnd* top = Top("top", CRect(100, 100, 300, 300));
  TestWnd* c = Child(top, "c", CRect(0, 0, 100, 100));
  c->hook = [&](UINT msg, WPARAM, LPARAM lp, LRESULT*) {
    // Programs post their client point; the move follows the cursor anyway.
    if (msg == WM_LBUTTONDOWN) top->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, lp);
    return false;
  };
  Pump();
  Screen().Drag(Pt(110, 110), Pt(150, 130), 2);
  Pump();
  CRect r;
  top->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(140, 120, 340, 320));
}

TEST_F(InputTest, APostedCaptionPressReachedAfterThePointerMovedMovesFromWhereTheButtonWentDown) {
  // A busy thread can route the pointer's first moves before it reaches the
  // caption press its button-down handler posted: the window still follows
  // the pointer from the press, catching up with the moves it missed.
  TestWnd* top = Top("top", CRect(100, 100, 300, 300));
  Pump();
  Screen().PressButton(Pt(110, 110));
  Pump();
  Screen().MoveMouse(Pt(150, 130));
  Pump();
  top->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
  Screen().ReleaseButton(Pt(160, 140));
  Pump();
  CRect r;
  top->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(150, 130, 350, 330));
  EXPECT_EQ(Of("top", WM_EXITSIZEMOVE).size(), 1u);
}

TEST_F(InputTest, APostedCaptionPressQueuedBehindOtherPostsStillTakesTheDragThatFollows) {
  // The whole drag arrives while the press is handled, and another post
  // goes ahead of the caption press: the move and the release wait for the
  // loop the caption press starts, and the window follows them.
  TestWnd* top = Top("top", CRect(100, 100, 300, 300));
  TestWnd* c = Child(top, "c", CRect(0, 0, 100, 100));
  c->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_LBUTTONDOWN) {
      Screen().MoveMouse(Pt(150, 130));
      Screen().ReleaseButton(Pt(150, 130));
      top->PostMessage(WM_USER, 0, 0);
      top->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
    }
    return false;
  };
  Pump();
  Screen().PressButton(Pt(110, 110));
  Pump();
  CRect r;
  top->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(140, 120, 340, 320));
  EXPECT_EQ(Of("top", WM_EXITSIZEMOVE).size(), 1u);
  EXPECT_TRUE(Of("c", WM_LBUTTONUP).empty()) << "the move loop took the release";
}

TEST_F(InputTest, PostedCaptionPressAfterTheButtonWentUpDoesNothing) {
  TestWnd* w = Top("w", CRect(100, 100, 300, 300));
  Pump();
  Screen().Click(Pt(150, 150));
  Pump();
  w->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(150, 150));
  Pump();
  CRect r;
  w->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100, 100, 300, 300));
  EXPECT_TRUE(Of("w", WM_ENTERSIZEMOVE).empty());
}

TEST_F(InputTest, ACaptionPressReachedAfterItsDragEndedMovesTheWindowByTheDrag) {
  // A posted run long enough to give queued input its turn ahead of the
  // posts (a busy thread): the press, the pointer's move and the release
  // are all routed before the caption press the press's handler posted.
  TestWnd* top = Top("top", CRect(100, 100, 300, 300));
  TestWnd* c = Child(top, "c", CRect(0, 0, 100, 100));
  c->hook = [&](UINT msg, WPARAM, LPARAM lp, LRESULT*) {
    if (msg == WM_LBUTTONDOWN) top->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, lp);
    return false;
  };
  top->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_USER) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return false;
  };
  Pump();
  top->PostMessage(WM_USER, 0, 0);
  Screen().PressButton(Pt(110, 110));
  Screen().MoveMouse(Pt(150, 130));
  Screen().ReleaseButton(Pt(150, 130));
  Pump();
  CRect r;
  top->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(140, 120, 340, 320));
  EXPECT_EQ(Of("top", WM_EXITSIZEMOVE).size(), 1u);
  // A caption press posted later, with no press of its own, moves nothing.
  top->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
  Pump();
  top->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(140, 120, 340, 320));
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageUntilReleased) {
  TestWnd* top = Top("top", CRect(0, 0, 400, 400));
  TestWnd* button = Child(top, "button", CRect(10, 10, 50, 50));
  button->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_LBUTTONDOWN) button->SetCapture();
    if (msg == WM_LBUTTONUP) ReleaseCapture();
    return false;
  };
  Pump();
  Screen().PressButton(Pt(20, 20));
  Screen().MoveMouse(Pt(200, 5));
  Screen().ReleaseButton(Pt(200, 5));
  Screen().MoveMouse(Pt(210, 5));
  Pump();
  auto moves = Of("button", WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 190);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -5);
  EXPECT_EQ(Of("button", WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(Of("button", WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(Of("top", WM_MOUSEMOVE).size(), 1u);  // after the release
  EXPECT_EQ(GetCapture(), nullptr);
}

// A window TrackMouseEvent watches hears WM_MOUSELEAVE once, when the
// pointer goes to another window (a sibling, its parent) or off every
// window; moves inside it keep the watch, a cancel ends it, and a window
// never watched hears nothing.
TEST_F(InputTest, ATrackedWindowHearsThePointerLeaveItOnce) {
  TestWnd* top = Top("top", CRect(0, 0, 400, 400));
  TestWnd* a = Child(top, "a", CRect(10, 10, 110, 110));
  Child(top, "b", CRect(200, 10, 300, 110));
  auto track = [&](DWORD flags) {
    TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), flags, a->m_hWnd, 0};
    EXPECT_TRUE(::TrackMouseEvent(&t));
  };
  a->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_MOUSEMOVE) track(TME_LEAVE);
    return false;
  };
  Pump();
  struct Step {
    const char* name;
    CPoint to;
    size_t leaves;  // heard by a so far
  };
  const Step steps[] = {
      {"into a", Pt(20, 20), 0},          {"inside a", Pt(60, 60), 0},           {"to its sibling", Pt(250, 50), 1},
      {"on the sibling", Pt(260, 60), 1}, {"back into a", Pt(20, 20), 1},        {"to the parent", Pt(150, 200), 2},
      {"back again", Pt(20, 20), 2},      {"off every window", Pt(600, 500), 3}, {"still off", Pt(610, 500), 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Screen().MoveMouse(step.to);
    Pump();
    Pump();
    EXPECT_EQ(Of("a", WM_MOUSELEAVE).size(), step.leaves);
  }
  EXPECT_TRUE(Of("b", WM_MOUSELEAVE).empty());
  EXPECT_TRUE(Of("top", WM_MOUSELEAVE).empty());

  // A cancelled watch says nothing.
  Screen().MoveMouse(Pt(20, 20));
  Pump();
  a->hook = nullptr;
  track(TME_CANCEL | TME_LEAVE);
  Screen().MoveMouse(Pt(250, 50));
  Pump();
  Pump();
  EXPECT_EQ(Of("a", WM_MOUSELEAVE).size(), 3u);
  TRACKMOUSEEVENT hover{sizeof(TRACKMOUSEEVENT), 0, a->m_hWnd, 0};
  EXPECT_FALSE(::TrackMouseEvent(&hover)) << "hover tracking is not offered";
}

TEST_F(InputTest, TwoQuickClicksMakeADoubleClickAndAThirdStartsOver) {
  Top("w", CRect(0, 0, 100, 100));
  Pump();
  Screen().Click(Pt(10, 10));
  Screen().Click(Pt(11, 11));
  Screen().Click(Pt(11, 11));
  Pump();
  EXPECT_EQ(Of("w", WM_LBUTTONDOWN).size(), 2u);
  EXPECT_EQ(Of("w", WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(InputTest, SlowOrDistantSecondClicksAreNotDoubleClicks) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_LBUTTONUP) clock_.Advance(GetDoubleClickTime() + 1);
    return false;
  };
  Pump();
  Screen().Click(Pt(10, 10));
  Screen().Click(Pt(10, 10));
  Pump();
  w->hook = nullptr;
  Screen().Click(Pt(10, 10));
  Screen().Click(Pt(30, 30));
  Pump();
  EXPECT_EQ(Of("w", WM_LBUTTONDOWN).size(), 4u);
  EXPECT_TRUE(Of("w", WM_LBUTTONDBLCLK).empty());
}

// A screen that tells when each button was pressed (the X server's time):
// the presses' own times decide, not when a busy UI thread handled them.
TEST_F(InputTest, TimedPressesAreDoubleClicksByTheirOwnTimes) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_LBUTTONUP) clock_.Advance(GetDoubleClickTime() + 1);  // a slow handler
    return false;
  };
  Pump();
  const auto click = [&](uint32_t pressedMs) {
    for (auto kind : {kiv::win::InputEvent::kButtonDown, kiv::win::InputEvent::kButtonUp}) {
      kiv::win::InputEvent e;
      e.kind = kind;
      e.screen = Pt(10, 10);
      e.timed = true;
      e.timeMs = pressedMs;
      kiv::win::PushInput(e);
    }
  };
  // 80 ms apart as pressed, though handled far apart; the screen's clock
  // wrapping between them.
  click(0xFFFFFFF0u);
  click(0x40u);
  Pump();
  EXPECT_EQ(Of("w", WM_LBUTTONDBLCLK).size(), 1u);
  // Pressed too far apart, though handled at once.
  w->hook = nullptr;
  click(1000);
  click(1000 + GetDoubleClickTime() + 1);
  Pump();
  EXPECT_EQ(Of("w", WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(Of("w", WM_LBUTTONDOWN).size(), 3u);
}

TEST_F(InputTest, WheelGoesToTheFocusWindowWithDeltaAndScreenPoint) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  TestWnd* list = Child(top, "list", CRect(0, 0, 50, 50));
  list->SetFocus();
  Pump();
  Screen().Wheel(Pt(70, 80), -WHEEL_DELTA);
  Pump();
  auto wheel = Of("list", WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 70);
  EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 80);
  // Unhandled, it goes up to the parent.
  EXPECT_EQ(Of("top", WM_MOUSEWHEEL).size(), 1u);
}

struct KeyCase {
  const char* name;
  std::vector<UINT> held;
  UINT vk;
  UINT expected;
};

class KeyRoutingTest : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRoutingTest, KeyDownArrivesAsTheRightMessage) {
  const KeyCase& c = GetParam();
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->SetFocus();
  for (UINT vk : c.held) Screen().KeyDown(vk);
  Screen().KeyDown(c.vk);
  Pump();
  ASSERT_FALSE(log_.empty());
  std::vector<UINT> keys;
  for (auto& r : log_) {
    if ((r.msg == WM_KEYDOWN || r.msg == WM_SYSKEYDOWN) && r.wParam == c.vk) keys.push_back(r.msg);
  }
  EXPECT_EQ(keys, std::vector<UINT>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyRoutingTest,
                         ::testing::Values(KeyCase{"letter", {}, 'A', WM_KEYDOWN},
                                           KeyCase{"escape", {}, VK_ESCAPE, WM_KEYDOWN},
                                           KeyCase{"f5", {}, VK_F5, WM_KEYDOWN},
                                           KeyCase{"f10", {}, VK_F10, WM_SYSKEYDOWN},
                                           KeyCase{"alt_letter", {VK_MENU}, 'X', WM_SYSKEYDOWN},
                                           KeyCase{"ctrl_letter", {VK_CONTROL}, 'C', WM_KEYDOWN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, KeysGoToTheFocusWindowAndGetKeyStateFollowsRetrievedMessages) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  TestWnd* edit = Child(top, "edit", CRect(0, 0, 50, 20));
  edit->SetFocus();
  SHORT during = 0;
  edit->hook = [&](UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg == WM_KEYDOWN && wp == VK_SHIFT) during = GetKeyState(VK_SHIFT);
    return false;
  };
  Screen().KeyDown(VK_SHIFT);
  Pump();
  EXPECT_LT(during, 0);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  Screen().KeyUp(VK_SHIFT);
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(Of("edit", WM_KEYUP).size(), 1u);
  EXPECT_TRUE(Of("top", WM_KEYDOWN).empty());
}

// A window made in an owner while its modal pop-up runs (a view another
// program's request opened) asks for the focus: the owner is disabled, so
// the keyboard stays with the pop-up, and the key that closes it gets
// there.
TEST_F(InputTest, AWindowInsideADisabledOwnerTakesNoFocusFromItsModalPopup) {
  TestWnd* main = Top("main", CRect(0, 0, 400, 300));
  main->SetFocus();
  main->EnableWindow(FALSE);
  TestWnd* popup = Top("popup", CRect(250, 100, 400, 300), WS_POPUP | WS_VISIBLE, 0, main);
  TestWnd* edit = Child(popup, "edit", CRect(0, 0, 150, 22));
  edit->SetFocus();
  TestWnd* view = Child(main, "view", CRect(10, 10, 100, 100));
  EXPECT_EQ(::SetFocus(view->m_hWnd), nullptr);
  EXPECT_EQ(::SetFocus(main->m_hWnd), nullptr);
  EXPECT_EQ(CWnd::GetFocus(), edit);
  EXPECT_EQ(CWnd::GetActiveWindow(), popup);
  Screen().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Of("edit", WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(Of("view", WM_KEYDOWN).empty());
  // Enabled again, the owner's windows take it as before.
  main->EnableWindow(TRUE);
  popup->DestroyWindow();
  view->SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), view);
}

TEST_F(InputTest, ReturnKeyAlsoGivesACarriageReturnCharacter) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->SetFocus();
  Screen().PressKey(VK_RETURN);
  Pump();
  auto chars = Of("w", WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, 13u);
}

// A character typed with Alt held (Alt+Space, Alt+A) comes as WM_SYSCHAR:
// a window that takes text (the main window's search box opens on a typed
// character) gets none of it. A plain key gives WM_CHAR.
TEST_F(InputTest, ACharacterTypedWithAltHeldIsASystemCharacter) {
  struct Case {
    const char* name;
    std::vector<UINT> held;
    UINT vk;
    const char* text;
    UINT message;
  };
  const Case cases[] = {
      {"Alt+Space", {VK_MENU}, VK_SPACE, " ", WM_SYSCHAR},
      {"Alt+A", {VK_MENU}, 'A', "a", WM_SYSCHAR},
      {"Space", {}, VK_SPACE, " ", WM_CHAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    TestWnd* w = Top("w", CRect(0, 0, 100, 100));
    w->SetFocus();
    for (UINT vk : c.held) Screen().KeyDown(vk);
    Screen().KeyDown(c.vk);
    Screen().TypeText(c.text);
    Screen().KeyUp(c.vk);
    for (UINT vk : c.held) Screen().KeyUp(vk);
    Pump();
    const UINT other = c.message == WM_CHAR ? WM_SYSCHAR : WM_CHAR;
    ASSERT_EQ(Of("w", c.message).size(), 1u);
    EXPECT_EQ(Of("w", c.message)[0].wParam, static_cast<WPARAM>(static_cast<unsigned char>(c.text[0])));
    EXPECT_TRUE(Of("w", other).empty());
    w->DestroyWindow();
  }
}

TEST_F(InputTest, GbkTextArrivesAsCharBytesLeadByteFirst) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->SetFocus();
  Screen().TypeText("a中");
  Pump();
  std::vector<WPARAM> bytes;
  for (auto& r : Of("w", WM_CHAR)) bytes.push_back(r.wParam);
  EXPECT_EQ(bytes, (std::vector<WPARAM>{'a', 0xD6, 0xD0}));
}

// A press whose handling gives the focus to another window (a search pop-up
// opened by the first digit typed) keeps its character: it goes where the
// press went, and the next key goes to the new focus.
TEST_F(InputTest, AKeysCharacterGoesWhereItsPressWentEvenAfterTheFocusMoved) {
  TestWnd* main = Top("main", CRect(0, 0, 100, 100));
  TestWnd* popup = Top("popup", CRect(200, 0, 300, 100));
  main->SetFocus();
  main->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_KEYDOWN) popup->SetFocus();
    return false;
  };
  Screen().KeyDown('6');
  Pump();  // the press is handled before its character is read
  Screen().TypeText("6");
  Screen().KeyUp('6');
  Pump();
  main->hook = nullptr;
  Screen().KeyDown('0');
  Screen().TypeText("0");
  Screen().KeyUp('0');
  Pump();
  std::vector<WPARAM> toMain, toPopup;
  for (auto& r : Of("main", WM_CHAR)) toMain.push_back(r.wParam);
  for (auto& r : Of("popup", WM_CHAR)) toPopup.push_back(r.wParam);
  EXPECT_EQ(toMain, (std::vector<WPARAM>{'6'}));
  EXPECT_EQ(toPopup, (std::vector<WPARAM>{'0'}));
}

// A focused pop-up that a key closes (Escape or Enter in a search pop-up):
// focus and activation go back to its owner, the closing key's release and
// character stay with the pop-up (the owner must not act on that key a
// second time), and the next key reaches the owner.
struct ClosingPopupCase {
  const char* name;
  UINT key;      // the key that closes the pop-up, on its press
  bool destroy;  // destroyed (else hidden)
  bool modal;    // the owner disabled while the pop-up is open
};

class ClosingPopupTest : public InputTest, public ::testing::WithParamInterface<ClosingPopupCase> {};

TEST_P(ClosingPopupTest, FocusGoesBackToTheOwnerAndTheClosingKeyStaysWithThePopup) {
  const ClosingPopupCase& c = GetParam();
  TestWnd* main = Top("main", CRect(0, 0, 400, 300));
  TestWnd* inside = Child(main, "inside", CRect(10, 10, 100, 100));
  inside->SetFocus();
  if (c.modal) main->EnableWindow(FALSE);
  TestWnd* popup = Top("popup", CRect(250, 100, 400, 300), WS_POPUP | WS_VISIBLE, 0, main);
  TestWnd* edit = Child(popup, "edit", CRect(0, 0, 150, 22));
  edit->SetFocus();
  ASSERT_EQ(CWnd::GetActiveWindow(), popup);
  edit->hook = [&](UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg == WM_KEYDOWN && wp == c.key) {
      if (c.destroy) {
        popup->DestroyWindow();
      } else {
        popup->ShowWindow(SW_HIDE);
      }
      if (c.modal) main->EnableWindow(TRUE);
    }
    return false;
  };
  Pump();
  log_.clear();
  Screen().KeyDown(c.key);
  Pump();  // the press closes the pop-up before its release is read
  Screen().KeyUp(c.key);
  Pump();
  EXPECT_EQ(CWnd::GetActiveWindow(), main);
  EXPECT_EQ(CWnd::GetFocus(), main);
  for (const char* name : {"main", "inside"}) {
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
      EXPECT_TRUE(Of(name, msg).empty()) << name << " got message " << msg;
    }
  }
  EXPECT_GE(GetKeyState(static_cast<int>(c.key)), 0) << "the closing key is not left held";
  Screen().PressKey(VK_F4);
  Pump();
  ASSERT_EQ(Of("main", WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(Of("main", WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_F4));
  EXPECT_EQ(Of("main", WM_KEYDOWN)[0].lParam & (1 << 30), 0) << "a fresh press, not a repeat";
  ASSERT_EQ(Of("main", WM_KEYUP).size(), 1u);
  EXPECT_EQ(Of("main", WM_KEYUP)[0].wParam, static_cast<WPARAM>(VK_F4));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosingPopupTest,
                         ::testing::Values(ClosingPopupCase{"escape_hides", VK_ESCAPE, false, false},
                                           ClosingPopupCase{"escape_destroys", VK_ESCAPE, true, false},
                                           ClosingPopupCase{"enter_hides_modal", VK_RETURN, false, true},
                                           ClosingPopupCase{"enter_destroys_modal", VK_RETURN, true, true},
                                           ClosingPopupCase{"escape_hides_modal", VK_ESCAPE, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pop-up closed by a mouse press (a close picture that acts on the press,
// as a notifying static does): the release stays with it, so the window
// beneath the pointer, which never saw the press, does not act on a lone
// release (the chart would toggle its crosshair). A press whose window still
// shows lets its release go where the pointer is, as before.
TEST_F(InputTest, AButtonReleaseStaysWithThePopupItsPressClosed) {
  struct Case {
    const char* name;
    bool destroy;
  };
  for (const Case& c : {Case{"destroyed", true}, Case{"hidden", false}}) {
    SCOPED_TRACE(c.name);
    TestWnd* main = Top(std::string("main-") + c.name, CRect(0, 0, 400, 300));
    TestWnd* popup = Top("popup", CRect(100, 100, 200, 200), WS_POPUP | WS_VISIBLE, 0, main);
    popup->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_LBUTTONDOWN) {
        if (c.destroy) {
          popup->DestroyWindow();
        } else {
          popup->ShowWindow(SW_HIDE);
        }
      }
      return false;
    };
    Pump();
    log_.clear();
    clock_.Advance(1000);
    Screen().PressButton(CPoint(150, 150));
    Pump();
    Screen().ReleaseButton(CPoint(150, 150));
    Pump();
    EXPECT_TRUE(Of(std::string("main-") + c.name, WM_LBUTTONUP).empty());
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0) << "the button is not left held";
    // The next click is the main window's, whole.
    clock_.Advance(1000);
    Screen().Click(CPoint(150, 150));
    Pump();
    EXPECT_EQ(Of(std::string("main-") + c.name, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of(std::string("main-") + c.name, WM_LBUTTONUP).size(), 1u);
    main->DestroyWindow();
    if (::IsWindow(popup->m_hWnd)) popup->DestroyWindow();
  }
}

TEST_F(InputTest, AButtonReleaseGoesWhereThePointerIsWhenThePressWindowStillShows) {
  Top("left", CRect(0, 0, 100, 100));
  Top("right", CRect(200, 0, 300, 100));
  Screen().PressButton(CPoint(50, 50));
  Pump();
  Screen().MoveMouse(CPoint(250, 50));
  Screen().ReleaseButton(CPoint(250, 50));
  Pump();
  EXPECT_EQ(Of("left", WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of("right", WM_LBUTTONUP).size(), 1u);
}

// A view that opens another in its place by a posted message (a list whose
// double-click opens a chart over it): the release that the user made over
// the list is the list's, whether it was queued before the post or came
// after the swap; the chart never hears a release it saw no press for (it
// would take it for a click).
TEST_F(InputTest, AReleaseBelongsToTheViewItWasOverNotToOneAPostedMessageShowedInItsPlace) {
  constexpr UINT kSwap = WM_USER + 7;
  struct Case {
    const char* name;
    std::function<void(TestWnd* top)> input;
    size_t listUps;
  };
  const CPoint p(100, 100);
  const std::vector<Case> cases = {
      {"queued before the post",
       [&](TestWnd* top) {
         Screen().PressButton(p);
         Pump();
         Screen().ReleaseButton(p);
         top->PostMessage(kSwap);
       },
       1},
      {"queued before the post, after a press posted to a window destroyed before it was taken",
       [&](TestWnd* top) {
         TestWnd* gone = Child(top, "gone", CRect(250, 10, 350, 100));
         Pump();
         gone->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 10));
         gone->DestroyWindow();
         Pump();
         Screen().PressButton(p);
         Pump();
         Screen().ReleaseButton(p);
         top->PostMessage(kSwap);
       },
       1},
      {"a double-click whose release waits while the list opens the chart",
       [&](TestWnd*) {
         Screen().Click(p);
         Screen().PressButton(p);
         Screen().ReleaseButton(p);
       },
       2},
      {"a release that comes after the swap",
       [&](TestWnd* top) {
         Screen().PressButton(p);
         Pump();
         top->PostMessage(kSwap);
         Pump();
         Screen().ReleaseButton(p);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWnd* top = Top("top", CRect(0, 0, 400, 300));
    TestWnd* list = Child(top, "list", CRect(10, 10, 200, 200));
    TestWnd* chart = Child(top, "chart", CRect(10, 10, 200, 200));
    chart->ShowWindow(SW_HIDE);
    list->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_LBUTTONDBLCLK) top->PostMessage(kSwap);
      return false;
    };
    top->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == kSwap) {
        list->ShowWindow(SW_HIDE);
        chart->ShowWindow(SW_SHOW);
      }
      return false;
    };
    Pump();
    log_.clear();
    clock_.Advance(1000);
    c.input(top);
    Pump();
    Pump();
    EXPECT_TRUE(chart->IsWindowVisible());
    EXPECT_EQ(Of("list", WM_LBUTTONUP).size(), c.listUps);
    EXPECT_TRUE(Of("chart", WM_LBUTTONUP).empty());
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the button is not left held";
    // The next click is the chart's, whole.
    clock_.Advance(1000);
    Screen().Click(p);
    Pump();
    EXPECT_EQ(Of("chart", WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Of("chart", WM_LBUTTONUP).size(), 1u);
    top->DestroyWindow();
  }
}

// A button pressed on our window and let go outside every window of ours
// (a pop-up closed under the held button, say): no release comes, and the
// moves after it do not report the button held.
TEST_F(InputTest, AButtonLetGoOutsideOurWindowsIsUpAtTheNextMove) {
  for (int button : {0, 1}) {
    SCOPED_TRACE(button);
    const WPARAM flag = button == 0 ? MK_LBUTTON : MK_RBUTTON;
    const int vk = button == 0 ? VK_LBUTTON : VK_RBUTTON;
    TestWnd* w = Top("w", CRect(0, 0, 300, 300));
    Pump();
    log_.clear();
    clock_.Advance(1000);
    Screen().PressButton(CPoint(50, 50), button);
    Screen().MoveMouse(CPoint(60, 60));
    Pump();
    auto held = Of("w", WM_MOUSEMOVE);
    ASSERT_FALSE(held.empty());
    EXPECT_TRUE(held.back().wParam & flag) << "held while it is";
    Screen().ReleaseButtonElsewhere(button);
    Screen().MoveMouse(CPoint(70, 70));
    Pump();
    auto after = Of("w", WM_MOUSEMOVE);
    ASSERT_EQ(after.size(), held.size() + 1);
    EXPECT_FALSE(after.back().wParam & flag);
    EXPECT_GE(GetKeyState(vk), 0);
    EXPECT_GE(GetAsyncKeyState(vk), 0);
    w->DestroyWindow();
  }
}

TEST_F(InputTest, ACaptionDragWhoseButtonIsLetGoElsewhereEndsAtTheNextMove) {
  TestWnd* w = Top("w", CRect(100, 100, 300, 200));
  w->hitTest = HTCAPTION;
  Pump();
  Screen().MoveMouse(Pt(150, 150));
  Screen().PressButton(Pt(150, 150));
  Screen().MoveMouse(Pt(160, 140));
  Screen().ReleaseButtonElsewhere();
  Screen().MoveMouse(Pt(170, 130));
  Screen().MoveMouse(Pt(400, 400));
  // A move loop still running would end only here, at the window's wrong
  // place.
  Screen().PressButton(Pt(400, 400));
  Screen().ReleaseButton(Pt(400, 400));
  Pump();
  EXPECT_EQ(Of("w", WM_EXITSIZEMOVE).size(), 1u);
  CRect r;
  w->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(120, 80, 320, 180)) << "the move stopped where the button was seen up";
}

// The release of a key pressed in one window and let go after the focus
// moved elsewhere within the same screen (no window closed) still goes to
// the focus, as before.
TEST_F(InputTest, AReleaseGoesToTheFocusWhenThePressWindowStillShows) {
  TestWnd* main = Top("main", CRect(0, 0, 100, 100));
  TestWnd* popup = Top("popup", CRect(200, 0, 300, 100), WS_POPUP | WS_VISIBLE, 0, main);
  main->SetFocus();
  main->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_KEYDOWN) popup->SetFocus();
    return false;
  };
  Screen().KeyDown('6');
  Pump();
  Screen().KeyUp('6');
  Pump();
  EXPECT_EQ(Of("main", WM_KEYUP).size(), 0u);
  EXPECT_EQ(Of("popup", WM_KEYUP).size(), 1u);
}

TEST_F(InputTest, InputMethodResultComesAsCompositionAndThenAsCharBytes) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->SetFocus();
  std::string result;
  w->hook = [&](UINT msg, WPARAM, LPARAM lp, LRESULT*) {
    if (msg == WM_IME_COMPOSITION && (lp & GCS_RESULTSTR)) {
      HIMC imc = ImmGetContext(w->m_hWnd);
      LONG n = ImmGetCompositionString(imc, GCS_RESULTSTR, nullptr, 0);
      result.resize(static_cast<size_t>(n));
      ImmGetCompositionString(imc, GCS_RESULTSTR, &result[0], static_cast<DWORD>(n));
      ImmReleaseContext(w->m_hWnd, imc);
    }
    return false;  // and leave it to the default: characters follow
  };
  Screen().CommitImeText("中国");
  Pump();
  EXPECT_EQ(result, std::string("中国"));
  std::vector<WPARAM> bytes;
  for (auto& r : Of("w", WM_CHAR)) bytes.push_back(r.wParam);
  EXPECT_EQ(bytes, (std::vector<WPARAM>{0xD6, 0xD0, 0xB9, 0xFA}));
}

TEST_F(InputTest, SetFocusMovesFocusWithKillAndSetFocusMessages) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  TestWnd* a = Child(top, "a", CRect(0, 0, 10, 10));
  TestWnd* b = Child(top, "b", CRect(20, 0, 30, 10));
  a->SetFocus();
  log_.clear();
  EXPECT_EQ(b->SetFocus(), a);
  EXPECT_EQ(CWnd::GetFocus(), b);
  auto kill = Of("a", WM_KILLFOCUS);
  ASSERT_EQ(kill.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), b->m_hWnd);
  EXPECT_EQ(Of("b", WM_SETFOCUS).size(), 1u);
  b->ShowWindow(SW_HIDE);
  EXPECT_EQ(CWnd::GetFocus(), top);
}

TEST_F(InputTest, ClickOnABackWindowActivatesAndRaisesIt) {
  TestWnd* a = Top("a", CRect(0, 0, 100, 100));
  TestWnd* b = Top("b", CRect(50, 0, 150, 100));
  EXPECT_EQ(CWnd::GetActiveWindow(), b);
  Pump();
  log_.clear();
  Screen().Click(Pt(10, 10));
  Pump();
  EXPECT_EQ(CWnd::GetActiveWindow(), a);
  EXPECT_EQ(GetTopWindow(nullptr), a->m_hWnd);
  auto act = Of("a", WM_ACTIVATE);
  ASSERT_EQ(act.size(), 1u);
  EXPECT_EQ(LOWORD(act[0].wParam), WA_CLICKACTIVE);
  EXPECT_EQ(LOWORD(Of("b", WM_ACTIVATE)[0].wParam), WA_INACTIVE);
}

TEST_F(InputTest, DisabledOwnerOfAModalWindowGetsNoClicks) {
  TestWnd* owner = Top("owner", CRect(0, 0, 100, 100));
  Top("dialog", CRect(200, 200, 300, 300), WS_POPUP | WS_VISIBLE, 0, owner);
  owner->EnableWindow(FALSE);
  Pump();
  Screen().Click(Pt(10, 10));
  Pump();
  EXPECT_TRUE(Clicked().empty());
}

TEST_F(InputTest, DisabledChildLetsTheParentHaveTheClick) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  TestWnd* c = Child(top, "c", CRect(0, 0, 50, 50));
  c->EnableWindow(FALSE);
  Pump();
  Screen().Click(Pt(10, 10));
  Pump();
  EXPECT_EQ(Clicked(), std::vector<std::string>{"top"});
}

TEST_F(InputTest, SetCursorAsksTheWindowUnderTheMouseAndShowsItsChoice) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  TestWnd* link = Child(top, "link", CRect(0, 0, 50, 50));
  link->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_SETCURSOR) return false;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    *r = TRUE;
    return true;
  };
  Pump();
  Screen().MoveMouse(Pt(10, 10));
  Pump();
  EXPECT_EQ(Screen().CursorShape(), LoadCursor(nullptr, IDC_HAND));
  Screen().MoveMouse(Pt(80, 80));
  Pump();
  EXPECT_EQ(Screen().CursorShape(), LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(Of("top", WM_SETCURSOR).size(), 1u);
}

TEST_F(InputTest, SetCursorPosMovesThePointerAndTellsTheWindowBeneath) {
  Top("w", CRect(0, 0, 100, 100));
  Pump();
  SetCursorPos(40, 30);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(CPoint(p), CPoint(40, 30));
  Pump();
  EXPECT_EQ(Of("w", WM_MOUSEMOVE).size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace kiv
