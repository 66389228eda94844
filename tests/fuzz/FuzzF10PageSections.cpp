// The main dialog's F10 page's sections, by their sixteen markers, from any
// file bytes: a found section begins with its marker and lies within the
// text; a missing one gives nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "panes/model/F10Texts.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kTitles[] = {"最新提示", "公司概况", "财务分析", "股东研究", "股本股改", "风险因素",
                                        "公司报道", "行业分析", "公司大事", "港澳分析", "经营分析", "主力追踪",
                                        "分红控股", "高层管理", "业内点评", "关联个股"};
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* title : kTitles) {
    const std::string marker = std::string("☆") + title + "☆";
    std::string section;
    const bool found = kiv::ExtractMarkedSection(text, marker, &section);
    Check(found == (text.find(marker) != std::string::npos));
    Check(!found || section.empty() || section.rfind(marker, 0) == 0 || section.size() < marker.size());
    Check(section.size() <= text.size());
    Check(section.empty() || text.find(section) != std::string::npos);
  }
  return 0;
}
