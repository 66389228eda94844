// DeskPaneMaker: the program's StockViewPaneMaker. It asks each room's
// maker for the panes of its kinds (so far the quote and analysis panes'
// room, with the view's bitmaps); a kind
// no room makes yet is an empty slot. The sector's member grid is the lists
// room's grade list.
// UI thread; lives as long as the program's stock views.
#pragma once

#include <memory>

#include "panes/maker/QuotePaneMaker.h"
#include "shell/plugins/StockViewPanes.h"

namespace kiv {

class DeskPaneMaker : public StockViewPaneMaker {
 public:
  explicit DeskPaneMaker(QuotePaneMaker quotePanes) : quotePanes_(std::move(quotePanes)) {}
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind,
                                          const UINT (&bitmaps)[kStockViewBitmapCount]) override;
  std::unique_ptr<StockViewIndustryList> MakeIndustryList() override;

 private:
  QuotePaneMaker quotePanes_;
};

}  // namespace kiv
