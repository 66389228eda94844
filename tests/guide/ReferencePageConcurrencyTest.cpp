// The reference page destroyed while its list's reply (on the network
// service's I/O thread) and its worker's stored rows (in the list's queue)
// are on the way: neither reaches the list, and the rows are freed
// (LeakSanitizer would name them). Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include "platform/post/RunOnWorker.h"
#include "tests/guide/ReferencePageSupport.h"

namespace kiv {
namespace test {
namespace {

class ReferencePageConcurrencyTest : public ReferencePageFixture {};

TEST_F(ReferencePageConcurrencyTest, APageDestroyedWithItsReplyAndStoredRowsOnTheWayGetsNeither) {
  StoreTable({MakeStockId(2, kMarketShenzhen), MakeStockId(300750, kMarketShenzhen)});
  server_.SetBatchSize(2);  // the list's reply waits for a second one
  ReferencePage& page = OpenPage();
  ReferenceList& list = List(page);
  ASSERT_TRUE(server_.WaitForRequests(1));
  Choose(page, 2);  // the stored table, read on a worker
  // The stored rows wait in the list's queue, the request at the server.
  MSG queued;
  ASSERT_TRUE(WaitUntil([&] {
    return PeekMessage(&queued, list.m_hWnd, WM_KIV_WORKER_REPLY, WM_KIV_WORKER_REPLY, PM_NOREMOVE) != FALSE;
  }));

  page.DestroyWindow();  // the objects stay, to be looked at

  // A second request releases the batch: the list's reply is handled first,
  // on the I/O thread, and dropped before its handler runs; then the
  // second one's.
  ASSERT_TRUE(service_.RequestBigVolume([](KivNetPack&, const uint32_t&, const uint32_t&) { return true; }, 0));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  EXPECT_EQ(RequestsOut(), 0u);
  Pump();
  EXPECT_EQ(list.GetRowCount(), 0);
  EXPECT_EQ(list.LateReplies(), 0) << "a handler that ran would have found its segment no longer asked";
  ClosePage();
}

}  // namespace
}  // namespace test
}  // namespace kiv
