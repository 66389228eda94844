/*
 * Shows an index or board quote from the shared market table. Each repaint (every 200 ms) reads
 * the pane's own index record, keeps a copy in shown_ and draws either the eight-row layout or,
 * for market 4, the four-row board layout with a separator and a caption. SetStock works only
 * while shown: it takes the index, opens the table, asks once and arms the one-second request
 * timer. Timer requests go through RequestOnTimer, which hands a heap job to a worker thread.
 * OnReply decodes replies on the I/O thread into the table under the index they name, so the next
 * repaint shows them.
 */
#include "panes/quote/KivDesk_StockInfo_Market.h"

#include <cstring>
#include <memory>

#include "net/DataTypes.h"
#include "panes/common/PaneDrawing.h"
#include "panes/model/AnalysisDecoders.h"
#include "panes/model/AnalysisRules.h"
#include "platform/sys/Thread.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {

constexpr UINT_PTR kMarketRequestTimer = 10125;
constexpr UINT_PTR kMarketRepaintTimer = 10147;
constexpr UINT kMarketRequestMs = 1000;
constexpr UINT kMarketRepaintMs = 200;
// Screen width in pixels below which DrawBoard uses the narrow value padding.
constexpr int kWideScreen = 1400;

struct MarketRow {
  const char* leftLabel;
  const char* rightLabel;
};
// Row k of this table labels the values ValuesOf returns for the same k.
constexpr MarketRow kRows[8] = {{"涨  跌:", "涨  幅:"}, {"开  盘:", "昨  收:"}, {"最  高:", "最  低:"},
                                {"成交量:", "成交额:"}, {"委  买:", "委  卖:"}, {"委  比:", "换  手:"},
                                {"上  涨:", "下  跌:"}, {"平  盘:", "停  盘:"}};

COLORREF AgainstClose(int64_t value, int32_t preClose) {
  const KivUiTheme& theme = UiTheme();
  return value > preClose ? theme.clrRise : value < preClose ? theme.clrFall : theme.clrLevel;
}

// The values of row k (0-based) and their colours, in either layout.
struct RowValues {
  std::string left, right;
  COLORREF leftColour, rightColour;
};

// board switches the prices, volume and amount to the board text forms. Otherwise prices are
// thousandths printed with 2 decimals, e.g. 3215670 gives "3215.67".
RowValues ValuesOf(const MarketRecord& r, int k, bool board) {
  const KivUiTheme& theme = UiTheme();
  auto price = [&](int32_t v) { return board ? BoardPriceText(v) : FormatNumber("%.2f", v / 1000.0); };
  switch (k) {
    case 0:
      // The change is taken in double before subtracting; e.g. last 3215670 and preClose 3200000
      // print "15.67".
      return {FormatNumber("%.2f", (double(r.last) - r.preClose) / 1000.0), ChangePercentText(r.last, r.preClose),
              AgainstClose(r.last, r.preClose), AgainstClose(r.last, r.preClose)};
    case 1: return {price(r.open), price(r.preClose), AgainstClose(r.open, r.preClose), theme.clrLevel};
    case 2: return {price(r.high), price(r.low), AgainstClose(r.high, r.preClose), AgainstClose(r.low, r.preClose)};
    case 3:
      return {MarketVolumeText(r.volume, board), MarketAmountText(r.amount, board), theme.clrHighlight,
              theme.clrHighlight};
    case 4: return {std::to_string(r.bidTotal), std::to_string(r.askTotal), theme.clrRise, theme.clrFall};
    case 5:
      // Both are thousandths of a percent: 1234 prints "1.23%". A negative bid ratio takes the
      // fall colour.
      return {FormatNumber("%.2f%%", r.bidRatio / 1000.0), FormatNumber("%.2f%%", r.turnover / 1000.0),
              r.bidRatio > 0   ? theme.clrRise
              : r.bidRatio < 0 ? theme.clrFall
                               : theme.clrLevel,
              theme.clrLevel};
    case 6:
      // Painted as the signed 16-bit counts they are stored as.
      return {std::to_string(static_cast<int16_t>(r.rising)), std::to_string(static_cast<int16_t>(r.falling)),
              theme.clrRise, theme.clrFall};
    // k=7 and any other index land here; the right value is always "--".
    default: return {std::to_string(static_cast<int16_t>(r.unchanged)), "--", theme.clrText, theme.clrText};
  }
}

}  // namespace

// The shown-gated base timer asks every kMarketRequestMs.
CKivDesk_StockInfo_Market::CKivDesk_StockInfo_Market(const QuotePaneServices& services)
    : StockPane(services, {kMarketRequestTimer, TimerForm::kShownGated, kMarketRequestMs}, FALSE, true) {}

CKivDesk_StockInfo_Market::~CKivDesk_StockInfo_Market() { DestroyWindow(); }

int CKivDesk_StockInfo_Market::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  SetTimer(kMarketRepaintTimer, kMarketRepaintMs);
  return 0;
}

// Old fonts are deleted first so CreateFontIndirect can attach new ones. The row font is the
// theme's small one.
void CKivDesk_StockInfo_Market::MakeFonts() {
  priceFont_.DeleteObject();
  nameFont_.DeleteObject();
  rowFont_.DeleteObject();
  priceFont_.CreateFontIndirect(&UiTheme().lfLarger);
  nameFont_.CreateFontIndirect(&UiTheme().lfLarge);
  rowFont_.CreateFontIndirect(&UiTheme().lfSmall);
}

void CKivDesk_StockInfo_Market::SetStock(StockId stock) {
  // A stock with code 0 changes nothing, not even the timer.
  if (StockCode(stock) == 0) return;
  if (!IsShownFlag()) {
    StopRequestTimer();  // keeps its index and picture; asks no more
    return;
  }
  // Order matters: the index is taken and the table opened before the repaint and the ask. The old
  // timer is stopped before the immediate request, then re-armed.
  TakeStock(stock);
  OpenTable(Services().markets, kMarketFile, kMarketMapping);
  Invalidate(TRUE);
  StopRequestTimer();
  Request();
  ArmRequestTimer(kMarketRequestMs);
}

void CKivDesk_StockInfo_Market::Request() {
  if (Services().net) RequestStockMarketInfoData(this, *Services().net);
}

bool CKivDesk_StockInfo_Market::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  // Other reply types are acknowledged and ignored.
  if (type != DT_STOCK_MARKET_INFO) return true;
  MarketRecord record;
  // A reply that fails to decode leaves the table unchanged and reports false.
  if (!DecodeMarketInfoReply(reply, record)) return false;
  // Stored under the index the reply names; the next repaint shows it.
  if (Services().markets) Services().markets->Put(record);
  return true;
}

void CKivDesk_StockInfo_Market::OnSize(UINT type, int cx, int cy) {
  if (!nameFont_.GetSafeHandle()) MakeFonts();
  StockPane::OnSize(type, cx, cy);
}

void CKivDesk_StockInfo_Market::RequestOnTimer() {
  if (!Services().net || !m_hWnd) return;
  // The job stays owned here until a worker exists: it is released to the worker only when
  // AfxBeginThread succeeds, otherwise unique_ptr frees it. workersStarted_ counts only started
  // workers.
  auto job = std::make_unique<StockWindowJob>();
  job->window = this;
  job->life = WindowRef::Of(m_hWnd);
  job->service = Services().net;
  if (AfxBeginThread(RequestStockMarketInfoThread, job.get())) {
    job.release();
    ++workersStarted_;
  }
}

void CKivDesk_StockInfo_Market::OnTimer(UINT_PTR id) {
  if (id == kMarketRepaintTimer) {
    Invalidate(TRUE);
    return;
  }
  StockPane::OnTimer(id);
}

bool CKivDesk_StockInfo_Market::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  const StockId stock = CurrentStock();
  MarketRecord record;
  std::memset(&record, 0, sizeof record);
  record.key = stock;
  // No lookup for stock 0 or without a table; the record then stays zeroed apart from its key.
  if (Services().markets && stock != 0) Services().markets->Get(record);
  // shown_ takes the copy even when nothing beyond the frame is drawn.
  shown_ = record;
  DrawPaneFrame(dc, client, theme.clrGrid);
  // A record with no code or an empty name leaves only the background and frame.
  if (StockCode(record.stock) == 0 || record.name[0] == '\0') return true;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  if (StockMarket(stock) == kMarketFourthBoard) {
    DrawBoard(dc, client, record);
  } else {
    DrawFull(dc, client, record);
  }
  return true;
}

void CKivDesk_StockInfo_Market::DrawFull(CDC& dc, const CRect& client, const MarketRecord& r) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int x0 = L + 5, xm = (L + R) / 2;
  // strnlen bounds the name by the array, so a name filling it needs no terminator.
  const std::string name(r.name, strnlen(r.name, sizeof r.name));
  int y1 = 0;
  {
    gdi::ScopedSelect font(dc, &nameFont_);
    dc.TextOut(x0, T + 10, name);
    // y1 is the bottom of the name line; the price's bottom is aligned to it at the middle x.
    y1 = T + 10 + dc.GetTextExtent(name).cy;
  }
  {
    gdi::ScopedSelect font(dc, &priceFont_);
    const std::string last = FormatNumber("%.2f", r.last / 1000.0);
    dc.SetTextColor(AgainstClose(r.last, r.preClose));
    dc.TextOut(xm, y1 - dc.GetTextExtent(last).cy, last);
  }
  gdi::ScopedSelect font(dc, &rowFont_);
  const int h = FullLayoutRowHeight(y1, B, IsMajorIndexQuote(r.stock));
  for (int k = 0; k < 8; ++k) {
    // Rows are numbered from 1 so the first falls below the name line.
    const int y = FullLayoutRowY(y1, h, k + 1);
    const RowValues values = ValuesOf(r, k, false);
    dc.SetTextColor(theme.clrText);
    dc.TextOut(x0, y, kRows[k].leftLabel);
    dc.TextOut(xm, y, kRows[k].rightLabel);
    dc.SetTextColor(values.leftColour);
    // Left values end 5 pixels before the middle, right values 5 pixels before R.
    TextRightAt(dc, xm - 5, y, values.left);
    dc.SetTextColor(values.rightColour);
    TextRightAt(dc, R - 5, y, values.right);
    if (k == 3) {
      // After the volume/amount row a separator is drawn. E.g. y=100, h=20 and 14-pixel text give
      // ys = 100 + (20+14+8)/2 = 121.
      const int ys = y + (h + dc.GetTextExtent(values.right).cy + 8) / 2;
      CPen frame(PS_SOLID, 1, theme.clrGrid);
      gdi::ScopedSelect pen(dc, &frame);
      DrawLine(dc, L, ys, R, ys);
    }
  }
}

void CKivDesk_StockInfo_Market::DrawBoard(CDC& dc, const CRect& client, const MarketRecord& r) {
  const KivUiTheme& theme = UiTheme();
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int x0 = L + 5, xm = (L + R) / 2;
  const std::string name(r.name, strnlen(r.name, sizeof r.name));
  int y1 = 0;
  {
    // On a board the name and price both use the large price font.
    gdi::ScopedSelect font(dc, &priceFont_);
    dc.TextOut(x0, T + 10, name);
    y1 = T + 10 + dc.GetTextExtent(name).cy;
    const std::string last = FormatNumber("%.2f", r.last / 1000.0);
    dc.SetTextColor(AgainstClose(r.last, r.preClose));
    dc.TextOut(xm, y1 - dc.GetTextExtent(last).cy, last);
  }
  gdi::ScopedSelect font(dc, &rowFont_);
  const int h = BoardLayoutRowHeight(y1, B);
  // E.g. h=20 pads values by 10 pixels on narrow screens and by 50 otherwise; each value's right
  // end sits at its edge minus pad plus 10.
  const int pad = GetSystemMetrics(SM_CXSCREEN) < kWideScreen ? h / 2 : h * 5 / 2;
  int ys = 0;
  // Only the first four rows (change, open/close, high/low, volume/amount) are drawn for a board.
  for (int k = 0; k < 4; ++k) {
    const int y = y1 + h / 2 + k * h;
    const RowValues values = ValuesOf(r, k, true);
    dc.SetTextColor(theme.clrText);
    dc.TextOut(x0, y, kRows[k].leftLabel);
    dc.TextOut(xm, y, kRows[k].rightLabel);
    dc.SetTextColor(values.leftColour);
    dc.TextOut(xm - pad - dc.GetTextExtent(values.left).cx + 10, y, values.left);
    dc.SetTextColor(values.rightColour);
    dc.TextOut(R - pad - dc.GetTextExtent(values.right).cx + 10, y, values.right);
    // The separator goes 5 pixels below the fourth row's text, and the caption sits 8 pixels under
    // it.
    if (k == 3) ys = y + dc.GetTextExtent(values.right).cy + 5;
  }
  {
    CPen frame(PS_SOLID, 1, theme.clrGrid);
    gdi::ScopedSelect pen(dc, &frame);
    DrawLine(dc, L, ys, R, ys);
  }
  dc.SetTextColor(theme.clrText);
  dc.TextOut(L + 2, ys + 8, "股票列表");
}
