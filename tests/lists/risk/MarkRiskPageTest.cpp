// The market-risk page headless: its stored file, its cells and their
// pixels, clicks that open an index, and what a foreign reply changes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "lists/ListIds.h"
#include "lists/model/ListCacheFile.h"
#include "lists/model/MarketRiskCell.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "tests/lists/MainForceTestSupport.h"
#include "tests/support/DiskGate.h"

namespace kiv::test {
namespace {

// Rows of market-risk cells; each a quarter in, a quarter out.
KivNetPack RiskGroup(int rows) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(1 + r, 1)), FIELD_STOCK_ID, r);
    PutScriptedName(group, "指数" + std::to_string(r), r);
    group.SetInt32(32000000 + r, FIELD_LAST_PRICE, r);
    group.SetInt32(12345, FIELD_CHANGE_PCT4, r);
    group.SetInt64(40000000000LL, FIELD_RISK_VOLUME, r);
    group.SetInt64(400000000000LL, FIELD_RISK_AMOUNT, r);
    group.SetInt64(100000000000LL, FIELD_RISK_INFLOW, r);
    group.SetInt64(100000000000LL, FIELD_RISK_OUTFLOW, r);
    group.SetInt32(3, FIELD_RISK_SIGNAL, r);
  }
  return group;
}

KivNetPack RiskReply(int rows) {
  KivNetPack reply;
  reply.SetPack(RiskGroup(rows), GROUP_MARKET_RISK, 0);
  return reply;
}

class MarkRiskPageTest : public MainForceFixture {
 protected:
  // Within the parent (900 x 600), so clicks reach the page.
  static constexpr int kWidth = 880;
  static constexpr int kHeight = 560;

  void CloseWindows() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
  }
  // As the main dialog opens it: created, then placed maximised.
  CKivDesk_Wnd_MarkRisk& Open(CRect rect = CRect(0, 0, kWidth, kHeight)) {
    page_ = std::make_unique<CKivDesk_Wnd_MarkRisk>(Services());
    EXPECT_TRUE(page_->CreatePage("CKivDesk_Wnd_MarkRisk", WS_CHILD | WS_VISIBLE, rect, parent_, 240));
    page_->PlacePane(2, rect);
    return *page_;
  }
  void WriteFile(const std::string& bytes) {
    std::filesystem::create_directories(DataFolder());
    std::ofstream(DataFile(kMarkRiskFile), std::ios::binary) << bytes;
  }
  COLORREF Pixel(CPoint client) {
    page_->ClientToScreen(&client);
    return Screen().ScreenPixel(client.x, client.y);
  }
  void Paint() {
    page_->Invalidate(FALSE);
    Pump();
  }
  // The page shows the rows of a reply of its own type.
  void Serve(int rows) {
    server_.SetReplyOverride(DT_MARKET_RISK, [rows](const standin::LoggedRequest&) { return RiskReply(rows); });
  }

  std::unique_ptr<CKivDesk_Wnd_MarkRisk> page_;
};

TEST_F(MarkRiskPageTest, LoadsAStoredFileOfAtLeast104Bytes) {
  // One row whose name field is sized so the pack is 103 or 104 bytes.
  for (int size : {103, 104}) {
    SCOPED_TRACE(size);
    KivNetPack group;
    group.SetInt32(static_cast<int32_t>(MakeStockId(1, 1)), FIELD_STOCK_ID, 0);
    std::string bytes;
    ASSERT_TRUE(group.GetAllPackData(bytes));
    const int nameBytes = size - static_cast<int>(bytes.size()) - 8;
    std::string name(static_cast<size_t>(nameBytes), 'A');
    ASSERT_TRUE(group.SetText(name.c_str(), nameBytes, FIELD_STOCK_NAME, 0));
    ASSERT_TRUE(group.GetAllPackData(bytes));
    ASSERT_EQ(bytes.size(), static_cast<size_t>(size));
    WriteFile(bytes);
    // Nothing answers meanwhile: the stand-in's reply has no cells.
    server_.SetReplyOverride(DT_MARKET_RISK, [](const standin::LoggedRequest&) { return KivNetPack(); });
    CKivDesk_Wnd_MarkRisk& page = Open();
    ASSERT_TRUE(PumpUntil([&] { return page.StoredRowsRead(); }));  // read on a worker
    EXPECT_EQ(page.RowCount(), size >= 104 ? 1 : 0);
    CloseWindows();
  }
}

TEST_F(MarkRiskPageTest, StoresEachReplyAndShowsItsCells) {
  Serve(8);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 8; }));
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(DataFile(kMarkRiskFile)); }));
  CloseWindows();
  // The next start shows the stored cells before any reply.
  server_.SetReplyOverride(DT_MARKET_RISK, [](const standin::LoggedRequest&) { return KivNetPack(); });
  CKivDesk_Wnd_MarkRisk& again = Open();
  ASSERT_TRUE(PumpUntil([&] { return again.StoredRowsRead(); }));
  EXPECT_EQ(again.RowCount(), 8);
}

TEST_F(MarkRiskPageTest, AStoreHeldByASlowDiskHoldsNeitherThePageNorItsNextStart) {
  DiskGate gate;
  Serve(8);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 8; }));
  ASSERT_TRUE(gate.WaitForHeld(1));  // markrise.data at its fsync, for as long as the test looks
  // The page answers meanwhile: the next reply's cells, and a new page
  // shows the cells stored last from the writer's bytes.
  Serve(5);
  page.SendMessage(WM_TIMER, kMarkRiskTimer, 0);
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 5; }));
  CloseWindows();
  server_.SetReplyOverride(DT_MARKET_RISK, [](const standin::LoggedRequest&) { return KivNetPack(); });
  CKivDesk_Wnd_MarkRisk& again = Open();
  ASSERT_TRUE(PumpUntil([&] { return again.StoredRowsRead(); }));
  EXPECT_EQ(again.RowCount(), 5);
  EXPECT_EQ(gate.Held().size(), 1u);
  gate.Open();
  ASSERT_TRUE(WaitForFileWrites());
  KivNetPack stored;
  ASSERT_EQ(ListCacheFile(DataFile(kMarkRiskFile), ListCacheLayout::Bare()).Read(stored), ListCacheResult::kLoaded);
  EXPECT_EQ(stored.GetRecordCount(), 5u);
}

TEST_F(MarkRiskPageTest, OpensTheIndexOfTheCellClicked) {
  Serve(5);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 5; }));
  Paint();
  struct Case {
    const char* name;
    CPoint point;
    bool opens;
    StockId stock;
  };
  const Case cases[] = {
      {"the first cell", CPoint(10, 10), true, MakeStockId(1, 1)},
      {"the one cell of the second row", CPoint(100, kHeight - 60), true, MakeStockId(5, 1)},
      {"the empty rest of the second row", CPoint(kWidth / 2, kHeight - 60), false, 0},
      {"the far right of the second row", CPoint(kWidth - 10, kHeight - 60), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened_.clear();
    CPoint screen = c.point;
    page.ClientToScreen(&screen);
    Screen().Click(screen);
    Pump();
    ASSERT_EQ(opened_.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(opened_[0].stock, c.stock);
      EXPECT_EQ(opened_[0].origin, 0);
    }
  }
}

TEST_F(MarkRiskPageTest, AClickOpensTheIndexDrawnThereThoughARepliesRowsAreNotDrawnYet) {
  Serve(5);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 5; }));
  Paint();
  // A reply with the cells in reverse order, not drawn before the click.
  KivNetPack group = RiskGroup(5);
  for (int r = 0; r < 5; ++r) group.SetInt32(static_cast<int32_t>(MakeStockId(5 - r, 1)), FIELD_STOCK_ID, r);
  KivNetPack reversed;
  reversed.SetPack(group, GROUP_MARKET_RISK, 0);
  const uint32_t type = DT_MARKET_RISK, extra = 0;
  ASSERT_TRUE(page.OnPacket(reversed, type, extra));
  opened_.clear();
  CPoint screen(10, 10);
  page.ClientToScreen(&screen);
  Screen().Click(screen);
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(1, 1)) << "the index the screen showed there";
  // Drawn anew, the first cell is the other index's.
  Paint();
  opened_.clear();
  clock_.Advance(1000);  // a click of its own, not the second of a pair
  Screen().Click(screen);
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(5, 1));
}

TEST_F(MarkRiskPageTest, ShowsOnlyEightOfNineCells) {
  Serve(9);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 9; }));
  Paint();
  EXPECT_TRUE(page.CellRect(8).IsRectEmpty());
  // The bottom right belongs to the eighth cell.
  opened_.clear();
  CPoint screen(kWidth - 20, kHeight - 20);
  page.ClientToScreen(&screen);
  Screen().Click(screen);
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, MakeStockId(8, 1));
}

TEST_F(MarkRiskPageTest, IgnoresAReplyOfAnotherType) {
  Serve(3);
  CKivDesk_Wnd_MarkRisk& page = Open();
  // The reply's rows show before its file is written (on the reply's
  // thread): wait for both, or the write lands after the removal below.
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 3 && std::filesystem::exists(DataFile(kMarkRiskFile)); }));
  std::filesystem::remove(DataFile(kMarkRiskFile));
  KivNetPack other = RiskReply(6);
  const uint32_t type = DT_ZHULI_POOL_IN;
  const uint32_t extra = 0;
  EXPECT_TRUE(page.OnPacket(other, type, extra));
  EXPECT_EQ(page.RowCount(), 3);
  EXPECT_FALSE(std::filesystem::exists(DataFile(kMarkRiskFile)));
  // A reply without its rows changes nothing either.
  KivNetPack empty;
  const uint32_t risk = DT_MARKET_RISK;
  EXPECT_FALSE(page.OnPacket(empty, risk, extra));
  EXPECT_EQ(page.RowCount(), 3);
}

TEST_F(MarkRiskPageTest, DrawsTheBorderTheSectorsAndTheRingOutsideTheDisc) {
  Serve(1);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 1; }));
  Paint();
  const CRect cell = page.CellRect(0);
  EXPECT_EQ(Pixel(CPoint(cell.left, cell.top + 100)), kRiskBorder);
  EXPECT_EQ(Pixel(CPoint(cell.left + 100, cell.bottom)), kRiskBorder);
  const RiskDisc disc = page.LastDisc(0);
  ASSERT_TRUE(disc.drawn);
  const int cx = disc.centre.x, cy = disc.centre.y, r = disc.radius;
  ASSERT_GT(r, 20);
  if (std::getenv("KIV_KEEP_SNAPSHOTS")) Screen().SaveScreenPng("/tmp/i39-risk.png");
  // A quarter in over the top left, a quarter out under the bottom left,
  // the rest on the right.
  // Probed clear of the labels, which sit halfway to each sector's middle.
  EXPECT_EQ(Pixel(CPoint(cx - r / 4, cy - r * 85 / 100)), kRiskInflow);
  EXPECT_EQ(Pixel(CPoint(cx - r / 4, cy + r * 85 / 100)), kRiskOutflow);
  EXPECT_EQ(Pixel(CPoint(cx + r / 4, cy + r * 85 / 100)), kRiskOther);
  // The ring, two pixels wide: the disc's own colour up to its top row, the
  // ring on the two rows above it, the background beyond.
  EXPECT_EQ(Pixel(CPoint(cx - 3, cy - r)), kRiskInflow);
  EXPECT_EQ(Pixel(CPoint(cx - 3, cy - r - 1)), kRiskOther);
  EXPECT_EQ(Pixel(CPoint(cx - 3, cy - r - 2)), kRiskOther);
  EXPECT_EQ(Pixel(CPoint(cx - 3, cy - r - 3)), kRiskBackground);
}

TEST_F(MarkRiskPageTest, DrawsAtTheNewSizeAfterAResize) {
  Serve(8);
  CKivDesk_Wnd_MarkRisk& page = Open(CRect(0, 0, 800, 400));
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 8; }));
  Paint();
  page.PlacePane(2, CRect(0, 0, kWidth, kHeight));
  Pump();
  // The second column's border where the wider page puts it.
  const CRect second = page.CellRect(1);
  EXPECT_EQ(second.left, kWidth / 4);
  EXPECT_EQ(Pixel(CPoint(second.left, second.top + 60)), kRiskBorder);
  EXPECT_EQ(Pixel(CPoint(200, second.top + 60)), kRiskBackground);
}

TEST_F(MarkRiskPageTest, AsksEveryFiveSecondsOnlyWhileShown) {
  Serve(2);
  CKivDesk_Wnd_MarkRisk& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.RowCount() == 2; }));
  const auto asked = [&] { return server_.RequestsOfType(DT_MARKET_RISK).size(); };
  const size_t first = asked();
  clock_.Advance(kMarkRiskRefreshMs);
  Pump();
  ASSERT_TRUE(PumpUntil([&] { return asked() == first + 1; }));
  // Hidden, a tick asks for nothing: a probe of another type, sent after
  // it and answered in order, finds no request of the page's before it.
  page.PlacePane(0, CRect());
  clock_.Advance(kMarkRiskRefreshMs);
  Pump();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(service_.RequestPool(
      [answered](KivNetPack&, const uint32_t&, const uint32_t&) {
        *answered = true;
        return true;
      },
      DT_ZHULI_POOL_OUT, 0, 1, 0));
  ASSERT_TRUE(PumpUntil([&] { return answered->load(); }));
  EXPECT_EQ(asked(), first + 1);
}

}  // namespace
}  // namespace kiv::test
