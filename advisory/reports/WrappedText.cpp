/*
 * Measures one wide character to decide how many fit on a line, breaks the text with
 * BreakWrappedLines and draws each piece with TextOut.
 */
#include "advisory/reports/WrappedText.h"

#include "advisory/model/WrappedLines.h"

namespace kiv {

int DrawWrappedText(const WrappedTextLayout& layout, const CRect& rect, std::string_view text, CDC& dc,
                    WrappedTextPlacement placement) {
  const CSize glyph = dc.GetTextExtent("中");
  if (glyph.cx <= 0) return 0;
  // Example: a 300-pixel rect, a left margin of 10 and a 14-pixel glyph give (300 - 20) / 14 = 20
  // characters per line.
  const int charsPerLine = (rect.Width() - 2 * layout.leftMargin) / static_cast<int>(glyph.cx);
  const std::vector<WrappedLine> lines = BreakWrappedLines(text, charsPerLine);
  const int x = rect.left + layout.leftMargin;
  // Only a single line honours the placement; several lines always start at the top margin and
  // step by the glyph height plus lineGap.
  if (lines.size() == 1) {
    const int y = placement == WrappedTextPlacement::kCentred
                      ? rect.top + (rect.Height() - static_cast<int>(glyph.cy)) / 2
                      : rect.top + layout.topMargin;
    dc.TextOut(x, y, text.data() + lines[0].offset, static_cast<int>(lines[0].length));
    return 1;
  }
  int y = rect.top + layout.topMargin;
  for (const WrappedLine& line : lines) {
    dc.TextOut(x, y, text.data() + line.offset, static_cast<int>(line.length));
    y += static_cast<int>(glyph.cy) + layout.lineGap;
  }
  return static_cast<int>(lines.size());
}

}  // namespace kiv
