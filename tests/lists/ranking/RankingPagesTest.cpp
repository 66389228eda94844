// The ranking pages headless against the stand-in with scripted replies:
// the change ranking's segments and their files, a late reply for an
// earlier choice dropped (segment, pool kind, sector kind), the pool page's
// layouts, band captions and lists made once, a hidden pool list that fills
// but neither caches nor stays unpainted, the wheel handed to the pool
// list under the cursor, a hidden page asking nothing, and a sector
// double-clicked reaching the main dialog as a stock to open. The cache
// files' rules as one table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/ranking/PoolRowCells.h"
#include "platform/gdi/Surface.h"
#include "platform/sys/ByteOrder.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/DeskPageCommands.h"
#include "tests/lists/ranking/RankingPagesTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/DiskGate.h"

namespace kiv::test {
namespace {

class RankingPagesTest : public RankingPagesFixture {
 protected:
  // Once the list holds at least `rows` rows and has drawn them: its columns
  // fit the width left of the vertical bar, with no horizontal bar.
  void ExpectColumnsFitOnceFilled(CKivListCtrl& list, int rows) {
    // A picture drawn while a fill is open keeps the last one, bars and all:
    // wait for one drawn from the whole rows.
    ASSERT_TRUE(PumpUntil([&] { return list.GetRowCount() >= rows && list.RebuildNow() && list.VerticalBarShown(); }));
    CRect client;
    list.GetClientRect(&client);
    int sum = 0;
    for (int col = 0; col < list.GetColumnCount(); ++col) sum += list.GetColumnWidth(col);
    EXPECT_FALSE(list.HorizontalBarShown());
    EXPECT_LE(sum, client.Width() - CKivListCtrl::kScrollBarSize);
  }
};

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST_F(RankingPagesTest, ShowsTheFirstSegmentAndKeepsItUnderTheReturnRateLead) {
  CKivDesk_Wnd_Rise& page = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  CKivDesk_List_Rise& list = *page.List();
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 17000); }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  ASSERT_TRUE(WaitForFileWrites());
  const ListCacheFile file = CKivDesk_List_Rise::CacheFileOf(DataFolder(), 17);
  EXPECT_EQ(CachedCodes(file, GROUP_RISE_ROWS), (std::vector<uint32_t>{17000, 17001, 17002}));
  std::FILE* raw = std::fopen(file.Path().c_str(), "rb");
  ASSERT_NE(raw, nullptr);
  unsigned char lead[4] = {};
  ASSERT_EQ(std::fread(lead, 1, 4, raw), 4u);
  std::fclose(raw);
  EXPECT_EQ(LoadLe32(lead), DT_INCOME_RATE);

  // The search shortcut's segment: the strip's id and item 6.
  Select(page, kIdcRiseStrip, 6);
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 53000); }));
  EXPECT_EQ(page.Strip()->GetCurSel(), 6);
  EXPECT_EQ(list.ListKind(), 53);
  // The strip shows the choice: the selected caption's colour on item 6,
  // none left on item 0.
  Pump();
  const std::unique_ptr<gdi::Surface> shot = Screen().ComposeScreen();
  const auto selectedInk = [&](int item) {
    CRect box;
    EXPECT_TRUE(page.Strip()->GetItemRect(item, &box));
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        CPoint p(x, y);
        page.Strip()->ClientToScreen(&p);
        n += shot->PixelAt(p.x, p.y) == kPageTabSelectedText ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_GT(selectedInk(6), 10);
  EXPECT_EQ(selectedInk(0), 0);
}

// The widest segment's figures (large amounts and market values on many
// rows) measure a little wider than the maximised page: the columns give
// the overrun back out of their padding, so that 流通市值 and 总市值 show
// as on every other segment, with no horizontal bar.
TEST_F(RankingPagesTest, TheWidestSegmentFitsThePageWithoutAHorizontalBar) {
  server_.SetReplyOverride(DT_RISE, [](const standin::LoggedRequest&) {
    KivNetPack rows;
    for (int i = 0; i < 60; ++i) {
      char name[16] = {};
      std::snprintf(name, sizeof name, "ST枫岚%02d", i % 100);
      EXPECT_TRUE(rows.SetInt32(static_cast<int32_t>(MakeStockId(601000 + i, kMarketShanghai)), FIELD_STOCK_ID, i));
      EXPECT_TRUE(rows.SetText(name, sizeof name, FIELD_STOCK_NAME, i));
      for (int32_t field : {FIELD_LAST_PRICE, FIELD_PREV_CLOSE, FIELD_RISE_BID, FIELD_RISE_ASK, FIELD_RISE_OPEN}) {
        EXPECT_TRUE(rows.SetInt32(512900 + i, field, i));
      }
      EXPECT_TRUE(rows.SetInt32(5129000 + i, FIELD_RISE_HIGH, i));
      EXPECT_TRUE(rows.SetInt32(5129000 - i, FIELD_RISE_LOW, i));
      EXPECT_TRUE(rows.SetInt32(-99999, FIELD_RISE_CHANGE, i));
      EXPECT_TRUE(rows.SetInt64(514890000 + i, FIELD_RISE_VOLUME, i));
      EXPECT_TRUE(rows.SetInt64(4738140000 + i, FIELD_RISE_AMOUNT, i));
      EXPECT_TRUE(rows.SetInt32(4520 + i, FIELD_RISE_LAST_LOTS, i));
      EXPECT_TRUE(rows.SetInt32(1993, FIELD_RISE_TURNOVER, i));
      EXPECT_TRUE(rows.SetInt32(38400, FIELD_RISE_PB, i));
      EXPECT_TRUE(rows.SetInt32(1231400, FIELD_RISE_PE, i));
      EXPECT_TRUE(rows.SetInt32(19700, FIELD_RISE_VOLUME_RATIO, i));
      EXPECT_TRUE(rows.SetInt32(-371900, FIELD_RISE_BID_RATIO, i));
      EXPECT_TRUE(rows.SetInt64(2603000000 + i, FIELD_RISE_FLOAT_VALUE, i));
      EXPECT_TRUE(rows.SetInt64(9603000000 + i, FIELD_RISE_TOTAL_VALUE, i));
    }
    KivNetPack payload;
    EXPECT_TRUE(payload.SetPack(rows, GROUP_RISE_ROWS, 0));
    return payload;
  });
  CKivDesk_Wnd_Rise& page = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  page.PlacePane(2, CRect(0, 0, 1254, 712));
  CKivDesk_List_Rise& list = *page.List();
  ExpectColumnsFitOnceFilled(list, 60);
}

TEST_F(RankingPagesTest, DropsALateReplyForAnEarlierSegment) {
  CKivDesk_Wnd_Rise& page = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  CKivDesk_List_Rise& list = *page.List();
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 17000); }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  ASSERT_TRUE(WaitForFileWrites());
  ::unlink(CKivDesk_List_Rise::CacheFileOf(DataFolder(), 17).Path().c_str());
  // The next tick's request for 17 is held until the one for 33 comes.
  server_.SetBatchSize(2);
  clock_.Advance(kRiseListPeriodMs);
  Pump();
  Select(page, kIdcRiseStrip, 2);
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 33000); }));
  server_.SetBatchSize(0);
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_TRUE(ShowsBase(list, 33000));
  EXPECT_FALSE(FileExists(CKivDesk_List_Rise::CacheFileOf(DataFolder(), 17).Path()));
  EXPECT_EQ(CachedCodes(CKivDesk_List_Rise::CacheFileOf(DataFolder(), 33), GROUP_RISE_ROWS),
            (std::vector<uint32_t>{33000, 33001, 33002}));
  EXPECT_EQ(server_.RequestsOfType(DT_RISE).size(), 3u);
}

TEST_F(RankingPagesTest, DropsALateReplyForAnEarlierPoolKind) {
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  page.PlacePane(2, CRect(0, 0, 880, 560));
  CKivDesk_List_Pool& right = *page.RightPool();
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(right, 601000); }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  server_.SetBatchSize(4);
  clock_.Advance(kPoolListPeriodMs);
  Pump();                          // both lists ask again (kinds 0 and 1), held
  Select(page, kIdcPoolStrip, 1);  // kinds 2 and 3 asked: the four go together
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(right, 603000); }));
  server_.SetBatchSize(0);
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_TRUE(ShowsBase(right, 603000));
  EXPECT_TRUE(ShowsBase(*page.LeftPool(), 602000));
  // The pre-selection file the two kinds share holds the short side's rows.
  EXPECT_EQ(CachedCodes(CKivDesk_List_Pool::CacheFileOf(DataFolder(), 3), GROUP_POOL_ROWS),
            (std::vector<uint32_t>{603000, 603001, 603002}));
}

TEST_F(RankingPagesTest, DropsALateReplyForAnEarlierSectorKind) {
  CKivDesk_Wnd_Genre& page = OpenPage(genre_, kStripSkins, "CKivDesk_Wnd_Genre", 164);
  CKivDesk_List_Genre& list = *page.List();
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 880000); }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  ASSERT_TRUE(WaitForFileWrites());
  ::unlink(CKivDesk_List_Genre::CacheFileOf(0).Path().c_str());
  server_.SetBatchSize(2);
  clock_.Advance(kGenreListPeriodMs);
  Pump();
  Select(page, kIdcGenreStrip, 2);
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 880200); }));
  server_.SetBatchSize(0);
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_TRUE(ShowsBase(list, 880200));
  EXPECT_FALSE(FileExists(CKivDesk_List_Genre::CacheFileOf(0).Path()));
  EXPECT_EQ(CachedCodes(CKivDesk_List_Genre::CacheFileOf(2), GROUP_GENRE_ROWS),
            (std::vector<uint32_t>{880200, 880201, 880202}));
}

TEST_F(RankingPagesTest, ASectorDoubleClickedReachesTheMainDialogAsAStockToOpen) {
  CKivDesk_Wnd_Genre& page = OpenPage(genre_, kStripSkins, "CKivDesk_Wnd_Genre", 164);
  page.PlacePane(2, CRect(0, 0, 880, 560));
  CKivDesk_List_Genre& list = *page.List();
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(list, 880000); }));
  // The rows are in while the fill still runs: the click picks what the
  // picture shows, so the fill ends and the list is painted first.
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  const StockId shown = DoubleClickSecondLine(list);
  ASSERT_NE(shown, 0u);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, shown);
  EXPECT_EQ(StockMarket(opened_[0].stock), kMarketFourthBoard);
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(page.SectorList()->m_hWnd));
}

// Pixels of the caption's grey in the band's left half.
int BandCaptionPixels(HeadlessDisplay& screen, CWnd& page, const CRect& band) {
  const std::unique_ptr<gdi::Surface> shot = screen.ComposeScreen();
  int count = 0;
  for (int y = band.top; y < band.bottom; ++y) {
    for (int x = band.left; x < band.left + 120; ++x) {
      CPoint p(x, y);
      page.ClientToScreen(&p);
      const COLORREF c = shot->PixelAt(p.x, p.y);
      const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (r == g && g == b && r > 0x40) ++count;
    }
  }
  return count;
}

TEST_F(RankingPagesTest, DrawsBandCaptionsOverThePairedPoolsAndEachReturnRateList) {
  // The lists' rows stay empty, so that only a caption can put grey there.
  server_.SetReplyOverride(DT_INCOME_RATE, [](const standin::LoggedRequest&) { return KivNetPack(); });
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  page.PlacePane(2, CRect(0, 0, 880, 560));
  const int top = page.StripHeight(), bottom = page.StripHeight() + kPoolBandHeight;
  // The band's left half, and the thirds the three return-rate lists take.
  const CRect half(0, top, 440, bottom);
  const CRect thirds[3] = {CRect(0, top, 293, bottom), CRect(294, top, 587, bottom), CRect(588, top, 880, bottom)};
  const struct {
    int item;
    bool captions;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Select(page, kIdcPoolStrip, c.item);
    // Every list's reply in first, whenever it comes.
    ASSERT_TRUE(WaitForEarlierReplies(service_));
    Pump();
    EXPECT_EQ(BandCaptionPixels(Screen(), page, half) > 0, c.captions);
    if (c.item != CKivDesk_Wnd_PoolEx::kIncomeRateItem) continue;
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_GT(BandCaptionPixels(Screen(), page, thirds[slot]), 0) << "slot " << slot;
      // The list starts under its caption.
      CRect list;
      page.IncomeRate(slot)->GetWindowRect(&list);
      page.ScreenToClient(&list);
      EXPECT_EQ(list.top, bottom) << "slot " << slot;
    }
  }
}

TEST_F(RankingPagesTest, MakesTheReturnRateListsOnceAndLaysThemSideBySide) {
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  page.PlacePane(2, CRect(0, 0, 880, 560));
  Select(page, kIdcPoolStrip, 2);
  CKivDesk_List_IncomeRate* first = page.IncomeRate(0);
  ASSERT_NE(first, nullptr);
  Select(page, kIdcPoolStrip, 0);
  Select(page, kIdcPoolStrip, 2);
  EXPECT_EQ(page.IncomeRate(0), first);
  CRect client;
  page.GetClientRect(&client);
  const int width = client.Width() / 3;
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    CKivDesk_List_IncomeRate& list = *page.IncomeRate(slot);
    EXPECT_TRUE(list.IsWindowVisible());
    EXPECT_EQ(list.ListKind(), slot);
    EXPECT_EQ(list.Period(), 2 - slot);
    CRect rect;
    list.GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, slot * (width + 1));
    EXPECT_EQ(rect.Width(), width);
  }
  EXPECT_FALSE(page.LeftPool()->IsWindowVisible());
  EXPECT_FALSE(page.RightPool()->IsWindowVisible());
  // The request asks for each slot's period.
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  std::vector<int> periods;
  for (const standin::LoggedRequest& r : server_.RequestsOfType(DT_INCOME_RATE)) {
    KivNetPack asked = r.payload;
    periods.push_back(asked.GetInt32(FIELD_SELECTOR, 0));
  }
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods, (std::vector<int>{2, 1, 0}));
}

// On the maximised page the three return-rate lists' columns fit each
// list's width: the last one no longer runs under the vertical bar, with a
// horizontal bar to reach it.
TEST_F(RankingPagesTest, TheReturnRateListsColumnsFitTheirWidthOnTheMaximisedPage) {
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  page.PlacePane(2, CRect(0, 0, 1254, 712));
  Select(page, kIdcPoolStrip, 2);
  for (int slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(slot);
    ExpectColumnsFitOnceFilled(*page.IncomeRate(slot), 41);
  }
}

TEST_F(RankingPagesTest, CompactShowsTheItemsMainListAlone) {
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  Select(page, kIdcPoolStrip, 1);
  page.PlacePane(1, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_FALSE(page.Strip()->IsWindowVisible());
  EXPECT_TRUE(page.LeftPool()->IsWindowVisible());
  EXPECT_FALSE(page.RightPool()->IsWindowVisible());
  EXPECT_EQ(page.LeftPool()->ListKind(), 2);
  CRect rect;
  page.LeftPool()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 400);
  Select(page, kIdcPoolStrip, 2);
  EXPECT_TRUE(page.IncomeRate(0)->IsWindowVisible());
  EXPECT_FALSE(page.IncomeRate(1)->IsWindowVisible());
  EXPECT_FALSE(page.LeftPool()->IsWindowVisible());

  CKivDesk_Wnd_Rise& rise = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  rise.PlacePane(1, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_FALSE(rise.Strip()->IsWindowVisible());
  rise.List()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 300);
  rise.PlacePane(2, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_TRUE(rise.Strip()->IsWindowVisible());
  rise.List()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 300 + 1 - rise.StripHeight());

  CKivDesk_Wnd_Genre& genre = OpenPage(genre_, kStripSkins, "CKivDesk_Wnd_Genre", 164);
  genre.PlacePane(1, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_FALSE(genre.Strip()->IsWindowVisible());
  genre.List()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 300);
  genre.PlacePane(2, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_TRUE(genre.Strip()->IsWindowVisible());
  EXPECT_TRUE(genre.List()->IsWindowVisible());
  genre.List()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 300 + 1 - genre.StripHeight());
}

TEST_F(RankingPagesTest, AHiddenPoolListFillsButNeitherCachesNorStaysUnpainted) {
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  CKivDesk_List_Pool& right = *page.RightPool();  // made hidden
  ASSERT_FALSE(right.IsShown());
  ASSERT_TRUE(PumpUntil([&] { return ShowsBase(right, 601000); }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_FALSE(FileExists(CKivDesk_List_Pool::CacheFileOf(DataFolder(), 1).Path()));
  EXPECT_TRUE(right.IsDirty());  // to be drawn at its first paint
  page.PlacePane(2, CRect(0, 0, 880, 560));
  EXPECT_TRUE(PumpUntil([&] { return right.IsWindowVisible() && !right.IsDirty(); }));  // painted once shown
}

struct CacheCase {
  const char* name;
  ListCacheFile (*file)(const std::string& folder);
  uint32_t lead;
  size_t padTo;  // whole file size at least
  ListCacheResult result;
  bool kept;
};

class RankingCacheTest : public ::testing::TestWithParam<CacheCase> {
 protected:
  void SetUp() override {
    SetDataFolder(scratch_.File("Data"));
    ::mkdir(scratch_.File("Data").c_str(), 0700);
  }
  void TearDown() override { SetDataFolder(""); }
  ScratchFolder scratch_{"rankingcache"};
};

TEST_P(RankingCacheTest, ReadsOnlyItsOwnLeadAndSize) {
  const CacheCase& c = GetParam();
  const ListCacheFile file = c.file(scratch_.File("Data"));
  KivNetPack pack = ScriptedRankingReply(GROUP_RISE_ROWS, 1000, kMarketShanghai);
  std::string bytes(4, '\0');
  StoreLe32(reinterpret_cast<unsigned char*>(&bytes[0]), c.lead);
  std::string body;
  ASSERT_TRUE(pack.GetAllPackData(body));
  bytes += c.padTo ? body.substr(0, c.padTo - 4) : body;
  std::FILE* out = std::fopen(file.Path().c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);
  KivNetPack read;
  EXPECT_EQ(file.Read(read), c.result);
  EXPECT_EQ(FileExists(file.Path()), c.kept);
}

ListCacheFile RiseFile(const std::string& folder) { return CKivDesk_List_Rise::CacheFileOf(folder, 17); }
ListCacheFile HourLongFile(const std::string& folder) { return CKivDesk_List_Pool::CacheFileOf(folder, 6); }
ListCacheFile HourShortFile(const std::string& folder) { return CKivDesk_List_Pool::CacheFileOf(folder, 7); }
ListCacheFile SectorFile(const std::string&) { return CKivDesk_List_Genre::CacheFileOf(1); }

INSTANTIATE_TEST_SUITE_P(
    Files, RankingCacheTest,
    ::testing::Values(
        CacheCase{"rise under its lead", RiseFile, DT_INCOME_RATE, 0, ListCacheResult::kLoaded, true},
        CacheCase{"rise under the request type", RiseFile, DT_RISE, 0, ListCacheResult::kForeign, false},
        CacheCase{"rise below 144 bytes", RiseFile, DT_INCOME_RATE, 143, ListCacheResult::kTooShort, true},
        CacheCase{"hourly long", HourLongFile, 6, 0, ListCacheResult::kLoaded, true},
        CacheCase{"hourly long under the short lead", HourLongFile, 7, 0, ListCacheResult::kForeign, false},
        CacheCase{"hourly short", HourShortFile, 7, 0, ListCacheResult::kLoaded, true},
        CacheCase{"sector under another type", SectorFile, DT_RISE, 0, ListCacheResult::kForeign, false}),
    CaseName());

}  // namespace
}  // namespace kiv::test

namespace kiv::test {
namespace {

TEST_F(RankingPagesTest, HandsTheWheelToThePoolListUnderTheCursor) {
  // Pools long enough to scroll.
  for (uint32_t type : {DT_POOL_BUY, DT_POOL_FORE}) {
    server_.SetReplyOverride(type, [](const standin::LoggedRequest&) {
      return ScriptedRankingReply(GROUP_POOL_ROWS, 600000, kMarketShanghai, 200);
    });
  }
  CKivDesk_Wnd_PoolEx& page = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  page.PlacePane(2, CRect(0, 0, 880, 560));
  CKivDesk_List_Pool& left = *page.LeftPool();
  CKivDesk_List_Pool& right = *page.RightPool();
  ASSERT_TRUE(PumpUntil([&] { return left.GetRowCount() == 200 && right.GetRowCount() == 200; }));
  // The rows come before the fill is through: the replies' handlers done
  // and what they posted handled, the lists know how far they scroll.
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  const auto wheelAt = [&](CKivDesk_List_Pool& list) {
    CRect area;
    list.GetWindowRect(&area);
    const CPoint p(area.CenterPoint());
    page.SendMessage(WM_VSCROLL, 2, MAKELPARAM(p.x, p.y));  // towards the user: down the rows
    Pump();
  };
  wheelAt(right);
  EXPECT_GT(right.VerticalPosition(), 0.0f);
  EXPECT_EQ(left.VerticalPosition(), 0.0f);
  wheelAt(left);
  EXPECT_GT(left.VerticalPosition(), 0.0f);
  // Over the strip: neither list.
  const float before = left.VerticalPosition();
  CPoint strip(100, page.StripHeight() / 2);
  page.ClientToScreen(&strip);
  page.SendMessage(WM_VSCROLL, 2, MAKELPARAM(strip.x, strip.y));
  Pump();
  EXPECT_EQ(left.VerticalPosition(), before);
}

}  // namespace
}  // namespace kiv::test

namespace kiv::test {
namespace {

TEST_F(RankingPagesTest, AHiddenPageAsksNothingUntilItShowsAgain) {
  CKivDesk_Wnd_Rise& rise = OpenPage(rise_, kStripSkins, "CKivDesk_Wnd_Rise", 166);
  CKivDesk_Wnd_PoolEx& pool = OpenPage(pool_, {161, 160, 162, 201, 202}, "CKivDesk_Wnd_PoolEx", 165);
  CKivDesk_Wnd_Genre& genre = OpenPage(genre_, kStripSkins, "CKivDesk_Wnd_Genre", 164);
  const CRect area(0, 0, 880, 560);
  for (DeskPage* page : std::vector<DeskPage*>{&rise, &pool, &genre}) page->PlacePane(2, area);
  Pump();
  const auto asked = [&] {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(DT_RISE).size() + server_.RequestsOfType(DT_POOL_BUY).size() +
           server_.RequestsOfType(DT_POOL_FORE).size() + server_.RequestsOfType(DT_GENRE).size();
  };
  for (DeskPage* page : std::vector<DeskPage*>{&rise, &pool, &genre}) page->PlacePane(0, area);
  Pump();
  const size_t before = asked();
  for (int tick = 0; tick < 6; ++tick) {
    clock_.Advance(kRiseListPeriodMs);
    Pump();
  }
  EXPECT_EQ(asked(), before);
  for (DeskPage* page : std::vector<DeskPage*>{&rise, &pool, &genre}) page->PlacePane(2, area);
  clock_.Advance(kRiseListPeriodMs);
  Pump();
  // The ranking, both pools and the sectors each ask again.
  EXPECT_GE(asked(), before + 4);
}

}  // namespace
}  // namespace kiv::test
