#include "lists/model/NewsTitles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "data/KIVContentParser.h"
#include "data/TextConvert.h"

namespace kiv {

namespace {

// Far above the 20 titles the service is asked for; bounds the copy.
constexpr size_t kMaxNewsTextBytes = 4u << 20;

}  // namespace

std::vector<NewsTitle> DecodeNewsTitles(const char* utf8, size_t length) {
  std::vector<NewsTitle> titles;
  if (utf8 == nullptr || length == 0) return titles;
  length = std::min(strnlen(utf8, length), kMaxNewsTextBytes);
  try {
    // GBK never takes more bytes than UTF-8 for the same characters; the
    // spare byte keeps the terminator.
    std::string text(utf8, length);
    text.push_back('\0');
    Utf8ToAnsiInPlace(text.data(), static_cast<int>(text.size()));
    text.resize(strnlen(text.data(), text.size()));
    auto parser = std::make_unique<CKIVContentParser>();
    parser->Split(text, "^^");
    const int n = std::min(parser->GetCount(), kMaxNewsTitles);
    titles.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      NewsTitle title{parser->GetField(i, 1, "^"), parser->GetField(i, 2, "^")};
      if (i == n - 1 && !title.time.empty()) title.time.pop_back();
      titles.push_back(std::move(title));
    }
  } catch (const std::bad_alloc&) {
    titles.clear();
  }
  return titles;
}

}  // namespace kiv
