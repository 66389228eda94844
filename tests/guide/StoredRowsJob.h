// The reference list's worker job: reads the stored copy of the stock table
// (CKivStockTable's file) on a worker thread and returns its first rows,
// which RunOnWorker hands back to the list. It works only on the values it
// is given, copied on the UI thread, so the worker never reads the window
// and the window never waits for the worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/StockTable.h"

namespace kiv {

// What the job read, and for which of the list's keys it was asked.
struct StoredRows {
  int32_t asked = 0;
  std::vector<StockRecord> rows;
};

// At most maxRows rows of the table stored at path (GBK), for key `asked`;
// no rows when there is no usable stored table (the list then keeps what it
// shows).
std::unique_ptr<StoredRows> LoadStoredRows(const std::string& path, int maxRows, int32_t asked);

}  // namespace kiv
