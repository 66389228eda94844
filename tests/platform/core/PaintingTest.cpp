// Invalidation, the order of WM_PAINT, and what the composed screen shows:
// z-order of top-level windows and of children, regions, layered alpha and
// PNG snapshots; a window's paint in one call (PaintBuffered), whose
// drawing may have nothing to show, on a kept canvas that may keep its
// first client's size.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Rgn.h"
#include "platform/gdi/Surface.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace kiv {
namespace test {
namespace {

using gdi::test::kBlue;
using gdi::test::kGreen;
using gdi::test::kRed;
using gdi::test::kWhite;

class PaintingTest : public WindowTest {
 protected:
  // Reads one pixel of the whole composed screen at screen coordinates, so a check sees whatever
  // every window above or below contributes at that place.
  COLORREF At(int x, int y) { return Screen().ScreenPixel(x, y); }
};

TEST_F(PaintingTest, ParentsPaintBeforeChildrenAndChildrenBottomToTop) {
  TestWnd* top = Top("top", CRect(0, 0, 200, 200));
  TestWnd* a = Child(top, "a", CRect(0, 0, 100, 100));
  Child(a, "a1", CRect(0, 0, 50, 50));
  Child(top, "b", CRect(50, 50, 150, 150));
  Pump();
  // The expected order is depth-first: the parent, then each child with its own children before
  // its later sibling, so a1 comes between a and b.
  EXPECT_EQ(Who(WM_PAINT), (std::vector<std::string>{"top", "a", "a1", "b"}));
}

TEST_F(PaintingTest, InvalidationsAreCoalescedIntoOnePaintPerWindow) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  Pump();
  // Clearing the log after the first pump drops the paints of creation, so only the paints caused
  // below are counted.
  log_.clear();
  CRect r1(0, 0, 10, 10), r2(50, 50, 60, 60);
  w->InvalidateRect(&r1);
  w->InvalidateRect(&r2);
  // Two rectangles and then the whole client are made invalid before any pump; they are expected
  // to merge into a single WM_PAINT.
  w->Invalidate();
  Pump();
  EXPECT_EQ(Who(WM_PAINT).size(), 1u);
}

TEST_F(PaintingTest, PaintWaitsUntilPostedMessagesAreHandled) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  Pump();
  log_.clear();
  w->Invalidate();
  // The message is posted after the invalidation, yet WM_PAINT is expected after it: a paint comes
  // only once nothing posted is left.
  w->PostMessage(WM_USER + 5);
  Pump();
  std::vector<UINT> order;
  // Only the two messages of interest are picked from the log, in the order they were handled.
  for (auto& r : log_) {
    if (r.msg == WM_PAINT || r.msg == WM_USER + 5) order.push_back(r.msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 5, WM_PAINT}));
}

TEST_F(PaintingTest, PaintDrawsIntoTheScreenAtTheWindowsPlace) {
  TestWnd* w = Top("w", CRect(100, 50, 200, 150));
  w->fill = kRed;
  Pump();
  EXPECT_EQ(At(100, 50), kRed);
  EXPECT_EQ(At(199, 149), kRed);
  // The window covers x 100..199 and y 50..149; its right and bottom edges are exclusive, so
  // (200,150) and (99,50) show the desktop.
  EXPECT_EQ(At(200, 150), HeadlessDisplay::kDesktopColor);
  EXPECT_EQ(At(99, 50), HeadlessDisplay::kDesktopColor);
  EXPECT_EQ(At(10, 760), HeadlessDisplay::kTaskBarColor);
}

TEST_F(PaintingTest, TopLevelWindowsComposeInZOrder) {
  TestWnd* a = Top("a", CRect(0, 0, 100, 100));
  TestWnd* b = Top("b", CRect(50, 50, 150, 150));
  a->fill = kRed;
  b->fill = kGreen;
  Pump();
  EXPECT_EQ(At(75, 75), kGreen);  // b was created last: on top
  EXPECT_EQ(At(25, 25), kRed);
  // Raising a makes it cover the overlap, while b's part outside a, at (125,125), still shows.
  a->BringWindowToTop();
  Pump();
  EXPECT_EQ(At(75, 75), kRed);
  EXPECT_EQ(At(125, 125), kGreen);
  // No pump follows the hide: the screen is expected to show b in the overlap and the desktop
  // where only a was at once.
  a->ShowWindow(SW_HIDE);
  EXPECT_EQ(At(75, 75), kGreen);
  EXPECT_EQ(At(25, 25), HeadlessDisplay::kDesktopColor);
}

TEST_F(PaintingTest, OverlappingChildrenShowTheUpperOneEvenWhenTheLowerRepaints) {
  TestWnd* top = Top("top", CRect(0, 0, 200, 200));
  top->fill = kWhite;
  TestWnd* low = Child(top, "low", CRect(10, 10, 110, 110));
  TestWnd* high = Child(top, "high", CRect(60, 60, 160, 160));
  low->fill = kRed;
  high->fill = kGreen;
  Pump();
  EXPECT_EQ(At(80, 80), kGreen);
  EXPECT_EQ(At(20, 20), kRed);
  EXPECT_EQ(At(5, 5), kWhite);
  // Only the lower child repaints; the overlap must still show the upper child, so the lower one's
  // paint is expected to be clipped by the sibling above it.
  low->Invalidate();
  Pump();
  EXPECT_EQ(At(80, 80), kGreen);
  EXPECT_EQ(Who(WM_PAINT).back(), "low");
}

// A window invalidated again as fast as it is painted (a chart that every
// request redraws) does not keep a pop-up shown over it from being painted.
TEST_F(PaintingTest, AWindowInvalidatedAtEveryPaintLetsThePopupOverItBePainted) {
  TestWnd* busy = Top("busy", CRect(0, 0, 200, 200));
  Pump();
  busy->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    // Each paint of busy invalidates busy again, so it always has a paint pending.
    if (msg == WM_PAINT) busy->Invalidate();
    return false;
  };
  busy->Invalidate();
  TestWnd* popup = Top("popup", CRect(50, 50, 100, 100), WS_POPUP | WS_VISIBLE, 0, busy);
  popup->fill = kGreen;
  MSG msg;
  // Messages are dispatched by hand, at most 100, stopping once the popup has painted or the queue
  // is empty; the bound ends the test even if busy's paints kept coming first.
  for (int i = 0; i < 100 && popup->paints == 0 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    DispatchMessage(&msg);
  }
  EXPECT_EQ(popup->paints, 1);
  EXPECT_EQ(At(60, 60), kGreen);
}

TEST_F(PaintingTest, MovingAChildUncoversTheParentWhichRepaints) {
  TestWnd* top = Top("top", CRect(0, 0, 200, 200));
  top->fill = kWhite;
  TestWnd* c = Child(top, "c", CRect(0, 0, 50, 50));
  c->fill = kBlue;
  Pump();
  EXPECT_EQ(At(10, 10), kBlue);
  // Moving the child to (100,100) uncovers (10,10), which the parent must repaint in white.
  c->MoveWindow(100, 100, 50, 50);
  Pump();
  EXPECT_EQ(At(10, 10), kWhite);
  EXPECT_EQ(At(110, 110), kBlue);
}

TEST_F(PaintingTest, ParentRepaintRepaintsChildrenUnlessItClipsThem) {
  struct Case {
    DWORD parentStyle;
    bool childRepaints;
  };
  // Without WS_CLIPCHILDREN the parent's invalidation reaches the child, which repaints; with it
  // the child is left out and keeps its pixels.
  for (Case c : {Case{WS_POPUP | WS_VISIBLE, true}, Case{WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, false}}) {
    // Each case starts from a fresh window system and an empty log, so windows of the previous
    // case neither show nor count.
    ResetWindowSystemForTesting();
    log_.clear();
    TestWnd* top = Top("top", CRect(0, 0, 200, 200), c.parentStyle);
    top->fill = kWhite;
    TestWnd* child = Child(top, "child", CRect(10, 10, 60, 60));
    child->fill = kRed;
    Pump();
    log_.clear();
    top->Invalidate();
    Pump();
    EXPECT_EQ(Of("child", WM_PAINT).size(), c.childRepaints ? 1u : 0u);
    EXPECT_EQ(At(20, 20), kRed);  // either way the child stays visible
  }
}

// Whenever a window comes to a place where its pixels are not (shown, moved
// or resized as a child, given to another parent), it repaints with every
// child inside it, also under a clipping parent, whose own invalidations
// leave the children out.
TEST_F(PaintingTest, AClippingWindowThatAppearsOrMovesRepaintsEveryChildInside) {
  struct Case {
    const char* what;
    bool topShownFirst;  // else it is shown by act, after its children were made
    std::function<void(TestWnd* top, TestWnd* other, TestWnd* panel)> act;
    CPoint grandchildOnScreen;
  };
  // Screen points follow the offsets: grandchild at (10,10) in panel at (10,10) in top gives x
  // 20..39, checked at 25; panel moved to (60,60) gives 70..89, checked at 75; under other at x
  // 300, 320..339, checked at 325.
  const std::vector<Case> cases = {
      {"top shown after its children were made", false,
       [](TestWnd* top, TestWnd*, TestWnd*) { top->ShowWindow(SW_SHOW); }, CPoint(25, 25)},
      {"panel moved", true, [](TestWnd*, TestWnd*, TestWnd* panel) { panel->MoveWindow(60, 60, 80, 80); },
       CPoint(75, 75)},
      {"panel given to another top", true, [](TestWnd*, TestWnd* other, TestWnd* panel) { panel->SetParent(other); },
       CPoint(325, 25)},
  };
  for (const Case& c : cases) {
    ResetWindowSystemForTesting();
    // The fixture's window list is emptied as well, so nothing from the previous case carries
    // over.
    windows_.clear();
    // Top is visible from the start only where the case says; otherwise act shows it after panel
    // and grandchild exist.
    TestWnd* top = Top("top", CRect(0, 0, 200, 200), WS_POPUP | WS_CLIPCHILDREN | (c.topShownFirst ? WS_VISIBLE : 0));
    top->fill = kWhite;
    TestWnd* other = Top("other", CRect(300, 0, 500, 200), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    other->fill = kGreen;
    // The panel clips its own children too, so its invalidations leave the grandchild out; the
    // grandchild must still repaint when the panel appears or moves.
    TestWnd* panel = Child(top, "panel", CRect(10, 10, 90, 90), 0, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    panel->fill = kRed;
    TestWnd* grandchild = Child(panel, "grandchild", CRect(10, 10, 30, 30));
    grandchild->fill = kBlue;
    Pump();
    c.act(top, other, panel);
    Pump();
    EXPECT_EQ(At(c.grandchildOnScreen.x, c.grandchildOnScreen.y), kBlue) << c.what;
  }
}

TEST_F(PaintingTest, SetRedrawFalseHoldsPaintingUntilItIsTurnedBackOn) {
  TestWnd* w = Top("w", CRect(0, 0, 50, 50));
  Pump();
  log_.clear();
  // With redraw off the invalid area is kept but no WM_PAINT comes; turning redraw back on is
  // expected to release exactly one paint without another Invalidate.
  w->SetRedraw(FALSE);
  w->Invalidate();
  Pump();
  EXPECT_TRUE(Who(WM_PAINT).empty());
  w->SetRedraw(TRUE);
  Pump();
  EXPECT_EQ(Who(WM_PAINT).size(), 1u);
}

TEST_F(PaintingTest, HiddenWindowsAreNotPaintedAndPaintWhenShown) {
  // Created without WS_VISIBLE, so the invalidation yields no paint until the window is shown.
  TestWnd* w = Top("w", CRect(0, 0, 50, 50), WS_POPUP);
  w->fill = kRed;
  w->Invalidate();
  Pump();
  EXPECT_TRUE(Who(WM_PAINT).empty());
  w->ShowWindow(SW_SHOW);
  Pump();
  EXPECT_EQ(Who(WM_PAINT).size(), 1u);
  EXPECT_EQ(At(10, 10), kRed);
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnceAndBeginPaintReportsTheInvalidArea) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  Pump();
  CRect seen;
  // The hook handles WM_PAINT itself and returns true, capturing BeginPaint's rcPaint; EndPaint
  // then leaves the window valid, so the later pump finds nothing to paint.
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(w->m_hWnd, &ps);
    seen = ps.rcPaint;
    EndPaint(w->m_hWnd, &ps);
    return true;
  };
  CRect r(10, 20, 30, 40);
  w->InvalidateRect(&r);
  // UpdateWindow sends the paint at once, so seen is set before any pump.
  w->UpdateWindow();
  EXPECT_EQ(seen, r);
  log_.clear();
  Pump();
  EXPECT_TRUE(Who(WM_PAINT).empty());
}

TEST_F(PaintingTest, EraseBackgroundComesWithBeginPaintWhenAsked) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  Pump();
  log_.clear();
  // FALSE asks for no erase and no WM_ERASEBKGND is expected; TRUE asks for one, expected once.
  w->Invalidate(FALSE);
  Pump();
  EXPECT_TRUE(Who(WM_ERASEBKGND).empty());
  w->Invalidate(TRUE);
  Pump();
  EXPECT_EQ(Who(WM_ERASEBKGND).size(), 1u);
}

TEST_F(PaintingTest, ClientDcDrawsOutsidePaintClippedToTheChild) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  top->fill = kWhite;
  TestWnd* c = Child(top, "c", CRect(10, 10, 30, 30));
  Pump();
  {
    CClientDC dc(c);
    // In the child's coordinates the fill starts at (-10,-10) and spans 100, far beyond the 20x20
    // child; clipped to the child, screen (15,15) turns blue while (35,35), outside x 10..29,
    // keeps the parent's white.
    dc.FillSolidRect(-10, -10, 100, 100, kBlue);
  }
  EXPECT_EQ(At(15, 15), kBlue);
  EXPECT_EQ(At(35, 35), kWhite);
}

TEST_F(PaintingTest, WindowRegionCutsTheWindowOnScreen) {
  TestWnd* w = Top("w", CRect(0, 0, 100, 100));
  w->fill = kRed;
  CRgn rgn;
  // The region keeps only x 0..49 of the 100-wide window, so the right half shows the desktop.
  rgn.CreateRectRgn(0, 0, 50, 100);
  w->SetWindowRgn(rgn, TRUE);
  Pump();
  EXPECT_EQ(At(25, 50), kRed);
  EXPECT_EQ(At(75, 50), HeadlessDisplay::kDesktopColor);
}

TEST_F(PaintingTest, LayeredAlphaBlendsWithWhatIsBeneath) {
  TestWnd* under = Top("under", CRect(0, 0, 100, 100));
  under->fill = RGB(0, 0, 0);
  TestWnd* over = Top("over", CRect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  over->fill = kWhite;
  // Alpha 128 of 255 blends white over black to about 128 per channel; the tolerance of 2 allows
  // for rounding.
  ASSERT_TRUE(over->SetLayeredWindowAttributes(0, 128, LWA_ALPHA));
  Pump();
  COLORREF c = At(50, 50);
  EXPECT_NEAR(GetRValue(c), 128, 2);
  EXPECT_NEAR(GetGValue(c), 128, 2);
  // Without WS_EX_LAYERED the call is refused and the window stays opaque.
  EXPECT_FALSE(under->SetLayeredWindowAttributes(0, 10, LWA_ALPHA));
}

TEST_F(PaintingTest, ColorKeyMakesThosePixelsTransparent) {
  TestWnd* under = Top("under", CRect(0, 0, 100, 100));
  under->fill = kBlue;
  TestWnd* over = Top("over", CRect(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  over->fill = kGreen;
  // Pixels equal to the green key are left out, so the blue window beneath shows through.
  ASSERT_TRUE(over->SetLayeredWindowAttributes(kGreen, 255, LWA_COLORKEY));
  Pump();
  EXPECT_EQ(At(50, 50), kBlue);
}

// A pixel read alone is the whole screen's at that place: windows partly off
// the screen, cut by a region, blended and colour-keyed, over the task bar.
TEST_F(PaintingTest, APixelReadAloneIsTheComposedScreensPixel) {
  const CSize size = Screen().ScreenSize();
  // The windows reach past each screen edge: left starts at x -40, cut passes the right and bottom
  // edges and is elliptical, keyed starts above the top and has a white child that does not match
  // its key, and blended lies over them at alpha 100.
  TestWnd* left = Top("left", CRect(-40, 10, 120, 90));
  left->fill = kBlue;
  Child(left, "left.child", CRect(50, 20, 90, 60))->fill = kRed;
  TestWnd* cut = Top("cut", CRect(size.cx - 70, size.cy - 60, size.cx + 50, size.cy + 30));
  cut->fill = kRed;
  CRgn rgn;
  rgn.CreateEllipticRgn(0, 0, 120, 90);
  cut->SetWindowRgn(rgn, TRUE);
  TestWnd* keyed = Top("keyed", CRect(30, -20, 200, 70), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  keyed->fill = kGreen;
  Child(keyed, "keyed.child", CRect(10, 30, 70, 80))->fill = kWhite;
  ASSERT_TRUE(keyed->SetLayeredWindowAttributes(kGreen, 255, LWA_COLORKEY));
  TestWnd* blended = Top("blended", CRect(100, 40, 180, 120), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  blended->fill = kWhite;
  ASSERT_TRUE(blended->SetLayeredWindowAttributes(0, 100, LWA_ALPHA));
  Pump();
  // The whole screen is composed once as a reference; every third row, at columns chosen near
  // window edges, is compared with single-pixel reads.
  const std::unique_ptr<gdi::Surface> whole = Screen().ComposeScreen();
  int differing = 0;
  for (int y = 0; y < size.cy; y += 3) {
    // The columns straddle edges: 39 and 41 lie on both sides of keyed's child at 30 + 10 = 40,
    // and size.cx - 71 is one column left of cut.
    for (int x : {0, 5, 12, 39, 41, 60, 95, 101, 119, 150, 199, 200, static_cast<int>(size.cx) - 71,
                  static_cast<int>(size.cx) - 30, static_cast<int>(size.cx) - 1}) {
      differing += At(x, y) == whole->PixelAt(x, y) ? 0 : 1;
    }
  }
  EXPECT_EQ(differing, 0);
  // Reads left of the screen, or one row below its last, return CLR_INVALID.
  EXPECT_EQ(At(-1, 0), CLR_INVALID);
  EXPECT_EQ(At(0, size.cy), CLR_INVALID);
}

TEST_F(PaintingTest, SnapshotsWriteThePixelsAsPng) {
  TestWnd* top = Top("top", CRect(10, 10, 110, 60));
  top->fill = kRed;
  TestWnd* c = Child(top, "c", CRect(20, 10, 40, 30));
  c->fill = kGreen;
  Pump();
  ScratchFolder scratch;  // its own: copies of this test may run at once
  const std::string screenPng = scratch.File("screen.png");
  const std::string childPng = scratch.File("child.png");
  ASSERT_TRUE(Screen().SaveScreenPng(screenPng));
  ASSERT_TRUE(Screen().SaveWindowPng(c->m_hWnd, childPng));
  // Cairo image data keeps 4 bytes per pixel, rows stride bytes apart; bytes 2, 1, 0 are red,
  // green and blue in its ARGB32 layout on little-endian machines.
  auto pixel = [](cairo_surface_t* s, int x, int y) {
    const uint8_t* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
    return RGB(p[2], p[1], p[0]);
  };
  cairo_surface_t* screen = cairo_image_surface_create_from_png(screenPng.c_str());
  ASSERT_EQ(cairo_surface_status(screen), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(screen), 1366);
  EXPECT_EQ(pixel(screen, 15, 15), kRed);
  EXPECT_EQ(pixel(screen, 35, 25), kGreen);
  cairo_surface_destroy(screen);
  cairo_surface_t* child = cairo_image_surface_create_from_png(childPng.c_str());
  ASSERT_EQ(cairo_surface_status(child), CAIRO_STATUS_SUCCESS);
  // The window snapshot holds only the child's 20-pixel-wide area, so its (0,0) is the child's
  // green.
  EXPECT_EQ(cairo_image_surface_get_width(child), 20);
  EXPECT_EQ(pixel(child, 0, 0), kGreen);
  cairo_surface_destroy(child);
}

// Paints through PaintBuffered, on a kept canvas when it has one.
class BufferedWnd : public CWnd {
 public:
  // The kept canvas is not owned and must outlive the window; with none, each paint uses a canvas
  // of that paint alone.
  explicit BufferedWnd(gdi::KeptCanvas* kept = nullptr) : kept_(kept) {}
  ~BufferedWnd() override {
    if (::IsWindow(m_hWnd)) DestroyWindow();
  }
  // Receives the DC and the client rectangle, and returns whether the drawing has anything to
  // show.
  std::function<bool(CDC&, const CRect&)> draw;

 protected:
  // Returning TRUE skips erasing, so only PaintBuffered puts pixels on the screen.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    if (kept_) {
      PaintBuffered(this, *kept_, draw);
    } else {
      PaintBuffered(this, draw);
    }
  }

 private:
  gdi::KeptCanvas* kept_;
};

std::function<bool(CDC&, const CRect&)> Fill(COLORREF colour, bool show) {
  return [colour, show](CDC& dc, const CRect& client) {
    // The whole client is filled in colour even when show is false, so the test can tell that such
    // a drawing does not reach the screen.
    dc.FillSolidRect(&client, colour);
    return show;
  };
}

TEST_F(PaintingTest, PaintBufferedWithADrawingThatHasNothingToShowLeavesTheScreenAsItWas) {
  gdi::KeptCanvas kept;
  // The same steps run once without a kept canvas and once with one; SCOPED_TRACE labels any
  // failure with the pass.
  for (gdi::KeptCanvas* canvas : {static_cast<gdi::KeptCanvas*>(nullptr), &kept}) {
    SCOPED_TRACE(canvas ? "kept canvas" : "canvas of one paint");
    auto window = std::make_unique<BufferedWnd>(canvas);
    ASSERT_TRUE(window->CreateEx(0, "Buffered", "w", WS_POPUP | WS_VISIBLE, CRect(100, 50, 200, 150), nullptr, 0));
    window->draw = Fill(kGreen, true);
    Pump();
    EXPECT_EQ(At(150, 100), kGreen);
    window->draw = Fill(kRed, false);
    window->Invalidate(FALSE);
    Pump();
    EXPECT_EQ(At(150, 100), kGreen);
    window->draw = Fill(kRed, true);
    window->Invalidate(FALSE);
    Pump();
    EXPECT_EQ(At(150, 100), kRed);
    // Destroyed within the loop so the next pass's window, at the same place, is alone on the
    // screen.
    window->DestroyWindow();
  }
}

TEST_F(PaintingTest, PaintBufferedOnAKeptCanvasOfTheFirstClientShowsItsTopLeftAsTheWindowShrinks) {
  // The canvas takes its size from the first client, 100x100, and keeps it after the window
  // shrinks.
  gdi::KeptCanvas kept(gdi::KeptCanvas::Sizing::kFirstClient);
  BufferedWnd window(&kept);
  int made = 0;
  // Blue above green, drawn once on the new canvas; later paints add nothing.
  window.draw = [&](CDC& dc, const CRect& client) {
    // made counts how often TakeNew reported a new canvas; only one is expected, so a later paint
    // that drew again would show.
    if (kept.TakeNew()) {
      ++made;
      dc.FillSolidRect(0, 0, client.Width(), client.Height() / 2, kBlue);
      // For a 100-row client the blue band is rows 0..49 and green 50..99; the subtraction gives
      // green the extra row when the height is odd.
      dc.FillSolidRect(0, client.Height() / 2, client.Width(), client.Height() - client.Height() / 2, kGreen);
    }
    return true;
  };
  ASSERT_TRUE(window.CreateEx(0, "Buffered", "w", WS_POPUP | WS_VISIBLE, CRect(100, 50, 200, 150), nullptr, 0));
  Pump();
  EXPECT_EQ(At(150, 60), kBlue);
  EXPECT_EQ(At(150, 140), kGreen);
  // The new client spans screen rows 80..149 and shows canvas rows 0..69: blue at 80..129, green
  // at 130..149, hence the checks at 81 and 149.
  window.MoveWindow(100, 80, 100, 70);  // 30 rows gone at the top
  window.Invalidate(FALSE);
  Pump();
  EXPECT_EQ(At(150, 81), kBlue) << "the picture's top stays at the window's top";
  EXPECT_EQ(At(150, 149), kGreen);
  EXPECT_EQ(kept.Size(), CSize(100, 100));
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace test
}  // namespace kiv
