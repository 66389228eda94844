/*
 * Polls for one stock's quote and paints its name, code, last price, change and rate from the last
 * record the panel holds. A record arrives either from OnReply, decoded from a network reply, or
 * from a posted WM_KIV_F10_QUOTE_RECORD. Both replace m_pRecord under the write lock and
 * invalidate, while Draw and CopyRecord read it under the read lock. Polling starts at the first
 * OnPageShown(TRUE) that finds a window: it requests at once and arms the request timer.
 */
#include "panes/f10/KivDesk_F10StockInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "net/DataTypes.h"
#include "panes/common/PaneDrawing.h"
#include "panes/f10/F10Ids.h"
#include "panes/model/F10Texts.h"
#include "panes/model/QuoteDecoders.h"
#include "platform/post/Posting.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;  // NOLINT: the panes' vocabulary

CKivDesk_F10StockInfo::CKivDesk_F10StockInfo(const QuotePaneServices& services)
    : StockPane(services, {kF10QuoteTimer, TimerForm::kShownGated, kF10QuoteMs}, FALSE, true) {}

CKivDesk_F10StockInfo::~CKivDesk_F10StockInfo() { DestroyWindow(); }

int CKivDesk_F10StockInfo::OnCreate(LPCREATESTRUCT cs) {
  if (StockPane::OnCreate(cs) == -1) return -1;
  nameFont_.CreateFontIndirect(&UiTheme().lfNormal);
  codeFont_.CreateFontIndirect(&UiTheme().lfSmall);
  priceFont_.CreateFontIndirect(&UiTheme().lfNormal);
  return 0;
}

void CKivDesk_F10StockInfo::OnPageShown(BOOL shown) {
  SetShownFlag(shown);
  // polling_ latches true, so a later show only updates the shown flag and neither requests again
  // nor re-arms the timer.
  if (!shown || polling_ || !m_hWnd) return;
  polling_ = true;
  Request();
  ArmRequestTimer(kF10QuoteMs);
}

void CKivDesk_F10StockInfo::OnShowWindow(BOOL show, UINT status) {
  // The panel's own showing (inside a hidden page) is not the page's.
  CWnd::OnShowWindow(show, status);
}

void CKivDesk_F10StockInfo::Request() {
  // Nothing is asked without a network service or while the stock code is 0, as before SetStock.
  if (Services().net && StockCode(CurrentStock()) != 0) RequestF10Quote(this, *Services().net);
}

bool CKivDesk_F10StockInfo::OnReply(KivNetPack& reply, const uint32_t& type, const uint32_t&, StockId) {
  // Replies of any other type are ignored yet return true; only a quote that fails to decode
  // returns false, and the kept record then stays as it was.
  if (type != DT_QUOTE) return true;
  // Decoding into a fresh record before locking keeps the lock held only for the pointer swap,
  // which frees the previous record.
  auto record = std::make_unique<BS5Record>();
  if (!DecodeBookReply(reply, *record)) return false;
  {
    ScopedWriteLock write(&lock_);
    m_pRecord = std::move(record);
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

bool CKivDesk_F10StockInfo::CopyRecord(BS5Record& out) {
  OldReadLock read(&lock_);
  if (!m_pRecord) return false;
  // The copy is made under the read lock, so the caller gets a whole record even while a reply is
  // being stored.
  out.Assign(*m_pRecord);
  return true;
}

LRESULT CKivDesk_F10StockInfo::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_F10_QUOTE_RECORD) {
    // Takes ownership of the heap record whose address is in wParam; a null wParam yields no
    // record and the message is dropped.
    std::unique_ptr<BS5Record> record = AdoptPosted<BS5Record>(wParam);
    if (!record) return 0;
    {
      ScopedWriteLock write(&lock_);
      m_pRecord = std::move(record);
    }
    Invalidate(FALSE);
    return 0;
  }
  return StockPane::OnMessage(msg, wParam, lParam);
}

bool CKivDesk_F10StockInfo::Draw(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, UiTheme().clrBack);
  DrawPaneFrame(dc, client, UiTheme().clrGrid);
  OldReadLock read(&lock_);
  if (!m_pRecord) return true;
  const BS5Record& r = *m_pRecord;
  // The name sits just above the vertical middle and the code at mid + 9; price, change and rate
  // share one line centred on the middle.
  const int mid = (client.top + client.bottom) / 2;
  const int left = client.left + 20;
  dc.SetBkMode(TRANSPARENT);

  // The name field need not end in a NUL, so it is copied into a zeroed buffer one byte longer.
  char name[sizeof r.name + 1] = {};
  std::memcpy(name, r.name, sizeof r.name);
  int nameEnd = left;
  {
    gdi::ScopedSelect font(dc, &nameFont_);
    const CSize size = dc.GetTextExtent(name);
    dc.SetTextColor(UiTheme().clrHighlight);
    dc.TextOut(left, mid - size.cy / 2 - 4, name);
    nameEnd = left + size.cx;
  }
  int column;
  {
    gdi::ScopedSelect font(dc, &codeFont_);
    char code[16];
    // Codes are zero-padded to six digits: 1234 prints as "001234".
    std::snprintf(code, sizeof code, "%06u", StockCode(r.stock));
    dc.SetTextColor(UiTheme().clrText);
    dc.TextOut(left, mid + 9, code);
    // The change column starts three code widths plus 80 px right of the client's left: with
    // "000000" 40 px wide, client.left + 200.
    column = client.left + 3 * dc.GetTextExtent("000000").cx + 80;
  }
  gdi::ScopedSelect font(dc, &priceFont_);
  const int textTop = mid - dc.GetTextExtent("0").cy / 2;
  const F10QuoteLine line = MakeF10QuoteLine(r.last, r.preClose);
  dc.SetTextColor(line.direction > 0 ? UiTheme().clrRise : line.direction < 0 ? UiTheme().clrFall : UiTheme().clrLevel);
  // The price is centred between the name's right end and that column.
  TextCentredAt(dc, (nameEnd + column) / 2, textTop, line.price);
  dc.TextOut(column + 10, textTop, line.change);
  // The rate starts 10 px after the change ends (column + 10 + change width + 10).
  dc.TextOut(column + 20 + dc.GetTextExtent(line.change).cx, textTop, line.rate);
  return true;
}
