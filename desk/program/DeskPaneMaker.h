// DeskPaneMaker: the program's StockViewPaneMaker. Every pane kind of the
// stock view comes from the quote and analysis panes' room, which makes
// each with the view's bitmaps, through its maker; the sector's member grid
// is the lists room's grade list, through the lists room's maker.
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
