// The text form of the registry store (Registry.h states the format): a
// store file read into keys and values, and written back. Bytes only: the
// file, its lock and the registry functions belong to Registry.cpp.
//
// Parsing never fails: a line that does not follow the format is skipped,
// so a damaged file still yields every sound value, and what a store yields
// is written back in a form that reads back the same.
//
// Threads: plain values and functions over bytes; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/sys/WinTypes.h"

namespace kiv::registry {

// A file larger than this is not a store this program wrote; only its
// first part is read.
constexpr size_t kMaxStoreBytes = 64u << 20;
// Nor is a store of more keys than this (the program keeps a handful):
// parsing ends there, and the store counts as read in part (keysCut).
constexpr size_t kMaxStoreKeys = 4096;

struct StoredValue {
  std::string name;
  DWORD type = 0;  // REG_NONE
  std::string data;
};

// A key and its values. Lookups go through an index of the folded names,
// so the values are changed through Set and Remove only (reading them, in
// order, directly is fine).
struct StoredKey {
  StoredKey() = default;
  explicit StoredKey(std::string keyPath) : path(std::move(keyPath)) {}

  std::string path;  // components joined by '\', as first created
  std::vector<StoredValue> values;

  // The value of that name (without regard to ASCII case); null when none.
  StoredValue* Find(std::string_view name);
  // Replaces the value of that name, or adds it at the end.
  void Set(StoredValue value);
  // False when there is no value of that name.
  bool Remove(std::string_view name);

 private:
  std::unordered_map<std::string, size_t> index_;  // folded name -> place in values
};

// The keys, indexed by folded path, and every folded path above a key (so
// Exists is one look-up). Keys are added through FindOrAdd only.
struct Store {
  std::vector<StoredKey> keys;
  // Parsing stopped at kMaxStoreKeys: the file holds more than this.
  bool keysCut = false;

  // The key of that path (without regard to ASCII case); null when none.
  StoredKey* Find(std::string_view path);
  // The root always exists, and so does every key above a stored one.
  bool Exists(std::string_view path) const;
  StoredKey& FindOrAdd(const std::string& path);

 private:
  std::unordered_map<std::string, size_t> index_;  // folded path -> place in keys
  std::unordered_set<std::string> existing_;       // folded paths of keys and their ancestors
};

// The store a file's content holds. `cut` says the content is only the
// first part of the file: its last line, if not ended, is not whole and is
// skipped. Linear in the content: each header and value line is one
// look-up; at most kMaxStoreKeys keys are read.
Store ParseStore(const std::string& content, bool cut);

// The file content of a store.
std::string SerialiseStore(const Store& store);

// parent + subKey, with empty components (doubled, leading or trailing
// backslashes) dropped.
std::string JoinPath(const std::string& parent, std::string_view subKey);

}  // namespace kiv::registry
