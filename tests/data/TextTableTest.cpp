/*
 * Checks CTextTable, which holds text split into lines and splits a chosen line on a delimiter,
 * removing quotes by its rules. FromText builds a table from a string. The path constructor reads
 * a file, and Load reads it again. A missing file, or one above one mebibyte, prints "open file
 * error" and the path to standard output and leaves the table empty. GetFields takes a one-based
 * line number, replaces the vector it is given, and returns true only when the line was split on
 * the delimiter.
 */
#include "data/TextTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/Files.h"
#include "tests/support/TestSupport.h"

namespace {

using Fields = std::vector<std::string>;

TEST(TextTable, SplitsLinesAsTheQuoteRulesSay) {
  const struct {
    const char* name;
    std::string delimiter;
    std::string line;
    bool split;
    Fields fields;
  } cases[] = {
      {"quoted values", ",", "\"a\",\"b\",\"c\"", true, {"a", "b", "c"}},
      {"quoted values keep inner delimiters", ",", "\"a,1\",\"b\"", true, {"a,1", "b"}},
      {"plain values", ",", "a,b", true, {"a", "b"}},
      {"empty plain values", ",", "a,,b,", true, {"a", "", "b", ""}},
      {"one quoted value", ",", "\"a\"", false, {"a"}},
      {"one plain value", ",", "a", false, {"a"}},
      {"inner quote kept", ",", "\"a\"b\"", false, {"a\"b"}},
      {"quote only at the start", ",", "\"abc", false, {"\"abc"}},
      {"lone quote", ",", "\"", false, {""}},
      {"empty line", ",", "\n", false, {""}},
      {"outer characters go even when not quotes", ",", "a\",\"b", true, {"", ""}},
      {"longer delimiter", "||", "x||\"y\"||z", true, {"x", "\"y\"", "z"}},
      {"quoted with longer delimiter", "||", "\"x\"||\"y\"", true, {"x", "y"}},
      {"empty delimiter never splits", "", "\"a\",\"b\"", false, {"a\",\"b"}},
  };
  for (const auto& c : cases) {
    CTextTable table = CTextTable::FromText(c.line, c.delimiter);
    // Starting from "stale" proves that GetFields replaces the vector rather than appending to it.
    Fields fields{"stale"};
    EXPECT_EQ(table.GetFields(fields, 1), c.split) << c.name;
    EXPECT_EQ(fields, c.fields) << c.name;
  }
}

TEST(TextTable, LinesLoseTheirFirstLineFeedAndFirstCarriageReturn) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty text", "", {}},
      {"crlf endings", "a\r\nb\r\n", {"a", "b"}},
      {"last line without end", "a\nb", {"a", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      {"inner cr goes instead of the final one", "a\rb\r\n", {"ab\r"}},
      {"bare cr is not a line end", "a\rb", {"ab"}},
  };
  // Worked case: in "a\rb\r\n" the first CR and the LF are removed, so the line is "ab\r" and the
  // final CR stays.
  for (const auto& c : cases) {
    CTextTable table = CTextTable::FromText(c.text, ",");
    ASSERT_EQ(table.GetLineCount(), static_cast<int>(c.lines.size())) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      Fields fields;
      table.GetFields(fields, static_cast<int>(i) + 1);
      EXPECT_EQ(fields, Fields{c.lines[i]}) << c.name << " line " << i + 1;
    }
  }
}

TEST(TextTable, LinesOutOfRangeGiveNoFields) {
  CTextTable table = CTextTable::FromText("a,b\nc,d\n", ",");
  // 0 and -1 fall below the first line, since lines number from 1. 3 and 1 << 30 lie past the two
  // lines.
  for (int line : {0, -1, 3, 1 << 30}) {
    Fields fields{"stale"};
    EXPECT_FALSE(table.GetFields(fields, line)) << line;
    EXPECT_TRUE(fields.empty()) << line;
  }
  Fields fields;
  EXPECT_TRUE(table.GetFields(fields, 2));
  EXPECT_EQ(fields, (Fields{"c", "d"}));
  table.Clear();
  EXPECT_EQ(table.GetLineCount(), 0);
  EXPECT_FALSE(table.GetFields(fields, 1));
}

TEST(TextTable, LoadsAFileWithAChineseName) {
  // "服务器.csv" in GBK: the program's paths are GBK text.
  kiv::test::ScratchFolder folder("texttable");
  const std::string path = folder.path().string() + "/\xb7\xfe\xce\xf1\xc6\xf7.csv";
  // kiv::OpenFile takes the GBK path as it is. std::remove below is given kiv::NativePath(path)
  // instead.
  std::FILE* file = kiv::OpenFile(path, "wb");
  ASSERT_NE(file, nullptr);
  const std::string content = "\"Data1Ip\",\"10.0.0.1:6200\"\r\nF10Ip,10.0.0.2\r\nlast";
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);

  CTextTable table(path, ",");
  // The file is removed right after the constructor, so the checks below show that it read the
  // whole content at construction.
  std::remove(kiv::NativePath(path).c_str());
  ASSERT_EQ(table.GetLineCount(), 3);
  Fields fields;
  EXPECT_TRUE(table.GetFields(fields, 1));
  EXPECT_EQ(fields, (Fields{"Data1Ip", "10.0.0.1:6200"}));
  EXPECT_TRUE(table.GetFields(fields, 2));
  EXPECT_EQ(fields, (Fields{"F10Ip", "10.0.0.2"}));
  // "last" holds no comma, so GetFields returns false for it.
  EXPECT_FALSE(table.GetFields(fields, 3));
}

TEST(TextTable, MissingFileIsReportedOnStandardOutputAndReadsEmpty) {
  kiv::test::ScratchFolder folder("texttable");
  const std::string path = folder.File("no-such-dir/IPConfig.CSV");
  testing::internal::CaptureStdout();
  CTextTable table(path, ",");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "open file error " + path + "\n");
  EXPECT_EQ(table.GetLineCount(), 0);
  Fields fields;
  EXPECT_FALSE(table.GetFields(fields, 1));
}

TEST(TextTable, AFileAboveOneMebibyteReadsAsUnreadable) {
  // A hole of 4 GiB after one sound line: only the first mebibyte is read.
  kiv::test::ScratchFolder folder("texttable");
  const std::string path = folder.File("IPConfig.CSV");
  kiv::test::WriteFileBytes(path, "Data1Ip,10.0.0.1&one\n");
  // truncate extends the file with a 4 GiB hole, far above the one-mebibyte cap, while the first
  // line stays readable.
  ASSERT_EQ(::truncate(path.c_str(), off_t(4) << 30), 0);
  testing::internal::CaptureStdout();
  CTextTable table(path, ",");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "open file error " + path + "\n");
  EXPECT_EQ(table.GetLineCount(), 0);
  testing::internal::CaptureStdout();
  // Load reads the file again and fails the same way. Its message is captured only to keep it out
  // of the test output.
  EXPECT_FALSE(table.Load());
  testing::internal::GetCapturedStdout();

  // At the cap the file is read.
  ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 20), 0);
  EXPECT_TRUE(table.Load());
  Fields fields;
  EXPECT_TRUE(table.GetFields(fields, 1));
  EXPECT_EQ(fields, (Fields{"Data1Ip", "10.0.0.1&one"}));
}

}  // namespace
