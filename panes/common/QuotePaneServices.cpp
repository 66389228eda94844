#include "panes/common/QuotePaneServices.h"

namespace kiv {

// Does nothing for a null or already open table; otherwise it loads on the calling thread, unlike
// StockPane::OpenTable.
void OpenPaneTable(MapTable* table, const char* fileName, const char* mappingName) {
  if (table && !table->IsOpen()) table->Load(MapTablePath(fileName), mappingName);
}

}  // namespace kiv
