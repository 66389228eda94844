// The order book's reply handling, shared by the two windows that ask for
// the quote with five levels: the order book (CKIVBS5) and the compact
// quote panel (CKivDesk_StockInfo_Small). It touches exactly what this
// interface offers of its target: the stock it shows, its snapshot slot
// and the host it reports to.
//
// HandleBookRecord stores the decoded record under the stock it names,
// posts a heap copy to the host as WM_KIV_BS5_UPDATED, then publishes the
// target's own stock's stored record: into the target's snapshot, and as a
// heap copy to the host as WM_KIV_QUOTE_SNAPSHOT. A reply for a stock the
// target has left so updates the table but not the target's picture.
// Runs on the network I/O thread (or the UI thread for a market-50 text):
// it posts and invalidates, nothing more.
#pragma once

#include "data/BS5Record.h"
#include "data/MapTables.h"
#include "platform/post/Posting.h"

namespace kiv {

class BookSnapshotTarget {
 public:
  virtual ~BookSnapshotTarget() = default;
  // The stock the target shows now (readable from any thread).
  virtual StockId SnapshotStock() const = 0;
  // Replaces the target's snapshot with record, under the target's lock,
  // and invalidates the target.
  virtual void StoreSnapshot(const BS5Record& record) = 0;
  // The window the two messages go to (the target's host); null: none.
  virtual HWND SnapshotHost() const = 0;
};

void HandleBookRecord(const BS5Record& record, KivMapShortFairy* table, BookSnapshotTarget& target);

// The target's stock's stored record (all zero when absent), made the
// table's current one, into the target and posted to its host.
void PublishSnapshot(KivMapShortFairy* table, BookSnapshotTarget& target);

}  // namespace kiv
