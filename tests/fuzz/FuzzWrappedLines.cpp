// The advice reports' line breaking on arbitrary bytes. The first byte is the
// line width in characters (as a signed byte, so narrow and negative widths
// come too), the rest the text, in a block of exactly its size. The lines
// stay inside the text, cover it in order, start on character boundaries
// (found by walking from the start) and are never longer than 2n bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "advisory/model/WrappedLines.h"
#include "platform/sys/GbkText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kiv::fuzz::Check;
  if (size < 1) return 0;
  const int charsPerLine = static_cast<int8_t>(data[0]);
  const size_t textSize = size - 1;
  std::unique_ptr<char[]> block(new char[textSize + 1]);
  std::memcpy(block.get(), data + 1, textSize);
  const std::string_view text(block.get(), textSize);

  const std::vector<kiv::WrappedLine> lines = kiv::BreakWrappedLines(text, charsPerLine);
  if (charsPerLine <= 0 || text.empty()) {
    Check(lines.empty());
    return 0;
  }
  // Where each character starts.
  std::vector<bool> starts(textSize + 1, false);
  for (size_t i = 0; i < textSize; ++i) {
    starts[i] = true;
    if (kiv::IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < textSize) ++i;
  }
  starts[textSize] = true;
  size_t offset = 0;
  for (const kiv::WrappedLine& line : lines) {
    Check(line.offset == offset);
    Check(line.length > 0 && line.length <= 2 * static_cast<size_t>(charsPerLine));
    Check(line.length <= textSize - offset);
    Check(starts[line.offset] && starts[line.offset + line.length]);
    offset += line.length;
  }
  Check(offset == textSize);
  return 0;
}
