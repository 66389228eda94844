// The F10 texts cut into sections, on GBK fixtures: where titles are
// recognised, what each section's text holds, the room for twenty, and the
// main dialog's page's marked sections.
#include "panes/model/F10Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv {
namespace {

// A header ended by its second mark; the sections follow.
const std::string kHeader = "资料头☆☆☆ 鹏帆银行 ☆☆☆\r\n";

// Each section's text runs from its title's opening mark up to the next recognised title's mark.
// Text between the header and the first title is dropped, and a skipped title's marks stay inside
// the section before it.
TEST(F10TextsTest, SplitSectionsFindsTitlesBetweenMarksThreeToTenBytesApart) {
  struct Case {
    const char* name;
    std::string body;  // after the header
    std::vector<std::string> titles;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"marks 2 bytes apart hold no title", "☆☆这是一段较长的开场说明☆公司概况☆甲", {"公司概况"}, {"☆公司概况☆甲"}},
      {"marks 3 bytes apart: a one-byte title", "☆A☆一☆B☆二", {"A", "B"}, {"☆A☆一", "☆B☆二"}},
      {"marks 10 bytes apart: an eight-byte title",
       "☆行业分析☆一☆行业分析报告☆二",
       {"行业分析"},
       {"☆行业分析☆一☆行业分析报告☆二"}},
      {"marks 11 bytes apart hold no title", "☆ABCDEFGHI☆这是很长的正文内容☆短☆二", {"短"}, {"☆短☆二"}},
      {"sub-headings stay inside their section",
       "☆股本股改☆一☆分红☆二☆派现☆三☆扩股☆四☆风险因素☆五",
       {"股本股改", "风险因素"},
       {"☆股本股改☆一☆分红☆二☆派现☆三☆扩股☆四", "☆风险因素☆五"}},
      {"a repeated title starts no second tab",
       "☆公司概况☆一☆公司报道☆二☆公司概况☆三",
       {"公司概况", "公司报道"},
       {"☆公司概况☆一", "☆公司报道☆二☆公司概况☆三"}},
      {"the body's closing mark of a title is no opening one", "☆甲☆乙☆丙☆丁", {"甲", "丙"}, {"☆甲☆乙", "☆丙☆丁"}},
      {"a title's mark without its closing one ends the scan", "☆甲☆一☆乙", {"甲"}, {"☆甲☆一☆乙"}},
  };
  for (const Case& c : cases) {
    const F10Sections s = SplitSections(kHeader + c.body);
    EXPECT_EQ(s.titles, c.titles) << c.name;
    EXPECT_EQ(s.texts, c.texts) << c.name;
  }
}

TEST(F10TextsTest, SplitSectionsNeedsBothHeaderMarks) {
  const std::string body = "☆公司概况☆一☆财务分析☆二";
  // With no header marks, with only one run of them, or with empty text, nothing is split.
  for (const std::string& text : {body, "☆☆☆ 只有一个头 " + body, std::string()}) {
    EXPECT_EQ(SplitSections(text).Count(), 0) << text.size();
  }
  // Right after the second mark a section may begin.
  EXPECT_EQ(SplitSections("☆☆☆☆☆☆" + body).Count(), 2);
}

TEST(F10TextsTest, SplitSectionsKeepsTwentyAndEndsTheLastBeforeTheNextTitle) {
  std::string text = kHeader;
  // Titles T1 to T21 are 2 or 3 bytes long, so every pair of marks falls within the 3 to 10 byte
  // range and each title is recognised.
  for (int i = 1; i <= 21; ++i) text += "☆T" + std::to_string(i) + "☆text" + std::to_string(i);
  const F10Sections s = SplitSections(text);
  ASSERT_EQ(s.Count(), kF10MaxSections);
  EXPECT_EQ(s.titles.front(), "T1");
  EXPECT_EQ(s.titles.back(), "T20");
  EXPECT_EQ(s.texts.back(), "☆T20☆text20") << "the twenty-first title's part is no part of it";
}

TEST(F10TextsTest, MarkedSectionRunsToTheNextMarkOrToTheEndLessThreeBytes) {
  // The text ends with CRLF and a 0x1A byte, which make up the three bytes the last section leaves
  // out.
  const std::string text = "头部\r\n☆最新提示☆\r\n提示正文\r\n☆公司概况☆\r\n概况正文。\r\n\x1A";
  struct Case {
    const char* name;
    std::string text;
    std::string marker;
    bool found;
    std::string section;
  };
  // In "☆甲☆正文" the 10 bytes minus 3 would end inside 正. The cut moves back to byte 6 and keeps
  // "☆甲☆". "☆甲" is found, but nothing is left once the last three bytes are cut.
  const Case cases[] = {
      {"a middle section", text, "☆最新提示☆", true, "☆最新提示☆\r\n提示正文\r\n"},
      {"the last section ends three bytes early", text, "☆公司概况☆", true, "☆公司概况☆\r\n概况正文。"},
      {"a missing marker", text, "☆主力追踪☆", false, ""},
      {"the cut never halves a character", "☆甲☆正文", "☆甲☆", true, "☆甲☆"},
      {"a marker within the last three bytes", "☆甲", "☆甲", true, ""},
      {"an empty file", "", "☆甲☆", false, ""},
  };
  for (const Case& c : cases) {
    // The section starts as "stale", so a missing marker is seen to clear it to empty.
    std::string section = "stale";
    EXPECT_EQ(ExtractMarkedSection(c.text, c.marker, &section), c.found) << c.name;
    EXPECT_EQ(section, c.section) << c.name;
  }
}

// Prices are in thousandths of a yuan: 105000 against 100000 gives 10.50, ▲ 0.50 and +5.00%. With
// no trade the price shows the close and dashes replace the change and rate. With no close the
// rate reads +0.00% rather than dividing.
TEST(F10TextsTest, QuoteLineShowsTheChangeInYuan) {
  struct Case {
    const char* name;
    int32_t last, close;
    const char* price;
    const char* change;
    const char* rate;
    int direction;
  };
  const Case cases[] = {
      {"a rise", 105000, 100000, "10.50", "▲ 0.50", "+5.00%", 1},
      {"a fall below five yuan", 39000, 40000, "3.90", "▼ -0.10", "-2.50%", -1},
      {"unchanged", 100000, 100000, "10.00", " 0.00", "0.00%", 0},
      {"no trade yet: the close", 0, 123400, "12.34", "      --", "  --", 0},
      {"no close to measure against", 50000, 0, "5.00", "▲ 5.00", "+0.00%", 1},
  };
  for (const Case& c : cases) {
    const F10QuoteLine line = MakeF10QuoteLine(c.last, c.close);
    EXPECT_EQ(line.price, c.price) << c.name;
    EXPECT_EQ(line.change, c.change) << c.name;
    EXPECT_EQ(line.rate, c.rate) << c.name;
    EXPECT_EQ(line.direction, c.direction) << c.name;
  }
}

TEST(F10TextsTest, CorruptBytesNeverThrowOrOverrun) {
  // Half characters, stray marks and lone lead bytes anywhere.
  const std::string pieces[] = {"☆", "☆☆☆", "\xA1", "\xEE", "\x81", "A", "分红", "\r\n", std::string(1, '\0')};
  // A fixed seed with this linear congruential step gives the same 2000 texts on every run, so a
  // failure reproduces. Each round's length comes from the seed before its first step, so it
  // varies from 0 to 39 pieces.
  uint32_t seed = 7;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int n = static_cast<int>(seed % 40);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Bits from 16 up are used, since the low bits of this generator repeat with short periods.
      text += pieces[(seed >> 16) % std::size(pieces)];
    }
    const F10Sections s = SplitSections(text);
    // These checks cover only bounds and shape: at most kF10MaxSections sections, one text per
    // title, and no piece longer than the input.
    ASSERT_LE(s.Count(), kF10MaxSections);
    ASSERT_EQ(s.titles.size(), s.texts.size());
    for (const std::string& t : s.texts) ASSERT_LE(t.size(), text.size());
    std::string section;
    ExtractMarkedSection(text, "☆分红☆", &section);
    ASSERT_LE(section.size(), text.size());
  }
}

}  // namespace
}  // namespace kiv
