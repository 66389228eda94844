/*
 * Draws the five ask and five bid levels of the current stock, with the outer and inner volume in
 * a band below them, or for market 50 a remaining-days line. SetStock chooses the stock and starts
 * Request, which fetches a market-50 data URL or sends the binary quote request. OnFetched and
 * OnReply decode the answer and hand it to HandleBookRecord with the books table and this pane.
 * StoreSnapshot keeps a record in snapshot_, from which DrawBook copies a whole record on each
 * paint, while a repaint timer invalidates the pane every kBookRepaintMs.
 */
#include "panes/quote/KIVBS5.h"

#include "net/DataTypes.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteDecoders.h"
#include "panes/model/QuoteTexts.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {
// Ask labels run from the fifth level down to the first, so the best ask is drawn next to the best
// bid.
const char* const kAskLabels[] = {"卖五", "卖四", "卖三", "卖二", "卖一"};
const char* const kBidLabels[] = {"买一", "买二", "买三", "买四", "买五"};
}  // namespace

CKIVBS5::CKIVBS5(const QuotePaneServices& services)
    : StockPane(services, {kBookRequestTimer, TimerForm::kPendingGated, kPaneRequestMs}, TRUE, true) {}

CKIVBS5::~CKIVBS5() { DestroyWindow(); }

int CKIVBS5::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  if (CWnd* parent = GetParent()) host_ = parent->m_hWnd;
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  SetTimer(kBookRepaintTimer, kBookRepaintMs);
  return 0;
}

void CKIVBS5::SetStock(StockId stock) {
  const bool another = ChangesStock(stock);
  if (!TakeStock(stock)) return;
  // A new stock drops the old book at once, so the old figures are not painted under the new
  // stock.
  if (another) {
    snapshot_.Clear();
    Invalidate(TRUE);
  }
  OpenTable(Services().books, kShortFairyFile, kShortFairyMapping);
  SetRequestPending(FALSE);
  StopRequestTimer();
  // A hidden pane sends nothing now and only arms the timer with kPanePendingMs. A shown pane
  // requests at once and then arms kPaneRequestMs.
  if (!IsShownFlag()) {
    ArmRequestTimer(kPanePendingMs);
    return;
  }
  Request();
  ArmRequestTimer(kPaneRequestMs);
}

void CKIVBS5::Request() {
  // Without a network service, a stock outside market 50 is not requested at all.
  if (IsMarketFifty(CurrentStock())) {
    StartFetch(FiftyUrl(8194, ""));
  } else if (Services().net) {
    RequestBS5Quote(this, *Services().net);
  }
}

bool CKIVBS5::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  // Replies of other types return true untouched; only a quote reply that cannot be decoded
  // returns false.
  if (type != DT_QUOTE) return true;
  BS5Record record;
  if (!DecodeBookReply(reply, record)) return false;
  HandleBookRecord(record, Services().books, *this);
  return true;
}

void CKIVBS5::OnFetched(const std::string& body) {
  BS5Record record;
  if (!ParseBookJson(body, record)) return;
  HandleBookRecord(record, Services().books, *this);
}

void CKIVBS5::StoreSnapshot(const BS5Record& record) {
  snapshot_.Store(record);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CKIVBS5::OnSize(UINT type, int cx, int cy) {
  // The font is rebuilt from the theme on each resize, so a changed small font takes effect.
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  StockPane::OnSize(type, cx, cy);
}

void CKIVBS5::OnTimer(UINT_PTR id) {
  if (id == kBookRepaintTimer) {
    Invalidate(TRUE);
    return;
  }
  StockPane::OnTimer(id);
}

bool CKIVBS5::Draw(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, UiTheme().clrBack);
  // Only a shown pane's paint re-enables its requests.
  if (IsShownFlag()) DrawBook(dc, client);
  return true;
}

void CKIVBS5::DrawBook(CDC& dc, const CRect& client) {
  SetRequestPending(FALSE);
  BS5Record book;
  if (!snapshot_.Copy(book)) return;
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  gdi::ScopedSelect font(dc, &font_);
  const CSize glyph = dc.GetTextExtent("卖");
  const int cw = glyph.cx, ch = glyph.cy;
  // Ten rows share the height left after the bottom band of 2 x cw and 16 more pixels. For
  // example, a height of 400 with cw 12 gives a pitch of 36.
  const int pitch = (B - T - 2 * cw - 16) / 10;
  DrawPaneFrame(dc, client, UiTheme().clrGrid);
  {
    CPen pen(PS_SOLID, 1, UiTheme().clrGrid);
    gdi::ScopedSelect select(dc, &pen);
    // The first line halves the space above the band, and the second marks the top of the band.
    DrawLine(dc, L, T + (B - T - 2 * cw) / 2, R - 1, T + (B - T - 2 * cw) / 2);
    DrawLine(dc, L, B - 2 * cw, R - 1, B - 2 * cw);
  }
  dc.SetBkMode(TRANSPARENT);
  const int y0 = T + ch / 3 + 4;
  const StockId stock = CurrentStock();
  const int decimals = PriceDecimalsOf(stock);
  const int middle = L + (R - L) / 2;
  auto drawRow = [&](const char* label, int y, int32_t price, int32_t volume) {
    dc.SetTextColor(UiTheme().clrText);
    dc.TextOut(L + 10, y, label);
    // A price of 0 means an empty level and shows "--"; a volume of 0 does the same.
    if (price == 0) {
      TextCentredAt(dc, middle, y, "--");
    } else {
      dc.SetTextColor(PriceColor(price, book.preClose));
      TextCentredAt(dc, middle, y, PriceText(price, decimals));
    }
    dc.SetTextColor(UiTheme().clrHighlight);
    TextRightAt(dc, R - 11, y, volume == 0 ? std::string("--") : std::to_string(volume));
  };
  for (int k = 0; k < 5; ++k) {
    const BS5Level& ask = book.levels[4 - k];
    drawRow(kAskLabels[k], y0 + k * pitch, ask.askPrice, ask.askVolume);
  }
  for (int k = 0; k < 5; ++k) {
    const BS5Level& bid = book.levels[k];
    // Bids start 8 pixels below where a sixth ask row would stand.
    drawRow(kBidLabels[k], y0 + 5 * pitch + 8 + k * pitch, bid.bidPrice, bid.bidVolume);
  }
  const int bandY = B - (ch + 2 * cw) / 2;
  dc.SetTextColor(UiTheme().clrText);
  const int width = client.Width();
  if (IsMarketFifty(stock)) {
    // Market 50 reads the outer field as the number of days left. These positions are fractions of
    // the width, not offsets from L.
    dc.TextOut(width * 27 / 100, bandY, "存续期");
    dc.TextOut(width * 55 / 100, bandY, "剩余" + std::to_string(book.outer) + "天");
  } else {
    dc.TextOut(L + 10, bandY, "外盘");
    dc.SetTextColor(UiTheme().clrRise);
    TextRightAt(dc, (L + R) / 2 - 10, bandY, OuterText(book.outer));
    dc.SetTextColor(UiTheme().clrText);
    dc.TextOut(L + 10 + (R - L) / 2, bandY, "内盘");
    dc.SetTextColor(UiTheme().clrFall);
    TextRightAt(dc, R - 10, bandY, InnerText(book.inner));
  }
}
