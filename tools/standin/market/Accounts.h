// Accounts: the stand-in's fixed users and their watch lists.
//
// Users (name / password, uid), login names compared without regard to case:
//   ry0001 / 123456   10001   normal (pclogged 12)
//   ry0002 / 123456   10002   must read the risk disclosure (pclogged 10)
//   ry0003 / 123456   10003   phone not bound (cellsure 0)
//   ry0004 / 123456   10004   always refused
//
// Watch lists are kept per uid; every user starts with 600000 (Shanghai),
// 000002 and 300750 (Shenzhen). With a store file (UseStore), each user's
// watch list, password and pclogged are written there after every change
// (the file readable by its owner only) and read back at the next start, as
// the operator's servers keep them; a change the file cannot keep is not
// made and is answered with status 500 (kStoreFailedStatus) and the
// service's refusal. Without one they last as long as the process. The web
// service of the watch list:
//
//   GET /api/istock/jdata?uid=U&hash=H          the list, a JSON array of
//       {"stockid":"<StockId word>","timeline":"<epoch seconds added>"}
//       (H = MD5 hex of "uid=U&key=QWT48306"; a wrong hash or unknown uid
//       gets "[]")
//   GET /api/istock/jdata?ac=create&uid=U&sn=S   adds StockId word S
//   GET /api/istock/jdata?ac=delete&uid=U&sn=S   removes it
//
// create and delete answer {"result":true} or {"result":false} (also for a
// list of kMaxWatchItems); the
// terminal ignores the answer and downloads the list again. Values may be
// percent-encoded (the terminal encodes the create URL).
//
// The account service, whose replies the terminal searches for byte
// patterns rather than parsing them:
//
//   GET /api/login.html?type=1&username=N&password=P   (N and P escaped as
//       form values: %XX, "+" for a blank)
//       {"uid":"10001","pclogged":"12","salt":"k3j9","password":"<H>",
//        "cellsure":"1","timenow":<epoch>,"username":"ry0001"}
//       H = MD5 hex of (MD5 hex of the user's password, then the salt): the
//       terminal compares it with what the typed password gives. Unknown
//       users get {"uid":null}, the refused user "0".
//   GET /api/activeip?source=client&hash=...
//       [{"ip":"A1","n":1},{"ip":"A2","n":2},{"ip":"A3","n":3}]
//   GET /post.html?ac=user_modify&username=N&pclogged=K&pclogtime=T
//       stores K for the user's next login; answers "1" ("0" refused)
//   GET /account.html?ac=password&username=N&password=P&newpassword=Q
//       {"result":true} (changed), {"wrong_password":true}, or
//       {"result":false} for an empty new password
//   GET /account/register
//       the registration page, a small HTML page (GBK)
//
// Thread-safe: every operation takes the object's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/ThreadSafety.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::standin {

constexpr const char* kWatchListPath = "/api/istock/jdata";
constexpr const char* kWatchListKey = "QWT48306";

// A store file larger than this is refused as damaged without being read:
// the stores the stand-in writes stay far below it (four users, at most
// kMaxWatchItems entries each, some 45 bytes an entry).
constexpr uint64_t kMaxAccountStoreBytes = 4u << 20;
// Entries one user's watch list holds at most; an addition beyond is
// refused.
constexpr size_t kMaxWatchItems = 4096;
// Damaged stores kept aside at most (FILE.damaged, FILE.damaged.2, ...,
// numbered in the order they were set aside): setting one more aside
// removes the oldest (lowest-numbered) copies beyond the bound.
constexpr int kMaxDamagedStoreCopies = 100;
// The status of an answer to a change the store could not keep (its body
// is the service's refusal): the change is not made.
constexpr int kStoreFailedStatus = 500;

struct AccountUser {
  std::string name;
  std::string password;
  int32_t uid = 0;
  int32_t pclogged = 12;
  std::string salt;
  bool phoneBound = true;
  bool refused = false;
};

struct WatchItem {
  uint32_t stockId = 0;  // the whole StockId word, market byte included
  int64_t timeline = 0;  // when it was added, seconds since 1970
};

// MD5 hex of "uid=<uid>&key=QWT48306": the hash the terminal sends.
std::string WatchListHash(int32_t uid);
// MD5 hex of (MD5 hex of password, then salt): the login reply's password.
std::string LoginPasswordHash(const std::string& password, const std::string& salt);

class Accounts {
 public:
  // `nowEpoch` stamps the default entries and every addition; 0 takes the
  // wall clock at each use.
  explicit Accounts(int64_t nowEpoch = 0);
  // Lets go of the store's lock.
  ~Accounts();
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;

  // Stamps from now on come from `clock` (seconds since 1970 UTC): the
  // market clock, so that nothing is stamped after the market's instant.
  void SetClock(std::function<int64_t()> clock);

  // Keeps the users' changes in the file at `path` (UTF-8 JSON): reads it
  // now when it exists (narrowing its mode to its owner) and writes it
  // after every change (a new file of a name unique to the save, `path` +
  // ".new." and six letters or digits, mode 0600, locked (flock) until it
  // is renamed over the old). First removes the new files of saves an
  // earlier run left unfinished (killed while it saved): regular files of
  // this user's of that pattern beside `path` whose lock is free, never one
  // a running stand-in on the same store is writing, nor a link or a
  // folder, nor another store's; the names removed are said in the text
  // returned. A file that cannot be read as a store (not
  // JSON, a value of the wrong type, a number that is no integer in its
  // field's range, larger than kMaxAccountStoreBytes) is moved aside to
  // the name after the last copy, `path` + ".damaged", ".damaged.2", ...
  // (nothing in it is lost, nor in an earlier copy but the oldest beyond
  // kMaxDamagedStoreCopies) and the defaults stand. A store that cannot be
  // read, is no file, or cannot be moved aside is left alone, and every
  // change is refused (it could not be kept). Returns an empty text, or
  // what went wrong, naming the files.
  //
  // Only one stand-in uses a store at a time: UseStore takes an exclusive
  // lock (flock) on `path` + ".lock" and holds it while this object lives.
  // When another holds it, the store is neither read nor written here
  // (every change is refused), StoreInUse() says so, and the text returned
  // names the lock.
  std::string UseStore(const std::string& path);
  bool StoreInUse() const;

  // Case-insensitive name; empty when unknown.
  std::optional<AccountUser> FindUser(const std::string& name) const;

  // The three addresses the active-IP query lists (market-data servers 1
  // and 2, then the auxiliary server).
  void SetActiveIps(const std::vector<std::string>& ips);

  std::vector<WatchItem> WatchList(int32_t uid) const;
  // False for an unknown uid, a zero word, a stock already listed, a full
  // list (kMaxWatchItems), or a change the store could not keep.
  bool AddStock(int32_t uid, uint32_t stockId);
  // False for an unknown uid, a stock not listed, or a change the store
  // could not keep.
  bool RemoveStock(int32_t uid, uint32_t stockId);

  // The services described above.
  HttpResponse HandleWatchList(const HttpRequest& request);
  HttpResponse HandleLogin(const HttpRequest& request);
  HttpResponse HandleActiveIp(const HttpRequest& request);
  HttpResponse HandleUserModify(const HttpRequest& request);
  HttpResponse HandlePasswordChange(const HttpRequest& request);
  HttpResponse HandleRegisterPage(const HttpRequest& request);
  // Routes every path above on `server` to this object, which must outlive
  // the server's use of it.
  void Register(HttpServer& server);

 private:
  int64_t Now() const;

  AccountUser* FindLocked(const std::string& name) KIV_REQUIRES(mutex_);
  // Writes the store, when there is one (the lock held). False, with a
  // line on standard error naming the file, when it could not be written:
  // the caller undoes its change, so that what it answers is what the next
  // start reads.
  bool SaveLocked() const KIV_REQUIRES(mutex_);
  // UseStore's reading of the store, under the lock.
  std::string ReadStoreLocked(const std::string& path) KIV_REQUIRES(mutex_);

  enum class Change { kDone, kRefused, kNotSaved };
  Change ChangeWatchList(int32_t uid, uint32_t stockId, bool add);

  const int64_t fixedNow_;
  std::function<int64_t()> clock_;
  std::string storePath_ KIV_GUARDED_BY(mutex_);
  bool storeLeftAlone_ KIV_GUARDED_BY(mutex_) = false;  // the store cannot be written: changes are refused
  bool storeInUse_ KIV_GUARDED_BY(mutex_) = false;      // another stand-in holds the store's lock
  int storeLockFd_ KIV_GUARDED_BY(mutex_) = -1;         // the store's lock, held
  mutable Mutex mutex_;
  std::vector<AccountUser> users_ KIV_GUARDED_BY(mutex_);
  std::vector<std::string> activeIps_ KIV_GUARDED_BY(mutex_);
  std::map<int32_t, std::vector<WatchItem>> lists_ KIV_GUARDED_BY(mutex_);
};

}  // namespace kiv::standin
