// The stock-table loader against the stand-in: the stored copy fills the
// table before any reply, each served table refills it, replaces the copy
// and is announced to the parent once, replies without a usable table
// change nothing, and the requests follow the timer on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/KivMessages.h"
#include "tests/lists/market/StockTableLoaderTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv::test {
namespace {

const StockId kSh600000 = MakeStockId(600000, kMarketShanghai);
const StockId kSz000001 = MakeStockId(1, kMarketShenzhen);

class StockTableLoaderTest : public StockTableLoaderFixture {};

TEST_F(StockTableLoaderTest, FillsTheTableFromTheStoredCopyBeforeAnyReply) {
  StoreTable({kSh600000, kSz000001});
  server_.SetSilent(true);
  Construct();
  EXPECT_EQ(stocks_.GetCount(), 2);
  EXPECT_EQ(NameOf(kSz000001), "stored");
  Open();
  ASSERT_TRUE(server_.WaitForRequests(1));
  Pump();
  EXPECT_EQ(stocks_.GetCount(), 2);
  EXPECT_TRUE(Refills().empty());
}

TEST_F(StockTableLoaderTest, EachServedTableRefillsStoresAndIsAnnouncedOnce) {
  StoreTable({kSz000001});
  CKivDesk_Wnd_Market& loader = Open();
  EXPECT_FALSE(loader.IsWindowVisible());
  ASSERT_EQ(TableRequestsAnswered(), 1u);
  EXPECT_EQ(static_cast<size_t>(stocks_.GetCount()), ServedCount());
  EXPECT_NE(NameOf(kSh600000), "<absent>");
  // The copy is the served group: read back, it gives the same table.
  CKivStockTable fromCopy;
  ASSERT_TRUE(fromCopy.LoadFromFile(StoredPath()));
  EXPECT_EQ(static_cast<size_t>(fromCopy.GetCount()), ServedCount());
  std::vector<Received> refills = Refills();
  ASSERT_EQ(refills.size(), 1u);
  EXPECT_EQ(refills[0].wParam, kStockTableRefilled);
  EXPECT_EQ(refills[0].lParam, 0);

  clock_.Advance(kMarketRetryMs);
  Pump();
  ASSERT_EQ(TableRequestsAnswered(), 2u);
  EXPECT_EQ(Refills().size(), 2u);
}

// A reply that holds no usable table.
struct EmptyReplyCase {
  const char* name;
  std::function<KivNetPack()> payload;
};

class StockTableLoaderEmptyReplyTest : public StockTableLoaderFixture,
                                       public ::testing::WithParamInterface<EmptyReplyCase> {};

TEST_P(StockTableLoaderEmptyReplyTest, LeavesTheTableAndTheStoredCopyAsTheyWere) {
  StoreTable({kSh600000, kSz000001});
  const std::string stored = StoredBytes();
  const KivNetPack payload = GetParam().payload();
  server_.SetReplyOverride(DT_MARKET_OVERVIEW, [payload](const standin::LoggedRequest&) { return payload; });
  Open();
  ASSERT_EQ(TableRequestsAnswered(), 1u);
  EXPECT_EQ(stocks_.GetCount(), 2);
  EXPECT_EQ(NameOf(kSh600000), "stored");
  EXPECT_EQ(StoredBytes(), stored);
  EXPECT_TRUE(Refills().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StockTableLoaderEmptyReplyTest,
    ::testing::Values(EmptyReplyCase{"NoGroup", [] { return KivNetPack(); }},
                      EmptyReplyCase{"EmptyGroup", [] { return StockTableReplyOf(StockTableGroup({}, "")); }},
                      // Rows, but none of a listed market: the table would be empty.
                      EmptyReplyCase{
                          "NoListedMarket",
                          [] { return StockTableReplyOf(StockTableGroup({MakeStockId(430001, 3)}, "third board")); }}),
    CaseName());

TEST_F(StockTableLoaderTest, AReplyOfAnotherTypeChangesNothing) {
  StoreTable({kSz000001});
  server_.SetSilent(true);
  CKivDesk_Wnd_Market& loader = Open();
  const std::string stored = StoredBytes();
  KivNetPack reply = StockTableReplyOf(StockTableGroup({kSh600000}, "other"));
  EXPECT_TRUE(loader.ReplyHandler()(reply, DT_MARKET_OVERVIEW + 1, 0));
  EXPECT_EQ(stocks_.GetCount(), 1);
  EXPECT_EQ(NameOf(kSz000001), "stored");
  EXPECT_EQ(StoredBytes(), stored);
  EXPECT_TRUE(Refills().empty());
  // The same reply of the table's type refills it.
  EXPECT_TRUE(loader.ReplyHandler()(reply, DT_MARKET_OVERVIEW, 0));
  EXPECT_EQ(NameOf(kSh600000), "other");
  EXPECT_EQ(Refills().size(), 1u);
}

TEST_F(StockTableLoaderTest, AsksAtOnceAfterASecondThenEveryMinuteAndASecondAfterAFailure) {
  Open();
  // At creation.
  EXPECT_EQ(TableRequestsAnswered(), 1u);
  // One second later.
  clock_.Advance(kMarketRetryMs - 1);
  Pump();
  EXPECT_EQ(TableRequestsAnswered(), 1u);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(TableRequestsAnswered(), 2u);
  // Then every minute.
  clock_.Advance(kMarketRefreshMs - 1);
  Pump();
  EXPECT_EQ(TableRequestsAnswered(), 2u);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(TableRequestsAnswered(), 3u);
  // A failed or ended request brings the next one forward to a second.
  size_t expected = 3;
  for (UINT message : {WM_KIV_REQUEST_FAILED, WM_KIV_REQUEST_ENDED}) {
    SCOPED_TRACE(message);
    clock_.Advance(kMarketRefreshMs / 2);
    Pump();
    loader_->PostMessage(message, 0, 0);
    Pump();
    clock_.Advance(kMarketRetryMs - 1);
    Pump();
    EXPECT_EQ(TableRequestsAnswered(), expected);
    clock_.Advance(1);
    Pump();
    EXPECT_EQ(TableRequestsAnswered(), ++expected);
    // and the minute's rhythm follows from there.
    clock_.Advance(kMarketRefreshMs);
    Pump();
    EXPECT_EQ(TableRequestsAnswered(), ++expected);
  }
}

}  // namespace
}  // namespace kiv::test
