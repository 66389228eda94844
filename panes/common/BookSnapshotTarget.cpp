/*
 * Handles an order-book reply. The record is stored under the stock it names and a copy is posted
 * to the host. Then the target's own stock's record is looked up again and published, and it may
 * differ from the record just stored.
 */
#include "panes/common/BookSnapshotTarget.h"

#include <cstring>
#include <memory>

#include "net/KivMessages.h"
#include "platform/post/Posting.h"

namespace kiv {

namespace {
// Each posted message carries its own heap copy, handed over by PostOwned.
std::unique_ptr<BS5Record> HeapCopy(const BS5Record& record) {
  auto copy = std::make_unique<BS5Record>();
  copy->Assign(record);
  return copy;
}
}  // namespace

void PublishSnapshot(KivMapShortFairy* table, BookSnapshotTarget& target) {
  BS5TableRecord found;
  // Zeroed so that a null table or an absent stock publishes an all-zero record.
  std::memset(&found, 0, sizeof found);
  found.key = target.SnapshotStock();
  if (table) {
    table->SetStock(&found.key);
    table->Find(found);
  }
  target.StoreSnapshot(found.record);
  // The target's snapshot is stored even when it has no host to post to.
  if (HWND host = target.SnapshotHost()) PostOwned(host, WM_KIV_QUOTE_SNAPSHOT, HeapCopy(found.record));
}

void HandleBookRecord(const BS5Record& record, KivMapShortFairy* table, BookSnapshotTarget& target) {
  if (table) {
    BS5TableRecord stored;
    std::memset(&stored, 0, sizeof stored);
    stored.key = record.stock;
    stored.record.Assign(record);
    table->Put(stored);
  }
  if (HWND host = target.SnapshotHost()) PostOwned(host, WM_KIV_BS5_UPDATED, HeapCopy(record));
  PublishSnapshot(table, target);
}

}  // namespace kiv
