// A data list destroyed while its reply is on the way: the reply comes
// after DestroyWindow and is dropped, so the handler never runs and no
// cache file is written.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/lists/ListBaseTestSupport.h"

namespace kiv::test {
namespace {

class ListBaseConcurrencyTest : public ListBaseFixture {};

TEST_F(ListBaseConcurrencyTest, AReplyAfterTheListIsGoneIsDropped) {
  server_.SetBatchSize(2);  // the reply is held until batching is switched off
  OpenList();
  ASSERT_TRUE(WaitUntil([&] { return !server_.RequestsOfType(DT_STOCK_INDUSTRY).empty(); }));
  CloseList();
  server_.SetBatchSize(0);  // the held reply goes out now
  ASSERT_EQ(MemberRequestsAnswered(), 1u);
  EXPECT_EQ(::access(CachePath().c_str(), F_OK), -1);
}

}  // namespace
}  // namespace kiv::test
