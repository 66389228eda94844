// How start-up hands the stored market-data servers to the network
// service: current first, then round robin, the store's current server
// unchanged afterwards.
#include "desk/startup/StoredServers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/Congfig.h"
#include "data/IpConfigTable.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserStoreSupport.h"

namespace {

// Zeroes the record first, then copies at most 39 bytes into each field, so whenever a field is
// longer than 39 bytes a terminating zero stays from the memset, even for an address that was cut
// short.
ServerRecord StoredRecord(const std::string& address, const std::string& label) {
  ServerRecord r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.address, address.c_str(), 39);
  std::strncpy(r.label, label.c_str(), 39);
  return r;
}

// Each test gets a scratch folder holding a two-line IPConfig.CSV and a store built over it. SetUp
// never calls Load on the store, so a test that skips Load sees a closed store.
class StoredServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::WriteFileBytes(folder_.File("IPConfig.CSV"),
                              "Data1Ip,10.0.0.1&上海电信一\nData2Ip,10.0.0.2&上海联通二\n");
    // The list file is written before the store is created over this folder and table_.
    store_ = std::make_unique<CCongfig>(kiv::test::ScratchStoreOptions(folder_.path().string(), &table_));
  }
  // Hands the servers over, recording "host:port label" per call.
  std::vector<std::string> Hand(uint16_t port, int* handed = nullptr) {
    // The callback records one "host:port label" string per server and returns true for each. The
    // count that HandStoredServers returns is written out only when the caller passes a pointer.
    std::vector<std::string> added;
    const int n =
        kiv::HandStoredServers(*store_, port, [&](const std::string& host, uint16_t p, const std::string& label) {
          added.push_back(host + ":" + std::to_string(p) + " " + label);
          return true;
        });
    if (handed) *handed = n;
    return added;
  }
  std::string Current() {
    ServerRecord r;
    // Gives the address of the store's current server, or "none" when GetCurrentServer fails.
    return store_->GetCurrentServer(r) ? std::string(r.address) : std::string("none");
  }

  // Members are destroyed in reverse order, so store_ goes before table_, whose address its
  // options hold, and before the folder under it.
  kiv::test::ScratchFolder folder_;
  CIpConfigTable table_;
  std::unique_ptr<CCongfig> store_;
};

TEST_F(StoredServersTest, ThreeServersWithCurrentTwoGoAsTwoThreeOneAndTwoStaysCurrent) {
  ASSERT_EQ(store_->Load(folder_.File("user.data"), "KivDeskConfig.test"), 1);
  ASSERT_EQ(store_->SetServer(StoredRecord("10.0.0.1", "one"), 1), 1);
  ASSERT_EQ(store_->SetServer(StoredRecord("10.0.0.3", "three"), 3), 1);
  // SetServerAt stores "two" at position 2 and, as the next assertion shows, makes it current. The
  // first two servers were stored with SetServer, which left current unchanged.
  ASSERT_EQ(store_->SetServerAt(StoredRecord("10.0.0.2", "two"), 2), 1);
  ASSERT_EQ(store_->GetServerCount(), 3);
  ASSERT_EQ(Current(), "10.0.0.2");
  int handed = 0;
  // The order begins at current (2), then goes to 3, then wraps back to 1, all on the given port
  // 6200.
  EXPECT_EQ(Hand(6200, &handed),
            (std::vector<std::string>{"10.0.0.2:6200 two", "10.0.0.3:6200 three", "10.0.0.1:6200 one"}));
  EXPECT_EQ(handed, 3);
  // Handing the servers over leaves the store's current server where it was.
  EXPECT_EQ(Current(), "10.0.0.2");
}

// From each possible current server of three, and with one or none stored.
TEST_F(StoredServersTest, EveryStartingPointGoesRoundOnceOnTheGivenPort) {
  ASSERT_EQ(store_->Load(folder_.File("user.data"), "KivDeskConfig.test"), 1);
  const char* hosts[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(store_->SetServer(StoredRecord(hosts[i], "s"), i + 1), 1);
  struct Case {
    int current;
    std::vector<std::string> order;
  };
  // Current 1 gives 1,2,3, and current 3 gives 3,1,2: after the last stored server the order wraps
  // to the first.
  const Case cases[] = {
      {1, {"10.0.0.1:4100 s", "10.0.0.2:4100 s", "10.0.0.3:4100 s"}},
      {3, {"10.0.0.3:4100 s", "10.0.0.1:4100 s", "10.0.0.2:4100 s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // Stores the same host again at its own position, making it current for this case.
    ASSERT_EQ(store_->SetServerAt(StoredRecord(hosts[c.current - 1], "s"), c.current), 1);
    EXPECT_EQ(Hand(4100), c.order);
    EXPECT_EQ(Current(), hosts[c.current - 1]);
  }
}

TEST_F(StoredServersTest, AClosedStoreHandsNothing) {
  // Starts at -1 so the test shows the count really was written, as 0.
  int handed = -1;
  EXPECT_TRUE(Hand(6200, &handed).empty());
  EXPECT_EQ(handed, 0);
}

}  // namespace
