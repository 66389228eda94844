#include "advisory/model/WrappedLines.h"

#include "platform/sys/GbkText.h"

namespace kiv {

// Characters are found by walking the text from its start with the lead-byte
// rule (0x81..0xFE takes the next byte with it). Guessing from a line's end
// backwards, by the parity of the bytes with the high bit set, goes wrong: a
// trail byte may be below 0x80 ('@'..'~') and so look like an ASCII
// character, and a single byte 0x80 or 0xFF looks like half of a pair, so
// the break can land inside a character. Each line is also cut at the
// text's end: the last one is shorter, and nothing past the text is read.
std::vector<WrappedLine> BreakWrappedLines(std::string_view text, int charsPerLine) {
  std::vector<WrappedLine> lines;
  if (charsPerLine <= 0 || text.empty()) return lines;
  const size_t lineBytes = 2 * static_cast<size_t>(charsPerLine);
  size_t offset = 0;
  while (offset < text.size()) {
    // A line of two bytes or more always holds at least one character, so
    // every line moves on.
    const size_t length = GbkPrefixLength(text.substr(offset), lineBytes);
    lines.push_back({offset, length});
    offset += length;
  }
  return lines;
}

}  // namespace kiv
