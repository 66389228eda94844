// Where the maximised main window puts the stock view and its children on
// the program tests' screen, computed as the program computes it: the
// view's layout and the fonts' metrics. The fonts must be the program's for
// this screen (InitUiFontsForScreen) before any of these is asked.
#pragma once

#include "chart/view/StockViewLayout.h"
#include "platform/gdi/DC.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/DeskProgramSupport.h"

namespace kiv::test {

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
