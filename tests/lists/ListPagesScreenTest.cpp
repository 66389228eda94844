// The lists' pages once each on the real SDL display under Xvfb: the value
// page's score bars under its black caption band, the monitoring page's
// alerts in their kind's colour, and the news page's titles from the
// stand-in on both halves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lists/ListIds.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "lists/value/KivDesk_Wnd_Value.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "shell/look/KivUiTheme.h"
#include "tests/lists/ListPageTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv::test {
namespace {

class ListPagesScreenTest : public ListPageTest {
 protected:
  void TearDown() override {
    service_.Shutdown();
    ClosePages();
    ResetWindowSystemForTesting();  // every window goes before the display
    screen_.Close();
    ListPageTest::TearDown();
  }
  // Every page's window is destroyed before any page object is freed. Pages the test never made
  // are null and skipped.
  void ClosePages() override {
    for (CWnd* page :
         {static_cast<CWnd*>(value_.get()), static_cast<CWnd*>(monitor_.get()), static_cast<CWnd*>(news_.get())}) {
      if (page) page->DestroyWindow();
    }
    value_.reset();
    monitor_.reset();
    news_.reset();
  }
  bool ParentAtSetUp() override { return false; }  // the display first, then the windows
  // A 1000x700 display opens first and the parent only after it. On false no parent exists, so
  // each test asserts on this.
  bool OpenScreen() {
    if (!screen_.Open(1000, 700)) return false;
    OpenParent();
    return true;
  }
  // Pixels of a colour inside a screen rectangle.
  static int Count(const Screenshot& s, const CRect& r, COLORREF colour) {
    // Each matching pixel adds 1, so a 10x10 rectangle all of the colour gives 100.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += s.Pixel(x, y) == colour;
    }
    return n;
  }
  // Shifts a client rectangle by the screen position of the window's client origin. With the
  // origin at (100,80), (0,30,450,600) becomes (100,110,550,680).
  static CRect OnScreen(CWnd& wnd, CRect r) {
    CPoint origin(0, 0);
    wnd.ClientToScreen(&origin);
    r.OffsetRect(origin.x, origin.y);
    return r;
  }

  XvfbScreen screen_;
  std::unique_ptr<CKivDesk_Wnd_Value> value_;
  std::unique_ptr<CKivDesk_Wnd_ShortEx> monitor_;
  std::unique_ptr<CKivDesk_Wnd_Zixun> news_;
};

TEST_F(ListPagesScreenTest, TheValuePageShowsScoreBarsUnderItsCaptions) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(OpenScreen());
  // These types get empty payloads, so the rows handed below are the last the lists receive.
  Unserved({DT_VALUE, DT_VALUE_GOOD, DT_VALUE_RISK});
  value_ = std::make_unique<CKivDesk_Wnd_Value>(kPageSkins, Services());
  OpenPage(*value_, "CKivDesk_Wnd_Value", 167, CRect(0, 0, 900, 600));
  value_->PlacePane(2, CRect(0, 0, 900, 600));
  // Forty of the best rated, each at a full score.
  KivNetPack group;
  for (int r = 0; r < 40; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r, 1)), FIELD_STOCK_ID, r);
    group.SetInt32(105000, FIELD_LAST_PRICE, r);
    group.SetInt32(10000, 300000049, r);
  }
  KivNetPack reply;
  reply.SetPack(group, 100010052, 0);
  // The reply goes straight through list 0's handler on the UI thread, so the rows are in the list
  // before the screen is shot.
  const uint32_t type = DT_VALUE_GOOD, extra = 0;
  ASSERT_TRUE(value_->List(0)->ReplyHandler()(reply, type, extra));
  // left is the left half below the tab strip and the caption band; band is the band itself across
  // the full width.
  const int h = value_->TabHeight();
  const CRect left = OnScreen(*value_, CRect(0, h + kValueCaptionBand, 450, 600));
  const CRect band = OnScreen(*value_, CRect(0, h, 900, h + kValueCaptionBand));
  Screenshot shot;
  // Shoots until all three counts pass: over 500 pixels of 0x888888 on the left, over 5000 black
  // and over 20 of 0xAAAAAA in the band.
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return Count(s, left, 0x888888) > 500 && Count(s, band, 0x000000) > 5000 && Count(s, band, 0xAAAAAA) > 20;
      },
      &shot));
}

TEST_F(ListPagesScreenTest, TheMonitoringPageShowsAlertsInTheirKindsColour) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(OpenScreen());
  Unserved({DT_SHORT_EX_LIST});
  monitor_ = std::make_unique<CKivDesk_Wnd_ShortEx>(kPageSkins, Services());
  OpenPage(*monitor_, "Kiv_Wnd_ShortEx", 525, CRect(0, 0, 900, 600));
  monitor_->PlacePane(2, CRect(0, 0, 900, 600));
  KivNetPack group;
  for (int r = 0; r < 20; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r, 1)), FIELD_STOCK_ID, r);
    group.SetInt32(105000, FIELD_LAST_PRICE, r);
    group.SetInt32(100, 300000074, r);
    group.SetInt32(931, 300000025, r);
    group.SetInt32(8, 300000109, r);  // 机构吃货, 0x36AAFF
    char value[16] = "1250手";
    group.SetText(value, sizeof value, 700000018, r);
  }
  KivNetPack reply;
  reply.SetPack(group, 100010041, 0);
  const uint32_t type = DT_SHORT_EX_LIST, extra = 0;
  // Each of the 20 rows has kind 8, so the list should show that kind's colour many times over.
  ASSERT_TRUE(monitor_->AlertList()->ReplyHandler()(reply, type, extra));
  const CRect list = OnScreen(*monitor_, CRect(0, monitor_->TabHeight(), 900, 600));
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Count(s, list, 0x36AAFF) > 200; }, &shot));
}

TEST_F(ListPagesScreenTest, TheNewsPageShowsTheStandinsTitlesOnBothHalves) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(OpenScreen());
  news_ = std::make_unique<CKivDesk_Wnd_Zixun>(Services(), "127.0.0.1:" + std::to_string(server_.HttpPort()));
  OpenPage(*news_, "CKivDesk_Wnd_Zixun", 169, CRect(0, 0, 900, 600));
  news_->PlacePane(2, CRect(0, 0, 900, 600));
  ASSERT_TRUE(PumpUntil([&] { return news_->Right()->GetRowCount() == 10; }));
  const COLORREF text = UiTheme().clrText;
  const CRect left = OnScreen(*news_, CRect(0, 30, 450, 600));
  // The right half starts at 451, so column 450 is counted in neither half.
  const CRect right = OnScreen(*news_, CRect(451, 30, 900, 600));
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return Count(s, left, text) > 200 && Count(s, right, text) > 200; }, &shot));
}

}  // namespace
}  // namespace kiv::test
