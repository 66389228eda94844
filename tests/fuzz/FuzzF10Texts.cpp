// The F10 viewer's section cut from any text bytes: at most twenty
// sections, each a part of the text that begins with its own title's mark,
// never a read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "panes/model/F10Texts.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const kiv::F10Sections sections = kiv::SplitSections(text);
  Check(sections.Count() <= kiv::kF10MaxSections);
  Check(sections.titles.size() == sections.texts.size());
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string& title = sections.titles[static_cast<size_t>(i)];
    const std::string& part = sections.texts[static_cast<size_t>(i)];
    Check(!title.empty() && title.size() <= 8);
    Check(part.rfind("☆" + title + "☆", 0) == 0);
    Check(text.find(part) != std::string::npos);
  }
  return 0;
}
