// The compact quote panel in a test host (until the side dialog hosts it),
// against the stand-in: what it shows, its snapshot slot filled by its own
// book reply and by its host's posts, and its shown-gated polling.
#include "panes/side/KivDesk_StockInfo_Small.h"

#include <gtest/gtest.h>

#include "panes/common/PaneIds.h"
#include "platform/gdi/DrawingLog.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {

TEST_F(QuotePaneTest, CompactPanelShowsItsStocksQuoteAtTwoSizes) {
  for (const CSize size : {CSize(300, 250), CSize(360, 320)}) {
    auto& panel = OpenPane<CKivDesk_StockInfo_Small>("StockInfo_Small", size.cx, size.cy);
    panel.ShowWindow(SW_SHOW);
    panel.SetStock(kSh600000);
    BS5Record shown{};
    ASSERT_TRUE(PumpUntil([&] { return panel.CopySnapshot(shown) && shown.stock == kSh600000; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return Logged(DT_FINANCE) >= 1 && service_.Manager().SentCount() == 0; }, 60000));
    Repaint();
    EXPECT_GE(updates_, 1) << "the host hears of the book";
    const CRect all(0, 0, size.cx, size.cy);
    EXPECT_GT(CountColour(all, kHighlight), 0);
    EXPECT_GT(CountColour(all, kRise) + CountColour(all, kFall), 0);
    EXPECT_GT(CountColour(all, kFrame), 0) << "the separator";
    ClosePane();
  }
}

// Row 5 shows each ratio by its own validity field: an earnings ratio
// marked not valid reads "--" even when it is not negative (the quote
// strip would show it), a negative book ratio marked valid shows.
TEST_F(QuotePaneTest, CompactPanelShowsEachRatioByItsOwnValidity) {
  struct Case {
    int32_t pb, pbValid, pe, peValid;
    const char* pbText;
    const char* peText;
  };
  auto& panel = OpenPane<CKivDesk_StockInfo_Small>("StockInfo_Small", 300, 250);
  panel.ShowWindow(SW_SHOW);
  BS5Record quote{};
  quote.stock = kSh600000;
  quote.preClose = quote.last = 100000;
  PostOwned(panel.m_hWnd, WM_KIV_QUOTE_SNAPSHOT, std::make_unique<BS5Record>(quote));
  Pump();
  for (const Case& c : {Case{12345, 1, 65432, 0, "1.23", "--"}, Case{-12345, 1, 65432, 3, "-1.23", "6.54"},
                        Case{12345, 0, -50000, 0, "--", "--"}}) {
    SCOPED_TRACE(c.peText);
    KivNetPack quarters;
    quarters.SetInt32(c.pb, 300000067, 0);
    quarters.SetInt32(c.pbValid, 300000150, 0);
    quarters.SetInt32(c.pe, 300000070, 0);
    quarters.SetInt32(c.peValid, 300000149, 0);
    KivNetPack group;
    group.SetInt32(static_cast<int32_t>(kSh600000), 300000001, 0);
    group.SetPack(quarters, 100010070, 0);
    KivNetPack reply;
    reply.SetPack(group, 100010072, 0);
    const uint32_t type = DT_FINANCE, extra = 0;
    ASSERT_TRUE(panel.ReplyHandler()(reply, type, extra));
    const std::vector<gdi::LoggedText> texts = RepaintedTexts();
    // The values of the last row, right of each label.
    int labelY = -1;
    for (const gdi::LoggedText& t : texts) labelY = t.text == "市  盈 :" ? t.y : labelY;
    ASSERT_GE(labelY, 0);
    std::vector<std::string> row;
    for (const gdi::LoggedText& t : texts) {
      if (t.y == labelY && t.text.find(':') == std::string::npos) row.push_back(t.text);
    }
    EXPECT_EQ(row, (std::vector<std::string>{c.pbText, c.peText}));
  }
}

TEST_F(QuotePaneTest, CompactPanelAsksAtSetStockAndThenOnlyWhileShown) {
  auto& panel = OpenPane<CKivDesk_StockInfo_Small>("StockInfo_Small", 300, 250);
  panel.ShowWindow(SW_HIDE);
  panel.SetStock(kSh600000);
  ASSERT_NO_FATAL_FAILURE(Probe());
  EXPECT_EQ(Logged(DT_QUOTE), 1u);
  EXPECT_EQ(Logged(DT_FINANCE), 1u);
  Advance(kPaneRequestMs);
  Advance(kPaneRequestMs);
  ASSERT_NO_FATAL_FAILURE(Probe());
  EXPECT_EQ(Logged(DT_QUOTE), 1u);
  panel.ShowWindow(SW_SHOW);
  Advance(kPaneRequestMs);
  ASSERT_NO_FATAL_FAILURE(Probe());
  EXPECT_EQ(Logged(DT_QUOTE), 2u);
  EXPECT_EQ(Logged(DT_FINANCE), 2u);

  // The host's snapshots are taken over; a null one changes nothing.
  BS5Record posted{};
  posted.stock = kSh600000;
  posted.last = 123;
  panel.PostMessage(WM_KIV_QUOTE_SNAPSHOT, 0, 0);
  PostOwned(panel.m_hWnd, WM_KIV_QUOTE_SNAPSHOT, std::make_unique<BS5Record>(posted));
  Pump();
  BS5Record kept{};
  ASSERT_TRUE(panel.CopySnapshot(kept));
  EXPECT_EQ(kept.last, 123);
}

}  // namespace
}  // namespace kiv::test
