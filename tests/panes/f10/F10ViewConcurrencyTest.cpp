// The F10 viewer's download worker against the viewer's end: a viewer
// destroyed while its download is out never sees the result, which is
// freed (LeakSanitizer), while the worker still finishes the cache.
#include <gtest/gtest.h>

#include "tests/panes/f10/F10ViewTestSupport.h"

namespace kiv::test {
namespace {

TEST_F(F10ViewTest, AViewerDestroyedDuringItsDownloadNeverSeesTheResult) {
  // Held back until the viewer is gone.
  server_.Http().StallEndpoint("/sh/", true);
  CKiv_Wnd_F10View& viewer = OpenViewer(kSh600000);
  Load(kSh600000);
  // The cache is read on a worker first; the download is out once the
  // stand-in holds its request.
  ASSERT_TRUE(PumpUntil([&] { return server_.Http().HeldRequests() == 1; }, 60000));
  ASSERT_EQ(viewer.DownloadsOut(), 1);
  EXPECT_EQ(viewer.SectionCount(), 0);
  view_->DestroyWindow();
  view_.reset();
  // The stalled try fails; the second comes through, writes the cache and
  // posts to a dead handle, which frees the text.
  server_.Http().StallEndpoint("/sh/", false);
  ASSERT_TRUE(PumpUntil([&] { return HasCacheFile(kSh600000); }, 60000));
  Pump();
}

TEST_F(F10ViewTest, AResultForAnEarlierLoadIsDropped) {
  server_.Http().StallEndpoint("/sh/", true);
  CKiv_Wnd_F10View& viewer = OpenViewer(kSh600000);
  Load(kSh600000);
  // 600000's download is out (past its cache read on a worker) when the
  // stand-in holds its request.
  ASSERT_TRUE(PumpUntil([&] { return server_.Http().HeldRequests() == 1; }, 60000));
  // The stock view moves on before the first text came.
  Load(kShenzhenShare);
  ASSERT_TRUE(
      PumpUntil([&] { return viewer.DownloadsOut() == 1 && ViewerTitles() == ServedTitles(kShenzhenShare); }, 60000))
      << "000001's came";
  // 600000's second try comes through late, for a load that is over.
  server_.Http().StallEndpoint("/sh/", false);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_TRUE(HasCacheFile(kSh600000));
  EXPECT_EQ(viewer.Stock(), kShenzhenShare);
  EXPECT_EQ(ViewerTitles(), ServedTitles(kShenzhenShare));
  EXPECT_EQ(viewer.KeptText().find("(600000)"), std::string::npos);
}

}  // namespace
}  // namespace kiv::test
