// The reference page against the stand-in, started in this process on
// loopback ports: made by its room's maker through the shell's table; the
// segment it asks for, filled in its list and kept in that segment's own
// file; where each form puts the page, its strip and its list; the requests
// its list's timer sends while shown; a reply asked for the segment before
// dropped; the stored table read on a worker and shown, or dropped when
// another segment was chosen meanwhile; and the page once on the SDL
// display under Xvfb.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/post/RunOnWorker.h"
#include "shell/plugins/StandInDeskPage.h"
#include "tests/guide/ReferencePageSupport.h"
#include "tests/support/DiskGate.h"
#include "tests/support/XvfbScreen.h"

namespace kiv {
namespace test {
namespace {

class ReferencePageTest : public ReferencePageFixture {};

TEST_F(ReferencePageTest, IsMadeByItsRoomsMakerAndAPageTheRoomLacksByTheStandIn) {
  ReferencePage& page = OpenPage();
  EXPECT_NE(page.List(), nullptr);
  ASSERT_NE(page.Strip(), nullptr);
  EXPECT_EQ(page.StripHeight(), kReferenceTabHeight);
  // The maker makes its own page number only; the shell stands in for the rest.
  std::unique_ptr<DeskPage> other = MakeDeskPage(kReferencePage + 1, kReferenceSkins);
  EXPECT_EQ(dynamic_cast<ReferencePage*>(other.get()), nullptr);
  EXPECT_NE(dynamic_cast<StandInDeskPage*>(other.get()), nullptr);
}

TEST_F(ReferencePageTest, ListsTheSegmentAskedAndKeepsEachSegmentsRowsInItsOwnFile) {
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  ASSERT_TRUE(PumpUntil([&] { return ShowsMarket(list, kMarketShanghai) && RequestsOut() == 0; }));
  EXPECT_TRUE(FileExists(CachePath(ReferenceList::kShanghaiA)));
  EXPECT_FALSE(FileExists(CachePath(ReferenceList::kShenzhenA)));
  const std::vector<StockId> shanghai = RowStocks(list);

  Choose(page, 1);  // 深证A股
  EXPECT_EQ(list.Key(), ReferenceList::kShenzhenA);
  ASSERT_TRUE(PumpUntil([&] { return ShowsMarket(list, kMarketShenzhen) && RequestsOut() == 0; }));
  EXPECT_TRUE(FileExists(CachePath(ReferenceList::kShenzhenA)));
  EXPECT_EQ(SegmentsAsked(), (std::vector<int>{ReferenceList::kShanghaiA, ReferenceList::kShenzhenA}));

  // Back to the first segment while the stand-in answers nothing the list
  // can read: its file's rows show, read on a worker as the choice is made
  // (the third load: at creation, and at each choice).
  server_.SetReplyOverride(DT_RISE, [](const standin::LoggedRequest&) { return KivNetPack(); });
  Choose(page, 0);
  ASSERT_TRUE(PumpUntil([&] { return list.CacheLoadsDone() == 3; }));
  EXPECT_EQ(RowStocks(list), shanghai);
  EXPECT_EQ(list.LateReplies(), 0);
}

TEST_F(ReferencePageTest, PlacesItsStripAndListInEachForm) {
  // Fonts that differ, as on a large screen.
  InitUiFontsForScreen(UiTheme().Fonts(), 1440, 900);
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  // The stored rows (read on a worker) and the reply both handed over: a
  // fill still open would hold the paints that lay the columns out.
  ASSERT_TRUE(PumpUntil([&] { return list.GetRowCount() > 0 && list.CacheLoadsDone() == 1 && RequestsOut() == 0; }));
  const CRect area(10, 40, 810, 540);
  const PagePlacement cases[] = {
      {"compact: the rectangle, no strip, the list over the page", 1, area, false, CRect(0, 0, 800, 500)},
      {"full: one pixel higher, the strip across the top, the list below it", 2, CRect(10, 39, 810, 540), true,
       CRect(0, kReferenceTabHeight, 800, 501)},
  };
  std::vector<int> nameWidths;
  for (const PagePlacement& c : cases) {
    SCOPED_TRACE(c.name);
    page.PlacePane(c.mode, area);
    Pump();
    ExpectPlaced(page, list, c);
    // The chosen item's accent line at the top, only where the strip is.
    const COLORREF top = ClientPixel(page, kPageTabItemWidth / 2, 0);
    const COLORREF accent = SkinPixel(kIdbReferenceTabSelected, 0, 0);
    if (c.strip) {
      EXPECT_EQ(top, accent);
    } else {
      EXPECT_NE(top, accent);
    }
    nameWidths.push_back(list.GetColumnWidth(ReferenceList::kName));
  }
  // The columns fitted to the small list font in the compact form, the
  // large one in the full form.
  EXPECT_LT(nameWidths[0], nameWidths[1]);

  page.PlacePane(0, area);
  Pump();
  EXPECT_FALSE(page.IsPageShown());
  EXPECT_FALSE(Visible(&page));
  EXPECT_FALSE(Visible(page.Strip()));
  InitUiFonts(UiTheme().Fonts());
}

TEST_F(ReferencePageTest, ItsListAsksAgainOnItsTimerOnlyWhileShown) {
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  // A request still out refuses the same one again: let the first end.
  ASSERT_TRUE(PumpUntil([&] { return list.GetRowCount() > 0 && RequestsOut() == 0; }));
  EXPECT_EQ(SegmentsAsked().size(), 1u);  // at the list's creation

  clock_.Advance(kReferenceListPeriodMs - 1);
  Pump();
  EXPECT_EQ(SegmentsAsked().size(), 1u);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(SegmentsAsked().size(), 2u);

  page.PlacePane(0, CRect(0, 0, 800, 500));
  clock_.Advance(kReferenceListPeriodMs);
  Pump();
  EXPECT_EQ(SegmentsAsked().size(), 2u) << "a hidden page asks nothing";
  page.PlacePane(1, CRect(0, 0, 800, 500));
  clock_.Advance(kReferenceListPeriodMs);
  Pump();
  EXPECT_EQ(SegmentsAsked().size(), 3u);
}

TEST_F(ReferencePageTest, DropsAReplyAskedForTheSegmentChosenBefore) {
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  ASSERT_TRUE(PumpUntil([&] { return ShowsMarket(list, kMarketShanghai) && RequestsOut() == 0; }));
  // The handler of a request for the first segment, whose reply comes only
  // after the second segment is chosen and shown.
  PacketHandler earlier = list.ReplyHandler();
  Choose(page, 1);
  ASSERT_TRUE(PumpUntil([&] { return ShowsMarket(list, kMarketShenzhen) && RequestsOut() == 0; }));
  const std::vector<StockId> shown = RowStocks(list);
  // The Shanghai rows shown are written to their file off the UI thread.
  ASSERT_TRUE(WaitForFileWrites());
  const std::string shanghaiFile = ReadFileBytes(CachePath(ReferenceList::kShanghaiA));

  KivNetPack late = RiseReply({MakeStockId(600000, kMarketShanghai), MakeStockId(600036, kMarketShanghai)});
  std::thread([&] { EXPECT_TRUE(earlier(late, DT_RISE, 0)); }).join();  // handled: dropped
  Pump();
  EXPECT_EQ(list.LateReplies(), 1);
  EXPECT_EQ(RowStocks(list), shown);
  ASSERT_TRUE(WaitForFileWrites());
  EXPECT_EQ(ReadFileBytes(CachePath(ReferenceList::kShanghaiA)), shanghaiFile) << "nor written to its file";
}

TEST_F(ReferencePageTest, ShowsTheStoredTableReadOnAWorker) {
  const std::vector<StockId> stored = {MakeStockId(2, kMarketShenzhen), MakeStockId(300750, kMarketShenzhen)};
  StoreTable(stored);
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  Choose(page, 2);  // 本地股票表
  ASSERT_TRUE(PumpUntil([&] { return RowStocks(list) == stored; }));
  KivListCell last;
  ASSERT_TRUE(list.GetCellAt(0, ReferenceList::kLast, &last));
  EXPECT_STREQ(last.value, "--");
}

TEST_F(ReferencePageTest, DropsTheStoredRowsWhenAnotherSegmentWasChosenMeanwhile) {
  StoreTable({MakeStockId(2, kMarketShenzhen), MakeStockId(300750, kMarketShenzhen)});
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  ASSERT_TRUE(PumpUntil([&] { return ShowsMarket(list, kMarketShanghai) && RequestsOut() == 0; }));
  const std::vector<StockId> shanghai = RowStocks(list);
  // The stand-in answers nothing more the list can read.
  server_.SetReplyOverride(DT_RISE, [](const standin::LoggedRequest&) { return KivNetPack(); });

  Choose(page, 2);
  // The worker's rows wait in the list's queue until the next pump.
  MSG queued;
  ASSERT_TRUE(WaitUntil([&] {
    return PeekMessage(&queued, list.m_hWnd, WM_KIV_WORKER_REPLY, WM_KIV_WORKER_REPLY, PM_NOREMOVE) != FALSE;
  }));
  Choose(page, 0);  // the first segment again: its file's rows, from a worker
  // The queued stored rows are handled first and dropped; the file's rows
  // may still be filling, so wait for them whole.
  ASSERT_TRUE(PumpUntil([&] { return list.LateReplies() == 1 && RowStocks(list) == shanghai; }));
  Pump();
  EXPECT_EQ(list.LateReplies(), 1);
  EXPECT_EQ(RowStocks(list), shanghai);
}

// The same page on the real screen: the SDL display on a private Xvfb.
class ReferencePageScreenTest : public ReferencePageFixture {
 protected:
  void TearDown() override {
    ClosePage();
    screen_.Close();  // the SDL display goes before its server
    ReferencePageFixture::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(ReferencePageScreenTest, ShowsItsStripAndRowsOnTheSdlDisplay) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(1000, 700));
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  page.PlacePane(2, CRect(0, 1, 880, 560));
  ASSERT_TRUE(PumpUntil([&] { return ShowsMarket(list, kMarketShanghai); }));
  const COLORREF accent = SkinPixel(kIdbReferenceTabSelected, 0, 0);
  CPoint item(kPageTabItemWidth / 2, 0);
  page.ClientToScreen(&item);
  // The list's header band, black over the page's grey, left of its first
  // caption.
  CRect grid;
  list.GetWindowRect(&grid);
  auto shown = [&](const Screenshot& shot) {
    return shot.Pixel(item.x, item.y) == accent && shot.Pixel(grid.left + 4, grid.top + 2) == CKivListCtrl::kHeaderBack;
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(shown, &shot, "reference-page"));
}

}  // namespace
}  // namespace test
}  // namespace kiv
