// Small drawing steps every quote pane takes: the frame around the client,
// text right-aligned or centred at a point, and the price colour against a
// reference price. UI thread, on the pane's canvas.
#pragma once

#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

namespace kiv {

// A one-pixel frame through (L, T), (L, B-1), (R-1, B-1), (R-1, T).
void DrawPaneFrame(CDC& dc, const CRect& client, COLORREF color);
void DrawLine(CDC& dc, int x1, int y1, int x2, int y2);
// The text with its right edge at right (centre at centre).
void TextRightAt(CDC& dc, int right, int y, const std::string& text);
void TextCentredAt(CDC& dc, int centre, int y, const std::string& text);
// Tiles the first pixel column of a title skin across the client's top;
// returns the skin's height (0, nothing drawn, when it is not loaded).
int DrawTitleBand(CDC& dc, CBitmap& skin, const CRect& client);
// One number in a printf format ("%.2f%%" and the like).
std::string FormatNumber(const char* format, double value);
// Rise colour when price is 1 or more above reference, fall colour when 1
// or more below, the text colour otherwise.
COLORREF PriceColor(int32_t price, int32_t reference);

}  // namespace kiv
