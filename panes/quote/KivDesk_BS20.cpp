/*
 * Lists a stock's recent trades, newest at the bottom, under a "成交明细" title row. Replies and
 * market-50 fetches are decoded into a block and stored in the shared trade table under its stock.
 * Each paint takes its own copy of the current stock's record and draws as many trades as fit,
 * going upward from the bottom. The market-50 fetch also gives the previous settlement, which
 * colours that instrument's prices.
 */
#include "panes/quote/KivDesk_BS20.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/DataTypes.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteDecoders.h"
#include "panes/model/QuoteTexts.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

namespace {
// Trades at or above these volumes, one threshold for indexes and one for shares, are drawn in the
// big-trade colour.
constexpr COLORREF kBigTradeColor = 0xFC54FC;
constexpr int32_t kBigIndexTrade = 30000;
constexpr int32_t kBigShareTrade = 500;
}  // namespace

CKivDesk_BS20::CKivDesk_BS20(const QuotePaneServices& services)
    : StockPane(services, {kTradeRequestTimer, TimerForm::kShownGated, kPaneRequestMs}, FALSE, true) {}

CKivDesk_BS20::~CKivDesk_BS20() { DestroyWindow(); }

int CKivDesk_BS20::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  return 0;
}

void CKivDesk_BS20::SetStock(StockId stock) {
  if (StockCode(stock) == 0) return;
  OpenTable(Services().trades, kTradeinfoFile, kTradeinfoMapping);
  TakeStock(stock);
  // The table is opened and the stock taken even while the pane is hidden. Only a shown pane asks
  // at once and restarts its timer.
  if (!IsShownFlag()) return;
  StopRequestTimer();
  Request();
  ArmRequestTimer(kPaneRequestMs);
  Invalidate(TRUE);
}

void CKivDesk_BS20::Request() {
  if (IsMarketFifty(CurrentStock())) {
    StartFetch(FiftyUrl(8195, "20&"));
  } else if (Services().net) {
    RequestBS20Data(this, *Services().net);
  }
}

bool CKivDesk_BS20::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  if (type != DT_BS20) return true;
  TradeBlock block;
  if (!DecodeTradeReply(reply, block)) return false;
  const std::vector<unsigned char> bytes = block.Bytes();
  if (Services().trades) Services().trades->Put(bytes.data(), bytes.size());
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

void CKivDesk_BS20::OnFetched(const std::string& body) {
  TradeBlock block;
  float settlement = 0.0f;
  if (!ParseTradeJson(body, block, settlement)) return;
  // The settlement is kept for Draw, which shows a market-50 trade at or above it as rising and a
  // trade below it as falling.
  previousSettlement_ = settlement;
  const std::vector<unsigned char> bytes = block.Bytes();
  if (Services().trades) Services().trades->Put(bytes.data(), bytes.size());
  Invalidate(TRUE);
}

void CKivDesk_BS20::OnSize(UINT type, int cx, int cy) {
  // The font is made again from the theme's small font at each resize.
  font_.DeleteObject();
  font_.CreateFontIndirect(&UiTheme().lfSmall);
  StockPane::OnSize(type, cx, cy);
}

bool CKivDesk_BS20::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  gdi::ScopedSelect font(dc, &font_);
  dc.SetTextColor(theme.clrText);
  dc.SetBkMode(TRANSPARENT);
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const StockId stock = CurrentStock();
  const bool fifty = IsMarketFifty(stock);
  // The painter's own copy: the I/O thread may store a newer record meanwhile.
  EntryListCopy copy;
  if (Services().trades && stock != 0) copy = Services().trades->GetCopy(stock);

  const int titleHeight = dc.GetTextExtent("成交明细").cy;
  dc.TextOut(L + 9, T + (24 - titleHeight) / 2 + 1, "成交明细");
  CPen pen(PS_SOLID, 1, theme.clrGrid);
  gdi::ScopedSelect selectPen(dc, &pen);
  DrawLine(dc, L, T + 23, R, T + 23);
  const int digitHeight = dc.GetTextExtent("9").cy;
  // Rows are sized for twenty trades under the 24 px title, so a pane 424 px high gives a pitch of
  // 20. A short pane keeps at least one digit's height plus 1 and shows fewer rows.
  int pitch = std::max(digitHeight + 1, (B - T - 24) / 20);
  if (fifty) {
    const int width = client.Width();
    const int y = T + 25;
    dc.TextOut(L + 9, y, "时间");
    dc.TextOut(width * 37 / 100, y, "价格");
    dc.TextOut(width * 63 / 100, y, "现量");
    dc.TextOut(width * 85 / 100, y, "性质");
    // Market-50 adds a column header row, so the rows are sized from the height below 45 px
    // instead.
    pitch = std::max(digitHeight + 1, (B - T - 45) / 20);
  }
  if (copy && copy.size >= sizeof(TradeHead)) {
    TradeHead head;
    std::memcpy(&head, copy.bytes.get(), sizeof head);
    const int available = static_cast<int>((copy.size - sizeof(TradeHead)) / sizeof(TradeEntry));
    // head.count is capped at the whole entries the copy holds.
    const int count = std::clamp<int>(head.count, 0, available);
    const unsigned char* entries = copy.bytes.get() + sizeof(TradeHead);
    const bool index = IsQuoteIndex(stock);
    const int decimals = PriceDecimalsOf(stock);
    int y = B - pitch - 2;
    // Entries are drawn from the newest at the bottom upward. Older ones that would start above
    // the title line are left out.
    for (int i = count - 1; i >= 0 && y >= T + 23; --i, y -= pitch) {
      TradeEntry trade;
      std::memcpy(&trade, entries + static_cast<size_t>(i) * sizeof(TradeEntry), sizeof trade);
      dc.SetTextColor(theme.clrText);
      dc.TextOut(L + 9, y, TradeTimeText(trade.time, fifty));
      COLORREF priceColor = theme.clrText;
      if (fifty) {
        priceColor = trade.price >= previousSettlement_ ? theme.clrRise : theme.clrFall;
      } else if (!index) {
        // A share trade above its bid is drawn as rising, otherwise as falling. Index trades stay
        // in the text colour.
        priceColor = trade.price > trade.bid ? theme.clrRise : theme.clrFall;
      }
      dc.SetTextColor(priceColor);
      const std::string price = PriceText(trade.price, decimals);
      TextCentredAt(dc, fifty ? (L + R) * 45 / 100 : (L + R) / 2, y, price);
      const bool big = trade.volume >= (index ? kBigIndexTrade : kBigShareTrade);
      dc.SetTextColor(big ? kBigTradeColor : theme.clrText);
      if (fifty) {
        char volume[32];
        std::snprintf(volume, sizeof volume, "%.0f", std::fabs(static_cast<double>(trade.volume)));
        TextRightAt(dc, ((L + R) / 7) * 5, y, volume);
        // For market-50, the sign of bid sets the colour of the nature column.
        dc.SetTextColor(trade.bid > 0 ? theme.clrRise : theme.clrFall);
        TextRightAt(dc, R - 10, y, TradeNatureText(trade.ask));
      } else {
        TextRightAt(dc, R - 10, y, std::to_string(trade.volume));
      }
    }
  }
  DrawPaneFrame(dc, client, theme.clrGrid);
  return true;
}
