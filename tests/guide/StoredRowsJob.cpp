/*
 * Reads a stored stock table into rows tagged with the asked key and capped at maxRows, where a
 * negative cap counts as 0. An unreadable file yields no rows.
 */
#include "tests/guide/StoredRowsJob.h"

#include <algorithm>

namespace kiv {

std::unique_ptr<StoredRows> LoadStoredRows(const std::string& path, int maxRows, int32_t asked) {
  auto stored = std::make_unique<StoredRows>();
  stored->asked = asked;
  CKivStockTable table;
  if (!table.LoadFromFile(path)) return stored;
  table.CopyTo(stored->rows);
  stored->rows.resize(std::min<size_t>(stored->rows.size(), static_cast<size_t>(std::max(maxRows, 0))));
  return stored;
}

}  // namespace kiv
