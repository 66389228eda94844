// The stock view's F10 viewer against the stand-in's F10 server: loads
// with and without a cache, the tries of a failing download, the market-50
// page, the tab rule that follows the stock view's stock, and the picture
// of a two-row strip.
#include <gtest/gtest.h>

#include "data/CachePath.h"
#include "panes/f10/KivDesk_F10Web.h"
#include "tests/panes/f10/F10ViewTestSupport.h"

namespace kiv::test {
namespace {

TEST_F(F10ViewTest, AnUncachedLoadShowsTheServedSectionsOnTwoRowsAndCachesTheText) {
  CKiv_Wnd_F10View& viewer = OpenViewer(kSh600000);
  Load(kSh600000);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(Fetched("/sh/600000.txt"), 1u);
  const std::vector<std::string> titles = ServedTitles(kSh600000);
  ASSERT_GT(titles.size(), 8u) << "the stand-in's 600000 wraps";
  EXPECT_EQ(ViewerTitles(), titles);
  const std::string served = Served(kSh600000);
  EXPECT_EQ(viewer.KeptText(), served);
  EXPECT_EQ(CacheFile(kSh600000), served) << "written whole, from the status-200 reply";

  // The strip: one item per section and an empty one after them.
  CKivDesk_Wnd_TabF10& strip = *viewer.Strip();
  ASSERT_EQ(strip.GetItemCount(), static_cast<int>(titles.size()) + 1);
  EXPECT_EQ(strip.GetCurSel(), 0);
  EXPECT_EQ(EditText(), viewer.SectionText(0));
  EXPECT_NE(EditText().find("☆公司概况☆"), std::string::npos);

  // Two rows of 24 pixels: the strip and the rule below them.
  CRect stripRect;
  strip.GetWindowRect(&stripRect);
  EXPECT_EQ(stripRect.Height(), 2 * 24 + 1);
  RECT ninth{};
  ASSERT_TRUE(strip.GetItemRect(8, &ninth));
  EXPECT_EQ(ninth.left, 0) << "the ninth item starts the second row";
  EXPECT_EQ(ninth.top, 25);
  EXPECT_EQ(ViewerPixel(400, 2 * 24 + 2), kFrame) << "the rule under two rows";
  EXPECT_EQ(ViewerPixel(799, 300), kFrame) << "the frame";
  CRect edit;
  viewer.Edit()->GetWindowRect(&edit);
  EXPECT_EQ(edit.top, 2 * 24 + 15);
}

TEST_F(F10ViewTest, ACachedLoadShowsTheCacheOnceReadAndRefreshesItForTheNextLoad) {
  const std::string old = "☆☆☆ 旧资料 ☆☆☆\r\n☆旧的概况☆\r\n旧文字\r\n";
  WriteCache(kSh600000, old);
  CKiv_Wnd_F10View& viewer = OpenViewer(kSh600000);
  viewer.SetStock(kSh600000);
  viewer.LoadText();
  // Shown once a worker read it, before any reply: the cache alone.
  ASSERT_TRUE(PumpUntil([&] { return viewer.SectionCount() > 0; }, 60000));
  ASSERT_EQ(viewer.SectionCount(), 1);
  EXPECT_EQ(viewer.SectionTitle(0), "旧的概况");
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(Fetched("/sh/600000.txt"), 1u);
  // The refresh rewrites the cache and the kept text, not what is shown.
  EXPECT_EQ(viewer.SectionCount(), 1);
  Pump();
  EXPECT_EQ(EditText(), "☆旧的概况☆\r\n旧文字\r\n");
  const std::string served = Served(kSh600000);
  EXPECT_EQ(CacheFile(kSh600000), served);
  EXPECT_EQ(viewer.KeptText(), served);
  // The next load shows the fresh text at once, with the stand-in stopped.
  server_.Stop();
  viewer.LoadText();
  ASSERT_TRUE(PumpUntil([&] { return viewer.SectionCount() > 0; }, 60000));
  EXPECT_EQ(ViewerTitles(), ServedTitles(kSh600000));
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(ViewerTitles(), ServedTitles(kSh600000)) << "a failed refresh keeps the page";
  EXPECT_EQ(CacheFile(kSh600000), served);
}

// A load's cache read answers that load only: one overtaken by another
// load (another stock) is dropped, whenever it comes.
TEST_F(F10ViewTest, ACacheReadOvertakenByAnotherLoadIsDropped) {
  WriteCache(kSh600000, "☆☆☆ 甲 ☆☆☆\r\n☆甲的概况☆\r\n甲\r\n");
  WriteCache(kShenzhenShare, "☆☆☆ 乙 ☆☆☆\r\n☆乙的概况☆\r\n乙\r\n☆乙的股东☆\r\n乙\r\n");
  server_.Stop();  // the cached texts alone
  CKiv_Wnd_F10View& viewer = OpenViewer(kSh600000);
  viewer.LoadText();
  viewer.SetStock(kShenzhenShare);
  viewer.LoadText();
  ASSERT_TRUE(WaitForDownloads());
  ASSERT_EQ(viewer.SectionCount(), 2);
  EXPECT_EQ(viewer.SectionTitle(0), "乙的概况");
  EXPECT_EQ(viewer.SectionTitle(1), "乙的股东");
}

TEST_F(F10ViewTest, AFailingDownloadIsTriedTwiceWithoutCacheAndOnceWithAnEmptyOne) {
  struct Case {
    const char* name;
    bool emptyCache;
    size_t tries;
  };
  const Case cases[] = {{"no cache file", false, 2}, {"an empty cache file", true, 1}};
  server_.Http().FailEndpoint("/sh/", 500);
  size_t before = 0;
  for (const Case& c : cases) {
    if (c.emptyCache) WriteCache(kSh600000, "");
    CKiv_Wnd_F10View& viewer = view_ ? *view_ : OpenViewer(kSh600000);
    Load(kSh600000);
    ASSERT_TRUE(WaitForDownloads()) << c.name;
    EXPECT_EQ(Fetched("/sh/600000.txt") - before, c.tries) << c.name;
    before = Fetched("/sh/600000.txt");
    Pump();
    EXPECT_EQ(viewer.SectionCount(), 0) << c.name;
    EXPECT_EQ(viewer.Strip()->GetItemCount(), 1) << "one empty item: " << c.name;
    EXPECT_EQ(EditText(), "无内容") << c.name;
    EXPECT_EQ(CacheFile(kSh600000), "") << "an error page is never cached: " << c.name;
  }
}

TEST_F(F10ViewTest, PagesWithoutTextSayWhy) {
  struct Case {
    const char* name;
    StockId stock;
    const char* path;  // fetched, or null
    const char* shown;
  };
  const Case cases[] = {
      {"a code the server does not list", (kMarketShanghai << 24) | 699999, "/sh/699999.txt", "无内容"},
      {"a market-50 instrument loads nothing", kOption1, nullptr, "该品种无相关资料"},
  };
  for (const Case& c : cases) {
    CKiv_Wnd_F10View& viewer = view_ ? *view_ : OpenViewer(c.stock);
    Load(c.stock);
    ASSERT_TRUE(WaitForDownloads()) << c.name;
    Pump();
    EXPECT_EQ(EditText(), c.shown) << c.name;
    EXPECT_EQ(viewer.SectionCount(), 0) << c.name;
    if (c.path) {
      EXPECT_EQ(Fetched(c.path), 2u) << c.name;
    }
  }
  // The option's bare code would have fetched, and cached over, 000001's.
  EXPECT_EQ(Fetched("/sz/"), 0u);
  EXPECT_FALSE(HasCacheFile(kOption1));
}

TEST_F(F10ViewTest, ATabClickShowsItsSectionOrReloadsWhenTheStockViewMovedOn) {
  CKiv_Wnd_F10View& viewer = OpenViewer(kSh600000);
  Load(kSh600000);
  ASSERT_TRUE(WaitForDownloads());
  Pump();
  CKivDesk_Wnd_TabF10& strip = *viewer.Strip();
  const auto clickItem = [&](int item) {
    RECT r{};
    ASSERT_TRUE(strip.GetItemRect(item, &r));
    CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    strip.ClientToScreen(&p);
    Screen().Click(p);
    Pump();
  };
  ASSERT_NO_FATAL_FAILURE(clickItem(1));
  EXPECT_EQ(EditText(), viewer.SectionText(1));
  EXPECT_NE(EditText().find("☆财务分析☆"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(clickItem(3));
  EXPECT_NE(EditText().find("☆分红☆"), std::string::npos) << "sub-headings inside 股本股改";

  // The stock view switched to 000001 without telling the viewer.
  StockId other = kShenzhenShare;
  deskView_->SetStock(&other);
  ASSERT_NO_FATAL_FAILURE(clickItem(2));
  ASSERT_TRUE(PumpUntil([&] { return Fetched("/sz/000001.txt") == 1 && viewer.DownloadsOut() == 0; }, 60000));
  EXPECT_EQ(viewer.Stock(), kShenzhenShare);
  EXPECT_EQ(ViewerTitles(), ServedTitles(kShenzhenShare));
  Pump();
  EXPECT_EQ(viewer.Strip()->GetCurSel(), 0);
  EXPECT_EQ(EditText(), viewer.SectionText(0));
}

TEST_F(F10ViewTest, TheLongestTextKeepsTwentySections) {
  const StockId stock = standin::F10LongTextStock(server_.Service().GetUniverse());
  ASSERT_GT(ServedTitles(stock).size(), 20u);
  CKiv_Wnd_F10View& viewer = OpenViewer(stock);
  Load(stock);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(viewer.SectionCount(), kF10MaxSections);
  EXPECT_EQ(viewer.Strip()->GetItemCount(), kF10MaxSections + 1);
  const std::string last = viewer.SectionText(kF10MaxSections - 1);
  EXPECT_EQ(last.find("☆" + ServedTitles(stock)[kF10MaxSections] + "☆"), std::string::npos);
}

TEST(F10UrlsTest, EachStockHasItsCacheFileItsTextAndItsWebPage) {
  struct Case {
    const char* name;
    StockId stock;
    const char* cache;  // under the data folder
    const char* url;
    const char* page;
  };
  const Case cases[] = {
      {"a Shanghai share", kSh600000, "/F10Data/sh/600000.txt", "http://h:1/sh/600000.txt",
       "http://h:1/webf10/stock/sh/600000/index.html"},
      {"a Shenzhen share", kShenzhenShare, "/F10Data/sz/000001.txt", "http://h:1/sz/000001.txt",
       "http://h:1/webf10/stock/sz/000001/index.html"},
      {"a sector (every other market is sz)", (4u << 24) | 880001, "/F10Data/sz/880001.txt", "http://h:1/sz/880001.txt",
       "http://h:1/webf10/stock/sz/880001/index.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(F10CachePath(c.stock), GetDataFolder() + c.cache) << c.name;
    EXPECT_EQ(F10Url("h:1", c.stock), c.url) << c.name;
    CKivDesk_F10Web web("h:1");
    EXPECT_EQ(web.NavigateStock(c.stock), c.page) << c.name;
    EXPECT_EQ(web.NavigateStock(c.stock), "") << "the same stock again: " << c.name;
  }
  EXPECT_EQ(F10Url("", kSh600000), "") << "no F10 server";
}

}  // namespace
}  // namespace kiv::test
