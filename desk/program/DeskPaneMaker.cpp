/*
 * Forwards each pane kind and the view's bitmaps to the quote pane maker, and builds the industry
 * list as the lists room's member grid.
 */
#include "desk/program/DeskPaneMaker.h"

#include "lists/maker/ListPageMaker.h"

namespace kiv {

std::unique_ptr<StockViewPane> DeskPaneMaker::MakePane(StockViewPaneKind kind,
                                                       const UINT (&bitmaps)[kStockViewBitmapCount]) {
  return quotePanes_.MakePane(kind, bitmaps);
}

std::unique_ptr<StockViewIndustryList> DeskPaneMaker::MakeIndustryList() { return MakeMemberGrid(); }

}  // namespace kiv
