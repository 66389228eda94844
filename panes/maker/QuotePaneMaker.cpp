/*
 * Turns a pane kind into a newly made window, built from the shared services. The three makers
 * form a chain: MakeSidePane swaps in the compact quote strip and the narrow tick pane and passes
 * every other kind on; the bitmap overload makes the analysis panes and the F10 viewer from the
 * view's bitmap slots and passes the rest on; the plain overload makes the four quote panes that
 * need no bitmaps. A kind that none of them handles comes back null from whichever maker was
 * asked. MakeSideDialog and MakeF10Page each wrap one constructor.
 */
#include "panes/maker/QuotePaneMaker.h"

#include "panes/analysis/KIVDesk_FinaAnly.h"
#include "panes/analysis/KIVDesk_GXD.h"
#include "panes/analysis/KIVDesk_JiePan.h"
#include "panes/analysis/KIVDesk_NetFlow.h"
#include "panes/analysis/KIVDesk_ShortFairy.h"
#include "panes/f10/KivDesk_F10Wnd.h"
#include "panes/f10/Kiv_Wnd_F10View.h"
#include "panes/quote/KIVBS5.h"
#include "panes/quote/KIVDesk_Tick.h"
#include "panes/quote/KivDesk_BS20.h"
#include "panes/quote/KivDesk_StockInfo.h"
#include "panes/quote/KivDesk_StockInfo_Market.h"
#include "panes/side/KivDesk_Dlg_Stock.h"
#include "panes/side/KivDesk_StockInfo_Small.h"

namespace kiv {

std::unique_ptr<StockViewPane> QuotePaneMaker::MakePane(StockViewPaneKind kind) const {
  switch (kind) {
    case StockViewPaneKind::kQuoteStrip: return std::make_unique<CKivDesk_StockInfo>(services_);
    case StockViewPaneKind::kOrderBook: return std::make_unique<CKIVBS5>(services_);
    case StockViewPaneKind::kTradeList: return std::make_unique<CKivDesk_BS20>(services_);
    // The same class as the side dialog's tick pane, made here with TRUE where MakeSidePane passes
    // FALSE.
    case StockViewPaneKind::kTickPane: return std::make_unique<CKIVDesk_Tick>(services_, TRUE);
    default: return nullptr;
  }
}

std::unique_ptr<StockViewPane> QuotePaneMaker::MakePane(StockViewPaneKind kind,
                                                        const UINT (&bitmaps)[kStockViewBitmapCount]) const {
  // The view's slots: 0-2 its tab strip, 5-7 the analysis panes' strips.
  const UINT title = bitmaps[0];
  // Only kinds that need a bitmap are made here; the default case hands every other kind to the
  // plain overload, which returns null if it has none either.
  switch (kind) {
    case StockViewPaneKind::kIndexQuote: return std::make_unique<CKivDesk_StockInfo_Market>(services_);
    case StockViewPaneKind::kShortAlerts: return std::make_unique<CKIVDesk_ShortFairy>(services_, title);
    case StockViewPaneKind::kCommentary: return std::make_unique<CKIVDesk_JiePan>(services_, title);
    case StockViewPaneKind::kIndexContribution: return std::make_unique<CKIVDesk_GXD>(services_, title);
    case StockViewPaneKind::kMoneyFlow:
      return std::make_unique<CKIVDesk_NetFlow>(services_, bitmaps[5], bitmaps[6], bitmaps[7]);
    case StockViewPaneKind::kF10Viewer:
      // Slots 0-2 reach the viewer in the order its constructor takes them: normal face, selected
      // face, separator.
      return std::make_unique<CKiv_Wnd_F10View>(bitmaps[0], bitmaps[1], bitmaps[2], services_);
    case StockViewPaneKind::kFinance:
      return std::make_unique<CKIVDesk_FinaAnly>(services_, bitmaps[5], bitmaps[6], bitmaps[7]);
    default: return MakePane(kind);
  }
}

std::unique_ptr<StockViewPane> QuotePaneMaker::MakeSidePane(StockViewPaneKind kind,
                                                            const UINT (&bitmaps)[kStockViewBitmapCount]) const {
  switch (kind) {
    case StockViewPaneKind::kQuoteStrip: return std::make_unique<CKivDesk_StockInfo_Small>(services_);
    case StockViewPaneKind::kTickPane: return std::make_unique<CKIVDesk_Tick>(services_, FALSE);
    // Any kind not swapped here is the view's own pane, so it is built with the dialog's bitmaps
    // in the view's slots.
    default: return MakePane(kind, bitmaps);
  }
}

std::unique_ptr<DeskSideDialog> MakeSideDialog(const StockSideServices& services) {
  return std::make_unique<CKivDesk_Dlg_Stock>(services);
}

std::unique_ptr<DeskPage> MakeF10Page(const std::vector<UINT>& resources, const QuotePaneServices& services) {
  return std::make_unique<CKivDesk_F10Wnd>(resources, services);
}

}  // namespace kiv
