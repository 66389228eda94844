// The main-force lists' files, captions and share bars.
#include "lists/model/MainForceLists.h"

#include <gtest/gtest.h>

#include <string>

#include "net/DataTypes.h"

namespace kiv {
namespace {

TEST(MainForceListsTest, NamesEachRankingsFileByDirectionAndPeriod) {
  struct Case {
    int16_t direction;
    int period;
    const char* file;
  };
  const Case cases[] = {
      {0, 0, "INCOMEONE.data"},    {0, 1, "INCOMEFI.data"},       {0, 2, "INCOMETEN.data"},
      {0, 3, "INCOMETWENTY.data"}, {-1, 0, "OUTFLOWONE.data"},    {-1, 1, "OUTFLOWFIN.data"},
      {-1, 2, "OUTFLOWTEN.data"},  {-1, 3, "OUTFLOWTWENTY.data"}, {0, 4, nullptr},
      {-1, -1, nullptr},
  };
  for (const Case& c : cases) {
    const char* file = ZhuliFileName(c.direction, c.period);
    EXPECT_EQ(file ? std::string(file) : "(none)", c.file ? c.file : "(none)") << c.direction << "/" << c.period;
  }
  EXPECT_STREQ(ZhuliPoolFileName(static_cast<int32_t>(DT_ZHULI_POOL_IN)), "INCOMEPOOL.data");
  EXPECT_STREQ(ZhuliPoolFileName(static_cast<int32_t>(DT_ZHULI_POOL_OUT)), "INCOMEPOOR.data");
  EXPECT_EQ(ZhuliPoolFileName(static_cast<int32_t>(DT_ZHULI)), nullptr);
  EXPECT_STREQ(ZhuliChangeCaption(0), "涨幅");
  EXPECT_STREQ(ZhuliChangeCaption(3), "20日涨幅");
}

TEST(MainForceListsTest, FillsTheBarsShareOfItsFrameAndNeverMore) {
  // A 100-pixel cell with a 40 x 12 sample text: the frame is 5..52 by 5..14, its
  // inside 6..51 (45 pixels).
  const CRect cell(0, 0, 100, 20);
  struct Case {
    double percent;
    int barWidth;
  };
  const Case cases[] = {
      {0.0, 0}, {100.0, 45}, {-98.99, 45}, {50.0, 23}, {-50.0, 23}, {150.0, 45}, {-250.0, 45}, {1e30, 45}, {0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const MainForceBar bar = MainForceBarLayout(cell, 40, 12, c.percent);
    EXPECT_EQ(bar.frame, CRect(5, 5, 52, 14));
    EXPECT_EQ(bar.bar.Width() > 0 ? bar.bar.Width() : 0, c.barWidth);
    if (c.barWidth > 0) {
      EXPECT_EQ(bar.bar.left, 6);
      EXPECT_EQ(bar.bar.top, 6);
      EXPECT_EQ(bar.bar.bottom, 13);
      EXPECT_LE(bar.bar.right, bar.frame.right - 1);
    }
  }
  // 98.99 % of a wide frame's inside, not all of it.
  const MainForceBar wide = MainForceBarLayout(CRect(0, 0, 1060, 20), 40, 12, -98.99);
  EXPECT_EQ(wide.frame.Width() - 2, 1005);
  EXPECT_EQ(wide.bar.Width(), 995);
  // A cell too narrow for the text has no frame and no bar.
  const MainForceBar narrow = MainForceBarLayout(CRect(0, 0, 40, 20), 40, 12, 50.0);
  EXPECT_TRUE(narrow.frame.IsRectEmpty());
  EXPECT_TRUE(narrow.bar.IsRectEmpty());
}

}  // namespace
}  // namespace kiv
