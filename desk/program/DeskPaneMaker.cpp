#include "desk/program/DeskPaneMaker.h"

namespace kiv {

std::unique_ptr<StockViewPane> DeskPaneMaker::MakePane(StockViewPaneKind kind,
                                                      const UINT (&)[kStockViewBitmapCount]) {
  return quotePanes_.MakePane(kind);
}

}  // namespace kiv
