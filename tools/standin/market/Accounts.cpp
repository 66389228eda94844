#include "tools/standin/market/Accounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "data/Md5Digest.h"
#include "net/StockId.h"

namespace kiv::standin {

namespace {

// A decimal text that is entirely a number in [lo, hi].
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *value = v;
  return true;
}

// An integer of the store within [lo, hi]. A number written with a fraction
// or an exponent (1e300), or one out of range, is no value of the store:
// it throws, and the store counts as damaged.
int64_t StoreInteger(const nlohmann::json& value, int64_t lo, int64_t hi, const char* what) {
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (hi >= 0 && v <= static_cast<uint64_t>(hi) && (lo <= 0 || v >= static_cast<uint64_t>(lo))) {
      return static_cast<int64_t>(v);
    }
  } else if (value.is_number_integer()) {
    const int64_t v = value.get<int64_t>();
    if (v >= lo && v <= hi) return v;
  }
  throw std::runtime_error(std::string(what) + " that is no integer from " + std::to_string(lo) + " to " +
                           std::to_string(hi));
}

// The name of a damaged store's copy number `number`: FILE.damaged for 1,
// FILE.damaged.N after it.
std::string CopyName(const std::string& path, long number) {
  return path + ".damaged" + (number == 1 ? std::string() : "." + std::to_string(number));
}

// The copies of damaged stores beside `path`, by number (the order in
// which they were set aside). Names that only look alike (a leading zero,
// letters) are none of them.
std::map<long, std::string> DamagedCopies(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string first = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".damaged";
  std::map<long, std::string> copies;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return copies;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, first.size(), first) != 0) continue;
    const std::string rest = name.substr(first.size());
    long number = 0;
    if (rest.empty()) {
      number = 1;
    } else if (rest.size() >= 2 && rest.size() <= 10 && rest[0] == '.' && rest[1] != '0' &&
               std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      number = std::strtol(rest.c_str() + 1, nullptr, 10);
      if (number < 2) continue;
    } else {
      continue;
    }
    copies[number] = CopyName(path, number);
  }
  ::closedir(dir);
  return copies;
}

// Moves a damaged store to the name after the last copy beside it
// (`path`.damaged, `path`.damaged.2, ...; never over an earlier copy, which
// may hold what this one lacks). At most kMaxDamagedStoreCopies are kept:
// the oldest (lowest numbers) are removed to make room. The name taken, or
// empty when none could be; `removed` gets the copies removed.
std::string MoveAside(const std::string& path, std::vector<std::string>* removed) {
  std::map<long, std::string> copies = DamagedCopies(path);
  for (auto it = copies.begin(); copies.size() >= static_cast<size_t>(kMaxDamagedStoreCopies) && it != copies.end();) {
    // A folder of that name is nobody's copy to remove: it stays, and counts.
    if (::unlink(it->second.c_str()) == 0) {
      removed->push_back(it->second);
      it = copies.erase(it);
    } else if (errno == ENOENT) {
      it = copies.erase(it);
    } else {
      ++it;
    }
  }
  if (copies.size() >= static_cast<size_t>(kMaxDamagedStoreCopies)) return std::string();
  long next = copies.empty() ? 1 : copies.rbegin()->first + 1;
  for (int attempt = 0; attempt < kMaxDamagedStoreCopies; ++attempt, ++next) {
    const std::string aside = CopyName(path, next);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return std::string();
    // A file system without the no-replace rename: a second name, then the
    // first one dropped.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      if (::unlink(path.c_str()) == 0) return aside;
      ::unlink(aside.c_str());
      return std::string();
    }
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

// Whether `name` is one of the new files a save of the store `base` (its
// file name) makes: base + ".new." and the six letters or digits mkostemp
// puts in place of its XXXXXX.
bool IsSaveName(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".new.";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Removes the new files that saves of the store at `path` left unfinished
// (a stand-in killed while it saved): files of that name (IsSaveName),
// regular files of this user's, that no save is writing. Every save holds
// a lock on its new file from its creation until it is renamed over the
// store or removed, so a file whose lock is free is nobody's any more; one
// whose lock is held (another stand-in on the same store, saving now) is
// left as it is, as is anything else: links, folders, other stores' files.
// The names removed.
std::vector<std::string> RemoveUnfinishedSaves(const std::string& path) {
  std::vector<std::string> removed;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return removed;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsSaveName(name, base)) continue;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;  // a link, or gone
    struct stat opened {};
    struct stat named {};
    // Still the file of that name once locked: not renamed over the store
    // or removed by the save that made it meanwhile.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && ::unlinkat(dirFd, name.c_str(), 0) == 0) {
      removed.push_back(folder + name);
    }
    ::close(fd);
  }
  ::closedir(dir);
  std::sort(removed.begin(), removed.end());
  return removed;
}

constexpr const char* kChangesRefused = "every change to the accounts is refused while the stand-in runs";

}  // namespace

std::string WatchListHash(int32_t uid) {
  const std::string text = "uid=" + std::to_string(uid) + "&key=" + kWatchListKey;
  CMd5Digest digest;
  digest.Compute(text.data(), text.size());
  return digest.ToHex();
}

std::string LoginPasswordHash(const std::string& password, const std::string& salt) {
  CMd5Digest inner;
  inner.Compute(password.data(), password.size());
  const std::string text = inner.ToHex() + salt;
  CMd5Digest outer;
  outer.Compute(text.data(), text.size());
  return outer.ToHex();
}

Accounts::Accounts(int64_t nowEpoch) : fixedNow_(nowEpoch), activeIps_{"127.0.0.1", "127.0.0.1", "127.0.0.1"} {
  users_ = {
      {"ry0001", "123456", 10001, 12, "k3j9", true, false},
      {"ry0002", "123456", 10002, 10, "p7q2", true, false},
      {"ry0003", "123456", 10003, 12, "x5m1", false, false},
      {"ry0004", "123456", 10004, 12, "z0z0", true, true},
  };
  const int64_t now = Now();
  for (const AccountUser& user : users_) {
    lists_[user.uid] = {{MakeStockId(600000, 1), now}, {MakeStockId(2, 2), now}, {MakeStockId(300750, 2), now}};
  }
}

int64_t Accounts::Now() const {
  if (clock_) return clock_();
  return fixedNow_ != 0 ? fixedNow_ : static_cast<int64_t>(std::time(nullptr));
}

void Accounts::SetClock(std::function<int64_t()> clock) {
  MutexLock hold(mutex_);
  clock_ = std::move(clock);
}

Accounts::~Accounts() {
  MutexLock hold(mutex_);
  if (storeLockFd_ >= 0) ::close(storeLockFd_);
}

bool Accounts::StoreInUse() const {
  MutexLock hold(mutex_);
  return storeInUse_;
}

std::string Accounts::UseStore(const std::string& path) {
  MutexLock hold(mutex_);
  storePath_ = path;
  storeLeftAlone_ = false;
  storeInUse_ = false;
  if (storeLockFd_ >= 0) ::close(storeLockFd_);
  storeLockFd_ = -1;
  // One stand-in per store: the lock beside it is held while this object
  // lives (the system lets go of it however the process ends). A lock file
  // that cannot be made leaves the folder unwritable, the store too: the
  // save says so when it comes.
  const std::string lockPath = path + ".lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(lock);
    if (held) {
      storeInUse_ = true;
      storeLeftAlone_ = true;
      return "the account store " + path + " is in use by another stand-in (" + lockPath +
             " is locked): it is neither read nor written here; stop that stand-in first";
    }
  } else if (lock >= 0) {
    storeLockFd_ = lock;
  }
  std::string cleared;
  for (const std::string& name : RemoveUnfinishedSaves(path)) {
    cleared += (cleared.empty() ? "the unfinished save " : ", ") + name;
  }
  if (!cleared.empty()) cleared += " of an earlier run removed";
  const std::string said = ReadStoreLocked(path);
  return said.empty() || cleared.empty() ? said + cleared : said + "; " + cleared;
}

std::string Accounts::ReadStoreLocked(const std::string& path) {
  // Opened without waiting on a pipe or device, then refused unless it is a
  // regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    const std::string why = std::strerror(errno);
    storeLeftAlone_ = true;  // may be sound: never written over
    return "cannot read the account store " + path + ": " + why + "; " + kChangesRefused;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    storeLeftAlone_ = true;  // never written over: it may be something of the user's
    return "the account store " + path + " is no file; " + kChangesRefused;
  }
  // It holds passwords: readable by its owner only, whatever made it.
  if ((info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0700);
  std::string text;
  std::string fault;
  if (static_cast<uint64_t>(info.st_size) > kMaxAccountStoreBytes) {
    fault = "larger than " + std::to_string(kMaxAccountStoreBytes) + " bytes";
  } else {
    // Read up to one byte past the bound: a file that grew meanwhile is no
    // better than one that was too large.
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        storeLeftAlone_ = true;  // may be sound: never written over
        return "cannot read the account store " + path + ": " + why + "; " + kChangesRefused;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
      if (text.size() > kMaxAccountStoreBytes) {
        fault = "larger than " + std::to_string(kMaxAccountStoreBytes) + " bytes";
        break;
      }
    }
  }
  ::close(fd);
  // Read it whole before anything changes: a store that is only partly
  // sound changes nothing.
  std::vector<AccountUser> users = users_;
  std::map<int32_t, std::vector<WatchItem>> lists = lists_;
  if (fault.empty()) {
    try {
      const nlohmann::json store = nlohmann::json::parse(text);
      for (const nlohmann::json& entry : store.at("users")) {
        const std::string name = entry.at("name").get<std::string>();
        auto user = std::find_if(users.begin(), users.end(),
                                 [&](const AccountUser& u) { return strcasecmp(u.name.c_str(), name.c_str()) == 0; });
        if (user == users.end()) continue;  // a user this stand-in no longer has
        const std::string password = entry.at("password").get<std::string>();
        if (password.empty()) throw std::runtime_error("an empty password");
        user->password = password;
        user->pclogged = static_cast<int32_t>(StoreInteger(entry.at("pclogged"), 0, INT32_MAX, "a pclogged"));
        std::vector<WatchItem> items;
        for (const nlohmann::json& item : entry.at("watch")) {
          if (items.size() >= kMaxWatchItems) throw std::runtime_error("a watch list too long");
          const int64_t stockId = StoreInteger(item.at(0), 1, UINT32_MAX, "a stock word");
          const int64_t timeline = StoreInteger(item.at(1), INT64_MIN, INT64_MAX, "a time");
          items.push_back({static_cast<uint32_t>(stockId), timeline});
        }
        lists[user->uid] = std::move(items);
      }
    } catch (const std::exception& error) {
      fault = error.what();
    }
  }
  if (!fault.empty()) {
    std::vector<std::string> removed;
    const std::string aside = MoveAside(path, &removed);
    if (aside.empty()) {
      storeLeftAlone_ = true;  // left in place: never written over
      return "the account store " + path + " is damaged (" + fault + "): it could not be moved aside, and is left as " +
             "it is; " + kChangesRefused;
    }
    std::string said = "the account store " + path + " is damaged (" + fault + "): moved to " + aside;
    for (const std::string& copy : removed) said += ", the oldest copy " + copy + " removed";
    return said + ", the accounts start afresh";
  }
  users_ = std::move(users);
  lists_ = std::move(lists);
  return std::string();
}

bool Accounts::SaveLocked() const {
  if (storePath_.empty()) return true;
  if (storeLeftAlone_) {
    std::fprintf(stderr,
                 "kivstandin: the account store %s cannot be kept (named at the start): the change is refused\n",
                 storePath_.c_str());
    return false;
  }
  nlohmann::json users = nlohmann::json::array();
  for (const AccountUser& user : users_) {
    nlohmann::json watch = nlohmann::json::array();
    const auto list = lists_.find(user.uid);
    if (list != lists_.end()) {
      for (const WatchItem& item : list->second) watch.push_back({item.stockId, item.timeline});
    }
    users.push_back({{"name", user.name}, {"password", user.password}, {"pclogged", user.pclogged}, {"watch", watch}});
  }
  const std::string text = nlohmann::json{{"users", users}}.dump(1) + "\n";
  // A new file renamed over the old: a stop halfway leaves the old whole.
  // Made for its owner alone (it holds passwords) under a name no other
  // file has (never through a link, nor into something planted there).
  std::string fresh = storePath_ + ".new.XXXXXX";
  const char* step = "create";
  int error = 0;
  const int fd = ::mkostemp(&fresh[0], O_CLOEXEC);
  if (fd < 0) {
    error = errno;
  } else {
    step = "write";
    // Held until the file is renamed or removed: a start of the stand-in
    // on this store leaves a locked new file alone (RemoveUnfinishedSaves).
    if (::flock(fd, LOCK_EX) != 0) error = errno;
    if (error == 0 && ::fchmod(fd, 0600) != 0) error = errno;  // whatever the umask
    for (size_t at = 0; error == 0 && at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
        break;
      }
      at += static_cast<size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0) {
      step = "rename";
      if (std::rename(fresh.c_str(), storePath_.c_str()) != 0) error = errno;
    }
    if (error != 0) ::unlink(fresh.c_str());
    // Closed (its lock let go) only once it is renamed or removed; what it
    // holds is on the disk already (fsync).
    ::close(fd);
  }
  if (error == 0) return true;
  std::fprintf(stderr, "kivstandin: cannot save the account store %s (%s %s: %s): the change is refused\n",
               storePath_.c_str(), step, fresh.c_str(), std::strerror(error));
  return false;
}

AccountUser* Accounts::FindLocked(const std::string& name) {
  for (AccountUser& user : users_) {
    if (strcasecmp(user.name.c_str(), name.c_str()) == 0) return &user;
  }
  return nullptr;
}

std::optional<AccountUser> Accounts::FindUser(const std::string& name) const {
  MutexLock hold(mutex_);
  AccountUser* user = const_cast<Accounts*>(this)->FindLocked(name);
  if (!user) return std::nullopt;
  return *user;
}

void Accounts::SetActiveIps(const std::vector<std::string>& ips) {
  MutexLock hold(mutex_);
  activeIps_ = ips;
}

HttpResponse Accounts::HandleLogin(const HttpRequest& request) {
  HttpResponse response;
  response.contentType = "application/json; charset=utf-8";
  const std::string name = QueryValue(request.rawPath, "username", true);
  MutexLock hold(mutex_);
  const AccountUser* user = FindLocked(name);
  if (!user) {
    response.body = "{\"uid\":null}";
    return response;
  }
  if (user->refused) {
    response.body = "0";
    return response;
  }
  // The keys the terminal searches for come first, so that no other key
  // ending in "password" or "uid" stands before them.
  response.body = "{\"uid\":\"" + std::to_string(user->uid) + "\",\"pclogged\":\"" + std::to_string(user->pclogged) +
                  "\",\"salt\":\"" + user->salt + "\",\"password\":\"" + LoginPasswordHash(user->password, user->salt) +
                  "\",\"cellsure\":\"" + (user->phoneBound ? "1" : "0") + "\",\"timenow\":" + std::to_string(Now()) +
                  ",\"username\":\"" + user->name + "\"}";
  return response;
}

HttpResponse Accounts::HandleActiveIp(const HttpRequest&) {
  HttpResponse response;
  response.contentType = "application/json; charset=utf-8";
  MutexLock hold(mutex_);
  std::string body = "[";
  for (size_t i = 0; i < activeIps_.size(); ++i) {
    if (i > 0) body += ",";
    // "ip" is never the last key: the terminal reads up to the quote-comma.
    body += "{\"ip\":\"" + activeIps_[i] + "\",\"n\":" + std::to_string(i + 1) + "}";
  }
  response.body = body + "]";
  return response;
}

HttpResponse Accounts::HandleUserModify(const HttpRequest& request) {
  HttpResponse response;
  long long pclogged = 0;
  MutexLock hold(mutex_);
  AccountUser* user = FindLocked(QueryValue(request.rawPath, "username"));
  if (QueryValue(request.rawPath, "ac") == "user_modify" && user &&
      ParseDecimal(QueryValue(request.rawPath, "pclogged"), 0, INT32_MAX, &pclogged)) {
    const int32_t before = user->pclogged;
    user->pclogged = static_cast<int32_t>(pclogged);
    if (SaveLocked()) {
      response.body = "1";
      return response;
    }
    user->pclogged = before;  // not kept: not made
    response.status = kStoreFailedStatus;
  }
  response.body = "0";
  return response;
}

HttpResponse Accounts::HandlePasswordChange(const HttpRequest& request) {
  HttpResponse response;
  response.contentType = "application/json; charset=utf-8";
  // Passwords come escaped with "+" for a blank.
  const auto value = [&](const char* key) { return QueryValue(request.rawPath, key, true); };
  MutexLock hold(mutex_);
  AccountUser* user = FindLocked(QueryValue(request.rawPath, "username"));
  const std::string newPassword = value("newpassword");
  if (QueryValue(request.rawPath, "ac") != "password" || !user || newPassword.empty()) {
    response.body = "{\"result\":false}";
  } else if (value("password") != user->password) {
    response.body = "{\"wrong_password\":true}";
  } else {
    const std::string before = user->password;
    user->password = newPassword;
    if (SaveLocked()) {
      response.body = "{\"result\":true}";
    } else {
      // Not kept: the old password stands, now and at the next start.
      user->password = before;
      response.status = kStoreFailedStatus;
      response.body = "{\"result\":false}";
    }
  }
  return response;
}

HttpResponse Accounts::HandleRegisterPage(const HttpRequest&) {
  HttpResponse response;
  response.contentType = "text/html; charset=gbk";
  response.body =
      "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>注册新用户</title></head><body>"
      "<h1>注册新用户</h1><form method=\"get\" action=\"/account/register\">"
      "<p>用户名: <input name=\"username\"></p><p>密码: <input name=\"password\" type=\"password\"></p>"
      "<p>手机号码: <input name=\"phone\"></p><p><input type=\"submit\" value=\"注册\"></p>"
      "</form></body></html>";
  return response;
}

std::vector<WatchItem> Accounts::WatchList(int32_t uid) const {
  MutexLock hold(mutex_);
  const auto it = lists_.find(uid);
  return it == lists_.end() ? std::vector<WatchItem>() : it->second;
}

Accounts::Change Accounts::ChangeWatchList(int32_t uid, uint32_t stockId, bool add) {
  MutexLock hold(mutex_);
  const auto it = lists_.find(uid);
  if (it == lists_.end() || stockId == 0) return Change::kRefused;
  std::vector<WatchItem>& items = it->second;
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const WatchItem& item) { return item.stockId == stockId; });
  if (add == (found != items.end())) return Change::kRefused;  // listed already, or not listed
  const std::vector<WatchItem> before = items;
  if (add) {
    if (items.size() >= kMaxWatchItems) return Change::kRefused;
    items.push_back({stockId, Now()});
  } else {
    items.erase(found);
  }
  if (SaveLocked()) return Change::kDone;
  items = before;  // not kept: not made
  return Change::kNotSaved;
}

bool Accounts::AddStock(int32_t uid, uint32_t stockId) { return ChangeWatchList(uid, stockId, true) == Change::kDone; }

bool Accounts::RemoveStock(int32_t uid, uint32_t stockId) {
  return ChangeWatchList(uid, stockId, false) == Change::kDone;
}

HttpResponse Accounts::HandleWatchList(const HttpRequest& request) {
  HttpResponse response;
  response.contentType = "application/json; charset=utf-8";
  long long uid = 0;
  const bool knownUid = ParseDecimal(QueryValue(request.rawPath, "uid"), INT32_MIN, INT32_MAX, &uid);
  const std::string action = QueryValue(request.rawPath, "ac");
  if (action == "create" || action == "delete") {
    long long sn = 0;
    // The terminal sends the StockId word as a signed decimal.
    Change change = Change::kRefused;
    if (knownUid && ParseDecimal(QueryValue(request.rawPath, "sn"), INT32_MIN, UINT32_MAX, &sn)) {
      change = ChangeWatchList(static_cast<int32_t>(uid), static_cast<uint32_t>(sn), action == "create");
    }
    if (change == Change::kNotSaved) response.status = kStoreFailedStatus;
    response.body = change == Change::kDone ? "{\"result\":true}" : "{\"result\":false}";
    return response;
  }
  if (!knownUid || QueryValue(request.rawPath, "hash") != WatchListHash(static_cast<int32_t>(uid))) {
    response.body = "[]";
    return response;
  }
  std::string body = "[";
  for (const WatchItem& item : WatchList(static_cast<int32_t>(uid))) {
    if (body.size() > 1) body += ",";
    body +=
        "{\"stockid\":\"" + std::to_string(item.stockId) + "\",\"timeline\":\"" + std::to_string(item.timeline) + "\"}";
  }
  response.body = body + "]";
  return response;
}

void Accounts::Register(HttpServer& server) {
  server.Route(kWatchListPath, [this](const HttpRequest& request) { return HandleWatchList(request); });
  server.Route("/api/login.html", [this](const HttpRequest& request) { return HandleLogin(request); });
  server.Route("/api/activeip", [this](const HttpRequest& request) { return HandleActiveIp(request); });
  server.Route("/post.html", [this](const HttpRequest& request) { return HandleUserModify(request); });
  server.Route("/account.html", [this](const HttpRequest& request) { return HandlePasswordChange(request); });
  server.Route("/account/register", [this](const HttpRequest& request) { return HandleRegisterPage(request); });
}

}  // namespace kiv::standin
