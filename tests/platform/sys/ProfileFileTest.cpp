/*
 * Tests the emulated GetPrivateProfileStringA, GetPrivateProfileIntA and
 * WritePrivateProfileStringA on real files, and checks kiv::ProfileText::FindIn against lookups in
 * a parsed ProfileText. The fixture gives each test a scratch folder with test.ini and writes and
 * reads raw bytes through test helpers. It also offers Get for one value, List for the
 * zero-separated name lists, and Temporaries to find any file left beside test.ini. The tests
 * cover Windows reading rules, buffer cutting, edits that keep every other line, refused text,
 * damaged content, a size cap checked in a child process, and GBK bytes that resemble ASCII.
 */
#include "platform/sys/ProfileFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/ProfileText.h"
#include "tests/support/DiskGate.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the build tree's scratch folder.
class ProfileFileTest : public ::testing::Test {
 protected:
  void WriteRaw(const std::string& content) { kiv::test::PutFileBytesAfterWrites(file_, content); }
  std::string ReadRaw() const { return kiv::test::FileBytesAfterWrites(file_); }
  // The value as the program reads it, through a generous buffer.
  std::string Get(const char* section, const char* key, const char* fallback = "<none>") {
    // Filling the buffer with X first means a missing terminator or an overlong copy shows up in
    // the strlen check below.
    char buffer[256];
    std::memset(buffer, 'X', sizeof buffer);
    DWORD copied = GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, file_.c_str());
    // The returned count must equal the string length, so the copy ends with a zero exactly where
    // the count says.
    EXPECT_EQ(copied, std::strlen(buffer));
    return std::string(buffer, copied);
  }
  // Reads the section names when section is null, otherwise the key names of one section. The
  // result is a run of zero-terminated names ended by one more zero.
  std::vector<std::string> List(const char* section, DWORD size = 256) {
    std::vector<char> buffer(size, 'X');
    DWORD copied = GetPrivateProfileStringA(section, nullptr, "unused", buffer.data(), size, file_.c_str());
    std::vector<std::string> names;
    // Walks the names one by one, stepping past each name and its terminator, and stops at the
    // empty name that ends the list or at the copied count.
    for (size_t i = 0; i < copied && buffer[i];) {
      names.emplace_back(&buffer[i]);
      i += names.back().size() + 1;
    }
    // The byte just after the copied count must be zero, the list's final terminator.
    EXPECT_EQ(buffer[copied], '\0');
    return names;
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "test.ini") others.push_back(entry.path().string());
    }
    return others;
  }

  // Declaration order matters here: dir_ and file_ are initialised from folder_, which is declared
  // before them.
  kiv::test::ScratchFolder folder_{"profile"};
  fs::path dir_ = folder_.path();
  std::string file_ = folder_.File("test.ini");
};

// The sample mixes CRLF and LF lines. It has a comment, quoted, half-quoted and empty values, a
// line without '=', a padded section header, a second [server] that differs only in case, and Port
// in three sections.
const char kSample[] =
    "; settings of the terminal\r\n"
    "[Server]\r\n"
    "  Host = 10.0.0.1  \r\n"
    "Port=6200\r\n"
    "Name=\"quoted value\"\r\n"
    "Single='single'\r\n"
    "Half=\"open only\r\n"
    "Empty=\r\n"
    "Expr=a=b\r\n"
    "not an entry\r\n"
    "\r\n"
    "[ Login ]\n"
    "User=张三\n"
    "Port=1\n"
    "[server]\n"
    "Port=9999\n"
    "Extra=from duplicate\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* fallback;
  const char* expected;
};

TEST_F(ProfileFileTest, ReadsValuesWithWindowsRules) {
  WriteRaw(kSample);
  const ReadCase cases[] = {
      {"Server", "Host", "", "10.0.0.1"},         // blanks around name and value go
      {"SERVER", "host", "", "10.0.0.1"},         // names ignore case
      {"Server", "Port", "", "6200"},             // the first section of a name counts
      {"Server", "Extra", "", "from duplicate"},  // a later duplicate adds keys
      {"Server", "Name", "", "quoted value"},     // matching quotes are stripped
      {"Server", "Single", "", "single"},
      {"Server", "Half", "", "\"open only"},  // an unmatched quote stays
      {"Server", "Empty", "dflt", ""},        // present but empty is not missing
      {"Server", "Expr", "", "a=b"},          // the first '=' separates
      {"Server", "not an entry", "dflt", "dflt"},
      {"Login", "User", "", "张三"},  // GBK bytes as they are
      {"Login", "Port", "", "1"},
      {"Server", "Missing", "fallback  ", "fallback"},  // default loses trailing blanks
      {"Server", "Missing", nullptr, ""},
      {"Nowhere", "Host", "d", "d"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(Get(c.section, c.key, c.fallback), c.expected) << c.section << "/" << c.key;
  }
}

// With no file, every read gives the default or an empty list, and reading must not create the
// file.
TEST_F(ProfileFileTest, MissingFileReadsAsEmpty) {
  EXPECT_EQ(Get("Server", "Host", "none"), "none");
  EXPECT_TRUE(List(nullptr).empty());
  EXPECT_EQ(GetPrivateProfileIntA("Server", "Port", 42, file_.c_str()), 42u);
  EXPECT_FALSE(fs::exists(file_));
}

// A GBK character's trail byte may look like ASCII: 丒 and 乤 are 81 41 and
// 81 61 ('A', 'a'), 癩 is B0 5D (']').
TEST_F(ProfileFileTest, GbkTrailBytesAreNeverTakenForAscii) {
  // Case folding applies only to ASCII. The second key must not match the first, even though their
  // trail bytes differ only as upper and lower case.
  WriteRaw("[K]\n\x81\x41=upper\n[\xb0\x5d]\nk=in the section\n");
  EXPECT_EQ(Get("K", "\x81\x41"), "upper");
  EXPECT_EQ(Get("K", "\x81\x61", "other"), "other");
  EXPECT_EQ(Get("\xb0\x5d", "k"), "in the section");

  // A write under a section name made of two such characters must then read back.
  ASSERT_TRUE(WritePrivateProfileStringA("\xb0\x5d\xb0\x5d", "k", "v", file_.c_str()));
  EXPECT_EQ(Get("\xb0\x5d\xb0\x5d", "k"), "v");
}

// Trace with abcdef: size 4 holds 3 characters plus the zero and returns 3, leaving buffer[4]
// untouched. Size 1 leaves only the zero. The default is cut the same way, to long. Size 0 and a
// null buffer write nothing and return 0.
TEST_F(ProfileFileTest, CutsValuesToTheBuffer) {
  WriteRaw("[S]\nK=abcdef\n");
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buffer, 4, file_.c_str()), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'X');
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buffer, 1, file_.c_str()), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(GetPrivateProfileStringA("S", "Missing", "long default", buffer, 5, file_.c_str()), 4u);
  EXPECT_STREQ(buffer, "long");
  buffer[0] = 'X';
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buffer, 0, file_.c_str()), 0u);
  EXPECT_EQ(buffer[0], 'X');
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", nullptr, 8, file_.c_str()), 0u);
}

// The duplicate [server] adds no second name, and its keys join the first section's list in file
// order, so Extra comes last.
TEST_F(ProfileFileTest, ListsSectionsAndKeys) {
  WriteRaw(kSample);
  EXPECT_EQ(List(nullptr), (std::vector<std::string>{"Server", "Login"}));
  EXPECT_EQ(List("server"),
            (std::vector<std::string>{"Host", "Port", "Name", "Single", "Half", "Empty", "Expr", "Extra"}));
  EXPECT_TRUE(List("Nowhere").empty());

  // "Server\0Login\0\0" needs 14 bytes; with 10 the list is cut and ends in
  // two zeros, and the result is size - 2.
  char buffer[14];
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 10, file_.c_str()), 8u);
  EXPECT_EQ(std::string(buffer, 10), std::string("Server\0L\0\0", 10));
  // When the whole list fits, the count is 13: all bytes before the final zero.
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 14, file_.c_str()), 13u);
  EXPECT_EQ(std::string(buffer, 14), std::string("Server\0Login\0\0", 14));
}

// The integer read skips blanks, takes an optional sign and stops at the first non-digit. So " -7
// " becomes the unsigned form of -7, "12abc" gives 12 and "abc" gives 0. Quotes are stripped
// first, so "15" in quotes gives 15.
TEST_F(ProfileFileTest, ReadsIntegers) {
  WriteRaw("[N]\na=42\nb= -7 \nc=12abc\nd=abc\ne=\nf=\"15\"\ng=99999999999\n");
  struct {
    const char* key;
    UINT expected;
  } cases[] = {
      {"a", 42u}, {"b", static_cast<UINT>(-7)},
      {"c", 12u}, {"d", 0u},
      {"e", 5u},  // empty counts as missing
      {"f", 15u}, {"missing", 5u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntA("N", c.key, 5, file_.c_str()), c.expected) << c.key;
  }
  GetPrivateProfileIntA("N", "g", 5, file_.c_str());  // huge: any value, but no overflow
}

// A missing file is created with CRLF lines, sections appear in the order written, and no
// temporary file remains in the folder.
TEST_F(ProfileFileTest, WritesCreateFileSectionAndEntry) {
  ASSERT_TRUE(WritePrivateProfileStringA("Server", "Host", "10.1.1.1", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Server", "Port", "6200", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("用户", "名字", "张三", file_.c_str()));
  EXPECT_EQ(ReadRaw(), "[Server]\r\nHost=10.1.1.1\r\nPort=6200\r\n[用户]\r\n名字=张三\r\n");
  EXPECT_EQ(Get("用户", "名字"), "张三");
  EXPECT_TRUE(Temporaries().empty());
}

// Changing y keeps the spacing, comments and blank line of every other line. Sections and keys
// match regardless of case, so "a" and "Y" find y in [A].
TEST_F(ProfileFileTest, WritesKeepEveryOtherLine) {
  const std::string original =
      "; comment at top\n"
      "[A]\n"
      "x = 1\n"
      "; note on y\n"
      "y=2\n"
      "\n"
      "; comment of B\n"
      "[B]\n"
      "z=3";  // no line ending at the end
  WriteRaw(original);

  ASSERT_TRUE(WritePrivateProfileStringA("a", "Y", "20", file_.c_str()));
  EXPECT_EQ(ReadRaw(), "; comment at top\n[A]\nx = 1\n; note on y\ny=20\n\n; comment of B\n[B]\nz=3");

  // A new key goes after the section's last entry, not after the comment
  // that belongs to the next section.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "w", "4", file_.c_str()));
  EXPECT_EQ(ReadRaw(), "; comment at top\n[A]\nx = 1\n; note on y\ny=20\nw=4\n\n; comment of B\n[B]\nz=3");

  // Appending to the last section, whose final line has no ending, first ends that line and then
  // adds v with LF, the ending the file already uses.
  ASSERT_TRUE(WritePrivateProfileStringA("B", "v", "5", file_.c_str()));
  EXPECT_EQ(ReadRaw(),
            "; comment at top\n[A]\nx = 1\n; note on y\ny=20\nw=4\n\n; comment of B\n[B]\nz=3\n"
            "v=5\n");
}

// Both the added key and the new section use CRLF, as the existing lines do.
TEST_F(ProfileFileTest, WritesKeepCrLfEndings) {
  WriteRaw("[A]\r\nx=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("C", "z", "3", file_.c_str()));
  EXPECT_EQ(ReadRaw(), "[A]\r\nx=1\r\ny=2\r\n[C]\r\nz=3\r\n");
}

// A null value removes only the matching entry. A null key removes the whole section with its
// lines, comment included, up to the next header.
TEST_F(ProfileFileTest, NullValueDeletesEntryAndNullKeyDeletesSection) {
  WriteRaw("[A]\nx=1\ny=2\n[B]\n; about B\nz=3\n[C]\nw=4\n");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "X", nullptr, file_.c_str()));
  EXPECT_EQ(ReadRaw(), "[A]\ny=2\n[B]\n; about B\nz=3\n[C]\nw=4\n");
  ASSERT_TRUE(WritePrivateProfileStringA("b", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(ReadRaw(), "[A]\ny=2\n[C]\nw=4\n");
  // Deleting what is not there succeeds and changes nothing.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "missing", nullptr, file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Missing", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(ReadRaw(), "[A]\ny=2\n[C]\nw=4\n");
}

// A line break anywhere, a key holding '=' or starting with '[' or ';', or a section holding ']'
// would change the file's structure, so each write is refused and the file stays as it was. A null
// file name or a null section with a key fails, while all three null succeeds and writes nothing.
TEST_F(ProfileFileTest, RefusesTextThatWouldBreakTheFile) {
  WriteRaw("[A]\nx=1\n");
  struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {"A", "x", "two\nlines"}, {"A", "x", "cr\r"}, {"A", "k=v", "1"}, {"A", "[k", "1"},
      {"A", ";k", "1"},         {"A]", "x", "1"},   {"A\n", "x", "1"}, {"A", "x\n", "1"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file_.c_str())) << c.section << "/" << c.key;
  }
  EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "1", nullptr));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "x", "1", file_.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(ReadRaw(), "[A]\nx=1\n");
}

// Binary garbage, a header without ']', a 100000-byte line, an empty section and key, and half a
// GBK character at the very end must not hide the sound entries. A later write must keep every
// byte before its new entry.
TEST_F(ProfileFileTest, DamagedFileKeepsItsSoundValues) {
  std::string damaged = "[A]\nx=1\n";
  static const char kGarbage[] = "\0\0\xff\xfe garbage\n";
  damaged += std::string(kGarbage, sizeof kGarbage - 1);
  damaged += "[unterminated header\n";  // means nothing: x's section goes on
  damaged += "y=2\n";
  damaged += std::string(100000, 'z') + "\n";
  damaged += "[]\n=empty key\n";
  damaged += "[B]\nw=\xb0";  // half a GBK character at the very end
  WriteRaw(damaged);

  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_EQ(Get("A", "y"), "2");
  // The bare [] header and the line starting with '=' give an empty section name and an empty key.
  EXPECT_EQ(Get("", ""), "empty key");
  EXPECT_EQ(Get("B", "w"), "\xb0");

  ASSERT_TRUE(WritePrivateProfileStringA("B", "v", "new", file_.c_str()));
  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_EQ(Get("A", "y"), "2");
  EXPECT_EQ(Get("B", "v"), "new");
  // The rewrite keeps the damaged text byte for byte, and only the new entry follows it.
  EXPECT_EQ(ReadRaw().substr(0, damaged.size()), damaged.substr(0, damaged.size()));
}

// Files over 1 MiB (2^20 bytes) read as absent: Get gives the default, the integer read gives 5,
// the list is empty, and the write returns 0. Afterwards the size and head must be unchanged and
// no temporary file may remain. The calls run in a child process whose peak memory must stay below
// 16 MiB.
TEST_F(ProfileFileTest, AFileAboveOneMebibyteReadsAsUnreadableAndIsNeverRewritten) {
  const std::string head = "[S]\r\nK=value\r\nN=7\r\n";
  struct Case {
    const char* what;
    uint64_t size;
    bool sparse;  // a hole after the head, as a full disk or a crash may leave
  } cases[] = {
      {"one byte above the cap", (1u << 20) + 1, false},
      {"a hole of 4 GiB", uint64_t(4) << 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sparse) {
      WriteRaw(head);
      // Extending with truncate leaves a hole, so the file reaches 4 GiB while only the head holds
      // data.
      ASSERT_EQ(::truncate(file_.c_str(), static_cast<off_t>(c.size)), 0);
    } else {
      WriteRaw(head + std::string(c.size - head.size(), ';'));
    }
    const kiv::test::ChildRun run = kiv::test::RunInChild(
        [&] {
          std::string report = Get("S", "K", "default");
          report += " " + std::to_string(GetPrivateProfileIntA("S", "N", 5, file_.c_str()));
          report += " " + std::to_string(List(nullptr).size());
          report += " " + std::to_string(WritePrivateProfileStringA("S", "K", "new", file_.c_str()));
          return report;
        },
        kiv::test::kChildBound, size_t(1) << 30);
    ASSERT_TRUE(run.exited) << run.Describe();
    // Expected: the default for K, the default 5 for N, no section names, and 0 from the write.
    EXPECT_EQ(run.report, "default 5 0 0");
    EXPECT_EQ(fs::file_size(file_), c.size);
    std::ifstream in(file_, std::ios::binary);
    std::string start(head.size(), '\0');
    in.read(&start[0], static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
    EXPECT_TRUE(Temporaries().empty());
    ExpectPeakBelow(run, 16 * kiv::test::kMiB, c.what);
  }

  // At the cap the file is read as usual.
  WriteRaw(head + std::string((1u << 20) - head.size(), ';'));
  EXPECT_EQ(Get("S", "K"), "value");
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "new", file_.c_str()));
  EXPECT_EQ(Get("S", "K"), "new");
}

}  // namespace

namespace {

// A value read in place gives what the parsed text gives, for sound and
// damaged texts alike.
TEST(ProfileTextFindInTest, GivesWhatTheParsedTextFinds) {
  // Find returns a pointer that is null when nothing matches, while FindIn reports a bool and
  // copies the value out. The texts add damaged lines, padded names, case differences, GBK trail
  // bytes, a lone CR ending and empty input.
  const std::string texts[] = {
      "[a]\r\nk=1\r\n[b]\r\nk=2\r\n",
      "k=0\n[a]\nk = 1 \n[A]\nk=3\nj=4\n",
      " [ a ] \n ; k=5\nk\n=6\n[a\nk=7\n[a]\nk=\n",
      "[a]\nk='q'\n[b]\n\xb2\x5b=8\n[\xb2\x5d]\nk=9\n",  // GBK trail bytes that look like '[' and ']'
      "[a]\nx=1\r",
      "",
      "\n\n\r\n",
  };
  // The pairs include padded names, another case, an empty section name and names that no text
  // contains.
  const char* names[][2] = {{"a", "k"},        {"A", "K"},        {" a ", " k "}, {"b", "k"}, {"a", "j"},
                            {"b", "\xb2\x5b"}, {"\xb2\x5d", "k"}, {"a", "x"},     {"c", "k"}, {"", "k"}};
  for (const std::string& text : texts) {
    const kiv::ProfileText parsed(text);
    for (const auto& name : names) {
      SCOPED_TRACE(text + " / [" + name[0] + "] " + name[1]);
      const std::string* expected = parsed.Find(name[0], name[1]);
      std::string found;
      const bool got = kiv::ProfileText::FindIn(text, name[0], name[1], &found);
      EXPECT_EQ(got, expected != nullptr);
      if (got && expected) {
        EXPECT_EQ(found, *expected);
      }
    }
  }
}

}  // namespace
