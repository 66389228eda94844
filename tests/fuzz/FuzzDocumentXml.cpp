// A report's text, whatever bytes it holds, gives a document part that an
// office program can parse. The input is split at 0x01 bytes into pieces:
// the first ones are typed as runs and paragraphs, the rest into the cells
// of a merged table, as the reports type the servers' texts. The main part
// must be well-formed XML: UTF-8 throughout, only the characters XML
// allows, markup balanced, every '&' an entity and no '<' in text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/DocxWriter.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using kiv::fuzz::Check;

// The code point at text[i] (advancing i), or -1 when the bytes are not
// UTF-8 as XML wants it (shortest form, no surrogates).
long NextCodePoint(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (more < 0) return -1;
  long code = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= text.size()) return -1;
    const unsigned char next = static_cast<unsigned char>(text[i++]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  const long least[] = {0, 0x80, 0x800, 0x10000};
  if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  return code;
}

bool XmlChar(long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool EntityAt(std::string_view xml, size_t i) {
  for (std::string_view name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
    if (xml.substr(i, name.size()) == name) return true;
  }
  if (xml.substr(i, 2) != "&#") return false;
  size_t j = i + 2;
  const bool hex = j < xml.size() && xml[j] == 'x';
  if (hex) ++j;
  const size_t digits = j;
  auto digit = [hex](char c) {
    return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : std::isdigit(static_cast<unsigned char>(c)) != 0;
  };
  while (j < xml.size() && digit(xml[j])) ++j;
  return j > digits && j < xml.size() && xml[j] == ';';
}

// Well-formedness as far as the writer's output can go wrong.
void CheckWellFormed(std::string_view xml) {
  for (size_t i = 0; i < xml.size();) Check(XmlChar(NextCodePoint(xml, i)));
  std::vector<std::string_view> open;
  size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] == '<') {
      const size_t end = xml.find('>', i);
      Check(end != std::string_view::npos);
      std::string_view tag = xml.substr(i + 1, end - i - 1);
      i = end + 1;
      if (!tag.empty() && tag[0] == '?') continue;  // the declaration
      // Attribute values hold no markup; quotes pair up.
      size_t quotes = 0;
      for (char c : tag) quotes += c == '"' ? 1 : 0;
      Check(quotes % 2 == 0);
      if (!tag.empty() && tag[0] == '/') {
        Check(!open.empty() && open.back() == tag.substr(1));
        open.pop_back();
      } else if (!tag.empty() && tag.back() == '/') {
        continue;
      } else {
        open.push_back(tag.substr(0, tag.find_first_of(" \t\r\n")));
      }
      continue;
    }
    if (xml[i] == '&') Check(EntityAt(xml, i));
    ++i;
  }
  Check(open.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces(1);
  for (char c : input) {
    if (c == '\x01') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  kiv::office::Document document;
  size_t p = 0;
  for (; p < pieces.size() && p < 4; ++p) {
    document.Font().bold = p % 2 == 1;
    document.TypeText(pieces[p]);
    if (p % 2 == 1) document.TypeParagraph();
  }
  kiv::office::Table* table = document.AddTable(3, 3);
  table->Merge(1, 1, 2, 2);
  for (int cell = 0; p < pieces.size() && cell < 9; ++p, ++cell) {
    if (kiv::office::Cell* at = table->At(cell / 3, cell % 3)) {
      at->TypeText(pieces[p]);
      at->TypeParagraph();
    }
  }
  document.TypeText(p < pieces.size() ? pieces[p] : std::string("\xD6\xD0"));
  CheckWellFormed(kiv::office::DocumentXml(document));
  return 0;
}
