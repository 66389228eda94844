/*
 * Small GDI helpers shared by the panes. Each works only on the DC it is given and selects any pen
 * it makes only for the duration of the call.
 */
#include "panes/common/PaneDrawing.h"

#include <cstdio>

#include "platform/gdi/BitmapBlit.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

void DrawPaneFrame(CDC& dc, const CRect& client, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  gdi::ScopedSelect select(dc, &pen);
  // The frame runs on the last pixel row and column inside the client, because right and bottom
  // are exclusive.
  dc.MoveTo(client.left, client.top);
  dc.LineTo(client.left, client.bottom - 1);
  dc.LineTo(client.right - 1, client.bottom - 1);
  dc.LineTo(client.right - 1, client.top);
  dc.LineTo(client.left, client.top);
}

void DrawLine(CDC& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

void TextRightAt(CDC& dc, int right, int y, const std::string& text) {
  // Right alignment subtracts the text's measured width in the selected font from right.
  dc.TextOut(right - dc.GetTextExtent(text).cx, y, text);
}

void TextCentredAt(CDC& dc, int centre, int y, const std::string& text) {
  dc.TextOut(centre - dc.GetTextExtent(text).cx / 2, y, text);
}

std::string FormatNumber(const char* format, double value) {
  char text[64];
  // Output longer than 63 characters is cut to fit the buffer.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

COLORREF PriceColor(int32_t price, int32_t reference) {
  // The difference is taken in 64 bits, so extremes such as price INT32_MAX against reference -1
  // cannot overflow.
  const int64_t difference = static_cast<int64_t>(price) - reference;
  if (difference >= 1) return UiTheme().clrRise;
  if (difference <= -1) return UiTheme().clrFall;
  return UiTheme().clrText;
}

int DrawTitleBand(CDC& dc, CBitmap& skin, const CRect& client) {
  // No bitmap means height 0, so callers place their content from the client's top.
  if (!skin.GetSafeHandle()) return 0;
  BITMAP info{};
  skin.GetBitmap(&info);
  // The strip spans the client's width at the skin's own height.
  gdi::StretchBitmap(dc, skin, CRect(client.left, client.top, client.right, client.top + info.bmHeight), 1);
  return info.bmHeight;
}

}  // namespace kiv
