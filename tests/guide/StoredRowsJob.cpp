#include "tests/guide/StoredRowsJob.h"

#include <algorithm>

namespace kiv {

std::unique_ptr<std::vector<StockRecord>> LoadStoredRows(const std::string& path, int maxRows) {
  CKivStockTable stored;
  if (!stored.LoadFromFile(path)) return nullptr;
  auto rows = std::make_unique<std::vector<StockRecord>>();
  stored.CopyTo(*rows);
  rows->resize(std::min<size_t>(rows->size(), static_cast<size_t>(std::max(maxRows, 0))));
  if (rows->empty()) return nullptr;
  return rows;
}

}  // namespace kiv
