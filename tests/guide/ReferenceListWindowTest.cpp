// The reference window against the stand-in, started in this process on
// loopback ports: what it paints when the served rows arrive, the stored
// rows it shows before them (and never after them), the requests its timer
// and its refresh button send, the grid it fills, the reply of an earlier
// request it drops, and the same window once on the SDL display under Xvfb.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/KernelObjects.h"
#include "platform/ui/UiTypes.h"
#include "tests/guide/ReferenceIds.h"
#include "tests/guide/ReferenceListWindowSupport.h"
#include "tests/shell/ListGridTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv {
namespace test {
namespace {

class ReferenceListWindowTest : public ReferenceListWindowFixture {};

TEST_F(ReferenceListWindowTest, PaintsTheServedRowsUnderItsSkinnedHeader) {
  ReferenceListWindow& window = Open();
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() == ReferenceListWindow::kMaxRows; }));
  Pump();
  const std::vector<StockId> served = ServedIds();
  ASSERT_EQ(served.size(), static_cast<size_t>(ReferenceListWindow::kMaxRows));
  // The market's colour at every row's mark; below the last row, nothing.
  for (int row = 0; row < ReferenceListWindow::kMaxRows; ++row) {
    EXPECT_EQ(MarkPixel(row), ReferenceListWindow::MarkColour(served[static_cast<size_t>(row)])) << "row " << row;
  }
  EXPECT_EQ(MarkPixel(ReferenceListWindow::kMaxRows), ReferenceListWindow::kBackground);
  // The header is the skin's column, stretched: the right end matches it.
  CRect client;
  window.GetClientRect(&client);
  for (int y : {1, ReferenceListWindow::kHeaderHeight / 2, ReferenceListWindow::kHeaderHeight - 2}) {
    EXPECT_EQ(ClientPixel(client.right - 2, y), HeaderSkinPixel(y)) << "y " << y;
  }
  // The template's button paints itself inside the window, which clips it.
  CRect button;
  window.GetDlgItem(kIdcReferenceRefresh)->GetWindowRect(&button);
  EXPECT_EQ(Screen().ScreenPixel(button.left + 4, button.top + 4), ui::kButtonFace);
  EXPECT_EQ(StockTableRequestsReceived(), 1u);
}

TEST_F(ReferenceListWindowTest, ShowsTheStoredRowsUntilTheServedOnesArriveAndNeverAfter) {
  // Two Shenzhen rows stored; the served table starts with Shanghai's.
  const std::vector<StockId> stored = {MakeStockId(2, kMarketShenzhen), MakeStockId(300750, kMarketShenzhen)};
  StoreTable(stored);
  server_.SetBatchSize(2);  // the reply waits until FlushBatches
  ReferenceListWindow& window = Open();
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() == 2; }));
  Pump();
  EXPECT_EQ(MarkPixel(0), ReferenceListWindow::kShenzhenMark);
  EXPECT_EQ(MarkPixel(1), ReferenceListWindow::kShenzhenMark);
  EXPECT_EQ(MarkPixel(2), ReferenceListWindow::kBackground);

  // Flushed only once the request is in: a flush before it would find
  // nothing held, and the reply would then wait for a second one for ever.
  ASSERT_TRUE(test::WaitUntil([&] { return !server_.RequestsOfType(DT_MARKET_OVERVIEW).empty(); }));
  server_.FlushBatches();
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() == ReferenceListWindow::kMaxRows; }));
  Pump();
  EXPECT_EQ(MarkPixel(0), ReferenceListWindow::MarkColour(ServedIds()[0]));

  // A stored copy that comes after the served rows (a slow worker) is
  // dropped.
  const CWinThreadPtr late = window.StartStoredRowsLoad();
  ASSERT_TRUE(late);
  ASSERT_EQ(::WaitForSingleObject(late->m_hThread, 60000), WAIT_OBJECT_0);
  Pump();
  EXPECT_EQ(window.RowCount(), ReferenceListWindow::kMaxRows);
  EXPECT_EQ(MarkPixel(0), ReferenceListWindow::MarkColour(ServedIds()[0]));
}

TEST_F(ReferenceListWindowTest, AsksAgainEachTimeItsRefreshTimerFiresAndWhenRefreshIsClicked) {
  ReferenceListWindow& window = Open();
  EXPECT_EQ(StockTableRequestsReceived(), 1u);  // sent from OnInitDialog
  // A request still out refuses the same one again: let the first end.
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() > 0 && RequestsOut() == 0; }));

  clock_.Advance(kReferenceRefreshMs - 1);
  Pump();
  EXPECT_EQ(StockTableRequestsReceived(), 1u);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(StockTableRequestsReceived(), 2u);
  ASSERT_TRUE(PumpUntil([&] { return RequestsOut() == 0; }));

  CRect button;
  window.GetDlgItem(kIdcReferenceRefresh)->GetWindowRect(&button);
  Screen().Click(button.CenterPoint());
  Pump();
  EXPECT_EQ(StockTableRequestsReceived(), 3u);
}

TEST_F(ReferenceListWindowTest, ListsTheServedRowsInItsGridInOneFill) {
  RecordingGrid grid;
  ASSERT_TRUE(grid.Open());
  ReferenceListWindow& window = Open(&grid);
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() == ReferenceListWindow::kMaxRows; }));
  Pump();
  // No stored table here: the one fill is the served rows'.
  std::vector<std::string> expected = {"begin", "clear", "rows " + std::to_string(ReferenceListWindow::kMaxRows)};
  for (int r = 0; r < ReferenceListWindow::kMaxRows; ++r) {
    for (int c = 0; c < 2; ++c) expected.push_back("cell " + std::to_string(r) + " " + std::to_string(c));
  }
  expected.push_back("resort");
  expected.push_back("end");
  EXPECT_EQ(grid.CallNames(), expected);
  const std::vector<RecordingGrid::Call> calls = grid.Calls();
  for (size_t i = 1; i + 1 < calls.size(); ++i) EXPECT_TRUE(calls[i].inFill) << calls[i].what;
  const std::vector<StockId> served = ServedIds();
  const auto rows = grid.Rows();
  ASSERT_EQ(rows.size(), served.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r][0].Integer(), static_cast<int32_t>(StockCode(served[r]))) << "row " << r;
    EXPECT_EQ(rows[r][0].colour, ReferenceListWindow::MarkColour(served[r])) << "row " << r;
    EXPECT_EQ(rows[r][1].stock, served[r]) << "row " << r;
  }
  // The fill ended (the last call) and the grid was invalidated.
  EXPECT_GT(grid.Paints(), 0);
}

TEST_F(ReferenceListWindowTest, DropsTheReplyOfAnEarlierRequestOnceALaterOnesRowsAreShown) {
  ReferenceListWindow& window = Open();
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() > 0 && RequestsOut() == 0; }));
  // Two requests' handlers, as two refreshes would take them; their replies
  // come the wrong way round.
  PacketHandler earlier = window.ReplyHandler();
  PacketHandler later = window.ReplyHandler();
  KivNetPack laterRows =
      StockTableReply({MakeStockId(2, kMarketShenzhen), MakeStockId(300750, kMarketShenzhen)}, "new");
  KivNetPack earlierRows = StockTableReply({MakeStockId(600000, kMarketShanghai)}, "old");
  std::thread([&] {
    EXPECT_TRUE(later(laterRows, DT_MARKET_OVERVIEW, 0));
    EXPECT_TRUE(earlier(earlierRows, DT_MARKET_OVERVIEW, 0));
  }).join();
  Pump();
  EXPECT_EQ(window.RowCount(), 2);
  EXPECT_EQ(MarkPixel(0), ReferenceListWindow::kShenzhenMark);
  EXPECT_EQ(MarkPixel(1), ReferenceListWindow::kShenzhenMark);
  EXPECT_EQ(MarkPixel(2), ReferenceListWindow::kBackground);
}

// The same window on the real screen: the SDL display on a private Xvfb.
class ReferenceListWindowScreenTest : public ReferenceListWindowFixture {
 protected:
  void TearDown() override {
    CloseWindow();
    screen_.Close();  // the SDL display goes before its server
    ReferenceListWindowFixture::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(ReferenceListWindowScreenTest, ShowsTheServedRowsOnTheSdlDisplay) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(800, 600));
  ReferenceListWindow& window = Open();
  ASSERT_TRUE(PumpUntil([&] { return window.RowCount() == ReferenceListWindow::kMaxRows; }));
  const std::vector<StockId> served = ServedIds();
  auto markOnScreen = [&](const Screenshot& shot, int row) {
    const CPoint p = ClientToScreen(MarkCentre(row));
    return shot.Pixel(p.x, p.y);
  };
  auto shown = [&](const Screenshot& shot) {
    for (int row = 0; row < ReferenceListWindow::kMaxRows; ++row) {
      if (markOnScreen(shot, row) != ReferenceListWindow::MarkColour(served[static_cast<size_t>(row)])) return false;
    }
    return true;
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(shown, &shot, "reference-list-window"));
  EXPECT_EQ(markOnScreen(shot, ReferenceListWindow::kMaxRows), ReferenceListWindow::kBackground);
  CRect client;
  window.GetClientRect(&client);
  const CPoint header = ClientToScreen(CPoint(client.right - 2, ReferenceListWindow::kHeaderHeight / 2));
  EXPECT_EQ(shot.Pixel(header.x, header.y), HeaderSkinPixel(ReferenceListWindow::kHeaderHeight / 2));
}

}  // namespace
}  // namespace test
}  // namespace kiv
