// Where the maximised main window puts the stock view and its children on
// the program tests' screen, computed as the program computes it: the
// view's layout and the fonts' metrics. The fonts must be the program's for
// this screen (InitUiFontsForScreen) before any of these is asked.
#pragma once

#include <algorithm>
#include <vector>

#include "chart/view/StockViewLayout.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/DC.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {

// A program test that measures what the program draws: the program's fonts
// for this screen are set before the test, as every measure below needs.
class DeskDrawnTest : public DeskProgramTest {
 protected:
  void SetUp() override {
    DeskProgramTest::SetUp();
    if (IsSkipped()) return;
    InitUiFontsForScreen(UiTheme().Fonts(), kScreenWidth, kScreenHeight);
  }
};

// The period strip's and the sector strip's height (their skin's).
constexpr int kDeskViewTabHeight = 24;

inline int DeskTextWidth(const LOGFONT& logFont, const char* text, int* height = nullptr) {
  CDC dc;
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* old = dc.SelectObject(&font);
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  if (height) *height = size.cy;
  return size.cx;
}

// The pixels a text takes in its full colour when drawn in this font on the
// panes' background, relative to its top-left corner: what to look for on
// the screen (the edges' blended pixels are left out).
inline std::vector<CPoint> DeskTextInk(const LOGFONT& logFont, const char* text, COLORREF colour) {
  int height = 0;
  const int width = DeskTextWidth(logFont, text, &height);
  CDC screen;
  gdi::MemoryCanvas canvas(&screen, width, height);
  CDC& dc = canvas.Dc();
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* old = dc.SelectObject(&font);
  dc.FillSolidRect(0, 0, width, height, UiTheme().clrBack);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colour);
  dc.TextOut(0, 0, text);
  dc.SelectObject(old);
  std::vector<CPoint> ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dc.GetPixel(x, y) == colour) ink.emplace_back(x, y);
  return ink;
}

// Whether the text's ink shows in its colour somewhere inside box.
inline bool DeskTextShown(const Screenshot& s, const CRect& box, const std::vector<CPoint>& ink, COLORREF colour) {
  if (ink.empty()) return false;
  int right = 0, bottom = 0;
  for (const CPoint& p : ink) {
    right = std::max(right, static_cast<int>(p.x));
    bottom = std::max(bottom, static_cast<int>(p.y));
  }
  for (int y = box.top; y + bottom < box.bottom; ++y) {
    for (int x = box.left; x + right < box.right; ++x) {
      bool all = true;
      for (size_t i = 0; i < ink.size() && all; ++i) all = s.Pixel(x + ink[i].x, y + ink[i].y) == colour;
      if (all) return true;
    }
  }
  return false;
}

// The pixels of a colour inside a box of the screen.
inline int DeskColourCount(const Screenshot& s, const CRect& box, COLORREF colour) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) n += s.Pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

// The view's place: the maximised main dialog's page, right of the button
// column and under the title bar, above the status bar.
inline CRect DeskViewRect() {
  int statusText = 0;
  DeskTextWidth(UiTheme().lfNormal, "上证", &statusText);
  return CRect(111, 30, kScreenWidth - 1, kScreenHeight - 1 - (statusText + 8));
}

inline StockViewLayoutResult DeskViewLayout(StockId stock, int item, int stockMode = 1) {
  StockViewLayoutInput in;
  const CRect view = DeskViewRect();
  in.client = CRect(0, 0, view.Width(), view.Height());
  in.tabHeight = kDeskViewTabHeight;
  in.stock = stock;
  in.isIndex = IsIndexForSetStock(stock);
  in.periodItem = item;
  in.stockMode = stockMode;
  return LayOutStockView(in);
}

// A child's rectangle (in the view) on the screen.
inline CRect DeskViewOnScreen(const CRect& inView) {
  CRect r = inView;
  r.OffsetRect(DeskViewRect().TopLeft());
  return r;
}

}  // namespace kiv::test
