// The compact quote panel in a test host (until the side dialog hosts it),
// against the stand-in: what it shows, its snapshot slot filled by its own
// book reply and by its host's posts, and its shown-gated polling.
#include <gtest/gtest.h>

#include "panes/common/PaneIds.h"
#include "panes/side/KivDesk_StockInfo_Small.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {


TEST_F(QuotePaneTest, CompactPanelShowsItsStocksQuoteAtTwoSizes) {
  for (const CSize size : {CSize(300, 250), CSize(360, 320)}) {
    auto& panel = OpenPane<CKivDesk_StockInfo_Small>("StockInfo_Small", size.cx, size.cy);
    panel.ShowWindow(SW_SHOW);
    panel.SetStock(kPufa);
    BS5Record shown{};
    ASSERT_TRUE(PumpUntil([&] { return panel.CopySnapshot(shown) && shown.stock == kPufa; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return Logged(DT_FINANCE) >= 1 && service_.Manager().SentCount() == 0; }, 60000));
    Repaint();
    EXPECT_GE(updates_, 1) << "the host hears of the book";
    const CRect all(0, 0, size.cx, size.cy);
    EXPECT_GT(CountColour(all, kHighlight), 0);
    EXPECT_GT(CountColour(all, kRise) + CountColour(all, kFall), 0);
    EXPECT_GT(CountColour(all, kFrame), 0) << "the separator";
    pane_->DestroyWindow();
    pane_.reset();
  }
}

TEST_F(QuotePaneTest, CompactPanelAsksAtSetStockAndThenOnlyWhileShown) {
  auto& panel = OpenPane<CKivDesk_StockInfo_Small>("StockInfo_Small", 300, 250);
  panel.ShowWindow(SW_HIDE);
  panel.SetStock(kPufa);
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
  posted.stock = kPufa;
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
