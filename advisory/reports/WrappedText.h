// The advice reports' long texts drawn over several lines: a line holds as
// many characters of the width of "中" in the DC's font as fit between the
// margins, and breaks between whole GBK characters (BreakWrappedLines).
// The service plan centres a one-line text in its band; the proposal puts
// it at the top. UI thread, on the paint's canvas.
#pragma once

#include <string_view>

#include "platform/gdi/DC.h"

namespace kiv {

// Line gap, top margin and left margin, in pixels.
struct WrappedTextLayout {
  int lineGap = 0;
  int topMargin = 0;
  int leftMargin = 0;
};

enum class WrappedTextPlacement { kCentred, kTop };

// Draws text in rect with the DC's font and colours; returns the lines
// drawn. A rectangle narrower than one character draws nothing.
int DrawWrappedText(const WrappedTextLayout& layout, const CRect& rect, std::string_view text, CDC& dc,
                    WrappedTextPlacement placement);

}  // namespace kiv
