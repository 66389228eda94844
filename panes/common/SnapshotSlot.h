// SnapshotSlot: a quote pane's kept order-book snapshot, behind its own
// reader/writer lock: filled by the book's reply handling (a copy, on the
// I/O thread) or taken over from the host's WM_KIV_QUOTE_SNAPSHOT payload
// (on the UI thread), read by the painter as a copy. Empty until the first.
#pragma once

#include <memory>

#include "data/BS5Record.h"
#include "net/KivRWLock.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

class SnapshotSlot {
 public:
  // Copies record in (the slot is made on the first).
  void Store(const BS5Record& record);
  // Keeps record, freeing the one it replaces; a null record changes nothing.
  void Adopt(std::unique_ptr<BS5Record> record);
  // Empty again, as before the first (a stock change).
  void Clear();
  // False while empty.
  bool Copy(BS5Record& out) const;

 private:
  mutable CKivRWLock lock_;
  std::unique_ptr<BS5Record> record_ KIV_GUARDED_BY(lock_);
};

}  // namespace kiv
