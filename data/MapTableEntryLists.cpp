#include "data/MapTableEntryLists.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace {

// A record is key, head and entries at fixed offsets of its bytes in the
// mapped file; each part is copied in and out with memcpy, never read
// through a pointer cast to the record (a record starts wherever the file's
// layout puts it, aligned or not).
template <class Record>
constexpr size_t kKeyAt = offsetof(Record, key);
template <class Record>
constexpr size_t kHeadAt = offsetof(Record, head);
template <class Record>
constexpr size_t kEntriesAt = offsetof(Record, entries);

// Stores a block into a table record: key, head copied field by field (the
// stored head's bytes its copy leaves stay), entries bounded to the last
// maxEntries. The caller holds the lock and has checked that the block
// holds max(count, 1) entries.
template <class Record, class Head, class Entry>
void StoreBlock(unsigned char* stored, const Head& head, const unsigned char* entries, int maxEntries) {
  static_assert(std::is_trivially_copyable<Record>::value, "a table record is plain bytes");
  std::memcpy(stored + kKeyAt<Record>, &head.stock, sizeof head.stock);
  Head kept;
  std::memcpy(&kept, stored + kHeadAt<Record>, sizeof kept);
  kept.AssignForTable(head);
  const int count = head.count;
  if (count > maxEntries) {
    // Only the newest entries are kept.
    kept.count = static_cast<int16_t>(maxEntries);
    std::memcpy(stored + kEntriesAt<Record>, entries + sizeof(Entry) * (count - maxEntries),
                sizeof(Entry) * maxEntries);
  } else {
    const int n = count > 1 ? count : 1;  // the first entry belongs to every block
    std::memcpy(stored + kEntriesAt<Record>, entries, sizeof(Entry) * n);
  }
  std::memcpy(stored + kHeadAt<Record>, &kept, sizeof kept);
}

template <class Head, class Entry>
bool ReadBlockHead(const void* block, size_t blockBytes, Head* head) {
  if (!block || blockBytes < sizeof(Head) + sizeof(Entry)) return false;
  std::memcpy(head, block, sizeof(Head));
  const size_t entries = head->count > 1 ? static_cast<size_t>(head->count) : 1;
  return blockBytes >= sizeof(Head) + entries * sizeof(Entry);
}

// A copy of head and entries; a count read back beyond the table's limit
// (a damaged file) is clamped, in the copy too, so no reader runs past it.
template <class Record, class Head, class Entry>
EntryListCopy CopyBlock(const unsigned char* stored, int maxEntries) {
  Head head;
  std::memcpy(&head, stored + kHeadAt<Record>, sizeof head);
  int count = head.count;
  if (count < 0) count = 0;
  if (count > maxEntries) count = maxEntries;
  const int n = count >= 2 ? count : 1;
  EntryListCopy copy;
  copy.size = sizeof(Head) + sizeof(Entry) * static_cast<size_t>(n);
  copy.bytes.reset(new unsigned char[copy.size]);
  head.count = static_cast<int16_t>(count);
  std::memcpy(copy.bytes.get(), &head, sizeof head);
  std::memcpy(copy.bytes.get() + sizeof head, stored + kEntriesAt<Record>, sizeof(Entry) * n);
  return copy;
}

}  // namespace

template <class Record, class Head, class Entry, int MaxEntries>
int EntryListTable<Record, Head, Entry, MaxEntries>::PutBlock(const void* block, size_t blockBytes) {
  Head head;
  if (!ReadBlockHead<Head, Entry>(block, blockBytes, &head)) return 0;
  kiv::MutexLock hold(lock_);
  unsigned char* stored = FindOrAddLocked(static_cast<int32_t>(head.stock));
  if (!stored) return 0;
  StoreBlock<Record, Head, Entry>(stored, head, static_cast<const unsigned char*>(block) + sizeof head, kMaxEntries);
  return 1;
}

template <class Record, class Head, class Entry, int MaxEntries>
EntryListCopy EntryListTable<Record, Head, Entry, MaxEntries>::GetCopy(StockId id) {
  kiv::MutexLock hold(lock_);
  const unsigned char* stored = FindLocked(static_cast<int32_t>(id));
  if (!stored) return EntryListCopy();
  return CopyBlock<Record, Head, Entry>(stored, kMaxEntries);
}

template class EntryListTable<TickTableRecord, TickHead, TickEntry, 1000>;
template class EntryListTable<TradeTableRecord, TradeHead, TradeEntry, 1000>;
// Short-signal heads carry no StockId: that table takes no blocks.
template EntryListCopy EntryListTable<ShortTableRecord, ShortSignalHead, ShortSignalEntry, 201>::GetCopy(StockId id);
