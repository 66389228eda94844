#include "data/TextConvert.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "platform/sys/CodePage.h"

namespace {

// Where a UTF-8 text may be cut into pieces that convert exactly as the
// whole would: before a byte that continues no sequence, or after three
// continuation bytes (no sequence is longer than four bytes). The largest
// such place at or below `at` (and above `from`).
size_t Utf8CutAt(const std::string& text, size_t from, size_t at) {
  const auto continues = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  for (size_t cut = at; cut > from; --cut) {
    if (!continues(cut)) return cut;
    if (cut >= from + 3 && continues(cut - 1) && continues(cut - 2) && continues(cut - 3)) return cut;
  }
  return at;
}

// UTF-8 to the ANSI code page, a piece at a time: what it holds at once is
// the text, its result and one piece, never a UTF-16 copy of the whole (a
// reply of a few hundred megabytes would otherwise cost five times its
// size).
bool Utf8ToAnsiInPieces(std::string& text) {
  constexpr size_t kPiece = size_t(64) << 10;
  std::string converted;
  converted.reserve(text.size());  // no character grows on the way to GBK
  for (size_t start = 0; start < text.size();) {
    size_t end = text.size();
    if (end - start > kPiece) end = Utf8CutAt(text, start, start + kPiece);
    const int length = static_cast<int>(end - start);
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data() + start, length, nullptr, 0);
    if (units <= 0) return false;
    std::u16string wide(static_cast<size_t>(units), u'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.data() + start, length, wide.data(), units) != units) return false;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    const size_t at = converted.size();
    converted.resize(at + static_cast<size_t>(bytes));
    if (WideCharToMultiByte(CP_ACP, 0, wide.data(), units, &converted[at], bytes, nullptr, nullptr) != bytes) {
      return false;
    }
    start = end;
  }
  text.swap(converted);
  return true;
}

}  // namespace

void ConvertCodePage(std::string& text, bool ansiToUtf8) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return;
  if (!ansiToUtf8) {
    Utf8ToAnsiInPieces(text);
    return;
  }
  const UINT from = CP_ACP;
  const UINT to = CP_UTF8;
  const int length = static_cast<int>(text.size());

  const int units = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return;
  std::u16string wide(static_cast<size_t>(units), u'\0');
  if (MultiByteToWideChar(from, 0, text.data(), length, wide.data(), units) != units) return;

  const int bytes = WideCharToMultiByte(to, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string converted(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(to, 0, wide.data(), units, converted.data(), bytes, nullptr, nullptr) != bytes) return;
  text.swap(converted);
}

void Utf8ToAnsiInPlace(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  const size_t capacity = static_cast<size_t>(size);
  const void* zero = std::memchr(buffer, '\0', capacity);
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : capacity;
  const std::string ansi = kiv::EncodeFromUtf16(CP_ACP, kiv::DecodeToUtf16(CP_UTF8, std::string_view(buffer, length)));
  std::memset(buffer, 0, capacity);
  std::memcpy(buffer, ansi.data(), ansi.size() < capacity ? ansi.size() : capacity);
}

void WideToAnsiInPlace(WCHAR* buffer, int n) {
  if (buffer == nullptr || n <= 0) return;
  const size_t limit = static_cast<size_t>(n);
  const size_t units = limit / sizeof(WCHAR);
  size_t length = 0;
  while (length < units && buffer[length] != 0) ++length;

  // Scan the ASCII tail backwards; its last blank ends the text.
  for (size_t i = length; i-- > 0;) {
    if (buffer[i] >= 128) break;
    if (buffer[i] == u' ') {
      length = i;
      break;
    }
  }

  const std::string ansi = kiv::EncodeFromUtf16(CP_ACP, std::u16string_view(buffer, length));
  char* bytes = reinterpret_cast<char*>(buffer);
  std::memset(bytes, 0, limit);
  std::memcpy(bytes, ansi.data(), ansi.size() < limit ? ansi.size() : limit);
}
