// The main-force rankings and pool headless: their cells by each reply's
// scales, their share bars, their files by direction, period and pool, and
// a reply overtaken by a period or pool switch dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lists/mainforce/KivDesk_List_Zhuli.h"
#include "lists/mainforce/KivDesk_List_ZhuliPool.h"
#include "lists/mainforce/MainForceBarCell.h"
#include "lists/model/ListCacheFile.h"
#include "lists/model/MainForceLists.h"
#include "tests/lists/MainForceTestSupport.h"
#include "tests/support/CacheFileWriters.h"

namespace kiv::test {
namespace {

class ZhuliListTest : public MainForceFixture {
 protected:
  void CloseWindows() override {
    if (ranking_) ranking_->DestroyWindow();
    if (pool_) pool_->DestroyWindow();
    ranking_.reset();
    pool_.reset();
  }
  // The period is set before Create, so the list's first request and cache file use it.
  CKivDesk_List_Zhuli& OpenRanking(int16_t direction, int period = 0) {
    ranking_ = std::make_unique<CKivDesk_List_Zhuli>(Services(), direction);
    ranking_->SetPeriod(period);
    EXPECT_TRUE(
        ranking_->Create(nullptr, "Kiv_List_Zhuli_Down", WS_CHILD | WS_VISIBLE, CRect(0, 0, 860, 400), parent_, 534));
    return *ranking_;
  }
  CKivDesk_List_ZhuliPool& OpenPool(uint32_t type = DT_ZHULI_POOL_IN) {
    pool_ = std::make_unique<CKivDesk_List_ZhuliPool>(Services());
    // The data type must be set before Create, because it decides the first pool request.
    pool_->SetDataType(static_cast<int32_t>(type));
    EXPECT_TRUE(
        pool_->Create(nullptr, "Kiv_List_Zhuli_Pool", WS_CHILD | WS_VISIBLE, CRect(0, 0, 860, 400), parent_, 536));
    return *pool_;
  }
  // The stand-in answers the rankings with these rows.
  void ServeRanking(std::vector<int32_t> shares, std::vector<int32_t> changes = {}) {
    // The vectors are captured by value because the override runs long after ServeRanking returns.
    server_.SetReplyOverride(DT_ZHULI, [shares, changes](const standin::LoggedRequest&) {
      return RankingReply(0, 0, static_cast<int>(shares.size()), shares, changes);
    });
  }
  // Nothing the rankings and pools could show.
  void ServeNothing() {
    // All three request types get an empty reply, so only the packs a test hands to ReplyHandler
    // fill the lists.
    for (uint32_t type : {DT_ZHULI, DT_ZHULI_POOL_IN, DT_ZHULI_POOL_OUT}) {
      server_.SetReplyOverride(type, [](const standin::LoggedRequest&) { return KivNetPack(); });
    }
  }
  static KivListCell CellOf(CKivListCtrl& list, int row, int col) {
    KivListCell cell;
    EXPECT_TRUE(list.GetCellAt(row, col, &cell));
    return cell;
  }
  static std::string Shown(const KivListCell& cell) {
    // Text cells are shown as they are, and float cells are formatted with their own printf
    // format, the way the grid shows them.
    if (cell.kind != KivListCell::kFloat) return cell.value;
    char text[64];
    std::snprintf(text, sizeof text, cell.format, cell.Float());
    return text;
  }
  COLORREF Pixel(CWnd& wnd, CPoint client) {
    // Screen reads screen coordinates, so the point is first moved out of the window's client
    // space.
    wnd.ClientToScreen(&client);
    return Screen().ScreenPixel(client.x, client.y);
  }
  void WriteCache(const char* name, uint32_t lead, const KivNetPack& pack) {
    // The lead word written into the file is this data type, which lets a test store a file whose
    // type does not match its name.
    ASSERT_TRUE(kiv::test::WriteListCache(ListCacheFile(DataFile(name), ListCacheLayout::DataType(lead)), pack));
  }

  std::unique_ptr<CKivDesk_List_Zhuli> ranking_;
  std::unique_ptr<CKivDesk_List_ZhuliPool> pool_;
};

TEST_F(ZhuliListTest, ShowsTheRankingsChangeInHundredthsAndHidesAShareAtMinus99) {
  // Shares are in hundredths of a percent: -9900 and -12000 are hidden as "--", -9899 shows
  // -98.99%, 2500 shows 25.00% and 0 shows a flat 0.00%. Changes are also in hundredths: -50 shows
  // -0.50%, 150 shows 1.50% and 1 shows 0.01%.
  ServeRanking({-9900, -9899, 2500, 0, -12000}, {300000074, -50, 0, 150, 1});
  CKivDesk_List_Zhuli& list = OpenRanking(kZhuliInflow);
  // The test waits for the last row's hidden share, so the whole reply has been applied.
  ASSERT_TRUE(WaitForCell(list, 4, CKivDesk_List_Zhuli::kShare, "--"));
  const COLORREF rise = UiTheme().clrRise, fall = UiTheme().clrFall, flat = UiTheme().clrLevel;
  struct Case {
    const char* change;
    COLORREF changeColour;
    const char* share;
    COLORREF shareColour;
    bool shareIsBar;
  };
  const Case cases[] = {
      {"3000000.75%", rise, "--", flat, false}, {"-0.50%", fall, "-98.99%", fall, true},
      {"0.00%", flat, "25.00%", rise, true},    {"1.50%", rise, "0.00%", flat, true},
      {"0.01%", rise, "--", flat, false},
  };
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    const Case& c = cases[r];
    EXPECT_EQ(Shown(CellOf(list, r, CKivDesk_List_Zhuli::kPrice)), std::to_string(10 + 0) + ".00");
    const KivListCell change = CellOf(list, r, CKivDesk_List_Zhuli::kChange);
    EXPECT_EQ(Shown(change), c.change);
    EXPECT_EQ(change.colour, c.changeColour);
    const KivListCell share = CellOf(list, r, CKivDesk_List_Zhuli::kShare);
    EXPECT_EQ(Shown(share), c.share);
    EXPECT_EQ(share.colour, c.shareColour);
    // A share drawn as a bar is a float cell, and a hidden share is a text cell.
    EXPECT_EQ(share.kind == KivListCell::kFloat, c.shareIsBar);
    // The share cell carries its row's scripted stock.
    EXPECT_EQ(share.stock, ScriptedStock(r));
  }
}

TEST_F(ZhuliListTest, ShowsThePoolsChangeInTenThousandthsAndItsSharesInHundredths) {
  // The pool's change is in ten-thousandths, so 1234 shows 0.12%, while its shares are in
  // hundredths like the rankings.
  server_.SetReplyOverride(DT_ZHULI_POOL_IN,
                           [](const standin::LoggedRequest&) { return PoolReply(DT_ZHULI_POOL_IN, 2, 1234, -9900); });
  CKivDesk_List_ZhuliPool& list = OpenPool();
  // Row 1's last column is the last cell filled, so waiting for it covers the whole row.
  ASSERT_TRUE(WaitForCell(list, 1, CKivDesk_List_ZhuliPool::kShare20, "-250.00%"));
  const COLORREF rise = UiTheme().clrRise, fall = UiTheme().clrFall;
  struct Case {
    int col;
    const char* shown;
    COLORREF colour;
  };
  const Case cases[] = {
      {CKivDesk_List_ZhuliPool::kChange, "0.12%", rise},    {CKivDesk_List_ZhuliPool::kChange20, "-5.00%", fall},
      {CKivDesk_List_ZhuliPool::kShare1, "-99.00%", fall},  {CKivDesk_List_ZhuliPool::kShare5, "99.00%", rise},
      {CKivDesk_List_ZhuliPool::kShare10, "150.00%", rise}, {CKivDesk_List_ZhuliPool::kShare20, "-250.00%", fall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    const KivListCell cell = CellOf(list, 1, c.col);
    EXPECT_EQ(Shown(cell), c.shown);
    EXPECT_EQ(cell.colour, c.colour);
  }
  EXPECT_STREQ(CellOf(list, 1, CKivDesk_List_ZhuliPool::kName).value, "P31-1");
}

TEST_F(ZhuliListTest, KeepsTheSelectionWhenAReplyHasAsManyRows) {
  ServeNothing();
  CKivDesk_List_Zhuli& list = OpenRanking(kZhuliInflow);
  const uint32_t type = DT_ZHULI;
  const uint32_t extra = 0;
  const PacketHandler reply = list.ReplyHandler();
  KivNetPack first = RankingReply(0, 0, 5);
  ASSERT_TRUE(reply(first, type, extra));
  // The reply was applied synchronously above, so row 3 exists when it is selected.
  list.SetSelectedRow(3);
  // As many rows, new values: written over in place, the selection kept.
  KivNetPack same = RankingReply(0, 0, 5, {900, 800, 700, 600, 500});
  ASSERT_TRUE(reply(same, type, extra));
  EXPECT_EQ(list.GetSelectedRow(), 3);
  EXPECT_EQ(Shown(CellOf(list, 3, CKivDesk_List_Zhuli::kShare)), "6.00%");
  // Another count rebuilds the rows.
  KivNetPack fewer = RankingReply(0, 0, 2);
  ASSERT_TRUE(reply(fewer, type, extra));
  EXPECT_EQ(list.GetRowCount(), 2);
  // A rebuild with a different row count clears the selection to -1.
  EXPECT_EQ(list.GetSelectedRow(), -1);
  // No rows: the rows shown stay.
  KivNetPack none = RankingReply(0, 0, 0);
  // An empty reply is still accepted, but it leaves the two existing rows in place.
  ASSERT_TRUE(reply(none, type, extra));
  EXPECT_EQ(list.GetRowCount(), 2);
}

// A reply's rows with their stocks in this order.
KivNetPack Reordered(KivNetPack reply, int32_t group, const std::vector<StockId>& order) {
  KivNetPack rows;
  // The row group is taken out of the reply, its stock ids are rewritten by position, and it is
  // packed again.
  EXPECT_TRUE(reply.GetPack(rows, group, 0));
  for (size_t i = 0; i < order.size(); ++i) {
    rows.SetInt32(static_cast<int32_t>(order[i]), FIELD_STOCK_ID, static_cast<int32_t>(i));
  }
  KivNetPack out;
  out.SetPack(rows, group, 0);
  return out;
}

TEST_F(ZhuliListTest, TheSelectionFollowsItsStockWhenAReplyMovesIt) {
  ServeNothing();
  std::vector<StockId> stocks;
  for (uint32_t i = 0; i < 8; ++i) stocks.push_back(MakeStockId(600100 + i, 1));
  {
    SCOPED_TRACE("main-force flow");
    CKivDesk_List_Zhuli& list = OpenRanking(kZhuliInflow);
    const PacketHandler reply = list.ReplyHandler();
    ExpectSelectionFollowsItsStock(
        list,
        [&](const std::vector<StockId>& order) {
          // All eight shares are equal, so only the stock order changes between replies.
          KivNetPack pack = Reordered(RankingReply(0, 0, 8, std::vector<int32_t>(8, 500)), GROUP_ZHULI, order);
          ASSERT_TRUE(reply(pack, DT_ZHULI, 0));
        },
        stocks);
  }
  {
    SCOPED_TRACE("main-force pool");
    CKivDesk_List_ZhuliPool& list = OpenPool();
    const PacketHandler reply = list.ReplyHandler();
    ExpectSelectionFollowsItsStock(
        list,
        [&](const std::vector<StockId>& order) {
          KivNetPack pack = Reordered(PoolReply(DT_ZHULI_POOL_IN, 8), GROUP_ZHULI_POOL, order);
          ASSERT_TRUE(reply(pack, DT_ZHULI_POOL_IN, 0));
        },
        stocks);
  }
}

TEST_F(ZhuliListTest, DrawsEachShareBarWithinItsFrame) {
  // The shares are -98.99 %, 150 % and 50 %: one falling bar and two rising ones, one of them
  // beyond 100 %.
  ServeRanking({-9899, 15000, 5000});
  CKivDesk_List_Zhuli& list = OpenRanking(kZhuliInflow);
  ASSERT_TRUE(WaitForCell(list, 2, CKivDesk_List_Zhuli::kShare, "50.00%"));
  // The share column is 300 wide and every other column is 80, so the share cell starts 5 × 80 =
  // 400 pixels into the rows area.
  for (int c = 0; c < CKivDesk_List_Zhuli::kColumns; ++c)
    list.SetColumnWidth(c, c == CKivDesk_List_Zhuli::kShare ? 300 : 80);
  // The cells are written before the fill ends, and a picture drawn while
  // it is open keeps the last one: wait for one drawn from the rows.
  ASSERT_TRUE(PumpUntil([&] { return list.RebuildNow() && !list.RowsArea().IsRectEmpty(); }));
  list.Invalidate(FALSE);
  Pump();
  if (std::getenv("KIV_KEEP_SNAPSHOTS")) Screen().SaveScreenPng("/tmp/i39-bars.png");
  CDC measure;
  CFont font;
  font.CreateFontIndirect(&UiTheme().lfSmall);
  gdi::ScopedSelect select(measure, &font);
  // The sample text's extent is the same layout input the bar cell uses, so MainForceBarLayout
  // gives the rectangles the grid should draw.
  const CSize sample = measure.GetTextExtent(kMainForceBarSample);
  const COLORREF fall = UiTheme().clrFall, rise = UiTheme().clrRise;
  struct Case {
    double percent;
    COLORREF colour;
  };
  const Case cases[] = {{-98.99, fall}, {150.0, rise}, {50.0, rise}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(cases[r].percent);
    const int top = list.RowsArea().top + r * list.RowHeight();
    const int left = list.RowsArea().left + 5 * 80;
    const CRect cell(left, top, left + 300, top + list.RowHeight());
    MainForceBar bar = MainForceBarLayout(cell, sample.cx, sample.cy, cases[r].percent);
    ASSERT_FALSE(bar.bar.IsRectEmpty());
    const int y = bar.bar.CenterPoint().y;
    // Where the grid put the cell: the frame's left border, found on the row.
    int frameLeft = cell.left - 8;
    while (frameLeft < cell.left + 8 && Pixel(list, CPoint(frameLeft, y)) != kMainForceBarFrame) ++frameLeft;
    ASSERT_LT(frameLeft, cell.left + 8);
    // The computed rectangles are moved onto the frame the grid drew, with the bar starting one
    // pixel inside the frame.
    bar.frame.OffsetRect(frameLeft - bar.frame.left, 0);
    bar.bar.OffsetRect(frameLeft + 1 - bar.bar.left, 0);
    // Both ends of the bar must be drawn in the share's colour.
    EXPECT_EQ(Pixel(list, CPoint(bar.bar.left + 1, y)), cases[r].colour);
    EXPECT_EQ(Pixel(list, CPoint(bar.bar.right - 2, y)), cases[r].colour);
    // The frame's right border is never covered, and nothing of the bar
    // lies beyond it.
    EXPECT_EQ(Pixel(list, CPoint(bar.frame.right - 1, y)), kMainForceBarFrame);
    EXPECT_NE(Pixel(list, CPoint(bar.frame.right + 1, y)), cases[r].colour);
  }
}

TEST_F(ZhuliListTest, WritesEachRankingToTheFileOfItsDirectionAndPeriod) {
  struct Case {
    int16_t direction;
    int period;
    const char* file;
  };
  // The file name depends on direction and period: outflow at period 1 is OUTFLOWFIN.data, and
  // inflow at period 3 is INCOMETWENTY.data.
  const Case cases[] = {{kZhuliOutflow, 1, "OUTFLOWFIN.data"}, {kZhuliInflow, 3, "INCOMETWENTY.data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CKivDesk_List_Zhuli& list = OpenRanking(c.direction, c.period);
    // The file is written after the fill on another path, so the test waits for it to appear.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(DataFile(c.file)); }));
    KivNetPack stored;
    ASSERT_EQ(ListCacheFile(DataFile(c.file), ListCacheLayout::DataType(DT_ZHULI)).Read(stored),
              ListCacheResult::kLoaded);
    (void)list;
    // The window is closed before the next case opens another ranking in its place.
    CloseWindows();
  }
}

TEST_F(ZhuliListTest, ShowsAStoredRankingAndDeletesOneOfAnotherType) {
  ServeNothing();
  WriteCache("INCOMEONE.data", DT_ZHULI, RankingReply(0, 0, 3));
  // OUTFLOWONE.data is given the inflow pool's lead word, so its type does not match the ranking
  // that reads it.
  WriteCache("OUTFLOWONE.data", DT_ZHULI_POOL_IN, RankingReply(-1, 0, 3));
  // Each file is read on a worker: its end is waited for.
  const auto loaded = [](ListBase& list) {
    // Each list reads exactly one cache file, and the count is waited for because the read ends on
    // a worker.
    EXPECT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 1; }));
    return list.GetRowCount();
  };
  EXPECT_EQ(loaded(OpenRanking(kZhuliInflow)), 3);
  CloseWindows();
  // The mismatched file yields no rows and is deleted.
  EXPECT_EQ(loaded(OpenRanking(kZhuliOutflow)), 0);
  EXPECT_FALSE(std::filesystem::exists(DataFile("OUTFLOWONE.data")));
  CloseWindows();
  // A pool file whose lead word is the other pool's goes too.
  WriteCache("INCOMEPOOL.data", DT_ZHULI_POOL_OUT, PoolReply(DT_ZHULI_POOL_OUT, 2));
  EXPECT_EQ(loaded(OpenPool()), 0);
  EXPECT_FALSE(std::filesystem::exists(DataFile("INCOMEPOOL.data")));
}

TEST_F(ZhuliListTest, DropsARankingReplyAskedBeforeAPeriodSwitch) {
  // The first reply is held until the second is written after it.
  server_.SetBatchSize(2);
  CKivDesk_List_Zhuli& list = OpenRanking(kZhuliInflow, 0);
  list.SetPeriod(2);
  // The period is switched to 2 while the first reply is still held back by the batch.
  list.ApplyPeriod();
  // LateReplies counts the reply from before the switch, which is dropped rather than shown.
  ASSERT_TRUE(PumpUntil([&] { return list.LateReplies() == 1; }));
  // The 10-day rows, shares 3.00 % and up; the 1-day file never written.
  ASSERT_TRUE(WaitForCell(list, 4, CKivDesk_List_Zhuli::kShare, "3.04%"));
  // Batching is turned off again so later requests are answered at once.
  server_.SetBatchSize(0);
  // The first row's name shows period 2's rows.
  EXPECT_STREQ(CellOf(list, 0, CKivDesk_List_Zhuli::kName).value, "R2-0");
  // Written after the fill: waited for.
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(DataFile("INCOMETEN.data")); }));
  // The dropped period-0 reply never wrote its 1-day file.
  EXPECT_FALSE(std::filesystem::exists(DataFile("INCOMEONE.data")));
}

TEST_F(ZhuliListTest, DropsAPoolReplyAskedBeforeAPoolSwitch) {
  server_.SetBatchSize(2);
  CKivDesk_List_ZhuliPool& list = OpenPool(DT_ZHULI_POOL_IN);
  // The pool is switched to outflow before the first inflow reply is released.
  list.SetDataType(static_cast<int32_t>(DT_ZHULI_POOL_OUT));
  list.Refresh();
  ASSERT_TRUE(PumpUntil([&] { return list.LateReplies() == 1; }));
  ASSERT_TRUE(WaitForCell(list, 3, CKivDesk_List_ZhuliPool::kShare20, "-250.00%"));
  server_.SetBatchSize(0);
  // The first row comes from the outflow pool's rows, not the dropped inflow reply.
  EXPECT_STREQ(CellOf(list, 0, CKivDesk_List_ZhuliPool::kName).value, "P48-0");
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(DataFile("INCOMEPOOR.data")); }));
  // The dropped inflow reply never wrote the inflow pool's file.
  EXPECT_FALSE(std::filesystem::exists(DataFile("INCOMEPOOL.data")));
}

}  // namespace
}  // namespace kiv::test
