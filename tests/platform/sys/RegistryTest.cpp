/*
 * Exercises the Win32-style registry calls over a text store file, and the parsed Store and
 * StoredKey types directly. The fixture points the store at a scratch file before each test and
 * clears it after. It offers helpers to create and open keys, to set text, and to read a whole
 * value with the size-then-data query. The tests cover case-insensitive names, path splitting, the
 * byte-exact size contract, escaping in the one-line-per-value file format, and access rights and
 * closed handles. They also check that damaged or oversized files yield their sound parts without
 * being rewritten.
 */
#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sys/RegistryStore.h"
#include "tests/support/DiskGate.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A three-level path; creating it also makes its two ancestors exist, as CreatesAndOpensKeys
// checks.
const char kKey[] = "Software\\Moravel\\KivDesk";

// Each test points the store at a file in a folder of its own.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { kiv::SetRegistryFileForTesting(file_.c_str()); }
  void TearDown() override { kiv::SetRegistryFileForTesting(nullptr); }

  // These two helpers bypass the registry calls and put or read the file's bytes directly through
  // the support helpers.
  void WriteRaw(const std::string& content) { kiv::test::PutFileBytesAfterWrites(file_, content); }
  std::string ReadRaw() const { return kiv::test::FileBytesAfterWrites(file_); }

  // A failed create is reported as a test failure, but the test carries on with whatever handle
  // came back.
  HKEY Create(const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  LONG Open(const char* path, HKEY* key, REGSAM access = KEY_ALL_ACCESS) {
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, key);
  }
  // Stores exactly data.size() bytes with no terminating zero added, so the reads below can
  // compare whole contents; type lets the same helper write REG_BINARY.
  static LONG SetText(HKEY key, const char* name, const std::string& data, DWORD type = REG_SZ) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  }
  // The whole value as stored, or "<error N>".
  static std::string Query(HKEY key, const char* name, DWORD* type = nullptr) {
    // The first call, with a null buffer, asks only for the size; the second fills a string of
    // that size and trims it to the size reported, for example 6 for "abcdef".
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    // Errors come back as text so tests can compare them, for example "<error 2>" for a missing
    // value, 5 for access denied and 6 for a bad handle.
    if (result != ERROR_SUCCESS) return "<error " + std::to_string(result) + ">";
    std::string data(size, '\0');
    result = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &size);
    if (result != ERROR_SUCCESS) return "<error " + std::to_string(result) + ">";
    data.resize(size);
    return data;
  }

  // Members initialise in declaration order, so folder_ must come first: dir_ and file_ are built
  // from it.
  kiv::test::ScratchFolder folder_{"registry"};
  fs::path dir_ = folder_.path();
  std::string file_ = folder_.File("registry.ini");
};

TEST_F(RegistryTest, CreatesAndOpensKeys) {
  HKEY key = nullptr;
  // A key that was never created does not open.
  EXPECT_EQ(Open(kKey, &key), ERROR_FILE_NOT_FOUND);

  DWORD disposition = 0;
  // The disposition tells a new key apart from one reopened under a different case.
  HKEY created = Create(kKey, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY again = Create("SOFTWARE\\moravel\\kivdesk", &disposition);  // names ignore case
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  // Keys above a created key exist; siblings do not.
  EXPECT_EQ(Open("Software\\Moravel", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A prefix of a name is no match: Mora does not find Moravel.
  EXPECT_EQ(Open("Software\\Mora", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open("Software\\Moravel\\KivDesk\\Sub", &key), ERROR_FILE_NOT_FOUND);

  // A subkey of an open handle; doubled backslashes do not matter.
  HKEY parent = nullptr;
  ASSERT_EQ(Open("Software\\\\Moravel\\", &parent), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(parent, "KivDesk", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  for (HKEY open : {created, again, parent}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
  // A second close of the same handle is refused.
  EXPECT_EQ(RegCloseKey(created), ERROR_INVALID_HANDLE);  // already closed
  // Closing the predefined root reports success.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// 癨 is B0 5C in GBK: its trail byte is a backslash, not a separator.
TEST_F(RegistryTest, KeyPathsSplitOnlyBetweenCharacters) {
  // The key name is the two bytes B0 5C; a byte-wise split would cut it into B0 and an empty part.
  RegCloseKey(Create("Software\\\xb0\x5c"));
  HKEY key = nullptr;
  EXPECT_EQ(Open("Software", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The lead byte alone names no key, which shows the split kept the pair whole.
  EXPECT_EQ(Open("Software\\\xb0", &key), ERROR_FILE_NOT_FOUND);
  // A lower-case root and a trailing separator still reach the same key.
  ASSERT_EQ(Open("software\\\xb0\x5c\\", &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryFollowsTheSizeContract) {
  HKEY key = Create(kKey);
  ASSERT_EQ(SetText(key, "UserName", "abcdef"), ERROR_SUCCESS);  // stored without a zero

  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "username", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);

  char buffer[16];
  std::memset(buffer, 'X', sizeof buffer);
  // With a buffer too small, the call returns ERROR_MORE_DATA, sets size to the 6 bytes needed,
  // and leaves the buffer untouched, so the first byte is still X.
  size = 3;
  EXPECT_EQ(RegQueryValueExA(key, "UserName", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(buffer[0], 'X');

  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "UserName", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  // Reading seven bytes shows the seventh is still X: no zero terminator is appended.
  EXPECT_EQ(std::string(buffer, 7), "abcdefX");  // exactly what was stored

  // A buffer with no size to bound it is rejected, while asking only for the type, with neither
  // buffer nor size, succeeds.
  EXPECT_EQ(RegQueryValueExA(key, "UserName", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "UserName", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeepsEveryTypeAndByteThroughTheFile) {
  HKEY key = Create(kKey);
  // Bytes that could be mistaken for file structure: =, brackets, %, line breaks, a tab, an
  // embedded zero and a trailing space; sizeof minus 1 drops only the literal's terminator and
  // keeps the inner zero.
  static const char kAwkward[] = "a=b[c]%d\n\r\t\0e 张三 ";
  const std::string awkward(kAwkward, sizeof kAwkward - 1);
  DWORD number = 0x12345678;
  ASSERT_EQ(SetText(key, "Text", awkward), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "With zero", std::string("abc\0", 4)), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "we=ird[name]%", "x"), ERROR_SUCCESS);
  // The empty name is the default value, read back below through a null name.
  ASSERT_EQ(SetText(key, "", "default value"), ERROR_SUCCESS);
  // A name that begins as a comment line does.
  ASSERT_EQ(SetText(key, ";note", "kept"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "a;b", ";c"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
            ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "Blob", std::string("\x00\xff\x10", 3), REG_BINARY), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "Empty", ""), ERROR_SUCCESS);
  RegCloseKey(key);

  // A fresh handle reads from the file.
  ASSERT_EQ(Open(kKey, &key, KEY_READ), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(Query(key, "Text", &type), awkward);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(Query(key, "with zero"), std::string("abc\0", 4));
  EXPECT_EQ(Query(key, "WE=IRD[NAME]%"), "x");
  EXPECT_EQ(Query(key, nullptr), "default value");
  EXPECT_EQ(Query(key, ";note"), "kept");
  EXPECT_EQ(Query(key, "a;b"), ";c");
  EXPECT_EQ(Query(key, "Number", &type), std::string(reinterpret_cast<char*>(&number), 4));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(Query(key, "Blob", &type), std::string("\x00\xff\x10", 3));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(Query(key, "Empty"), "");
  RegCloseKey(key);

  // Nothing in the file can be taken for structure: one line per value.
  std::string raw = ReadRaw();
  // The type number comes before the colon; the DWORD is written as hex of its bytes in memory
  // order, which the test expects as 78563412 for 0x12345678.
  EXPECT_NE(raw.find("Number=4:78563412\n"), std::string::npos);
  // In names, =, [, ] and % are escaped as %XX, while data of type 1 (REG_SZ) after the colon
  // stays plain when it has nothing to escape.
  EXPECT_NE(raw.find("we%3Dird%5Bname%5D%25=1:x\n"), std::string::npos);
  // In data, =, brackets, %, LF, CR, tab and the zero are escaped too, while spaces and non-ASCII
  // bytes pass through unchanged.
  EXPECT_NE(raw.find("Text=1:a%3Db%5Bc%5D%25d%0A%0D%09%00e 张三 \n"), std::string::npos);
  // A leading ; in a name is escaped so the line cannot be read as a comment; a ; anywhere else
  // stays as it is.
  EXPECT_NE(raw.find("\n%3Bnote=1:kept\n"), std::string::npos);
  EXPECT_NE(raw.find("\na;b=1:;c\n"), std::string::npos);  // as files written before hold it
}

TEST_F(RegistryTest, ReplacesAndDeletesValues) {
  HKEY key = Create(kKey);
  // Names match without regard to case: the second set replaces the first, and the delete finds it
  // in any case.
  ASSERT_EQ(SetText(key, "AutoLogin", "0"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "autologin", "1"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "AutoLogin"), "1");
  EXPECT_EQ(RegDeleteValueA(key, "AUTOLOGIN"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "AutoLogin"), "<error 2>");
  // Deleting a value that is already gone reports not found.
  EXPECT_EQ(RegDeleteValueA(key, "AutoLogin"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HonoursAccessRightsAndHandles) {
  RegCloseKey(Create(kKey));
  HKEY reader = nullptr;
  ASSERT_EQ(Open(kKey, &reader, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(SetText(reader, "x", "1"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(reader, "x"), ERROR_ACCESS_DENIED);
  RegCloseKey(reader);

  HKEY writer = nullptr;
  ASSERT_EQ(Open(kKey, &writer, KEY_WRITE), ERROR_SUCCESS);
  EXPECT_EQ(SetText(writer, "x", "1"), ERROR_SUCCESS);
  // A write-only handle may set a value but not read it back.
  EXPECT_EQ(Query(writer, "x"), "<error 5>");
  RegCloseKey(writer);

  // A closed handle is refused, not followed.
  EXPECT_EQ(SetText(writer, "x", "1"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Query(writer, "x"), "<error 6>");
  HKEY key = nullptr;
  // Even opening a null subkey is refused under a closed handle.
  EXPECT_EQ(RegOpenKeyExA(writer, nullptr, 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  // A null data pointer with a nonzero size is a parameter error.
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_SZ, nullptr, 1), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DamagedFileYieldsItsSoundValues) {
  // Each bad line is dropped on its own: a value before any key, a missing or non-numeric type, a
  // stray %, a hex DWORD too short, an unescaped bracket, a raw zero byte, a repeated name (the
  // first wins), and values under a broken header. A repeated header merges into the earlier key,
  // a CRLF ending is accepted, and the last line needs no newline.
  std::string damaged =
      "; comment\n"
      "orphan=1:before any key\n"
      "[Software\\Moravel\\KivDesk]\n"
      "Good=1:kept\r\n"
      "NoType=kept?\n"
      "BadType=x:1\n"
      "BadEscape=1:50%\n"
      "BadHex=4:123\n"
      "Raw]=1:unescaped bracket\n";
  damaged += std::string("Nul=1:a\0b\n", 10);
  damaged +=
      "Other=1:also kept\n"
      "Other=1:duplicate ignored\n"
      "[broken header\n"
      "Lost=1:belongs to no key\n"
      "[Software\\Moravel\\KivDesk]\n"
      "Later=1:merged\n"
      "Cut=1:no line end";
  WriteRaw(damaged);

  HKEY key = nullptr;
  ASSERT_EQ(Open(kKey, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Good"), "kept");
  EXPECT_EQ(Query(key, "Other"), "also kept");
  EXPECT_EQ(Query(key, "Later"), "merged");
  EXPECT_EQ(Query(key, "Cut"), "no line end");
  for (const char* lost : {"orphan", "NoType", "BadType", "BadEscape", "BadHex", "Raw]", "Nul", "Lost"}) {
    EXPECT_EQ(Query(key, lost), "<error 2>") << lost;
  }

  // A write keeps what was sound.
  ASSERT_EQ(SetText(key, "New", "v"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Good"), "kept");
  EXPECT_EQ(Query(key, "Later"), "merged");
  EXPECT_EQ(Query(key, "New"), "v");
  RegCloseKey(key);
}

TEST_F(RegistryTest, GarbageFileReadsAsEmpty) {
  std::string garbage;
  // Four kilobytes of non-text: no key parses out of it, yet creating a key and writing still
  // succeed afterwards.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  WriteRaw(garbage);
  HKEY key = nullptr;
  EXPECT_EQ(Open(kKey, &key), ERROR_FILE_NOT_FOUND);
  key = Create(kKey);
  EXPECT_EQ(SetText(key, "x", "1"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "x"), "1");
  RegCloseKey(key);
}

TEST_F(RegistryTest, AStoreThatCannotBeReadWholeIsNeverReplaced) {
  HKEY key = Create(kKey);
  ASSERT_EQ(SetText(key, "Saved", "password"), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string sound = ReadRaw();  // on disk: the truncate below grows it

  // Grown past 64 MiB (a hole after the store): its first part still
  // reads, but a change would write back only that part.
  const off_t grown = off_t(65) << 20;
  ASSERT_EQ(::truncate(file_.c_str(), grown), 0);
  ASSERT_EQ(Open(kKey, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Saved"), "password");
  EXPECT_EQ(SetText(key, "New", "v"), ERROR_CANTWRITE);
  EXPECT_EQ(RegDeleteValueA(key, "Saved"), ERROR_CANTWRITE);
  RegCloseKey(key);
  HKEY other = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &other, nullptr),
            ERROR_CANTWRITE);
  EXPECT_EQ(static_cast<off_t>(fs::file_size(file_)), grown);
  EXPECT_EQ(ReadRaw().substr(0, sound.size()), sound);

  // A folder where the file should be opens but cannot be read: it stays.
  const std::string folder = folder_.File("folder.ini");
  fs::create_directory(folder);
  kiv::SetRegistryFileForTesting(folder.c_str());
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &other, nullptr),
            ERROR_CANTWRITE);
  EXPECT_TRUE(fs::is_directory(folder));
  // Two entries means registry.ini and folder.ini only.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // no temporary file
}

TEST_F(RegistryTest, AStoreOfMoreKeysThanItsBoundReadsInPartAndIsNeverReplaced) {
  // 20,000 keys, about 1.3 MB: far more than the program ever keeps.
  std::string text;
  for (int k = 0; k < 20000; ++k) {
    text += "[Software\\Flood\\Key" + std::to_string(k) + "]\nName=1:value" + std::to_string(k) + "\n";
  }
  text += "[Software\\Moravel\\KivDesk]\nUserName=1:ry0001\n";
  // ParseStore keeps no more than kMaxStoreKeys keys and sets keysCut when it drops any.
  const kiv::registry::Store parsed = kiv::registry::ParseStore(text, false);
  EXPECT_EQ(parsed.keys.size(), kiv::registry::kMaxStoreKeys);
  EXPECT_TRUE(parsed.keysCut);

  WriteRaw(text);
  HKEY key = nullptr;
  // Keys within the bound still read, but a store flagged as cut takes no writes, and the file
  // stays byte for byte what was written.
  ASSERT_EQ(Open("Software\\Flood\\Key17", &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Name"), "value17");
  EXPECT_EQ(SetText(key, "Name", "changed"), ERROR_CANTWRITE);
  RegCloseKey(key);
  // kKey comes last in the text, so it falls past the bound.
  EXPECT_EQ(Open(kKey, &key), ERROR_FILE_NOT_FOUND);  // beyond the bound
  EXPECT_TRUE(ReadRaw() == text) << "the file was rewritten";
}

TEST_F(RegistryTest, KeysAndValuesAreFoundByTheirIndexAfterEveryChange) {
  kiv::registry::Store store;
  kiv::registry::StoredKey& key = store.FindOrAdd("Software\\Moravel\\KivDesk");
  for (const char* name : {"A", "b", "C", "d"}) key.Set({name, REG_SZ, name});
  key.Set({"B", REG_DWORD, "new"});  // replaces "b", keeps its place and its name
  // Removing by name ignores case, so this deletes A; a second remove returns false.
  ASSERT_TRUE(key.Remove("a"));
  EXPECT_FALSE(key.Remove("a"));
  struct Case {
    const char* name;
    const char* data;  // null: none
  };
  // Expected results: A is gone, b is found in either case with the new data, C and d are found
  // under the other case, and e was never set.
  const Case cases[] = {{"A", nullptr}, {"b", "new"}, {"B", "new"}, {"c", "C"}, {"D", "d"}, {"e", nullptr}};
  for (const Case& c : cases) {
    const kiv::registry::StoredValue* value = key.Find(c.name);
    EXPECT_EQ(value ? value->data : std::string("<none>"), c.data ? c.data : "<none>") << c.name;
  }
  ASSERT_EQ(key.values.size(), 3u);
  // After A's removal, b is first: the values keep their order and their first spelling of the
  // name.
  EXPECT_EQ(key.values[0].name, "b");
  EXPECT_EQ(store.Find("software\\MORAVEL\\kivdesk"), &store.keys[0]);
  // Exists is true for the empty root path and for every ancestor of a stored key, in any case; a
  // partial name or a child is not.
  for (const char* path : {"", "SOFTWARE", "software\\moravel", "Software\\Moravel\\KivDesk"}) {
    EXPECT_TRUE(store.Exists(path)) << path;
  }
  for (const char* path : {"Soft", "Software\\Moravel\\KivDesk\\Below", "Software\\Mora"}) {
    EXPECT_FALSE(store.Exists(path)) << path;
  }
  // Written and read back, the index finds the same.
  kiv::registry::Store again = kiv::registry::ParseStore(kiv::registry::SerialiseStore(store), false);
  ASSERT_NE(again.Find("SOFTWARE\\moravel\\KIVDESK"), nullptr);
  EXPECT_EQ(again.Find("SOFTWARE\\moravel\\KIVDESK")->Find("c")->data, "C");
}

TEST_F(RegistryTest, AChangeByAnotherWriterIsSeenAtTheNextCall) {
  HKEY key = Create(kKey);
  ASSERT_EQ(SetText(key, "Value", "ours"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Value"), "ours");
  // Another process replaces the file, and then rewrites it in place with
  // the same size at once: each read sees the file as it is.
  const std::string theirs = "[Software\\Moravel\\KivDesk]\nValue=1:them\n";
  WriteRaw(theirs);
  // Both writes are the same length ("them" and "they"), so only the bytes differ between them.
  EXPECT_EQ(Query(key, "Value"), "them");
  WriteRaw("[Software\\Moravel\\KivDesk]\nValue=1:they\n");
  EXPECT_EQ(Query(key, "Value"), "they");
  RegCloseKey(key);
}

TEST_F(RegistryTest, StoreLivesUnderTheXdgConfigFolder) {
  // Clearing the override makes RegistryFilePath use XDG_CONFIG_HOME; the variable is saved first
  // and restored at the end.
  kiv::SetRegistryFileForTesting(nullptr);
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  std::string savedValue = saved ? saved : "";
  const std::string config = (dir_ / "config").string();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(kiv::RegistryFilePath(), config + "/kivdesk/registry.ini");

  HKEY key = Create(kKey);
  EXPECT_EQ(SetText(key, "x", "1"), ERROR_SUCCESS);
  RegCloseKey(key);
  // The test waits on the support helper before checking the file on disk.
  ASSERT_TRUE(kiv::test::WaitForFileWrites());
  fs::path stored = fs::path(config) / "kivdesk" / "registry.ini";
  ASSERT_TRUE(fs::exists(stored));
  // Only the user may read it: it holds the saved password.
  EXPECT_EQ(fs::status(stored).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(std::distance(fs::directory_iterator(stored.parent_path()), fs::directory_iterator()),
            1);  // no temporary file left

  // Puts the variable back exactly as it was, unsetting it if it was absent.
  if (saved) {
    setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
