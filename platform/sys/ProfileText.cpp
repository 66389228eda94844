/*
 * Splits profile text into lines, each marked as section header, entry or other with its trimmed
 * name and value, and edits that list so that lines no edit touches serialise back byte for byte.
 * The constructor splits at '\n', keeps each line's ending, and has Classify give each line its
 * meaning. Find, SectionNames and KeyNames walk the lines, mostly through ForEachEntryOf, while
 * FindIn reads raw content the same way without keeping any line. Apply deletes or sets entries
 * and uses LineEnding and InsertLine so that new lines take the file's ending.
 */
#include "platform/sys/ProfileText.h"

#include "platform/sys/GbkText.h"

namespace kiv {

// '\n' is not a blank here: lines are split at it before any trimming.
bool IsProfileBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimProfileBlanks(std::string_view text) {
  while (!text.empty() && IsProfileBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileBlank(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// A linear scan keeps the first spelling, so "Main" then "MAIN" gives the one name "Main".
void AddDistinct(std::vector<std::string>* names, const std::string& name) {
  for (const std::string& known : *names) {
    if (EqualsNoCaseGbk(known, name)) return;
  }
  names->push_back(name);
}

}  // namespace

ProfileText::ProfileText(std::string_view content) {
  // One allocation for the lines of a large file, not a move of them all at
  // each growth.
  size_t lines = 1;
  // One slot per '\n' plus one for a last line without an ending; content ending in '\n' reserves
  // one slot that stays unused.
  for (const char c : content) lines += c == '\n' ? 1 : 0;
  lines_.reserve(lines);
  size_t start = 0;
  while (start < content.size()) {
    Line line;
    const size_t newline = content.find('\n', start);
    const size_t end = newline == std::string_view::npos ? content.size() : newline;
    size_t textEnd = end;
    if (newline != std::string_view::npos) {
      line.eol = "\n";
      // "a=1\r\n" gives text "a=1" and eol "\r\n"; a '\r' not right before '\n' stays in the text,
      // and trimming drops it when the line is read.
      if (textEnd > start && content[textEnd - 1] == '\r') {
        --textEnd;
        line.eol = "\r\n";
      }
    }
    line.text = std::string(content.substr(start, textEnd - start));
    Classify(&line);
    lines_.push_back(std::move(line));
    // Empty content gives no lines at all; a last line without '\n' keeps eol "".
    start = newline == std::string_view::npos ? content.size() : newline + 1;
  }
}

void ProfileText::Classify(Line* line) {
  std::string_view text = TrimProfileBlanks(line->text);
  // Blank and comment lines keep kind kOther and an empty name.
  if (text.empty() || text.front() == ';') return;
  if (text.front() == '[') {
    // The search starts past '['; text after ']' is ignored, so "[a] x" names the section "a".
    const size_t close = FindCharGbk(text, ']', 1);
    if (close == std::string_view::npos) return;  // damaged header: means nothing
    line->kind = Line::kSection;
    line->name = std::string(TrimProfileBlanks(text.substr(1, close - 1)));
    return;
  }
  // The first '=' splits the line: "k=a=b" gives key "k" and value "a=b"; "=v" is an entry with an
  // empty key.
  const size_t equals = FindCharGbk(text, '=');
  if (equals == std::string_view::npos) return;
  line->kind = Line::kEntry;
  line->name = std::string(TrimProfileBlanks(text.substr(0, equals)));
  line->value = std::string(TrimProfileBlanks(text.substr(equals + 1)));
}

std::string ProfileText::Serialise() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

// Calls visit(index) for every entry of every section named `section`, in
// file order, until it returns true.
template <typename Visit>
void ProfileText::ForEachEntryOf(std::string_view section, Visit visit) const {
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::kSection) {
      // A header of another name ends the section, and a later header of the same name resumes it,
      // so duplicate sections add their entries in file order.
      inSection = EqualsNoCaseGbk(lines_[i].name, section);
    } else if (inSection && lines_[i].kind == Line::kEntry) {
      if (visit(i)) return;
    }
  }
}

const std::string* ProfileText::Find(std::string_view section, std::string_view key) const {
  const std::string* found = nullptr;
  // The walk stops at the first match, so an entry in the first section of a name hides the same
  // key in a later duplicate.
  ForEachEntryOf(TrimProfileBlanks(section), [&](size_t i) {
    if (!EqualsNoCaseGbk(lines_[i].name, TrimProfileBlanks(key))) return false;
    found = &lines_[i].value;
    return true;
  });
  return found;
}

bool ProfileText::FindIn(std::string_view content, std::string_view section, std::string_view key, std::string* value) {
  section = TrimProfileBlanks(section);
  key = TrimProfileBlanks(key);
  bool inSection = false;
  size_t start = 0;
  while (start < content.size()) {
    const size_t newline = content.find('\n', start);
    size_t textEnd = newline == std::string_view::npos ? content.size() : newline;
    if (newline != std::string_view::npos && textEnd > start && content[textEnd - 1] == '\r') --textEnd;
    // As Classify reads a line.
    const std::string_view text = TrimProfileBlanks(content.substr(start, textEnd - start));
    // Advanced before the checks below, since every one of them may continue the loop.
    start = newline == std::string_view::npos ? content.size() : newline + 1;
    if (text.empty() || text.front() == ';') continue;
    if (text.front() == '[') {
      const size_t close = FindCharGbk(text, ']', 1);
      if (close == std::string_view::npos) continue;  // damaged header: means nothing
      inSection = EqualsNoCaseGbk(TrimProfileBlanks(text.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const size_t equals = FindCharGbk(text, '=');
    if (equals == std::string_view::npos) continue;
    if (!EqualsNoCaseGbk(TrimProfileBlanks(text.substr(0, equals)), key)) continue;
    *value = std::string(TrimProfileBlanks(text.substr(equals + 1)));
    return true;
  }
  return false;
}

std::vector<std::string> ProfileText::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind == Line::kSection) AddDistinct(&names, line.name);
  }
  return names;
}

std::vector<std::string> ProfileText::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  ForEachEntryOf(TrimProfileBlanks(section), [&](size_t i) {
    AddDistinct(&names, lines_[i].name);
    return false;
  });
  return names;
}

std::string ProfileText::LineEnding() const {
  for (const Line& line : lines_) {
    if (!line.eol.empty()) return line.eol;
  }
  return "\r\n";
}

void ProfileText::InsertLine(size_t at, std::string text, const std::string& eol) {
  // A last line without an ending gets one first; otherwise the new line would join it when
  // serialised.
  if (at > 0 && lines_[at - 1].eol.empty()) lines_[at - 1].eol = eol;
  Line line;
  line.text = std::move(text);
  line.eol = eol;
  Classify(&line);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool ProfileText::Apply(std::string_view section, const char* key, const char* value) {
  section = TrimProfileBlanks(section);
  // Everything from a matching header up to the next header of another name is dropped, comments
  // and blank lines included; lines above the first header never match, since inSection starts
  // false.
  if (!key) {  // delete every section of that name with all its lines
    std::vector<Line> kept;
    bool inSection = false;
    bool changed = false;
    for (Line& line : lines_) {
      if (line.kind == Line::kSection) inSection = EqualsNoCaseGbk(line.name, section);
      if (inSection) {
        changed = true;
      } else {
        kept.push_back(std::move(line));
      }
    }
    lines_ = std::move(kept);
    return changed;
  }

  const std::string_view keyName = TrimProfileBlanks(key);
  if (!value) {  // delete every entry of that key in those sections
    std::vector<size_t> doomed;
    ForEachEntryOf(section, [&](size_t i) {
      if (EqualsNoCaseGbk(lines_[i].name, keyName)) doomed.push_back(i);
      return false;
    });
    // Erased from the back so that the indices still to be erased stay valid.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    return !doomed.empty();
  }

  const std::string eol = LineEnding();
  bool changed = false;
  bool replaced = false;
  // Only the first matching entry is rewritten, as name=value with no blanks around '='; later
  // duplicates keep their text, and a line already in that form counts as no change.
  ForEachEntryOf(section, [&](size_t i) {
    Line& line = lines_[i];
    if (!EqualsNoCaseGbk(line.name, keyName)) return false;
    std::string text = line.name + "=" + value;
    if (text != line.text) {
      line.text = std::move(text);
      Classify(&line);
      changed = true;
    }
    replaced = true;
    return true;
  });
  if (replaced) return changed;

  // A new entry goes after the last entry of the first section of that name
  // (or right below its header), so comments that precede the next section
  // stay with it.
  size_t insertAt = lines_.size();
  bool found = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Line::kSection) {
      // The scan stops at the next header after the first match. For "[a]", "x=1", ";c", "[b]" the
      // new entry goes at index 2, before ";c".
      if (found) break;
      if (EqualsNoCaseGbk(line.name, section)) {
        found = true;
        insertAt = i + 1;
      }
    } else if (found && line.kind == Line::kEntry) {
      insertAt = i + 1;
    }
  }
  if (!found) {
    // With no such section, a header is appended at the end and the entry right after it.
    InsertLine(lines_.size(), "[" + std::string(section) + "]", eol);
    insertAt = lines_.size();
  }
  InsertLine(insertAt, std::string(keyName) + "=" + value, eol);
  return true;
}

}  // namespace kiv
