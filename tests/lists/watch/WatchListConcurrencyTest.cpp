// The watch lists' work on other threads and the end of their windows: a
// compact list destroyed while its synchronisation runs or a reply is on
// the way, heap payloads (quote copies, alert records) posted to a window
// that goes before they are delivered (LeakSanitizer names any not freed),
// and replies handled on the network I/O thread while the UI thread
// rebuilds the rows and paints (ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/lists/watch/WatchListTestSupport.h"

namespace kiv::test::watch_concurrency_test {
namespace {

using WatchListConcurrencyTest = WatchListFixture;

TEST_F(WatchListConcurrencyTest, DestroyedWhileItsSynchronisationRuns) {
  // Held unanswered, however long the list takes to come up.
  server_.Http().StallEndpoint(standin::kWatchListPath, true);
  CKivDesk_List_Zixuan4& list = OpenCompact();
  ASSERT_TRUE(list.Synchronising());
  compact_->DestroyWindow();
  compact_.reset();
  // Its result, once the worker is answered, goes to a dead handle.
  server_.Http().StallEndpoint(standin::kWatchListPath, false);
  ASSERT_TRUE(WaitUntil([&] { return server_.Http().HeldRequests() == 0; }, std::chrono::seconds(60)));
  Pump();
  EXPECT_TRUE(forwarded_.empty());
}

TEST_F(WatchListConcurrencyTest, DestroyedWithAReplyOnTheWay) {
  CKivDesk_List_Zixuan4& list = OpenCompact();
  ASSERT_TRUE(WaitForForwards(list));
  const size_t forwards = forwarded_.size();
  server_.SetReplyDelay(std::chrono::milliseconds(100));
  list.RefreshRows();
  compact_->DestroyWindow();
  compact_.reset();
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_EQ(forwarded_.size(), forwards);
}

TEST_F(WatchListConcurrencyTest, QuoteCopiesToAWindowThatGoesAreFreed) {
  CKivDesk_List_Zixuan4& list = OpenCompact();
  ASSERT_TRUE(WaitForForwards(list));
  list.RefreshRows();
  // The reply handled and its copy posted, not yet delivered.
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  const size_t forwards = forwarded_.size();
  parent_->DestroyWindow();
  Pump();
  EXPECT_EQ(forwarded_.size(), forwards);
}

TEST_F(WatchListConcurrencyTest, AlertRecordsToAWindowThatGoesAreFreed) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  KivNetPack quiet = QuotePack({kWatchSh600000}, NowUtc());
  // Bits, then new ones: the second fill posts its alert.
  KivNetPack loud(quiet);
  loud.SetInt32(0x1, FIELD_WATCH_SIGNAL_FLAGS, 0);
  KivNetPack louder(quiet);
  louder.SetInt32(0x3, FIELD_WATCH_SIGNAL_FLAGS, 0);
  Forward(list, loud);
  // The fill runs at once (the list adopts the pack as it would a posted
  // one) and posts its alert; the parent goes before it is read.
  list.SendMessage(WM_KIV_WATCH_FORWARD, reinterpret_cast<WPARAM>(new KivNetPack(louder)), 0);
  parent_->DestroyWindow();
  Pump();
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(WatchListConcurrencyTest, RepliesFillTheListWhileTheRowsAreRebuiltAndPainted) {
  CKivDesk_List_Zixuan4& list = OpenCompact();
  ASSERT_TRUE(WaitForForwards(list));
  for (int i = 0; i < 30; ++i) {
    list.RefreshRows();
    list.RefreshNames();
    list.Invalidate(FALSE);
    Pump();
  }
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  Pump();
  EXPECT_EQ(list.GetRowCount(), 5);
}

}  // namespace
}  // namespace kiv::test::watch_concurrency_test
