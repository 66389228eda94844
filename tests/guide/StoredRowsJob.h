// The reference window's worker job: reads the stored copy of the stock
// table (CKivStockTable's file) on a worker thread and returns its first
// rows, which RunOnWorker hands back to the window. It works only on the
// values it is given, copied on the UI thread, so the worker never reads
// the window and the window never waits for the worker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/StockTable.h"

namespace kiv {

// At most maxRows rows of the table stored at path (GBK); null when there is
// no usable stored table (the window waits for the served one).
std::unique_ptr<std::vector<StockRecord>> LoadStoredRows(const std::string& path, int maxRows);

}  // namespace kiv
