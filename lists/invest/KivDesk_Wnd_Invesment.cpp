/*
 * Draws the investment page's still picture: three bands of equal height, each with a title bitmap
 * at its left, a dark strip beside it, rule lines and text labels. CreateContent loads the bitmaps
 * and the bold font once. OnSize marks the picture dirty, and OnPaint calls DrawPicture only when
 * it is dirty or the client size has changed.
 */
#include "lists/invest/KivDesk_Wnd_Invesment.h"

#include "lists/ListIds.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/ui/MessageBox.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;

// Built with an empty resource list and default services; this page holds no lists.
CKivDesk_Wnd_Invesment::CKivDesk_Wnd_Invesment() : ListPage({}, ListServices()) {}

CKivDesk_Wnd_Invesment::~CKivDesk_Wnd_Invesment() {
  // Destroys the window only while it still exists, so deleting the object after the window is
  // gone does nothing more.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

bool CKivDesk_Wnd_Invesment::CreateContent() {
  // In this order, stopping at the first that fails.
  loaded_ = titles_[1].LoadBitmap(kIdbInvestTitleSecond) && titles_[0].LoadBitmap(kIdbInvestTitleFirst) &&
            titles_[2].LoadBitmap(kIdbInvestTitleThird);
  if (loaded_) {
    font_.CreateFontIndirect(&UiTheme().lfBold);
  } else {
    ::MessageBox(m_hWnd, "程序资源错误!", UiTheme().strMsgCaption.c_str(), MB_OK);
  }
  // Returns true either way; DrawPicture skips any bitmap without a handle and uses the DC's
  // current font when font_ was not made.
  return true;
}

void CKivDesk_Wnd_Invesment::OnSize(UINT type, int cx, int cy) {
  ListPage::OnSize(type, cx, cy);
  dirty_ = true;
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Invesment::OnPaint() {
  PaintBuffered(this, canvas_, [this](CDC& dc, const CRect& client) {
    // Nothing is drawn when OnSize has not marked the picture and the size is the one last drawn.
    if (!dirty_ && drawnSize_ == client.Size()) return;
    DrawPicture(dc, client);
    drawnSize_ = client.Size();
    dirty_ = false;
  });
}

void CKivDesk_Wnd_Invesment::DrawPicture(CDC& dc, const CRect& client) {
  const int w = client.Width();
  const int h = client.Height();
  // The bands start at thirds of the height: h = 600 gives tops 0, 200 and 400.
  const int t1 = h / 3;
  const int t2 = 2 * h / 3;
  CSize sizes[3];
  for (int i = 0; i < 3; ++i) sizes[i] = titles_[i].GetSafeHandle() ? titles_[i].GetSize() : CSize(0, 0);
  const int w1 = sizes[0].cx;
  const int h1 = sizes[0].cy;

  dc.FillSolidRect(&client, kBackground);
  // The first title's size serves all three strips.
  for (int top : {0, t1, t2}) {
    const CRect strip(w1, top, w, top + h1);
    dc.FillSolidRect(&strip, kTitleStrip);
  }
  const int tops[3] = {0, t1, t2};
  for (int i = 0; i < 3; ++i) {
    if (titles_[i].GetSafeHandle()) gdi::DrawBitmap(dc, titles_[i], 0, tops[i], sizes[i].cx, sizes[i].cy);
  }
  {
    CPen rule(PS_SOLID, 1, kRule);
    gdi::ScopedSelect pen(dc, &rule);
    // A rule runs under each strip and just above each later band: with h = 600 and h1 = 30 they
    // fall at y = 30, 199, 230, 399 and 430.
    for (int y : {h1, t1 - 1, t1 + h1, t2 - 1, t2 + h1}) {
      dc.MoveTo(0, y);
      dc.LineTo(w, y);
    }
  }

  dc.SetTextColor(kLabel);
  dc.SetBkColor(kBackground);
  gdi::ScopedSelect font(dc, font_.GetSafeHandle() ? &font_ : dc.GetCurrentFont());
  const int ch = dc.GetTextExtent("上证指数").cy;
  // Labels are indented by one and a half title heights, so h1 = 30 gives x = 45. In the first
  // band their rows step by the text height ch plus 10.
  const int x = static_cast<int>(1.5 * h1);
  struct Label {
    const char* text;
    int y;
  };
  const Label labels[] = {
      {"上证指数:", 2 * h1},
      {"深证指数:", ch + 2 * h1 + 10},
      {"中小板指数:", 2 * (ch + h1) + 20},
      {"创业板指数:", 3 * ch + 2 * h1 + 30},
      {"行业筛选:", t1 + 2 * h1 + 1},
      {"概念筛选:", t1 + 2 * (ch + h1)},
      {"输入股票:", t2 + 2 * h1 + 1},
  };
  for (const Label& label : labels) dc.TextOut(x, label.y, label.text);
}
