// The accounts' store: what a user changes (watch list, password, the risk
// disclosure's acceptance) survives a new stand-in on the same file, and a
// damaged file is set aside with a message rather than read or overwritten.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/StockId.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::standin {
namespace {

// Only method and raw path are set, so the handlers read their parameters from the query string in
// rawPath.
HttpRequest Get(const std::string& path) {
  HttpRequest request;
  request.method = "GET";
  request.rawPath = path;
  return request;
}

TEST(AccountStoreTest, ChangesSurviveANewStandinOnTheSameFile) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  {
    // The constructor's value is the time later read back as the added stock's timeline.
    Accounts accounts(1773900000);
    // A missing file is not a fault: UseStore returns an empty message, keeps the built-in
    // defaults and creates no file until something changes.
    EXPECT_EQ(accounts.UseStore(store), "");  // none yet: the defaults
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_TRUE(accounts.AddStock(10001, MakeStockId(600519, kMarketShanghai)));
    EXPECT_TRUE(accounts.RemoveStock(10001, MakeStockId(2, kMarketShenzhen)));
    // The %20 in newpassword is decoded, so the password read back later is "n w".
    EXPECT_EQ(accounts.HandlePasswordChange(Get("/account.html?ac=password&username=ry0003&password=123456&newpassword=n%20w"))
                  .body,
              "{\"result\":true}");
    EXPECT_EQ(accounts.HandleUserModify(Get("/post.html?ac=user_modify&username=ry0002&pclogged=12&pclogtime=1")).body,
              "1");
  }
  // The file exists only after the block, so it was written by the changes and not by UseStore.
  ASSERT_TRUE(std::filesystem::exists(store));
  Accounts again(1773999999);
  EXPECT_EQ(again.UseStore(store), "");
  const std::vector<WatchItem> list = again.WatchList(10001);
  // User 10001's list has three defaults, plus one added and minus one removed, which leaves
  // three, with the added 600519 appended last.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].stockId, MakeStockId(600000, kMarketShanghai));
  EXPECT_EQ(list[1].stockId, MakeStockId(300750, kMarketShenzhen));
  EXPECT_EQ(list[2].stockId, MakeStockId(600519, kMarketShanghai));
  EXPECT_EQ(list[2].timeline, 1773900000);  // stamped when it was added, not read
  // User 10002 keeps its three defaults, untouched by 10001's changes.
  EXPECT_EQ(again.WatchList(10002).size(), 3u);
  EXPECT_EQ(again.FindUser("ry0003")->password, "n w");
  EXPECT_EQ(again.FindUser("ry0001")->password, "123456");
  EXPECT_EQ(again.FindUser("ry0002")->pclogged, 12);
}

TEST(AccountStoreTest, ADamagedStoreIsSetAsideAndNamed) {
  // Each text fails a different check: empty, cut-off JSON, a top-level array, an empty password,
  // a zero or negative first watch value, and pclogged given as a string.
  const char* const damaged[] = {
      "",
      "{\"users\":[",
      "[1,2,3]",
      "{\"users\":[{\"name\":\"ry0001\",\"password\":\"\",\"pclogged\":12,\"watch\":[]}]}",
      "{\"users\":[{\"name\":\"ry0001\",\"password\":\"x\",\"pclogged\":12,\"watch\":[[0,1]]}]}",
      "{\"users\":[{\"name\":\"ry0001\",\"password\":\"x\",\"pclogged\":\"12\",\"watch\":[]}]}",
      "{\"users\":[{\"name\":\"ry0001\",\"password\":\"x\",\"pclogged\":12,\"watch\":[[-5,1]]}]}",
  };
  for (const char* text : damaged) {
    // A fresh folder each round keeps one case's .damaged file from meeting the next.
    test::ScratchFolder folder;
    const std::string store = folder.File("accounts.json");
    test::WriteFileBytes(store, text);
    Accounts accounts(1773900000);
    const std::string fault = accounts.UseStore(store);
    // The message carries both the path and the word "damaged".
    EXPECT_NE(fault.find(store), std::string::npos) << text << ": " << fault;
    EXPECT_NE(fault.find("damaged"), std::string::npos) << fault;
    // Nothing of it was taken, and nothing of it is lost.
    EXPECT_EQ(accounts.FindUser("ry0001")->password, "123456") << text;
    EXPECT_EQ(accounts.WatchList(10001).size(), 3u) << text;
    // The bad file is moved aside byte for byte, which frees the store path.
    EXPECT_EQ(test::ReadFileBytes(store + ".damaged"), text);
    EXPECT_FALSE(std::filesystem::exists(store));
    // The next change writes a sound store again.
    EXPECT_TRUE(accounts.AddStock(10001, MakeStockId(1, kMarketShenzhen)));
    Accounts again(1773900000);
    EXPECT_EQ(again.UseStore(store), "");
    EXPECT_EQ(again.WatchList(10001).size(), 4u);
  }
}

TEST(AccountStoreTest, AStoreThatIsAFolderIsNamedAndLeftAlone) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  // Unlike a damaged file, a folder at the store path is not moved aside; UseStore names it and
  // the defaults stay in use.
  std::filesystem::create_directories(store);
  Accounts accounts(1773900000);
  const std::string fault = accounts.UseStore(store);
  EXPECT_NE(fault.find(store), std::string::npos) << fault;
  EXPECT_TRUE(std::filesystem::is_directory(store));
  EXPECT_EQ(accounts.WatchList(10001).size(), 3u);
}

}  // namespace
}  // namespace kiv::standin
