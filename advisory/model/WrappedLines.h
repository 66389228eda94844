// Line breaking of the advice reports' wrapped texts: where each line of a
// GBK text starts and ends when a line holds n characters of the width of
// "中" (2n bytes). Pure; the reports' painting draws the lines it returns.
// Any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kiv {

// Bytes [offset, offset + length) of the text.
struct WrappedLine {
  size_t offset = 0;
  size_t length = 0;
};

// The lines of text at charsPerLine characters a line, in order, covering
// the text exactly: a text of at most 2n bytes is one line; otherwise each
// line takes as many whole characters as fit in 2n bytes, so a double-byte
// character that would straddle the end starts the next line instead. An
// empty text, or a rectangle narrower than one character (n <= 0), gives no
// lines.
std::vector<WrappedLine> BreakWrappedLines(std::string_view text, int charsPerLine);

}  // namespace kiv
