// The updater's settings in config.ini: which files make a usable
// configuration, which key a broken one is blamed on, and the values read.
#include "updater/format/UpdaterConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseName.h"

namespace kiv::test {
namespace {

const char kWhole[] =
    "[KIVCONFIG]\r\n"
    "CName=\"翠溪证券\"\r\n"
    "Name=RYKIVDesk\r\n"
    "Addr=http://127.0.0.1:8080/update\r\n"
    "dataName=kivupdate.dat\r\n"
    "conName=unused\r\n"
    "Type=3\r\n"
    "mustup=1\r\n";

// Reading every key of a complete file returns 0. The checks after it show that the surrounding
// quotes are stripped from CName, Type is stored as a number, and mustup is kept as text.
TEST(UpdaterConfigTest, ReadsEveryKeyWithTheProfileRules) {
  UpdaterConfig config;
  ASSERT_EQ(ReadUpdaterConfig(kWhole, &config), 0);
  EXPECT_EQ(config.cName, "翠溪证券");  // the quotes go
  EXPECT_EQ(config.name, "RYKIVDesk");
  EXPECT_EQ(config.addr, "http://127.0.0.1:8080/update");
  EXPECT_EQ(config.dataName, "kivupdate.dat");
  EXPECT_EQ(config.conName, "unused");
  EXPECT_EQ(config.type, 3);
  EXPECT_EQ(config.mustup, "1");
}

// A table row: the config text, the expected return code (0 or -1), and the key the reader should
// blame, which is empty when the text is usable.
struct ConfigCase {
  std::string name;
  std::string text;
  int result;
  std::string badKey;
};

// kWhole with one line replaced (or dropped when `line` is empty).
std::string Replacing(const std::string& key, const std::string& line) {
  std::string text = kWhole;
  // The search includes the preceding newline so that a key matches only at a line start. For
  // "Name", the text "\nName=" skips "CName=", "dataName=" and "conName=". The +1 steps past that
  // newline.
  const size_t at = text.find("\n" + key + "=") + 1;
  // The end is one past the line's '\n', so the old "\r\n" is removed along with the line and the
  // replacement supplies its own.
  const size_t end = text.find('\n', at) + 1;
  return text.replace(at, end - at, line.empty() ? "" : line + "\r\n");
}

class UpdaterConfigCaseTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(UpdaterConfigCaseTest, NamesTheFirstUnusableKey) {
  const ConfigCase& c = GetParam();
  UpdaterConfig config;
  // This is a sentinel: a failing read must leave the caller's struct untouched.
  config.name = "kept";
  std::string badKey;
  EXPECT_EQ(ReadUpdaterConfig(c.text, &config, &badKey), c.result);
  EXPECT_EQ(badKey, c.badKey);
  if (c.result != 0) {
    EXPECT_EQ(config.name, "kept");  // nothing half-read is handed out
  }
}

// The cases show that CName and Type are optional, while Name, Addr, dataName and conName must be
// present and non-empty. Name is checked before Addr. Keys outside [KIVCONFIG] do not count. Name
// and dataName must be bare file names.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdaterConfigCaseTest,
    ::testing::Values(
        ConfigCase{"without CName", Replacing("CName", ""), 0, ""},
        ConfigCase{"without Type", Replacing("Type", ""), 0, ""},
        ConfigCase{"without Name", Replacing("Name", ""), -1, "Name"},
        ConfigCase{"with an empty Addr", Replacing("Addr", "Addr="), -1, "Addr"},
        ConfigCase{"without dataName", Replacing("dataName", ""), -1, "dataName"},
        ConfigCase{"without conName though it is never used", Replacing("conName", ""), -1, "conName"},
        ConfigCase{"Name and Addr missing: Name first", "[KIVCONFIG]\ndataName=d\nconName=c\n", -1, "Name"},
        ConfigCase{"Name climbing out of the folder", Replacing("Name", "Name=../../bin/sh"), -1, "Name"},
        ConfigCase{"Name with a folder", Replacing("Name", "Name=sub/RYKIVDesk"), -1, "Name"},
        ConfigCase{"Name with a backslash", Replacing("Name", "Name=sub\\RYKIVDesk"), -1, "Name"},
        ConfigCase{"Name with a drive", Replacing("Name", "Name=C:RYKIVDesk"), -1, "Name"},
        ConfigCase{"Name of dots", Replacing("Name", "Name=.."), -1, "Name"},
        ConfigCase{"dataName with a folder", Replacing("dataName", "dataName=../data.dat"), -1, "dataName"},
        ConfigCase{"keys in another section", "[OTHER]\nName=RYKIVDesk\nAddr=a\ndataName=d\nconName=c\n", -1, "Name"},
        ConfigCase{"binary garbage", std::string("\x00\xFF[\x01=\x80\n\n]]==", 12), -1, "Name"}),
    CaseName());

TEST(UpdaterConfigTest, TypeIsTheLeadingNumberOfItsValue) {
  EXPECT_EQ(UpdaterConfigInt("7"), 7);
  // Leading blanks are skipped and trailing non-digits are ignored, like atoi.
  EXPECT_EQ(UpdaterConfigInt(" -3x"), -3);
  EXPECT_EQ(UpdaterConfigInt("abc"), 0);
  EXPECT_EQ(UpdaterConfigInt(""), 0);
  // Out-of-range values are clamped to the int32 limits instead of wrapping.
  EXPECT_EQ(UpdaterConfigInt("99999999999999999999"), INT32_MAX);
  EXPECT_EQ(UpdaterConfigInt("-99999999999999999999"), INT32_MIN);
}

TEST(UpdaterConfigTest, CutsALongValueAt259BytesOnACharacterBoundary) {
  // 258 ASCII bytes and then a double-byte character: the character would
  // end at byte 260, so the value keeps 258 bytes.
  const std::string name(258, 'n');
  const std::string text = "[KIVCONFIG]\nCName=" + name + "\xC9\xFD" + "\n";
  // The lowercase key still finds CName, so key lookup ignores case.
  EXPECT_EQ(UpdaterConfigValue(text, "cname"), name);
  const std::string ascii = "[KIVCONFIG]\nCName=" + std::string(300, 'a') + "\n";
  // With single-byte characters, the cut falls exactly at the limit.
  EXPECT_EQ(UpdaterConfigValue(ascii, "CName").size(), kUpdaterConfigValueBytes);
}

}  // namespace
}  // namespace kiv::test
