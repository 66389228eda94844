/*
 * Builds the no-opener box text, picking the message from the path's extension, which is compared
 * without regard to case.
 */
#include "shell/look/NoOpenerText.h"

#include <cctype>

namespace {

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const std::string end(tail);
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - end.size() + i]);
    // Only the text is lowered, so tail must be given in lowercase: "Report.PDF" matches ".pdf".
    if (std::tolower(c) != end[i]) return false;
  }
  return true;
}

}  // namespace

std::string NoOpenerText(const std::string& gbkPath) {
  const char* what = EndsWithNoCase(gbkPath, ".pdf") ? kPdfReaderMissingText : kOfficeMissingText;
  return std::string(what) + "\n" + gbkPath;
}
