// Line breaking of the advice reports' wrapped texts: whole GBK characters
// per line, the last line stopping at the text's end. Every text lives in a
// heap block of exactly its size, so a read past its end is caught under
// AddressSanitizer.
#include "advisory/model/WrappedLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sys/GbkText.h"

namespace kiv {
namespace {

// A copy of the bytes in a block of exactly their size.
struct ExactText {
  explicit ExactText(std::string_view bytes) : block(new char[bytes.empty() ? 1 : bytes.size()]), size(bytes.size()) {
    std::memcpy(block.get(), bytes.data(), bytes.size());
  }
  std::string_view View() const { return {block.get(), size}; }
  std::unique_ptr<char[]> block;
  size_t size;
};

using Lines = std::vector<std::pair<size_t, size_t>>;  // offset, length

Lines Break(std::string_view text, int charsPerLine) {
  Lines lines;
  for (const WrappedLine& line : BreakWrappedLines(text, charsPerLine)) lines.emplace_back(line.offset, line.length);
  return lines;
}

TEST(WrappedLinesTest, BreaksOnWholeCharacters) {
  // 中 D6D0, 文 CEC4; 丂 8140 and 乊 8160 have trail bytes below 0x80.
  const struct {
    const char* name;
    std::string bytes;
    int n;
    Lines lines;
  } cases[] = {
      {"exactly 2n bytes: one line", "\xD6\xD0\xCE\xC4", 2, {{0, 4}}},
      {"2n + 1 bytes: two lines", "abcde", 2, {{0, 4}, {4, 1}}},
      {"shorter than a line", "ab", 3, {{0, 2}}},
      {"a straddling character starts the next line", "a\xD6\xD0\xCE\xC4", 2, {{0, 3}, {3, 2}}},
      {"the last line is shorter", "\xD6\xD0\xCE\xC4\xD6\xD0", 1, {{0, 2}, {2, 2}, {4, 2}}},
      {"trail bytes below 0x80",
       "\x81\x40\x81\x60"
       "a",
       1,
       {{0, 2}, {2, 2}, {4, 1}}},
      {"a low trail byte is never a line's first byte",
       "a\x81\x40"
       "b",
       1,
       {{0, 1}, {1, 2}, {3, 1}}},
      {"a single high byte does not pair with the next", "\x80\xD6\xD0\xCE\xC4", 2, {{0, 3}, {3, 2}}},
      {"a lone lead byte at the end", "ab\xD6", 1, {{0, 2}, {2, 1}}},
      {"a lead byte at a line's end goes with its trail", "abc\xD6\xD0", 2, {{0, 3}, {3, 2}}},
      {"no width: nothing", "abc", 0, {}},
      {"negative width: nothing", "abc", -4, {}},
      {"empty text: nothing", "", 3, {}},
  };
  for (const auto& c : cases) {
    const ExactText text(c.bytes);
    EXPECT_EQ(Break(text.View(), c.n), c.lines) << c.name;
  }
}

// Every line is as long as whole characters allow: the next character would
// not fit in 2n bytes, and the lines cover the text in order.
TEST(WrappedLinesTest, FillsEveryLineAndCoversTheText) {
  const std::string mixed =
      "目前上证指数处于强牛市, 1/3总资金\x81\x40\x81\x60xyz\x80\xFF"
      "量价同步";
  for (int n = 1; n <= 12; ++n) {
    const ExactText text(mixed);
    const std::string_view view = text.View();
    const std::vector<WrappedLine> lines = BreakWrappedLines(view, n);
    size_t offset = 0;
    for (const WrappedLine& line : lines) {
      ASSERT_EQ(line.offset, offset) << n;
      ASSERT_GT(line.length, 0u) << n;
      ASSERT_LE(line.length, 2u * n) << n;
      EXPECT_EQ(line.length, GbkPrefixLength(view.substr(offset), 2 * n)) << n << " at " << offset;
      offset += line.length;
    }
    EXPECT_EQ(offset, view.size()) << n;
  }
}

}  // namespace
}  // namespace kiv
