/*
 * The compact quote panel for one stock. SetStock clears what is drawn when the stock changes,
 * asks at once and re-arms the request timer. Request sends two asks, one for the five-level quote
 * and one for the ratios. OnReply decodes each reply on the network thread: quote records go
 * through HandleBookRecord, which calls back into StoreSnapshot, and ratios are kept under lock_.
 * The host can also post a ready record as WM_KIV_QUOTE_SNAPSHOT. Draw copies the snapshot and
 * paints a title line, a code and change line, a rule and a five-row, two-column grid.
 */
#include "panes/side/KivDesk_StockInfo_Small.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "net/DataTypes.h"
#include "net/KivMessages.h"
#include "panes/common/PaneDrawing.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteTexts.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

// The request timer is kPanelRequestTimer, shown-gated, with a period of kPaneRequestMs.
CKivDesk_StockInfo_Small::CKivDesk_StockInfo_Small(const QuotePaneServices& services)
    : StockPane(services, {kPanelRequestTimer, TimerForm::kShownGated, kPaneRequestMs}, FALSE, false) {}

// The window is destroyed here, before the member fonts and the snapshot it draws from are
// destroyed.
CKivDesk_StockInfo_Small::~CKivDesk_StockInfo_Small() { DestroyWindow(); }

int CKivDesk_StockInfo_Small::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  // The parent at creation becomes the snapshot host that SnapshotHost reports; it stays null
  // without a parent.
  if (CWnd* parent = GetParent()) host_ = parent->m_hWnd;
  titleFont_.CreateFontIndirect(&UiTheme().lfNormal);
  textFont_.CreateFontIndirect(&UiTheme().lfSmall);
  return 0;
}

void CKivDesk_StockInfo_Small::SetStock(StockId stock) {
  // ChangesStock is asked before TakeStock, which may make the stock current. When TakeStock
  // returns false, nothing is cleared or requested.
  const bool another = ChangesStock(stock);
  if (!TakeStock(stock)) return;
  if (another) {
    // The old stock's record is dropped, so its values are not drawn under the new stock until a
    // reply comes.
    snapshot_.Clear();
    Invalidate(TRUE);
  }
  OpenTable(Services().books, kShortFairyFile, kShortFairyMapping);
  // The timer is stopped, the ask is sent now and the timer is re-armed, so the next periodic ask
  // comes a full period after this one.
  StopRequestTimer();
  Request();
  ArmRequestTimer(kPaneRequestMs);
}

void CKivDesk_StockInfo_Small::Request() {
  // Without a network service nothing is asked, though the timer keeps running.
  if (!Services().net) return;
  RequestBS5Quote(this, *Services().net);
  RequestStockInfoSmallData(this, *Services().net);
}

// Returns false only when a reply of a known type fails to decode. Any other type still
// invalidates and returns true.
bool CKivDesk_StockInfo_Small::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  if (type == DT_QUOTE) {
    BS5Record record;
    if (!DecodeBookReply(reply, record)) return false;
    HandleBookRecord(record, Services().books, *this);
  } else if (type == DT_FINANCE) {
    FinanceRatios ratios;
    if (!DecodeFinanceReply(reply, ratios)) return false;
    // Draw reads finance_ under the read side of the same lock.
    ScopedWriteLock write(&lock_);
    finance_ = ratios;
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return true;
}

void CKivDesk_StockInfo_Small::StoreSnapshot(const BS5Record& record) {
  snapshot_.Store(record);
  // A record can arrive while no window exists; it is still kept for the first paint.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CKivDesk_StockInfo_Small::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_QUOTE_SNAPSHOT) {
    // The posted heap record is taken over here, and the slot frees it later. A null record is
    // ignored.
    std::unique_ptr<BS5Record> record = AdoptPosted<BS5Record>(wParam);
    if (!record) return 0;
    snapshot_.Adopt(std::move(record));
    Invalidate(TRUE);
    return 0;
  }
  return StockPane::OnMessage(msg, wParam, lParam);
}

bool CKivDesk_StockInfo_Small::Draw(CDC& dc, const CRect& client) {
  const KivUiTheme& theme = UiTheme();
  dc.FillSolidRect(&client, theme.clrBack);
  BS5Record quote;
  // Without a snapshot only the background is painted.
  if (!snapshot_.Copy(quote)) return true;
  OldReadLock read(&lock_);  // the ratios
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(theme.clrText);
  const int left = client.left, right = client.right;
  const int middle = (client.left + client.right) / 2;
  int y = client.top + 10;
  {
    gdi::ScopedSelect font(dc, &titleFont_);
    // The buffer is one byte longer than the field and zeroed, so a name that fills the whole
    // field still ends in NUL.
    char name[sizeof quote.name + 1] = {};
    std::memcpy(name, quote.name, sizeof quote.name);
    dc.TextOut(left + 20, y, name);
    dc.SetTextColor(PriceColor(quote.last, quote.preClose));
    dc.TextOut(middle, y, PriceText(quote.last, 2));
    y += dc.GetTextExtent("0").cy + 5;
  }
  gdi::ScopedSelect font(dc, &textFont_);
  const int lineHeight = dc.GetTextExtent("0").cy;
  dc.SetTextColor(theme.clrText);
  char code[16];
  // The code is zero-padded to six digits; for example, 600 prints as "000600".
  std::snprintf(code, sizeof code, "%06d", static_cast<int>(StockCode(quote.stock)));
  dc.TextOut(left + 20, y, code);
  const ChangeTexts change = PanelChangeTexts(quote.last, quote.preClose);
  dc.SetTextColor(change.sign > 0 ? theme.clrRise : change.sign < 0 ? theme.clrFall : theme.clrLevel);
  dc.TextOut(middle, y, change.change);
  dc.TextOut(middle + dc.GetTextExtent(change.change).cx + 20, y, change.percent);
  y += lineHeight + 5;
  {
    CPen pen(PS_SOLID, 1, theme.clrGrid);
    gdi::ScopedSelect select(dc, &pen);
    DrawLine(dc, left, y, right, y);
  }
  struct Cell {
    const char* label;
    std::string value;
    COLORREF color;
  };
  // Text of "--" is drawn in the plain text colour and is not compared with the previous close.
  auto price = [&](int32_t value) -> Cell {
    return {"", PanelPriceText(value),
            PanelPriceText(value) == "--" ? theme.clrText : PriceColor(value, quote.preClose)};
  };
  Cell rows[5][2] = {
      {{"开  盘 :", price(quote.open).value, price(quote.open).color},
       {"昨  收 :", price(quote.preClose).value, theme.clrText}},
      {{"最  高 :", price(quote.high).value, price(quote.high).color},
       {"最  低 :", price(quote.low).value, price(quote.low).color}},
      {{"成交量 :", StripVolumeText(quote.volume), theme.clrHighlight},
       {"成交额 :", StripAmountText(quote.amount), theme.clrHighlight}},
      {{"总流通 :", PanelCirculatingText(quote.circulating), theme.clrHighlight},
       {"换  手 :", TurnoverText(quote.volume, quote.circulating), theme.clrHighlight}},
      // Each ratio by its own validity field (the quote strip's rules
      // differ).
      {{"市  净 :", PanelPriceToBookText(finance_, quote.stock), theme.clrText},
       {"市  盈 :", PanelPriceToEarningsText(finance_, quote.stock), theme.clrText}},
  };
  // Each row moves down 8 plus the line height. Values are right-aligned 20 pixels short of the
  // middle or of the right edge.
  for (int r = 0; r < 5; ++r) {
    y += 8 + lineHeight;
    for (int c = 0; c < 2; ++c) {
      const Cell& cell = rows[r][c];
      dc.SetTextColor(theme.clrText);
      dc.TextOut(c == 0 ? left + 20 : middle, y, cell.label);
      dc.SetTextColor(cell.color);
      TextRightAt(dc, c == 0 ? middle - 20 : right - 20, y, cell.value);
    }
  }
  return true;
}
