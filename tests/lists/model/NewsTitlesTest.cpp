// The news titles from the service's quoted caret text: title and time of
// each record, the closing quote dropped from the last time only, at most
// 1024 records, missing fields empty, UTF-8 turned into the program's GBK.
#include "lists/model/NewsTitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv::test {
namespace {

std::vector<NewsTitle> Decode(const std::string& text) { return DecodeNewsTitles(text.data(), text.size()); }

std::string Records(int n) {
  std::string text = "\"";
  for (int i = 0; i < n; ++i) {
    if (i) text += "^^";
    text += std::to_string(i) + "^t" + std::to_string(i) + "^2026-03-19 09:" + std::to_string(10 + i % 50);
  }
  return text + "\"";
}

TEST(NewsTitlesTest, ReadsTitleAndTimeAndDropsTheClosingQuote) {
  const auto titles = Decode(Records(3));
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[0].title, "t0");
  EXPECT_EQ(titles[0].time, "2026-03-19 09:10");
  EXPECT_EQ(titles[2].time, "2026-03-19 09:12");
}

TEST(NewsTitlesTest, KeepsTheFirst1024Records) {
  const auto titles = Decode(Records(1025));
  ASSERT_EQ(titles.size(), 1024u);
  EXPECT_EQ(titles.back().title, "t1023");
  // The last record kept is not the text's last: its time loses its last
  // character all the same, as the list always cuts the last time shown.
  EXPECT_EQ(titles.back().time, "2026-03-19 09:3");  // 09:33 cut
}

struct Case {
  const char* name;
  std::string text;
  size_t count;
  std::string lastTitle;
  std::string lastTime;
};

TEST(NewsTitlesTest, ReadsShortAndOddTexts) {
  const Case cases[] = {
      {"empty", "", 0, "", ""},
      {"one record", "\"k^only^12:00\"", 1, "only", "12:00"},
      {"a record without time", "\"k^a^1\"^^k2^b", 2, "b", ""},
      {"a bare key", "k", 1, "", ""},
      {"a six-character time", "k^a^ABCDEF", 1, "a", "ABCDE"},
      {"utf-8 turned into gbk", "k^\xE6\x96\xB0\xE9\x97\xBB^t\"", 1, "\xD0\xC2\xCE\xC5", "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto titles = Decode(c.text);
    ASSERT_EQ(titles.size(), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(titles.back().title, c.lastTitle);
    EXPECT_EQ(titles.back().time, c.lastTime);
  }
}

TEST(NewsTitlesTest, NeverReadsPastTheLengthGiven) {
  const char bytes[] = {'k', '^', 'a', '^', 'x', 'y'};  // no terminator
  const auto titles = DecodeNewsTitles(bytes, sizeof bytes);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0].time, "x");
  EXPECT_TRUE(DecodeNewsTitles(nullptr, 10).empty());
}

}  // namespace
}  // namespace kiv::test
