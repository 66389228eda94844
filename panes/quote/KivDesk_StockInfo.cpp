/*
 * Paints a one-line quote strip for the pane's own stock. At each paint, DrawQuote looks up that
 * stock's BS5Record in the shared order-book table and draws the name, last price and change.
 * DrawColumns then builds five label/value columns through StripColumns and fits them into the
 * width that is left. SetStock opens the table, asks for the finance ratios at once (except for
 * market-50 instruments) and arms the request timer. OnReply stores decoded ratios under lock_
 * from the I/O thread, and DrawQuote holds the read side of that lock while the columns read
 * finance_. Posted snapshots are only kept and counted; a separate repaint timer redraws the
 * strip.
 */
#include "panes/quote/KivDesk_StockInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/DataTypes.h"
#include "net/KivMessages.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteTexts.h"
#include "platform/post/Posting.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

// Grey for the daily-limit suffixes, which DrawColumns clips to their own column.
constexpr COLORREF kLimitColor = 0x888888;

// A value of a column.
struct StripCell {
  std::string text;
  COLORREF color;
  std::string suffix;  // grey text 3 pixels after the value (the limits)
};

// One column: two labels, two values right of the wider label.
struct StripColumn {
  const char* label1;
  const char* label2;
  StripCell value1;
  StripCell value2;
};

// The strip's five columns for the quote of stock: open and previous close
// (a market-50 instrument: its average), high and low with the daily
// limits, volume and amount, float and turnover (open interest and its
// change), the price-to-book and price-to-earnings ratios (the settlement
// prices).
std::array<StripColumn, 5> StripColumns(StockId stock, const BS5Record& quote, int decimals,
                                        const FinanceRatios& finance) {
  const KivUiTheme& theme = UiTheme();
  const bool fifty = IsMarketFifty(stock);
  // A price of 5 or less prints as "--" in the plain text colour; any higher price is coloured
  // against the previous close.
  auto priceCell = [&](int32_t price) -> StripCell {
    if (price <= 5) return {"--", theme.clrText, ""};
    return {PriceText(price, decimals), PriceColor(price, quote.preClose), ""};
  };
  // quote.name is a fixed array that need not end in a NUL, so it is copied into a zero-filled
  // buffer one byte longer before it is passed on as a string.
  char name[sizeof quote.name + 1] = {};
  std::memcpy(name, quote.name, sizeof quote.name);
  // A zeroed record (stock not in the table) carries stock 0, so the limits fall back to the
  // pane's own stock.
  const LimitTexts limits = DailyLimitTexts(name, quote.stock != 0 ? quote.stock : stock, quote.preClose);

  std::array<StripColumn, 5> columns;
  columns[0] = {"开盘:", fifty ? "均价:" : "昨收:", priceCell(quote.open), {}};
  if (fifty) {
    // Average = amount / 100 / volume / 10000; e.g. amount 2,000,000,000 and volume 5000 give
    // 20,000,000 / 5000 / 10000 = 0.4, printed "0.4000". Zero volume gives 0 instead of a division
    // by zero.
    const double average =
        quote.volume != 0 ? (quote.amount / 100.0) / static_cast<double>(quote.volume) / 10000.0 : 0.0;
    columns[0].value2 = {FormatNumber("%.4f", average), theme.clrText, ""};
  } else {
    columns[0].value2 = {PriceText(quote.preClose, decimals), theme.clrText, ""};
  }
  // The limits ride on the high and low cells as suffixes, painted grey after each value and
  // counted into the column's width.
  columns[1] = {"最高:", "最低:", priceCell(quote.high), priceCell(quote.low)};
  columns[1].value1.suffix = limits.up;
  columns[1].value2.suffix = limits.down;
  if (fifty) {
    // Volume is narrowed to int32_t before printing.
    columns[2] = {"总量:",
                  "总额:",
                  {std::to_string(static_cast<int32_t>(quote.volume)), theme.clrHighlight, ""},
                  {FiftyAmountText(quote.amount), theme.clrHighlight, ""}};
    // For these instruments the record's circulating field fills the second row, and no turnover
    // is computed.
    columns[3] = {"持仓:",
                  "仓差:",
                  {std::to_string(quote.openInterest), theme.clrText, ""},
                  {std::to_string(quote.circulating), theme.clrText, ""}};
    // Both settlement prices use 4 decimals whatever decimals the caller passed; the current one
    // comes from the inner field.
    columns[4] = {"结算:",
                  "昨结:",
                  {PriceText(quote.inner, 4), theme.clrText, ""},
                  {PriceText(quote.preClose, 4), theme.clrText, ""}};
  } else {
    columns[2] = {"成交量:",
                  "成交额:",
                  {StripVolumeText(quote.volume), theme.clrHighlight, ""},
                  {StripAmountText(quote.amount), theme.clrHighlight, ""}};
    columns[3] = {"总流通:",
                  "换手:",
                  {StripCirculatingText(quote.circulating), theme.clrText, ""},
                  {TurnoverText(quote.volume, quote.circulating), theme.clrText, ""}};
    columns[4] = {"市净:",
                  "市盈:",
                  {PriceToBookText(finance, quote.stock), theme.clrText, ""},
                  {PriceToEarningsText(finance, quote.stock), theme.clrText, ""}};
  }
  return columns;
}

}  // namespace

// The base class drives kStripRequestTimer in its plain form every kPaneRequestMs; SetStock arms
// it.
CKivDesk_StockInfo::CKivDesk_StockInfo(const QuotePaneServices& services)
    : StockPane(services, {kStripRequestTimer, TimerForm::kPlain, kPaneRequestMs}, TRUE, true) {}

// The window is destroyed in the body, while the fonts, lock and slot it paints with still exist.
CKivDesk_StockInfo::~CKivDesk_StockInfo() { DestroyWindow(); }

int CKivDesk_StockInfo::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  // The repaint timer runs from creation whether or not the pane is shown; Draw decides what
  // appears.
  SetTimer(kStripRepaintTimer, kStripRepaintMs);
  return 0;
}

void CKivDesk_StockInfo::SetStock(StockId stock) {
  // Order matters: the stock is kept and the table opened before any request. The old timer is
  // stopped before the immediate ask so no pending tick asks for the previous stock as well.
  KeepStock(stock);
  OpenTable(Services().books, kShortFairyFile, kShortFairyMapping);
  StopRequestTimer();
  // Market-50 instruments get no immediate ask, and Request skips them too, so their armed timer
  // sends nothing.
  if (!IsMarketFifty(stock)) Request();
  ArmRequestTimer(kPaneFirstRequestMs);
}

void CKivDesk_StockInfo::Request() {
  if (Services().net && !IsMarketFifty(CurrentStock())) RequestStockInfoData(this, *Services().net);
}

// Any reply other than DT_FINANCE only schedules a repaint and counts as handled.
bool CKivDesk_StockInfo::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  if (type != DT_FINANCE) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
  }
  FinanceRatios ratios;
  // Decoding into a local first means a failed decode leaves finance_ untouched and reports false.
  if (!DecodeFinanceReply(reply, ratios)) return false;
  {
    // The write lock covers only the assignment, since the painter holds the read side for the
    // whole of its column drawing.
    ScopedWriteLock write(&lock_);
    finance_ = ratios;
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

LRESULT CKivDesk_StockInfo::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_QUOTE_SNAPSHOT) {
    // AdoptPosted takes ownership of the posted payload; a null payload is dropped quietly.
    std::unique_ptr<BS5Record> record = AdoptPosted<BS5Record>(wParam);
    if (!record) return 0;
    snapshot_.Adopt(std::move(record));  // the replaced one is freed there
    ++snapshotsTaken_;
    // The repaint reads the order-book table, not the snapshot just kept.
    Invalidate(TRUE);
    return 0;
  }
  return StockPane::OnMessage(msg, wParam, lParam);
}

void CKivDesk_StockInfo::OnSize(UINT type, int cx, int cy) {
  // The three fonts are made together on the first size; Draw tests rowFont_ alone, so nothing but
  // the background is painted before then.
  if (!rowFont_.GetSafeHandle()) {
    priceFont_.CreateFontIndirect(&UiTheme().lfLarger);
    nameFont_.CreateFontIndirect(&UiTheme().lfLarge);
    rowFont_.CreateFontIndirect(&UiTheme().lfNormal);
  }
  StockPane::OnSize(type, cx, cy);
}

void CKivDesk_StockInfo::OnTimer(UINT_PTR id) {
  // Only the repaint timer is handled here; every other id, including the request timer, goes to
  // StockPane.
  if (id == kStripRepaintTimer) {
    Invalidate(TRUE);
    return;
  }
  StockPane::OnTimer(id);
}

bool CKivDesk_StockInfo::Draw(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, UiTheme().clrBack);
  if (IsShownFlag() && rowFont_.GetSafeHandle()) DrawQuote(dc, client);
  return true;
}

void CKivDesk_StockInfo::DrawQuote(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, B = client.bottom;
  DrawPaneFrame(dc, client, theme.clrGrid);
  // The pane's own stock's quote: the table's current key is moved by every
  // order book of the program, this strip's stock is its own.
  const StockId stock = CurrentStock();
  // The record is zeroed and keyed by the pane's stock. Without a table, or when Find misses, it
  // stays zeroed and the strip shows its empty values.
  BS5TableRecord stored;
  std::memset(&stored, 0, sizeof stored);
  stored.key = stock;
  if (Services().books) Services().books->Find(stored);
  const BS5Record& quote = stored.record;
  const bool fifty = IsMarketFifty(stock);
  // Market-50 prices use 4 decimals; other stocks use 2 when PriceDecimals says 2, otherwise 3.
  const int decimals = fifty ? 4 : (PriceDecimals(static_cast<int32_t>(StockCode(stock))) == 2 ? 2 : 3);

  // Held until painting ends, covering DrawColumns, which is declared to need the shared side of
  // lock_.
  OldReadLock read(&lock_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  CPen pen(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect selectPen(dc, &pen);
  // The width of six digits in the row font is the unit for placing the price and the first
  // separator.
  int w0 = 0;
  {
    gdi::ScopedSelect font(dc, &rowFont_);
    w0 = dc.GetTextExtent("000000").cx;
  }
  int nameEnd = 0;
  {
    gdi::ScopedSelect font(dc, &nameFont_);
    char name[sizeof quote.name + 1] = {};
    std::memcpy(name, quote.name, sizeof quote.name);
    const std::string shown = fifty ? std::string("50ETF") + name : std::string(name);
    const CSize size = dc.GetTextExtent(shown);
    dc.TextOut(fifty ? L + 10 : L + 20, (T + B) / 2 - size.cy + 2, shown);
    nameEnd = L + 20 + size.cx;
  }
  {
    gdi::ScopedSelect font(dc, &priceFont_);
    // With no trade (last of 5 or less) the previous close is shown in the plain colour instead.
    const bool traded = quote.last > 5;
    const std::string price = PriceText(traded ? quote.last : quote.preClose, decimals);
    dc.SetTextColor(traded ? PriceColor(quote.last, quote.preClose) : theme.clrText);
    const CSize size = dc.GetTextExtent(price);
    const int s1 = L + 80 + 3 * w0;
    // The price is centred between the name's end and s1. E.g. L=0, w0=42 gives s1=206; with
    // nameEnd=120 and a 60-pixel price, x = 326/2 - 30 = 133. A market-50 price starts 8 pixels
    // left of the midpoint instead.
    const int x = fifty ? (nameEnd + s1) / 2 - 8 : (nameEnd + s1) / 2 - size.cx / 2;
    dc.TextOut(x, (T + B) / 2 - size.cy + 2, price);
    const int separator = fifty ? L + 97 + 4 * w0 : s1;
    DrawLine(dc, separator, T, separator, B - 1);
  }
  gdi::ScopedSelect font(dc, &rowFont_);
  // The second line sits 9 pixels below the strip's middle.
  const int y = (T + B) / 2 + 9;
  dc.SetTextColor(theme.clrText);
  const std::string code = fifty ? CodeText(stock) : CodeText(quote.stock);
  const int codeWidth = dc.GetTextExtent(code).cx;
  dc.TextOut(L + 20, y, code);
  const ChangeTexts change = QuoteChangeTexts(quote.last, quote.preClose, decimals);
  dc.SetTextColor(change.sign > 0 ? theme.clrRise : change.sign < 0 ? theme.clrFall : theme.clrText);
  dc.TextOut(L + 40 + codeWidth, y, change.change);
  dc.TextOut(L + 50 + codeWidth + dc.GetTextExtent(change.change).cx, y, change.percent);
  // Where the columns begin depends on the code's width, 15 pixels further right for market-50.
  const int x2 = L + 20 + 3 * codeWidth + (fifty ? 75 : 60);
  DrawLine(dc, x2, T, x2, B - 1);
  DrawColumns(dc, client, x2, quote, decimals);
}

void CKivDesk_StockInfo::DrawColumns(CDC& dc, const CRect& client, int x2, const BS5Record& quote, int decimals) {
  const KivUiTheme& theme = UiTheme();
  const int T = client.top, R = client.right, B = client.bottom;
  const StockId stock = CurrentStock();
  const int h = dc.GetTextExtent("开盘:").cy;
  // The height left after two text rows is split into three equal gaps. E.g. T=0, B=60, h=16 gives
  // g≈9.33, y1=9 and y2=round(18.67+16)=35.
  const double g = (B - 2 * h - T) / 3.0;
  const int y1 = static_cast<int>(std::lround(T + g));
  const int y2 = static_cast<int>(std::lround(T + 2 * g + h));
  const uint32_t code = StockCode(stock);
  const bool wideShanghai = StockMarket(stock) == kMarketShanghai && code >= 500000 && code <= 599999;
  // Shanghai codes 500000–599999 get a wider base column (width over 3.12 instead of 5) for
  // FitStripColumns.
  const double c = (R - x2) / (wideShanghai ? 3.12 : 5.0);
  const std::array<StripColumn, 5> columns = StripColumns(stock, quote, decimals, finance_);

  // What each column needs: its labels, its values after the wider label
  // and the limits after theirs, clear of the next column.
  std::array<int, 5> needs{};
  std::array<int, 5> labelWidths{};
  for (int k = 0; k < 5; ++k) {
    const StripColumn& column = columns[static_cast<size_t>(k)];
    labelWidths[static_cast<size_t>(k)] =
        std::max(dc.GetTextExtent(column.label1).cx, dc.GetTextExtent(column.label2).cx);
    int values = 0;
    for (const StripCell* cell : {&column.value1, &column.value2}) {
      int width = dc.GetTextExtent(cell->text).cx;
      if (!cell->suffix.empty()) width += 3 + dc.GetTextExtent(cell->suffix).cx + 4;
      values = std::max(values, width);
    }
    // Need = 10 left pad + wider label + 4 gap + widest value, where a suffix adds 3 before and 4
    // after it. E.g. label 30, value 40 with a 25-pixel suffix gives 10+30+4+(40+3+25+4) = 116.
    needs[static_cast<size_t>(k)] = 10 + labelWidths[static_cast<size_t>(k)] + 4 + values;
  }
  // Six edges bound five columns: column k runs from edges[k] to edges[k+1].
  const std::array<int, 6> edges = FitStripColumns(x2, c, needs);
  for (int k = 0; k < 5; ++k) {
    const StripColumn& column = columns[static_cast<size_t>(k)];
    const int labelX = edges[static_cast<size_t>(k)] + 10;
    dc.SetTextColor(theme.clrText);
    dc.TextOut(labelX, y1, column.label1);
    dc.TextOut(labelX, y2, column.label2);
    const int labelWidth = labelWidths[static_cast<size_t>(k)];
    int valueX = labelX + labelWidth + 4;
    if (k == 4) {
      // Between the labels and the right edge.
      const int valueWidth = std::max(dc.GetTextExtent(column.value1.text).cx, dc.GetTextExtent(column.value2.text).cx);
      // The last column's values are centred in the space between the label and R, but never left
      // of their usual place. E.g. label end 500, R 600, value 40 gives 500+30=530 rather than
      // 504.
      valueX = std::max(valueX, labelX + labelWidth + (R - (labelX + labelWidth) - valueWidth) / 2);
    }
    for (int row = 0; row < 2; ++row) {
      const StripCell& cell = row == 0 ? column.value1 : column.value2;
      const int y = row == 0 ? y1 : y2;
      dc.SetTextColor(cell.color);
      dc.TextOut(valueX, y, cell.text);
      if (!cell.suffix.empty()) {
        // The limits stay inside their column (a strip too narrow for
        // every column cuts them).
        dc.SetTextColor(kLimitColor);
        const int suffixX = valueX + dc.GetTextExtent(cell.text).cx + 3;
        // The clip rectangle ends 4 pixels before the next column's label, which starts at its
        // edge + 10.
        const CRect column(suffixX, y, edges[static_cast<size_t>(k) + 1] + 10 - 4, y + h + 2);
        // A suffix with no room left is not drawn at all.
        if (column.Width() > 0) {
          dc.ExtTextOut(suffixX, y, ETO_CLIPPED, &column, cell.suffix.c_str(), static_cast<int>(cell.suffix.size()));
        }
      }
    }
  }
}
