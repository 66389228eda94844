/*
 * Keeps the program's settings in a file of fixed-offset little-endian fields, opened as a memory
 * mapping. The file holds a 12-byte header, 80-byte server records with a count and a current
 * index, one further server record, moving-average pairs, two chart option words and a login
 * record. Load checks the first kCheckedBytes with plain reads before mapping. It then opens a
 * matching file as it is, rewrites only the server records when the table's lists no longer hold
 * them, moves a damaged file aside and makes a new one, or makes one when none exists. When the
 * options ask for it, the constructor starts a thread that fetches the server list as JSON and
 * saves it as the CSV that Table() loads; Load waits up to loadWaitMs for it and the destructor
 * waits without limit. The server, average, option and login accessors take mutex_ and return 0
 * while the mapping is closed.
 */
#include "data/Congfig.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/HttpClient.h"
#include "data/IpConfigTable.h"
#include "data/JsonRoot.h"
#include "data/ServerConfig.h"
#include "data/TextConvert.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/DiskFull.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObjects.h"
#include "platform/sys/Trace.h"

namespace {

// Offsets into the file.
constexpr size_t kOffVersion = 0;
constexpr size_t kOffRevision = 2;
constexpr size_t kOffUsed = 4;
constexpr size_t kOffBody = 8;
constexpr size_t kHeaderSize = 12;
// The 1600 bytes from here up to kOffCount hold 80-byte records, room for 20.
constexpr size_t kOffServers = 12;
constexpr size_t kOffCount = 1612;
constexpr size_t kOffCurrent = 1616;
constexpr size_t kOffAux = 1620;
// Each average slot takes 80 bytes: two groups of five 8-byte (period, colour) pairs. The 640
// bytes up to kOffOption0 fit eight slots.
constexpr size_t kOffMA = 1700;
constexpr size_t kOffOption0 = 2340;
constexpr size_t kOffOption1 = 2344;
// The login record takes the 80 bytes up to kUsedEnd.
constexpr size_t kOffLogin = 2348;
// Everything read or written lies before kUsedEnd; the rest of the body, up to kBodyLength, stays
// unwritten.
constexpr size_t kUsedEnd = 2428;
// What Load reads before it maps: header, server table, count, current and
// the further record.
constexpr size_t kCheckedBytes = CCongfig::kCheckedBytes;
static_assert(kOffAux + 80 == kCheckedBytes, "the checked part ends with the further record");

// Server indices are 1-based: index 1 sits at byte 12, index 2 at byte 92.
constexpr size_t ServerOffset(int index) { return kOffServers + 80 * static_cast<size_t>(index - 1); }

// Five (period, colour) pairs written into both groups of every slot of a new file; the last has
// period 0.
const MAPair kDefaultAverages[5] = {{5, 0x0BFFFF}, {10, 0xFF80FF}, {20, 0x00E600}, {30, 0xF4E202}, {0, 0x0000FF}};

// Copies a NUL-terminated text of at most 39 bytes into a 40-byte field.
void CopyText(char (&field)[40], const char* text, size_t length) {
  // The zero fill makes byte 39 and every byte after the copied text NUL, so even a 39-byte text
  // ends within the field.
  std::memset(field, 0, sizeof(field));
  std::memcpy(field, text, length < 39 ? length : 39);
}

// strnlen stops at 40, so a field without a terminator still gives at most 40 bytes.
std::string FieldText(const char (&field)[40]) { return std::string(field, strnlen(field, 40)); }

// Texts longer than 39 bytes are cut, so a record built here carries terminated, zero-padded
// fields.
ServerRecord MakeRecord(const std::string& address, const std::string& label) {
  ServerRecord r;
  CopyText(r.address, address.data(), address.size());
  CopyText(r.label, label.data(), label.size());
  return r;
}

// A stored text that equals a list's text (exact, equal length).
bool SameRecord(const ServerRecord& stored, const std::pair<std::string, std::string>& entry) {
  // Both sides pass through MakeRecord, so a list text longer than 39 bytes matches a stored text
  // that holds its first 39.
  const ServerRecord wanted = MakeRecord(entry.first, entry.second);
  return FieldText(stored.address) == FieldText(wanted.address) && FieldText(stored.label) == FieldText(wanted.label);
}

// At most `max` bytes of UTF-8 text, never cutting a character.
std::string CutUtf8(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  // The loop below steps back over continuation bytes (10xxxxxx), so the cut falls before a
  // character's first byte. Example: a three-byte character at bytes 62-64 with max 63 stops at
  // end 62 and is left out whole.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

CCongfig::CCongfig() : CCongfig(CongfigOptions()) {}

CCongfig::CCongfig(const CongfigOptions& options) : options_(options) {
  // An empty URL in the options is replaced with the server configuration's list URL.
  if (options_.serverListUrl.empty()) options_.serverListUrl = GetServerConfig().ServerListUrl();
  // listThread_ stays null when no thread is started, and WaitForServerList then reports done at
  // once.
  if (options_.startServerListThread) listThread_ = AfxBeginThread(ServerListThread, this);
}

CCongfig::~CCongfig() {
  // The thread reads this object's options: it must be gone first.
  WaitForServerList(INFINITE);
  Close();
}

UINT CCongfig::ServerListThread(void* param) {
  auto* self = static_cast<CCongfig*>(param);
  // Runs on the worker thread and reads options_; that is why the destructor waits for it before
  // anything is torn down.
  FetchServerList(self->options_.serverListUrl, self->IpConfigPath());
  return 0;
}

bool CCongfig::WaitForServerList(DWORD timeoutMs) {
  if (!listThread_) return true;
  // True only when the thread has ended within the timeout; INFINITE waits until it does.
  return WaitForSingleObject(listThread_->m_hThread, timeoutMs) == WAIT_OBJECT_0;
}

// Returns false on an HTTP failure, a body that isn't a JSON object, a missing key or a failed
// write. In each of these cases the CSV on disk is left as it was.
bool CCongfig::FetchServerList(const std::string& url, const std::string& csvPath) {
  std::string body;
  DWORD error = 0;
  if (!HttpGet(url, body, error)) {
    KivTrace("server list %s: error %u\n", url.c_str(), static_cast<unsigned>(error));
    return false;
  }
  const CJsonRoot root(body);
  const nlohmann::json* object = root.Get();
  if (!object || !object->is_object()) return false;
  std::string text;
  // Every key of kIpConfigKeys must be present as a string. One missing key drops the whole list,
  // so a partial CSV is never written.
  for (const char* key : kIpConfigKeys) {
    const std::optional<std::string> value = JsonString(object, key);
    if (!value) return false;
    // Each line is key,value, each side cut to at most 63 bytes of whole UTF-8 characters.
    text += CutUtf8(key, 63) + "," + CutUtf8(*value, 63) + "\n";
  }
  ConvertCodePage(text, false);
  // Replaced atomically, so Table().Load in Load reads either the old file or the new one, not
  // half of one.
  if (!kiv::ReplaceFileAtomically(kiv::NativePath(csvPath), text, 0644)) {
    KivTrace("cannot write %s\n", csvPath.c_str());
    return false;
  }
  return true;
}

std::string CCongfig::IpConfigPath() const {
  return options_.programFolder.empty() ? std::string(kIpConfigFileName)
                                        : options_.programFolder + "/" + kIpConfigFileName;
}

// The options may hand in a table of their own; otherwise the process-wide one is used.
CIpConfigTable& CCongfig::Table() const { return options_.table ? *options_.table : GetIpConfigTable(); }

CongfigFileState CCongfig::CheckHead(const unsigned char* bytes, size_t size, uint64_t fileSize,
                                     const CIpConfigTable& table, size_t* mappedSize) {
  // The header first: nothing after it is read unless it holds.
  if (size < kCheckedBytes) return CongfigFileState::kDamaged;
  // The checks run in this order: enough bytes, version 1, body length, exact file size, count,
  // then current. Any failure gives kDamaged before the server records are looked at.
  const uint32_t body = kiv::LoadLe32(bytes + kOffBody);
  if (kiv::LoadLe16(bytes + kOffVersion) != 1) return CongfigFileState::kDamaged;
  // The body must cover the used part (at least kUsedEnd - 12 = 2416) and stay within kBodyLength.
  // The file must be exactly body + 12 bytes: body 2416 means a 2428-byte file.
  if (body < kUsedEnd - kHeaderSize || body > kBodyLength) return CongfigFileState::kDamaged;
  if (fileSize != uint64_t(body) + kHeaderSize) return CongfigFileState::kDamaged;
  const int32_t count = static_cast<int32_t>(kiv::LoadLe32(bytes + kOffCount));
  const int32_t current = static_cast<int32_t>(kiv::LoadLe32(bytes + kOffCurrent));
  if (count < 0 || count > kMaxServers) return CongfigFileState::kDamaged;
  // With servers stored, current must be 1..count. With none, 0 or 1 is allowed, since a new file
  // with an empty list still stores current 1. Past this, mappedSize takes its value from the
  // header, so Open maps the file at its own length.
  if (count > 0 ? (current < 1 || current > count) : (current < 0 || current > 1)) {
    return CongfigFileState::kDamaged;
  }
  *mappedSize = body + kHeaderSize;

  ServerAddressList data, djg;
  table.GetDataServerList(data);
  table.GetDJGList(djg);
  // Each stored server must equal some entry of the data list. The first that doesn't makes the
  // file kNoLongerOffered, which Load answers by rewriting only the server records.
  for (int i = 1; i <= count; ++i) {
    ServerRecord stored;
    std::memcpy(&stored, bytes + ServerOffset(i), sizeof(stored));
    bool offered = false;
    for (const auto& entry : data) offered = offered || SameRecord(stored, entry);
    if (!offered) return CongfigFileState::kNoLongerOffered;
  }
  ServerRecord aux;
  std::memcpy(&aux, bytes + kOffAux, sizeof(aux));
  // The further record is compared with every entry of the DJG list; an empty list accepts
  // whatever is stored.
  for (const auto& entry : djg) {
    if (!SameRecord(aux, entry)) return CongfigFileState::kNoLongerOffered;
  }
  return CongfigFileState::kMatches;
}

// Reads the checked part with pread instead of mapping, so a short or damaged file is judged
// without being mapped. An open, fstat or pread failure gives kUnreadable with *error set.
CongfigFileState CCongfig::CheckFile(const std::string& nativePath, size_t* mappedSize, int* error) {
  const int fd = kiv::OpenForReading(nativePath);
  if (fd < 0) {
    *error = errno;
    return CongfigFileState::kUnreadable;
  }
  unsigned char bytes[kCheckedBytes];
  size_t have = 0;
  struct stat info;
  bool readable = ::fstat(fd, &info) == 0;
  // Reads until kCheckedBytes are in or the file ends; EINTR retries the same read.
  while (readable && have < sizeof(bytes)) {
    const ssize_t got = ::pread(fd, bytes + have, sizeof(bytes) - have, static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      readable = false;
      *error = errno;
    }
    if (got <= 0) break;  // the end of a short file: its bytes are judged
    have += static_cast<size_t>(got);
  }
  // When fstat failed, no error was stored yet, and errno still holds its cause because close has
  // not run.
  if (!readable && *error == 0) *error = errno;
  ::close(fd);
  if (!readable) return CongfigFileState::kUnreadable;
  // The size from fstat lets CheckHead require the file to be exactly header plus body long.
  return CheckHead(bytes, have, static_cast<uint64_t>(info.st_size), Table(), mappedSize);
}

int CCongfig::Load(const std::string& path, const std::string& mappingName) {
  // The list fetched this run is wanted, but a slow or absent service must
  // not hold up start-up for long.
  WaitForServerList(options_.loadWaitMs);
  // Close first, so a second Load starts unmapped. path_ and mappingName_ are set below before
  // Open uses them.
  Close();
  {
    kiv::MutexLock hold(mutex_);
    path_ = path;
    mappingName_ = mappingName;
    outcome_ = CongfigLoadOutcome::kFailed;
    problem_ = CongfigLoadProblem();
  }
  // The table is loaded before the file is checked, because CheckHead compares with its lists and
  // Open writes from them.
  Table().Load(IpConfigPath());
  const std::string native = kiv::NativePath(path);
  CongfigLoadOutcome outcome = CongfigLoadOutcome::kCreated;
  struct stat info;
  // A stat failure with ENOENT goes on to create the file; any other failure stops Load below.
  if (::stat(native.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      KivTrace("configuration file %s is not a regular file; it is kept\n", path.c_str());
      // Fail records the step and returns 0; the non-regular file is not touched.
      return Fail(CongfigLoadStep::kNotAFile, 0);
    }
    size_t mappedSize = 0;
    int readError = 0;
    const CongfigFileState state = CheckFile(native, &mappedSize, &readError);
    switch (state) {
      case CongfigFileState::kMatches:
      case CongfigFileState::kNoLongerOffered: {
        {
          kiv::MutexLock hold(mutex_);
          // Set before Open(false, ...), which maps exactly this many bytes and ignores its header
          // argument.
          mappedSize_ = mappedSize;
        }
        if (Open(false, CongfigHeader()) != 1) {
          KivTrace("configuration file %s cannot be opened for writing (%d); it is kept\n", path.c_str(),
                   MappingError());
          return Fail(CongfigLoadStep::kWrite, MappingError());
        }
        // The lock is still held for the rewrite, because WriteServersAsCreated uses the mapping
        // directly.
        kiv::MutexLock hold(mutex_);
        // The servers moved, not the user's settings: only the server
        // records follow the list.
        if (state == CongfigFileState::kNoLongerOffered) WriteServersAsCreated();
        outcome_ = state == CongfigFileState::kMatches ? CongfigLoadOutcome::kOpened : CongfigLoadOutcome::kRebuilt;
        return 1;
      }
      case CongfigFileState::kUnreadable:
        KivTrace("configuration file %s cannot be read (%d); it is kept\n", path.c_str(), readError);
        // Swapped for something else between the look and the open.
        return Fail(readError == EINVAL ? CongfigLoadStep::kNotAFile : CongfigLoadStep::kRead, readError);
      case CongfigFileState::kDamaged:
        // Kept aside for whoever wants to look at it; this run gets a new
        // file, so that what the user changes from now on is kept.
        if (::rename(native.c_str(), kiv::NativePath(DamagedFilePath(path)).c_str()) != 0) {
          const int error = errno;
          KivTrace("configuration file %s is damaged and cannot be moved aside (%d)\n", path.c_str(), error);
          return Fail(CongfigLoadStep::kSetAside, error);
        }
        KivTrace("configuration file %s is damaged; moved aside\n", path.c_str());
        // Falls through to the creation below, with kReset as the outcome instead of kCreated.
        outcome = CongfigLoadOutcome::kReset;
        break;
    }
  } else if (errno != ENOENT) {
    // Whether a file is there cannot even be told: nothing is made or lost.
    const int error = errno;
    KivTrace("configuration file %s cannot be reached (%d)\n", path.c_str(), error);
    return Fail(CongfigLoadStep::kReach, error);
  }
  // Header of a new file: version 1, which CheckHead requires on the next Load; revision 1; used
  // length 0 until Open writes kUsedLength; body kBodyLength.
  CongfigHeader header;
  header.version = 1;
  header.revision = 1;
  header.usedLength = 0;
  header.bodyLength = kBodyLength;
  if (Open(true, header) != 1) {
    KivTrace("configuration file %s cannot be made (%d)\n", path.c_str(), MappingError());
    return Fail(CongfigLoadStep::kCreate, MappingError());
  }
  kiv::MutexLock hold(mutex_);
  outcome_ = outcome;
  return 1;
}

// Always returns 0, so callers return Fail(...) as Load's failure value. The step and error can be
// read back through LastLoadProblem.
int CCongfig::Fail(CongfigLoadStep step, int error) {
  kiv::MutexLock hold(mutex_);
  outcome_ = CongfigLoadOutcome::kFailed;
  problem_.step = step;
  problem_.error = error;
  return 0;
}

CongfigLoadOutcome CCongfig::LastLoadOutcome() const {
  kiv::MutexLock hold(mutex_);
  return outcome_;
}

CongfigLoadProblem CCongfig::LastLoadProblem() const {
  kiv::MutexLock hold(mutex_);
  return problem_;
}

// Caller holds mutex_ and the mapping is open. Clears the table through the further record, then
// refills it from the data list in list order (at most kMaxServers). It sets current to 1, writes
// the further record from the DJG list, and flushes the whole part once.
void CCongfig::WriteServersAsCreated() {
  ServerAddressList data, djg;
  Table().GetDataServerList(data);
  Table().GetDJGList(djg);
  constexpr size_t kServerPartEnd = kOffAux + sizeof(ServerRecord);
  std::memset(mapping_.Data() + kOffServers, 0, kServerPartEnd - kOffServers);
  int count = 0;
  for (const auto& entry : data) {
    if (count == kMaxServers) break;
    ++count;
    WriteRecord(ServerOffset(count), MakeRecord(entry.first, entry.second), false);
  }
  Put32(kOffCount, static_cast<uint32_t>(count), false);
  Put32(kOffCurrent, 1, false);
  // With several DJG entries, the last one written is the one that stays.
  for (const auto& entry : djg) WriteRecord(kOffAux, MakeRecord(entry.first, entry.second), false);
  FlushRange(kOffServers, kServerPartEnd - kOffServers);
}

int CCongfig::Open(bool create, const CongfigHeader& header) {
  kiv::MutexLock hold(mutex_);
  if (create) {
    // A body length outside kUsedEnd - 12 .. kBodyLength is refused before anything is mapped.
    if (header.bodyLength < kUsedEnd - kHeaderSize || header.bodyLength > kBodyLength) return 0;
    mappedSize_ = header.bodyLength + kHeaderSize;
  }
  // For an existing file, Load set mappedSize_ from the checked header; below kUsedEnd nothing is
  // mapped.
  if (mappedSize_ < kUsedEnd) return 0;
  // The file holds the login record: the user's alone.
  if (!mapping_.Open(path_, mappingName_, mappedSize_, create, /*ownerOnly=*/true)) {
    std::printf("Could not create file mapping object (%d).\n", mapping_.LastError());
    return 0;
  }
  // Only the used part is written in place: its blocks are made sure of
  // first, since a store that meets a full disk ends the program. When the
  // disk refuses them the store is kept in memory for the session (a file
  // made just now, holding nothing, is removed).
  if (!mapping_.Reserve(0, kUsedEnd)) {
    const int error = mapping_.LastError();
    if (!mapping_.KeepInMemory(create ? 0 : kUsedEnd)) {
      std::printf("Could not create file mapping object (%d).\n", mapping_.LastError());
      mapping_.Close();
      return 0;
    }
    if (create) ::unlink(kiv::NativePath(path_).c_str());
    if (kiv::IsDiskFullError(error)) {
      kiv::ReportDiskFull(path_, error, "the configuration store kept in memory for this session");
    } else {
      KivTrace("configuration store %s kept in memory for this session (%d)\n", path_.c_str(), error);
    }
  }
  ServerAddressList data, djg;
  Table().GetDataServerList(data);
  Table().GetDJGList(djg);
  unsigned char* view = mapping_.Data();
  if (create) {
    // A new file is a hole of zeros; only the used part is written.
    std::memset(view, 0, kUsedEnd);
    kiv::StoreLe16(view + kOffVersion, header.version);
    kiv::StoreLe16(view + kOffRevision, header.revision);
    kiv::StoreLe32(view + kOffUsed, header.usedLength);
    kiv::StoreLe32(view + kOffBody, header.bodyLength);
    FlushRange(0, kHeaderSize);
    // Each slot gets the same five defaults in group 1 (offset 0) and group 2 (offset 40). Slot
    // 0's second pair lies at 1708 and 1748.
    for (int slot = 0; slot < kMASlotCount; ++slot) {
      for (int i = 0; i < 5; ++i) {
        const size_t at = kOffMA + 80 * slot + 8 * i;
        Put32(at, static_cast<uint32_t>(kDefaultAverages[i].period), false);
        Put32(at + 4, kDefaultAverages[i].colour, false);
        Put32(at + 40, static_cast<uint32_t>(kDefaultAverages[i].period), false);
        Put32(at + 44, kDefaultAverages[i].colour, false);
      }
    }
    // One flush covers all slots instead of one per store.
    FlushRange(kOffMA, 80 * kMASlotCount);
    // SetServerLocked raises the count as each index is written, so the count ends at the number
    // of list entries stored, capped at kMaxServers.
    int index = 1;
    for (const auto& entry : data) {
      if (index > kMaxServers) break;
      SetServerLocked(MakeRecord(entry.first, entry.second), index++);
    }
    for (const auto& entry : djg) WriteRecord(kOffAux, MakeRecord(entry.first, entry.second), true);
    Put32(kOffCurrent, 1, true);
  } else {
    // Slot 1 and the count stay; the other slots follow the list, from its
    // last entry (slot 2) towards its second.
    if (data.size() > 1) {
      int index = 2;
      // Example: a list of 4 entries writes entries 3, 2, 1 into slots 2, 3, 4. The loop stops
      // after i = 1 or once slot kMaxServers is filled, so i never wraps below zero.
      for (size_t i = data.size() - 1; i >= 1 && index <= kMaxServers; --i) {
        SetServerLocked(MakeRecord(data[i].first, data[i].second), index++);
      }
    }
    for (const auto& entry : djg) WriteRecord(kOffAux, MakeRecord(entry.first, entry.second), true);
    // Only raises the stored revision, never lowers it.
    if (kiv::LoadLe16(view + kOffRevision) < kProgramRevision) {
      kiv::StoreLe16(view + kOffRevision, kProgramRevision);
      FlushRange(kOffRevision, 2);
    }
  }
  // Written last on both paths, so kOffUsed holds kUsedLength once the layout is in place.
  Put32(kOffUsed, kUsedLength, true);
  return 1;
}

// Returns 0 when nothing is open, so the destructor and Load may call it on a closed object.
int CCongfig::Close() {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  mapping_.Flush();
  mapping_.Close();
  return 1;
}

bool CCongfig::IsOpen() const {
  kiv::MutexLock hold(mutex_);
  return mapping_.IsOpen();
}

int CCongfig::MappingError() const {
  kiv::MutexLock hold(mutex_);
  return mapping_.LastError();
}

// A failed flush is only traced; the stores stay in the mapping.
void CCongfig::FlushRange(size_t offset, size_t length) {
  if (!mapping_.Flush(offset, length)) KivTrace("configuration flush failed (%d)\n", mapping_.LastError());
}

// Get32 and Put32 take no lock: callers hold mutex_ and have an open mapping.
uint32_t CCongfig::Get32(size_t offset) const { return kiv::LoadLe32(mapping_.Data() + offset); }

void CCongfig::Put32(size_t offset, uint32_t value, bool flush) {
  kiv::StoreLe32(mapping_.Data() + offset, value);
  if (flush) FlushRange(offset, 4);
}

ServerRecord CCongfig::ReadRecord(size_t offset) const {
  ServerRecord r;
  std::memcpy(&r, mapping_.Data() + offset, sizeof(r));
  // The stored texts end within their fields, whatever the file holds.
  r.address[39] = 0;
  // Each record is rebuilt through MakeRecord, so every stored field is zero-padded and
  // terminated, whatever the caller passed.
  r.label[39] = 0;
  return r;
}

void CCongfig::WriteRecord(size_t offset, const ServerRecord& record, bool flush) {
  const ServerRecord clean = MakeRecord(FieldText(record.address), FieldText(record.label));
  std::memcpy(mapping_.Data() + offset, &clean, sizeof(clean));
  if (flush) FlushRange(offset, sizeof(clean));
}

// Caller holds mutex_. A write past the count raises the count to the index: index 5 with count 2
// makes the count 5.
int CCongfig::SetServerLocked(const ServerRecord& record, int index) {
  if (index < 1 || index > kMaxServers) return 0;
  WriteRecord(ServerOffset(index), record, true);
  if (static_cast<int32_t>(Get32(kOffCount)) < index) Put32(kOffCount, static_cast<uint32_t>(index), true);
  return 1;
}

// Advances the current index and returns the record it now points at, storing the new index at
// once.
int CCongfig::NextServer(ServerRecord& out) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  const int32_t count = static_cast<int32_t>(Get32(kOffCount));
  const int32_t current = static_cast<int32_t>(Get32(kOffCurrent));
  if (count < 1 || count > kMaxServers) return 0;
  // A current index out of range restarts at the first server.
  const int32_t next = (current >= 1 && current < count) ? current + 1 : 1;
  Put32(kOffCurrent, static_cast<uint32_t>(next), true);
  out = ReadRecord(ServerOffset(next));
  return 1;
}

int CCongfig::GetCurrentServer(ServerRecord& out) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  const int32_t count = static_cast<int32_t>(Get32(kOffCount));
  const int32_t current = static_cast<int32_t>(Get32(kOffCurrent));
  // Unlike NextServer, an out-of-range current is reported as failure instead of being reset.
  if (count > kMaxServers || current < 1 || current > count) return 0;
  out = ReadRecord(ServerOffset(current));
  return 1;
}

int CCongfig::GetServer(ServerRecord& out, int index) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  const int32_t count = static_cast<int32_t>(Get32(kOffCount));
  if (index < 1 || index > count || index > kMaxServers) return 0;
  out = ReadRecord(ServerOffset(index));
  return 1;
}

int CCongfig::GetServerCount() const {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  const int32_t count = static_cast<int32_t>(Get32(kOffCount));
  // Clamped to 0..kMaxServers, whatever the file stores.
  return count < 0 ? 0 : (count > kMaxServers ? kMaxServers : count);
}

int CCongfig::SetServerAt(const ServerRecord& record, int index) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen() || index < 1 || index > kMaxServers) return 0;
  WriteRecord(ServerOffset(index), record, true);
  // Writing a server here also makes it the current one.
  Put32(kOffCurrent, static_cast<uint32_t>(index), true);
  // The current server is always a stored one.
  if (static_cast<int32_t>(Get32(kOffCount)) < index) Put32(kOffCount, static_cast<uint32_t>(index), true);
  return 1;
}

int CCongfig::SetServer(const ServerRecord& record, int index) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  return SetServerLocked(record, index);
}

int CCongfig::GetAuxServer(ServerRecord& out) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  out = ReadRecord(kOffAux);
  return 1;
}

int CCongfig::SetAuxServer(const ServerRecord& record) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  // Not flushed here, unlike SetServerAt; the bytes stay in the mapping until Close flushes it.
  WriteRecord(kOffAux, record, false);
  return 1;
}

// table is indexed by slot - 1, and only the chosen group of that slot is filled.
int CCongfig::GetMAParams(MASlot table[kMASlotCount], int group, int slot) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen() || group < 1 || group > 20) return 0;
  // Groups 3 to 20 are accepted and do nothing, returning 1 without touching table or file.
  if (group > 2) return 1;
  if (slot < 1 || slot > kMASlotCount) return 0;
  // Group 1 reads the slot's first 40 bytes and group 2 the next 40: slot 2, group 2 starts at
  // 1700 + 80 + 40 = 1820.
  MAPair* pairs = group == 1 ? table[slot - 1].group1 : table[slot - 1].group2;
  const size_t at = kOffMA + 80 * static_cast<size_t>(slot - 1) + (group == 1 ? 0 : 40);
  for (int i = 0; i < 5; ++i) {
    pairs[i].period = static_cast<int32_t>(Get32(at + 8 * i));
    pairs[i].colour = Get32(at + 8 * i + 4);
  }
  return 1;
}

int CCongfig::SetMAParams(const MASlot table[kMASlotCount], int group, int slot) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen() || group < 1 || group > 20) return 0;
  if (group > 2) return 1;
  if (slot < 1 || slot > kMASlotCount) return 0;
  const MAPair* pairs = group == 1 ? table[slot - 1].group1 : table[slot - 1].group2;
  const size_t at = kOffMA + 80 * static_cast<size_t>(slot - 1) + (group == 1 ? 0 : 40);
  for (int i = 0; i < 5; ++i) {
    Put32(at + 8 * i, static_cast<uint32_t>(pairs[i].period), false);
    Put32(at + 8 * i + 4, pairs[i].colour, false);
  }
  // One flush covers the 40 bytes of the group written.
  FlushRange(at, 40);
  return 1;
}

int CCongfig::GetKLineOption0(uint32_t& out) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  out = Get32(kOffOption0);
  return 1;
}

int CCongfig::SetKLineOption0(uint32_t value) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  Put32(kOffOption0, value, true);
  return 1;
}

int CCongfig::GetKLineOption1(uint32_t& out) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  out = Get32(kOffOption1);
  return 1;
}

int CCongfig::SetKLineOption1(uint32_t value) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  Put32(kOffOption1, value, true);
  return 1;
}

int CCongfig::SetLoginRecord(const LoginRecord& record) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  LoginRecord clean;
  // Each text is cut to 39 bytes and zero-padded. The record is not flushed here and reaches the
  // file when Close flushes the mapping.
  CopyText(clean.password, record.password, strnlen(record.password, 40));
  CopyText(clean.userName, record.userName, strnlen(record.userName, 40));
  std::memcpy(mapping_.Data() + kOffLogin, &clean, sizeof(clean));
  return 1;
}

int CCongfig::GetLoginRecord(LoginRecord& out) {
  kiv::MutexLock hold(mutex_);
  if (!mapping_.IsOpen()) return 0;
  std::memcpy(&out, mapping_.Data() + kOffLogin, sizeof(out));
  // Terminated at byte 39, so a full or damaged field can't run past its 40 bytes for the caller.
  out.userName[39] = 0;
  out.password[39] = 0;
  return 1;
}

// Gives 1, 2 or 3 for three fixed labels, compared with strcasecmp; any other label gives 0.
int CCongfig::ServerLabelKind(const ServerRecord& record) {
  const std::string label = FieldText(record.label);
  if (strcasecmp(label.c_str(), "上海电信一") == 0) return 1;
  if (strcasecmp(label.c_str(), "上海联通二") == 0) return 2;
  if (strcasecmp(label.c_str(), "上海电信二") == 0) return 3;
  return 0;
}
