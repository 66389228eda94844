/*
 * Stores and fetches the fixed-size records of the mapped tables under each table's lock. A
 * record's bytes are found by their key word through FindLocked or FindOrAddLocked, copied out of
 * the mapping into a local value, changed there and copied back whole. Because the local copy
 * starts from the stored bytes, any bytes that a record type's Assign does not write keep what the
 * file held. KivMapShortFairy also keeps a current key, set by SetStock and read by GetCurrent
 * under the same lock as its records.
 */
#include "data/MapTables.h"

#include <cstring>
#include <type_traits>

namespace {

// A record's bytes in the mapped file, copied out and back whole: the file
// is never read through a pointer cast to the record (a record starts
// wherever the file's layout puts it, aligned or not).
template <class Record>
Record CopyOut(const unsigned char* bytes) {
  static_assert(std::is_trivially_copyable<Record>::value, "a table record is plain bytes");
  Record record;
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

template <class Record>
void CopyIn(unsigned char* bytes, const Record& record) {
  std::memcpy(bytes, &record, sizeof record);
}

}  // namespace

template <class Record>
int KeyedRecordTable<Record>::Put(const Record& record) {
  kiv::MutexLock hold(lock_);
  // A null result means the table is closed or holds no room for another key, and nothing is
  // written.
  unsigned char* bytes = FindOrAddLocked(static_cast<int32_t>(record.key));
  if (!bytes) return 0;
  // The stored bytes that the record's copy leaves (its gaps) stay.
  Record stored = CopyOut<Record>(bytes);
  // Assign copies every field but key, so the key is set here for a newly added record.
  stored.key = record.key;
  stored.Assign(record);
  CopyIn(bytes, stored);
  return 1;
}

template <class Record>
int KeyedRecordTable<Record>::Get(Record& record) {
  kiv::MutexLock hold(lock_);
  const unsigned char* bytes = FindLocked(static_cast<int32_t>(record.key));
  if (!bytes) return 0;
  const Record stored = CopyOut<Record>(bytes);
  // The caller's record is written only after the key was found, so a 0 return leaves it as it
  // was.
  record.Assign(stored);
  record.key = stored.key;
  return 1;
}

template class KeyedRecordTable<MarketRecord>;
template class KeyedRecordTable<NetFlowRecord>;

void KivMapShortFairy::SetStock(const StockId* id) {
  // A null id or a word whose code part is 0 is ignored, and the previous current key stays.
  if (!id || StockCode(*id) == 0) return;
  kiv::MutexLock hold(lock_);
  current_ = *id;
}

StockId KivMapShortFairy::GetCurrentStock() const {
  kiv::MutexLock hold(lock_);
  return current_;
}

int KivMapShortFairy::Find(BS5TableRecord& record) {
  kiv::MutexLock hold(lock_);
  return CopyStoredLocked(static_cast<int32_t>(record.key), record);
}

int KivMapShortFairy::GetCurrent(BS5TableRecord& record) {
  kiv::MutexLock hold(lock_);
  // current_ starts at 0, so before any SetStock this looks up key 0.
  return CopyStoredLocked(static_cast<int32_t>(current_), record);
}

int KivMapShortFairy::CopyStoredLocked(int32_t key, BS5TableRecord& record) {
  const unsigned char* bytes = FindLocked(key);
  if (!bytes) return 0;
  const BS5TableRecord stored = CopyOut<BS5TableRecord>(bytes);
  record.key = stored.key;
  record.record.Assign(stored.record);
  return 1;
}

int KivMapShortFairy::Put(const BS5TableRecord& record) {
  kiv::MutexLock hold(lock_);
  unsigned char* bytes = FindOrAddLocked(static_cast<int32_t>(record.key));
  if (!bytes) return 0;
  BS5TableRecord stored = CopyOut<BS5TableRecord>(bytes);
  stored.key = record.key;
  stored.record.Assign(record.record);
  CopyIn(bytes, stored);
  return 1;
}

int KivMapTG::Put(const TGTableRecord& record) {
  kiv::MutexLock hold(lock_);
  unsigned char* bytes = FindOrAddLocked(static_cast<int32_t>(record.key));
  if (!bytes) return 0;
  // The whole record, key word included, replaces the stored bytes; no Assign step keeps any old
  // bytes.
  CopyIn(bytes, record);
  return 1;
}
