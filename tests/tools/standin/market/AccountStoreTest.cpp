// The accounts' store: what a user changes (watch list, password, the risk
// disclosure's acceptance) survives a new stand-in on the same file, and a
// damaged file is set aside with a message rather than read or overwritten.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/StockId.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/Accounts.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::standin {
namespace {

// Builds a bare GET request whose raw path, query included, is what the Accounts handlers parse.
// No headers or body are set.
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
    // The constructor's number is the clock that stamps watch-list additions; list[2].timeline
    // below expects this value back after the restart.
    Accounts accounts(1773900000);
    EXPECT_EQ(accounts.UseStore(store), "");  // none yet: the defaults
    // Opening a store that does not exist yet does not create the file; only a change writes it.
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_TRUE(accounts.AddStock(10001, MakeStockId(600519, kMarketShanghai)));
    // The default list of three (see the damaged-store test) gains 600519 and loses the Shenzhen 2
    // entry, leaving three, which the reload checks in order.
    EXPECT_TRUE(accounts.RemoveStock(10001, MakeStockId(2, kMarketShenzhen)));
    // The new password is percent-encoded: n%20w is kept and reloaded as "n w".
    EXPECT_EQ(
        accounts
            .HandlePasswordChange(Get("/account.html?ac=password&username=ry0003&password=123456&newpassword=n%20w"))
            .body,
        "{\"result\":true}");
    // The user-modify handler answers "1" on success and records pclogged 12, which the reload
    // reads back.
    EXPECT_EQ(accounts.HandleUserModify(Get("/post.html?ac=user_modify&username=ry0002&pclogged=12&pclogtime=1")).body,
              "1");
  }
  // The changes were written while the first Accounts lived, so the file exists once that object
  // is gone.
  ASSERT_TRUE(std::filesystem::exists(store));
  // A different clock value shows that the reloaded timeline comes from the file and not from this
  // clock.
  Accounts again(1773999999);
  EXPECT_EQ(again.UseStore(store), "");
  const std::vector<WatchItem> list = again.WatchList(10001);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].stockId, MakeStockId(600000, kMarketShanghai));
  EXPECT_EQ(list[1].stockId, MakeStockId(300750, kMarketShenzhen));
  EXPECT_EQ(list[2].stockId, MakeStockId(600519, kMarketShanghai));
  EXPECT_EQ(list[2].timeline, 1773900000);  // stamped when it was added, not read
  // User 10002 was never touched and keeps its default list.
  EXPECT_EQ(again.WatchList(10002).size(), 3u);
  EXPECT_EQ(again.FindUser("ry0003")->password, "n w");
  // ry0001 keeps the default password, since only ry0003's was changed.
  EXPECT_EQ(again.FindUser("ry0001")->password, "123456");
  EXPECT_EQ(again.FindUser("ry0002")->pclogged, 12);
}

// A store of ry0001 with the given pclogged and one watch entry.
std::string StoreOf(const std::string& pclogged, const std::string& stock, const std::string& time) {
  // Splices the arguments in unquoted, so a test can put any token, valid or not, where a number
  // goes. For example, StoreOf("12", "1", "1") gives pclogged 12 and watch [[1,1]].
  return "{\"users\":[{\"name\":\"ry0001\",\"password\":\"x\",\"pclogged\":" + pclogged + ",\"watch\":[[" + stock +
         "," + time + "]]}]}";
}

TEST(AccountStoreTest, ADamagedStoreIsSetAsideAndNamed) {
  // Each text is malformed or breaks a field rule: empty, truncated, not an object, an empty
  // password, stock id 0, a quoted number, negatives, fractions, exponents, values one past the
  // int32, uint32 and int64 ranges, and an oversized file.
  const std::string damaged[] = {
      "",
      "{\"users\":[",
      "[1,2,3]",
      "{\"users\":[{\"name\":\"ry0001\",\"password\":\"\",\"pclogged\":12,\"watch\":[]}]}",
      StoreOf("12", "0", "1"),
      StoreOf("\"12\"", "1", "1"),
      StoreOf("12", "-5", "1"),
      // Numbers that are no integers of their field's range.
      StoreOf("1e300", "1", "1"),
      StoreOf("12.5", "1", "1"),
      StoreOf("-1", "1", "1"),
      StoreOf("2147483648", "1", "1"),
      StoreOf("12", "1e300", "1"),
      StoreOf("12", "4294967296", "1"),
      StoreOf("12", "1", "1e300"),
      StoreOf("12", "1", "1.5"),
      StoreOf("12", "1", "9223372036854775808"),
      StoreOf("12", "1", "-1e300"),
      // Larger than any store the stand-in writes: refused unread.
      StoreOf("12", "1", "1") + std::string(kMaxAccountStoreBytes, ' '),
  };
  for (const std::string& text : damaged) {
    // Each text gets its own folder, so a copy left by one case cannot affect the next.
    test::ScratchFolder folder;
    const std::string store = folder.File("accounts.json");
    test::WriteFileBytes(store, text);
    {
      Accounts accounts(1773900000);
      const std::string fault = accounts.UseStore(store);
      EXPECT_NE(fault.find(store), std::string::npos) << text.substr(0, 200) << ": " << fault;
      EXPECT_NE(fault.find("damaged"), std::string::npos) << fault;
      // Nothing of it was taken, and nothing of it is lost.
      EXPECT_EQ(accounts.FindUser("ry0001")->password, "123456") << fault;
      EXPECT_EQ(accounts.WatchList(10001).size(), 3u) << fault;
      // The damaged bytes are moved, not rewritten: the copy equals the text exactly, and the
      // store's own name is freed.
      EXPECT_TRUE(test::ReadFileBytes(store + ".damaged") == text) << fault;
      EXPECT_FALSE(std::filesystem::exists(store));
      // The next change writes a sound store again.
      EXPECT_TRUE(accounts.AddStock(10001, MakeStockId(1, kMarketShenzhen)));
    }
    // A fresh start reads the sound store written by that change: the three defaults plus one.
    Accounts again(1773900000);
    EXPECT_EQ(again.UseStore(store), "");
    EXPECT_EQ(again.WatchList(10001).size(), 4u);
  }
}

// These are the extreme accepted values: INT32_MAX for pclogged, UINT32_MAX for a stock id and
// INT64_MIN for a timeline, each one step inside values the damaged list rejects.
TEST(AccountStoreTest, NumbersAtTheEndsOfTheirRangesAreRead) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  test::WriteFileBytes(store, StoreOf("2147483647", "4294967295", "-9223372036854775808"));
  Accounts accounts(1773900000);
  EXPECT_EQ(accounts.UseStore(store), "");
  EXPECT_EQ(accounts.FindUser("ry0001")->pclogged, INT32_MAX);
  ASSERT_EQ(accounts.WatchList(10001).size(), 1u);
  EXPECT_EQ(accounts.WatchList(10001)[0].stockId, UINT32_MAX);
  EXPECT_EQ(accounts.WatchList(10001)[0].timeline, INT64_MIN);
}

TEST(AccountStoreTest, AnotherDamagedStoreKeepsTheCopiesBeforeIt) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  const std::string copies[] = {store + ".damaged", store + ".damaged.2"};
  for (const std::string& copy : copies) {
    // Each text starts with an unclosed brace, so it is damaged. Its copy's name is written inside
    // it, so each copy can be told apart later.
    test::WriteFileBytes(store, "{" + copy);
    Accounts accounts(1773900000);
    // The first damaged store goes to .damaged and the second, finding that name taken, to
    // .damaged.2; each message names the copy made.
    EXPECT_NE(accounts.UseStore(store).find(copy), std::string::npos);
  }
  // Neither copy was overwritten by the later move.
  for (const std::string& copy : copies) EXPECT_EQ(test::ReadFileBytes(copy), "{" + copy);
  // The copies are bounded: with kMaxDamagedStoreCopies kept, the next
  // damaged store takes the name after the last, and the oldest goes.
  for (int copy = 3; copy <= kMaxDamagedStoreCopies; ++copy) {
    // These fill the numbered copies from 3 up to the limit, so kMaxDamagedStoreCopies copies
    // exist before the next damaged store.
    test::WriteFileBytes(store + ".damaged." + std::to_string(copy), "{" + std::to_string(copy));
  }
  // Names that only look like copies are neither counted nor removed.
  const std::string lookalikes[] = {store + ".damaged.07", store + ".damaged.x", store + ".damaged."};
  for (const std::string& name : lookalikes) test::WriteFileBytes(name, "mine");
  // The numbers 101 and 102 assume kMaxDamagedStoreCopies is 100: each new copy takes the number
  // after the highest kept, and the oldest goes.
  for (const int last : {101, 102}) {
    const std::string text = "{last " + std::to_string(last);
    test::WriteFileBytes(store, text);
    Accounts accounts(1773900000);
    const std::string fault = accounts.UseStore(store);
    const std::string copy = store + ".damaged." + std::to_string(last);
    EXPECT_NE(fault.find("moved to " + copy), std::string::npos) << fault;
    EXPECT_EQ(test::ReadFileBytes(copy), text);
    EXPECT_FALSE(std::filesystem::exists(store));
    // A change after the move writes a new, sound store under the freed name.
    EXPECT_TRUE(accounts.AddStock(10001, MakeStockId(1, kMarketShenzhen)));
    EXPECT_TRUE(std::filesystem::exists(store));
  }
  // The two oldest went, and each was named.
  EXPECT_FALSE(std::filesystem::exists(store + ".damaged"));
  // After two moves the two oldest names, .damaged and .damaged.2, are gone, while .damaged.3
  // keeps its bytes.
  EXPECT_FALSE(std::filesystem::exists(store + ".damaged.2"));
  EXPECT_EQ(test::ReadFileBytes(store + ".damaged.3"), "{3");
  size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path().string())) {
    const std::string name = entry.path().filename().string();
    // Counts every name starting with the copy prefix. The three lookalikes match the prefix too,
    // which is why they are added to the expected count.
    kept += name.rfind("accounts.json.damaged", 0) == 0 ? 1 : 0;
  }
  // Worked through: the limit of copies is kept (two added, two removed) plus three lookalikes.
  EXPECT_EQ(kept, size_t(kMaxDamagedStoreCopies) + std::size(lookalikes));
  for (const std::string& name : lookalikes) EXPECT_EQ(test::ReadFileBytes(name), "mine");
}

TEST(AccountStoreTest, AStoreThatCannotBeKeptIsLeftAloneAndEveryChangeRefused) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& folder)> make;  // the store's path
    const char* said;
  };
  const Case cases[] = {
      {"a folder",
       [](const std::string& folder) {
         // A folder sits at the store's path, so the store is no regular file.
         std::filesystem::create_directories(folder + "/accounts.json");
         return folder + "/accounts.json";
       },
       "is no file"},
      {"a path through a file",
       [](const std::string& folder) {
         // A regular file is used as a folder in the path, so opening the store fails to read.
         test::WriteFileBytes(folder + "/plain", "x");
         return folder + "/plain/accounts.json";
       },
       "cannot read"},
      {"a damaged store whose copies' names are all folders",
       [](const std::string& folder) {
         const std::string store = folder + "/accounts.json";
         test::WriteFileBytes(store, "{damaged");
         // Every copy name from .damaged to .damaged.<limit> is a folder, so the damaged store has
         // nowhere to be moved and stays as it is.
         for (int copy = 1; copy <= kMaxDamagedStoreCopies; ++copy) {
           std::filesystem::create_directories(store + ".damaged" +
                                               (copy == 1 ? std::string() : "." + std::to_string(copy)));
         }
         return store;
       },
       "left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    const std::string store = c.make(folder.path().string());
    // Only a regular file's bytes are kept to compare afterwards; the other cases have none.
    const std::string before = std::filesystem::is_regular_file(store) ? test::ReadFileBytes(store) : "";
    Accounts accounts(1773900000);
    const std::string fault = accounts.UseStore(store);
    EXPECT_NE(fault.find(c.said), std::string::npos) << fault;
    EXPECT_NE(fault.find("refused"), std::string::npos) << fault;
    ::testing::internal::CaptureStderr();
    // Both kinds of change are attempted with stderr captured, so the test can check that the
    // failure names the store.
    const HttpResponse password =
        accounts.HandlePasswordChange(Get("/account.html?ac=password&username=ry0001&password=123456&newpassword=n"));
    const HttpResponse watch = accounts.HandleWatchList(Get("/api/istock/jdata?ac=create&uid=10001&sn=1"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // A refused change answers kStoreFailedStatus, not 200, with a false result, and the in-memory
    // values stay at the defaults.
    EXPECT_EQ(password.status, kStoreFailedStatus);
    EXPECT_EQ(password.body, "{\"result\":false}");
    EXPECT_EQ(watch.status, kStoreFailedStatus);
    EXPECT_EQ(watch.body, "{\"result\":false}");
    EXPECT_NE(said.find(store), std::string::npos) << said;
    EXPECT_EQ(accounts.FindUser("ry0001")->password, "123456");
    EXPECT_EQ(accounts.WatchList(10001).size(), 3u);
    // The store that could not be moved is left byte for byte as it was.
    if (!before.empty()) {
      EXPECT_EQ(test::ReadFileBytes(store), before);
    }
  }
}

TEST(AccountStoreTest, TheStoreIsReadableByItsOwnerOnly) {
  struct Case {
    const char* name;
    std::function<void(const std::string& store)> before;
  };
  const Case cases[] = {
      {"no store yet", [](const std::string&) {}},
      {"a store readable by everyone",
       [](const std::string& store) {
         test::WriteFileBytes(store, "{\"users\":[]}");
         ::chmod(store.c_str(), 0644);
       }},
      {"a new file an earlier save left behind, writable by everyone",
       [](const std::string& store) {
         test::WriteFileBytes(store + ".new", "x");
         ::chmod((store + ".new").c_str(), 0666);
       }},
  };
  // Returns a path's permission bits, or 0 when it cannot be stat'ed. Masking with 07777 drops the
  // file-type bits.
  const auto mode = [](const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  // Under umask 022 a new file would get 0644, so a 0600 result shows the store sets its own mode.
  // The old mask is restored afterwards.
  const mode_t mask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    const std::string store = folder.File("accounts.json");
    c.before(store);
    Accounts accounts(1773900000);
    EXPECT_EQ(accounts.UseStore(store), "");
    // In the first case there is no file until the change below.
    if (std::filesystem::exists(store)) {
      EXPECT_EQ(mode(store), 0600u);  // narrowed as it is read
    }
    EXPECT_TRUE(accounts.AddStock(10001, MakeStockId(1, kMarketShenzhen)));
    // After a save the store is 0600 in every case, including the one with a world-writable .new
    // file left beside it.
    EXPECT_EQ(mode(store), 0600u);
  }
  ::umask(mask);
}

TEST(AccountStoreTest, AChangeTheStoreCannotKeepIsRefusedUndoneAndNamed) {
  struct Case {
    const char* name;
    // This points to the Accounts handler under test, which is called through .* with each case's
    // request.
    HttpResponse (Accounts::*handle)(const HttpRequest&);
    std::string path;
    std::string answer;
    // True while the in-memory state still shows the value it had before the change.
    std::function<bool(const Accounts&)> unchanged;
  };
  const Case cases[] = {
      {"the password change", &Accounts::HandlePasswordChange,
       "/account.html?ac=password&username=ry0001&password=123456&newpassword=n3w", "{\"result\":false}",
       [](const Accounts& a) { return a.FindUser("ry0001")->password == "123456"; }},
      {"the disclosure's acceptance", &Accounts::HandleUserModify,
       "/post.html?ac=user_modify&username=ry0002&pclogged=12&pclogtime=1", "0",
       [](const Accounts& a) { return a.FindUser("ry0002")->pclogged == 10; }},
      {"a watch list addition", &Accounts::HandleWatchList, "/api/istock/jdata?ac=create&uid=10001&sn=1",
       "{\"result\":false}", [](const Accounts& a) { return a.WatchList(10001).size() == 3; }},
      {"a watch list removal", &Accounts::HandleWatchList,
       "/api/istock/jdata?ac=delete&uid=10001&sn=" + std::to_string(MakeStockId(2, kMarketShenzhen)),
       "{\"result\":false}", [](const Accounts& a) { return a.WatchList(10001).size() == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    const std::string store = folder.File("accounts.json");
    Accounts accounts(1773900000);
    ASSERT_EQ(accounts.UseStore(store), "");
    // The new file cannot take the store's name (as a folder the stand-in
    // may not write to would refuse it, which root could write to all the
    // same).
    std::filesystem::create_directories(store);
    ::testing::internal::CaptureStderr();
    // The save cannot replace the folder at the store's name, so the change must also be rolled
    // back in memory.
    const HttpResponse response = (accounts.*c.handle)(Get(c.path));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(response.status, kStoreFailedStatus);
    EXPECT_EQ(response.body, c.answer);
    EXPECT_TRUE(c.unchanged(accounts));
    EXPECT_NE(said.find(store), std::string::npos) << said;
    // The folder standing in for the store was not written into.
    EXPECT_TRUE(std::filesystem::is_empty(store));
    // No new file left: the store and its lock only.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path().string()), {}), 2);
    // Once the store can be written, the same change is made.
    std::filesystem::remove(store);
    // With the folder removed, the same request succeeds, so the refused attempt left nothing that
    // blocks a retry.
    EXPECT_EQ((accounts.*c.handle)(Get(c.path)).status, 200);
    EXPECT_FALSE(c.unchanged(accounts));
    EXPECT_TRUE(std::filesystem::exists(store));
  }
}

TEST(AccountStoreTest, NothingPlantedBesideTheStoreBreaksASave) {
  struct Case {
    const char* name;
    std::function<void(const std::string& store, const std::string& outside)> plant;
  };
  const Case cases[] = {
      {"a folder named as the new file",
       [](const std::string& store, const std::string&) { std::filesystem::create_directories(store + ".new"); }},
      {"a link to another file",
       [](const std::string& store, const std::string& outside) {
         std::filesystem::create_symlink(outside, store + ".new");
       }},
      {"a dangling link",
       [](const std::string& store, const std::string& outside) {
         // The link points at a target that does not exist.
         std::filesystem::create_symlink(outside + ".none", store + ".new");
       }},
      {"the pattern of the new file's name, literally",
       [](const std::string& store, const std::string& outside) {
         // The link's name is the new-file pattern with its X's as written.
         std::filesystem::create_symlink(outside, store + ".new.XXXXXX");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder;
    const std::string store = folder.File("accounts.json");
    const std::string outside = folder.File("outside");
    test::WriteFileBytes(outside, "someone else's");
    c.plant(store, outside);
    // Returns the folder's entry names sorted, so the comparison ignores directory order.
    const auto names = [&] {
      std::vector<std::string> all;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        all.push_back(entry.path().filename().string());
      }
      std::sort(all.begin(), all.end());
      return all;
    };
    // Everything planted must still be present after the saves.
    std::vector<std::string> expected = names();
    {
      Accounts accounts(1773900000);
      ASSERT_EQ(accounts.UseStore(store), "");
      const HttpResponse password =
          accounts.HandlePasswordChange(Get("/account.html?ac=password&username=ry0001&password=123456&newpassword=n"));
      EXPECT_EQ(password.status, 200);
      EXPECT_EQ(password.body, "{\"result\":true}");
      EXPECT_EQ(accounts.HandleWatchList(Get("/api/istock/jdata?ac=create&uid=10001&sn=1")).body, "{\"result\":true}");
      EXPECT_EQ(test::ReadFileBytes(outside), "someone else's");
      // The lock may already be listed; it is added only when missing, so it appears once.
      if (std::find(expected.begin(), expected.end(), "accounts.json.lock") == expected.end()) {
        expected.push_back("accounts.json.lock");
      }
      expected.push_back("accounts.json");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(names(), expected);  // the store and its lock, and no new file left behind
    }
    // A restart reads the password "n" and four watch items, so the saves reached the store
    // itself.
    Accounts again(1773900000);
    EXPECT_EQ(again.UseStore(store), "");
    EXPECT_EQ(again.FindUser("ry0001")->password, "n");
    EXPECT_EQ(again.WatchList(10001).size(), 4u);
  }
}

TEST(AccountStoreTest, EachSaveWritesANewFileOfItsOwnName) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  Accounts accounts(1773900000);
  ASSERT_EQ(accounts.UseStore(store), "");
  // Because a folder sits at the store's path, each save's temporary file is created but its
  // rename fails.
  std::filesystem::create_directories(store);  // each save fails as it renames, naming its new file
  std::vector<std::string> made;
  for (int save = 0; save < 3; ++save) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(accounts.AddStock(10001, MakeStockId(1, kMarketShenzhen)));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Finds the temporary file's path in the rename error: the text after "rename " up to the
    // colon.
    const size_t at = said.find("rename " + store + ".new.");
    ASSERT_NE(at, std::string::npos) << said;
    // at + 7 skips the seven characters of "rename ", so name starts at the store's path.
    const std::string name = said.substr(at + 7, said.find(':', at) - at - 7);
    EXPECT_FALSE(std::filesystem::exists(name)) << name;  // removed when the save failed
    // Each save chose a name no earlier save used.
    EXPECT_EQ(std::count(made.begin(), made.end(), name), 0) << name;
    made.push_back(name);
  }
}

// A stand-in killed while it saved leaves its new file beside the store:
// the next start removes what it knows for one of its store's, and nothing
// else, nor the new file of a stand-in saving to the same store as it
// starts (which holds that file's lock).
TEST(AccountStoreTest, AStartRemovesTheUnfinishedSavesOfItsStoreOnly) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  const std::string outside = folder.File("outside");
  test::WriteFileBytes(outside, "someone else's");
  {
    Accounts first(1773900000);
    ASSERT_EQ(first.UseStore(store), "");
    ASSERT_TRUE(first.AddStock(10001, MakeStockId(600519, kMarketShanghai)));
  }
  const std::string sound = test::ReadFileBytes(store);
  // Two leftovers, each the store's name plus .new. and six letters or digits, each holding a
  // truncated store.
  const std::vector<std::string> leftovers = {"accounts.json.new.a1B2c3", "accounts.json.new.zzzzzz"};
  for (const std::string& name : leftovers) test::WriteFileBytes(folder.File(name), "{\"users\":[");
  // What only looks alike, or is no file of a save.
  const std::vector<std::string> kept = {"accounts.json.new.a1B2c",   "accounts.json.new.a1B2c34",
                                         "accounts.json.new.a1-2c3",  "accounts.json.new",
                                         "accounts.json.new.a1B2c3x", "other.json.new.a1B2c3",
                                         "accounts.json.damaged",     "xaccounts.json.new.a1B2c3"};
  // These only look like leftovers: five or seven characters, a dash, no suffix, an extra
  // character, another store, a damaged copy, a prefixed name. Each must survive.
  for (const std::string& name : kept) test::WriteFileBytes(folder.File(name), "kept");
  std::filesystem::create_directories(folder.File("accounts.json.new.Folder"));
  // A folder and a symlink with the right name shape are no regular files, so both must be left,
  // along with the link's target.
  std::filesystem::create_symlink(outside, folder.File("accounts.json.new.Link00"));
  // A save under way in another stand-in: its new file locked.
  const std::string saving = folder.File("accounts.json.new.Saving");
  test::WriteFileBytes(saving, "{\"users\":[");
  const int held = ::open(saving.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // It is held by unique_ptr so it can be destroyed, releasing its store, before the later start.
  auto next = std::make_unique<Accounts>(1773900000);
  const std::string said = next->UseStore(store);
  for (const std::string& name : leftovers) {
    EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
    // Each removed leftover is named in the returned message.
    EXPECT_NE(said.find(folder.File(name)), std::string::npos) << said;
  }
  for (const std::string& name : kept) {
    EXPECT_EQ(test::ReadFileBytes(folder.File(name)), "kept") << name;
    EXPECT_EQ(said.find(name + ","), std::string::npos) << said;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("accounts.json.new.Folder")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("accounts.json.new.Link00")));
  EXPECT_EQ(test::ReadFileBytes(outside), "someone else's");
  EXPECT_TRUE(std::filesystem::exists(saving));
  // The locked file is neither removed nor reported.
  EXPECT_EQ(said.find("Saving"), std::string::npos) << said;
  // The store itself is read as it was, and written as before.
  EXPECT_EQ(test::ReadFileBytes(store), sound);
  // The store is still read (four items), and the change below makes five.
  EXPECT_EQ(next->WatchList(10001).size(), 4u);
  EXPECT_TRUE(next->AddStock(10001, MakeStockId(1, kMarketShenzhen)));
  // Destroying it releases its hold on the store before the next start.
  next.reset();

  // Once that save is over (its lock let go), the next start takes it too;
  // a start with nothing left over says nothing.
  ::close(held);
  {
    Accounts later(1773900000);
    const std::string laterSaid = later.UseStore(store);
    // With the flock on Saving released, this start removes that file and names it.
    EXPECT_NE(laterSaid.find(saving), std::string::npos) << laterSaid;
    EXPECT_FALSE(std::filesystem::exists(saving));
    // Five: the four read plus the one added before the reset.
    EXPECT_EQ(later.WatchList(10001).size(), 5u);
  }
  Accounts last(1773900000);
  // No leftovers remain, so the message is empty.
  EXPECT_EQ(last.UseStore(store), "");
}

// One stand-in at a time on a store: a second one, while the first holds
// the store's lock, neither reads nor writes it (nor removes what the first
// is saving), refuses every change and says why; once the first has gone,
// the next one uses the store as the first left it.
TEST(AccountStoreTest, ASecondStandinIsRefusedAStoreTheFirstHolds) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  auto first = std::make_unique<Accounts>(1773900000);
  ASSERT_EQ(first->UseStore(store), "");
  ASSERT_TRUE(first->AddStock(10001, MakeStockId(600519, kMarketShanghai)));
  const std::string saved = test::ReadFileBytes(store);
  // A save of the first's under way.
  const std::string saving = folder.File("accounts.json.new.Saving");
  // An unlocked leftover .new file, as if the first were mid-save. The refused second start must
  // not remove it.
  test::WriteFileBytes(saving, "{\"users\":[");

  Accounts second(1773900000);
  const std::string said = second.UseStore(store);
  EXPECT_NE(said.find("in use by another stand-in"), std::string::npos) << said;
  EXPECT_NE(said.find(store + ".lock"), std::string::npos) << said;
  EXPECT_TRUE(second.StoreInUse());
  EXPECT_FALSE(first->StoreInUse());
  EXPECT_TRUE(std::filesystem::exists(saving));
  // Not read: the defaults; and nothing it is asked to change is written.
  EXPECT_EQ(second.WatchList(10001).size(), 3u);
  EXPECT_FALSE(second.AddStock(10001, MakeStockId(1, kMarketShenzhen)));
  EXPECT_EQ(test::ReadFileBytes(store), saved);
  // The first goes on keeping its changes.
  EXPECT_TRUE(first->AddStock(10001, MakeStockId(600036, kMarketShanghai)));
  const std::string kept = test::ReadFileBytes(store);
  EXPECT_NE(kept, saved);

  // Destroying the first lets go of the store's lock. Removing the leftover keeps it from being
  // reported by the next start.
  first.reset();
  std::filesystem::remove(saving);
  Accounts third(1773900000);
  EXPECT_EQ(third.UseStore(store), "");
  EXPECT_FALSE(third.StoreInUse());
  // Five: the three defaults, then 600519 and 600036 added by the first.
  EXPECT_EQ(third.WatchList(10001).size(), 5u);
}

TEST(AccountStoreTest, FullWatchListsStillMakeAStoreThatLoads) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  {
    Accounts accounts(1773900000);
    for (const int32_t uid : {10001, 10002, 10003, 10004}) {
      // Adds distinct ids counting down from UINT32_MAX until each list holds kMaxWatchItems, so
      // every id has the longest number text. Then 1 is refused as one too many.
      for (uint32_t word = UINT32_MAX; accounts.WatchList(uid).size() < kMaxWatchItems; --word) {
        ASSERT_TRUE(accounts.AddStock(uid, word));
      }
      EXPECT_FALSE(accounts.AddStock(uid, 1));
    }
    // The store is attached only after the lists are full. Nothing is written until the change
    // below.
    ASSERT_EQ(accounts.UseStore(store), "");
    ASSERT_TRUE(accounts.RemoveStock(10001, UINT32_MAX));  // written now
    // Even with four full lists of the largest ids, the file stays under half of the reading
    // limit.
    EXPECT_LT(std::filesystem::file_size(store), kMaxAccountStoreBytes / 2);
  }
  Accounts again(1773900000);
  EXPECT_EQ(again.UseStore(store), "");
  // 10004's list was untouched by the removal from 10001 and reloads full.
  EXPECT_EQ(again.WatchList(10004).size(), kMaxWatchItems);
}

TEST(AccountStoreTest, AStoreThatIsAFolderIsNamedAndLeftAlone) {
  test::ScratchFolder folder;
  const std::string store = folder.File("accounts.json");
  std::filesystem::create_directories(store);
  Accounts accounts(1773900000);
  const std::string fault = accounts.UseStore(store);
  EXPECT_NE(fault.find(store), std::string::npos) << fault;
  // A folder is not moved aside the way a damaged file is.
  EXPECT_TRUE(std::filesystem::is_directory(store));
  // The defaults are served.
  EXPECT_EQ(accounts.WatchList(10001).size(), 3u);
}

}  // namespace
}  // namespace kiv::standin
