/*
 * Keeps one record behind a lock. Every access takes the slot's lock: writers the write lock, Copy
 * the read lock.
 */
#include "panes/common/SnapshotSlot.h"

namespace kiv {

void SnapshotSlot::Store(const BS5Record& record) {
  ScopedWriteLock write(&lock_);
  // The first Store allocates the record; later ones assign into the same one.
  if (!record_) record_ = std::make_unique<BS5Record>();
  record_->Assign(record);
}

void SnapshotSlot::Adopt(std::unique_ptr<BS5Record> record) {
  // The null check comes before the lock, leaving any kept record as it was.
  if (!record) return;
  ScopedWriteLock write(&lock_);
  record_ = std::move(record);
}

void SnapshotSlot::Clear() {
  ScopedWriteLock write(&lock_);
  record_.reset();
}

bool SnapshotSlot::Copy(BS5Record& out) const {
  OldReadLock read(&lock_);
  if (!record_) return false;
  out.Assign(*record_);
  return true;
}

}  // namespace kiv
