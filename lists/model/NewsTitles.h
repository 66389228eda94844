// The news page's titles from the news service's text: records separated
// by "^^", fields by "^" (0 a key, 1 the title, 2 the time). The service
// sends the text as a quoted string, so the last record's time ends in the
// closing quote, which is dropped. At most kMaxNewsTitles records are read
// (the splitter's capacity); a record with fewer fields has empty title or
// time.
//
// Plain functions over untrusted bytes, any thread; nothing is thrown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kiv {

constexpr int kMaxNewsTitles = 1024;

struct NewsTitle {
  std::string title;  // GBK
  std::string time;   // GBK
};

// utf8: the reply's bytes (UTF-8; the text ends at its first NUL or at
// length). The titles in the program's code page (GBK).
std::vector<NewsTitle> DecodeNewsTitles(const char* utf8, size_t length);

}  // namespace kiv
