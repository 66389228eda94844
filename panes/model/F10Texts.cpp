#include "panes/model/F10Texts.h"

#include <algorithm>
#include <cstdio>

namespace kiv {

namespace {

constexpr std::string_view kStar = "☆";
constexpr std::string_view kHeaderMark = "☆☆☆";
// Marks of a title stand this many bytes apart (a title of 1 to 8 bytes).
constexpr size_t kTitleMarksMin = kStar.size() + 1;
constexpr size_t kTitleMarksMax = kStar.size() + 8;
constexpr std::string_view kSubHeadings[] = {"初发新股", "再融资", "派现", "扩股", "分红"};

// Where the sections start: after the first "☆" that follows the second
// header mark; npos when the text has no such mark.
size_t FirstSectionMark(std::string_view text) {
  const size_t first = text.find(kHeaderMark);
  if (first == std::string_view::npos) return std::string_view::npos;
  const size_t second = text.find(kHeaderMark, first + kHeaderMark.size());
  if (second == std::string_view::npos) return std::string_view::npos;
  return text.find(kStar, second + kHeaderMark.size());
}

// The length of the longest prefix of text, at most limit bytes, that ends
// on a GBK character boundary (a lead byte of 0x81 and above takes two).
size_t BoundaryAtMost(std::string_view text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t step = static_cast<unsigned char>(text[at]) >= 0x81 ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return std::min(at, limit);
}

}  // namespace

bool IsF10SubHeading(std::string_view title) {
  return std::find(std::begin(kSubHeadings), std::end(kSubHeadings), title) != std::end(kSubHeadings);
}

F10Sections SplitSections(std::string_view text) {
  F10Sections out;
  std::vector<size_t> starts;
  size_t end = text.size();  // of the last kept section
  size_t open = FirstSectionMark(text);
  while (open != std::string_view::npos) {
    const size_t close = text.find(kStar, open + kStar.size());
    if (close == std::string_view::npos) break;
    const size_t apart = close - open;
    if (apart < kTitleMarksMin || apart > kTitleMarksMax) {
      open = close;  // not a title: the next mark may open one
      continue;
    }
    const std::string_view title = text.substr(open + kStar.size(), apart - kStar.size());
    const bool known = std::find(out.titles.begin(), out.titles.end(), title) != out.titles.end();
    if (!IsF10SubHeading(title) && !known) {
      if (out.Count() == kF10MaxSections) {
        end = open;  // a title beyond the room ends the last kept section
        break;
      }
      out.titles.emplace_back(title);
      starts.push_back(open);
    }
    open = text.find(kStar, close + kStar.size());
  }
  out.texts.resize(out.titles.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t stop = i + 1 < starts.size() ? starts[i + 1] : end;
    out.texts[i] = std::string(text.substr(starts[i], stop - starts[i]));
  }
  return out;
}

bool ExtractMarkedSection(std::string_view text, std::string_view marker, std::string* section) {
  section->clear();
  if (marker.empty()) return false;
  const size_t at = text.find(marker);
  if (at == std::string_view::npos) return false;
  const size_t close = text.find(kStar, at + kStar.size());
  size_t next = close == std::string_view::npos ? close : text.find(kStar, close + kStar.size());
  if (next == std::string_view::npos) {
    // The last section: the text's closing bytes are not part of it.
    const size_t stop = text.size() >= 3 ? text.size() - 3 : 0;
    if (stop <= at) return true;
    next = at + BoundaryAtMost(text.substr(at), stop - at);
  }
  section->assign(text.substr(at, next - at));
  return true;
}

F10QuoteLine MakeF10QuoteLine(int32_t last, int32_t previousClose) {
  constexpr double kFlat = 0.001;  // yuan: a smaller change counts as none
  const auto format = [](const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return std::string(text);
  };
  const double p = last / 10000.0;
  const double c = previousClose / 10000.0;
  F10QuoteLine line;
  if (last <= 0) {
    line.price = format("%.2f", c);
    line.change = "      --";
    line.rate = "  --";
    return line;
  }
  const double d = p - c;
  const double ratio = previousClose != 0 ? d / c * 100 : 0;
  line.price = format("%.2f", p);
  if (d > kFlat) {
    line.direction = 1;
    line.change = format("▲ %.2f", d);
    line.rate = format("+%.2f%%", ratio);
  } else if (d < -kFlat) {
    line.direction = -1;
    line.change = format("▼ %.2f", d);
    line.rate = format("%.2f%%", ratio);
  } else {
    line.change = format(" %.2f", d);
    line.rate = format("%.2f%%", ratio);
  }
  return line;
}

}  // namespace kiv
