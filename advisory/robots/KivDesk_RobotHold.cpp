/*
 * Paints the holdings panel: a frame, a bottom band as tall as the parent's overview tabs, a title
 * and a ranking line, the held and cash shares taken from count_ over kSlots, and a bar filled
 * from a bitmap in proportion to the held share. lastFill_ records the rectangle filled in the
 * last paint and is empty when nothing was filled. The font is recreated from the theme on each
 * resize, and the paint falls back to the DC's font while none exists.
 */
#include "advisory/robots/KivDesk_RobotHold.h"

#include <algorithm>
#include <cstdio>

#include "advisory/robots/RobotIds.h"
#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;
using namespace kiv::robots;

namespace {

constexpr COLORREF kBarOutline = 0x1C95F5;

std::string HeldPercent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
  return text;
}

}  // namespace

CKivDesk_RobotHold::~CKivDesk_RobotHold() { DestroyWindow(); }

void CKivDesk_RobotHold::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  Invalidate(TRUE);
}

void CKivDesk_RobotHold::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  dc.FillSolidRect(&client, theme.clrBack);
  DrawRobotLine(dc, L + 1, T, L + 1, B, 1, theme.clrGrid);
  DrawRobotLine(dc, R - 1, T, R - 1, B, 1, theme.clrGrid);
  DrawRobotLine(dc, L, T, R, T, 1, theme.clrGrid);

  // The bottom band: as high as the overview tabs beside the panel.
  int band = (B - T) / 7;
  // Without a parent or its tabs control, the band falls back to a seventh of the height.
  if (CWnd* parent = GetParent()) {
    if (HWND tabs = ::GetDlgItem(parent->m_hWnd, kIdcRobotOverviewTabs)) {
      RECT r;
      ::GetClientRect(tabs, &r);
      band = r.bottom - r.top;
    }
  }
  const int yb = B - band;
  DrawRobotLine(dc, L + 2, yb, R - 2, yb, 3, theme.clrGrid);

  gdi::ScopedSelect font(dc, font_.GetSafeHandle() ? &font_ : nullptr);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(theme.clrBack);
  dc.SetTextColor(theme.clrText);
  const char* ranking = "RZV机器人排行（共100个）";
  const int th = dc.GetTextExtent(ranking).cy;
  // The ranking text is centred in the band when it fits; otherwise it sits on the bottom edge.
  const int half = (B - th - yb) / 2;
  dc.TextOut(L + 5, half > 0 ? yb + 3 + half : B - th, ranking);

  const int h7 = (B - T) / 7;
  DrawRobotLine(dc, L + 2, h7, R - 2, h7, 3, theme.clrGrid);
  const int top = (h7 - th - T) / 2;
  dc.TextOut(L + 5, top > 0 ? T + 2 + top : h7 - th, "今日RZV机器人持仓");

  // The texts keep the count as it came; the bar below clamps it.
  const double v = count_.load() / static_cast<double>(kSlots);
  // The height between the top line and the band is split into fifths: the share texts sit on the
  // first line, and the bar runs from the third to the fourth.
  const int step = (yb - h7) / 5;
  const int y1 = h7 + step;
  const char* held = "持  股：";
  dc.TextOut(L + 5, y1, held);
  dc.SetTextColor(theme.clrRise);
  dc.TextOut(L + 10 + dc.GetTextExtent(held).cx, y1, HeldPercent(v));
  dc.SetTextColor(theme.clrText);
  const char* cash = "持  币：";
  const int xc = L + (R - L) / 2;
  dc.TextOut(xc, y1, cash);
  dc.SetTextColor(theme.clrFall);
  dc.TextOut(xc + dc.GetTextExtent(cash).cx + 5, y1, HeldPercent(1.0 - v));
  dc.SetTextColor(theme.clrText);

  const int y3 = h7 + 3 * step, y4 = y3 + step;
  {
    CPen pen(PS_SOLID, 1, kBarOutline);
    gdi::ScopedSelect select(dc, &pen);
    const POINT outline[] = {{L + 5, y3}, {L + 5, y4}, {R - 10, y4}, {R - 10, y3}, {L + 5, y3}};
    dc.Polyline(outline, 5);
  }
  lastFill_.SetRectEmpty();
  if (!fill_.GetSafeHandle()) fill_.LoadBitmap(kIdbRobotHeldBar);
  BITMAP info{};
  // Example: count_ at a quarter of kSlots gives 0.25, so a 400-pixel bitmap yields 100 columns
  // and a 204-pixel bar interior fills 51 pixels.
  const double share = std::clamp(v, 0.0, 1.0);
  // A missing bitmap or nothing held leaves lastFill_ empty and the bar unfilled.
  if (!fill_.GetSafeHandle() || !fill_.GetBitmap(&info) || share <= 0.0) return;
  const int columns = std::max(1, static_cast<int>(share * info.bmWidth));
  const int width = static_cast<int>(share * ((R - 10) - (L + 6)));
  // A fill narrower than one pixel, or a bar with no height, draws nothing.
  if (width <= 0 || step - 1 <= 0) return;
  lastFill_ = CRect(L + 6, y3 + 1, L + 6 + width, y3 + 1 + step - 1);
  gdi::StretchBitmap(dc, fill_, lastFill_, columns);
}
