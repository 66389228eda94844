// The stock-table loader destroyed while its reply is on the way: the reply
// comes after DestroyWindow and is dropped, so neither the table nor the
// stored copy changes, and nothing is posted.
#include <gtest/gtest.h>

#include "tests/lists/market/StockTableLoaderTestSupport.h"

namespace kiv::test {
namespace {

class StockTableLoaderConcurrencyTest : public StockTableLoaderFixture {};

TEST_F(StockTableLoaderConcurrencyTest, AReplyAfterTheWindowIsGoneChangesNothing) {
  server_.SetBatchSize(2);  // the reply is held until batching is switched off
  Open();
  ASSERT_TRUE(WaitUntil([&] { return !server_.RequestsOfType(DT_MARKET_OVERVIEW).empty(); }));
  CloseLoader();
  server_.SetBatchSize(0);  // the held reply goes out now
  ASSERT_EQ(TableRequestsAnswered(), 1u);
  EXPECT_EQ(stocks_.GetCount(), 0);
  EXPECT_TRUE(StoredBytes().empty());
  EXPECT_TRUE(Refills().empty());
}

}  // namespace
}  // namespace kiv::test
