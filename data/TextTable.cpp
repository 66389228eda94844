/*
 * Loads a file, or text already in memory, as a list of lines with their line ends removed, and
 * splits one line into fields when asked. The constructor loads at once: Load reads the file in
 * chunks up to a size cap and passes the bytes to LoadText, which rebuilds the line list.
 * GetFields only sees what the last Load or LoadText left. It tries a quoted delimiter first, then
 * the bare delimiter, and otherwise gives the whole line as one field.
 */
#include "data/TextTable.h"

#include <cstdio>
#include <utility>

#include "platform/sys/Files.h"

namespace {

// The lists read this way are a few lines; a larger file is none of them (a
// damaged one) and is not read into memory.
constexpr size_t kMaxFileBytes = size_t(1) << 20;

// Splits `text` at every occurrence of `separator`; the rest after the last
// one is the last field, so n separators always give n + 1 fields.
void SplitAll(const std::string& text, const std::string& separator, std::vector<std::string>& fields) {
  size_t start = 0;
  // The search resumes past the whole separator, so matches never overlap; for example "a,,b" at
  // "," gives "a", "" and "b". The separator must be non-empty, because an empty one would match
  // at start forever.
  for (size_t match = text.find(separator); match != std::string::npos; match = text.find(separator, start)) {
    fields.push_back(text.substr(start, match - start));
    start = match + separator.size();
  }
  fields.push_back(text.substr(start));
}

// Removes only the first occurrence of c, if there is one; later ones stay.
void EraseFirst(std::string& line, char c) {
  const size_t at = line.find(c);
  if (at != std::string::npos) line.erase(at, 1);
}

}  // namespace

CTextTable::CTextTable(const std::string& fileName, const std::string& delimiter)
    : fileName_(fileName), delimiter_(delimiter) {
  // A failed load leaves the table empty; the caller can tell only from GetLineCount or from
  // calling Load again.
  Load();
}

CTextTable CTextTable::FromText(std::string_view text, const std::string& delimiter) {
  // This table has no file name; its lines come only from the text.
  CTextTable table(delimiter);
  table.LoadText(text);
  return table;
}

bool CTextTable::Load() {
  // Cleared first, so a failed load leaves no lines from before.
  lines_.clear();
  std::FILE* file = kiv::OpenFile(fileName_, "rb");
  if (file == nullptr) {
    std::printf("open file error %s\n", fileName_.c_str());
    std::fflush(stdout);
    return false;
  }
  std::string content;
  char chunk[4096];
  size_t got = 0;
  bool tooLarge = false;
  while (!tooLarge && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Written as a subtraction so the sum cannot overflow; content never exceeds the cap, so the
    // subtraction cannot wrap. A file of exactly 1 MiB is read whole, because the last fread
    // returns 0.
    tooLarge = got > kMaxFileBytes - content.size();
    if (!tooLarge) content.append(chunk, got);
  }
  std::fclose(file);
  if (tooLarge) {
    std::printf("open file error %s\n", fileName_.c_str());
    std::fflush(stdout);
    return false;
  }
  LoadText(content);
  return true;
}

void CTextTable::LoadText(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t newline = text.find('\n', start);
    // The end includes the newline. A final "\n" adds no empty line, because the loop stops at the
    // text's end: "a\n\n" gives "a" and "", and "a\r\nb" gives "a" and "b".
    const size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string line(text.substr(start, end - start));
    EraseFirst(line, '\n');
    EraseFirst(line, '\r');
    lines_.push_back(std::move(line));
    start = end;
  }
}

bool CTextTable::GetFields(std::vector<std::string>& fields, int line) const {
  fields.clear();
  // Line numbers start at 1, so 0, a negative number or a number past the count returns false with
  // no fields.
  if (line < 1 || static_cast<size_t>(line) > lines_.size()) return false;
  const std::string& text = lines_[static_cast<size_t>(line) - 1];

  if (!delimiter_.empty()) {
    // With delimiter ",", the line "\"x\",\"y\"" splits into "\"x" and "y\"", and the trims below
    // make these x and y; whatever the first and last characters are, they are dropped.
    const std::string quoted = "\"" + delimiter_ + "\"";
    if (text.find(quoted) != std::string::npos) {
      SplitAll(text, quoted, fields);
      if (!fields.front().empty()) fields.front().erase(0, 1);
      if (!fields.back().empty()) fields.back().pop_back();
      return true;
    }
    if (text.find(delimiter_) != std::string::npos) {
      SplitAll(text, delimiter_, fields);
      return true;
    }
  }

  std::string whole = text;
  // A lone "\"" matches, since its last quote is at index 0; erasing it leaves the line empty, and
  // the guard skips the pop.
  if (!whole.empty() && whole.front() == '"' && whole.find_last_of('"') == whole.size() - 1) {
    whole.erase(0, 1);
    if (!whole.empty()) whole.pop_back();
  }
  fields.push_back(std::move(whole));
  return false;
}
