#include "platform/sys/RegistryStore.h"

#include <cstddef>

#include "platform/sys/GbkText.h"
#include "platform/sys/Registry.h"

namespace kiv::registry {
namespace {

bool NeedsEscape(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '=' || byte == '[' || byte == ']';
}

const char kHexUpper[] = "0123456789ABCDEF";
const char kHexLower[] = "0123456789abcdef";

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char byte : text) {
    if (NeedsEscape(byte)) {
      out += '%';
      out += kHexUpper[byte >> 4];
      out += kHexUpper[byte & 15];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// A value's line that began with ';' would read back as a comment, and the
// value would be lost: a name's leading ';' is escaped too. Elsewhere ';'
// stays as it is, as the files written before hold it.
std::string EscapeName(std::string_view name) {
  std::string out = Escape(name);
  if (!out.empty() && out.front() == ';') out.replace(0, 1, "%3B");
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False for a stray '%', a bad escape or a byte that should have been escaped.
bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '%') {
      if (i + 2 >= text.size()) return false;
      int high = HexDigit(text[i + 1]);
      int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out->push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (NeedsEscape(byte)) {
      return false;
    } else {
      out->push_back(static_cast<char>(byte));
    }
  }
  return true;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::string EncodeData(DWORD type, const std::string& data) {
  if (IsStringType(type)) return Escape(data);
  std::string out;
  out.reserve(data.size() * 2);
  for (unsigned char byte : data) {
    out += kHexLower[byte >> 4];
    out += kHexLower[byte & 15];
  }
  return out;
}

bool DecodeData(DWORD type, std::string_view text, std::string* data) {
  if (IsStringType(type)) return Unescape(text, data);
  if (text.size() % 2 != 0) return false;
  data->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    data->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

bool ParseType(std::string_view text, DWORD* type) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > 0xFFFFFFFFull) return false;
  *type = static_cast<DWORD>(number);
  return true;
}

// Reads "name=type:data" into *value.
bool ParseValueLine(std::string_view line, StoredValue* value) {
  size_t equals = line.find('=');
  size_t colon = line.find(':', equals == std::string_view::npos ? 0 : equals);
  if (equals == std::string_view::npos || colon == std::string_view::npos) return false;
  if (!Unescape(line.substr(0, equals), &value->name)) return false;
  if (!ParseType(line.substr(equals + 1, colon - equals - 1), &value->type)) return false;
  std::string_view data = line.substr(colon + 1);
  if (data.size() > 3 * static_cast<size_t>(KIV_REGISTRY_MAX_VALUE_BYTES)) return false;
  if (!DecodeData(value->type, data, &value->data)) return false;
  return value->data.size() <= KIV_REGISTRY_MAX_VALUE_BYTES;
}

}  // namespace

StoredValue* StoredKey::Find(std::string_view name) {
  const auto it = index_.find(FoldCaseGbk(name));
  return it == index_.end() ? nullptr : &values[it->second];
}

void StoredKey::Set(StoredValue value) {
  std::string folded = FoldCaseGbk(value.name);
  const auto it = index_.find(folded);
  if (it != index_.end()) {
    values[it->second].type = value.type;
    values[it->second].data = std::move(value.data);
    return;
  }
  index_.emplace(std::move(folded), values.size());
  values.push_back(std::move(value));
}

bool StoredKey::Remove(std::string_view name) {
  const auto it = index_.find(FoldCaseGbk(name));
  if (it == index_.end()) return false;
  const size_t at = it->second;
  index_.erase(it);
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
  // The values after it moved up by one.
  for (auto& entry : index_) {
    if (entry.second > at) --entry.second;
  }
  return true;
}

StoredKey* Store::Find(std::string_view path) {
  const auto it = index_.find(FoldCaseGbk(path));
  return it == index_.end() ? nullptr : &keys[it->second];
}

bool Store::Exists(std::string_view path) const { return path.empty() || existing_.count(FoldCaseGbk(path)) != 0; }

StoredKey& Store::FindOrAdd(const std::string& path) {
  std::string folded = FoldCaseGbk(path);
  const auto it = index_.find(folded);
  if (it != index_.end()) return keys[it->second];
  // The key and every key above it exist from now on.
  for (size_t separator = FindCharGbk(folded, '\\'); separator != std::string::npos;
       separator = FindCharGbk(folded, '\\', separator + 1)) {
    existing_.insert(folded.substr(0, separator));
  }
  existing_.insert(folded);
  index_.emplace(std::move(folded), keys.size());
  keys.emplace_back(path);
  return keys.back();
}

Store ParseStore(const std::string& content, bool cut) {
  Store store;
  StoredKey* current = nullptr;
  size_t start = 0;
  while (start < content.size()) {
    size_t newline = content.find('\n', start);
    if (newline == std::string::npos && cut) break;  // the last line is not whole
    size_t end = newline == std::string::npos ? content.size() : newline;
    std::string_view line(content.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      std::string path;
      current = nullptr;  // values under a damaged header belong nowhere
      if (line.back() == ']' && Unescape(line.substr(1, line.size() - 2), &path)) {
        const std::string joined = JoinPath(std::string(), path);
        if (store.keys.size() >= kMaxStoreKeys && !store.Find(joined)) {
          store.keysCut = true;
          break;
        }
        current = &store.FindOrAdd(joined);
      }
      continue;
    }
    StoredValue value;
    if (current && ParseValueLine(line, &value) && !current->Find(value.name)) {
      current->Set(std::move(value));
    }
  }
  return store;
}

std::string SerialiseStore(const Store& store) {
  std::string out =
      "; KivDesk registry store (HKEY_CURRENT_USER). Written by the program;\n"
      "; [key path], then name=type:data lines. %XX escapes bytes < 0x20, 0x7F,\n"
      "; '%', '=', '[' and ']', and a name's leading ';'; non-string types are hex bytes.\n";
  for (const StoredKey& key : store.keys) {
    out += '[';
    out += Escape(key.path);
    out += "]\n";
    for (const StoredValue& value : key.values) {
      out += EscapeName(value.name);
      out += '=';
      out += std::to_string(value.type);
      out += ':';
      out += EncodeData(value.type, value.data);
      out += '\n';
    }
  }
  return out;
}

// parent + subKey, with empty components (doubled, leading or trailing
// backslashes) dropped.
std::string JoinPath(const std::string& parent, std::string_view subKey) {
  std::string path = parent;
  std::string_view rest = subKey;
  while (!rest.empty()) {
    size_t slash = FindCharGbk(rest, '\\');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) {
      if (!path.empty()) path += '\\';
      path += part;
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return path;
}

}  // namespace kiv::registry
