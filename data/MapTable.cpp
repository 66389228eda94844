#include "data/MapTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "data/CachePath.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/DiskFull.h"
#include "platform/sys/Files.h"
#include "platform/sys/Trace.h"

namespace {

void DeleteDamaged(const std::string& gbkPath, const char* why) {
  KivTrace("Bad share memory file %s (%s)\n", gbkPath.c_str(), why);
  ::unlink(kiv::NativePath(gbkPath).c_str());
}

}  // namespace

std::string MapTablePath(const char* fileName) {
  const std::string folder = kiv::GetDataFolder() + "/Pstock";
  kiv::CreateFolders(kiv::NativePath(folder), 0755);
  return folder + "/" + fileName;
}

MapTable::MapTable(size_t recordSize, size_t firstRecordOffset, size_t keyOffset)
    : recordSize_(recordSize), firstRecordOffset_(firstRecordOffset), keyOffset_(keyOffset) {}

MapTable::~MapTable() {
  WaitForOpens();
  Close();
}

int MapTable::Load(const std::string& gbkPath, const std::string& mappingName) {
  kiv::MutexLock loading(loadLock_);
  return LoadHeld(gbkPath, mappingName, StartsEmpty());
}

int MapTable::LoadFresh(const std::string& gbkPath, const std::string& mappingName) {
  kiv::MutexLock loading(loadLock_);
  return LoadHeld(gbkPath, mappingName, true);
}

void MapTable::BeginOpen() {
  kiv::MutexLock hold(lock_);
  ++opensUnderWay_;
}

int MapTable::LoadIfClosed(const std::string& gbkPath, const std::string& mappingName) {
  kiv::MutexLock loading(loadLock_);
  {
    kiv::MutexLock hold(lock_);
    if (mapping_.IsOpen()) return 1;
  }
  return LoadHeld(gbkPath, mappingName, StartsEmpty());
}

void MapTable::EndOpen() {
  kiv::MutexLock hold(lock_);
  if (opensUnderWay_ > 0) --opensUnderWay_;
  if (opensUnderWay_ > 0) return;
  if (!mapping_.IsOpen()) heldAside_.clear();
  // Under the lock: a waiter that wakes may destroy the table at once.
  opensEnded_.notify_all();
}

void MapTable::WaitForOpens() {
  kiv::MutexLock hold(lock_);
  opensEnded_.wait(hold.ForWait(), [this]() KIV_NO_THREAD_SAFETY_ANALYSIS { return opensUnderWay_ == 0; });
}

int MapTable::LoadHeld(const std::string& gbkPath, const std::string& mappingName, bool fresh) {
  {
    kiv::MutexLock hold(lock_);
    CloseLocked();
    path_ = gbkPath;
  }
  const std::string native = kiv::NativePath(gbkPath);
  if (fresh) ::unlink(native.c_str());
  int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      KivTrace("Can't open file %s (%d)\n", gbkPath.c_str(), errno);
      return 0;
    }
    return Open(gbkPath, mappingName, true, kMapFileCapacity);
  }

  unsigned char bytes[sizeof(MapFileHeader)];
  struct stat info;
  const bool statOk = ::fstat(fd, &info) == 0;
  ssize_t got;
  do {
    got = ::pread(fd, bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  // Only bytes that were read can show damage; a failed read keeps the file.
  if (!statOk || got < 0) {
    KivTrace("Can't read file %s (%d)\n", gbkPath.c_str(), errno);
    return 0;
  }
  if (got != static_cast<ssize_t>(sizeof bytes)) {
    DeleteDamaged(gbkPath, "short header");
    return 0;
  }
  const uint32_t version = kiv::LoadLe32(bytes);
  const uint32_t count = kiv::LoadLe32(bytes + 4);
  const uint32_t capacity = kiv::LoadLe32(bytes + 8);
  if (version != kMapFileVersion) {
    DeleteDamaged(gbkPath, "version");
    return 0;
  }
  // Every table has the one fixed capacity: a header that claims another
  // (35 million records would map and walk gigabytes) is damage, refused
  // before anything is mapped.
  if (capacity != kMapFileCapacity) {
    DeleteDamaged(gbkPath, "capacity");
    return 0;
  }
  const uint64_t expected = static_cast<uint64_t>(capacity) * recordSize_ + sizeof bytes;
  if (static_cast<uint64_t>(info.st_size) != expected) {
    DeleteDamaged(gbkPath, "size");
    return 0;
  }
  // A count beyond what the file holds would index past the view.
  const uint64_t fits = (expected - firstRecordOffset_) / recordSize_;
  if (count > capacity || count > fits) {
    DeleteDamaged(gbkPath, "count");
    return 0;
  }
  // A sound file that cannot be mapped (no address space left) is kept.
  return Open(gbkPath, mappingName, false, capacity);
}

int MapTable::Open(const std::string& gbkPath, const std::string& mappingName, bool create, uint32_t capacity) {
  // Made ready aside, without the table's lock: the table's users wait only
  // for the mapping to be put in place.
  kiv::FileMapping mapping;
  const size_t size = static_cast<size_t>(capacity) * recordSize_ + sizeof(MapFileHeader);
  if (!mapping.Open(gbkPath, mappingName, size, create)) {
    KivTrace("Could not create file mapping object (%d).\n", mapping.LastError());
    return 0;
  }
  const uint64_t fits = (size - firstRecordOffset_) / recordSize_;
  const uint32_t limit = static_cast<uint32_t>(fits < capacity ? fits : capacity);
  auto headerCount = [&mapping] { return kiv::LoadLe32(mapping.Data() + 4); };
  // The header and the records in use are written in place from now on:
  // their blocks are made sure of first.
  uint32_t used = create ? 0 : headerCount();
  if (used > limit) used = limit;
  const size_t inUse = firstRecordOffset_ + static_cast<size_t>(used) * recordSize_;
  if (!Reserve(mapping, gbkPath, 0, inUse, create ? 0 : inUse)) {
    if (!mapping.IsOpen()) return 0;
    // A new file kept in memory holds nothing: the next start makes it
    // again rather than find a file without a header.
    if (create) ::unlink(kiv::NativePath(gbkPath).c_str());
  }
  if (create) {
    // The file is new and sparse: its records read as zeros already.
    unsigned char* header = mapping.Data();
    kiv::StoreLe32(header, kMapFileVersion);
    kiv::StoreLe32(header + 4, 0);
    kiv::StoreLe32(header + 8, capacity);
    mapping.Flush(0, sizeof(MapFileHeader));
  }
  uint32_t count = headerCount();
  if (count > limit) count = limit;
  std::map<int32_t, uint32_t> index;
  const unsigned char* records = mapping.Data() + firstRecordOffset_;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t key;
    std::memcpy(&key, records + static_cast<size_t>(i) * recordSize_ + keyOffset_, sizeof key);
    index.emplace(key, i);  // a repeated key keeps its first record
  }

  kiv::MutexLock hold(lock_);
  mapping_.Swap(mapping);
  index_.swap(index);
  limit_ = limit;
  TakeHeldAsideLocked();
  return 1;
}

void MapTable::TakeHeldAsideLocked() {
  // Put while the table was opening: newer than what the file held.
  std::map<int32_t, std::vector<unsigned char>> held;
  held.swap(heldAside_);
  for (const auto& [key, bytes] : held) {
    unsigned char* record = FindOrAddLocked(key);
    if (!record) break;  // full, or closed for want of room
    std::memcpy(record, bytes.data(), recordSize_);
  }
}

bool MapTable::Reserve(kiv::FileMapping& mapping, const std::string& gbkPath, size_t offset, size_t length,
                       size_t inUse) {
  if (mapping.Reserve(offset, length)) return true;
  const int error = mapping.LastError();
  // No block for a store means SIGBUS at the store: the table stays in
  // this process's memory for the session instead, or, when even that is
  // refused, closes.
  if (!mapping.KeepInMemory(inUse)) {
    KivTrace("table %s closed: no room on disk (%d) nor in memory (%d)\n", gbkPath.c_str(), error, mapping.LastError());
    mapping.Close();
    return false;
  }
  if (kiv::IsDiskFullError(error)) {
    kiv::ReportDiskFull(gbkPath, error, "tables kept in memory for this session");
  } else {
    KivTrace("table %s kept in memory for this session: its blocks could not be reserved (%d)\n", gbkPath.c_str(),
             error);
  }
  return false;
}

void MapTable::Close() {
  kiv::MutexLock hold(lock_);
  CloseLocked();
}

void MapTable::CloseLocked() {
  if (mapping_.IsOpen()) mapping_.Flush();
  mapping_.Close();
  index_.clear();
  limit_ = 0;
}

bool MapTable::IsOpen() const {
  kiv::MutexLock hold(lock_);
  return mapping_.IsOpen();
}

uint32_t MapTable::GetCount() const {
  kiv::MutexLock hold(lock_);
  if (!mapping_.IsOpen()) return 0;
  const uint32_t count = ReadHeaderLocked().count;
  return count < limit_ ? count : limit_;
}

uint32_t MapTable::GetLimit() const {
  kiv::MutexLock hold(lock_);
  return limit_;
}

unsigned char* MapTable::RecordAt(uint32_t number) const {
  return mapping_.Data() + firstRecordOffset_ + static_cast<size_t>(number) * recordSize_;
}

MapFileHeader MapTable::ReadHeaderLocked() const {
  const unsigned char* p = mapping_.Data();
  return MapFileHeader{kiv::LoadLe32(p), kiv::LoadLe32(p + 4), kiv::LoadLe32(p + 8)};
}

void MapTable::WriteCountLocked(uint32_t count) { kiv::StoreLe32(mapping_.Data() + 4, count); }

unsigned char* MapTable::FindLocked(int32_t key) {
  if (!mapping_.IsOpen()) {
    if (opensUnderWay_ == 0) return nullptr;
    auto held = heldAside_.find(key);
    return held == heldAside_.end() ? nullptr : held->second.data();
  }
  auto found = index_.find(key);
  return found == index_.end() ? nullptr : RecordAt(found->second);
}

unsigned char* MapTable::FindOrAddLocked(int32_t key) {
  if (!mapping_.IsOpen()) {
    if (opensUnderWay_ == 0) return nullptr;
    auto held = heldAside_.find(key);
    if (held != heldAside_.end()) return held->second.data();
    // As many as the table could take.
    if (heldAside_.size() >= kMapFileCapacity) return nullptr;
    std::vector<unsigned char> record(recordSize_, 0);
    std::memcpy(record.data() + keyOffset_, &key, sizeof key);
    return heldAside_.emplace(key, std::move(record)).first->second.data();
  }
  auto found = index_.find(key);
  if (found != index_.end()) return RecordAt(found->second);
  const uint32_t count = ReadHeaderLocked().count;
  if (count >= limit_) return nullptr;  // full: a new key would write past the view
  const size_t end = static_cast<size_t>(RecordAt(count) - mapping_.Data());
  if (!Reserve(mapping_, path_, end, recordSize_, end)) {
    if (!mapping_.IsOpen()) {
      index_.clear();
      limit_ = 0;
      return nullptr;
    }
  }
  unsigned char* record = RecordAt(count);
  std::memcpy(record + keyOffset_, &key, sizeof key);
  index_.emplace(key, count);
  WriteCountLocked(count + 1);
  return record;
}
