#include "desk/program/DeskPaneMaker.h"

#include "lists/grid/KivDesk_List_Grade.h"

namespace kiv {

std::unique_ptr<StockViewPane> DeskPaneMaker::MakePane(StockViewPaneKind kind,
                                                      const UINT (&bitmaps)[kStockViewBitmapCount]) {
  return quotePanes_.MakePane(kind, bitmaps);
}

std::unique_ptr<StockViewIndustryList> DeskPaneMaker::MakeIndustryList() {
  return std::make_unique<CKivDesk_List_Grade>();
}

}  // namespace kiv
