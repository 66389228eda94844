// The pointer on the SDL display. GetCursorPos when the pointer is warped
// onto one of our windows (as xdotool moves it, and as a program's
// SetCursorPos does): the window's own pointer events tell where it is,
// though no raw input event came with the move. The moves SDL makes up
// (leaving a window, a click on a window without the keyboard focus) reach
// no window the pointer was not over, nor keep one from hearing where the
// pointer went. A click lands where it was given, whatever the program had
// taken of the clicks before it. Skipped where Xvfb or xdotool is missing.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/FakeXInput.h"
#include "tests/support/XvfbScreen.h"

namespace kiv {
namespace test {
namespace {

class SdlPointerTest : public WindowTest {
 protected:
  void TearDown() override {
    ResetWindowSystemForTesting();
    screen_.Close();
    WindowTest::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(SdlPointerTest, GetCursorPosFollowsAPointerWarpedOntoOurWindow) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  if (!ProgramInPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(screen_.Open(800, 600));
  TestWnd* w = Top("w", CRect(100, 80, 400, 160));
  w->fill = RGB(0x1A, 0x1A, 0x1A);
  PumpPendingMessages();
  for (CPoint target : {CPoint(150, 100), CPoint(320, 140)}) {
    const std::string move =
        "xdotool mousemove --sync " + std::to_string(target.x) + " " + std::to_string(target.y) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(move.c_str()), 0);
    EXPECT_TRUE(PumpUntil([&] {
      POINT p;
      return GetCursorPos(&p) && CPoint(p) == target;
    })) << target.x
        << "," << target.y;
    // The window's mouse message carries the same point.
    ASSERT_TRUE(PumpUntil([&] { return !Of("w", WM_MOUSEMOVE).empty(); }));
    const Received last = Of("w", WM_MOUSEMOVE).back();
    EXPECT_EQ(CPoint(GET_X_LPARAM(last.lParam), GET_Y_LPARAM(last.lParam)), target - CPoint(100, 80));
  }
}

// Between taking a press and taking its release, SDL grabs the pointer for
// the window with the keyboard focus, and the X server reports the pointer
// through that window meanwhile. On a busy machine the next click is given
// in that time: its move and press came through the focused window, and
// the move and the press landed on that window's edge instead of on the
// window clicked.
// The order is forced here: the program takes the first press, and the
// release and the next click, on another window, are given before it takes
// anything more.
TEST_F(SdlPointerTest, AClickGivenBeforeTheLastReleaseWasTakenLandsWhereItWasGiven) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(800, 600));
  FakeXInput input;
  if (!input.Open(screen_.Display())) GTEST_SKIP() << "no XTEST on " << screen_.Display();
  Top("other", CRect(500, 300, 700, 500));
  // Shown last, the main window has the X input focus.
  TestWnd* main = Top("main", CRect(0, 0, 400, 300));
  main->SetActiveWindow();
  PumpPendingMessages();
  input.Move(100, 100);
  ASSERT_TRUE(PumpUntil([&] { return !Of("main", WM_MOUSEMOVE).empty(); }));
  input.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return !Of("main", WM_LBUTTONDOWN).empty(); }));
  input.Release(1);
  input.Move(550, 350);
  input.Click(1);
  input.Pointer();  // a round trip: the server has handled all of it
  ASSERT_TRUE(PumpUntil([&] { return !Of("other", WM_LBUTTONUP).empty() || Of("main", WM_LBUTTONUP).size() > 1; }));
  const auto points = [&](const std::string& name, UINT msg) {
    std::vector<CPoint> got;
    for (const Received& m : Of(name, msg)) got.emplace_back(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    return got;
  };
  EXPECT_EQ(points("other", WM_LBUTTONDOWN), std::vector<CPoint>{CPoint(50, 50)});
  EXPECT_EQ(points("other", WM_LBUTTONUP), std::vector<CPoint>{CPoint(50, 50)});
  EXPECT_EQ(points("main", WM_LBUTTONDOWN), std::vector<CPoint>{CPoint(100, 100)});
  EXPECT_EQ(points("main", WM_LBUTTONUP), std::vector<CPoint>{CPoint(100, 100)});
  for (const CPoint& p : points("main", WM_MOUSEMOVE)) EXPECT_EQ(p, CPoint(100, 100));
}

// SDL moves its pointer to points where the pointer is not: to the nearest
// point inside a window the pointer leaves, and, at a click on a window
// without the keyboard focus, into the window that has it (SDL grabs the
// pointer for that one) at the click's point in the window clicked. A
// window hears a move only where the pointer was over it.
class SdlMadeUpMovesTest : public SdlPointerTest {
 protected:
  bool Xdo(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }
  bool MoveTo(CPoint p) { return Xdo("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  // Waits until w hears a move to the screen point p.
  bool HearsMoveTo(TestWnd* w, CPoint p) {
    CRect r;
    w->GetWindowRect(&r);
    const CPoint client = p - r.TopLeft();
    return PumpUntil([&] {
      for (const Received& m : Of(w->Name(), WM_MOUSEMOVE)) {
        if (CPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)) == client) return true;
      }
      return false;
    });
  }
  // The client points of the moves window `name` heard.
  std::vector<CPoint> Moves(const std::string& name) const {
    std::vector<CPoint> points;
    for (const Received& m : Of(name, WM_MOUSEMOVE)) {
      points.emplace_back(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    }
    return points;
  }
};

TEST_F(SdlMadeUpMovesTest, LeavingAWindowMovesNothingToItsEdge) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  if (!ProgramInPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(screen_.Open(800, 600));
  TestWnd* a = Top("a", CRect(100, 80, 400, 160));
  TestWnd* b = Top("b", CRect(500, 300, 700, 500));
  PumpPendingMessages();
  ASSERT_TRUE(MoveTo(CPoint(150, 100)));
  ASSERT_TRUE(HearsMoveTo(a, CPoint(150, 100)));
  // Out of a, over nothing of ours, then into b: a hears nothing more.
  ASSERT_TRUE(MoveTo(CPoint(450, 250)));
  ASSERT_TRUE(MoveTo(CPoint(600, 400)));
  ASSERT_TRUE(HearsMoveTo(b, CPoint(600, 400)));
  for (CPoint p : Moves("a")) EXPECT_EQ(p, CPoint(50, 20));
}

// The wheel's turns come as button events from the X server, of which SDL
// makes no button: the move after them is where the pointer went.
TEST_F(SdlMadeUpMovesTest, AMoveAfterTheWheelIsWhereThePointerWent) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  if (!ProgramInPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(screen_.Open(800, 600));
  TestWnd* a = Top("a", CRect(100, 80, 400, 160));
  a->SetActiveWindow();
  PumpPendingMessages();
  ASSERT_TRUE(MoveTo(CPoint(150, 100)));
  ASSERT_TRUE(HearsMoveTo(a, CPoint(150, 100)));
  ASSERT_TRUE(Xdo("click 5"));
  ASSERT_TRUE(PumpUntil([&] { return !Of("a", WM_MOUSEWHEEL).empty(); }));
  ASSERT_TRUE(MoveTo(CPoint(300, 140)));
  EXPECT_TRUE(HearsMoveTo(a, CPoint(300, 140)));
}

TEST_F(SdlMadeUpMovesTest, AClickOnAWindowWithoutTheFocusMovesNothingIntoTheFocusedOne) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  if (!ProgramInPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(screen_.Open(800, 600));
  // A notice that never takes activation, then the main window, active,
  // with the keyboard (shown last, it has the X input focus).
  TestWnd* notice = Top("notice", CRect(500, 300, 700, 500), WS_POPUP | WS_VISIBLE,
                        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  notice->hook = [](UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_MOUSEACTIVATE) return false;
    *result = MA_NOACTIVATE;
    return true;
  };
  TestWnd* main = Top("main", CRect(0, 0, 400, 300));
  main->SetActiveWindow();
  PumpPendingMessages();
  ASSERT_TRUE(MoveTo(CPoint(520, 320)));
  ASSERT_TRUE(HearsMoveTo(notice, CPoint(520, 320)));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Xdo("click 1"));
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(Of("notice", WM_LBUTTONUP).size()) == i + 1; }));
  }
  // Everything the clicks made has come once a later move has.
  ASSERT_TRUE(MoveTo(CPoint(560, 360)));
  ASSERT_TRUE(HearsMoveTo(notice, CPoint(560, 360)));
  EXPECT_TRUE(Moves("main").empty()) << Moves("main").front().x << "," << Moves("main").front().y;
  EXPECT_EQ(CWnd::GetActiveWindow(), main);
}

}  // namespace
}  // namespace test
}  // namespace kiv
