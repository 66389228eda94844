// A window's paint in one call: what the drawing shows reaches the screen in
// one copy, a drawing that has nothing to show leaves the screen as it was,
// and a kept canvas made at the first client shows its top-left part when
// the window shrinks.
#include <functional>
#include <memory>

#include "platform/core/PaintBuffered.h"
#include "tests/platform/core/WindowTestSupport.h"

namespace kiv {
namespace test {
namespace buffered {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Paints through PaintBuffered, on a kept canvas when it has one.
class BufferedWnd : public CWnd {
 public:
  explicit BufferedWnd(gdi::KeptCanvas* kept = nullptr) : kept_(kept) {}
  ~BufferedWnd() override {
    if (::IsWindow(m_hWnd)) DestroyWindow();
  }
  std::function<bool(CDC&, const CRect&)> draw;

 protected:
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
    dc.FillSolidRect(&client, colour);
    return show;
  };
}

class PaintBufferedTest : public WindowTest {
 protected:
  COLORREF At(int x, int y) { return Screen().ScreenPixel(x, y); }
};

TEST_F(PaintBufferedTest, ADrawingWithNothingToShowLeavesTheScreenAsItWas) {
  gdi::KeptCanvas kept;
  for (BufferedWnd* w : {new BufferedWnd(), new BufferedWnd(&kept)}) {
    std::unique_ptr<BufferedWnd> window(w);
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
    window->DestroyWindow();
  }
}

TEST_F(PaintBufferedTest, AKeptCanvasOfTheFirstClientShowsItsTopLeftAsTheWindowShrinks) {
  gdi::KeptCanvas kept(gdi::KeptCanvas::Sizing::kFirstClient);
  BufferedWnd window(&kept);
  int made = 0;
  // Blue above green, drawn once on the new canvas; later paints add nothing.
  window.draw = [&](CDC& dc, const CRect& client) {
    if (kept.TakeNew()) {
      ++made;
      dc.FillSolidRect(0, 0, client.Width(), client.Height() / 2, kBlue);
      dc.FillSolidRect(0, client.Height() / 2, client.Width(), client.Height() - client.Height() / 2, kGreen);
    }
    return true;
  };
  ASSERT_TRUE(window.CreateEx(0, "Buffered", "w", WS_POPUP | WS_VISIBLE, CRect(100, 50, 200, 150), nullptr, 0));
  Pump();
  EXPECT_EQ(At(150, 60), kBlue);
  EXPECT_EQ(At(150, 140), kGreen);
  window.MoveWindow(100, 80, 100, 70);  // 30 rows gone at the top
  window.Invalidate(FALSE);
  Pump();
  EXPECT_EQ(At(150, 81), kBlue) << "the picture's top stays at the window's top";
  EXPECT_EQ(At(150, 149), kGreen);
  EXPECT_EQ(kept.Size(), CSize(100, 100));
  EXPECT_EQ(made, 1);
}

}  // namespace buffered
}  // namespace test
}  // namespace kiv
