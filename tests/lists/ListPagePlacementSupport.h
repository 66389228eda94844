// A page of the lists' room as the main dialog places it, checked a form
// at a time from a table of cases: the page shown in that form where the
// row says, its strip shown only where the row says, and its list shown
// where the row says; and the two looks at a window those checks take.
#pragma once

#include <gtest/gtest.h>

#include "lists/common/ListPage.h"
#include "platform/core/Wnd.h"

namespace kiv::test {

// Whether a window is made and has the visible style (a null one is not).
inline bool Visible(CWnd* wnd) { return wnd && wnd->m_hWnd && (wnd->GetStyle() & WS_VISIBLE); }
// A child's rectangle in its parent's client coordinates.
inline CRect InParent(CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  child.GetParent()->ScreenToClient(&rect);
  return rect;
}

struct PagePlacement {
  const char* name;
  int mode;
  CRect pageRect;  // in the parent
  bool strip;
  CRect listRect;  // in the page
};

// The page after PlacePane(placement.mode, ...): its mode, shown, at its
// rectangle, its strip shown or not, and its list shown at its rectangle.
inline void ExpectPlaced(ListPage& page, CWnd& list, const PagePlacement& placement) {
  EXPECT_EQ(page.Mode(), placement.mode);
  EXPECT_TRUE(page.IsPageShown());
  EXPECT_TRUE(Visible(&page));
  EXPECT_EQ(InParent(page), placement.pageRect);
  EXPECT_EQ(Visible(page.Strip()), placement.strip);
  EXPECT_TRUE(Visible(&list));
  EXPECT_EQ(InParent(list), placement.listRect);
}

}  // namespace kiv::test
