/*
 * Turns a data type and, for most types, a stock id into the path of a cache file under the data
 * folder, making the folders on the way. Pool and income-rate files lie flat in the data folder.
 * Sector lists lie in its sz subfolder. Per-stock files lie in the market's folder, or in a
 * per-type subfolder of it, named by the six-digit code. The data folder is a setting kept under a
 * mutex; when it is empty it falls back to Data under the working directory, converted to GBK.
 * GetCachePath fills a caller's buffer and CachePathOf wraps it as a string.
 */
#include "data/CachePath.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Files.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

namespace {

kiv::Mutex g_folderMutex;
// The lock lets SetDataFolder and GetDataFolder be called from any thread. Empty makes
// GetDataFolder build the default again on each call.
std::string g_dataFolder KIV_GUARDED_BY(g_folderMutex);  // empty: <cwd>/Data

void MakeFolder(const std::string& gbkPath) {
  // Like the system's own folder creation, a failure (most often: the folder
  // exists) is not an error here; opening the file reports what matters.
  CreateFolders(NativePath(gbkPath), 0755);
}

struct FlatFile {
  uint32_t type;
  const char* name;
};

// Types whose file needs no stock id: each maps to one fixed file directly in the data folder.
const FlatFile kPoolFiles[] = {
    {kDataTypeBuyPool, "/buypool.data"},
    {kDataTypeOpportunityPool, "/opportpool.data"},
    {kDataTypePreselectionPool, "/forebpool.data"},
    {kDataTypeRiskPool, "/riskpool.data"},
};

// Picked by the code of the id (0, 1 or 2), not by its market; the sector files below are picked
// the same way.
const char* const kIncomeRateFiles[] = {"/year.data", "/Halfyear.data", "/season.data"};
const char* const kSectorFiles[] = {"/industry.data", "/zone.data", "/concept.data"};

struct StockFile {
  uint32_t type;
  const char* folder;  // null: the file lies in the market folder
  const char* extension;
};

const StockFile kStockFiles[] = {
    {kDataTypeTick, "/Tick", ".tik"},
    {kDataTypeFinance, "/finance", ".fnc"},
    {kDataTypeSectorMembers, nullptr, ".stock"},
    {kDataTypeDay, "/day", ".day"},
    {kDataTypeMin5, "/min5", ".mn5"},
    {kDataTypeMin15, "/min15", ".m15"},
    {kDataTypeMin30, "/min30", ".m30"},
    {kDataTypeHour, "/hour1", ".hr1"},
    {kDataTypeWeek, "/week", ".wek"},
    {kDataTypeMonth, "/month", ".mon"},
    {kDataTypeNetFlow, "/INCOM", ".in"},
    {kDataTypeShortFairy, "/FARY", ".fairy"},
    {kDataTypeJiePan, "/Jiepan", ".jp"},
    {kDataTypeMin1, "/min1", ".mn1"},
};

// Sector and the two no-file types pass without a row in kStockFiles. The no-file ones then reach
// the final return 0 in GetCachePath.
bool IsAcceptedStockType(uint32_t type) {
  if (type == kDataTypeSector || type == kDataTypeNoFileA || type == kDataTypeNoFileB) return true;
  for (const StockFile& file : kStockFiles) {
    if (file.type == type) return true;
  }
  return false;
}

// Copies path into the caller's buffer with its terminator; 0 when it does
// not fit (the buffer stays zeroed).
int Deliver(const std::string& path, char* buffer, unsigned size) {
  // Example: a 10-byte path needs size 11 or more; with size 10 this returns 0.
  if (path.size() + 1 > size) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace

void SetDataFolder(const std::string& gbkPath) {
  kiv::MutexLock hold(g_folderMutex);
  g_dataFolder = gbkPath;
}

std::string GetDataFolder() {
  {
    kiv::MutexLock hold(g_folderMutex);
    // The copy is taken under the lock; the default below is built outside it.
    if (!g_dataFolder.empty()) return g_dataFolder;
  }
  char cwd[4096];
  // When the working directory can't be read (for example, longer than 4096 bytes), a relative
  // Data is returned.
  if (!::getcwd(cwd, sizeof cwd)) return "Data";
  return Utf8ToGbk(cwd) + "/Data";
}

int GetCachePath(char* buffer, unsigned size, StockId* id, uint32_t dataType) {
  if (!buffer || size == 0) return 0;
  // Zeroed first, so every early return of 0 leaves an empty string in the buffer.
  std::memset(buffer, 0, size);

  for (const FlatFile& file : kPoolFiles) {
    if (file.type == dataType) {
      const std::string folder = GetDataFolder();
      MakeFolder(folder);
      return Deliver(folder + file.name, buffer, size);
    }
  }
  if (dataType == kDataTypeIncomeRate) {
    if (!id) return 0;
    const uint32_t which = StockCode(*id);
    // Code 3 and above name no file.
    if (which > 2) return 0;
    const std::string folder = GetDataFolder();
    MakeFolder(folder);
    return Deliver(folder + kIncomeRateFiles[which], buffer, size);
  }

  if (!id || !IsAcceptedStockType(dataType)) return 0;
  FillMissingMarket(id);
  std::string path = GetDataFolder();
  MakeFolder(path);

  if (dataType == kDataTypeSector) {
    const uint32_t which = StockCode(*id);
    if (which > 2) return 0;
    path += "/sz";
    MakeFolder(path);  // made here too, so the file can be written at once
    return Deliver(path + kSectorFiles[which], buffer, size);
  }

  const uint32_t market = StockMarket(*id);
  const uint32_t code = StockCode(*id);
  // A code of 0, or one above six digits, gives no path, and so does a market IsValidMarket
  // rejects.
  if (!IsValidMarket(market) || code < 1 || code > 999999) return 0;
  path += '/';
  path += MarketFolderName(market);
  MakeFolder(path);

  for (const StockFile& file : kStockFiles) {
    if (file.type != dataType) continue;
    if (file.folder) {
      path += file.folder;
      MakeFolder(path);
    }
    char name[32];
    // Zero-padded to six digits: code 600 as a day file gives <market folder>/day/000600.day.
    std::snprintf(name, sizeof name, "/%06u%s", code, file.extension);
    return Deliver(path + name, buffer, size);
  }
  return 0;  // accepted types without a file name of their own
}

std::string CachePathOf(StockId* id, uint32_t dataType) {
  char buffer[kCachePathSize];
  // An empty string stands for every failure, including a path that does not fit in kCachePathSize
  // bytes with its terminator.
  if (!GetCachePath(buffer, sizeof buffer, id, dataType)) return std::string();
  return buffer;
}

}  // namespace kiv
