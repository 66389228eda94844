#include "platform/sys/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/GbkText.h"
#include "platform/sys/RegistryStore.h"
#include "platform/sys/ThreadSafety.h"

namespace {

using kiv::registry::JoinPath;
using kiv::registry::kMaxStoreBytes;
using kiv::registry::ParseStore;
using kiv::registry::SerialiseStore;
using kiv::registry::Store;
using kiv::registry::StoredKey;
using kiv::registry::StoredValue;

// ---- Location of the store ----

std::string ConfigHome() {
  // XDG: a relative XDG_CONFIG_HOME is to be ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return std::string(found->pw_dir) + "/.config";
  }
  return std::string();
}

// ---- Process-wide state: the open handles and the file override ----

struct OpenKey {
  std::string path;
  REGSAM access = 0;
};

// What tells one version of the store's file from another: a writer
// replaces the file (a new inode), and any change moves its times.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedNs = 0;
  long long changedNs = 0;

  static FileStamp Of(const std::string& path) {
    FileStamp stamp;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changedNs = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
  }
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modifiedNs == o.modifiedNs && changedNs == o.changedNs;
  }
};

// How recent a change may be for a read of the file to be trusted until its
// stamp changes: more than the coarsest file-system clock tick (2 s).
constexpr long long kRacyNs = 3000000000LL;

struct Registry {
  kiv::Mutex mutex;
  std::string testFile KIV_GUARDED_BY(mutex);
  std::unordered_map<uintptr_t, OpenKey> handles KIV_GUARDED_BY(mutex);
  uintptr_t nextHandle KIV_GUARDED_BY(mutex) = 0x100;
  // The store as last read, and the version of the file it came from: the
  // file is read and parsed again only when it changed (a write of ours or
  // of another process), not on every call.
  Store cache KIV_GUARDED_BY(mutex);
  bool cacheValid KIV_GUARDED_BY(mutex) = false;
  bool cacheWhole KIV_GUARDED_BY(mutex) = false;
  // The file had changed just before it was read: a change within the same
  // tick of the file system's clock, of the same size, written in place,
  // would show the same stamp, so such a read is not trusted for long.
  bool cacheRacy KIV_GUARDED_BY(mutex) = false;
  std::string cachePath KIV_GUARDED_BY(mutex);
  FileStamp cacheStamp KIV_GUARDED_BY(mutex);

  std::string FilePath() KIV_REQUIRES(mutex) {
    if (!testFile.empty()) return testFile;
    std::string home = ConfigHome();
    return home.empty() ? std::string() : home + "/kivdesk/registry.ini";
  }

  // Reads the store into *store: empty when there is no file, what its
  // first part yields when it is larger than kMaxStoreBytes or holds more
  // than kMaxStoreKeys keys. False unless
  // the file was read whole (or is missing): a file that cannot be opened
  // or read, or only in part, says nothing about its values, and a write
  // must leave it as it is rather than replace it with less.
  bool Load(Store* store) KIV_REQUIRES(mutex) {
    *store = Store();
    const std::string path = FilePath();
    if (path.empty()) return true;
    try {
      std::string content;
      bool cut = false;
      // This process's last store, while the file writer still writes it.
      if (kiv::FileWriter::Shared().Latest(path, &content)) {
        *store = ParseStore(content, false);
        return !store->keysCut;
      }
      if (!kiv::ReadWholeFile(path, &content, kMaxStoreBytes, &cut)) {
        struct stat info;
        return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
      }
      *store = ParseStore(content, cut);
      // More keys than the bound: read in part, as a file beyond its size.
      return !cut && !store->keysCut;
    } catch (const std::exception&) {
      *store = Store();
      return false;
    }
  }

  // The current store (read again only when the file changed); *whole as
  // Load says. Changes made to it are written with SaveCurrent.
  Store& Current(bool* whole) KIV_REQUIRES(mutex) {
    const std::string path = FilePath();
    // Stamped before the read: a change while reading makes the next call
    // read again.
    const FileStamp stamp = FileStamp::Of(path);
    if (!cacheValid || cacheRacy || path != cachePath || !(stamp == cacheStamp)) {
      cacheWhole = Load(&cache);
      cachePath = path;
      cacheStamp = stamp;
      cacheValid = true;
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      const long long recent = now.tv_sec * 1000000000LL + now.tv_nsec - kRacyNs;
      cacheRacy = stamp.exists && stamp.modifiedNs >= recent;
    }
    if (whole) *whole = cacheWhole;
    return cache;
  }

  // Writes the current store. Whatever happened, the next call reads the
  // file again: one read per change.
  bool SaveCurrent() KIV_REQUIRES(mutex) {
    const bool saved = Save(cache);
    cacheValid = false;
    return saved;
  }

  bool Save(const Store& store) KIV_REQUIRES(mutex) {
    std::string path = FilePath();
    if (path.empty()) return false;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !kiv::CreateFolders(path.substr(0, slash), 0700)) {
      return false;
    }
    // Written by the file writer, off the caller's thread (a slow disk
    // never holds a window), through a temporary file and a rename.
    kiv::FileWriter::Shared().Write(path, SerialiseStore(store), 0600);
    return true;
  }

  // The key path of a handle; false for a handle that is not open.
  bool Resolve(HKEY key, OpenKey* out) KIV_REQUIRES(mutex) {
    uintptr_t id = reinterpret_cast<uintptr_t>(key);
    if (key == HKEY_CURRENT_USER) {
      *out = OpenKey{std::string(), KEY_ALL_ACCESS};
      return true;
    }
    auto it = handles.find(id);
    if (it == handles.end()) return false;
    *out = it->second;
    return true;
  }

  HKEY Open(const std::string& path, REGSAM access) KIV_REQUIRES(mutex) {
    uintptr_t id = nextHandle++;
    if (id == reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER)) id = nextHandle++;
    handles[id] = OpenKey{path, access};
    return reinterpret_cast<HKEY>(id);
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string_view ValueName(const char* name) { return name ? name : ""; }

// The first steps of every call on a key's values, the registry locked: the
// handle resolved and checked for the access the call needs, the store
// loaded. Status() is ERROR_SUCCESS when the call may go on.
class ValueCall {
 public:
  ValueCall(Registry& registry, HKEY key, REGSAM needed) KIV_REQUIRES(registry.mutex) {
    if (!registry.Resolve(key, &open_)) {
      status_ = ERROR_INVALID_HANDLE;
    } else if (!(open_.access & needed)) {
      status_ = ERROR_ACCESS_DENIED;
    } else {
      bool whole = false;
      store_ = &registry.Current(&whole);
      // A change is saved over the whole store: it must have been read whole.
      if ((needed & KEY_SET_VALUE) && !whole) status_ = ERROR_CANTWRITE;
    }
  }
  LONG Status() const { return status_; }
  const std::string& Path() const { return open_.path; }
  Store& TheStore() { return *store_; }

 private:
  OpenKey open_;
  Store* store_ = nullptr;
  LONG status_ = ERROR_SUCCESS;
};

// The end of a call that changed a key's values: the store written.
LONG SaveValues(Registry& registry) KIV_REQUIRES(registry.mutex) {
  return registry.SaveCurrent() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  OpenKey parent;
  if (!registry.Resolve(key, &parent)) return ERROR_INVALID_HANDLE;
  std::string path = JoinPath(parent.path, subKey ? subKey : "");
  if (!registry.Current(nullptr).Exists(path)) return ERROR_FILE_NOT_FOUND;
  *result = registry.Open(path, access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options, REGSAM access,
                     const void* securityAttributes, PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  OpenKey parent;
  if (!registry.Resolve(key, &parent)) return ERROR_INVALID_HANDLE;
  std::string path = JoinPath(parent.path, subKey ? subKey : "");
  bool whole = false;
  Store& store = registry.Current(&whole);
  bool existed = store.Exists(path);
  if (!existed) {
    if (!whole) return ERROR_CANTWRITE;
    store.FindOrAdd(path);
    if (!registry.SaveCurrent()) return ERROR_CANTWRITE;
  }
  *result = registry.Open(path, access);
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  ValueCall call(registry, key, KEY_QUERY_VALUE);
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  StoredKey* stored = call.TheStore().Find(call.Path());
  StoredValue* value = stored ? stored->Find(ValueName(valueName)) : nullptr;
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  DWORD needed = static_cast<DWORD>(value->data.size());
  if (!dataSize) return ERROR_SUCCESS;
  if (data) {
    if (*dataSize < needed) {
      *dataSize = needed;
      return ERROR_MORE_DATA;
    }
    if (needed > 0) std::memcpy(data, value->data.data(), needed);
  }
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
  if (!data && dataSize > 0) return ERROR_INVALID_PARAMETER;
  if (dataSize > KIV_REGISTRY_MAX_VALUE_BYTES) return ERROR_INVALID_PARAMETER;
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  ValueCall call(registry, key, KEY_SET_VALUE);
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  StoredKey& stored = call.TheStore().FindOrAdd(call.Path());
  std::string bytes(reinterpret_cast<const char*>(data), dataSize);
  stored.Set(StoredValue{std::string(ValueName(valueName)), type, std::move(bytes)});
  return SaveValues(registry);
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  ValueCall call(registry, key, KEY_SET_VALUE);
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  StoredKey* stored = call.TheStore().Find(call.Path());
  if (!stored) return ERROR_FILE_NOT_FOUND;
  if (!stored->Remove(ValueName(valueName))) return ERROR_FILE_NOT_FOUND;
  return SaveValues(registry);
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  return registry.handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace kiv {

std::string RegistryFilePath() {
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  return registry.FilePath();
}

void SetRegistryFileForTesting(const char* nativePath) {
  Registry& registry = TheRegistry();
  kiv::MutexLock lock(registry.mutex);
  registry.testFile = nativePath ? nativePath : "";
}

}  // namespace kiv
