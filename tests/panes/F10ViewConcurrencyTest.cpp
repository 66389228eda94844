// The F10 viewer's download worker against the viewer's end: a viewer
// destroyed while its download is out never sees the result, which is
// freed (LeakSanitizer), while the worker still finishes the cache.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/panes/F10ViewTestSupport.h"

namespace kiv::test {
namespace {

TEST_F(F10ViewTest, AViewerDestroyedDuringItsDownloadNeverSeesTheResult) {
  // Held back until the viewer is gone.
  server_.Http().DelayEndpoint("/sh/", std::chrono::milliseconds(300));
  CKiv_Wnd_F10View& viewer = OpenViewer(kPufa);
  Load(kPufa);
  ASSERT_EQ(viewer.DownloadsOut(), 1);
  EXPECT_EQ(viewer.SectionCount(), 0);
  view_->DestroyWindow();
  view_.reset();
  // The worker ends by writing the cache and posting to a dead handle.
  ASSERT_TRUE(PumpUntil([&] { return HasCacheFile(kPufa); }, 60000));
  Pump();
}

TEST_F(F10ViewTest, AResultForAnEarlierLoadIsDropped) {
  server_.Http().DelayEndpoint("/sh/", std::chrono::milliseconds(200));
  CKiv_Wnd_F10View& viewer = OpenViewer(kPufa);
  Load(kPufa);
  // The stock view moves on before the first text came.
  Load(kShenzhenShare);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(viewer.Stock(), kShenzhenShare);
  EXPECT_EQ(ViewerTitles(), ServedTitles(kShenzhenShare));
  EXPECT_EQ(viewer.KeptText().find("(600000)"), std::string::npos);
}

}  // namespace
}  // namespace kiv::test
